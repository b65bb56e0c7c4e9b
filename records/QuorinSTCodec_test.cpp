/*
 * Checks the record stream from both ends: values are encoded into a byte buffer in memory, then
 * the bytes are compared literally or decoded again and compared with the input. MemoryOutput
 * takes the place of the file and can refuse or shorten writes. Collect gathers the decoded
 * messages in stream order, and EncoderTest joins an encoder to such a buffer. The cases cover
 * wire bytes, scaling, map projection, torn and bad input, failed writes and a simulated ride.
 */
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "devices/bridge/BLEBridge.h"
#include "engine/Log.h"
#include "records/QuorinSTDecoder.h"
#include "records/QuorinSTEncoder.h"
#include "records/crash_writer/SimRide.h"

namespace quorin {
namespace {

// An in-memory file whose writes can be told to fail or to take only part of the bytes.
class MemoryOutput : public RecordOutput {
 public:
  std::vector<uint8_t> bytes;
  // Used up from the front, one element per Write call; once it is empty, writes take all their
  // bytes again.
  std::deque<int64_t> script;  // per Write call: -1 error, n >= 0 take at most n bytes
  bool flushFails = false;
  bool open = true;
  int64_t Write(const uint8_t* d, size_t n) override {
    int64_t take = static_cast<int64_t>(n);
    if (!script.empty()) {
      int64_t s = script.front();
      // Popped before the error return, so a scripted -1 fails one call and not the ones after it.
      script.pop_front();
      if (s < 0) return -1;
      // Caps a scripted size larger than n, so d + take stays inside the caller's buffer.
      take = std::min(take, s);
    }
    bytes.insert(bytes.end(), d, d + take);
    return take;
  }
  bool Flush() override { return !flushFails; }
  bool Close() override { open = false; return true; }
  bool IsOpen() const override { return open; }
  // The encoder copies this text into its failure log line, which a test below looks for.
  std::string LastError() const override { return "disk full"; }
};

// Every entry of a stream as (type, decoded message text) in order.
struct Collected {
  // Holds the type byte of every delivered entry, including those whose message is not kept, so
  // the order across types can be checked here and the contents in the vectors below.
  std::vector<int> types;
  std::vector<st::Record> records;
  std::vector<st::QuorinInstant> instants;
  std::vector<st::LapEnd> lapEnds;
  std::vector<st::DeviceEvent> devices;
  std::vector<st::Header> headers;
  std::vector<st::ActEnd> actEnds;
};

// The handlers capture c by reference, so c must outlive the returned object. They return false to
// keep decoding, and using the same c for several passes appends to what it already holds.
QuorinSTDecoder::Handlers Collect(Collected& c) {
  QuorinSTDecoder::Handlers h;
  h.hFunc = [&](const st::Header& m) { c.types.push_back(1); c.headers.push_back(m); return false; };
  h.sFunc = [&](const st::ActStart&) { c.types.push_back(2); return false; };
  h.eFunc = [&](const st::ActEnd& m) { c.types.push_back(3); c.actEnds.push_back(m); return false; };
  h.rFunc = [&](const st::Record& m) { c.types.push_back(4); c.records.push_back(m); return false; };
  h.start = [&](const st::LapStart&) { c.types.push_back(5); return false; };
  h.end = [&](const st::LapEnd& m) { c.types.push_back(6); c.lapEnds.push_back(m); return false; };
  h.tFunc = [&](const st::ResetTimeStamp&) { c.types.push_back(100); return false; };
  h.csFunc = [&](const st::ChallengeStart&) { c.types.push_back(101); return false; };
  h.ceFunc = [&](const st::ChallengeEnd&) { c.types.push_back(102); return false; };
  h.iFunc = [&](const st::QuorinInstant& m) { c.types.push_back(103); c.instants.push_back(m); return false; };
  h.dFunc = [&](const st::DeviceEvent& m) { c.types.push_back(104); c.devices.push_back(m); return false; };
  return h;
}

QuorinSTDecoder::Result Decode(const std::vector<uint8_t>& b, const QuorinSTDecoder::Handlers& h) {
  return QuorinSTDecoder::DecodeBytes(b.data(), b.size(), h);
}

// Gives the bare message body, without the type and length bytes that the encoder puts in front of
// it.
std::vector<uint8_t> Encode(const google::protobuf::MessageLite& m) {
  std::string s = m.SerializeAsString();
  return {s.begin(), s.end()};
}

struct EncoderTest : ::testing::Test {
  MemoryOutput out;
  // out is declared first, so it is built before enc and destroyed after it. The 999 ms in the
  // start stamp make its use visible: 1999 ms later is second 1 counted from the stamp, but would
  // be second 2 counted from 1700000000.
  QuorinSTEncoder enc{&out, 1700000000999LL};
  // The default callback asks the BLE bridge's manager; a fixed answer keeps these tests
  // independent of it.
  EncoderTest() { enc.isShowCyclingAnalysis = [] { return false; }; }
};

TEST(RecordMessages, WireFormOfRequiredOptionalAndSignedFields) {
  st::Header h;
  h.set_version(1);
  h.set_timestamp(1700000000);
  h.set_platform(12);
  h.set_sport(1);
  // The tags 0x08, 0x10, 0x18 and 0x20 are each followed by a varint. 0x80 0xE2 0xCF 0xAA 0x06 is
  // 1700000000, seven bits per byte, lowest bits first.
  EXPECT_EQ(Encode(h), (std::vector<uint8_t>{0x08, 0x01, 0x10, 0x80, 0xE2, 0xCF, 0xAA, 0x06, 0x18, 0x0C, 0x20, 0x01}));

  st::ActEnd a;
  a.set_timestampoffset(0);
  a.set_recordid("");
  // An offset of 0 still takes two bytes, because a field that was set is written even at its
  // default value.
  EXPECT_EQ(Encode(a), (std::vector<uint8_t>{0x08, 0x00, 0x12, 0x00}));

  st::Record r;
  r.set_timestampoffset(0);
  r.set_positionlat(-1);
  // positionlat is zigzag coded, so -1 becomes the single byte 0x01.
  EXPECT_EQ(Encode(r), (std::vector<uint8_t>{0x08, 0x00, 0x50, 0x01}));
  r.clear_positionlat();
  r.set_power(-1);
  // power is a plain varint: a negative value is widened to 64 bits and takes ten bytes. The rest
  // is one tag byte and the two bytes of the offset.
  EXPECT_EQ(Encode(r).size(), 2u + 1u + 10u);
  r.set_power(0);
  // Setting 0 is not the same as clearing: the field stays present until clear_power removes it.
  EXPECT_TRUE(r.has_power());
  r.clear_power();
  EXPECT_EQ(Encode(r).size(), 2u);

  st::DeviceEvent e;
  e.set_uuid("x");
  st::DeviceEvent back;
  ASSERT_TRUE(back.ParseFromString(e.SerializeAsString()));
  // An absent field reads as its default, so has_timestamp is the way to tell it from a stored 0.
  EXPECT_FALSE(back.has_timestamp());
  EXPECT_EQ(back.timestamp(), 0);
}

TEST_F(EncoderTest, OffsetsScalesAndPositions) {
  enc.WriteHeader(1, 1700000000999LL, 2);
  enc.WriteQuorinInstantMsg(1700000000999LL + 1999, 7, true, 12.345f, 61, 5, ElectricEnergyStatus::Unused);
  enc.WriteRecord(201.9f, 8.3336f, 90.7f, 141.2f, 1234.567f, 12.7f, 1.57f, 1700000000999LL + 1999, 0, 0, nullptr,
                  nullptr);
  // Negative values: power is cut toward zero to -3, and the altitude is (-600 + 500) * 5 = -500.
  enc.WriteRecord(-3.9f, 0, 0, 0, 0, -600, -2.5f, 1700000000999LL + 2500, 100, 0, nullptr, nullptr);
  Collected c;
  auto res = Decode(out.bytes, Collect(c));
  ASSERT_TRUE(res.ok()) << res.error;
  EXPECT_EQ(res.consumed, static_cast<int64_t>(out.bytes.size()));
  ASSERT_EQ(c.types, (std::vector<int>{1, 103, 4, 4}));
  EXPECT_EQ(c.headers[0].timestamp(), 1700000000u);
  EXPECT_EQ(c.headers[0].platform(), 12);
  EXPECT_EQ(c.headers[0].sport(), 2);
  // The body needs at most 12 bytes: 2 for the version, 6 for the timestamp and 2 each for
  // platform and sport.
  EXPECT_LE(out.bytes[1], 12);
  const auto& oi = c.instants[0];
  // The same time is kept as 1999 ms in the instant and as whole second 1 in the record below.
  EXPECT_EQ(oi.msecoffset(), 1999);
  EXPECT_EQ(oi.positiondistance(), 1234u);
  EXPECT_EQ(oi.coachridingtime(), 61);
  EXPECT_TRUE(oi.has_electricenergy());
  EXPECT_EQ(oi.electricenergystatus(), 1u);
  const auto& r = c.records[0];
  EXPECT_EQ(r.timestampoffset(), 1u);
  EXPECT_EQ(r.power(), 201);
  // 8.3336 * 1000 is 8333.6, and the fraction is cut, not rounded.
  EXPECT_EQ(r.speed(), 8333);
  EXPECT_EQ(r.cadence(), 90);
  EXPECT_EQ(r.heart(), 141);
  EXPECT_EQ(r.distance(), 123456);
  EXPECT_EQ(r.slope(), 157);
  EXPECT_TRUE(r.has_targetpower());
  EXPECT_EQ(r.targetpower(), 0);
  // 12.7 + 500 is cut to 512 and then multiplied by 5.
  EXPECT_EQ(r.altitude(), 2560);
  EXPECT_EQ(r.positionlat(), 429884195);
  EXPECT_EQ(r.positionlong(), 1437171099);
  // The balance is present even though both device pointers were null; its values are then 0.
  ASSERT_TRUE(r.has_balance());
  EXPECT_EQ(r.balance().lef_right_balance(), 0u);
  EXPECT_FALSE(r.has_targetcadence());
  EXPECT_FALSE(r.has_temperature());
  const auto& r2 = c.records[1];
  EXPECT_EQ(r2.power(), -3);
  EXPECT_EQ(r2.altitude(), -500);
  EXPECT_EQ(r2.slope(), -250);
  // posx 100 adds 100 * 107.37525615, about 10737.5, to the constant 1437171099.864, and the sum
  // is cut to 1437181837.
  EXPECT_EQ(r2.positionlong(), 1437181837);
  EXPECT_EQ(r2.timestampoffset(), 2u);
}

TEST(MapProjectionTest, DownloadableAndRealRouteMaps) {
  MapProjection p;
  p.kind = MapProjection::Kind::Downloadable;
  p.isReverseX = false;
  p.offsetX = 10;
  p.scaleFactorX = 2;
  p.scaleFactorZ = 4;
  p.correspondingLatitude = 30;
  p.correspondingLongitude = 100;
  // x is not reversed, so it becomes -(10 + 30) = -40, and -40 / 2 + 100 gives longitude 80. z is
  // used as it stands, and 40 / 4 + 30 gives latitude 40.
  auto [lat, lon] = p.ToSemicircles(30, 40);
  // The expected value is computed in float like the projection itself. In double, 40 degrees
  // would give 477218600 instead of the nearest float, 477218592.
  EXPECT_EQ(lat, static_cast<int32_t>((40.0f / 4 + 30.0f) * 11930465.0f));
  EXPECT_EQ(lon, static_cast<int32_t>((-40.0f / 2 + 100.0f) * 11930465.0f));
  p.kind = MapProjection::Kind::RealRoute;
  p.location = [] { return std::pair<double, double>{-33.5, 151.25}; };
  // A real route takes its degrees from the location callback, so the position arguments have no
  // effect here.
  auto [la, lo] = p.ToSemicircles(0, 0);
  EXPECT_EQ(la, static_cast<int32_t>(-33.5 * 11930465.0));
  EXPECT_EQ(lo, static_cast<int32_t>(151.25 * 11930465.0));
  EXPECT_TRUE(MapProjection::IsZudadMap(600));
  EXPECT_FALSE(MapProjection::IsZudadMap(700));
}

TEST_F(EncoderTest, LapAndActivityTotals) {
  // The fifth argument, the riding time, is 0 while the distance is not, so an unguarded average
  // would divide by zero.
  enc.WriteLapEnd(12.9f, 3.2f, 61000, 500.5f, 0, 20.7f, 300, 10.5f, 99, 170, 200, 88, 150, 1700000000999LL + 61000);
  enc.WriteLapEnd(1, 1, 1000, 100, 20, 1, 1, 1, 1, 1, 1, 1, 1, 1700000000999LL + 62000);
  enc.WriteActEnd(40, 20000, 3600, 700, 400, 14, 110, 180, 210, 7.5f, 90, 145, 1700000000999LL + 3600500, 0);
  enc.WriteActEnd(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1700000000999LL, 512);
  Collected c;
  ASSERT_TRUE(Decode(out.bytes, Collect(c)).ok());
  ASSERT_EQ(c.lapEnds.size(), 2u);
  EXPECT_EQ(c.lapEnds[0].avgspeed(), 0);
  EXPECT_TRUE(c.lapEnds[0].has_avgspeed());
  EXPECT_EQ(c.lapEnds[0].totalelapsedtime(), 61000);
  EXPECT_EQ(c.lapEnds[0].totaldistance(), 50050);
  EXPECT_EQ(c.lapEnds[0].totalascent(), 12u);
  EXPECT_EQ(c.lapEnds[0].maxspeed(), 10500);
  EXPECT_FALSE(c.lapEnds[0].has_maxtemperature());
  // 100 over a riding time of 20 is 5, stored times 1000.
  EXPECT_EQ(c.lapEnds[1].avgspeed(), 5000);
  ASSERT_EQ(c.actEnds.size(), 2u);
  // A stroke total of 0 leaves the field out; the second entry passes 512 and has it.
  EXPECT_FALSE(c.actEnds[0].has_totalstrokes());
  // Elapsed time and offset both come from the end stamp, in milliseconds and whole seconds, while
  // totaltime comes from the riding time of 3600.
  EXPECT_EQ(c.actEnds[0].totalelapsedtime(), 3600500);
  EXPECT_EQ(c.actEnds[0].timestampoffset(), 3600u);
  EXPECT_EQ(c.actEnds[0].totaltime(), 3600000);
  EXPECT_EQ(c.actEnds[0].avgspeed(), 7500);
  EXPECT_TRUE(c.actEnds[0].has_recordid());
  EXPECT_EQ(c.actEnds[1].totalstrokes(), 512u);
}

TEST(DecoderTest, FramingCutsAndSkips) {
  MemoryOutput out;
  // This encoder keeps its default cycling analysis callback, which is not called because the
  // record below is written without a dualFec.
  QuorinSTEncoder enc(&out, 1700000000000LL);
  enc.WriteHeader(1, 1700000000000LL, 1);
  enc.WriteActStart(1700000000000LL, 16);
  enc.WriteRecord(100, 5, 80, 120, 10, 0, 0, 1700000001000LL, 0, 0, nullptr, nullptr);
  // Offset of the ActEnd's type byte. The torn and stopped passes below must report exactly this
  // count, since a caller may cut the file there and append.
  size_t beforeEnd = out.bytes.size();
  enc.WriteActEnd(1, 10, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1700000002000LL, 0);
  enc.WriteEndMarker();
  const auto& b = out.bytes;

  Collected c;
  EXPECT_EQ(Decode({}, Collect(c)).consumed, 0);
  EXPECT_TRUE(c.types.empty());
  // The count includes the two bytes of the end marker, although no handler is called for it.
  EXPECT_EQ(Decode(b, Collect(c)).consumed, static_cast<int64_t>(b.size()));

  // A torn last entry: only its type byte, or part of its body.
  auto torn = std::vector<uint8_t>(b.begin(), b.begin() + beforeEnd + 1);
  EXPECT_EQ(Decode(torn, Collect(c)).consumed, static_cast<int64_t>(beforeEnd));
  // Five bytes are the type, the length and the first three bytes of a longer body.
  torn = std::vector<uint8_t>(b.begin(), b.begin() + beforeEnd + 5);
  EXPECT_EQ(Decode(torn, Collect(c)).consumed, static_cast<int64_t>(beforeEnd));

  // A stopping handler: the count ends where the ActEnd begins.
  auto h = QuorinSTDecoder::Handlers::IgnoreAll();
  h.eFunc = [](const st::ActEnd&) { return true; };
  EXPECT_EQ(Decode(b, h).consumed, static_cast<int64_t>(beforeEnd));

  // Unknown types are skipped and counted; instants are skipped unread without a handler.
  std::vector<uint8_t> odd = {50, 3, 1, 2, 3, 103, 2, 0xFF, 0xFF};
  h = QuorinSTDecoder::Handlers::IgnoreAll();
  h.iFunc = nullptr;
  auto res = Decode(odd, h);
  EXPECT_TRUE(res.ok());
  // The two entries take 2 + 3 and 2 + 2 bytes.
  EXPECT_EQ(res.consumed, 9);
}

TEST(DecoderTest, BadBodiesAndMissingHandlersFail) {
  struct Case {
    std::vector<uint8_t> bytes;
    bool dropRecordHandler;
    QuorinSTDecoder::Error code;
  };
  const Case cases[] = {
      {{4, 2, 0xFF, 0xFF}, false, QuorinSTDecoder::Error::BadBody},              // not a message
      {{4, 2, 0x10, 0x05}, false, QuorinSTDecoder::Error::BadBody},              // required offset missing
      {{100, 0}, false, QuorinSTDecoder::Error::BadBody},                        // empty reset stamp
      {{103, 2, 0xFF, 0xFF}, false, QuorinSTDecoder::Error::BadBody},            // instant with a handler
      {{4, 2, 0x08, 0x01}, true, QuorinSTDecoder::Error::MissingHandler},
  };
  for (const auto& tc : cases) {
    auto h = QuorinSTDecoder::Handlers::IgnoreAll();
    // The body in this case is valid, so the missing handler is the one thing that can fail.
    if (tc.dropRecordHandler) h.rFunc = nullptr;
    std::vector<uint8_t> b = {1, 4, 0x08, 0x01, 0x10, 0x00};  // a valid header first
    b.insert(b.end(), tc.bytes.begin(), tc.bytes.end());
    auto res = Decode(b, h);
    EXPECT_EQ(res.code, tc.code) << res.error;
    // The valid header takes six bytes, so the bad entry starts at offset 6, and the count of
    // accepted bytes stops there as well.
    EXPECT_EQ(res.errorOffset, 6);
    EXPECT_EQ(res.consumed, 6);
  }
}

TEST_F(EncoderTest, FailedWritesAreReportedAndPendingBytesGoOutOnce) {
  // Capturing has to start before the first failure, because the encoder does not log every
  // failure of a run.
  engine::Log::StartCapture();
  std::vector<RecordWriteStatus> reported;
  enc.onError = [&](RecordWriteStatus s, const std::string&) { reported.push_back(s); };
  enc.WriteHeader(1, 1700000000999LL, 1);
  // Receives the same calls without any failures. Equal bytes at the end mean that nothing was
  // lost, repeated or reordered on the failing output.
  MemoryOutput reference;
  QuorinSTEncoder refEnc(&reference, 1700000000999LL);
  refEnc.isShowCyclingAnalysis = [] { return false; };
  refEnc.WriteHeader(1, 1700000000999LL, 1);

  // The disk takes 3 bytes of the next entry, then refuses; the rest stays pending.
  out.script = {3, -1, -1};
  // The instant's dump uses up the 3 and the first -1, the record's dump the second -1. That makes
  // the two WriteFailed reports expected below.
  sim::WriteSimSecond(enc, 1700000000999LL, 0);  // instant + record
  EXPECT_EQ(enc.status(), RecordWriteStatus::WriteFailed);
  EXPECT_GT(enc.pending(), 0);
  EXPECT_TRUE(engine::Log::CapturedContains("[RECORD] write failed: disk full ("));
  // Next write: pending bytes first, never the 3 already written a second time.
  sim::WriteSimSecond(enc, 1700000000999LL, 1);
  EXPECT_EQ(enc.status(), RecordWriteStatus::Ok);
  EXPECT_EQ(enc.pending(), 0);
  // The reference is filled only now, but with the same two seconds in the same order.
  sim::WriteSimSecond(refEnc, 1700000000999LL, 0);
  sim::WriteSimSecond(refEnc, 1700000000999LL, 1);
  EXPECT_EQ(out.bytes, reference.bytes);

  out.flushFails = true;
  enc.WriteLapStart(1700000009999LL);
  EXPECT_EQ(enc.status(), RecordWriteStatus::FlushFailed);
  EXPECT_EQ(enc.pending(), 0);  // bytes were written: not resent
  out.flushFails = false;
  out.open = false;
  enc.WriteLapStart(1700000010999LL);
  EXPECT_EQ(enc.status(), RecordWriteStatus::Closed);
  EXPECT_EQ(reported, (std::vector<RecordWriteStatus>{RecordWriteStatus::WriteFailed, RecordWriteStatus::WriteFailed,
                                                      RecordWriteStatus::FlushFailed,
                                                      RecordWriteStatus::Closed}));
  engine::Log::StopCapture();
}

TEST_F(EncoderTest, UnwritableFileKeepsWholeEntriesOnly) {
  enc.WriteHeader(1, 1700000000999LL, 1);
  size_t headerBytes = out.bytes.size();
  // A refused dump uses one script element, so 10000 of them outlast the 2000 simulated seconds
  // with their two entries or so each.
  for (int i = 0; i < 5000; ++i) {
    out.script.push_back(-1);
    out.script.push_back(-1);
  }
  for (int i = 0; i < 2000; ++i) sim::WriteSimSecond(enc, 1700000000999LL, i);
  // Nothing after the header has reached the file; entries wait in the cache until there is no
  // room, and later ones are dropped whole.
  EXPECT_EQ(out.bytes.size(), headerBytes);
  EXPECT_GT(enc.failureCount(), 0);
  EXPECT_LE(enc.pending(), QuorinSTEncoder::kCacheSize);
  out.script.clear();
  // This write first sends the entries that were kept, so the stream decodes to its end although
  // some seconds are missing from it.
  enc.WriteLapStart(1700000000999LL + 3000000);
  EXPECT_EQ(enc.status(), RecordWriteStatus::Ok);
  auto h = QuorinSTDecoder::Handlers::IgnoreAll();
  auto res = Decode(out.bytes, h);
  ASSERT_TRUE(res.ok()) << res.error;
  EXPECT_EQ(res.consumed, static_cast<int64_t>(out.bytes.size()));
}

TEST_F(EncoderTest, LongDeviceEntriesLoseTextFieldsToFit) {
  st::DeviceEvent e;
  e.set_uuid("AA:BB:CC:DD:EE:FF");
  e.set_type(2);
  e.set_name(std::string(60, 'n'));
  e.set_c_info(5);
  e.set_manufactuner_name_string(std::string(120, 'm'));
  e.set_model_number_string(std::string(50, 'x'));
  e.set_sn("SN123");
  // The five strings hold 17 + 60 + 120 + 50 + 5 = 252 bytes, and their tags and lengths push the
  // body past 255. Dropping the 120-byte text is enough, so the others survive.
  enc.WriteDevice(e);
  // The uuid is not among the texts that may be dropped, so removing the others cannot make this
  // entry fit.
  e.set_uuid(std::string(300, 'u'));
  enc.WriteDevice(e);  // cannot fit at all: dropped, reported
  EXPECT_EQ(enc.status(), RecordWriteStatus::TooLong);
  Collected c;
  auto res = Decode(out.bytes, Collect(c));
  ASSERT_TRUE(res.ok()) << res.error;
  ASSERT_EQ(c.devices.size(), 1u);
  const auto& d = c.devices[0];
  EXPECT_FALSE(d.has_manufactuner_name_string());
  EXPECT_EQ(d.model_number_string(), std::string(50, 'x'));
  EXPECT_EQ(d.name(), std::string(60, 'n'));
  EXPECT_EQ(d.sn(), "SN123");
  EXPECT_EQ(d.c_info(), 5u);
  EXPECT_LE(out.bytes[1], 255);
}

TEST_F(EncoderTest, DeviceLayerEntriesKeepAbsentTextsAbsent) {
  DeviceEventEntry d;
  d.Uuid = "11:22";
  d.Type = 5;
  d.Name = "HRM";
  d.Cinfo = 17;
  d.Sn = "77";
  enc.WriteDevice(d);
  // Same entry with one optional text filled in, so the difference between the two decoded events
  // comes from this field alone.
  d.ModelNumberString = "M-1";
  enc.WriteDevice(d);
  Collected c;
  ASSERT_TRUE(Decode(out.bytes, Collect(c)).ok());
  ASSERT_EQ(c.devices.size(), 2u);
  EXPECT_FALSE(c.devices[0].has_model_number_string());
  EXPECT_FALSE(c.devices[0].has_manufactuner_name_string());
  EXPECT_FALSE(c.devices[0].has_timestamp());
  EXPECT_EQ(c.devices[0].type(), 5);
  EXPECT_EQ(c.devices[0].c_info(), 17u);
  EXPECT_EQ(c.devices[1].model_number_string(), "M-1");
}

TEST_F(EncoderTest, SimulatedRideReadsBackEntryForEntry) {
  const int64_t start = 1700000000999LL;
  enc.WriteHeader(1, start, 1);
  enc.WriteActStart(start, 16);
  // A simulated second writes an instant and a record, so index i finds the same second in both
  // vectors below.
  for (int i = 0; i < 1300; ++i) sim::WriteSimSecond(enc, start, i);
  enc.WriteActEnd(10, 11050, 1300, 300, 250, 10, 95, 170, 150, 8.5f, 88, 140, start + 1300000, 0);
  enc.WriteEndMarker();
  Collected c;
  auto res = Decode(out.bytes, Collect(c));
  ASSERT_TRUE(res.ok()) << res.error;
  EXPECT_EQ(res.consumed, static_cast<int64_t>(out.bytes.size()));
  ASSERT_EQ(c.records.size(), 1300u);
  // The laps are not written by this test itself; they come from WriteSimSecond during the 1300
  // seconds.
  EXPECT_EQ(c.lapEnds.size(), 2u);
  for (int i = 0; i < 1300; ++i) {
    auto s = sim::SimRideSample(start, i);
    const auto& r = c.records[i];
    ASSERT_EQ(r.timestampoffset(), static_cast<uint32_t>((s.t - start) / 1000)) << i;
    ASSERT_EQ(r.power(), static_cast<int32_t>(s.power)) << i;
    // The expected value repeats the encoder's float scaling and cut, so both lose the fraction at
    // the same place.
    ASSERT_EQ(r.speed(), static_cast<int32_t>(s.speed * 1000.0f)) << i;
    ASSERT_EQ(r.distance(), static_cast<int32_t>(s.distance * 100.0f)) << i;
    ASSERT_EQ(c.instants[i].routeid(), s.road) << i;
    ASSERT_EQ(c.instants[i].direction(), s.direction) << i;
    ASSERT_EQ(c.instants[i].msecoffset(), static_cast<int32_t>(s.t - start)) << i;
  }
  EXPECT_EQ(c.types.front(), 1);
  // The end marker reaches no handler, so ActEnd is the last type seen.
  EXPECT_EQ(c.types.back(), 3);
}

}  // namespace
}  // namespace quorin
