#pragma once
// Which job a thread of a run works for. The stages of a run work on threads of their own, and
// what the media libraries log there belongs to the job as much as what its worker thread logs.
//
// Threads: each thread sees its own mark.

namespace tarnwick::engine {

class TCustomFFmpeg;

// The job the calling thread works for as a stage of its run; nullptr on any other thread.
const TCustomFFmpeg* JobOfCurrentThread();

// Marks the calling thread as working for `job` until the mark goes.
class TRunThreadMark {
public:
    explicit TRunThreadMark(const TCustomFFmpeg& job);
    ~TRunThreadMark();
    TRunThreadMark(const TRunThreadMark&) = delete;
    TRunThreadMark& operator=(const TRunThreadMark&) = delete;
};

} // namespace tarnwick::engine
