// The activity store against the local campaign server and against canned replies: the stage
// from the server clock, enrolment only on code 200, the reward-record pages, draws that answer
// "no prize" apart from a failure, unreadable replies answering false or null, and the
// broadcast queue.
#include "rewards/activity/UserActivityMan.h"

#include <gtest/gtest.h>

#include "net/http/HttpTestSupport.h"
#include "local/servers/CampaignServer.h"

namespace quorin {
namespace {

using json = nlohmann::json;
using Reply = quorin::testing::LocalHttpServer::Reply;
using CS = quorin::testing::CampaignServer;

// Runs the store against a CampaignServer on the local HTTP server, with a fixed token and a clock
// that the tests set by hand.
class UserActivityManTest : public http_test::HttpTest {
 protected:
  void SetUp() override {
    // The base comes first, since the campaign server is then built on its `api`.
    HttpTest::SetUp();
    campaigns = std::make_unique<CS>(api, [](const std::string& t) { return t == "rider-token"; });
    UserActivityMan::hooks.token = [] { return std::string("rider-token"); };
    // Reads nowMs at each call, so a test moves the server clock simply by assigning to it.
    UserActivityMan::hooks.serverTimeMs = [this] { return nowMs; };
    nowMs = static_cast<int64_t>(std::time(nullptr)) * 1000;
  }
  void TearDown() override {
    // The hooks are static and outlive this fixture; left in place, the clock hook would point to
    // a destroyed object in the next test.
    UserActivityMan::hooks = {};
    // The server's handlers reach into the stand-in: no request may still be in one when it goes.
    api.Stop();
    campaigns.reset();
    HttpTest::TearDown();
  }
  // Serves a fixed body for one route, for replies that the campaign server would not give. The
  // handler copies the body, so it may outlive the argument.
  void Canned(const std::string& method, const std::string& path, std::string body) {
    api.Route(method, path, [body](const auto&) { return Reply::Json(body); });
  }
  std::unique_ptr<CS> campaigns;
  UserActivityMan uam;
  int64_t nowMs = 0;
};

TEST_F(UserActivityManTest, ListsDetailAndEnrolment) {
  ASSERT_EQ(Await(uam.RequestActivityBannerData()), true);
  ASSERT_EQ(uam.bannerItemList.size(), 2u);
  EXPECT_EQ(uam.bannerItemList[1].status, 1);
  EXPECT_TRUE(uam.bannerItemList[1].ended);
  ASSERT_EQ(Await(uam.RequestActivityList()), true);
  ASSERT_EQ(uam.activityItemList.size(), 2u);
  EXPECT_EQ(uam.activityItemList[0].name, "Spring Festival");

  auto info = Await(uam.RequestActivityInfo(CS::kActivity));
  // Two layers: the outer optional comes from Await, the inner one is the store's own answer.
  ASSERT_TRUE(info && *info);
  EXPECT_EQ((*info)->info.status, -1);
  EXPECT_EQ((*info)->info.stage, 1);
  ASSERT_TRUE((*info)->awards);
  EXPECT_EQ((*info)->awards->size(), 2u);
  // The ended activity: the server says stage 1, the clock says 2.
  auto ended = Await(uam.RequestActivityInfo(CS::kEndedActivity));
  ASSERT_TRUE(ended && *ended);
  EXPECT_EQ((*ended)->info.stage, 2);

  // One second before the end is still running; the end itself is not.
  Await(uam.RequestActivityInfo(CS::kActivity));
  const int64_t end = uam.activityInfo.info.end_at;
  // The last millisecond of second end - 1. With end 100 this is 99999 ms, which divides down to
  // 99 and is below the end; the next step, 100000 ms, gives 100 and is not.
  nowMs = (end - 1) * 1000 + 999;
  EXPECT_EQ((*Await(uam.RequestActivityInfo(CS::kActivity)))->info.stage, 1);
  nowMs = end * 1000;
  EXPECT_EQ((*Await(uam.RequestActivityInfo(CS::kActivity)))->info.stage, 2);

  ASSERT_EQ(Await(uam.RequestJoinActivity(CS::kActivity)), true);
  EXPECT_EQ(uam.activityInfo.info.status, 0);
  EXPECT_TRUE(campaigns->Snapshot().enrolled);
  // Another code than 200 (the ended activity refuses) is a failure and changes nothing.
  uam.activityInfo.info.status = -1;
  // The status was put back to -1 by hand, so an unwanted write of 0 would show in the next check.
  EXPECT_EQ(Await(uam.RequestJoinActivity(CS::kEndedActivity)), false);
  EXPECT_EQ(uam.activityInfo.info.status, -1);
  // 201 would be a success in plain HTTP terms, but the store takes 200 only.
  Canned("POST", "/api/v2/match/activity/77/enroll", R"({"code":201,"data":{}})");
  EXPECT_EQ(Await(uam.RequestJoinActivity(77)), false);
  EXPECT_EQ(uam.activityInfo.info.status, -1);
}

TEST_F(UserActivityManTest, UnreadableRepliesAnswerFalseOrNullAndEmptyTheStore) {
  Canned("GET", "/api/v2/match/activity/banner", R"({"code":200,"data":[{"actid":"one"}]})");
  // A seeded entry, so that the empty list afterwards proves a reset and not merely that nothing
  // was added.
  uam.bannerItemList.push_back({});
  EXPECT_EQ(Await(uam.RequestActivityBannerData()), false);
  EXPECT_TRUE(uam.bannerItemList.empty());
  Canned("GET", "/api/v2/match/activity/list", R"({"code":200,"data":{"not":"a list"}})");
  EXPECT_EQ(Await(uam.RequestActivityList()), false);
  Canned("GET", "/api/v2/match/activity/5", R"({"code":200,"data":{"info":{"end_at":"soon"}}})");
  auto detail = Await(uam.RequestActivityInfo(5));
  ASSERT_TRUE(detail);
  EXPECT_FALSE(*detail);
  // Still the default: the detail was reset before the request and the unreadable one was never
  // stored.
  EXPECT_EQ(uam.activityInfo.info.actid, 0);
  // The wrong type sits two levels down, at "tasks" inside a group, and still has to fail the
  // whole reply.
  Canned("GET", "/api/v2/match/activity/5/mission", R"({"code":200,"data":{"groups":[{"tasks":7}]}})");
  EXPECT_EQ(Await(uam.RequestTaskCenterInfo(5)), false);
  EXPECT_TRUE(uam.taskCenterInfo.groups.empty());
  // Draws: no prize is a record, unreadable data and other codes are null.
  struct Case {
    const char* what;
    std::string body;
    bool present;
  } cases[] = {
      {"no prize", R"({"code":200,"data":{"win":0}})", true},
      {"unreadable data", R"({"code":200,"data":{"win":"yes","award":7}})", false},
      {"no data", R"({"code":200})", false},
      {"another code", R"({"code":500,"error":"busy"})", false},
      {"not json", "<html>", false},
  };
  // Both routes get the same bodies. The unreadable one carries two errors because the reward
  // reader does not look at "win" and fails on the award alone. {"win":0} is present for both, as
  // a missing award is allowed.
  for (const auto& c : cases) {
    Canned("POST", "/api/v2/match/activity/5/luckdraw", c.body);
    auto r = Await(uam.RequestLottery(5, 0));
    ASSERT_TRUE(r) << c.what;
    EXPECT_EQ(r->has_value(), c.present) << c.what;
    Canned("POST", "/api/v2/match/activity/5/draw", c.body);
    auto t = Await(uam.RequestReceiveReward(5, 1, 2, 3));
    ASSERT_TRUE(t) << c.what;
    EXPECT_EQ(t->has_value(), c.present) << c.what;
  }
  auto sent = api.LastRequest("/api/v2/match/activity/5/draw");
  ASSERT_TRUE(sent);
  // Compared as text, so the order of the keys counts too.
  EXPECT_EQ(sent->body, R"({"tgid":1,"tid":2,"index":3})");
}

// A rider whose rides did both weeks' tasks (four workouts, a free ride, then a climb of 520 m).
TEST_F(UserActivityManTest, MissionsRewardAndDrawsChangeTheGroups) {
  campaigns->Edit([](CS::State& s) { s.enrolled = true; });
  // Four equal rides; with the two added below the rider has six.
  std::vector<nlohmann::json> rides(4, {{"type", 15}, {"elevation", 30}});
  rides.push_back({{"type", 12}, {"elevation", 5}});
  rides.push_back({{"type", 15}, {"elevation", 520}});
  campaigns->SetRides([rides](uint32_t) { return rides; });
  ASSERT_EQ(Await(uam.RequestTaskCenterInfo(CS::kActivity)), true);
  ASSERT_EQ(uam.taskCenterInfo.groups.size(), 2u);
  // A reference into the store's groups, good only until the task centre is requested again. The
  // checks at the end of the test therefore index the store afresh.
  const GroupInfo& one = uam.taskCenterInfo.groups[0];
  ASSERT_EQ(one.tasks.size(), 2u);
  EXPECT_EQ(one.tasks[0].jump.page, 4);
  EXPECT_EQ(one.tasks[0].jump.p4, CS::kFreeRideLine);
  EXPECT_EQ(uam.taskCenterInfo.groups[1].pre_cond->tgid, CS::kGroupOne);
  ASSERT_TRUE(uam.taskCenterInfo.progress);
  EXPECT_EQ(uam.taskCenterInfo.progress->status, 1);

  auto reward = Await(uam.RequestReceiveReward(CS::kActivity, CS::kGroupOne, CS::kRewardTask, 2));
  ASSERT_TRUE(reward && *reward);
  EXPECT_EQ((*reward)->award.type, "equipment");
  auto draw = Await(uam.RequestLottery(CS::kActivity, 0));
  ASSERT_TRUE(draw && *draw);
  EXPECT_EQ((*draw)->win, 1);
  EXPECT_EQ((*draw)->award.name, "Smart Trainer");
  // Group 0 must be sent as a number and not left out.
  EXPECT_EQ(api.LastRequest("/api/v2/match/activity/9001/luckdraw")->body, R"({"tgid":0})");
  // The draw and the reward leave the held groups alone, so their new status 2 is seen only after
  // this second fetch.
  ASSERT_EQ(Await(uam.RequestTaskCenterInfo(CS::kActivity)), true);
  EXPECT_EQ(uam.taskCenterInfo.groups[0].tasks[1].status, 2);
  EXPECT_EQ(uam.taskCenterInfo.progress->status, 2);
}

TEST_F(UserActivityManTest, RecordPagesAreFetchedAgainWhenPartlyFilled) {
  campaigns->AddRecords(45);
  // One row per request: records held before, page expected in the query, records held after. The
  // last row asks for page 3 again (45 / 20 + 1 = 3), drops records 41 to 45 and gets the same
  // five back.
  struct Step {
    size_t held;
    int page;
    size_t after;
  } steps[] = {{0, 1, 20}, {20, 2, 40}, {40, 3, 45}, {45, 3, 45}};
  for (const auto& s : steps) {
    // The list is carried from row to row, so each row must start where the one before ended.
    ASSERT_EQ(uam.rewardRecordItemList.size(), s.held);
    auto list = Await(uam.RequestReceiveRewardList(CS::kActivity));
    ASSERT_TRUE(list && *list) << s.page;
    auto sent = api.LastRequest("/api/v2/match/activity/awards");
    EXPECT_EQ(sent->query, "page=" + std::to_string(s.page) + "&size=20");
    EXPECT_EQ(uam.rewardRecordItemList.size(), s.after);
  }
  // The newest record leads; no record appears twice.
  EXPECT_EQ(uam.rewardRecordItemList.front().name, "Prize 45");
  // Records run from 45 down to 1. If the refetched page had been appended without the trim, the
  // size would be 50.
  EXPECT_EQ(uam.rewardRecordItemList.back().name, "Prize 1");
  // 25 held asks for page 2 again and replaces records 21 to 25.
  uam.rewardRecordItemList.resize(25);
  Await(uam.RequestReceiveRewardList(0));
  EXPECT_EQ(api.LastRequest("/api/v2/match/activity/awards")->query, "page=2&size=20");
  EXPECT_EQ(uam.rewardRecordItemList.size(), 40u);
  // Index 20 is the first record of page 2: 45 - 20 = 25. The size is 40 because 20 were kept and
  // a full page of 20 was added.
  EXPECT_EQ(uam.rewardRecordItemList[20].name, "Prize 25");
  // A failure answers null and keeps the list; ClearData starts again at page 1.
  api.FailNext("/api/v2/match/activity/awards", Reply::Status(500));
  auto failed = Await(uam.RequestReceiveRewardList(0));
  ASSERT_TRUE(failed);
  EXPECT_FALSE(*failed);
  EXPECT_EQ(uam.rewardRecordItemList.size(), 40u);
  uam.ClearData();
  EXPECT_TRUE(uam.rewardRecordItemList.empty());
}

TEST_F(UserActivityManTest, BroadcastsCallExactlyOneCallback) {
  // Counts the calls of both callbacks. The counters are locals captured by reference, so the
  // request has to finish before the lambda returns.
  auto run = [&](int actid) {
    int ok = 0, ko = 0;
    uam.RequestBroadcastData([&] { ++ok; }, [&] { ++ko; }, actid);
    Wait([&] { return ok + ko > 0; });
    // Two more frames give a wrong second callback time to arrive; it would show as (1, 1).
    loop().RunFrames(2);
    return std::make_pair(ok, ko);
  };
  EXPECT_EQ(run(CS::kActivity), std::make_pair(1, 0));
  EXPECT_EQ(api.LastRequest("/api/v2/match/broadcasts/activity")->query, "actid=9001");
  ASSERT_EQ(uam.MsgCount(), 2);
  EXPECT_EQ(uam.GetAMsgFromQueue()->user_name, "Mira");
  EXPECT_EQ(uam.GetAMsgFromQueue()->user_name, "Oskar");
  // The third take finds the queue empty and must answer nullopt.
  EXPECT_FALSE(uam.GetAMsgFromQueue());
  // Three ways to fail: another code, a uid below the 32-bit range, and no data.
  for (const char* body : {R"({"code":500})", R"({"code":200,"data":[{"uid":-4}]})", R"({"code":200})"}) {
    api.FailNext("/api/v2/match/broadcasts/activity", Reply::Json(body));
    EXPECT_EQ(run(0), std::make_pair(0, 1)) << body;
  }
  // ClearData keeps the lists and the queue.
  ASSERT_EQ(Await(uam.RequestActivityList()), true);
  // Fills the queue again, which the takes above had emptied, so that the count of 2 at the end
  // shows that ClearData kept it.
  run(0);
  uam.currentActivityId = 3;
  uam.toTaskCenterFromBanner = true;
  uam.ClearData();
  EXPECT_EQ(uam.currentActivityId, 0);
  EXPECT_FALSE(uam.toTaskCenterFromBanner);
  EXPECT_EQ(uam.activityItemList.size(), 2u);
  EXPECT_EQ(uam.MsgCount(), 2);
}

}  // namespace
}  // namespace quorin
