/*
 * Pulls pictures out of a video stream by play time, holding one decoded frame between calls. Open
 * builds the demuxer and decoder and fills the media description. FrameAt then decides whether to
 * seek, runs DecodeNext until the held frame covers the asked time, and has Convert scale it to
 * RGBA. The held frame, its time in curTime_ and the end flag eof_ are shared by these steps, so
 * Seek has to reset the last two along with the codec.
 */
#include "engine/media/VideoDecoder.h"

#include <cmath>
#include <filesystem>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}
#include "engine/media/FfmpegLibrary.h"

namespace quorin::engine {

struct VideoDecoder::Impl {
  AVFormatContext* fmt = nullptr;
  AVCodecContext* codec = nullptr;
  AVFrame* frame = nullptr;   // the frame held (shown at curTime_)
  AVFrame* work = nullptr;    // where the next frame is decoded
  AVPacket* packet = nullptr;
  SwsContext* sws = nullptr;
  int stream = -1;
  double timeBase = 0;
  bool hasFrame = false;

  // Open can fail at any step, so this also runs on a half-built Impl: pointers not yet filled are
  // null, which the FFmpeg free functions accept.
  ~Impl() {
    if (sws) sws_freeContext(sws);
    av_packet_free(&packet);
    av_frame_free(&work);
    av_frame_free(&frame);
    avcodec_free_context(&codec);
    if (fmt) avformat_close_input(&fmt);
  }
};

namespace {
std::string AvError(int code) {
  char buf[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, buf, sizeof buf);
  return buf;
}
}  // namespace

// An http address is accepted by its prefix alone, without contacting the server, so Open may
// still fail on it. The error_code overload makes an unreadable path count as false instead of
// throwing.
bool VideoDecoder::Decodable(const std::string& address) {
  if (address.rfind("http://", 0) == 0 || address.rfind("https://", 0) == 0) return true;
  std::error_code ec;
  return !address.empty() && std::filesystem::is_regular_file(address, ec);
}

std::unique_ptr<VideoDecoder> VideoDecoder::Open(const std::string& address, std::string* error,
                                                 double timeoutSeconds) {
  // Returning nullptr from any failure below also destroys the local decoder, and ~Impl releases
  // whatever was set up so far.
  auto fail = [&](const std::string& why) -> std::unique_ptr<VideoDecoder> {
    if (error) *error = why;
    return nullptr;
  };
  if (std::string why; !ffmpeg::Load(&why)) return fail(why);
  std::unique_ptr<VideoDecoder> d(new VideoDecoder());
  d->impl_ = std::make_unique<Impl>();
  Impl& im = *d->impl_;
  AVDictionary* opts = nullptr;
  // FFmpeg takes these timeouts in microseconds: 5 s becomes "5000000", and anything under 0.1 s
  // is raised to "100000".
  const std::string timeout = std::to_string(static_cast<int64_t>(std::max(0.1, timeoutSeconds) * 1e6));
  if (address.rfind("http", 0) == 0) {
    av_dict_set(&opts, "rw_timeout", timeout.c_str(), 0);
    av_dict_set(&opts, "timeout", timeout.c_str(), 0);
  }
  int rc = avformat_open_input(&im.fmt, address.c_str(), nullptr, &opts);
  // avformat_open_input leaves the options it did not use in the dictionary, so it is freed on
  // success and failure alike.
  av_dict_free(&opts);
  if (rc < 0) return fail("cannot open " + address + ": " + AvError(rc));
  if ((rc = avformat_find_stream_info(im.fmt, nullptr)) < 0) return fail("no stream info: " + AvError(rc));
  const AVCodec* codec = nullptr;
  im.stream = av_find_best_stream(im.fmt, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
  if (im.stream < 0 || !codec) return fail("no video stream in " + address);
  const AVStream* st = im.fmt->streams[im.stream];
  im.codec = avcodec_alloc_context3(codec);
  if (!im.codec || avcodec_parameters_to_context(im.codec, st->codecpar) < 0) return fail("codec set-up failed");
  im.codec->thread_count = 1;  // one core: the player decodes on the main thread
  if ((rc = avcodec_open2(im.codec, codec, nullptr)) < 0) return fail("codec open failed: " + AvError(rc));
  im.frame = av_frame_alloc();
  im.work = av_frame_alloc();
  im.packet = av_packet_alloc();
  if (!im.frame || !im.work || !im.packet) return fail("out of memory");
  im.timeBase = av_q2d(st->time_base);

  VideoMedia& m = d->media_;
  m.width = st->codecpar->width;
  m.height = st->codecpar->height;
  // Without an average rate the default of 30 from VideoMedia stays in place.
  if (st->avg_frame_rate.den && st->avg_frame_rate.num) m.frameRate = av_q2d(st->avg_frame_rate);
  // The stream's own duration counts in its time base, the container's in AV_TIME_BASE units. With
  // neither known, length stays 0.
  if (st->duration > 0)
    m.length = st->duration * im.timeBase;
  else if (im.fmt->duration > 0)
    m.length = im.fmt->duration / static_cast<double>(AV_TIME_BASE);
  // VideoMedia starts with one audio track, so the count must be zeroed before adding up the real
  // ones.
  m.audioTrackCount = 0;
  for (unsigned i = 0; i < im.fmt->nb_streams; ++i)
    if (im.fmt->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) ++m.audioTrackCount;
  m.source = address;
  if (m.width <= 0 || m.height <= 0) return fail("video stream without a picture size");
  return d;
}

VideoDecoder::~VideoDecoder() = default;

// Advances the held frame by one. Returns false at the end of the stream, with eof_ set, or on a
// decode or packet error, with error_ set.
bool VideoDecoder::DecodeNext() {
  Impl& im = *impl_;
  while (true) {
    // Ask for output before feeding input: one packet can yield several frames, and the codec may
    // still hold some from earlier packets.
    int rc = avcodec_receive_frame(im.codec, im.work);
    if (rc == 0) {
      int64_t pts = im.work->best_effort_timestamp;
      if (pts == AV_NOPTS_VALUE) pts = im.work->pts;
      double t = pts == AV_NOPTS_VALUE ? curTime_ + 1.0 / std::max(1.0, media_.frameRate) : pts * im.timeBase;
      const AVStream* st = im.fmt->streams[im.stream];
      // Times are counted from the stream's start. With a time base of 1/1000 and a start of 500,
      // a pts of 1500 gives 1.0 s.
      if (st->start_time != AV_NOPTS_VALUE) t -= st->start_time * im.timeBase;
      // Decoding into work and swapping only on success keeps the previous picture intact when a
      // decode fails.
      std::swap(im.frame, im.work);
      av_frame_unref(im.work);
      im.hasFrame = true;
      curTime_ = t;
      ++decoded_;
      return true;
    }
    if (rc == AVERROR_EOF) {
      eof_ = true;
      return false;
    }
    if (rc != AVERROR(EAGAIN)) {
      error_ = "decode failed: " + AvError(rc);
      return false;
    }
    // The decoder wants more input.
    while (true) {
      rc = av_read_frame(im.fmt, im.packet);
      if (rc < 0) {
        if (rc != AVERROR_EOF) error_ = "read failed: " + AvError(rc);
        // After the null packet the codec hands out its remaining frames and then reports
        // AVERROR_EOF, which ends the outer loop. A read error takes the same path, so frames
        // already buffered are still delivered.
        avcodec_send_packet(im.codec, nullptr);  // drain what is buffered
        break;
      }
      // Packets of other streams, such as audio, are dropped and reading goes on until one for
      // this stream has been sent.
      bool mine = im.packet->stream_index == im.stream;
      if (mine) rc = avcodec_send_packet(im.codec, im.packet);
      av_packet_unref(im.packet);
      if (mine) {
        if (rc < 0 && rc != AVERROR(EAGAIN)) {
          error_ = "bad packet: " + AvError(rc);
          return false;
        }
        break;
      }
    }
  }
}

bool VideoDecoder::Seek(double seconds) {
  Impl& im = *impl_;
  const AVStream* st = im.fmt->streams[im.stream];
  // The inverse of the conversion in DecodeNext: 2.5 s at a time base of 1/1024 is 2560, plus the
  // stream's start.
  int64_t ts = static_cast<int64_t>(seconds / im.timeBase);
  if (st->start_time != AV_NOPTS_VALUE) ts += st->start_time;
  int rc = av_seek_frame(im.fmt, im.stream, ts, AVSEEK_FLAG_BACKWARD);
  if (rc < 0) {
    error_ = "seek failed: " + AvError(rc);
    return false;
  }
  // Frames buffered from the old position would otherwise come out after the seek. The flush also
  // ends draining, so a decoder that reached the end can be used again.
  avcodec_flush_buffers(im.codec);
  eof_ = false;
  // A negative time makes FrameAt decode at least one frame, since the held one belongs to the old
  // position.
  curTime_ = -1;
  return true;
}

bool VideoDecoder::Convert(Image& out) {
  Impl& im = *impl_;
  AVFrame* f = im.frame;
  if (out.Empty()) out = Image(f->width, f->height);
  // Reuses the scaler while sizes and format stay the same and builds a new one when they change.
  im.sws = sws_getCachedContext(im.sws, f->width, f->height, static_cast<AVPixelFormat>(f->format), out.width(),
                                out.height(), AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!im.sws) {
    error_ = "no scaler for the frame format";
    return false;
  }
  uint8_t* dst[4] = {out.pixels().data(), nullptr, nullptr, nullptr};
  int stride[4] = {out.width() * 4, 0, 0, 0};
  sws_scale(im.sws, f->data, f->linesize, 0, f->height, dst, stride);
  return true;
}

bool VideoDecoder::FrameAt(double seconds, Image& out) {
  error_.clear();
  if (std::isnan(seconds) || seconds < 0) seconds = 0;
  const double step = 1.0 / std::max(1.0, media_.frameRate);
  // Backward, or more than two seconds ahead: start again from the key frame before.
  if (impl_->hasFrame && (seconds + 1e-6 < curTime_ || seconds > curTime_ + 2.0)) {
    if (!Seek(seconds)) return false;
  }
  // Stops at the last frame that starts no later than the asked time. At 30 frames a second,
  // asking for 1.2 s decodes past the frame at 1.167, as 1.167 + 0.033 still reaches 1.2, and
  // stops on the one at 1.2. At the end of the stream the last frame stays held.
  while (!eof_ && (curTime_ < 0 || curTime_ + step <= seconds + 1e-6)) {
    if (!DecodeNext()) break;
  }
  if (!impl_->hasFrame) {
    if (error_.empty()) error_ = "no frame decoded";
    return false;
  }
  return Convert(out);
}

}  // namespace quorin::engine
