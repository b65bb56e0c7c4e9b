// FFmpeg's libraries (avutil, swresample, swscale, avcodec, avformat) loaded when a video or
// sound file is first encoded or decoded, so that a run that never does so neither loads them
// nor the hundred libraries they bring. Include it after the FFmpeg headers a file needs and
// before any call: the calls keep their names and go through the loaded functions.
//
//   std::string why;
//   if (!engine::ffmpeg::Load(&why)) return Fail(why);   // before the first call
//   AVFrame* f = av_frame_alloc();
//
// Any thread.
#pragma once

#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

// Every FFmpeg function the engine and the local services call.
#define QUORIN_FFMPEG_FUNCTIONS(X)                                                                   \
  X(av_channel_layout_copy) X(av_channel_layout_default) X(av_channel_layout_uninit) X(av_d2q)     \
  X(av_dict_free) X(av_dict_set) X(av_find_best_stream) X(av_frame_alloc) X(av_frame_free)         \
  X(av_frame_get_buffer) X(av_frame_make_writable) X(av_frame_unref) X(av_free) X(av_freep)        \
  X(av_interleaved_write_frame) X(av_log_set_level) X(av_malloc) X(av_opt_set) X(av_packet_alloc)  \
  X(av_packet_free) X(av_packet_rescale_ts) X(av_packet_unref) X(av_read_frame) X(av_seek_frame)   \
  X(av_strerror) X(av_write_trailer) X(avcodec_alloc_context3) X(avcodec_find_decoder)             \
  X(avcodec_find_encoder) X(avcodec_find_encoder_by_name) X(avcodec_flush_buffers)                 \
  X(avcodec_free_context) X(avcodec_open2) X(avcodec_parameters_from_context)                      \
  X(avcodec_parameters_to_context) X(avcodec_receive_frame) X(avcodec_receive_packet)              \
  X(avcodec_send_frame) X(avcodec_send_packet) X(avformat_alloc_context)                           \
  X(avformat_alloc_output_context2) X(avformat_close_input) X(avformat_find_stream_info)           \
  X(avformat_free_context) X(avformat_new_stream) X(avformat_open_input) X(avformat_write_header)  \
  X(avio_alloc_context) X(avio_closep) X(avio_context_free) X(avio_open) X(sws_freeContext)        \
  X(sws_getCachedContext) X(sws_scale) X(swr_alloc_set_opts2) X(swr_convert) X(swr_free)           \
  X(swr_get_out_samples) X(swr_init)

namespace quorin::engine::ffmpeg {

struct Functions {
#define QUORIN_FFMPEG_FIELD(name) decltype(&::name) name = nullptr;
  QUORIN_FFMPEG_FUNCTIONS(QUORIN_FFMPEG_FIELD)
#undef QUORIN_FFMPEG_FIELD
};

// Loads the libraries once; true when every function above was found. Otherwise false with
// `error` naming the library or function missing (the same answer on every later call).
bool Load(std::string* error = nullptr);
// The loaded functions; only after Load returned true.
const Functions& Loaded();

}  // namespace quorin::engine::ffmpeg

// The calls below this point go through the loaded functions (but in the loader itself).
#ifndef QUORIN_FFMPEG_LOADER
#define QUORIN_FFMPEG_CALL(name) (::quorin::engine::ffmpeg::Loaded().name)
#define av_channel_layout_copy QUORIN_FFMPEG_CALL(av_channel_layout_copy)
#define av_channel_layout_default QUORIN_FFMPEG_CALL(av_channel_layout_default)
#define av_channel_layout_uninit QUORIN_FFMPEG_CALL(av_channel_layout_uninit)
#define av_d2q QUORIN_FFMPEG_CALL(av_d2q)
#define av_dict_free QUORIN_FFMPEG_CALL(av_dict_free)
#define av_dict_set QUORIN_FFMPEG_CALL(av_dict_set)
#define av_find_best_stream QUORIN_FFMPEG_CALL(av_find_best_stream)
#define av_frame_alloc QUORIN_FFMPEG_CALL(av_frame_alloc)
#define av_frame_free QUORIN_FFMPEG_CALL(av_frame_free)
#define av_frame_get_buffer QUORIN_FFMPEG_CALL(av_frame_get_buffer)
#define av_frame_make_writable QUORIN_FFMPEG_CALL(av_frame_make_writable)
#define av_frame_unref QUORIN_FFMPEG_CALL(av_frame_unref)
#define av_free QUORIN_FFMPEG_CALL(av_free)
#define av_freep QUORIN_FFMPEG_CALL(av_freep)
#define av_interleaved_write_frame QUORIN_FFMPEG_CALL(av_interleaved_write_frame)
#define av_log_set_level QUORIN_FFMPEG_CALL(av_log_set_level)
#define av_malloc QUORIN_FFMPEG_CALL(av_malloc)
#define av_opt_set QUORIN_FFMPEG_CALL(av_opt_set)
#define av_packet_alloc QUORIN_FFMPEG_CALL(av_packet_alloc)
#define av_packet_free QUORIN_FFMPEG_CALL(av_packet_free)
#define av_packet_rescale_ts QUORIN_FFMPEG_CALL(av_packet_rescale_ts)
#define av_packet_unref QUORIN_FFMPEG_CALL(av_packet_unref)
#define av_read_frame QUORIN_FFMPEG_CALL(av_read_frame)
#define av_seek_frame QUORIN_FFMPEG_CALL(av_seek_frame)
#define av_strerror QUORIN_FFMPEG_CALL(av_strerror)
#define av_write_trailer QUORIN_FFMPEG_CALL(av_write_trailer)
#define avcodec_alloc_context3 QUORIN_FFMPEG_CALL(avcodec_alloc_context3)
#define avcodec_find_decoder QUORIN_FFMPEG_CALL(avcodec_find_decoder)
#define avcodec_find_encoder QUORIN_FFMPEG_CALL(avcodec_find_encoder)
#define avcodec_find_encoder_by_name QUORIN_FFMPEG_CALL(avcodec_find_encoder_by_name)
#define avcodec_flush_buffers QUORIN_FFMPEG_CALL(avcodec_flush_buffers)
#define avcodec_free_context QUORIN_FFMPEG_CALL(avcodec_free_context)
#define avcodec_open2 QUORIN_FFMPEG_CALL(avcodec_open2)
#define avcodec_parameters_from_context QUORIN_FFMPEG_CALL(avcodec_parameters_from_context)
#define avcodec_parameters_to_context QUORIN_FFMPEG_CALL(avcodec_parameters_to_context)
#define avcodec_receive_frame QUORIN_FFMPEG_CALL(avcodec_receive_frame)
#define avcodec_receive_packet QUORIN_FFMPEG_CALL(avcodec_receive_packet)
#define avcodec_send_frame QUORIN_FFMPEG_CALL(avcodec_send_frame)
#define avcodec_send_packet QUORIN_FFMPEG_CALL(avcodec_send_packet)
#define avformat_alloc_context QUORIN_FFMPEG_CALL(avformat_alloc_context)
#define avformat_alloc_output_context2 QUORIN_FFMPEG_CALL(avformat_alloc_output_context2)
#define avformat_close_input QUORIN_FFMPEG_CALL(avformat_close_input)
#define avformat_find_stream_info QUORIN_FFMPEG_CALL(avformat_find_stream_info)
#define avformat_free_context QUORIN_FFMPEG_CALL(avformat_free_context)
#define avformat_new_stream QUORIN_FFMPEG_CALL(avformat_new_stream)
#define avformat_open_input QUORIN_FFMPEG_CALL(avformat_open_input)
#define avformat_write_header QUORIN_FFMPEG_CALL(avformat_write_header)
#define avio_alloc_context QUORIN_FFMPEG_CALL(avio_alloc_context)
#define avio_closep QUORIN_FFMPEG_CALL(avio_closep)
#define avio_context_free QUORIN_FFMPEG_CALL(avio_context_free)
#define avio_open QUORIN_FFMPEG_CALL(avio_open)
#define sws_freeContext QUORIN_FFMPEG_CALL(sws_freeContext)
#define sws_getCachedContext QUORIN_FFMPEG_CALL(sws_getCachedContext)
#define sws_scale QUORIN_FFMPEG_CALL(sws_scale)
#define swr_alloc_set_opts2 QUORIN_FFMPEG_CALL(swr_alloc_set_opts2)
#define swr_convert QUORIN_FFMPEG_CALL(swr_convert)
#define swr_free QUORIN_FFMPEG_CALL(swr_free)
#define swr_get_out_samples QUORIN_FFMPEG_CALL(swr_get_out_samples)
#define swr_init QUORIN_FFMPEG_CALL(swr_init)
#endif  // QUORIN_FFMPEG_LOADER
