/*
 * Readies reused queue items: frame and packet structures are allocated once per item and emptied
 * of their old references before each reuse. A queued packet moves its data into the shared item
 * before the item is pushed.
 */
#include "engine/run_items.h"

#include "binding/media_functions.h"
#include "platform/ffmpeg_exception.h"

namespace tarnwick::engine {

using binding::AV;

void TDecodedItem::Prepare(TKind kind, int32_t source) {
    if (!Frame) Frame.reset(AV.av_frame_alloc());
    if (!Frame) throw platform::FFMpegException("av_mallocz fail");
    AV.av_frame_unref(Frame);
    Kind = kind;
    Source = source;
}

void TWriteItem::Prepare(TKind kind, int32_t output) {
    if (!Frame) Frame.reset(AV.av_frame_alloc());
    if (!Packet) Packet.reset(AV.av_packet_alloc());
    if (!Frame || !Packet) throw platform::FFMpegException("av_mallocz fail");
    AV.av_frame_unref(Frame);
    AV.av_packet_unref(Packet);
    Kind = kind;
    Output = output;
}

void TQueuedPackets::TakePacket(AVPacket* packet) {
    item_.Prepare(TWriteItem::TKind::Packet, output_);
    // Moving the reference leaves the caller's packet blank for its next use.
    AV.av_packet_move_ref(item_.Packet, packet);
    queue_.Push(item_);
}

} // namespace tarnwick::engine
