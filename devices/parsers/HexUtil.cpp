/*
 * Turns bytes into hex text and hex text back into bytes, numbers or plain text. DigitValue holds
 * the digit rule: the tolerant readers call it directly, while Decode reads it through a table
 * built from it at compile time. StringToByteArrayFastest goes by GetHexVal instead and refuses
 * nothing but an odd length. No function keeps state between calls.
 */
#include "devices/parsers/HexUtil.h"

#include <cstdint>

namespace quorin {
namespace {
constexpr int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}
std::string Hex(const std::vector<uint8_t>& bytes, const char* digits) {
  std::string s;
  s.reserve(bytes.size() * 2);
  for (uint8_t b : bytes) {
    // High nibble first, so `digits` needs 16 characters: 0x5A picks entries 5 and 10.
    s.push_back(digits[b >> 4]);
    s.push_back(digits[b & 15]);
  }
  return s;
}
}  // namespace

std::string HexUtil::ByteArrayToString(const std::vector<uint8_t>& bytes) {
  return Hex(bytes, "0123456789abcdef");
}

std::string HexUtil::ToUpperHex(const std::vector<uint8_t>& bytes) {
  return Hex(bytes, "0123456789ABCDEF");
}

namespace {
// DigitValue of every character, looked up (each notification's payload is read this way).
struct DigitTable {
  int8_t v[256];
  constexpr DigitTable() : v{} {
    // Indexed by the unsigned value of the character, so bytes above 127 have entries too (-1);
    // readers must index with unsigned char, as a negative char would fall before the array.
    for (int c = 0; c < 256; ++c) v[c] = static_cast<int8_t>(DigitValue(static_cast<char>(c)));
  }
};
constexpr DigitTable kDigits;
}  // namespace

bool HexUtil::Decode(std::string_view hex, std::vector<uint8_t>& out) {
  if (hex.size() % 2 != 0) return false;
  // Notifications are short: they are read on the stack and copied into `out`'s own room
  // (no list made for each one); `out` is written only once every digit has been read.
  constexpr size_t kShort = 64;
  // The limit is inclusive: 128 characters make exactly the 64 bytes that fit.
  if (hex.size() <= 2 * kShort) {
    uint8_t bytes[kShort];
    const size_t n = hex.size() / 2;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(hex.data());
    for (size_t i = 0; i < n; ++i) {
      const int hi = kDigits.v[p[2 * i]], lo = kDigits.v[p[2 * i + 1]];
      // -1 has every bit set, so the OR is negative when either digit is bad; two good digits stay
      // within 0 to 15.
      if ((hi | lo) < 0) return false;
      bytes[i] = static_cast<uint8_t>(hi << 4 | lo);
    }
    // Empty text gets here with n = 0, which clears `out` and succeeds.
    out.assign(bytes, bytes + n);
    return true;
  }
  std::vector<uint8_t> bytes(hex.size() / 2);
  const unsigned char* p = reinterpret_cast<const unsigned char*>(hex.data());
  for (size_t i = 0; i < bytes.size(); ++i) {
    const int hi = kDigits.v[p[2 * i]], lo = kDigits.v[p[2 * i + 1]];
    if ((hi | lo) < 0) return false;
    bytes[i] = static_cast<uint8_t>(hi << 4 | lo);
  }
  out = std::move(bytes);
  return true;
}

std::optional<std::vector<uint8_t>> HexUtil::StringToByteArrayFastest(std::string_view hex) {
  if (hex.size() % 2 != 0) return std::nullopt;
  std::vector<uint8_t> bytes(hex.size() / 2);
  for (size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<uint8_t>((GetHexVal(hex[2 * i]) << 4) + GetHexVal(hex[2 * i + 1]));
  return bytes;
}

std::optional<std::vector<uint8_t>> HexUtil::StringToByteArray(std::string_view hex) {
  std::vector<uint8_t> bytes;
  // Testing i + 1 skips a lone last digit, so "ABC" gives only 0xAB.
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    int hi = DigitValue(hex[i]), lo = DigitValue(hex[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    bytes.push_back(static_cast<uint8_t>(hi << 4 | lo));
  }
  return bytes;
}

std::string HexUtil::HexString2BinString(std::string_view hex) {
  std::string out;
  for (char c : hex) {
    int v = DigitValue(c);
    if (v < 0) return "";
    for (int bit = 3; bit >= 0; --bit) out.push_back((v >> bit) & 1 ? '1' : '0');
  }
  return out;
}

int HexUtil::HexStringToNegative(std::string_view hex) {
  int value = 0;
  if (hex.empty()) return 0;
  for (char c : hex) {
    int v = DigitValue(c);
    if (v < 0) return 0;
    value = (value << 4) | v;
    // Checked per digit, so long text cannot overflow `value`; leading zeros pass, "0FF" still
    // gives -1, and "100" gives 0.
    if (value > 0xFF) return 0;
  }
  return value >= 0x80 ? value - 256 : 0;
}

std::optional<std::pair<std::string, std::string>> HexUtil::SplitData(std::string_view text) {
  auto comma = text.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  // Later commas stay in the second part, which is empty when the comma ends the text.
  return std::make_pair(std::string(text.substr(0, comma)), std::string(text.substr(comma + 1)));
}

std::optional<std::string> HexUtil::GetContentFromHexString(std::string_view hex) {
  std::vector<uint8_t> bytes;
  if (!Decode(hex, bytes)) return std::nullopt;
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace quorin
