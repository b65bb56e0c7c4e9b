/*
 * Turns a voice frame into one line of text and back. Formatting checks nothing, while parsing
 * splits the line at single spaces and then tests each field, so a line made from an id with a
 * space in it will not parse.
 */
#include "engine/voice/VoiceFrame.h"

#include <charconv>

namespace quorin::engine {
namespace {
constexpr char kHex[] = "0123456789abcdef";

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The next field up to a single space; false when there is none.
bool NextField(std::string_view& rest, std::string_view* field) {
  if (rest.empty()) return false;
  size_t sp = rest.find(' ');
  *field = rest.substr(0, sp);
  // Without a further space the rest becomes empty, which ends the line. Two spaces in a row make
  // an empty field, which counts as missing.
  rest = sp == std::string_view::npos ? std::string_view{} : rest.substr(sp + 1);
  return !field->empty();
}

bool Number(std::string_view text, uint32_t* out) {
  // Ten digits are enough for 4294967295. from_chars refuses 4294967296 as out of range, and takes
  // no sign for an unsigned type; the end test refuses "12x".
  if (text.empty() || text.size() > 10) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *out);
  return ec == std::errc{} && end == text.data() + text.size();
}
}  // namespace

std::string FormatVoiceFrame(const VoiceFrame& frame) {
  std::string line = "FRAME " + frame.from + " " + std::to_string(frame.sequence) + " " +
                     std::to_string(frame.timestamp) + " ";
  line.reserve(line.size() + frame.payload.size() * 2);
  for (uint8_t b : frame.payload) {
    // High digit first: the byte 0x3f becomes "3f".
    line.push_back(kHex[b >> 4]);
    line.push_back(kHex[b & 15]);
  }
  return line;
}

bool ParseVoiceFrame(std::string_view line, VoiceFrame* frame, std::string* error) {
  auto fail = [error](const char* why) {
    if (error) *error = why;
    return false;
  };
  std::string_view rest = line, verb, from, seq, ts, hex;
  if (!NextField(rest, &verb) || verb != "FRAME") return fail("not a voice frame");
  if (!NextField(rest, &from)) return fail("voice frame without a talker");
  if (from.size() > VoiceFrame::kMaxIdLength) return fail("voice frame talker id too long");
  if (!NextField(rest, &seq) || !NextField(rest, &ts)) return fail("voice frame without sequence or timestamp");
  if (!NextField(rest, &hex)) return fail("voice frame without payload");
  if (!rest.empty()) return fail("voice frame with trailing text");
  // Filled aside and moved out at the end, so a refused line leaves `*frame` unchanged.
  VoiceFrame f;
  if (!Number(seq, &f.sequence) || !Number(ts, &f.timestamp)) return fail("voice frame sequence or timestamp not a number");
  if (hex.size() % 2 != 0) return fail("voice frame payload of odd length");
  // Checked before the resize, so the line's length cannot drive the allocation beyond
  // kMaxPayload.
  if (hex.size() / 2 > VoiceFrame::kMaxPayload) return fail("voice frame payload too large");
  f.payload.resize(hex.size() / 2);
  for (size_t i = 0; i < f.payload.size(); ++i) {
    int hi = HexValue(hex[2 * i]), lo = HexValue(hex[2 * i + 1]);
    if (hi < 0 || lo < 0) return fail("voice frame payload not hex");
    f.payload[i] = static_cast<uint8_t>(hi << 4 | lo);
  }
  // Refuses control characters and DEL. The cast matters where char is signed: bytes from 0x80 up,
  // as in UTF-8, would otherwise be negative and be refused too.
  for (char c : from)
    if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f) return fail("voice frame talker id not printable");
  f.from.assign(from);
  *frame = std::move(f);
  return true;
}

}  // namespace quorin::engine
