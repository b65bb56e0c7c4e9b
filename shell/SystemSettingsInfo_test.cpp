/*
 * Checks the settings record through its byte stream and through its file on disk. Streams come
 * from Serialize or from StreamBuilder, which can reorder members, change their numeric types or
 * leave some out, so the reader is tried on more than its own writer's output. The stream tests
 * stay in memory, while the file tests keep a TempDataDir alive for their whole length.
 */
#include "shell/SystemSettingsInfo.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/storage/AtomicFile.h"
#include "testing/TempDataDir.h"

namespace quorin {
namespace {

// Writes a stream of one class record with the members given, as another writer of the same
// format would (member order and numeric types free).
struct StreamBuilder {
  // The value is kept as finished stream bytes, because the stream lists all names, then all
  // types, then all values.
  struct Member {
    std::string name;
    uint8_t binaryType;  // 0 primitive, 1 string
    uint8_t primitive;   // 1 bool, 6 double, 8 int32, 9 int64, 11 single
    std::vector<uint8_t> value;
  };
  std::vector<Member> members;
  static void Str(std::vector<uint8_t>& out, const std::string& s) {
    // The format stores a length in groups of seven bits with the high bit as a continuation mark,
    // so this single byte is right for texts of up to 127 bytes.
    out.push_back(static_cast<uint8_t>(s.size()));
    out.insert(out.end(), s.begin(), s.end());
  }
  static void I32(std::vector<uint8_t>& out, int32_t v) {
    // Lowest byte first, so 9 becomes 09 00 00 00. The cast to unsigned makes -1 shift as plain
    // bits and give FF FF FF FF.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
  }
  StreamBuilder& Int(const std::string& n, int32_t v) {
    std::vector<uint8_t> b;
    I32(b, v);
    members.push_back({n, 0, 8, b});
    return *this;
  }
  StreamBuilder& Int64(const std::string& n, int64_t v) {
    std::vector<uint8_t> b;
    for (int i = 0; i < 8; ++i) b.push_back(static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * i)));
    members.push_back({n, 0, 9, b});
    return *this;
  }
  StreamBuilder& Float(const std::string& n, float f) {
    uint32_t u;
    // Copies the bit pattern rather than converting the number: 0.25f is 0x3E800000 and goes out
    // as 00 00 80 3E.
    std::memcpy(&u, &f, 4);
    std::vector<uint8_t> b;
    I32(b, static_cast<int32_t>(u));
    members.push_back({n, 0, 11, b});
    return *this;
  }
  StreamBuilder& Double(const std::string& n, double d) {
    uint64_t u;
    std::memcpy(&u, &d, 8);
    std::vector<uint8_t> b;
    for (int i = 0; i < 8; ++i) b.push_back(static_cast<uint8_t>(u >> (8 * i)));
    members.push_back({n, 0, 6, b});
    return *this;
  }
  StreamBuilder& Bool(const std::string& n, bool v) {
    members.push_back({n, 0, 1, {static_cast<uint8_t>(v)}});
    return *this;
  }
  StreamBuilder& Text(const std::string& n, const std::string& s) {
    // A string value is a record of its own: type 6, an object id, then the text, so "de" gives 06
    // 09 00 00 00 02 64 65. The id is fixed at 9, which stays unique as long as a stream has one
    // text member.
    std::vector<uint8_t> b{6};
    I32(b, 9);
    Str(b, s);
    members.push_back({n, 1, 0, b});
    return *this;
  }
  StreamBuilder& Required() {
    return Int("GraphQuality", 2).Bool("PowerShow", true).Int("SizeIdx", 1).Float("volumeValue", 0.25f)
        .Float("voiceVolume", 0.75f).Float("videoVoiceVolume", 0.5f).Text("language", "de");
  }
  // The ids tie the records together: root id 1 in the header must match the class record's object
  // id, and library id 5 must be the same in the library record and after the member types.
  std::vector<uint8_t> Build() const {
    std::vector<uint8_t> out{0};
    I32(out, 1);
    I32(out, -1);
    I32(out, 1);
    I32(out, 0);
    out.push_back(12);
    I32(out, 5);
    Str(out, "Other.Library");
    out.push_back(5);
    I32(out, 1);
    Str(out, "SystemSettingsInfo");
    I32(out, static_cast<int32_t>(members.size()));
    for (auto& m : members) Str(out, m.name);
    for (auto& m : members) out.push_back(m.binaryType);
    // Only primitive members have an extra type code. A byte written for a string would shift all
    // that follows: Required gives seven binary types but six codes.
    for (auto& m : members)
      if (m.binaryType == 0) out.push_back(m.primitive);
    I32(out, 5);
    for (auto& m : members) out.insert(out.end(), m.value.begin(), m.value.end());
    out.push_back(11);
    return out;
  }
};

TEST(SystemSettingsInfo, RoundTripsEveryMemberAndWritesTheStandardStream) {
  SystemSettingsInfo s = SystemSettingsInfo::Fresh(3);
  s.powerShow = true;
  s.graphQuality = 2;
  s.language = "zh-cn";
  s.subModel = 1;
  s.roadIntension = 0.35f;
  s.dualPowerOn = true;
  s.roadTurnOn = false;
  s.videoAutoPlayTurnOn = false;
  auto bytes = SystemSettingsInfo::Serialize(s);
  // Header record: type 0, root id 1, header id -1, version 1.0.
  const std::vector<uint8_t> header{0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 0, 0, 0, 0, 12};
  EXPECT_TRUE(std::equal(header.begin(), header.end(), bytes.begin()));
  EXPECT_EQ(bytes.back(), 11);
  std::string text(bytes.begin(), bytes.end());
  EXPECT_LT(text.find("GraphQuality"), text.find("PowerShow"));
  EXPECT_LT(text.find("roadTurnOn"), text.find("videoAutoPlay"));
  auto back = SystemSettingsInfo::Deserialize(bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, s);
}

TEST(SystemSettingsInfo, OptionalMembersTakeTheReaderDefaults) {
  auto info = SystemSettingsInfo::Deserialize(StreamBuilder().Required().Build());
  ASSERT_TRUE(info);
  EXPECT_EQ(info->graphQuality, 2);
  EXPECT_EQ(info->language, "de");
  EXPECT_EQ(info->envirVolumeValue, 0.0f);  // silent
  EXPECT_EQ(info->tipVolumeValue, 0.0f);
  EXPECT_FALSE(info->roadTurnOn);           // not the constructed true
  EXPECT_FALSE(info->videoAutoPlayTurnOn);
  EXPECT_EQ(info->subModel, 0);
}

TEST(SystemSettingsInfo, MembersAreFoundByNameAndOtherNumericTypesConvert) {
  StreamBuilder b;
  // The unknown member stands between known ones, so the reader has to step over its four bytes to
  // find PowerShow and the rest. 0.125 is exact in both double and float, so the result can be
  // compared exactly.
  b.Bool("roadTurnOn", true).Text("language", "en").Double("videoVoiceVolume", 0.125).Int64("GraphQuality", 1)
      .Int("unknownMember", 7).Bool("PowerShow", false).Int("SizeIdx", 0).Float("volumeValue", 0.5f)
      .Float("voiceVolume", 0.5f).Int("envirVolumeValue", 1);
  auto info = SystemSettingsInfo::Deserialize(b.Build());
  ASSERT_TRUE(info);
  EXPECT_EQ(info->graphQuality, 1);
  EXPECT_EQ(info->videoVoiceVolume, 0.125f);
  EXPECT_EQ(info->envirVolumeValue, 1.0f);
  EXPECT_TRUE(info->roadTurnOn);
}

TEST(SystemSettingsInfo, UnreadableStreamsGiveNothing) {
  StreamBuilder noVoice;
  // Seven members as in Required, but roadTurnOn takes the place of voiceVolume: a reader that
  // only counted members would accept this.
  noVoice.Int("GraphQuality", 2).Bool("PowerShow", true).Int("SizeIdx", 1).Float("volumeValue", 0.25f)
      .Float("videoVoiceVolume", 0.5f).Text("language", "de").Bool("roadTurnOn", true);
  EXPECT_FALSE(SystemSettingsInfo::Deserialize(noVoice.Build()));
  auto good = SystemSettingsInfo::Serialize(SystemSettingsInfo::Fresh(0));
  for (size_t cut : {size_t{0}, size_t{1}, size_t{20}, good.size() / 2, good.size() - 2}) {
    std::vector<uint8_t> truncated(good.begin(), good.begin() + static_cast<long>(cut));
    EXPECT_FALSE(SystemSettingsInfo::Deserialize(truncated)) << cut;
  }
  std::vector<uint8_t> json{'{', '"', 'a', '"', ':', '1', '}'};
  EXPECT_FALSE(SystemSettingsInfo::Deserialize(json));
}

TEST(SystemSettingsInfo, FileIsCreatedEmptyWhenMissingAndSavedAtomically) {
  quorin::testing::TempDataDir dir;
  // This call also creates the empty file that the next two checks look at.
  EXPECT_FALSE(SystemSettingsInfo::ParseSystemInfo());
  EXPECT_TRUE(std::filesystem::exists(SystemSettingsInfo::FilePath()));
  EXPECT_EQ(std::filesystem::file_size(SystemSettingsInfo::FilePath()), 0u);
  auto s = SystemSettingsInfo::Fresh(1);
  ASSERT_TRUE(SystemSettingsInfo::SaveSystemInfo(s));
  EXPECT_FALSE(std::filesystem::exists(SystemSettingsInfo::FilePath() + ".tmp"));
  EXPECT_EQ(SystemSettingsInfo::ParseSystemInfo(), s);
  SystemSettingsInfo::DelFile();
  SystemSettingsInfo::DelFile();
  EXPECT_FALSE(std::filesystem::exists(SystemSettingsInfo::FilePath()));
}

// A full disk while saving: the save says why, the last saved settings stand whole and no
// temporary file is left; once there is room again the save goes through.
TEST(SystemSettingsInfo, AFullDiskKeepsTheLastSavedSettings) {
  quorin::testing::TempDataDir dir;
  auto first = SystemSettingsInfo::Fresh(1);
  ASSERT_TRUE(SystemSettingsInfo::SaveSystemInfo(first));
  auto second = first;
  second.graphQuality = first.graphQuality == 2 ? 0 : 2;
  second.roadTurnOn = !first.roadTurnOn;
  ASSERT_NE(second, first);
  for (long long room : {0LL, 7LL}) {  // no room at all, or room for a few bytes only
    SCOPED_TRACE(room);
    engine::AtomicFile::FailWritesForTests(ENOSPC, room);
    std::string error;
    // EXPECT lets the test go on after a failure, so the next line is reached; an ASSERT would
    // return here and leave the write failures switched on for later tests.
    EXPECT_FALSE(SystemSettingsInfo::SaveSystemInfo(second, &error));
    engine::AtomicFile::FailWritesForTests(0);
    EXPECT_NE(error.find(std::strerror(ENOSPC)), std::string::npos) << error;
    EXPECT_EQ(SystemSettingsInfo::ParseSystemInfo(), first);
    for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
      EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
  }
  ASSERT_TRUE(SystemSettingsInfo::SaveSystemInfo(second));
  EXPECT_EQ(SystemSettingsInfo::ParseSystemInfo(), second);
  // A rename carries over the temporary file's rights, so the saved file must be exactly 0600:
  // read and write for the owner, nothing for others.
  EXPECT_EQ(std::filesystem::status(SystemSettingsInfo::FilePath()).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST(SystemSettingsInfo, OnlyOneMeansOn) {
  SystemSettingsInfo s;
  // The flag starts as true, so this shows that 2 switches it off rather than being ignored.
  s.SetRoadTurnOn(2);
  EXPECT_FALSE(s.GetRoadTurnOn());
  s.SetRoadTurnOn(1);
  EXPECT_TRUE(s.GetRoadTurnOn());
  s.SetDualPowerOn(0);
  EXPECT_FALSE(s.GetDualPowerOn());
  s.SetVideoAutoPlay(1);
  EXPECT_TRUE(s.GetVideoAutoPlay());
}

}  // namespace
}  // namespace quorin
