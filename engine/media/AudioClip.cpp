/*
 * Works out the length and format of a sound from its container, then has the audio decoded for
 * playing. FromBytes picks the WAV or MP3 reader by the first bytes; the reader makes the clip
 * from headers alone, and DecodeAudio then supplies the samples. A reader that fails returns
 * nullptr with a reason, whereas a failed decode still gives a clip, without samples.
 */
#include "engine/media/AudioClip.h"

#include <cstring>

#include "engine/Log.h"

namespace quorin::engine {
namespace {

// The top byte is widened before its shift, because a byte of 128 or more shifted by 24 does not
// fit a signed int.
uint32_t U32LE(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t U16LE(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

std::shared_ptr<AudioClip> Fail(std::string* error, const char* why) {
  if (error) *error = why;
  return nullptr;
}

std::shared_ptr<AudioClip> FromWav(std::string_view b, std::string name, std::string* error) {
  const auto* p = reinterpret_cast<const unsigned char*>(b.data());
  size_t n = b.size();
  // Chunks start after the 12 bytes of RIFF, file size and WAVE, which FromBytes has checked are
  // there.
  size_t pos = 12;
  uint16_t channels = 0;
  uint32_t rate = 0, byteRate = 0;
  bool haveFmt = false;
  while (pos + 8 <= n) {
    uint32_t size = U32LE(p + pos + 4);
    const unsigned char* body = p + pos + 8;
    size_t avail = n - pos - 8;
    if (std::memcmp(p + pos, "fmt ", 4) == 0) {
      // Both the claimed size and the bytes really present must cover the 16 bytes of the basic
      // format, as the fields below are read straight from them.
      if (size < 16 || avail < 16) return Fail(error, "WAV format chunk is too short");
      channels = U16LE(body + 2);
      rate = U32LE(body + 4);
      byteRate = U32LE(body + 8);
      haveFmt = true;
    } else if (std::memcmp(p + pos, "data", 4) == 0) {
      if (!haveFmt) return Fail(error, "WAV data before its format");
      if (channels == 0 || rate == 0 || byteRate == 0) return Fail(error, "WAV format is invalid");
      // A file cut short plays what it holds.
      uint64_t bytes = size < avail ? size : avail;
      // The length comes from the byte rate, so it needs no knowledge of the codec: 66150 bytes at
      // 44100 bytes a second last 1.5 seconds.
      return AudioClip::Create(std::move(name), static_cast<double>(bytes) / byteRate, static_cast<int>(rate), channels);
    }
    // Chunks are padded to an even size, so one of 3 bytes takes 8 + 3 + 1 = 12. The sum is made
    // in 64 bits so that a huge claimed size cannot wrap round and send the walk backwards.
    uint64_t next = static_cast<uint64_t>(pos) + 8 + size + (size & 1);
    if (next > n) break;
    pos = static_cast<size_t>(next);
  }
  return Fail(error, "WAV without audio data");
}

// One MPEG audio frame header.
struct MpegFrame {
  int length = 0;   // bytes, header included
  int samples = 0;  // per channel
  int rate = 0;
  int channels = 0;
};

// Reads the four header bytes at h, which the caller must know to be present. Reserved values and
// the free-format bitrate are refused, as the frame's length could not be worked out from them; f
// may be partly filled when the result is false.
bool ParseMpegHeader(const unsigned char* h, MpegFrame& f) {
  if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0) return false;
  int version = (h[1] >> 3) & 3;  // 0: 2.5, 2: 2, 3: 1
  int layer = (h[1] >> 1) & 3;    // 1: III, 2: II, 3: I
  int bitrateIndex = (h[2] >> 4) & 15;
  int rateIndex = (h[2] >> 2) & 3;
  int padding = (h[2] >> 1) & 1;
  if (version == 1 || layer == 0 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3) return false;
  // In kbit/s, by MPEG-1 or the later versions, then layer, then the header's index. Index 15 was
  // refused above and would lie past the end of a row.
  static const int kBitrates[2][3][15] = {
      {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
       {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
       {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
      {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
       {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
       {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}}};
  static const int kRates[3][3] = {{11025, 12000, 8000}, {22050, 24000, 16000}, {44100, 48000, 32000}};
  bool mpeg1 = version == 3;
  int layerNo = 4 - layer;  // 1, 2 or 3
  int bitrate = kBitrates[mpeg1 ? 0 : 1][layerNo - 1][bitrateIndex] * 1000;
  f.rate = kRates[version == 0 ? 0 : version == 2 ? 1 : 2][rateIndex];
  f.channels = ((h[3] >> 6) & 3) == 3 ? 1 : 2;
  if (layerNo == 1) {
    f.samples = 384;
    f.length = (12 * bitrate / f.rate + padding) * 4;
  } else if (layerNo == 2 || mpeg1) {
    f.samples = 1152;
    // At 128 kbit/s and 44100 Hz without padding this is 144 * 128000 / 44100, cut down to 417
    // bytes.
    f.length = 144 * bitrate / f.rate + padding;
  } else {
    f.samples = 576;
    f.length = 72 * bitrate / f.rate + padding;
  }
  // A frame is at least as long as its own header, which also means the walk in FromMp3 moves
  // forward after a match.
  return f.length >= 4;
}

// Adds up the samples of the frames found, so the length also holds for files whose bitrate
// varies. pos stays within n throughout, which keeps the unsigned n - pos from wrapping.
std::shared_ptr<AudioClip> FromMp3(std::string_view b, std::string name, std::string* error) {
  const auto* p = reinterpret_cast<const unsigned char*>(b.data());
  size_t n = b.size();
  size_t pos = 0;
  while (n - pos >= 10 && std::memcmp(p + pos, "ID3", 3) == 0) {  // tags before the audio
    if ((p[pos + 6] | p[pos + 7] | p[pos + 8] | p[pos + 9]) & 0x80) return Fail(error, "MP3 tag size is invalid");
    // Tag sizes carry 7 bits in a byte, so a set top bit was refused above. Bytes 0, 0, 0, 10 mean
    // a body of 10, and 20 bytes are skipped with the tag's header; a footer adds 10 more.
    size_t size = (static_cast<size_t>(p[pos + 6]) << 21) | (p[pos + 7] << 14) | (p[pos + 8] << 7) | p[pos + 9];
    size_t total = 10 + size + ((p[pos + 5] & 0x10) ? 10 : 0);
    if (total > n - pos) return Fail(error, "MP3 tag runs past the end");
    pos += total;
  }
  int64_t samples = 0;
  int rate = 0, channels = 0, frames = 0;
  while (n - pos >= 4) {
    MpegFrame f;
    // A frame counts when it fits and (except the last) is followed by another frame; this
    // keeps stray sync bytes in other data from being taken for audio.
    bool ok = ParseMpegHeader(p + pos, f) && static_cast<size_t>(f.length) <= n - pos && (rate == 0 || f.rate == rate);
    if (ok && n - pos - f.length >= 4) {
      MpegFrame next;
      ok = ParseMpegHeader(p + pos + f.length, next) && next.rate == f.rate;
    }
    if (!ok) {
      // With fewer than 132 bytes left after real frames, what remains is taken for a tag of up to
      // 128 bytes and the search ends. Before the first frame the search goes on byte by byte to
      // the end.
      if (frames > 0 && n - pos < 4 + 128) break;  // a trailing tag
      ++pos;
      continue;
    }
    rate = f.rate;
    channels = f.channels;
    samples += f.samples;
    ++frames;
    pos += static_cast<size_t>(f.length);
  }
  if (frames == 0) return Fail(error, "no MPEG audio frames");
  // 100 frames of 1152 samples at 44100 Hz give about 2.61 seconds. The rate is the same for all
  // counted frames; the channel count is that of the last one.
  return AudioClip::Create(std::move(name), static_cast<double>(samples) / rate, rate, channels);
}

}  // namespace

std::shared_ptr<AudioClip> AudioClip::FromBytes(std::string_view bytes, std::string name, std::string* error) {
  std::shared_ptr<AudioClip> clip;
  auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  if (bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0 && std::memcmp(bytes.data() + 8, "WAVE", 4) == 0)
    clip = FromWav(bytes, std::move(name), error);
  else if (bytes.size() >= 4 && (std::memcmp(bytes.data(), "ID3", 3) == 0 || (p[0] == 0xFF && (p[1] & 0xE0) == 0xE0)))
    clip = FromMp3(bytes, std::move(name), error);
  else
    return Fail(error, "not a WAV or MP3 file");
  // The reader has already set the error. A decoding failure below goes to the log instead and
  // leaves the caller's error untouched.
  if (!clip) return nullptr;
  std::string why;
  clip->pcm = DecodeAudio(bytes, &why);
  if (!clip->pcm) Log::Warning("[Audio] ", clip->name, ": ", why, "; the clip stays silent");
  return clip;
}

}  // namespace quorin::engine
