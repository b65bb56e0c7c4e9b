// Hex helpers of the device layer: plug-in payloads travel as hex text, two digits per byte
// (upper-case in callbacks, lower-case in commands), and callbacks carry "uuid,payload".
//
//   std::vector<uint8_t> bytes;
//   if (HexUtil::Decode("0A1B", bytes)) { ... }          // strict: {0x0A, 0x1B}
//   auto [uuid, hex] = *HexUtil::SplitData("AA:BB,0A1B"); // {"AA:BB", "0A1B"}
//
// Pure functions; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorin {

class HexUtil {
 public:
  // Lower-case hex text, two digits per byte, no separators.
  static std::string ByteArrayToString(const std::vector<uint8_t>& bytes);
  // Upper-case hex text (the form of plug-in callbacks).
  static std::string ToUpperHex(const std::vector<uint8_t>& bytes);
  // Strict decoder used by every parser: false (and `out` untouched) on an odd length or any
  // character that is not a hex digit of either case.
  static bool Decode(std::string_view hex, std::vector<uint8_t>& out);
  // Legacy fast decoder: digit value c-48 below ':' else c-55, so only 0-9 and A-F decode
  // correctly; nullopt on an odd length ("The binary key cannot have an odd number of digits").
  static std::optional<std::vector<uint8_t>> StringToByteArrayFastest(std::string_view hex);
  // Pairs parsed in base 16 (either case); a trailing odd digit is ignored; nullopt on a pair
  // that is not hex.
  static std::optional<std::vector<uint8_t>> StringToByteArray(std::string_view hex);
  // Each hex digit as four binary digits; "" when a character is not a hex digit.
  static std::string HexString2BinString(std::string_view hex);
  // A byte value of 0x80 or more read as an 8-bit two's-complement number; 0 below 0x80 or
  // for text that is not hex.
  static int HexStringToNegative(std::string_view hex);
  // The value of one hex digit character: c-48 below ':' and c-55 otherwise.
  static int GetHexVal(char c) { return c < ':' ? c - 48 : c - 55; }
  // Splits a callback text at its first comma; nullopt without a comma.
  static std::optional<std::pair<std::string, std::string>> SplitData(std::string_view text);
  // UTF-8 text from hex-encoded bytes; nullopt when the hex does not decode.
  static std::optional<std::string> GetContentFromHexString(std::string_view hex);
};

// Little- and big-endian reads from a byte vector; the caller checks the bounds first.
inline uint32_t LE16(const std::vector<uint8_t>& b, size_t i) { return b[i] | (b[i + 1] << 8); }
inline uint32_t LE24(const std::vector<uint8_t>& b, size_t i) {
  return b[i] | (b[i + 1] << 8) | (b[i + 2] << 16);
}
inline uint32_t LE32(const std::vector<uint8_t>& b, size_t i) {
  return b[i] | (b[i + 1] << 8) | (b[i + 2] << 16) | (static_cast<uint32_t>(b[i + 3]) << 24);
}
inline uint32_t BE16(const std::vector<uint8_t>& b, size_t i) { return (b[i] << 8) | b[i + 1]; }

}  // namespace quorin
