// Unguessable tokens: bytes from the system's cryptographic source, written in lower-case hex.
#pragma once

#include <cstddef>
#include <string>

namespace quorin::engine {

// `n` bytes as 2 * `n` lower-case hex digits.
std::string Hex(const unsigned char* bytes, std::size_t n);

// `bytes` random bytes as 2 * `bytes` hex digits; "" when the source gives none.
std::string RandomHex(std::size_t bytes);

}  // namespace quorin::engine
