/*
 * Writes bytes as lower-case hex, either the caller's or fresh ones from OpenSSL's random
 * generator.
 */
#include "engine/RandomHex.h"

#include <openssl/rand.h>

#include <vector>

namespace quorin::engine {

std::string Hex(const unsigned char* bytes, std::size_t n) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(n * 2);
  for (std::size_t i = 0; i < n; ++i) {
    // High half first: 0xa0 gives digits 10 and 0, so "a0".
    out += kDigits[bytes[i] >> 4];
    out += kDigits[bytes[i] & 15];
  }
  return out;
}

std::string RandomHex(std::size_t bytes) {
  std::vector<unsigned char> b(bytes);
  if (bytes == 0 || RAND_bytes(b.data(), static_cast<int>(b.size())) != 1) return "";
  return Hex(b.data(), b.size());
}

}  // namespace quorin::engine
