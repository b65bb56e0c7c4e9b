// One 20 ms frame of Opus voice as it travels on the voice room link: a text line
//
//   FRAME <open id> <sequence> <timestamp> <payload in hex>
//
// The sequence counts frames of one talker (wrapping at 2^32); the timestamp counts samples at
// 48 kHz since the talker's microphone opened. A client sends its own open id; the voice room
// server replaces it with the id it greeted before relaying the line to the room.
//
//   VoiceFrame f;
//   std::string error;
//   if (ParseVoiceFrame(line, &f, &error)) jitter.Push(f);
//
// Any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorin::engine {

struct VoiceFrame {
  static constexpr size_t kMaxPayload = 1275;  // the largest Opus packet
  static constexpr size_t kMaxIdLength = 64;
  std::string from;
  uint32_t sequence = 0;
  uint32_t timestamp = 0;
  std::vector<uint8_t> payload;
};

// The line for `frame`, without the newline.
std::string FormatVoiceFrame(const VoiceFrame& frame);
// Reads a FRAME line; false with a reason in `error` for anything malformed (a missing or
// non-numeric field, an id with spaces or too long, an empty, odd-length, non-hex or oversized
// payload, trailing text).
bool ParseVoiceFrame(std::string_view line, VoiceFrame* frame, std::string* error);

}  // namespace quorin::engine
