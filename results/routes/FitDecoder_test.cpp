// The FIT reader against files of the test encoder: every layout the format allows for the
// record messages, the file's integrity checks, and the route profile made from the records;
// and against a small file written by another program (testing/fixtures/fit/README.md).
#include "results/routes/FitDecoder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "results/routes/FitRouteProfile.h"
#include "local/servers/FitEncoder.h"

namespace quorin {
namespace {

using testing::FitEncoder;

struct Layout {
  const char* name;
  FitEncoder::Options options;
};

std::filesystem::path Fixture(const char* rel) {
  // The test runner names the source folder; else this file's own place in it.
  namespace fs = std::filesystem;
  if (const char* src = std::getenv("QUORIN_SOURCE_DIR")) return fs::path(src) / rel;
  for (fs::path at = fs::current_path(); !at.empty() && at != at.parent_path(); at = at.parent_path())
    if (fs::exists(at / rel)) return at / rel;
  return rel;
}

// Five points 20 s apart going north from 47.3 N 8.5 E, as GPSBabel wrote them.
TEST(FitDecoderTest, AFileOfAnotherWriterIsReadPointForPoint) {
  std::ifstream in(Fixture("testing/fixtures/fit/track.fit"), std::ios::binary);
  ASSERT_TRUE(in) << "fixture missing";
  std::stringstream bytes;
  bytes << in.rdbuf();
  const std::string file = bytes.str();
  EXPECT_EQ(FitDecoder::CheckWhole(file), FitError::None);
  FitDecoder::Result r = FitDecoder::Decode(file);
  ASSERT_EQ(r.error, FitError::None) << FitErrorName(r.error) << " at " << r.errorOffset;
  ASSERT_EQ(r.records.size(), 5u);
  const double lat[] = {47.3, 47.3009, 47.3018, 47.3027, 47.3036};
  const double ele[] = {400, 402, 405, 404, 401};
  const uint32_t start = 1083484800;  // 2024-05-01 08:00:00 UTC on the FIT clock
  for (size_t i = 0; i < r.records.size(); ++i) {
    SCOPED_TRACE(i);
    const FitRecord& p = r.records[i];
    ASSERT_TRUE(p.timestamp && p.latitude && p.longitude && p.altitude);
    EXPECT_EQ(*p.timestamp, start + 20 * i);
    EXPECT_NEAR(*p.latitude, lat[i], 1e-6);  // semicircles hold about 1e-7 degree
    EXPECT_NEAR(*p.longitude, 8.5, 1e-6);
    EXPECT_NEAR(*p.altitude, ele[i], 0.2);  // 1/5 m steps
  }
}

TEST(FitDecoderTest, RecordsInEveryLayout) {
  // 1 km at 6 %: 101 points 10 m apart, 60 m of climb from 400 m.
  auto points = FitEncoder::Climb(1000, 6.0);
  ASSERT_EQ(points.size(), 101u);
  const Layout layouts[] = {
      {"little endian", {}},
      {"big endian", {.bigEndian = true}},
      {"12-byte header", {.headerSize = 12}},
      {"developer field", {.developerField = true}},
      {"compressed timestamps", {.compressedTimestamps = true}},
      {"enhanced altitude, big endian", {.bigEndian = true, .enhancedAltitude = true}},
      {"everything",
       {.bigEndian = true,
        .developerField = true,
        .compressedTimestamps = true,
        .enhancedAltitude = true}},
      {"no unknown message", {.unknownMessage = false}},
  };
  for (const auto& l : layouts) {
    auto r = FitDecoder::Decode(FitEncoder::Encode(points, l.options));
    ASSERT_EQ(r.error, FitError::None) << l.name << ": " << FitErrorName(r.error);
    ASSERT_EQ(r.records.size(), 101u) << l.name;
    const FitRecord& first = r.records.front();
    const FitRecord& last = r.records.back();
    EXPECT_DOUBLE_EQ(*first.distance, 0) << l.name;
    EXPECT_DOUBLE_EQ(*last.distance, 1000) << l.name;
    EXPECT_DOUBLE_EQ(*first.altitude, 400) << l.name;  // 0.2 m steps: 460 is exact
    EXPECT_NEAR(*last.altitude, 460, 0.2) << l.name;
    EXPECT_NEAR(*first.latitude, 47.3, 1e-6) << l.name;
    EXPECT_NEAR(*last.latitude, 47.3 + 1000 / 111000.0, 1e-6) << l.name;
    EXPECT_NEAR(*last.longitude, 8.5, 1e-6) << l.name;
    EXPECT_EQ(*first.timestamp, 1000000000u) << l.name;
    EXPECT_EQ(*last.timestamp, 1000000100u) << l.name;  // the compressed offsets roll over 32 s
  }
}

TEST(FitDecoderTest, InvalidMarkersLeaveFieldsAbsent) {
  auto points = FitEncoder::Climb(20, 0);
  points[1].altitude.reset();
  for (bool enhanced : {false, true}) {
    auto r = FitDecoder::Decode(FitEncoder::Encode(points, {.enhancedAltitude = enhanced}));
    ASSERT_EQ(r.error, FitError::None);
    EXPECT_TRUE(r.records[0].altitude);
    EXPECT_FALSE(r.records[1].altitude) << enhanced;
    EXPECT_TRUE(r.records[1].distance);
  }
}

TEST(FitDecoderTest, FilesThatAreNotWholeAreRefused) {
  std::string good = FitEncoder::Encode(FitEncoder::Climb(200, 3));
  ASSERT_EQ(FitDecoder::CheckWhole(good), FitError::None);
  auto withByte = [&](size_t at, char value) {
    std::string s = good;
    s[at] = value;
    return s;
  };
  std::string headerFixed = withByte(20, static_cast<char>(good[20] ^ 0x55));
  struct Case {
    const char* what;
    std::string bytes;
    FitError error;
  } cases[] = {
      {"empty", "", FitError::TooShort},
      {"header only", good.substr(0, 11), FitError::TooShort},
      {"cut in the data", good.substr(0, good.size() - 30), FitError::Truncated},
      {"file CRC missing", good.substr(0, good.size() - 2), FitError::Truncated},
      {"a data byte changed", headerFixed, FitError::BadFileCrc},
      {"header CRC wrong", withByte(12, static_cast<char>(good[12] ^ 1)), FitError::BadHeaderCrc},
      {"no signature", withByte(9, 'X'), FitError::NotFit},
      {"header size 13", withByte(0, 13), FitError::BadHeaderSize},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FitDecoder::CheckWhole(c.bytes), c.error) << c.what;
    EXPECT_EQ(FitDecoder::Decode(c.bytes).error, c.error) << c.what;
  }
}

// A data message whose local type was never defined, inside an otherwise whole file.
TEST(FitDecoderTest, DataBeforeItsDefinitionIsAnError) {
  std::string data = std::string("\x05", 1) + "abc";
  std::string header = std::string("\x0C\x20\x54\x08", 4);
  uint32_t size = static_cast<uint32_t>(data.size());
  for (int i = 0; i < 4; ++i) header.push_back(static_cast<char>((size >> (8 * i)) & 0xFF));
  header += ".FIT";
  std::string file = header + data;
  uint16_t crc = FitEncoder::Crc(file);
  file.push_back(static_cast<char>(crc & 0xFF));
  file.push_back(static_cast<char>(crc >> 8));
  EXPECT_EQ(FitDecoder::Decode(file).error, FitError::UndefinedLocalType);
}

TEST(FitDecoderTest, ChainedFilesAreReadInOrder) {
  std::string two =
      FitEncoder::Encode(FitEncoder::Climb(100, 1)) + FitEncoder::Encode(FitEncoder::Climb(50, 2));
  auto r = FitDecoder::Decode(two);
  ASSERT_EQ(r.error, FitError::None);
  EXPECT_EQ(r.records.size(), 11u + 6u);
}

// Profile samples: 500 m at 4 %, then 500 m at -2 %: grades, climb and the end distance.
TEST(FitDecoderTest, RouteProfileOfAClimbAndADescent) {
  auto r = FitDecoder::Decode(FitEncoder::Encode(FitEncoder::Stretches({{500, 4}, {500, -2}}, 50)));
  ASSERT_EQ(r.error, FitError::None);
  nlohmann::json p = FitRouteProfile::Records(r.records);
  ASSERT_EQ(p.size(), 21u);
  EXPECT_NEAR(p[0]["g"].get<double>(), 4, 0.05);  // the first sample takes the first stretch's
  EXPECT_NEAR(p[5]["g"].get<double>(), 4, 0.05);
  EXPECT_NEAR(p[15]["g"].get<double>(), -2, 0.05);
  EXPECT_NEAR(p[20]["d"].get<double>(), 1000, 1e-9);
  EXPECT_NEAR(p[20]["ascend"].get<double>(), 20, 0.2);  // the descent adds nothing
  EXPECT_NEAR(p[10]["a"].get<double>(), 420, 0.2);
  for (const char* k : {"a", "d", "g", "lat", "lon", "ascend"}) EXPECT_TRUE(p[3].contains(k)) << k;
  // 10 m apart, a 5 % stretch rises 0.5 m a sample, which the file's 0.2 m steps store as 0.4 or
  // 0.6 m: over 50 m the grade stays within half a percent.
  auto fine = FitDecoder::Decode(FitEncoder::Encode(FitEncoder::Climb(500, 5, 10)));
  nlohmann::json q = FitRouteProfile::Records(fine.records);
  for (size_t i = 0; i < q.size(); ++i) EXPECT_NEAR(q[i]["g"].get<double>(), 5, 0.5) << i;
}

}  // namespace
}  // namespace quorin
