/*
 * Checks the frame codec from both ends: bytes written are compared with layouts spelled out by
 * hand, and tables of good and malformed packets are run through the readers. Combined packets go
 * through the list reader and the checked-frame walk side by side, which must accept, refuse and
 * yield the same. The payload streams are tested too, since handlers get their bytes through them:
 * where they point, when they are null and how long they keep the packet. The log test uses the
 * capture that the engine's log shares across calls, so it starts and stops it itself.
 */
#include "net/realtime/FrameCodec.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <random>

#include "engine/Log.h"
#include "net/realtime/Message.h"

namespace quorin::quorinnet {
namespace {

using Bytes = std::vector<uint8_t>;

std::shared_ptr<const Bytes> Packet(Bytes b) { return std::make_shared<const Bytes>(std::move(b)); }

TEST(FrameCodecTest, WriterLaysOutLengthNumberAndPayload) {
  Bytes payload{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  Bytes frame;
  ASSERT_EQ(FrameCodec::CreateEnetMessage(257, payload.data(), payload.size(), frame), FrameError::None);
  // 10 payload bytes and 2 for the number make 12, 0x0C; number 257 is 0x01 0x01.
  Bytes expected{0x00, 0x0C, 0x01, 0x01};
  expected.insert(expected.end(), payload.begin(), payload.end());
  EXPECT_EQ(frame, expected);
  // A stream's position does not matter: the whole content is framed.
  auto stream = PayloadStream::FromBytes(payload);
  uint8_t skip[4];
  // Moves the read position to 4; framing from there would lose the first four bytes.
  stream.Read(skip, 4);
  ASSERT_EQ(FrameCodec::CreateEnetMessage(257, stream, frame), FrameError::None);
  EXPECT_EQ(frame, expected);
}

TEST(FrameCodecTest, WriterRefusesWhatTheReaderWouldDrop) {
  Bytes frame;
  // The sizes straddle the limit: 32765 gives the length 32767, the highest a signed 16-bit field
  // holds, while 32766 would give 32768 and read back as negative.
  for (size_t size : {size_t{32765}, size_t{32766}, size_t{32767}, size_t{40000}}) {
    Bytes payload(size, 0x5A);
    FrameError err = FrameCodec::CreateEnetMessage(257, payload.data(), payload.size(), frame);
    auto read = err == FrameError::None ? FrameCodec::DataToProtocol(Packet(frame), nullptr) : std::nullopt;
    if (size <= FrameCodec::kMaxSinglePayload) {
      ASSERT_EQ(err, FrameError::None) << size;
      ASSERT_TRUE(read) << size;
      EXPECT_EQ(read->stream->Size(), size);
    } else {
      EXPECT_EQ(err, FrameError::PayloadTooLong) << size;
      // `frame` still held the 32765-byte frame when the first oversized payload came, so this
      // shows that a refusal clears it.
      EXPECT_TRUE(frame.empty());
    }
  }
  EXPECT_EQ(FrameCodec::CreateEnetMessage(65536, nullptr, 0, frame), FrameError::MessageNumberOutOfRange);
  EXPECT_EQ(FrameCodec::CreateEnetMessage(-1, nullptr, 0, frame), FrameError::MessageNumberOutOfRange);
}

// A frame written into memory the caller owns is the frame the writer makes, and one refused
// is refused alike with nothing written.
TEST(FrameCodecTest, FrameWrittenInPlaceIsTheWritersFrame) {
  // The sizes and numbers take in both edges and one step beyond each. With both out of range, the
  // two writers must also name the same error, so their checks have to keep the same order.
  for (size_t size : {size_t{0}, size_t{1}, size_t{300}, FrameCodec::kMaxSinglePayload, FrameCodec::kMaxSinglePayload + 1})
    for (int32_t msgno : {-1, 0, 257, 0xFFFF, 0x10000}) {
      Bytes payload(size);
      // Steps of 7 go through all 256 byte values before repeating, so a payload copied to a place
      // one byte off would show.
      for (size_t i = 0; i < size; ++i) payload[i] = static_cast<uint8_t>(i * 7 + 1);
      Bytes frame;
      const FrameError made = FrameCodec::CreateEnetMessage(msgno, payload.data(), size, frame);
      // The fill makes stray writes visible: after a refusal every byte must still be 0xEE.
      Bytes room(size + 4, 0xEE);
      ASSERT_EQ(FrameCodec::WriteEnetMessage(msgno, payload.data(), size, room.data()), made) << size << " " << msgno;
      EXPECT_EQ(room, made == FrameError::None ? frame : Bytes(size + 4, 0xEE)) << size << " " << msgno;
    }
}

TEST(FrameCodecTest, SingleReaderTable) {
  struct Case {
    const char* name;
    Bytes packet;
    std::optional<int> msgno;
    Bytes payload;
  };
  // 32770 bytes headed 80 00: read as unsigned, the length 32768 would match the packet exactly.
  // Only the signed reading, -32768, makes the reader refuse it.
  Bytes bigLength(0x8000 + 2, 0);
  bigLength[0] = 0x80;
  const Case cases[] = {
      {"empty payload", {0x00, 0x02, 0x03, 0xE9}, 1001, {}},
      {"payload", {0x00, 0x04, 0x01, 0x01, 0xAA, 0xBB}, 257, {0xAA, 0xBB}},
      {"no bytes", {}, std::nullopt, {}},
      {"one byte", {0x00}, std::nullopt, {}},
      {"length too short for packet", {0x00, 0x03, 0x01, 0x01, 0xAA, 0xBB}, std::nullopt, {}},
      {"length too long for packet", {0x00, 0x05, 0x01, 0x01, 0xAA, 0xBB}, std::nullopt, {}},
      {"negative length", {0xFF, 0xFF, 0x01, 0x01}, std::nullopt, {}},
      {"length 0x8000 or more", bigLength, std::nullopt, {}},
      {"length 0 without number", {0x00, 0x00}, std::nullopt, {}},
      {"length 1 without number", {0x00, 0x01, 0x01}, std::nullopt, {}},
  };
  for (const Case& c : cases) {
    bool answered = false;
    // None of the table's packets is a well-formed heartbeat, so the answer must stay uncalled,
    // for refused packets as well.
    auto p = FrameCodec::DataToProtocol(Packet(c.packet), [&](const Bytes&) { answered = true; });
    EXPECT_FALSE(answered) << c.name;
    ASSERT_EQ(p.has_value(), c.msgno.has_value()) << c.name;
    if (!p) continue;
    EXPECT_EQ(p->msgno, *c.msgno) << c.name;
    ASSERT_TRUE(p->stream) << c.name;
    EXPECT_EQ(p->stream->ToBytes(), c.payload) << c.name;
    EXPECT_EQ(p->stream->Position(), 0u) << c.name;
  }
}

TEST(FrameCodecTest, ShortFrameWithMatchingLengthIsLogged) {
  engine::Log::StartCapture();
  EXPECT_FALSE(FrameCodec::DataToProtocol(Packet({0x00, 0x00}), nullptr));
  EXPECT_TRUE(engine::Log::CapturedContains("[ENET]:DataToProtocol, Exception "));
  // Capturing starts afresh here, so the warning of the first packet doesn't count against the
  // second.
  engine::Log::StartCapture();
  // Length 5 calls for 7 bytes and the packet has 3. The length test comes before the one that
  // logs, so nothing is written.
  EXPECT_FALSE(FrameCodec::DataToProtocol(Packet({0x00, 0x05, 0x01}), nullptr));
  EXPECT_TRUE(engine::Log::Captured().empty());  // a mismatched length is dropped silently
  engine::Log::StopCapture();
}

TEST(FrameCodecTest, HeartbeatIsAnsweredAndNotHandedOn) {
  std::vector<Bytes> answers;
  // A heartbeat without a payload is enough: the number alone decides, and the answer carries its
  // own "{}".
  auto p = FrameCodec::DataToProtocol(Packet({0x00, 0x02, 0x00, 0x01}),
                                      [&](const Bytes& frame) { answers.push_back(frame); });
  EXPECT_FALSE(p);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0], (Bytes{0x00, 0x04, 0x00, 0x01, 0x7B, 0x7D}));
  // Inside a combined frame a heartbeat is handed on like any other entry.
  auto list = FrameCodec::DataToBoardCastProtocol(Packet({0xFF, 0xFF, 0x03, 0x00, 0x01, 0x00}));
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 1u);
  EXPECT_EQ((*list)[0].msgno, Message::MSG_HEARTBEAT);
}

TEST(FrameCodecTest, CombinedReaderTable) {
  struct Case {
    const char* name;
    Bytes packet;
    // No value means the packet is refused; an empty list means it is accepted with no entries, as
    // for the marker alone.
    std::optional<std::vector<std::pair<int, Bytes>>> expected;
  };
  const Case cases[] = {
      {"one entry", {0xFF, 0xFF, 0x04, 0x01, 0x01, 0xAA, 0xBB}, {{{257, {0xAA, 0xBB}}}}},
      {"two entries",
       {0xFF, 0xFF, 0x03, 0x01, 0x01, 0xAA, 0x04, 0x03, 0xE9, 0x7B, 0x7D},
       {{{257, {0xAA}}, {1001, {0x7B, 0x7D}}}}},
      {"marker alone", {0xFF, 0xFF}, std::vector<std::pair<int, Bytes>>{}},
      {"entry shorter than 3", {0xFF, 0xFF, 0x02, 0x01, 0x01}, std::nullopt},
      {"entry past the end", {0xFF, 0xFF, 0x04, 0x01, 0x01, 0xAA}, std::nullopt},
      {"good entry then truncated one", {0xFF, 0xFF, 0x03, 0x01, 0x01, 0xAA, 0x05, 0x01}, std::nullopt},
      {"no marker", {0x00, 0x04, 0x01, 0x01, 0xAA, 0xBB}, std::nullopt},
      {"half marker", {0xFF}, std::nullopt},
      {"an entry numbered 0", {0xFF, 0xFF, 0x03, 0x00, 0x00, 0xAA, 0x03, 0x01, 0x01, 0xBB}, {{{0, {0xAA}}, {257, {0xBB}}}}},
  };
  for (const Case& c : cases) {
    auto list = FrameCodec::DataToBoardCastProtocol(Packet(c.packet));
    ASSERT_EQ(list.has_value(), c.expected.has_value()) << c.name;
    // The checked frame read entry by entry, as the main thread reads what the link hands it,
    // gives the same; a stream copied during the walk keeps its bytes after the frame is gone.
    size_t zero = 99;
    // `zero` starts at 99 so that a count left unset would show, also where the right count is 0.
    auto frame = FrameCodec::ReadCombinedFrame(Packet(c.packet), &zero);
    ASSERT_EQ(frame.has_value(), c.expected.has_value()) << c.name;
    if (!list) continue;
    ASSERT_EQ(list->size(), c.expected->size()) << c.name;
    std::vector<std::pair<int, PayloadStream>> walked;
    FrameCodec::ForEachEntry(*frame, [&](int32_t msgno, PayloadStream& s) {
      EXPECT_EQ(s.Position(), 0u) << c.name;
      // What a handler parses: the entry's own bytes, read where they lie in the frame.
      const size_t i = walked.size();
      // A failed ASSERT leaves only this lambda, not the test, and the walk goes on; it keeps the
      // index below within the expected entries.
      ASSERT_LT(i, c.expected->size()) << c.name;
      EXPECT_EQ(Bytes(s.Data(), s.Data() + s.Size()), (*c.expected)[i].second) << c.name;
      EXPECT_TRUE(s.Data() >= frame->bytes()->data() && s.Data() + s.Size() <= frame->bytes()->data() + frame->bytes()->size())
          << c.name;
      // Copied before the read below moves the position. The walk uses one stream for all entries
      // and turns it to the next, so a reference kept here would not do.
      walked.emplace_back(msgno, s);
      s.ReadAllText();  // the next entry is read from its start whatever this one did
    });
    // The list was read from a packet of its own, so from here only the copies in `walked` hold
    // this packet's bytes.
    frame.reset();
    ASSERT_EQ(walked.size(), c.expected->size()) << c.name;
    EXPECT_EQ(zero, static_cast<size_t>(std::count_if(c.expected->begin(), c.expected->end(),
                                                       [](const auto& e) { return e.first == 0; })))
        << c.name;
    for (size_t i = 0; i < list->size(); ++i) {
      EXPECT_EQ((*list)[i].msgno, (*c.expected)[i].first) << c.name;
      EXPECT_EQ((*list)[i].stream->ToBytes(), (*c.expected)[i].second) << c.name;
      EXPECT_EQ(walked[i].first, (*c.expected)[i].first) << c.name;
      EXPECT_EQ(walked[i].second.ToBytes(), (*c.expected)[i].second) << c.name;
    }
  }
  // A combined frame whose entry is malformed is not a single frame either (length -1).
  EXPECT_FALSE(FrameCodec::DataToProtocol(Packet({0xFF, 0xFF, 0x02, 0x01, 0x01}), nullptr));
}

// Every empty stream, however it came to be, gives no data pointer (handlers pass it on to
// parsers as it is), and every stream with bytes gives its first byte.
TEST(FrameCodecTest, StreamDataIsNullExactlyWhenEmpty) {
  auto packet = Packet({1, 2, 3, 4});
  // `first` is the address expected, null for an empty stream; the second check ties the size to
  // it both ways.
  auto check = [](const char* name, const PayloadStream& s, const uint8_t* first) {
    EXPECT_EQ(s.Data(), first) << name;
    EXPECT_EQ(s.Size() == 0, first == nullptr) << name;
  };
  check("default", PayloadStream(), nullptr);
  check("empty bytes", PayloadStream::FromBytes(Bytes{}), nullptr);
  check("empty text", PayloadStream::FromText(""), nullptr);
  check("none of a buffer", PayloadStream(packet, 2, 0), nullptr);
  // Without a buffer the length asked for counts for nothing: 5 bytes of no buffer give size 0.
  check("no buffer", PayloadStream(std::shared_ptr<const Bytes>(), 0, 5), nullptr);
  check("borrowing none", PayloadStream::Borrowing(packet, 2, 0), nullptr);
  check("borrowing no owner", PayloadStream::Borrowing(std::shared_ptr<const Bytes>(), 0, 5), nullptr);
  check("part of a buffer", PayloadStream(packet, 1, 3), packet->data() + 1);
  PayloadStream borrowed = PayloadStream::Borrowing(packet, 1, 2);
  check("borrowing", borrowed, packet->data() + 1);
  check("copy of a borrowing one", PayloadStream(borrowed), packet->data() + 1);
  // Turned to no bytes, the stream still keeps its packet, so it can be turned to a part with
  // bytes afterwards.
  borrowed.Borrow(3, 0);
  check("borrow turned to none", borrowed, nullptr);
  // The offset counts from the packet's start, not from the part borrowed before: 2 gives data() +
  // 2, though the stream first began at 1.
  borrowed.Borrow(2, 2);
  check("borrow turned", borrowed, packet->data() + 2);
  PayloadStream from = PayloadStream::FromBytes(Bytes{9, 8});
  const uint8_t* bytes = from.Data();
  ASSERT_NE(bytes, nullptr);
  PayloadStream to = std::move(from);
  check("moved from", from, nullptr);  // NOLINT(bugprone-use-after-move): left empty
  // The same address as before the move: the bytes changed owner without being copied.
  check("moved to", to, bytes);
}

TEST(FrameCodecTest, CombinedWriterRoundTripsAndRefusesOversizedEntries) {
  // A fixed seed, so each run makes the same entries and a failure can be repeated.
  std::mt19937 rng(7);
  std::vector<std::pair<int32_t, Bytes>> entries;
  for (int i = 0; i < 30; ++i) {
    // 1 to 253 bytes, the whole range an entry may carry; the numbers below likewise span 0 to
    // 65535.
    Bytes payload(1 + rng() % 253);
    for (auto& b : payload) b = static_cast<uint8_t>(rng());
    entries.emplace_back(static_cast<int32_t>(rng() % 65536), payload);
  }
  Bytes frame;
  ASSERT_TRUE(FrameCodec::CreateCombinedFrame(entries, frame));
  auto list = FrameCodec::DataToBoardCastProtocol(Packet(frame));
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ((*list)[i].msgno, entries[i].first);
    EXPECT_EQ((*list)[i].stream->ToBytes(), entries[i].second);
  }
  // 254 bytes would need the entry length 256, which doesn't fit in one byte.
  EXPECT_FALSE(FrameCodec::CreateCombinedFrame({{257, Bytes(254, 1)}}, frame));
  // An empty payload would make an entry of length 2, under the 3 the readers ask for.
  EXPECT_FALSE(FrameCodec::CreateCombinedFrame({{257, Bytes{}}}, frame));
}

}  // namespace
}  // namespace quorin::quorinnet
