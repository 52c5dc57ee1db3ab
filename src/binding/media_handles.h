#pragma once
// Owning handles of the media libraries' objects. Each handle frees its object through the
// function table when it is reset, reassigned or destroyed, so an object has exactly one owner
// and no way out of a scope leaks or frees it twice. A handle reads like the pointer it holds
// (it converts to it), which keeps the library calls that borrow the object unchanged.
//
// Only the library types are declared here, so that headers the windows include may hold
// handles without including the libraries' headers.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <utility>

struct AVAudioFifo;
struct AVBSFContext;
struct AVBufferPool;
struct AVCodecContext;
struct AVDictionary;
struct AVFilterGraph;
struct AVFilterInOut;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;
struct SwsContext;

namespace tarnwick::binding {

// The release calls; each takes nullptr and does nothing then.
void FreeAudioFifo(AVAudioFifo* fifo);
void FreeBitstreamFilter(AVBSFContext* filter);
// A pool lives on until the last buffer taken from it is given back.
void FreeBufferPool(AVBufferPool* pool);
void FreeCodecContext(AVCodecContext* context);
void FreeDictionary(AVDictionary* dictionary);
void FreeFilterGraph(AVFilterGraph* graph);
void FreeFilterInOut(AVFilterInOut* list);
// A demuxer's context: closes its input too.
void CloseInputContext(AVFormatContext* context);
// A context made by avformat_alloc_context or avformat_alloc_output_context2: closes the file
// it wrote to (unless the muxer has none of its own) and frees it.
void FreeFormatContext(AVFormatContext* context);
void FreeFrame(AVFrame* frame);
void FreeLibraryMemory(uint8_t* memory);
void FreePacket(AVPacket* packet);
void FreeResampler(SwrContext* context);
void FreeScaler(SwsContext* context);

template <typename T, void (*Free)(T*)> class MediaHandle {
public:
    MediaHandle() = default;
    explicit MediaHandle(T* object) : object_(object) {}
    ~MediaHandle() { reset(); }
    MediaHandle(MediaHandle&& other) noexcept : object_(other.release()) {}
    MediaHandle& operator=(MediaHandle&& other) noexcept {
        reset(other.release());
        return *this;
    }
    MediaHandle(const MediaHandle&) = delete;
    MediaHandle& operator=(const MediaHandle&) = delete;

    T* get() const { return object_; }
    operator T*() const { return object_; }
    T* operator->() const { return object_; }

    // Frees the object held (if any, and if it is not `object`) and holds `object`.
    void reset(T* object = nullptr) {
        T* old = std::exchange(object_, object);
        if (old && old != object) Free(old);
    }
    // Gives the object up without freeing it.
    T* release() { return std::exchange(object_, nullptr); }
    // For a library call that takes the object by address and may replace or free it (an
    // allocation into T**, av_dict_set, avformat_open_input): the handle owns the result.
    T** Receive() { return &object_; }

private:
    T* object_ = nullptr;
};

using AudioFifoHandle = MediaHandle<AVAudioFifo, &FreeAudioFifo>;
using BitstreamFilterHandle = MediaHandle<AVBSFContext, &FreeBitstreamFilter>;
using BufferPoolHandle = MediaHandle<AVBufferPool, &FreeBufferPool>;
using CodecContextHandle = MediaHandle<AVCodecContext, &FreeCodecContext>;
using DictionaryHandle = MediaHandle<AVDictionary, &FreeDictionary>;
using FilterGraphHandle = MediaHandle<AVFilterGraph, &FreeFilterGraph>;
using FilterInOutHandle = MediaHandle<AVFilterInOut, &FreeFilterInOut>;
using InputContextHandle = MediaHandle<AVFormatContext, &CloseInputContext>;
using FormatContextHandle = MediaHandle<AVFormatContext, &FreeFormatContext>;
using FrameHandle = MediaHandle<AVFrame, &FreeFrame>;
using LibraryMemoryHandle = MediaHandle<uint8_t, &FreeLibraryMemory>;
using PacketHandle = MediaHandle<AVPacket, &FreePacket>;
using ResamplerHandle = MediaHandle<SwrContext, &FreeResampler>;
using ScalerHandle = MediaHandle<SwsContext, &FreeScaler>;

// A C file closed when the handle goes.
struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<FILE, FileCloser>;

} // namespace tarnwick::binding
