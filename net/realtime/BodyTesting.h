// What the tests of the real-time bodies' readers share: protobuf kept quiet while bodies are
// refused on purpose, varints written, a body damaged at a random place, and a reader held
// against protobuf's own parse over many bodies.
#pragma once

#include <google/protobuf/stubs/logging.h>
#include <gtest/gtest.h>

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

// Reads `count` bodies made by `body()` with `read` into one kept message, and each with
// protobuf's own parse into a fresh one: the same answer and the same fields (what a refused
// body left too). `same(kept, plain, i)` asserts what the serialised form does not show (which
// fields are present). Counts the bodies read and refused, for the caller to see that both
// kinds came up.
template <class Msg, class Body, class Same>
void ReadsAsProtobufDoes(bool (*read)(const void*, size_t, Msg&), int count, Body body, Same same, int& readCount,
                         int& refused) {
  Msg kept;
  for (int i = 0; i < count; ++i) {
    const std::string bytes = body();
    Msg plain;
    const bool ok = plain.ParseFromArray(bytes.data(), static_cast<int>(bytes.size()));
    ASSERT_EQ(read(bytes.data(), bytes.size(), kept), ok) << i;
    same(kept, plain, i);
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_EQ(kept.SerializePartialAsString(), plain.SerializePartialAsString()) << i;
    ok ? ++readCount : ++refused;
  }
}

}  // namespace quorin::proto::bodytest
