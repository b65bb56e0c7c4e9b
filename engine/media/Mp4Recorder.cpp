/*
 * Encodes committed RGBA images and interleaved float samples into an H.264/AAC mp4 on a worker
 * thread. Create opens the encoders and the file and then starts the worker; the Commit methods
 * only queue jobs through Push, and Work takes them in order and hands them to Encoder, which owns
 * the FFmpeg objects. A Finish job closes the queue: the worker writes the trailer, or removes the
 * file after a failure, and reports the path, empty when there is no video. The mutex guards the
 * queue and its flags, while atomics in Encoder carry failure and abandonment between threads.
 */
#include "engine/media/Mp4Recorder.h"

#include <atomic>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "engine/Log.h"
#include "engine/MainLoop.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}
#include "engine/media/FfmpegLibrary.h"

namespace quorin::engine {
namespace fs = std::filesystem;

namespace {
std::string AvError(int code) {
  char buf[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, buf, sizeof buf);
  return buf;
}
}  // namespace

// Create fills this in before the worker starts; after that only the worker uses it, apart from
// the atomic flags. Without sound the members a, as, af and swr stay null.
struct Mp4Recorder::Encoder {
  AVFormatContext* fmt = nullptr;
  AVCodecContext* v = nullptr;
  AVStream* vs = nullptr;
  AVCodecContext* a = nullptr;
  AVStream* as = nullptr;
  SwsContext* sws = nullptr;
  SwrContext* swr = nullptr;
  AVFrame* vf = nullptr;
  AVFrame* af = nullptr;
  AVPacket* pkt = nullptr;
  // Next timestamps, in encoder time base units: vpts counts video frames, apts counts samples per
  // channel.
  int64_t vpts = 0, apts = 0;
  int channels = 0;
  std::vector<float> pending;  // interleaved samples not yet a whole encoder frame
  bool headerWritten = false;
  std::atomic<bool> failed{false};
  std::atomic<bool> failNextWrite{false};
  std::atomic<bool> abandoned{false};
  std::string error;  // worker only

  ~Encoder() {
    // The file handle hangs off fmt and is not closed by avformat_free_context, so it goes first.
    // The free calls accept null, which lets a half-built Encoder from a failed Create be
    // destroyed too.
    if (fmt && fmt->pb) avio_closep(&fmt->pb);
    avformat_free_context(fmt);
    avcodec_free_context(&v);
    avcodec_free_context(&a);
    sws_freeContext(sws);
    swr_free(&swr);
    av_frame_free(&vf);
    av_frame_free(&af);
    av_packet_free(&pkt);
  }

  bool Fail(const std::string& what, int code = 0) {
    // Only the first failure sets the text, so a later one cannot hide the cause. Returning false
    // lets callers write "return Fail(...)".
    if (!failed.exchange(true)) error = code ? what + ": " + AvError(code) : what;
    return false;
  }

  // Sends one frame (nullptr: flush) and writes every packet the encoder gives back.
  bool Encode(AVCodecContext* ctx, AVStream* st, AVFrame* frame) {
    int r = avcodec_send_frame(ctx, frame);
    if (r < 0) return Fail("encode", r);
    while (true) {
      r = avcodec_receive_packet(ctx, pkt);
      // EAGAIN means the encoder wants another frame before it gives more; EOF ends a flush. Both
      // are normal ends of the loop.
      if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
      if (r < 0) return Fail("encode", r);
      // The muxer may pick its own stream time base when the header is written. From 1/30 to
      // 1/15360, for example, timestamp 2 becomes 1024.
      av_packet_rescale_ts(pkt, ctx->time_base, st->time_base);
      pkt->stream_index = st->index;
      if (failNextWrite.exchange(false)) {
        // av_interleaved_write_frame takes over the packet's data, so the normal path needs no
        // unref; this simulated failure skips that call and must release the packet itself.
        av_packet_unref(pkt);
        return Fail("write", AVERROR(ENOSPC));
      }
      r = av_interleaved_write_frame(fmt, pkt);
      if (r < 0) return Fail("write", r);
    }
  }

  bool Video(const Image& img) {
    if (img.Empty()) return true;
    // Reuses the context while the image size stays the same and replaces it when it changes, so
    // images of differing sizes are all scaled to the video size.
    sws = sws_getCachedContext(sws, img.width(), img.height(), AV_PIX_FMT_RGBA, v->width, v->height,
                               AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!sws) return Fail("pixel conversion");
    // The encoder may still hold a reference to the previous picture; this gives the frame its own
    // buffer, so the new pixels do not overwrite it.
    int r = av_frame_make_writable(vf);
    if (r < 0) return Fail("frame", r);
    const uint8_t* src[1] = {img.pixels().data()};
    int srcStride[1] = {img.width() * 4};
    sws_scale(sws, src, srcStride, 0, img.height(), vf->data, vf->linesize);
    // Time follows the count and not the clock: at 30 frames per second the image numbered 45 is
    // shown at 1.5 s, whenever it was committed. Empty images take no number.
    vf->pts = vpts++;
    return Encode(v, vs, vf);
  }

  // Here count is samples per channel. Input and output rates are equal, so the conversion only
  // splits interleaved samples into planes.
  bool AudioFrame(const float* interleaved, int count) {
    int r = av_frame_make_writable(af);
    if (r < 0) return Fail("frame", r);
    af->nb_samples = count;
    const uint8_t* in[1] = {reinterpret_cast<const uint8_t*>(interleaved)};
    r = swr_convert(swr, af->data, count, in, count);
    if (r < 0) return Fail("sample conversion", r);
    af->pts = apts;
    apts += count;
    return Encode(a, as, af);
  }

  bool Audio(const std::vector<float>& samples) {
    if (!a) return true;
    pending.insert(pending.end(), samples.begin(), samples.end());
    // The encoder takes fixed-size frames. With 1024 samples and 2 channels a step is 2048 floats:
    // 5000 pending floats give two frames, and 904 wait for the next call.
    size_t step = static_cast<size_t>(a->frame_size) * channels;
    size_t used = 0;
    while (pending.size() - used >= step) {
      if (!AudioFrame(pending.data() + used, a->frame_size)) return false;
      used += step;
    }
    pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(used));
    return true;
  }

  // The order matters: the leftover samples go in as one short frame (904 stereo floats make 452
  // samples), then both encoders are flushed, and only then is the trailer written, which holds
  // the index players need.
  bool Finish() {
    if (a && !pending.empty()) {
      if (!AudioFrame(pending.data(), static_cast<int>(pending.size() / channels))) return false;
      pending.clear();
    }
    if (!Encode(v, vs, nullptr)) return false;
    if (a && !Encode(a, as, nullptr)) return false;
    int r = av_write_trailer(fmt);
    if (r < 0) return Fail("write", r);
    // Closed here and not left to the destructor so that an error on closing still fails the
    // recording. The pointer becomes null, so it is not closed twice.
    r = avio_closep(&fmt->pb);
    if (r < 0) return Fail("close", r);
    return true;
  }
};

std::unique_ptr<Mp4Recorder> Mp4Recorder::Create(const Options& o, const std::string& folder,
                                                 std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    Log::Error("[Recorder] ", why);
    return nullptr;
  };
  // YUV420P stores colour at half the width and height, so both must be even.
  if (o.width < 16 || o.height < 16 || o.width % 2 || o.height % 2) return fail("bad video size");
  // Must come before the first FFmpeg call, including the one inside AvError, because those go
  // through the loaded function table.
  if (std::string why; !ffmpeg::Load(&why)) return fail(why);
  // Written as a negation so that NaN is refused as well.
  if (!(o.frameRate >= 1 && o.frameRate <= 120)) return fail("bad frame rate");
  if (o.videoBitRate <= 0 || o.keyframeInterval <= 0)
    return fail("bad bit rate or key frame interval");
  std::error_code ec;
  fs::create_directories(folder, ec);
  std::string path;
  // Takes the first free number: with recording_0.mp4 and recording_1.mp4 present, the result is
  // recording_2.mp4.
  for (int n = 0; n < 100000; ++n) {
    fs::path p = fs::path(folder) / ("recording_" + std::to_string(n) + ".mp4");
    if (!fs::exists(p, ec)) {
      path = p.string();
      break;
    }
  }
  if (path.empty()) return fail("no free file name in " + folder);

  static const bool quiet = [] {
    av_log_set_level(AV_LOG_ERROR);  // the encoders' banners would fill the app's log
    return true;
  }();
  (void)quiet;
  std::unique_ptr<Mp4Recorder> rec(new Mp4Recorder());
  rec->options_ = o;
  rec->path_ = path;
  // Owns what is built below, so each early return releases it.
  auto e = std::make_unique<Encoder>();
  int r = avformat_alloc_output_context2(&e->fmt, nullptr, "mp4", path.c_str());
  if (r < 0 || !e->fmt) return fail("mp4 output: " + AvError(r));

  const AVCodec* h264 = avcodec_find_encoder_by_name("libx264");
  if (!h264) h264 = avcodec_find_encoder(AV_CODEC_ID_H264);
  if (!h264) return fail("no H.264 encoder");
  e->v = avcodec_alloc_context3(h264);
  // A rate of 30 becomes 30/1 and the time base its inverse, 1/30, so one timestamp step is one
  // frame.
  AVRational rate = av_d2q(o.frameRate, 1000);
  e->v->width = o.width;
  e->v->height = o.height;
  e->v->framerate = rate;
  e->v->time_base = av_inv_q(rate);
  e->v->pix_fmt = AV_PIX_FMT_YUV420P;
  e->v->bit_rate = o.videoBitRate;
  // A 2 s interval at 30 frames per second gives 60 frames. The equal minimum below keeps key
  // frames from coming closer together.
  e->v->gop_size = static_cast<int>(std::lround(o.keyframeInterval * o.frameRate));
  e->v->keyint_min = e->v->gop_size;
  e->v->max_b_frames = 0;
  e->v->thread_count = 1;  // one core: the ride keeps the others
  // Puts the codec's parameter sets in the file header, as mp4 expects; it has to be set before
  // the encoder is opened.
  if (e->fmt->oformat->flags & AVFMT_GLOBALHEADER) e->v->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  // The results of these two calls are ignored, so a fallback encoder that lacks the options still
  // works.
  av_opt_set(e->v->priv_data, "preset", "veryfast", 0);
  av_opt_set(e->v->priv_data, "x264-params", "scenecut=0", 0);  // key frames only on the interval
  r = avcodec_open2(e->v, h264, nullptr);
  if (r < 0) return fail("H.264 encoder: " + AvError(r));
  e->vs = avformat_new_stream(e->fmt, nullptr);
  e->vs->time_base = e->v->time_base;
  e->vs->avg_frame_rate = rate;
  e->vs->r_frame_rate = rate;
  // Copied after avcodec_open2, since opening is what produces the header data the stream needs.
  avcodec_parameters_from_context(e->vs->codecpar, e->v);
  e->vf = av_frame_alloc();
  e->vf->format = AV_PIX_FMT_YUV420P;
  e->vf->width = o.width;
  e->vf->height = o.height;
  if ((r = av_frame_get_buffer(e->vf, 0)) < 0) return fail("frame: " + AvError(r));

  // Sound is optional: without a rate or channel count no audio stream is made.
  if (o.sampleRate > 0 && o.channelCount > 0) {
    const AVCodec* aac = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!aac) return fail("no AAC encoder");
    e->a = avcodec_alloc_context3(aac);
    e->a->sample_fmt = AV_SAMPLE_FMT_FLTP;
    e->a->sample_rate = o.sampleRate;
    av_channel_layout_default(&e->a->ch_layout, o.channelCount);
    e->a->bit_rate = o.audioBitRate;
    e->a->time_base = AVRational{1, o.sampleRate};
    if (e->fmt->oformat->flags & AVFMT_GLOBALHEADER) e->a->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    r = avcodec_open2(e->a, aac, nullptr);
    if (r < 0) return fail("AAC encoder: " + AvError(r));
    e->channels = o.channelCount;
    e->as = avformat_new_stream(e->fmt, nullptr);
    e->as->time_base = e->a->time_base;
    avcodec_parameters_from_context(e->as->codecpar, e->a);
    e->af = av_frame_alloc();
    e->af->format = AV_SAMPLE_FMT_FLTP;
    e->af->sample_rate = o.sampleRate;
    // The encoder sets frame_size when it is opened, so the buffer can only be sized now.
    e->af->nb_samples = e->a->frame_size;
    av_channel_layout_copy(&e->af->ch_layout, &e->a->ch_layout);
    if ((r = av_frame_get_buffer(e->af, 0)) < 0) return fail("frame: " + AvError(r));
    r = swr_alloc_set_opts2(&e->swr, &e->a->ch_layout, AV_SAMPLE_FMT_FLTP, o.sampleRate,
                            &e->a->ch_layout, AV_SAMPLE_FMT_FLT, o.sampleRate, 0, nullptr);
    if (r < 0 || swr_init(e->swr) < 0) return fail("sample conversion");
  }
  e->pkt = av_packet_alloc();
  // The file is created only after the encoders are ready, so a failure above leaves none behind.
  r = avio_open(&e->fmt->pb, path.c_str(), AVIO_FLAG_WRITE);
  if (r < 0) return fail("cannot write " + path + ": " + AvError(r));
  r = avformat_write_header(e->fmt, nullptr);
  if (r < 0) {
    // Closes the file before it is removed.
    e.reset();
    fs::remove(path, ec);
    return fail("mp4 header: " + AvError(r));
  }
  e->headerWritten = true;
  rec->enc_ = std::move(e);
  // Started last, when enc_ is in place. The raw pointer stays valid because the destructor joins
  // the thread.
  rec->worker_ = std::thread([r = rec.get()] { r->Work(); });
  return rec;
}

Mp4Recorder::~Mp4Recorder() {
  // Not joinable when Create failed before starting the thread, or when FinishWritingAndWait has
  // already joined it.
  if (!worker_.joinable()) return;
  {
    std::lock_guard lock(mu_);
    if (!finishing_) {
      // Abandoned before it was finished: the partial file is dropped, nothing is handed over.
      finishing_ = true;
      Job j;
      j.kind = Job::Kind::Finish;
      jobs_.push_back(std::move(j));
      // Set under the lock, before the worker can take the Finish job that checks it. Jobs queued
      // earlier are still processed first.
      enc_->abandoned = true;
    }
  }
  cv_.notify_all();
  worker_.join();
}

void Mp4Recorder::Push(Job job) {
  {
    std::lock_guard lock(mu_);
    // Nothing follows a Finish job. A second finish is dropped too, and its callback is not
    // called.
    if (finishing_) return;
    if (job.kind == Job::Kind::Finish) finishing_ = true;
    jobs_.push_back(std::move(job));
  }
  cv_.notify_all();
}

void Mp4Recorder::CommitFrame(Image frame) {
  if (finishing_) return;
  ++frames_;
  Job j;
  j.frame = std::move(frame);
  Push(std::move(j));
}

void Mp4Recorder::CommitSamples(std::vector<float> interleaved) {
  if (finishing_ || options_.channelCount <= 0 || options_.sampleRate <= 0) return;
  // Counts samples per channel: 960 stereo floats add 480.
  samples_ += static_cast<int64_t>(interleaved.size()) / options_.channelCount;
  Job j;
  j.kind = Job::Kind::Samples;
  j.samples = std::move(interleaved);
  Push(std::move(j));
}

void Mp4Recorder::Drain() {
  std::unique_lock lock(mu_);
  // An empty queue is not enough, as the worker may still be encoding the job it took. Once
  // finishing has begun this returns without waiting.
  cv_.wait(lock, [this] { return (jobs_.empty() && !busy_) || finishing_; });
}

void Mp4Recorder::FinishWriting(std::function<void(const std::string& path)> done) {
  Job j;
  j.kind = Job::Kind::Finish;
  j.done = std::move(done);
  Push(std::move(j));
}

std::string Mp4Recorder::FinishWritingAndWait() {
  if (!worker_.joinable()) return finishedPath_;
  FinishWriting(nullptr);
  // Also waits for a finish requested earlier through FinishWriting. After the join finishedPath_
  // can be read without the lock.
  worker_.join();
  return finishedPath_;
}

bool Mp4Recorder::failed() const { return enc_->failed; }

// Gives nullopt when the file cannot be opened, its streams cannot be read or it has no video
// stream.
std::optional<VideoMedia> Mp4Recorder::ReadMedia(const std::string& path) {
  if (!ffmpeg::Load()) return std::nullopt;
  AVFormatContext* fmt = nullptr;
  if (avformat_open_input(&fmt, path.c_str(), nullptr, nullptr) < 0) return std::nullopt;
  std::optional<VideoMedia> m;
  if (avformat_find_stream_info(fmt, nullptr) >= 0) {
    int v = av_find_best_stream(fmt, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (v >= 0) {
      const AVStream* st = fmt->streams[v];
      VideoMedia media;
      media.width = st->codecpar->width;
      media.height = st->codecpar->height;
      if (st->avg_frame_rate.den) media.frameRate = av_q2d(st->avg_frame_rate);
      // The stream's duration is in its own time base: 46080 at 1/15360 is 3 s. The container's,
      // used when the stream has none, is in units of 1/AV_TIME_BASE second.
      if (st->duration > 0)
        media.length = st->duration * av_q2d(st->time_base);
      else if (fmt->duration > 0)
        media.length = fmt->duration / static_cast<double>(AV_TIME_BASE);
      media.audioTrackCount = 0;
      for (unsigned i = 0; i < fmt->nb_streams; ++i)
        if (fmt->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) ++media.audioTrackCount;
      m = media;
    }
  }
  avformat_close_input(&fmt);
  return m;
}

void Mp4Recorder::FailNextWriteForTest() { enc_->failNextWrite = true; }

void Mp4Recorder::Work() {
  while (true) {
    Job job;
    {
      std::unique_lock lock(mu_);
      cv_.wait(lock, [this] { return !jobs_.empty(); });
      job = std::move(jobs_.front());
      jobs_.pop_front();
      // Set under the same lock as the pop, so Drain cannot see an empty queue and an idle worker
      // in between.
      busy_ = true;
    }
    Encoder& e = *enc_;
    if (job.kind != Job::Kind::Finish) {
      // After a failure the remaining jobs are taken and discarded, so the queue still empties and
      // Drain still returns.
      if (!e.failed) {
        if (job.kind == Job::Kind::Frame)
          e.Video(job.frame);
        else
          e.Audio(job.samples);
      }
      {
        std::lock_guard lock(mu_);
        busy_ = false;
      }
      cv_.notify_all();
      continue;
    }
    // Turns abandonment into a failure, so Finish is skipped and the partial file is removed
    // below.
    if (e.abandoned) e.Fail("stopped before the end");
    if (!e.failed) e.Finish();
    std::string path = path_;
    if (e.failed) {
      if (e.abandoned)
        Log::Info("[Recorder] unfinished video dropped: ", path);
      else
        Log::Error("[Recorder] video not written (", e.error, "): ", path);
      if (e.fmt && e.fmt->pb) avio_closep(&e.fmt->pb);
      std::error_code ec;
      fs::remove(path, ec);
      path.clear();
    }
    finishedPath_ = path;
    // The callback goes through the main loop and gets an empty path if the recording failed.
    if (job.done) MainLoop::Post([done = std::move(job.done), path] { done(path); });
    return;
  }
}

}  // namespace quorin::engine
