#include "net/realtime/MiniMapReport.h"

#include <gtest/gtest.h>

#include "net/realtime/BodyTesting.h"


#include <random>
#include <string>
#include <vector>

namespace quorin::proto {
namespace {

using bodytest::Damage;
using bodytest::PutVarint;
using bodytest::QuietProtobuf;

// A varint padded to `bytes` bytes (protobuf reads such as the same number).
void PutLongVarint(std::string& out, uint64_t v, int bytes) {
  for (int i = 0; i < bytes - 1; ++i, v >>= 7) out.push_back(static_cast<char>((v & 0x7F) | 0x80));
  out.push_back(static_cast<char>(v));
}

uint32_t Number(std::mt19937& rng) {
  switch (rng() % 4) {
    case 0: return rng() % 128;
    case 1: return rng() % 20000;
    case 2: return rng();
    default: return 0xFFFFFFFFu - rng() % 3;
  }
}

// A report as the server writes it, or with its fields reordered, repeated, padded, left out,
// unknown ones added or numbers wider than 32 bits.
std::string Body(std::mt19937& rng) {
  std::string out;
  const bool odd = rng() % 3 == 0;  // one in three strays from the usual form
  auto number = [&](std::string& to, uint64_t v) {
    if (odd && rng() % 25 == 0) PutLongVarint(to, v, 5);
    else if (odd && rng() % 40 == 0) PutVarint(to, v | uint64_t{1} << (32 + rng() % 30));
    else PutVarint(to, v);
  };
  auto time = [&] {
    if (odd && rng() % 10 == 0) return;  // no server time
    out.push_back(0x08);
    number(out, Number(rng));
  };
  time();
  const int entries = static_cast<int>(rng() % 40);
  for (int i = 0; i < entries; ++i) {
    std::string e;
    for (int f = 1; f <= 3; ++f) {
      if (odd && rng() % 60 == 0) continue;  // a field left out
      e.push_back(static_cast<char>(f << 3));
      number(e, Number(rng));
    }
    if (odd && rng() % 20 == 0) {  // a field repeated or out of order
      e.push_back(static_cast<char>((1 + rng() % 3) << 3));
      number(e, Number(rng));
    }
    if (odd && rng() % 30 == 0) {  // an unknown field
      e.push_back(static_cast<char>(4 << 3));
      number(e, Number(rng));
    }
    out.push_back(0x12);
    if (odd && rng() % 30 == 0) PutLongVarint(out, e.size(), 3);
    else if (odd && !e.empty() && rng() % 30 == 0) PutVarint(out, e.size() - 1);  // too short
    else PutVarint(out, e.size());
    out += e;
    if (odd && rng() % 50 == 0) time();
  }
  if (odd && rng() % 10 == 0) time();
  if (odd && rng() % 8 == 0) {  // an unknown field of the report
    out.push_back(static_cast<char>(rng() % 2 ? 0x1A : 0x20));
    PutVarint(out, 1);
    out.push_back(1);
  }
  // Damage: cut short, a byte changed or one put in.
  if (odd && !out.empty() && rng() % 4 == 0) Damage(out, rng);
  return out;
}

// The kept message's own note that none of its entries carries unknown fields, as a reader that
// keeps it beside the message passes it.
bool plainEntriesNoted = false;
bool ReadNoted(const void* data, size_t size, MsgUserMiniMapMessage& out) {
  return ParseMiniMapReport(data, size, out, plainEntriesNoted);
}

// The kept report read over many bodies gives protobuf's own parse of each into a fresh message:
// the result and every field (what a refused body left too), from the usual form to damaged ones;
// so does the reading that keeps the note of plain entries from one body to the next.
TEST(MiniMapReportTest, ReadsEveryBodyAsProtobufDoes) {
  QuietProtobuf quiet;
  using Read = bool (*)(const void*, size_t, MsgUserMiniMapMessage&);
  for (Read reader : {static_cast<Read>(ParseMiniMapReport), static_cast<Read>(ReadNoted)}) {
    plainEntriesNoted = false;
    std::mt19937 rng(260);
    int read = 0, refused = 0;
    bodytest::ReadsAsProtobufDoes(
        reader, 6000, [&] { return Body(rng); },
        [](const MsgUserMiniMapMessage& kept, const MsgUserMiniMapMessage& plain, int i) {
          ASSERT_EQ(kept.positions_size(), plain.positions_size()) << i;
          ASSERT_EQ(kept.has_servertimesec(), plain.has_servertimesec()) << i;
        },
        read, refused);
    if (HasFatalFailure()) return;
    // Both kinds came up often enough to mean something.
    EXPECT_GT(read, 3000);
    EXPECT_GT(refused, 200);
  }
}

// An entry with a field the report does not know is read by protobuf, which keeps the field: the
// note says so, and the next body in the usual form leaves no trace of it.
TEST(MiniMapReportTest, TheNoteOfPlainEntriesFollowsWhatTheEntriesCarry) {
  QuietProtobuf quiet;
  const std::string odd("\x08\x01\x12\x08\x08\x05\x10\x06\x18\x07\x20\x09", 12);  // field 4 in the entry
  const std::string usual("\x08\x02\x12\x06\x08\x05\x10\x06\x18\x08", 10);
  MsgUserMiniMapMessage kept;
  bool plain = false;
  ASSERT_TRUE(ParseMiniMapReport(usual.data(), usual.size(), kept, plain));
  EXPECT_TRUE(plain);
  ASSERT_TRUE(ParseMiniMapReport(odd.data(), odd.size(), kept, plain));
  EXPECT_FALSE(plain);
  EXPECT_FALSE(kept.positions(0).unknown_fields().empty());
  ASSERT_TRUE(ParseMiniMapReport(usual.data(), usual.size(), kept, plain));
  EXPECT_TRUE(plain);
  MsgUserMiniMapMessage fresh;
  ASSERT_TRUE(fresh.ParseFromArray(usual.data(), static_cast<int>(usual.size())));
  EXPECT_EQ(kept.SerializePartialAsString(), fresh.SerializePartialAsString());
  EXPECT_TRUE(kept.positions(0).unknown_fields().empty());
}

TEST(MiniMapReportTest, EdgeBodies) {
  QuietProtobuf quiet;
  std::string big;  // the widest 32-bit numbers
  big.push_back(0x08);
  PutVarint(big, 0xFFFFFFFFu);
  big.push_back(0x12);
  big.push_back(18);
  for (int f = 1; f <= 3; ++f) {
    big.push_back(static_cast<char>(f << 3));
    PutVarint(big, 0xFFFFFFFFu);
  }
  std::string padded;  // the time as a ten-byte varint: protobuf keeps its low 32 bits
  padded.push_back(0x08);
  PutLongVarint(padded, 7, 10);
  const std::vector<std::string> bodies = {
      std::string(),                        // no server time
      std::string("\x08\x01", 2),           // a time and no rider
      std::string("\x08\x01\x12\x00", 4),   // an entry without its fields
      std::string("\x08\x01\x12\x06\x08\x01\x10\x02\x18", 9),  // an entry cut short
      std::string("\x08\x01\x12\x09\x08\x01\x10\x02\x18\x03", 10),  // its length past the end
      // An entry's last number running on past its end, into what reads as more fields.
      std::string("\x08\x01\x12\x06\x08\x01\x10\x02\x18\x83\x08\x01\x08\x01\x08\x01", 16),
      // The same with room for the longest entry after its start (read without looks at its end).
      std::string("\x08\x01\x12\x06\x08\x01\x10\x02\x18\x83\x08\x01\x08\x01\x08\x01\x08\x01\x08\x01\x08\x01\x08\x01", 24),
      std::string("\x08\x01\x12\x05\x08\x01\x10\x02\x18\x03\x08\x01\x08\x01\x08\x01\x08\x01\x08\x01\x08\x01\x08\x01", 24),
      big, padded};
  for (size_t i = 0; i < bodies.size(); ++i) {
    MsgUserMiniMapMessage kept, plain;
    kept.set_servertimesec(99);
    kept.add_positions()->set_id(5);  // what a body read before left
    const bool ok = plain.ParseFromArray(bodies[i].data(), static_cast<int>(bodies[i].size()));
    EXPECT_EQ(ParseMiniMapReport(bodies[i].data(), bodies[i].size(), kept), ok) << i;
    EXPECT_EQ(kept.SerializePartialAsString(), plain.SerializePartialAsString()) << i;
  }
  MsgUserMiniMapMessage none;
  EXPECT_FALSE(ParseMiniMapReport(nullptr, 0, none));
  MsgUserMiniMapMessage wide;
  ASSERT_TRUE(ParseMiniMapReport(big.data(), big.size(), wide));
  EXPECT_EQ(wide.positions(0).z(), 0xFFFFFFFFu);
}

}  // namespace
}  // namespace quorin::proto
