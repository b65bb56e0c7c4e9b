/*
 * Turns float samples into 16-bit PCM behind a fixed 44-byte header, and reads such files back.
 * Open lays down a header for zero frames; each Write appends samples, then rewrites the header
 * from the frame count and returns to the end of the file for the next append. ReadWav16 uses none
 * of the writer's state and walks the chunks of a file loaded whole.
 */
#include "engine/media/WavWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/Log.h"
#include "engine/media/AudioDecode.h"

namespace quorin::engine {
namespace {

// Lowest byte first, as WAV requires, whatever the host's order: 0x01020304 becomes 04 03 02 01.
void Put32(unsigned char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
void Put16(unsigned char* p, uint16_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}
uint32_t Get32(const unsigned char* p) {
  // The top byte is widened before the shift, since 128 or more shifted by 24 does not fit an int.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t Get16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

}  // namespace

bool WavWriter::Open(const std::string& path, std::string* error) {
  // Finishes a file that is still open, so its handle is not lost.
  Close();
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) {
    if (error) *error = "cannot write the sound file " + path + ": " + std::strerror(errno);
    return false;
  }
  path_ = path;
  frames_ = 0;
  failed_ = false;
  if (!WriteHeader()) {
    if (error) *error = "cannot write the sound file " + path;
    Close();
    return false;
  }
  return true;
}

bool WavWriter::WriteHeader() {
  unsigned char h[44];
  // A file past 4 GB keeps the largest size the header can say.
  const uint64_t data = std::min<uint64_t>(static_cast<uint64_t>(frames_) * kMixChannels * 2, 0xFFFFFFFFull - 36);
  std::memcpy(h, "RIFF", 4);
  // Counts everything after the first 8 bytes: 100 stereo frames are 400 bytes of data, giving
  // 436. The cap above keeps this sum within 32 bits.
  Put32(h + 4, static_cast<uint32_t>(36 + data));
  std::memcpy(h + 8, "WAVEfmt ", 8);
  Put32(h + 16, 16);
  Put16(h + 20, 1);  // PCM
  Put16(h + 22, kMixChannels);
  Put32(h + 24, kMixRate);
  Put32(h + 28, kMixRate * kMixChannels * 2);
  Put16(h + 32, kMixChannels * 2);
  Put16(h + 34, 16);
  std::memcpy(h + 36, "data", 4);
  Put32(h + 40, static_cast<uint32_t>(data));
  // The last seek matters: without it the next samples would overwrite the start of the data.
  return std::fseek(file_, 0, SEEK_SET) == 0 && std::fwrite(h, 1, sizeof h, file_) == sizeof h &&
         std::fseek(file_, 0, SEEK_END) == 0;
}

bool WavWriter::Write(const float* samples, int frames) {
  if (!file_ || frames <= 0) return file_ != nullptr;
  buffer_.resize(static_cast<size_t>(frames) * kMixChannels);
  // Clamping keeps the product within int16_t: 1.5 becomes 32767 and -1 becomes -32767.
  for (size_t i = 0; i < buffer_.size(); ++i)
    buffer_[i] = static_cast<int16_t>(std::lrint(std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f));
  const bool ok = std::fwrite(buffer_.data(), sizeof(int16_t), buffer_.size(), file_) == buffer_.size();
  // Counted only after a complete write, so the header never claims samples that were refused.
  if (ok) frames_ += frames;
  if (!ok || !WriteHeader() || std::fflush(file_) != 0) {
    if (!failed_) Log::Error("[Audio] the sound file ", path_, " cannot take more samples");
    failed_ = true;
    return false;
  }
  return true;
}

void WavWriter::Close() {
  if (!file_) return;
  WriteHeader();
  std::fclose(file_);
  file_ = nullptr;
}

std::vector<float> ReadWav16(const std::string& path, int* channels, int* rate) {
  std::ifstream in(path, std::ios::binary);
  std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto* p = reinterpret_cast<const unsigned char*>(b.data());
  if (b.size() < 12 || std::memcmp(p, "RIFF", 4) != 0 || std::memcmp(p + 8, "WAVE", 4) != 0) return {};
  size_t pos = 12;
  int ch = 0, r = 0, bits = 0;
  while (pos + 8 <= b.size()) {
    const uint32_t size = Get32(p + pos + 4);
    const size_t avail = b.size() - pos - 8;
    if (std::memcmp(p + pos, "fmt ", 4) == 0 && size >= 16 && avail >= 16) {
      ch = Get16(p + pos + 10);
      r = static_cast<int>(Get32(p + pos + 12));
      bits = Get16(p + pos + 22);
    } else if (std::memcmp(p + pos, "data", 4) == 0) {
      // Also refuses a data chunk that comes before any format chunk, as `bits` is still 0 then.
      if (bits != 16 || ch <= 0) return {};
      // A size larger than the file is cut to the bytes present, and an odd last byte is dropped:
      // 101 bytes give 50 samples.
      const size_t n = std::min<size_t>(size, avail) / 2;
      std::vector<float> out(n);
      for (size_t i = 0; i < n; ++i)
        out[i] = static_cast<int16_t>(Get16(p + pos + 8 + 2 * i)) / 32768.0f;
      if (channels) *channels = ch;
      if (rate) *rate = r;
      return out;
    }
    // Chunks are padded to an even length, so one of 5 bytes advances by 8 + 5 + 1 = 14.
    pos += 8 + static_cast<size_t>(size) + (size & 1);
  }
  return {};
}

}  // namespace quorin::engine
