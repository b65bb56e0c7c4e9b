/*
 * Pins down the route codec and the record checks by comparing bytes and by feeding in spoiled
 * input. SmallRecord supplies a consistent record that tests encode, shorten or damage, while Str
 * and F32 assemble MessagePack entries by hand for input the encoder would not write. Round trips
 * compare the encoded bytes of the decoded record with the first encoding. The last test hands
 * broken records to a real road, which must refuse each one, log the refusal and still accept a
 * good record afterwards.
 */
#include "ride/routes/RouteData.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/Log.h"
#include "ride/routes/CatmullRomSpline.h"
#include "ride/routes/FixtureWorld.h"
#include "testing/EngineTest.h"

namespace quorin {
namespace {

// Needs at least one control point, because pStart and pEnd are taken from the ends of the list.
// The key arrays hold 3 entries against 2 distances, and the last distance equals totalDistance,
// so the record passes validation for any such count.
RouteData SmallRecord(int controlPoints) {
  RouteData d;
  d.MarkAllPresent();
  for (int i = 0; i < controlPoints; ++i) {
    d.points.push_back({float(i), 0.5f * i, 2.0f * i});
    d.sidePoints.push_back({float(i) + 5, 0.5f * i, 2.0f * i});
  }
  d.totalDistance = 2.5f;
  d.slopes = d.slopesOrigin = {1.5f, -2.0f, 0};
  d.elevations = {0.1f, 0.2f, 0.3f};
  d.maxElevation = 0.3f;
  d.minElevation = 0.1f;
  d.pStart = d.points.front();
  d.pEnd = d.points.back();
  d.distanceArray = {1.25f, 2.5f};
  d.keyPointArray = {{0, 0, 0}, {0, 0, 1.25f}, {0, 0, 2.5f}};
  d.keyPointArraySide = {{5, 0, 0}, {5, 0, 1.25f}, {5, 0, 2.5f}};
  return d;
}

// Appends a MessagePack fixstr and a float 32.
void Str(std::vector<uint8_t>& b, const std::string& s) {
  // A fixstr header carries the length in its low five bits, so this works up to 31 bytes; the 17
  // letters of "keyPointArraySide" give 0xB1.
  b.push_back(uint8_t(0xA0 + s.size()));
  b.insert(b.end(), s.begin(), s.end());
}
void F32(std::vector<uint8_t>& b, float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  b.push_back(0xCA);
  // MessagePack stores the most significant byte first: 1.0f becomes CA 3F 80 00 00.
  for (int s = 24; s >= 0; s -= 8) b.push_back(uint8_t(u >> s));
}

TEST(RouteDataCodec, WritesTheDocumentedBytes) {
  RouteData d = SmallRecord(2);
  std::vector<uint8_t> bytes = EncodeRouteData(&d);
  // A map of 13, a string of 6 with its letters, an array of 2 points and an array of 3
  // coordinates: ten bytes, so index 10 holds the marker of the first coordinate.
  std::vector<uint8_t> head = {0x8D, 0xA6, 'p', 'o', 'i', 'n', 't', 's', 0x92, 0x93};
  ASSERT_GE(bytes.size(), head.size());
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + head.size()), head);
  // Whole-number floats stay float 32 (0.0 is not shortened to an integer).
  EXPECT_EQ(bytes[10], 0xCA);
  EXPECT_EQ(EncodeRouteData(nullptr), std::vector<uint8_t>{0xC0});

  // Array headers: fixarray up to 15 elements, array 16 beyond.
  RouteData big = SmallRecord(20);
  auto b = EncodeRouteData(&big);
  // Index 8 follows the map header, the string header and six letters. Twenty points do not fit a
  // fixarray, so the count 0x14 follows in two bytes.
  EXPECT_EQ(std::vector<uint8_t>(b.begin() + 8, b.begin() + 11), (std::vector<uint8_t>{0xDC, 0x00, 0x14}));
  RouteData fifteen = SmallRecord(15);
  EXPECT_EQ(EncodeRouteData(&fifteen)[8], 0x9F);
}

TEST(RouteDataCodec, RoundTripsByteForByte) {
  // 15 and 16 lie on either side of the fixarray limit, so both header forms are decoded.
  for (int n : {2, 15, 16, 20}) {
    RouteData d = SmallRecord(n);
    auto bytes = EncodeRouteData(&d);
    std::string error;
    auto back = DecodeRouteData(bytes, &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->points.size(), size_t(n));
    EXPECT_EQ(back->keyPointArray[1], (Vector3{0, 0, 1.25f}));
    EXPECT_EQ(EncodeRouteData(back.get()), bytes);
  }
  // Absent arrays are written back as nil.
  RouteData d = SmallRecord(3);
  // The flag and the vector are changed together, so the record says consistently that the array
  // is absent. Validation must still pass below, as the road readers do not need this array.
  d.hasSlopesOrigin = false;
  d.slopesOrigin.clear();
  auto bytes = EncodeRouteData(&d);
  auto back = DecodeRouteData(bytes);
  ASSERT_TRUE(back);
  EXPECT_FALSE(back->hasSlopesOrigin);
  EXPECT_TRUE(ValidateRouteData(*back).empty());
  EXPECT_EQ(EncodeRouteData(back.get()), bytes);
}

class RouteAssetFiles : public quorin::testing::EngineTest {};

TEST_F(RouteAssetFiles, BuiltAssetsRoundTripAndLoadThroughTheCatalogue) {
  fixtures::FixtureWorld world;
  ASSERT_TRUE(world.ok()) << world.error;
  for (int id = 1; id <= 4; ++id) {
    auto bytes = fixtures::ReadText(world.dir / ("Assets/Resources/Maps/fixture" + std::to_string(id) + ".bytes"));
    ASSERT_TRUE(bytes);
    std::vector<uint8_t> raw(bytes->begin(), bytes->end());
    auto d = DecodeRouteData(raw);
    ASSERT_TRUE(d);
    // Comparing with the raw file also requires the built assets to use the encoder's own forms,
    // such as its key order and shortest array headers.
    EXPECT_EQ(EncodeRouteData(d.get()), raw) << "road " << id;
  }
}

TEST(RouteDataCodec, ReadsAnyOrderAnyMapFormAndSkipsUnknownKeys) {
  // map 16 header, an unknown key with a nested value, entries out of order, a repeated key.
  std::vector<uint8_t> b = {0xDE, 0x00, 0x07};
  // The header announces seven entries, counting the unknown key and both copies of "slopes";
  // adding an entry here means raising that count.
  Str(b, "totalDistance"); F32(b, 1.0f);
  // The value is an array of a map {k: true} and the string "hi", so skipping it has to step
  // through nested values to find the next key.
  Str(b, "extra"); b.insert(b.end(), {0x92, 0x81, 0xA1, 'k', 0xC3, 0xA2, 'h', 'i'});
  Str(b, "distanceArray"); b.push_back(0x91); b.push_back(0xCB);  // float 64 1.0
  b.insert(b.end(), {0x3F, 0xF0, 0, 0, 0, 0, 0, 0});
  // The coordinates are one-byte integers, which the decoder must turn into floats.
  Str(b, "keyPointArray"); b.insert(b.end(), {0x92, 0x93, 0x00, 0x00, 0x00, 0x93, 0x00, 0x00, 0x01});
  Str(b, "keyPointArraySide"); b.insert(b.end(), {0x92, 0x93, 0x05, 0x00, 0x00, 0x93, 0x05, 0x00, 0x01});
  Str(b, "slopes"); b.insert(b.end(), {0x91, 0xD0, 0xFE});  // int 8: -2
  Str(b, "slopes"); b.insert(b.end(), {0x91, 0x03});        // repeated: keeps 3
  std::string error;
  auto d = DecodeRouteData(b, &error);
  ASSERT_TRUE(d) << error;
  EXPECT_EQ(d->totalDistance, 1.0f);
  EXPECT_EQ(d->distanceArray, std::vector<float>{1.0f});
  EXPECT_EQ(d->keyPointArraySide[1], (Vector3{5, 0, 1}));
  EXPECT_EQ(d->slopes, std::vector<float>{3.0f});
  EXPECT_FALSE(d->hasSlopesOrigin);
  EXPECT_FALSE(d->hasElevations);
}

TEST(RouteDataCodec, RefusesMalformedAssetsWhole) {
  RouteData good = SmallRecord(3);
  auto bytes = EncodeRouteData(&good);
  std::string error;
  EXPECT_FALSE(DecodeRouteData(std::vector<uint8_t>{0xC0}, &error));  // nil: no record
  EXPECT_TRUE(error.empty());

  // Each case must fail as a whole and give a reason, unlike the nil above. The huge count
  // announces 0xFFFFFFFF points with no bytes behind it, and the truncated case ends inside the
  // last float.
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"truncated", std::vector<uint8_t>(bytes.begin(), bytes.end() - 3)},
      {"not a map", {0x93, 0x01, 0x02, 0x03}},
      {"key not a string", {0x81, 0x01, 0x02}},
      {"float holds a string", [] { std::vector<uint8_t> b = {0x81}; Str(b, "totalDistance"); Str(b, "x"); return b; }()},
      {"position of two", [] { std::vector<uint8_t> b = {0x81}; Str(b, "pStart"); b.insert(b.end(), {0x92, 0, 0}); return b; }()},
      {"huge count", {0x81, 0xA6, 'p', 'o', 'i', 'n', 't', 's', 0xDD, 0xFF, 0xFF, 0xFF, 0xFF}},
      {"trailing bytes", [&] { auto b = bytes; b.push_back(0xC0); return b; }()},
      {"empty", {}},
  };
  for (const auto& c : cases) {
    // Cleared so that the reason of an earlier case cannot satisfy the check of this one.
    error.clear();
    EXPECT_FALSE(DecodeRouteData(c.bytes, &error)) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
  }
}

class RouteDataValidation : public quorin::testing::EngineTest {};

TEST_F(RouteDataValidation, RoadRefusesRecordsTheReadersCannotUse) {
  // Each case breaks one rule. "no slopes" empties the elevations as well, so the profiles still
  // agree in length and only the rule of at least one entry can refuse it.
  struct Case {
    const char* name;
    void (*spoil)(RouteData&);
  } cases[] = {
      {"no distances", [](RouteData& d) { d.distanceArray.clear(); }},
      {"missing key array", [](RouteData& d) { d.hasKeyPointArray = false; d.keyPointArray.clear(); }},
      {"side keys too short", [](RouteData& d) { d.keyPointArraySide.pop_back(); }},
      {"profiles differ", [](RouteData& d) { d.elevations.pop_back(); }},
      {"no slopes", [](RouteData& d) { d.slopes.clear(); d.slopesOrigin.clear(); d.elevations.clear(); }},
      {"zero length", [](RouteData& d) { d.totalDistance = 0; }},
  };
  auto go = engine::GameObject::Create("road");
  auto* road = go->AddComponent<CatmullRomSpline>();
  road->prefix = "t";
  road->id = 9;
  for (const auto& c : cases) {
    // SetData takes the record over, so each case spoils a new one.
    auto d = std::make_unique<RouteData>(SmallRecord(3));
    c.spoil(*d);
    engine::Log::StartCapture();
    EXPECT_FALSE(road->SetData(std::move(d))) << c.name;
    EXPECT_TRUE(engine::Log::CapturedContains("road t9 refused")) << c.name;
    engine::Log::StopCapture();
    EXPECT_FALSE(road->Loaded());
  }
  // The same road takes a good record after all the refusals. Its 2 distances give 2 segments, and
  // 2.5 m over 2 segments gives a spacing of 1.25 m.
  EXPECT_TRUE(road->SetData(std::make_unique<RouteData>(SmallRecord(3))));
  EXPECT_EQ(road->disSegCount, 2);
  EXPECT_FLOAT_EQ(road->distanceDelta, 1.25f);
}

}  // namespace
}  // namespace quorin
