/*
 * Decodes audio from memory, a web address or a file into samples at the mixer's rate, using
 * FFmpeg. DecodeAudio and DecodeAudioUrl differ in how they open the input; both then hand it to
 * DecodeOpened, which runs packets through the decoder and the resampler into one buffer.
 * DecodeAudioFile reads a file whole, passes it to DecodeAudio and remembers the result. The
 * FFmpeg objects of a call live in one Decoding, whose destructor frees them on every return.
 */
#include "engine/media/AudioDecode.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
}
#include "engine/media/FfmpegLibrary.h"

namespace quorin::engine {
namespace {

std::shared_ptr<const PcmBuffer> Fail(std::string* error, std::string why) {
  if (error) *error = std::move(why);
  return nullptr;
}

// The read position of FFmpeg's callbacks over bytes that the caller keeps alive. Seek holds pos
// between 0 and the size, so the subtraction in ReadPacket cannot wrap.
struct Reader {
  std::string_view bytes;
  size_t pos = 0;
};

int ReadPacket(void* opaque, uint8_t* buf, int size) {
  auto* r = static_cast<Reader*>(opaque);
  const size_t left = r->bytes.size() - r->pos;
  // FFmpeg expects this code at the end of the data, not a count of 0.
  if (left == 0) return AVERROR_EOF;
  const size_t n = std::min(left, static_cast<size_t>(size));
  std::memcpy(buf, r->bytes.data() + r->pos, n);
  r->pos += n;
  return static_cast<int>(n);
}

int64_t Seek(void* opaque, int64_t offset, int whence) {
  auto* r = static_cast<Reader*>(opaque);
  const auto size = static_cast<int64_t>(r->bytes.size());
  // A question about the total size, not a move, so pos stays where it is.
  if (whence == AVSEEK_SIZE) return size;
  int64_t to = offset;
  if ((whence & ~AVSEEK_FORCE) == SEEK_CUR) to += static_cast<int64_t>(r->pos);
  if ((whence & ~AVSEEK_FORCE) == SEEK_END) to += size;
  if (to < 0 || to > size) return -1;
  r->pos = static_cast<size_t>(to);
  return to;
}

// The libraries' own objects, freed in any exit.
struct Decoding {
  AVIOContext* io = nullptr;
  AVFormatContext* fmt = nullptr;
  AVCodecContext* codec = nullptr;
  SwrContext* swr = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  // The input is closed before its io, which it may still use while closing. With custom io FFmpeg
  // leaves io to its owner, and the buffer is freed through io because FFmpeg may have replaced
  // the one first handed over. For a web address io stays null.
  ~Decoding() {
    av_frame_free(&frame);
    av_packet_free(&packet);
    swr_free(&swr);
    avcodec_free_context(&codec);
    if (fmt) avformat_close_input(&fmt);
    if (io) av_freep(&io->buffer);
    avio_context_free(&io);
  }
};

// Appends the resampled samples of `frame` (nullptr: what the resampler still holds). A mono
// resampler's samples go to both sides.
bool Convert(SwrContext* swr, bool mono, const AVFrame* frame, PcmBuffer& out) {
  const int in = frame ? frame->nb_samples : 0;
  // An upper limit that includes samples the resampler still holds, so the buffer is grown to it
  // first and cut to the number really made afterwards.
  const int room = swr_get_out_samples(swr, in);
  if (room < 0) return false;
  if (room == 0) return true;
  const size_t at = out.samples.size();
  out.samples.resize(at + static_cast<size_t>(room) * kMixChannels);
  uint8_t* dst = reinterpret_cast<uint8_t*>(out.samples.data() + at);
  const int made = swr_convert(swr, &dst, room, frame ? const_cast<const uint8_t**>(frame->extended_data) : nullptr, in);
  if (made < 0) return false;
  float* s = out.samples.data() + at;
  // The mono samples lie packed at the front and are spread out in place from the last one. Going
  // forwards, sample 0 would be written over sample 1 before that was read.
  if (mono)
    for (int i = made - 1; i >= 0; --i) s[2 * i] = s[2 * i + 1] = s[i];
  out.samples.resize(at + static_cast<size_t>(made) * kMixChannels);
  return true;
}

}  // namespace

namespace {

void Quiet() {
  // The log level holds for the whole process, so it is set once, however many threads decode.
  static std::once_flag quiet;
  // Damaged files are reported through `error`; the libraries' own chatter stays off stderr.
  std::call_once(quiet, [] { av_log_set_level(AV_LOG_QUIET); });
}

// Decodes the best audio stream of the opened input `d.fmt`.
std::shared_ptr<const PcmBuffer> DecodeOpened(Decoding& d, std::string* error);

}  // namespace

std::shared_ptr<const PcmBuffer> DecodeAudio(std::string_view bytes, std::string* error) {
  // Comes before the other FFmpeg calls, in DecodeAudioUrl too, as nothing can be decoded unless
  // the libraries load.
  if (std::string why; !ffmpeg::Load(&why)) return Fail(error, why);
  Quiet();
  if (bytes.empty()) return Fail(error, "no audio data");
  // Declared before d so that it is destroyed after it: closing the input may still reach the
  // reader through io.
  Reader reader{bytes, 0};
  Decoding d;
  constexpr int kIoBuffer = 32 * 1024;
  auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBuffer));
  if (!buffer) return Fail(error, "out of memory");
  d.io = avio_alloc_context(buffer, kIoBuffer, 0, &reader, ReadPacket, nullptr, Seek);
  if (!d.io) {
    // No io has taken over the buffer yet, so Decoding would not free it.
    av_free(buffer);
    return Fail(error, "out of memory");
  }
  d.fmt = avformat_alloc_context();
  if (!d.fmt) return Fail(error, "out of memory");
  d.fmt->pb = d.io;
  d.fmt->flags |= AVFMT_FLAG_CUSTOM_IO;
  // On failure FFmpeg frees the input and sets d.fmt to null, so the destructor skips it and frees
  // just the io.
  if (avformat_open_input(&d.fmt, nullptr, nullptr, nullptr) < 0) return Fail(error, "not an audio file FFmpeg reads");
  return DecodeOpened(d, error);
}

namespace {
// FFmpeg polls this during blocking calls; a result of 1 makes the call give up.
int Interrupted(void* opaque) { return static_cast<const std::atomic<bool>*>(opaque)->load() ? 1 : 0; }
}  // namespace

std::shared_ptr<const PcmBuffer> DecodeAudioUrl(const std::string& url, std::string* error, double timeoutSeconds,
                                                const std::atomic<bool>* cancel) {
  if (std::string why; !ffmpeg::Load(&why)) return Fail(error, why);
  Quiet();
  if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) return Fail(error, "not an http address");
  Decoding d;
  d.fmt = avformat_alloc_context();
  if (!d.fmt) return Fail(error, "out of memory");
  if (cancel) {
    d.fmt->interrupt_callback.callback = Interrupted;
    // The cast is there because opaque is not const; Interrupted merely reads the flag, which must
    // outlive this call.
    d.fmt->interrupt_callback.opaque = const_cast<std::atomic<bool>*>(cancel);
  }
  AVDictionary* opts = nullptr;
  // FFmpeg takes microseconds, so 5 seconds become 5000000, and anything under 0.1 second is
  // raised to 100000. The limit applies to single waits on the network, not to the whole download.
  const std::string timeout = std::to_string(static_cast<int64_t>(std::max(0.1, timeoutSeconds) * 1e6));
  av_dict_set(&opts, "rw_timeout", timeout.c_str(), 0);
  av_dict_set(&opts, "timeout", timeout.c_str(), 0);
  const int rc = avformat_open_input(&d.fmt, url.c_str(), nullptr, &opts);
  // Opening leaves the options it did not use in the dictionary, so it is freed whether or not the
  // call worked.
  av_dict_free(&opts);
  if (rc < 0) return Fail(error, "cannot open " + url);  // the input is freed on failure
  auto pcm = DecodeOpened(d, error);
  // An interrupted read looks to DecodeOpened like the end of the input, so it may return the part
  // decoded so far. This check keeps such a part from passing as the whole sound.
  if (cancel && cancel->load()) return Fail(error, "cancelled");
  return pcm;
}

namespace {

std::shared_ptr<const PcmBuffer> DecodeOpened(Decoding& d, std::string* error) {
  if (avformat_find_stream_info(d.fmt, nullptr) < 0) return Fail(error, "the file's streams cannot be read");
  const AVCodec* codec = nullptr;
  // Also chooses the decoder for that stream. Packets of other streams, such as a cover picture,
  // are passed over in the read loop.
  const int stream = av_find_best_stream(d.fmt, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
  if (stream < 0 || !codec) return Fail(error, "no audio stream");
  d.codec = avcodec_alloc_context3(codec);
  if (!d.codec || avcodec_parameters_to_context(d.codec, d.fmt->streams[stream]->codecpar) < 0 ||
      avcodec_open2(d.codec, codec, nullptr) < 0)
    return Fail(error, "the audio decoder cannot open");
  // Some files give a channel count without saying which speaker each channel is for. The
  // resampler needs a layout, so the usual one for that count is put in, with at least one
  // channel.
  if (d.codec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || d.codec->ch_layout.nb_channels <= 0) {
    const int channels = std::max(1, d.codec->ch_layout.nb_channels);
    av_channel_layout_uninit(&d.codec->ch_layout);
    av_channel_layout_default(&d.codec->ch_layout, channels);
  }
  if (d.codec->sample_rate <= 0) return Fail(error, "the audio has no sample rate");
  // A header can claim any rate; resampling from a rate far outside real audio makes the
  // resampler's filter tables gigabytes large.
  constexpr int kLowestRate = 1000, kHighestRate = 768000;
  if (d.codec->sample_rate < kLowestRate || d.codec->sample_rate > kHighestRate)
    return Fail(error, "the audio's sample rate " + std::to_string(d.codec->sample_rate) + " Hz is not one it plays");
  // Mono is resampled as mono and plays at its own level on both sides (a mix down to stereo
  // would lower it by 3 dB).
  const bool mono = d.codec->ch_layout.nb_channels == 1;
  AVChannelLayout outLayout = AV_CHANNEL_LAYOUT_STEREO;
  if (mono) outLayout = AV_CHANNEL_LAYOUT_MONO;
  // Packed float output has a single plane, which is why Convert passes just one destination
  // pointer.
  if (swr_alloc_set_opts2(&d.swr, &outLayout, AV_SAMPLE_FMT_FLT, kMixRate, &d.codec->ch_layout, d.codec->sample_fmt,
                          d.codec->sample_rate, 0, nullptr) < 0 ||
      swr_init(d.swr) < 0)
    return Fail(error, "the audio cannot be resampled");
  d.packet = av_packet_alloc();
  d.frame = av_frame_alloc();
  if (!d.packet || !d.frame) return Fail(error, "out of memory");
  auto out = std::make_shared<PcmBuffer>();
  bool damaged = false;
  // The resampler reads as many planes as it was set up for: a frame whose format, rate or
  // channels changed mid-stream (a damaged or spliced file) is skipped, not handed to it.
  const AVSampleFormat inFormat = d.codec->sample_fmt;
  const int inRate = d.codec->sample_rate;
  const int inChannels = d.codec->ch_layout.nb_channels;
  auto drain = [&] {
    // One packet can yield several frames or none, so frames are taken until the decoder has no
    // more to give.
    while (avcodec_receive_frame(d.codec, d.frame) == 0) {
      if (d.frame->format != inFormat || d.frame->sample_rate != inRate ||
          d.frame->ch_layout.nb_channels != inChannels || !Convert(d.swr, mono, d.frame, *out))
        damaged = true;
      av_frame_unref(d.frame);
    }
  };
  // A read error ends the loop just as the end of the file does, and what was decoded up to there
  // is kept.
  while (av_read_frame(d.fmt, d.packet) >= 0) {
    // A packet the decoder refuses is skipped: a damaged spot loses only its own samples.
    if (d.packet->stream_index == stream && avcodec_send_packet(d.codec, d.packet) >= 0) drain();
    av_packet_unref(d.packet);
  }
  // An empty packet tells the decoder that the input is over, so it releases the frames it held
  // back. The order matters: the decoder's last frames must go through the resampler before the
  // resampler itself is emptied below.
  avcodec_send_packet(d.codec, nullptr);
  drain();
  if (!Convert(d.swr, mono, nullptr, *out)) damaged = true;
  // Damage alone does not fail the call; it merely decides the message when no samples came out at
  // all.
  if (out->samples.empty()) return Fail(error, damaged ? "the audio cannot be decoded" : "the audio holds no samples");
  return out;
}

}  // namespace

namespace {
// A decoded file with the size and write time it had, by which DecodeAudioFile tells whether the
// file has changed since.
struct Cached {
  uintmax_t size = 0;
  std::filesystem::file_time_type time;
  std::shared_ptr<const PcmBuffer> pcm;
};
// Guards the map from Cache(), so it must be held wherever that is used.
std::mutex cacheLock;
std::map<std::string, Cached>& Cache() {
  static std::map<std::string, Cached> cache;
  return cache;
}
}  // namespace

std::shared_ptr<const PcmBuffer> DecodeAudioFile(const std::string& path, std::string* error) {
  std::error_code ec;
  // Size and time are taken before the content is read. If the file changes in between, the entry
  // carries the old values, and the next call finds a mismatch and decodes again.
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) return Fail(error, "no such file");
  const auto time = std::filesystem::last_write_time(path, ec);
  if (ec) return Fail(error, "no such file");
  {
    std::lock_guard<std::mutex> hold(cacheLock);
    auto it = Cache().find(path);
    // The lock ends with this block, so a long decode does not hold up other threads. Two threads
    // may then decode the same file at once, and the later result replaces the earlier one.
    if (it != Cache().end() && it->second.size == size && it->second.time == time) return it->second.pcm;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return Fail(error, "the file cannot be opened");
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto pcm = DecodeAudio(bytes, error);
  // Failures are not remembered, so the next call for this path tries again.
  if (!pcm) return nullptr;
  std::lock_guard<std::mutex> hold(cacheLock);
  Cache()[path] = Cached{size, time, pcm};
  return pcm;
}

// Drops the cache's own references; a buffer that a clip still shares lives on until the clip lets
// go of it.
void ClearDecodedAudio() {
  std::lock_guard<std::mutex> hold(cacheLock);
  Cache().clear();
}

}  // namespace quorin::engine
