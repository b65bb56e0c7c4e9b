#include "foundation/StringUtils.h"

#include <cctype>

namespace quorin {
namespace {

const char kUrlSafe[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

std::string EncodeBytes(const unsigned char* p, size_t n) {
  std::string out;
  out.reserve((n + 2) / 3 * 4);
  for (size_t i = 0; i < n; i += 3) {
    uint32_t v = p[i] << 16;
    if (i + 1 < n) v |= p[i + 1] << 8;
    if (i + 2 < n) v |= p[i + 2];
    out += kUrlSafe[(v >> 18) & 63];
    out += kUrlSafe[(v >> 12) & 63];
    out += i + 1 < n ? kUrlSafe[(v >> 6) & 63] : '=';
    out += i + 2 < n ? kUrlSafe[v & 63] : '=';
  }
  return out;
}

int Sextet(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '-' || c == '+') return 62;
  if (c == '_' || c == '/') return 63;
  return -1;
}

}  // namespace

std::string StringUtils::Encode(std::string_view text) {
  return EncodeBytes(reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

std::string StringUtils::Encode(const std::vector<uint8_t>& bytes) { return EncodeBytes(bytes.data(), bytes.size()); }

std::optional<std::string> StringUtils::FromBase64URLSafe(std::string_view text) {
  std::string clean;
  for (char c : text)
    if (!std::isspace(static_cast<unsigned char>(c))) clean += c;
  if (clean.size() % 4 != 0) return std::nullopt;
  size_t pad = 0;
  while (pad < 2 && pad < clean.size() && clean[clean.size() - 1 - pad] == '=') ++pad;
  std::string out;
  uint32_t acc = 0;
  int bits = 0;
  for (size_t i = 0; i < clean.size() - pad; ++i) {
    int s = Sextet(clean[i]);
    if (s < 0) return std::nullopt;
    acc = (acc << 6) | static_cast<uint32_t>(s);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((acc >> bits) & 0xFF);
    }
  }
  return out;
}

bool StringUtils::isEmpty(std::string_view text) {
  for (char c : text)
    if (!std::isspace(static_cast<unsigned char>(c))) return false;
  return true;
}

DateTime StringUtils::getTime(int64_t seconds) { return DateTime::FromUnixMillisecondsLocal(seconds * 1000); }

}  // namespace quorin
