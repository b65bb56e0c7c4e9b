/*
 * Checks the camp store in two ways: on a bare TrainingCampManager for list parsing, lookup,
 * course JSON and dates, and through CampDetailTest for detail replies, which need a signed-in
 * user, a dictionary and a local HTTP server. The recurring theme is that a refused reply changes
 * nothing, so tests load a good state first and then compare it after a bad reply. Requests are
 * asynchronous, so these tests drain the queue or wait before looking at results.
 */
#include "events/camps/TrainingCampManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "events/camps/CampTestSupport.h"
#include "foundation/InfoConfirmAlert.h"
#include "net/api/ApiTestSupport.h"
#include "shell/I18N.h"

namespace quorin {
namespace {

using json = nlohmann::json;
using namespace camp_test;
using api_test::LocalHttpServer;

TEST(CampStore, ListRepliesReadTheGuardedDatesAndKeepTheListOnABadOne) {
  TrainingCampManager store;
  const auto* list = &store.CampEntranceInfoList;
  json noId = Camp(3, 1);
  noId.erase("tc_id");
  // Only start_at is removed, yet end_at and tc_id are expected as 0 too, because the guarded
  // group stops at its first failing key.
  json noStart = Camp(4, 2);
  noStart.erase("start_at");
  // Fails one key later than the camp above: start_at is read, end_at has the wrong type, and
  // tc_id after it stays 0.
  json badEnd = Camp(5, 3);
  badEnd["end_at"] = "soon";
  ASSERT_EQ(store.ParseEntranceData(json::array({Camp(1, 1, "A"), noId, noStart, badEnd})), "");
  ASSERT_EQ(store.CampEntranceInfoList.size(), 4u);
  EXPECT_EQ(&store.CampEntranceInfoList, list);
  struct Case {
    int32_t id;
    int64_t start, end;
    int32_t students, status;
  } cases[] = {{1, 1768046400, 1772424000, 35, 1}, {0, 1768046400, 1772424000, 35, 1}, {0, 0, 0, 35, 2},
               {0, 1768046400, 0, 35, 3}};
  for (size_t i = 0; i < 4; ++i) {
    const auto& c = *store.CampEntranceInfoList[i];
    EXPECT_EQ(c.tc_id, cases[i].id) << i;
    EXPECT_EQ(c.start_at, cases[i].start) << i;
    EXPECT_EQ(c.end_at, cases[i].end) << i;
    EXPECT_EQ(c.status, cases[i].status) << i;
  }
  // A camp without its name, or a status of another type: the reply is refused, the list stays.
  json noName = Camp(8, 1);
  // The name stands outside the guarded group, so its absence refuses the whole reply.
  noName.erase("name");
  json textStatus = Camp(9, 1);
  // A digit in a text is not converted to a number; types are strict.
  textStatus["status"] = "1";
  // The valid camp 7 comes first, which shows that camps read before the bad one do not reach the
  // store either.
  EXPECT_NE(store.ParseEntranceData(json::array({Camp(7, 1), noName})), "");
  EXPECT_NE(store.ParseEntranceData(json::array({textStatus})), "");
  EXPECT_NE(store.ParseEntranceData(json::object()), "");
  EXPECT_EQ(store.CampEntranceInfoList.size(), 4u);
  // An empty list is a valid reply and clears the four camps, whereas the refused replies above
  // kept them.
  EXPECT_EQ(store.ParseEntranceData(json::array()), "");
  EXPECT_TRUE(store.CampEntranceInfoList.empty());
}

TEST(CampStore, LookUpTakesTheFirstListedCamp) {
  TrainingCampManager store;
  // Duplicate ids are stored as they come; the lookup settles them by list order.
  ASSERT_EQ(store.ParseEntranceData(json::array({Camp(5, 1, "first"), Camp(5, 3, "second"), Camp(6, 1)})), "");
  ASSERT_NE(store.GetCampEntranceInfo(5), nullptr);
  EXPECT_EQ(store.GetCampEntranceInfo(5)->name, "first");
  EXPECT_EQ(store.GetCampEntranceInfo(99), nullptr);
}

class CampDetailTest : public api_test::ApiTest {
 protected:
  void SetUp() override {
    // The slot is installed before the base SetUp, and the store is fetched only after it, because
    // Instance() goes through GameController::manager.
    ManagerSlots::Install(TrainingCampManager::kSlot, "campManager", [] { return std::make_unique<TrainingCampManager>(); });
    ApiTest::SetUp();
    // ParseDetail copies these into the rider's own record, so the tests can tell them from names
    // in the reply.
    gc->userInfo.nickname = "Rider";
    gc->userInfo.avatar = "P50003";
    store = TrainingCampManager::Instance();
    I18N::manager->initFinish = true;
    // The three refusal texts differ from their keys, so finding "No plan" in the dialog proves
    // that the key was translated.
    I18N::manager->current_dict = json{{"reminder", "Reminder"},
                                       {"I see", "I see"},
                                       {"User is not in this camp", "You are not a student of this camp"},
                                       {"The training camp was not opened", "Not open yet"},
                                       {"You haven't got a training plan yet, please contact your coach.", "No plan"}};
  }
  void TearDown() override {
    // Undoes SetUp in reverse: the base goes first, then the slot is removed so that it does not
    // reach other tests.
    ApiTest::TearDown();
    ManagerSlots::Uninstall(TrainingCampManager::kSlot);
  }
  TrainingCampManager* store = nullptr;
};

TEST_F(CampDetailTest, ADetailReplyFillsTheOwnRecordsWeeksAndRanks) {
  json d = Detail();
  // All three flags are dropped; the reply must still be accepted, with each of them false.
  d.erase("start_video_play");
  d.erase("end_video_play");
  d.erase("is_finished");
  d["schedule"][0]["days"][1].erase("date");
  // A week with empty lists is valid. The keys "workouts" and "days" have to be present, but need
  // no entries.
  d["schedule"].push_back(Week("Week 3", 1, json::array(), json::array()));
  ASSERT_EQ(store->ParseDetail(d, 12), "");
  const CampUserInfo& u = *store->selfCampUserInfo;
  EXPECT_EQ(u.uid, 7u);
  EXPECT_EQ(u.nikname, "Rider");
  EXPECT_EQ(u.avatar, "P50003");
  EXPECT_EQ(u.stu_sn, "QX0042");
  EXPECT_EQ(u.coachName, "Coach Lin");
  EXPECT_EQ(u.coachIntro, "Ten years of spinning");
  EXPECT_FALSE(u.animState.start_video_play || u.animState.end_video_play || u.animState.is_finished);
  ASSERT_EQ(store->CampScheduleList.size(), 3u);
  EXPECT_EQ(store->CampScheduleList[0].dayList.size(), 2u);
  EXPECT_EQ(store->CampScheduleList[0].dayList[1].date, 0);  // no date, still a day of the week
  EXPECT_TRUE(store->CampScheduleList[2].workoutList.empty());
  for (const auto& w : store->CampScheduleList)
    for (const auto& c : w.workoutList) EXPECT_EQ(c.tc_id, 12);
  EXPECT_EQ(store->CampScheduleList[1].workoutList[0].duration, 59);
  EXPECT_FLOAT_EQ(store->CampScheduleList[0].workoutList[0].cal, 12.34f);
  ASSERT_EQ(store->CampRankList.size(), 2u);
  EXPECT_EQ(store->CampRankList[0].name, "Ann");
  const CampRankInfo& own = *store->selfCampRankInfo;
  // The uid and name come from the signed-in user, while the rank and duration below come from the
  // summary.
  EXPECT_EQ(own.uid, 7);
  EXPECT_EQ(own.name, "Rider");
  EXPECT_EQ(own.rank, 2);
  EXPECT_DOUBLE_EQ(own.duration, 3725.456);
  // The animation flags form a guarded group: a flag of another type ends it there.
  d["start_video_play"] = true;
  // The number 1 is not a boolean, so reading stops here: start_video_play is kept as true and
  // is_finished stays false although the reply says true.
  d["end_video_play"] = 1;
  d["is_finished"] = true;
  ASSERT_EQ(store->ParseDetail(d, 12), "");
  EXPECT_TRUE(store->selfCampUserInfo->animState.start_video_play);
  EXPECT_FALSE(store->selfCampUserInfo->animState.is_finished);
}

TEST_F(CampDetailTest, AReplyFailingPartWayLeavesThePreviousCampWhole) {
  ASSERT_EQ(store->ParseDetail(Detail(), 12), "");
  const auto* weeks = &store->CampScheduleList;
  // Keeping the pointers lets the loop check that the very same records are still in place, not
  // just equal ones.
  CampUserPtr user = store->selfCampUserInfo;
  CampRankPtr own = store->selfCampRankInfo;
  struct Case {
    const char* what;
    // Each case damages another depth of the reply. The score of 5000000000 does not fit 32 bits
    // and fails in the summary, after the weeks and ranks have been read.
    std::function<void(json&)> spoil;
  } cases[] = {
      {"a course without its class", [](json& d) { d["schedule"][1]["workouts"][1].erase("wid"); }},
      {"a day's weekday as text", [](json& d) { d["schedule"][0]["days"][0]["week"] = "Sat"; }},
      {"no coach", [](json& d) { d["abstract"].erase("coach"); }},
      {"a rank row without its name", [](json& d) { d["ranks"][1].erase("name"); }},
      {"no summary", [](json& d) { d.erase("summary"); }},
      {"a score too large", [](json& d) { d["summary"]["score"] = 5000000000LL; }},
  };
  for (const auto& c : cases) {
    json d = Detail();
    // These two changes are valid and would show up in the store if anything were taken over
    // before the damaged part is found.
    d["schedule"][0]["title"] = "Changed";
    d["ranks"].push_back(Rank(3, 9, "Bo", 10));
    c.spoil(d);
    // Camp 13 is requested where 12 is stored, so a course taken from the refused reply would also
    // give itself away by its tc_id.
    EXPECT_NE(store->ParseDetail(d, 13), "") << c.what;
    EXPECT_EQ(&store->CampScheduleList, weeks) << c.what;
    ASSERT_EQ(store->CampScheduleList.size(), 2u) << c.what;
    EXPECT_EQ(store->CampScheduleList[0].title, "Week 1") << c.what;
    EXPECT_EQ(store->CampScheduleList[0].workoutList[0].tc_id, 12) << c.what;
    EXPECT_EQ(store->CampRankList.size(), 2u) << c.what;
    EXPECT_EQ(store->selfCampUserInfo, user) << c.what;
    EXPECT_EQ(store->selfCampRankInfo, own) << c.what;
  }
}

TEST_F(CampDetailTest, RefusalsShowTheirDialogAndConfirmingRunsFail) {
  struct Case {
    int code;
    const char* shown;  // "" : no dialog
  } cases[] = {{422, "Not open yet"}, {423, "You are not a student of this camp"}, {424, "No plan"}, {500, ""}};
  for (const auto& c : cases) {
    api.Route("GET", "/api/v2/match/trainingCamps/31", [code = c.code](const auto&) {
      return LocalHttpServer::Reply::Json(json{{"code", code}, {"data", nullptr}}.dump());
    });
    int succeeded = 0, failed = 0;
    // Hidden at the start of each pass, so a dialog seen later belongs to this code and not to the
    // one before.
    gc->infoConfirmAlert->gameObject()->SetActive(false);
    store->GetDetailData(31, [&] { ++succeeded; }, [&] { ++failed; });
    // Checked before draining, while the request is still under way.
    EXPECT_TRUE(Overlay()) << c.code;
    ASSERT_TRUE(Drain());
    loop().RunFrames(2);
    EXPECT_FALSE(Overlay()) << c.code;
    EXPECT_EQ(succeeded, 0);
    const bool shown = gc->infoConfirmAlert->gameObject()->activeSelf();
    EXPECT_EQ(shown, *c.shown != '\0') << c.code;
    EXPECT_EQ(failed, 0) << "fail runs only once the rider confirms";
    // Code 500 has no dialog text, so there is nothing to confirm and fail stays uncalled.
    if (!shown) continue;
    EXPECT_EQ(gc->infoConfirmAlert->contentText->text, c.shown);
    EXPECT_EQ(gc->infoConfirmAlert->titleText->text, "Reminder");
    // The dialog is of the Single type: confirming is the only button offered.
    EXPECT_FALSE(gc->infoConfirmAlert->cancelBtn->gameObject()->activeSelf());
    gc->infoConfirmAlert->confirmBtn->Press();
    EXPECT_EQ(failed, 1) << c.code;
  }
}

TEST_F(CampDetailTest, ADetailReplyIsReadForTheRequestedCamp) {
  ReplyData("GET", "/api/v2/match/trainingCamps/31", Detail());
  int succeeded = 0;
  store->GetDetailData(31, [&] { ++succeeded; }, nullptr);
  ASSERT_TRUE(Wait([&] { return succeeded == 1; }));
  // The reply is the same sample that other tests parse as camp 12; 31 can only come from the
  // requested id.
  EXPECT_EQ(store->CampScheduleList[1].workoutList[1].tc_id, 31);
  EXPECT_EQ(api.RequestsTo("/api/v2/match/trainingCamps/31")[0].Header("Authorization"), "api-token");
  // A reply that cannot be read: nothing to the rider, nothing called, the camp kept.
  json bad = Detail();
  // The ranks are read after the schedule, so this reply fails with its weeks already parsed.
  bad.erase("ranks");
  ReplyData("GET", "/api/v2/match/trainingCamps/32", bad);
  int failed = 0;
  store->GetDetailData(32, [&] { ++succeeded; }, [&] { ++failed; });
  ASSERT_TRUE(Drain());
  loop().RunFrames(2);
  EXPECT_EQ(succeeded, 1);
  EXPECT_EQ(failed, 0);
  // Still 31 after the reply for camp 32, so the earlier camp was kept.
  EXPECT_EQ(store->CampScheduleList[1].workoutList[1].tc_id, 31);
}

TEST(CampStore, CoursesRoundTripThroughTheirJsonForm) {
  // The values are distinct, and 12.5 is exact in binary, so the comparison is not disturbed by
  // rounding.
  CampWorkoutInfo c{"Hills", 66, 601, 4, 1830, 12.5f, 2, 12};
  auto back = CampWorkoutInfo::FromJson(c.ToJson());
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, c);
  json j = c.ToJson();
  // One key less is enough for nullopt; there is no fallback to a default.
  j.erase("index");
  EXPECT_FALSE(CampWorkoutInfo::FromJson(j).has_value());
  EXPECT_FALSE(CampWorkoutInfo::FromJson(json("text")).has_value());
}

// Camp dates follow the zone rules of their own date (summer time included).
TEST(CampStore, DatesUseTheZoneRulesOfTheirOwnDate) {
  const char* before = std::getenv("TZ");
  // Copied at once, because the pointer from getenv may no longer be valid after setenv.
  std::string saved = before ? before : "";
  setenv("TZ", "Europe/Berlin", 1);
  // Makes the C library take up the changed TZ; the same is needed after restoring it.
  tzset();
  // The instant is 00:30 UTC on 1 July. Applying the winter offset of one hour would give 01:30
  // instead of 02:30.
  EXPECT_EQ(CampDate(1782865800, "yyyy.MM.dd HH:mm"), "2026.07.01 02:30");  // summer: UTC+2
  EXPECT_EQ(CampDate(1768046400, "yyyy.MM.dd HH:mm"), "2026.01.10 13:00");  // winter: UTC+1
  EXPECT_EQ(CampDate(1768046400, "yyyy年MM月dd日"), "2026年01月10日");
  EXPECT_EQ(CampDayOfMonth(1782865800), 1);
  // An unset variable is removed again instead of being set to an empty text, so later tests in
  // this process see the zone they started with.
  if (before) setenv("TZ", saved.c_str(), 1);
  else unsetenv("TZ");
  tzset();
}

}  // namespace
}  // namespace quorin
