// What the tests of the real-time bodies' readers share: protobuf kept quiet while bodies are
// refused on purpose, varints written, and a body damaged at a random place.
#pragma once

#include <google/protobuf/stubs/logging.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace quorin::proto::bodytest {

// protobuf logs each body it refuses for a missing field; many in these tests are refused on purpose.
class QuietProtobuf {
 public:
  QuietProtobuf() : before_(google::protobuf::SetLogHandler(nullptr)) {}
  ~QuietProtobuf() { google::protobuf::SetLogHandler(before_); }
  QuietProtobuf(const QuietProtobuf&) = delete;
  QuietProtobuf& operator=(const QuietProtobuf&) = delete;

 private:
  google::protobuf::LogHandler* before_;
};

inline void PutVarint(std::string& out, uint64_t v) {
  while (v >= 0x80) {
    out.push_back(static_cast<char>(v | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<char>(v));
}

// `out` (not empty) cut short, a byte of it changed or a byte put in, at a random place.
template <class Rng>
void Damage(std::string& out, Rng& rng) {
  const size_t at = rng() % out.size();
  switch (rng() % 3) {
    case 0: out.resize(at); break;
    case 1: out[at] = static_cast<char>(rng()); break;
    default: out.insert(out.begin() + static_cast<std::ptrdiff_t>(at), static_cast<char>(rng())); break;
  }
}

}  // namespace quorin::proto::bodytest
