// The activity history's data holder: history pages and their paging, strict member kinds,
// record details, the queued rides' names, the queue indicator, the Merach keys and the record
// file names.
#include "results/history/ActivityRecordManager.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>

#include "engine/storage/KeyValueStore.h"
#include "net/api/ProfileApi.h"
#include "records/upload/RecordRetransmissionMan.h"
#include "testing/TempDataDir.h"

namespace quorin {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// A riding row with just the members that ParseUploadInfoList requires, plus TSS. Tests copy it
// and remove or change one member, so a failure can be traced to that member.
json Row(const std::string& key) {
  return {{"key", key},
          {"name", "Ride " + key},
          {"distance", 12000},
          {"elevation", 80.5},
          {"calorie", 300},
          {"time", 3600},
          {"startTime", int64_t{1719824700000}},
          {"TSS", 50.5},
          {"IF", 0.8},
          {"uploadStatus", 0},
          {"type", 12}};
}
// An empty `rows` still becomes a JSON array, not null, so a page without records stays well
// formed.
json Page(int pages, std::vector<json> rows) { return {{"page_num", pages}, {"records", rows}}; }

// Gives each test its own manager, so lists and counters start fresh. The key-value store and the
// session's profile are not part of `arm`; what a test needs from them is set up here or in the
// test itself.
class ActivityRecordManagerTest : public testing::DataDirTest {
 protected:
  void SetUp() override {
    testing::DataDirTest::SetUp();
    engine::KeyValueStore::Get().SetString("UserID", "1001");
    // The profile is static and outlives a test; without this reset, an account bound in one test
    // would still be bound in the next.
    ProfileApi::profileData = {};
  }
  ActivityRecordManager arm;
};

// "page_num" 2: after the first page the next one is 2, after the second 3, which is past the
// last; the caller asks while pageIndex <= maxPageNum. "page_num" 0 keeps both at 1.
TEST_F(ActivityRecordManagerTest, PagingAsksForTheLastPageOnceAndNoFurther) {
  ASSERT_EQ(arm.ParseUploadInfoList(Page(2, {Row("a")}), false), "");
  EXPECT_EQ(arm.pageIndex, 2);
  EXPECT_LE(arm.pageIndex, arm.maxPageNum);
  ASSERT_EQ(arm.ParseUploadInfoList(Page(2, {Row("b")}), true), "");
  EXPECT_EQ(arm.pageIndex, 3);
  EXPECT_GT(arm.pageIndex, arm.maxPageNum);
  EXPECT_EQ(arm.uploadItemList.size(), 2u);
  // A first page again starts anew.
  ASSERT_EQ(arm.ParseUploadInfoList(Page(0, {}), false), "");
  EXPECT_EQ(arm.pageIndex, 1);
  EXPECT_EQ(arm.maxPageNum, 0);
  EXPECT_TRUE(arm.uploadItemList.empty());
}

TEST_F(ActivityRecordManagerTest, HistoryMembersDefaultOrFailByKind) {
  json noExtras = Row("x");  // no TSS, score, hits or energies: listed with 0
  noExtras.erase("TSS");
  ASSERT_EQ(arm.ParseUploadInfoList(Page(3, {noExtras}), false), "");
  const UploadItemInfo& u = arm.uploadItemList.at(0);
  EXPECT_EQ(u.TSS, 0);
  EXPECT_EQ(u.total_score, 0);
  EXPECT_EQ(u.useElectric, 0);
  // Shows that the time went through 64 bits, as this number does not fit a 32-bit int.
  EXPECT_EQ(u.startTime, 1719824700000);
  EXPECT_FLOAT_EQ(u.elevation, 80.5f);

  struct Case {
    const char* what;
    std::function<void(json&)> edit;
  } cases[] = {
      {"IF missing", [](json& j) { j.erase("IF"); }},
      {"type real", [](json& j) { j["type"] = 12.5; }},
      {"uploadStatus a flag", [](json& j) { j["uploadStatus"] = true; }},
      {"name null", [](json& j) { j["name"] = nullptr; }},
      {"distance text", [](json& j) { j["distance"] = "12"; }},
  };
  for (const auto& c : cases) {
    ActivityRecordManager m;
    json bad = Row("bad");
    c.edit(bad);
    // The bad row stands between two good ones: "good" must be kept and "after" must not be
    // reached, so the single entry checked below proves that reading stops at the failure rather
    // than skipping it.
    EXPECT_NE(m.ParseUploadInfoList(Page(3, {Row("good"), bad, Row("after")}), false), "")
        << c.what;
    // The entry before the failing one stays; the page does not count.
    ASSERT_EQ(m.uploadItemList.size(), 1u) << c.what;
    EXPECT_EQ(m.pageIndex, 1) << c.what;
  }
}

// The text among the scores ends that list without failing the row: 3 and 4 are kept, and the 5
// behind it is dropped although it is an integer.
TEST_F(ActivityRecordManagerTest, RowingRowsTakeAFlagAndTheirScores) {
  json row = {{"key", "r1"},
              {"name", "Row"},
              {"distance", 2000},
              {"totalStroke", 200},
              {"calorie", 90},
              {"avgStroke", 24},
              {"time", 480},
              {"startTime", 1},
              {"type", 201},
              {"avgPower", 150},
              {"maxPower", 300},
              {"uploadStatus", true},
              {"scores", {3, 4, "x", 5}},
              {"evaluation", {{"is_show", 1}}}};
  ASSERT_EQ(arm.ParseUploadInfoListRower(Page(1, {row}), false), "");
  const auto& r = arm.uploadItemListRower.at(0);
  EXPECT_TRUE(r.uploadStatus);
  EXPECT_EQ(r.scores, (std::vector<int>{3, 4}));
  EXPECT_EQ(r.evaluation, 1);
  // The rowing parser moves the same counter as the riding one: with one page in all, 1 >= 1 takes
  // it to 2, past the last page.
  EXPECT_EQ(arm.pageIndex, 2);
  row["uploadStatus"] = 0;  // an integer is not a flag here
  EXPECT_NE(arm.ParseUploadInfoListRower(Page(1, {row}), false), "");
}

// Holds the members AddRecordDetail insists on and none of the optional ones. The extra braces
// around the event and the route make arrays of one object each, and `scores` uses json::array()
// because empty braces would give null.
json Detail() {
  return {
      {"key", "k1"},
      {"name", "Morning"},
      {"distance", 20000},
      {"elevation", 100},
      {"calorie", 400},
      {"type", 45},
      {"time", 3000},
      {"startTime", 5},
      {"TSS", 40},
      {"IF", 0.7},
      {"NP", 180},
      {"AP", 170},
      {"WKG", 2.5},
      {"uploadStatus", 0},
      {"completion_degree", 0},
      {"total_score", 0},
      {"cadence_hits", 0},
      {"rank", 2},
      {"score", 754.3},
      {"best_score", 700},
      {"best_rank", 1},
      {"explore_percent", 0},
      {"event_count", 0},
      {"scores", json::array()},
      {"events", {{{"eid", 9}, {"name", "Leg"}, {"rank", 1}, {"score", 10}, {"reach_status", 1}}}},
      {"riding_routes", {{{"lid", 3}, {"dir", true}, {"minDistance", 0}, {"maxDistance", 500}}}}};
}

TEST_F(ActivityRecordManagerTest, RecordDetailsByKeyWithOptionalParts) {
  ASSERT_EQ(arm.AddRecordDetail("k1", Detail()), "");
  // A reference into the map. Storing "k1" again further down assigns over this same element, so
  // the first score has to be checked before that.
  const RecordDetailInfo& d = arm.recordDetails.at("k1");
  EXPECT_FALSE(d.extraPk);
  EXPECT_EQ(d.Events.at(0).eid, 9);
  EXPECT_EQ(d.RidingRoutes.at(0).id, 3);
  EXPECT_FLOAT_EQ(d.Score, 754.3f);

  json pk = Detail();
  pk["score"] = 1;
  pk["extra_pk"] = {{"result", 1}};  // no rider list: a result without riders
  ASSERT_EQ(arm.AddRecordDetail("k1", pk), "");
  ASSERT_TRUE(arm.recordDetails.at("k1").extraPk);
  EXPECT_EQ(arm.recordDetails.at("k1").extraPk->result, 1);
  EXPECT_TRUE(arm.recordDetails.at("k1").extraPk->info.empty());
  EXPECT_FLOAT_EQ(arm.recordDetails.at("k1").Score, 1.0f);  // replaced

  // A required array is missing. "k2" is a new key, so the count of 0 also shows that the failed
  // read did not leave an empty entry behind.
  json bad = Detail();
  bad.erase("riding_routes");
  EXPECT_NE(arm.AddRecordDetail("k2", bad), "");
  EXPECT_EQ(arm.recordDetails.count("k2"), 0u);
}

TEST_F(ActivityRecordManagerTest, ABrokenProfileKeepsThePreviousOne) {
  json good = {{"uid", 1001},
               {"time", 10},
               {"cal", 1},
               {"distance", 2},
               {"user_name", "Rider"},
               {"auto_upload", true},
               {"strava", {{"status", 1}, {"external_addr", "https://x.test/a"}}}};
  ASSERT_EQ(arm.ParseUserProfile(good), "");
  json broken = good;
  broken["strava"] = "none";
  // The name is changed along with the broken link, so a reader that stored the profile piece by
  // piece would be caught with "Other" in it.
  broken["user_name"] = "Other";
  EXPECT_NE(arm.ParseUserProfile(broken), "");
  ASSERT_TRUE(arm.selfUserProfile());
  EXPECT_EQ(arm.selfUserProfile()->userName, "Rider");
  EXPECT_EQ(arm.selfUserProfile()->strava.status, 1);
}

// The summary goes in as dumped text, since the parser expects a JSON string in "mani" and parses
// it a second time.
json Queued(int type, json mani) { return {{"matchType", type}, {"mani", mani.dump()}}; }
// Has every number the queue parser requires but no name, so each case decides whether to add one.
json Summary() {
  return {{"totalDistance", 1500}, {"elevation", 3}, {"cal", 60}, {"time", 300},
          {"startRidingTime", 7},  {"TSS", 1},       {"IF", 0.5}};
}

TEST_F(ActivityRecordManagerTest, QueuedRidesAreNamedByTheirMode) {
  json named = Summary();
  named["name"] = "Ladder";
  struct Case {
    int type;
    bool withName;
    std::string name;
  } cases[] = {
      {2, false, "FREE RIDE"},       {8, false, "FREE RIDE"}, {4, false, "The Race"},
      {4, true, "Ladder"},           {3, false, ""},          {11, false, "Friend Ride-竞速"},
      {13, true, "WORKOUTS:Ladder"}, {14, false, "自由骑行"}, {17, false, "我的路线"},
      {17, true, "Ladder"},          {1, false, "WORKOUTS"},  {7, true, "WORKOUTS:Ladder"},
      {99, false, "Record"}};
  for (const auto& c : cases) {
    // Each successful call replaces the list, so the row at index 0 belongs to the case at hand.
    ASSERT_EQ(arm.ParseUnUploadInfoList({Queued(c.type, c.withName ? named : Summary())}), "")
        << c.type;
    const auto& u = arm.unUploadItemList.at(0);
    EXPECT_EQ(u.name, c.name) << c.type;
    EXPECT_EQ(u.type, -100);
    EXPECT_EQ(u.clientType, c.type);
    EXPECT_TRUE(u.key.empty());
    EXPECT_FLOAT_EQ(u.distance, 1500);
  }
  // A class ride without a name fails the whole list, which stays as it was.
  EXPECT_NE(arm.ParseUnUploadInfoList({Queued(2, Summary()), Queued(13, Summary())}), "");
  // The remaining row is the one that the table's last case left.
  EXPECT_EQ(arm.unUploadItemList.size(), 1u);
}

TEST_F(ActivityRecordManagerTest, QueueIndicatorAndVanishedFiles) {
  EXPECT_FALSE(arm.HaveNewUnUploadFile());  // empty folder, whatever is stored
  // Here 0 files and a stored 2 differ, yet an empty queue must not light the indicator.
  engine::KeyValueStore::Get().SetInt("ReUploadNum", 2);
  EXPECT_FALSE(arm.HaveNewUnUploadFile());
  for (const char* k : {"q1", "q2"})
    ASSERT_TRUE(RecordRetransmissionMan::AddOneRecordToRetransmission(MatchType::FreeRide, k,
                                                                      Summary().dump(), "", ""));
  // Two files against the stored 2: equal counts mean nothing new.
  EXPECT_FALSE(arm.HaveNewUnUploadFile());
  ASSERT_TRUE(RecordRetransmissionMan::AddOneRecordToRetransmission(MatchType::FreeRide, "q3",
                                                                    Summary().dump(), "", ""));
  EXPECT_TRUE(arm.HaveNewUnUploadFile());
  arm.SaveFileNum();
  EXPECT_FALSE(arm.HaveNewUnUploadFile());
  RecordRetransmissionMan::RmOneRecordRetransmission("q3");
  // The count fell to 2 while 3 is stored. The indicator asks for a difference, not for growth, so
  // a removed file lights it too.
  EXPECT_TRUE(arm.HaveNewUnUploadFile());

  std::vector<json> files;
  ASSERT_EQ(arm.ReadQueueFiles(files), "");
  EXPECT_EQ(files.size(), 2u);
  // A file that cannot be parsed fails the reading.
  std::ofstream(RecordRetransmissionMan::GetFileFullName("broken")) << "{not json";
  EXPECT_NE(arm.ReadQueueFiles(files), "");
  // Still the two values of the first reading, because a failed one does not touch the output
  // list.
  EXPECT_EQ(files.size(), 2u);
}

TEST_F(ActivityRecordManagerTest, MerachFirstRecordKeysPerUser) {
  bool merach = true;
  // The hook is static but captures a local by reference, so it has to be cleared before the test
  // ends; otherwise a later test could call it with `merach` gone.
  ActivityRecordManager::hooks.merachDeviceConnected = [&] { return merach; };
  arm.SaveMerachFirstRecord("first");
  arm.SaveMerachFirstRecord("second");
  // The suffix comes from the root's user info and not from the "UserID" stored in SetUp, which is
  // why it is 0 and not 1001.
  EXPECT_EQ(engine::KeyValueStore::Get().GetString("merachDeviceRecord0"),
            "second");  // no root: user 0
  EXPECT_TRUE(arm.HasMerachFirstRecord());
  EXPECT_TRUE(arm.ShowMerachAccountAlert());
  arm.clearMerachFirstRecord();
  EXPECT_FALSE(arm.HasMerachFirstRecord());
  // Clearing the record settles the alert as well, though SetMerachAlertNotShow was not called.
  EXPECT_FALSE(arm.ShowMerachAccountAlert());
  ProfileApi::profileData.selfUserProfile = api::UserProfile{};
  ProfileApi::profileData.selfUserProfile->merach.status = 1;  // bound: nothing kept
  arm.SaveMerachFirstRecord("third");
  EXPECT_FALSE(arm.HasMerachFirstRecord());
  merach = false;
  ActivityRecordManager::hooks = {};
}

TEST_F(ActivityRecordManagerTest, StartTimeAndModes) {
  std::tm t{};
  // Stands for 5 March 2024, 07:09 local time; -1 leaves it to mktime to find out about daylight
  // saving. mktime and StartTime both use the machine's own zone, so the expected text does not
  // depend on it.
  t.tm_year = 124, t.tm_mon = 2, t.tm_mday = 5, t.tm_hour = 7, t.tm_min = 9, t.tm_isdst = -1;
  int64_t ms = static_cast<int64_t>(std::mktime(&t)) * 1000;
  EXPECT_EQ(ActivityRecordManager::StartTime(ms), "03050709");
  EXPECT_TRUE(ActivityRecordManager::IsOfMode(45, MatchType::FitRoute));
  // 45 and 145 are the two codes of one mode, from the two columns that IsOfMode compares.
  EXPECT_TRUE(ActivityRecordManager::IsOfMode(145, MatchType::FitRoute));
  EXPECT_FALSE(ActivityRecordManager::IsOfMode(12, MatchType::FitRoute));
  EXPECT_TRUE(ActivityRecordManager::IsOfMode(201, MatchType::FreeRow));
}

// Record keys come from the server: they name a file only inside the rider's folder.
TEST_F(ActivityRecordManagerTest, RecordFileKeysStayInTheRidersFolder) {
  std::string ok = ActivityRecordManager::RecordFilePath("MATCH_1001-17-log.st");
  ASSERT_FALSE(ok.empty());
  // The suffix is appended and does not replace the ".st" that the key already ends in.
  EXPECT_EQ(fs::path(ok).filename().string(), "MATCH_1001-17-log.st.fit");
  // The folder is named after the user id that SetUp stored.
  EXPECT_EQ(fs::path(ok).parent_path().filename().string(), "1001");
  // "x..y" holds no separator but is refused all the same, as two dots in a row are enough. The
  // last key is built with its length, since a plain literal would end at the zero byte and test
  // only "a".
  for (const std::string& bad : std::vector<std::string>{"", "..", "../x", "a/b", "a\\b", "x..y",
                                                         "a\nb", std::string("a\0b", 3)})
    EXPECT_EQ(ActivityRecordManager::RecordFilePath(bad), "") << bad;
}

}  // namespace
}  // namespace quorin
