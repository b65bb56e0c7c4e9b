// The survey store: the ride-mode table, the device list, the file format, free names for rides
// begun in the same second, the waiting records, and files outside the survey folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "social/CSRCode.h"
#include "testing/TempDataDir.h"

namespace quorin {
namespace {

namespace fs = std::filesystem;

// Each test gets its own store instead of the shared one from Get(). The hooks are static, though,
// so TearDown empties them for the tests that follow.
class CSRCodeTest : public testing::DataDirTest {
 protected:
  void SetUp() override {
    DataDirTest::SetUp();
    // A fixed rider and a fixed clock make the paths predictable and give every ride in a test the
    // same base name.
    CSRCode::hooks.uid = [] { return 42u; };
    CSRCode::hooks.localTimeName = [] { return std::string("2026-02-09-10-05-03"); };
    c.Init();
  }
  void TearDown() override {
    CSRCode::hooks = {};
    DataDirTest::TearDown();
  }
  // Fields not set here keep their defaults, which the file text test relies on for deviceJson and
  // pleaseType.
  api::ResearchDetail Ride(int mode, bool finished = false) {
    api::ResearchDetail d;
    d.uid = 42;
    d.ridingType = 2;
    d.ridingMode = mode;
    d.finish = finished;
    return d;
  }
  CSRCode c;
};

// The last four types have no case in the switch and show the fallback to the enum number, -1 for
// None included.
TEST(CSRModeTest, RideModesByMatchType) {
  struct Case {
    MatchType t;
    int mode;
  } cases[] = {{MatchType::Relax, 1},         {MatchType::FreeRide, 1},         {MatchType::MusicFreeRide, 1},
               {MatchType::Workout, 2},       {MatchType::MusicWorkout, 3},     {MatchType::TeamWorkout, 4},
               {MatchType::MusicTeam, 5},     {MatchType::Match, 6},            {MatchType::MusicMatch, 8},
               {MatchType::DateRidingMatch, 9}, {MatchType::DateRidingWorkout, 10}, {MatchType::Competition, 3},
               {MatchType::FreeRow, 12},      {MatchType::FitRoute, 17},        {MatchType::None, -1}};
  for (const auto& k : cases) EXPECT_EQ(CSRCode::GetRidingMode(k.t, false), k.mode) << static_cast<int>(k.t);
  // Outside the guide the same type gives 6.
  EXPECT_EQ(CSRCode::GetRidingMode(MatchType::Match, true), 7);  // the guide
}

TEST(CSRModeTest, DevicesOfSlotsZeroToFive) {
  EXPECT_EQ(CSRCode::GetDeviceString({}), "");
  // Slots 0 and 4 come out as types 1 and 5, and slot 6 is left out. The comparison is on exact
  // text, so the key order counts too.
  EXPECT_EQ(CSRCode::GetDeviceString({{0, 89, "A"}, {4, 7, "H"}, {6, 1, "rower"}}),
            R"([{"deviceType":1,"connectType":2,"manufacturerId":89,"deviceId":"A"},{"deviceType":5,"connectType":2,"manufacturerId":7,"deviceId":"H"}])");
}

TEST_F(CSRCodeTest, AFileHoldsTheRecordAsNestedTextAndASecondRideInTheSameSecondGetsItsOwnFile) {
  c.NewCSRFile(Ride(1));
  const std::string first = c.filePath;
  EXPECT_EQ(fs::path(first).filename(), "2026-02-09-10-05-03.csrInfo");
  EXPECT_EQ(fs::path(first).parent_path(), fs::path(c.floderPath));
  EXPECT_NE(c.floderPath.find("/42/csr"), std::string::npos);
  std::ifstream in(first);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  // Checks the beginning of the file: the inner quotes are escaped because the record is a string
  // inside the outer object.
  EXPECT_EQ(text.rfind(R"({"info":"{\"uid\":42,\"ridingType\":2,\"ridingMode\":1,\"deviceJson\":\"\",\"pleaseType\":0,)", 0), 0u) << text;
  // The clock hook repeats the name, so the suffix -1 is the way to a free file.
  c.NewCSRFile(Ride(2));
  EXPECT_EQ(fs::path(c.filePath).filename(), "2026-02-09-10-05-03-1.csrInfo");
  EXPECT_TRUE(fs::exists(first));
  // Parses the text read before the second ride, so mode 1 must come back and not 2.
  auto back = CSRCode::ParseFileText(text);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->ridingMode, 1);
  EXPECT_FALSE(back->finish);
}

TEST_F(CSRCodeTest, WaitingRecordsAreShownOnesAndGuideRidesUnreadableFilesGo) {
  c.NewCSRFile(Ride(1, true));
  c.NewCSRFile(Ride(7, false));  // the guide: sent though never shown
  c.NewCSRFile(Ride(2, false));  // unfinished: not sent
  std::ofstream(fs::path(c.floderPath) / "broken.csrInfo") << "{not json";
  // Scanning the folder also removes the broken file, which the next check relies on.
  auto waiting = c.GetUnUploadFilesInfos();
  ASSERT_EQ(waiting.size(), 2u);
  EXPECT_FALSE(fs::exists(fs::path(c.floderPath) / "broken.csrInfo"));
  // A restore removes every unfinished record and keeps the last one listed.
  c.ClearUnFinishFile();
  EXPECT_FALSE(c.reconnectDetail.finish);
  EXPECT_EQ(c.filePath, c.reconnectDetail.filePath);
  EXPECT_FALSE(fs::exists(c.reconnectDetail.filePath));
  auto left = c.GetUnUploadFilesInfos();
  // The guide ride is gone as well: it is sent while unfinished, but clearing looks at finish
  // alone. Of the three rides just the finished one stays.
  ASSERT_EQ(left.size(), 1u);
  EXPECT_TRUE(left[0].finish);
}

TEST_F(CSRCodeTest, NothingOutsideTheSurveyFolderIsDeletedOrWritten) {
  const fs::path outside = fs::path(c.floderPath).parent_path() / "keep.csrInfo";
  std::ofstream(outside) << "x";
  c.ClearCSRFile(outside.string());
  // The same file by a path that begins with the survey folder; comparing the raw text would let
  // it through.
  c.ClearCSRFile((fs::path(c.floderPath) / ".." / "keep.csrInfo").string());
  EXPECT_TRUE(fs::exists(outside));
  // filePath is a public field, so SaveCSRFile has to check it itself before it writes.
  c.filePath = outside.string();
  EXPECT_FALSE(c.SaveCSRFile());
  std::ifstream in(outside);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(text, "x");
}

}  // namespace
}  // namespace quorin
