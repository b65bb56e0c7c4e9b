/*
 * Opens the file with libavformat and converts its best audio stream's duration to seconds,
 * closing the context after every successful open.
 */
#include "engine/media/AudioProbe.h"

extern "C" {
#include <libavformat/avformat.h>
}
#include "engine/media/FfmpegLibrary.h"

namespace quorin::engine {

double AudioFileLength(const std::string& path) {
  if (!ffmpeg::Load()) return 0;
  AVFormatContext* fmt = nullptr;
  if (avformat_open_input(&fmt, path.c_str(), nullptr, nullptr) < 0) return 0;
  double length = 0;
  if (avformat_find_stream_info(fmt, nullptr) >= 0) {
    const int a = av_find_best_stream(fmt, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (a >= 0) {
      const AVStream* st = fmt->streams[a];
      // A duration of 441,000 at a time base of 1/44100 is 10 s; without one, the container's is
      // used.
      if (st->duration > 0)
        length = static_cast<double>(st->duration) * av_q2d(st->time_base);
      else if (fmt->duration > 0)
        length = static_cast<double>(fmt->duration) / AV_TIME_BASE;
    }
  }
  avformat_close_input(&fmt);
  return length;
}

}  // namespace quorin::engine
