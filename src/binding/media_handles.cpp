/*
 * Release wrappers for each library object type, used as the MediaHandle free functions: each
 * ignores null and hands the pointer to the library's matching free call through the function
 * table. Calls that take a pointer-to-pointer get the address of the local parameter, so only that
 * copy is cleared.
 */
#include "binding/media_handles.h"

#include "binding/media_functions.h"

namespace tarnwick::binding {

void FreeAudioFifo(AVAudioFifo* fifo) {
    if (fifo) AV.av_audio_fifo_free(fifo);
}
void FreeBitstreamFilter(AVBSFContext* filter) {
    if (filter) AV.av_bsf_free(&filter);
}
void FreeBufferPool(AVBufferPool* pool) {
    if (pool) AV.av_buffer_pool_uninit(&pool);
}
void FreeCodecContext(AVCodecContext* context) {
    if (context) AV.avcodec_free_context(&context);
}
void FreeDictionary(AVDictionary* dictionary) {
    if (dictionary) AV.av_dict_free(&dictionary);
}
void FreeFilterGraph(AVFilterGraph* graph) {
    if (graph) AV.avfilter_graph_free(&graph);
}
void FreeFilterInOut(AVFilterInOut* list) {
    if (list) AV.avfilter_inout_free(&list);
}
void CloseInputContext(AVFormatContext* context) {
    if (context) AV.avformat_close_input(&context);
}
void FreeFormatContext(AVFormatContext* context) {
    if (!context) return;
    // Closes the output file only when an output format is set and lacks AVFMT_NOFILE; a muxer
    // with that flag opened no file of its own.
    if (context->pb && context->oformat && !(context->oformat->flags & AVFMT_NOFILE))
        AV.avio_closep(&context->pb);
    AV.avformat_free_context(context);
}
void FreeFrame(AVFrame* frame) {
    if (frame) AV.av_frame_free(&frame);
}
void FreeLibraryMemory(uint8_t* memory) {
    if (memory) AV.av_free(memory);
}
void FreePacket(AVPacket* packet) {
    if (packet) AV.av_packet_free(&packet);
}
void FreeResampler(SwrContext* context) {
    if (context) AV.swr_free(&context);
}
void FreeScaler(SwsContext* context) {
    if (context) AV.sws_freeContext(context);
}

} // namespace tarnwick::binding
