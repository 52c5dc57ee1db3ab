/*
 * Keeps the job mark in a thread-local pointer, so each thread reads only its own; removing the
 * mark clears it.
 */
#include "engine/run_thread.h"

namespace tarnwick::engine {

namespace {
thread_local const TCustomFFmpeg* markedJob = nullptr;
}

const TCustomFFmpeg* JobOfCurrentThread() { return markedJob; }

TRunThreadMark::TRunThreadMark(const TCustomFFmpeg& job) { markedJob = &job; }

TRunThreadMark::~TRunThreadMark() { markedJob = nullptr; }

} // namespace tarnwick::engine
