// Campaign activities as a rider meets them on the local services: a home banner opens the
// activity page, the rider enrols and goes on to the task centre, a task jumps to the free-ride
// page with its route, the tasks follow the rides the rider uploads, a task reward is collected
// (the pop-up's "use" turns a rower into a bicycle rider on the equipment page), the big prize is
// drawn once the rides met its conditions (pop-up, reload), what each account earned and drew
// is its own and kept across a restart, and an activity ride's record carries its competition
// id.
#include <gtest/gtest.h>

#include <optional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/text/Texts.h"
#include "local/LocalCampaigns.h"
#include "local/LocalHistory.h"
#include "local/servers/LocalStore.h"
#include "local/LocalRewards.h"
#include "local/LocalServices.h"
#include "app/RideScript.h"
#include "devices/bridge/BLEBridge.h"
#include "engine/MainLoop.h"
#include "engine/WebRequest.h"
#include "foundation/StringExtension.h"
#include "app/SignedInRider.h"
#include "settings/SettingsMessages.h"
#include "engine/render/Renderer.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Tween.h"
#include "home/HomeMessages.h"
#include "home/HomepageUI.h"
#include "net/pictures/PictureHolder.h"
#include "rewards/activity/ActivityBanner.h"
#include "rewards/activity/ActivityKit.h"
#include "rewards/activity/ActivityMan.h"
#include "rewards/activity/ActivityRewardRecord.h"
#include "rewards/activity/UserActivityMan.h"
#include "rewards/activity/UserActivityUI.h"
#include "rewards/equip/EquipUI.h"
#include "rewards/sponsor/AdManager.h"
#include "rewards/sponsor/AdSpaceManager.h"
#include "ride/hud/GameLoadingUI.h"
#include "rewards/tasks/UserTaskCenterUI.h"
#include "rooms/quickplay/QuickPlayManager.h"
#include "shell/GameController.h"
#include "shell/SceneFlow.h"
#include "shell/UIManager.h"
#include "local/LocalWorkouts.h"
#include "events/pages/MatchDetailUI.h"
#include "events/store/EventManager.h"
#include "foundation/WarningAlert.h"
#include "series/pages/SeriesUI.h"
#include "services/SystemCopyBuffer.h"
#include "workouts/library/WorkoutCatalogPanel.h"
#include "workouts/library/WorkoutDetailPanel.h"
#include "workouts/model/TrainingMan.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include <cmath>
#include "workouts/library/WorkoutUI.h"
#include "testing/TempDataDir.h"

namespace quorin::app {
namespace {

using CS = testing::CampaignServer;
namespace K = ActivityKit;
using json = nlohmann::json;

// A request to the local services as the signed-in rider sends it (its token), answered within
// 10 s; its reply's JSON (null when there was none).
json Ask(LocalServices& services, const std::string& method, const std::string& path, const json& body = nullptr) {
  engine::WebRequest::Request req;
  req.url = services.ApiBaseUrl() + path;
  req.method = method;
  if (!body.is_null()) req.body = body.dump();
  req.headers = {{"Authorization", GameController::manager->serverToken}};
  std::optional<engine::WebRequest::Response> got;
  engine::WebRequest::Send(req, [&](const engine::WebRequest::Response& r) { got = r; });
  EXPECT_TRUE(engine::MainLoop::Get().RunUntil([&] { return got.has_value(); }, 10)) << path;
  return got ? json::parse(got->body, nullptr, false) : json();
}

// Rides uploaded as the app uploads a ride's summary: `workouts` workouts of 8 km, then a free
// ride when `freeRide`, then `climbs` rides climbing 520 m each.
void Upload(LocalServices& services, int workouts, bool freeRide, int climbs = 0) {
  std::vector<json> rides(static_cast<size_t>(workouts), {{"type", 15}, {"totalDistance", 8000}, {"time", 1200}, {"elevation", 30}});
  if (freeRide) rides.push_back({{"type", 12}, {"totalDistance", 5000}, {"time", 900}, {"elevation", 10}});
  for (int i = 0; i < climbs; ++i) rides.push_back({{"type", 15}, {"totalDistance", 30000}, {"time", 5400}, {"elevation", 520}});
  for (const json& ride : rides) {
    const json reply = Ask(services, "POST", "/api/v2/riding/record", ride);
    EXPECT_EQ(reply.value("code", 0), 200) << reply.dump();
  }
}

// The activity's mission answer for the signed-in rider: each task's count and status, each
// group's status, then the grand prize's ("11:1/1 12:5/1 501:1 | 21:0/0 502:0 | 0:0"); "-" when
// it is not answered.
std::string Progress(LocalServices& services) {
  const json m = Ask(services, "GET", "/api/v2/match/activity/" + std::to_string(CS::kActivity) + "/mission");
  if (!m.is_object() || m.value("code", 0) != 200) return "-";
  std::string out;
  for (const json& g : m["data"]["groups"]) {
    for (const json& t : g["tasks"])
      out += std::to_string(t.value("tid", 0)) + ":" + std::to_string(t.value("num", 0)) + "/" +
             std::to_string(t.value("status", 9)) + " ";
    out += std::to_string(g.value("tgid", 0)) + ":" + std::to_string(g.value("status", 9)) + " | ";
  }
  return out + "0:" + std::to_string(m["data"]["progress"].value("status", 9));
}

class CampaignsAppTest : public testing::DataDirTest {
 protected:
  void SetUp() override {
    DataDirTest::SetUp();
    std::string error;
    ASSERT_TRUE(services.Start(&error)) << error;
  }
  void TearDown() override {
    engine::MainLoop::Reset();
    // A task's equipment opened from the task centre leaves the equipment page's way back to
    // it set until that page is left; the next test's app starts without it.
    EquipUI::toEquipFromTaskCenter = false;
    DataDirTest::TearDown();
  }
  RideResult Run(const std::string& script, RideScriptOptions opt = {}) {
    std::string error;
    EXPECT_TRUE(RideScript::Parse(script, &opt.actions, &error)) << error;
    opt.printSeconds = false;
    opt.peers = false;
    opt.bots = false;
    std::ostringstream out;
    RideResult r = RideScript::Run(services, opt, out);
    EXPECT_TRUE(r.ok) << r.failedStep << ": " << r.error << "\n" << out.str();
    return r;
  }
  engine::MainLoop& loop() { return engine::MainLoop::Get(); }
  template <typename T>
  T* Row(engine::GameObject* container, int i) {
    return i < container->ChildCount() ? container->Child(i)->GetComponent<T>() : nullptr;
  }
  LocalServices services;
};

TEST_F(CampaignsAppTest, BannerEnrolTaskJumpRewardAndDraw) {
  ASSERT_TRUE(Run("signin; connect").ok);
  auto* gc = GameController::manager;
  auto* home = HomepageUI::instance;
  ASSERT_NE(home, nullptr);
  auto* uam = UserActivityMan::Instance();
  ASSERT_NE(uam, nullptr);
  EXPECT_NE(ActivityMan::Instance(), nullptr);
  engine::GameObject* found = home->gameObject()->FindDeep("ActivityBannerContanier");
  ASSERT_NE(found, nullptr);
  auto* block = found->GetComponent<ActivityBannerContanier>();
  ASSERT_TRUE(loop().RunUntil([&] { return block->loads >= 1 && block->container->activeSelf(); }, 10));
  ASSERT_EQ(block->banner->mSize, 2);
  // The first banner's picture is the campaign's orange.
  auto* first = Row<ActivityBannerItem>(block->banner->bannerContainer, 0);
  ASSERT_TRUE(loop().RunUntil([&] { return PictureHolder::SpriteOf(first->coverImage) != nullptr; }, 10));
  auto px = PictureHolder::SpriteOf(first->coverImage)->texture->image().GetPixel(4, 4);
  EXPECT_EQ(px.r, CS::kBannerColours[0][0]);
  EXPECT_EQ(px.g, CS::kBannerColours[0][1]);
  EXPECT_EQ(px.b, CS::kBannerColours[0][2]);

  // A tap on the first banner opens the activity page of the running activity.
  block->banner->OnPointerDown();
  block->banner->OnPointerUp();
  ASSERT_TRUE(loop().RunUntil([&] {
    return UserActivityUI::instance && UserActivityUI::instance->titleText->text == "Ride into spring";
  }, 10));
  auto* page = UserActivityUI::instance;
  EXPECT_TRUE(UIManager::instance->IsPage(UIPageType::UserActivityUI));
  EXPECT_EQ(page->joinText->text, K::Text("UserActivityApplyNow"));
  ASSERT_TRUE(page->joinButton->Click());
  ASSERT_TRUE(loop().RunUntil([&] { return page->joinText->text == K::Text("UserActivityApplyAlready"); }, 10));
  EXPECT_TRUE(LocalCampaigns()->Snapshot().enrolled);
  // Enrolled: the same button goes on to the task centre and the activity page goes.
  page->joinButton->Click();
  ASSERT_TRUE(loop().RunUntil([&] { return UserTaskCenterUI::instance && UserTaskCenterUI::instance->loadsCompleted >= 1; }, 10));
  auto* centre = UserTaskCenterUI::instance;
  loop().RunFrames(2);
  EXPECT_EQ(UserActivityUI::instance, nullptr);
  EXPECT_EQ(centre->titleText->text, "Spring Festival");
  ASSERT_EQ(centre->rowContainer->ChildCount(), 2);

  // A reward icon's bubble, tapped as a rider taps: it stays for the icon's own tap and goes with
  // a tap beside the rows.
  auto* icon = Row<TaskChildItem>(centre->rowContainer, 0)->rewardIcon->gameObject();
  ASSERT_TRUE(engine::ui::EventSystem::Click(icon)) << engine::ui::EventSystem::WhyNotClickable(icon);
  loop().RunFrames(2);
  EXPECT_TRUE(centre->popAlert->activeSelf());
  engine::ui::EventSystem::ClickAt({30, 30});
  loop().RunFrames(2);
  EXPECT_FALSE(centre->popAlert->activeSelf());
  EXPECT_EQ(centre->popIndex, -1);

  // The free-ride task opens the free-ride page on its route.
  std::string route;
  auto token = gc->tinyMsgHub.Subscribe<JumpToTargetFreeRideLine>([&](const JumpToTargetFreeRideLine& m) { route = m.id; });
  ASSERT_TRUE(Row<TaskChildItem>(centre->rowContainer, 0)->taskButton->Click());
  loop().RunFrames(2);
  EXPECT_TRUE(UIManager::instance->IsPage(UIPageType::FreeRide));
  EXPECT_EQ(route, CS::kFreeRideLine);
  gc->tinyMsgHub.Unsubscribe(token);
  UIManager::instance->HidePage(UIPageType::FreeRide);
  // Nothing ridden yet: no reward to collect and no prize to draw.
  EXPECT_FALSE(Row<TaskChildItem>(centre->rowContainer, 1)->collectButton->gameObject()->activeSelf());
  EXPECT_FALSE(centre->bigPrizeButton->IsInteractable());
  EXPECT_FALSE(centre->groupPrizeButton->IsInteractable());

  // Four workouts, a free ride and a ride climbing 520 m: back on the page (as from a page the
  // task centre opened), both weeks' tasks are done.
  Upload(services, 4, true, 1);
  const int reloads = centre->loadsCompleted;
  gc->tinyMsgHub.Publish(RefreshActivity{});
  ASSERT_TRUE(loop().RunUntil([&] { return centre->loadsCompleted > reloads; }, 10));
  EXPECT_EQ(Row<TaskChildItem>(centre->rowContainer, 1)->rateText->text, K::Text("UserActivityTaskRate", {5, 5}));
  EXPECT_TRUE(Row<TaskChildItem>(centre->rowContainer, 0)->collectButton->gameObject()->activeSelf());
  EXPECT_TRUE(centre->groupPrizeButton->IsInteractable());

  // Collecting the reward: the equipment pop-up, then the row is done after the reload.
  const int loads = centre->loadsCompleted;
  ASSERT_TRUE(Row<TaskChildItem>(centre->rowContainer, 1)->collectButton->Click());
  ASSERT_TRUE(loop().RunUntil([&] { return centre->loadsCompleted > loads; }, 10));
  auto* anim = centre->awardAnim;
  EXPECT_TRUE(anim->gameObject()->activeSelf());
  EXPECT_EQ(anim->awardText->text, "Festival Jersey");
  EXPECT_TRUE(anim->equipUseButton->gameObject()->activeSelf());
  EXPECT_FALSE(anim->acceptButton->gameObject()->activeSelf());
  EXPECT_TRUE(Row<TaskChildItem>(centre->rowContainer, 1)->doneMark->activeSelf());
  ASSERT_TRUE(anim->equipReceiveButton->Click());
  EXPECT_FALSE(anim->gameObject()->activeSelf());

  // The big prize: won, the pop-up of a draw, and the button reads complete after the reload.
  ASSERT_TRUE(centre->bigPrizeButton->IsInteractable());
  const int before = centre->loadsCompleted;
  ASSERT_TRUE(centre->bigPrizeButton->Click());
  ASSERT_TRUE(loop().RunUntil([&] { return centre->loadsCompleted > before; }, 10));
  EXPECT_TRUE(anim->gameObject()->activeSelf());
  EXPECT_EQ(anim->awardText->text, "Smart Trainer");
  EXPECT_EQ(anim->bottomTipText->text, K::Text("TaskCenterRewardAnimTip3"));
  // Its streaks come in waves from the left.
  loop().RunFrames(1);
  EXPECT_GE(anim->content->ChildCount(), static_cast<int>(anim->leftRects.size()));
  EXPECT_TRUE(anim->acceptButton->gameObject()->activeSelf());
  EXPECT_FALSE(centre->bigPrizeButton->IsInteractable());
  EXPECT_EQ(centre->bigPrizeText->text, K::Text("TaskCenterLotteryButtonComplete"));
  ASSERT_TRUE(anim->acceptButton->Click());
  // Both awards are in the rider's records.
  EXPECT_EQ(LocalCampaigns()->Snapshot().records.size(), 2u);

  // Opened from the activity page, the task centre's back shows that page again.
  centre->backButton->Click();  // the page goes with the tap
  ASSERT_TRUE(loop().RunUntil([&] { return UserActivityUI::instance != nullptr; }, 5));
  loop().RunFrames(2);
  EXPECT_EQ(UserTaskCenterUI::instance, nullptr);
  // The reward records on the activity page: the won prize first, its receipt with the QR code.
  auto* act = UserActivityUI::instance;
  ASSERT_TRUE(act->rewardRecordButton->Click());
  ASSERT_TRUE(loop().RunUntil([&] {
    return act->rewardRecord->gameObject()->activeSelf() && act->rewardRecord->container->ChildCount() == 2;
  }, 10));
  auto* won = Row<ActivityAwardRecordItem>(act->rewardRecord->container, 0);
  EXPECT_EQ(won->rewardName->text, "Smart Trainer");
  ASSERT_TRUE(won->receiveButton->Click());
  EXPECT_TRUE(act->rewardRecordDetail->gameObject()->activeSelf());
  EXPECT_EQ(act->rewardRecordDetail->titleText->text, "Smart Trainer");
  ASSERT_TRUE(loop().RunUntil([&] { return PictureHolder::SpriteOf(act->rewardRecordDetail->contactImage) != nullptr; }, 10));
  ASSERT_TRUE(act->rewardRecordDetail->closeButton->Click());
  ASSERT_TRUE(act->rewardRecord->closeButton->Click());
  // Home from the activity page clears the navigation state.
  UserActivityUI::instance->backButton->Click();
  loop().RunFrames(2);
  EXPECT_EQ(uam->currentActivityId, 0);
  EXPECT_TRUE(UIManager::instance->IsPage(UIPageType::HomePage));
  // Back home the banners are asked for again: the joined activity's opens its task centre.
  ASSERT_TRUE(loop().RunUntil([&] {
    return block->container->activeSelf() && !uam->bannerItemList.empty() && uam->bannerItemList[0].status == 1;
  }, 10));
  // Tapped as it stands on the first banner (it moves on by itself every three seconds).
  auto* carousel = block->banner;
  ASSERT_TRUE(loop().RunUntil([&] {
    return carousel->index == 0 && std::fabs(carousel->scrollbarValue - carousel->mTargetValue) < 0.01f;
  }, 10));
  block->banner->OnPointerDown();
  block->banner->OnPointerUp();
  ASSERT_TRUE(loop().RunUntil([&] { return UserTaskCenterUI::instance != nullptr; }, 10));
  EXPECT_TRUE(uam->toTaskCenterFromBanner);
  EXPECT_EQ(uam->currentActivityId, CS::kActivity);
}

// What an account earned and drew in the campaign is its own and kept: the local rider enrols,
// rides a free ride through the app and uploads the rest of both weeks' rides, collects the
// jersey and draws the grand prize; after a restart it finds its progress, its prizes and the
// grand prize drawn (not drawn again); a second account on the machine, whose ride before it
// enrolled does not count, starts from nothing.
class CampaignsKeptTest : public testing::DataDirTest {};

TEST_F(CampaignsKeptTest, EachAccountsProgressAndDrawsAreItsOwnAcrossARestart) {
  const std::string second = "second@quorin.test", password = "second-ride-2";
  const std::string activity = "/api/v2/match/activity/" + std::to_string(CS::kActivity);
  const json grandPrize = {{"tgid", CS::kGrandPrize}}, jersey = {{"tgid", CS::kGroupOne}, {"tid", CS::kRewardTask}, {"index", 2}};
  auto awards = [](LocalServices& services) {
    std::string names;
    const json page = Ask(services, "GET", "/api/v2/match/activity/awards?page=1&size=20");
    for (const json& a : page["data"]["awards"]) names += a.value("name", "") + ";";
    return names;
  };
  // Whether the activity list marks the running activity (not joined, or something waits there).
  auto marked = [](LocalServices& services) {
    const json list = Ask(services, "GET", "/api/v2/match/activity/list");
    for (const json& a : list["data"])
      if (a.value("actid", 0) == CS::kActivity) return a.value("has_hint", false);
    ADD_FAILURE() << "the activity is not listed";
    return false;
  };
  const std::string earned = "11:1/1 12:6/2 501:1 | 21:520/2 502:1 | 0:2";
  {
    SignedInRider rider;
    rider.services.KeepDatabase(true);
    ASSERT_NO_FATAL_FAILURE(rider.Start());
    LocalServices& services = rider.services;
    RideScriptOptions opt = rider.Script("signin; connect; freeride; start; ride 2; finish", kAlone);
    // Enrolled once signed in, before the ride: the ride counts.
    opt.afterAction = [&](size_t index) {
      if (index == 0) {
        EXPECT_EQ(Ask(services, "POST", activity + "/enroll").value("code", 0), 200);
      }
      return true;
    };
    ASSERT_NO_FATAL_FAILURE(rider.Ride(opt));
    ASSERT_TRUE(engine::MainLoop::Get().RunUntil(
        [&] { return !HistoryStandIns(services.Http())->Keys(services.RiderId()).empty(); }, 20));
    EXPECT_EQ(Progress(services), "11:1/1 12:1/0 501:0 | 21:0/0 502:0 | 0:0");
    // Not drawable yet: the draw wins nothing and is not spent.
    EXPECT_EQ(Ask(services, "POST", activity + "/luckdraw", grandPrize)["data"].value("win", 9), 0);
    Upload(services, 4, false, 1);
    EXPECT_EQ(Progress(services), "11:1/1 12:6/1 501:1 | 21:520/2 502:1 | 0:1");
    EXPECT_EQ(Ask(services, "POST", activity + "/draw", jersey).value("code", 0), 200);
    EXPECT_EQ(Ask(services, "POST", activity + "/luckdraw", grandPrize)["data"].value("win", 9), 1);
    EXPECT_EQ(Ask(services, "POST", activity + "/luckdraw", grandPrize)["data"].value("win", 9), 0);
    EXPECT_EQ(Ask(services, "POST", activity + "/draw", jersey).value("code", 0), 409);
    EXPECT_EQ(Progress(services), earned);
    EXPECT_EQ(awards(services), "Smart Trainer;Festival Jersey;");
    EXPECT_TRUE(marked(services));  // the badge and both weeks' prizes wait
    services.Accounts().AddAccount(second, StringExtension::ConvertToMD5(password), "Second Rider");
    EXPECT_TRUE(services.Unrouted().empty()) << services.Unrouted().front();
    engine::MainLoop::Reset();
  }
  {
    SignedInRider rider;
    rider.services.KeepDatabase(true);
    ASSERT_NO_FATAL_FAILURE(rider.SignIn("signin", kAlone));
    LocalServices& services = rider.services;
    EXPECT_EQ(Progress(services), earned);
    EXPECT_EQ(Ask(services, "POST", activity + "/luckdraw", grandPrize)["data"].value("win", 9), 0);
    EXPECT_EQ(awards(services), "Smart Trainer;Festival Jersey;");
    engine::MainLoop::Reset();
  }
  {
    SignedInRider rider;
    rider.services.KeepDatabase(true);
    ASSERT_NO_FATAL_FAILURE(rider.Start());
    LocalServices& services = rider.services;
    RideScriptOptions opt = rider.Script("signin", kAlone);
    opt.account = second;
    opt.password = password;
    ASSERT_NO_FATAL_FAILURE(rider.Ride(opt));
    ASSERT_NE(GameController::manager->userInfo.id, services.RiderId());
    EXPECT_EQ(Ask(services, "GET", activity)["data"]["info"].value("status", 9), -1);
    EXPECT_EQ(Progress(services), "-");
    EXPECT_EQ(awards(services), "");
    EXPECT_TRUE(marked(services));  // not joined yet
    Upload(services, 0, true);  // before the enrolment: it does not count
    EXPECT_EQ(Ask(services, "POST", activity + "/enroll").value("code", 0), 200);
    EXPECT_EQ(Progress(services), "11:0/0 12:0/0 501:0 | 21:0/0 502:0 | 0:0");
    EXPECT_FALSE(marked(services));
    EXPECT_EQ(Ask(services, "POST", activity + "/luckdraw", grandPrize)["data"].value("win", 9), 0);
    EXPECT_EQ(Ask(services, "POST", activity + "/draw", jersey).value("code", 0), 409);
    Upload(services, 1, false);
    EXPECT_EQ(Progress(services), "11:0/0 12:1/0 501:0 | 21:0/0 502:0 | 0:0");
    EXPECT_TRUE(services.Unrouted().empty()) << services.Unrouted().front();
    engine::MainLoop::Reset();
  }
}

// What an earlier build kept as statuses stands: its collected jersey and drawn grand prize
// are collected and drawn, its week 1 prize only ready (it was never drawn).
TEST_F(CampaignsKeptTest, AnEarlierBuildsStatusesAreReadAsCollectedAndDrawn) {
  {
    testing::LocalStore store;
    std::string why;
    ASSERT_TRUE(store.Open(data().Path() + "/" + testing::LocalStore::kFileName, &why)) << why;
    store.PutJson("campaign", "state",
                  {{"enrolled", true}, {"reward_task_status", 2}, {"big_prize_status", 2}, {"group_one_status", 1}});
  }
  SignedInRider rider;
  rider.services.KeepDatabase(true);
  ASSERT_NO_FATAL_FAILURE(rider.SignIn("signin", kAlone));
  LocalServices& services = rider.services;
  Upload(services, 4, true, 1);
  EXPECT_EQ(Progress(services), "11:1/1 12:6/2 501:1 | 21:520/2 502:1 | 0:2");
  const std::string activity = "/api/v2/match/activity/" + std::to_string(CS::kActivity);
  EXPECT_EQ(Ask(services, "POST", activity + "/luckdraw", {{"tgid", CS::kGrandPrize}})["data"].value("win", 9), 0);
  EXPECT_EQ(Ask(services, "POST", activity + "/luckdraw", {{"tgid", CS::kGroupOne}})["data"].value("win", 9), 1);
  engine::MainLoop::Reset();
}

TEST_F(CampaignsAppTest, TheQuickPlayStartPageGetsItsActivityPageBack) {
  ASSERT_TRUE(Run("signin; connect").ok);
  UIManager::instance->ShowPage(UIPageType::QuickPlayUI);
  Util::Join(static_cast<int>(QuickPlayItemType::UserActivityUI), "PlayerActivities");
  ASSERT_TRUE(loop().RunUntil([&] {
    return UserActivityUI::instance && UserActivityUI::instance->titleText->text == "Ride into spring";
  }, 10));
  EXPECT_EQ(UserActivityMan::Instance()->toUserActivityType, 1);
  EXPECT_FALSE(UIManager::instance->IsPage(UIPageType::QuickPlayUI));
  UserActivityUI::instance->backButton->Click();
  loop().RunFrames(2);
  EXPECT_TRUE(UIManager::instance->IsPage(UIPageType::QuickPlayUI));
  EXPECT_EQ(UserActivityMan::Instance()->toUserActivityType, 0);
}

TEST_F(CampaignsAppTest, UseOnARowerSwitchesToTheBicycleAndOpensEquipment) {
  ASSERT_TRUE(Run("signin; connect").ok);
  LocalCampaigns()->Edit([](CS::State& s) { s.enrolled = true; });
  Upload(services, 5, false);  // the five rides of the jersey's task
  auto* uam = UserActivityMan::Instance();
  uam->currentActivityId = CS::kActivity;
  uam->toTaskCenterFromBanner = true;
  UIManager::instance->ShowPage(UIPageType::UserTaskCenterUI);
  ASSERT_TRUE(loop().RunUntil([&] { return UserTaskCenterUI::instance && UserTaskCenterUI::instance->loadsCompleted >= 1; }, 10));
  auto* centre = UserTaskCenterUI::instance;
  BLEBridge::manager->SetMode(ConnectMode::Rower);
  ASSERT_TRUE(Row<TaskChildItem>(centre->rowContainer, 1)->collectButton->Click());
  ASSERT_TRUE(loop().RunUntil([&] { return centre->awardAnim->gameObject()->activeSelf(); }, 10));
  ASSERT_TRUE(centre->awardAnim->equipUseButton->Click());
  loop().RunFrames(2);
  EXPECT_EQ(BLEBridge::manager->connectMode(), ConnectMode::Bicycle);
  EXPECT_EQ(BLEBridge::manager->deviceFlywheel, DeviceFlywheel::LiveFly);
  EXPECT_TRUE(uam->toEquipFromTaskCenter);
  EXPECT_TRUE(UIManager::instance->IsPage(UIPageType::Equip));
}

TEST_F(CampaignsAppTest, EachTaskJumpOpensItsTarget) {
  ASSERT_TRUE(Run("signin; connect").ok);
  auto* gc = GameController::manager;
  LocalCampaigns()->Edit([](CS::State& s) { s.enrolled = true; });
  auto* uam = UserActivityMan::Instance();
  uam->currentActivityId = CS::kActivity;
  int listedSeries = 0, seriesLegOf = 0, seriesLeg = 0;
  auto listToken = gc->tinyMsgHub.Subscribe<JumpToSeriesDetailListUI>(
      [&](const JumpToSeriesDetailListUI& m) { listedSeries = m.seriesId; });
  auto legToken = gc->tinyMsgHub.Subscribe<JumpToSeriesDetailInfoUI>([&](const JumpToSeriesDetailInfoUI& m) {
    seriesLegOf = m.cid;
    seriesLeg = m.pid;
  });
  auto shown = [](UIPageType page) {
    auto* go = UIManager::instance->GetPage(page);
    return go && go->activeInHierarchy();
  };
  auto toast = [gc] {
    return gc->fullScreenWarningAlert->IsShown() ? gc->fullScreenWarningAlert->warningText->text : "";
  };
  auto partSelected = [](int pid) {
    auto* page = WorkoutUI::Instance;
    auto* panel = page ? page->workoutDetailPanel : nullptr;
    auto* item = panel ? panel->GetDetaiItem(pid) : nullptr;
    return panel && panel->_preWorkout && panel->_preWorkout->classid == LocalLibraryFixture::kWeeksClassId &&
           item && item->selectBg && item->selectBg->activeSelf();
  };
  struct Jump {
    const char* what;
    ConnectMode machine;
    int page;
    std::string p1, p3, p4;
    std::function<bool()> opened;
  };
  const std::string weeks = std::to_string(LocalLibraryFixture::kWeeksClassId);
  const std::string part = std::to_string(LocalLibraryFixture::kWeek2Second);
  const std::vector<Jump> rows = {
      {"a series", ConnectMode::Bicycle, 5, "", "7", "",
       [&] { return shown(UIPageType::SeriesUI) && listedSeries == 7; }},
      {"a series leg", ConnectMode::Bicycle, 5, "", "7", "3",
       [&] { return shown(UIPageType::SeriesUI) && seriesLegOf == 7 && seriesLeg == 3; }},
      {"the group trainings", ConnectMode::Bicycle, 2, "", "", "",
       [&] {
         return shown(UIPageType::MatchDetailUI) && MatchDetailUI::Instance && MatchDetailUI::Instance->curType == 0 &&
                EventManager::Instance()->isQuickJoin;
       }},
      {"the races", ConnectMode::Bicycle, 6, "", "", "",
       [&] { return shown(UIPageType::MatchDetailUI) && MatchDetailUI::Instance && MatchDetailUI::Instance->curType == 1; }},
      {"the room hall", ConnectMode::Bicycle, 8, "", "", "",
       [&] {
         return shown(UIPageType::RoomHallUI) &&
                !services.Http().RequestsTo("/api/v2/match/homepage/stratPageVisit").empty();
       }},
      {"a workout's part", ConnectMode::Bicycle, 1, "", weeks, part,
       [&] { return shown(UIPageType::Workout) && partSelected(LocalLibraryFixture::kWeek2Second); }},
      {"an unknown course", ConnectMode::Bicycle, 1, "", "999", "", [&] { return toast() == Tr("该课程不存在"); }},
      {"a part the course lacks", ConnectMode::Bicycle, 1, "", weeks, "777",
       [&] { return toast() == Tr("该课程内不包含此内容"); }},
      {"the music races", ConnectMode::SpinningBike, 7, "", "", "",
       [&] { return shown(UIPageType::MusicMatchIndexUI); }},
      {"free rowing", ConnectMode::Rower, 11, "", "", "",
       [&] {
         for (const auto& r : services.Http().RequestsTo("/api/v3/room/entry")) {
           auto body = nlohmann::json::parse(r.body, nullptr, false);
           if (body.is_object() && body.value("type", -1) == static_cast<int>(MatchType::FreeRow)) return true;
         }
         return false;
       }},
  };
  for (const Jump& r : rows) {
    SCOPED_TRACE(r.what);
    if (BLEBridge::manager->connectMode() != r.machine) BLEBridge::manager->SetMode(r.machine);
    LocalCampaigns()->Edit([&](CS::State& s) {
      s.firstTaskJump = {{"mode", 0}, {"page", r.page}, {"p1", r.p1}, {"p2", ""}, {"p3", r.p3}, {"p4", r.p4}, {"act", 0}};
    });
    if (gc->fullScreenWarningAlert->IsShown()) gc->fullScreenWarningAlert->Hide();
    UIManager::instance->DestoryPage(UIPageType::UserTaskCenterUI);
    loop().RunFrames(2);
    uam->toTaskCenterFromBanner = true;
    UIManager::instance->ShowPage(UIPageType::UserTaskCenterUI);
    ASSERT_TRUE(loop().RunUntil([&] { return UserTaskCenterUI::instance && UserTaskCenterUI::instance->loadsCompleted >= 1; }, 10));
    auto* centre = UserTaskCenterUI::instance;
    ASSERT_TRUE(Row<TaskChildItem>(centre->rowContainer, 0)->taskButton->Click());
    EXPECT_TRUE(loop().RunUntil(r.opened, 10));
    for (UIPageType page : {UIPageType::SeriesUI, UIPageType::MatchDetailUI, UIPageType::RoomHallUI, UIPageType::Workout,
                            UIPageType::MusicMatchIndexUI})
      if (shown(page)) UIManager::instance->HidePage(page);
  }
  gc->tinyMsgHub.Unsubscribe(listToken);
  gc->tinyMsgHub.Unsubscribe(legToken);
}

TEST_F(CampaignsAppTest, AnActivityRideCarriesItsCompetitionId) {
  RideScriptOptions opt;
  opt.afterAction = [](size_t index) {
    if (index == 1)
      if (auto* am = ActivityMan::Instance()) {
        am->jumpToCompetitionId = 55;
        am->isActivityCompetitionRide = true;
        am->ParseMatchDetail(nlohmann::json{{"id", 55}});
      }
    return true;
  };
  RideResult r = Run("signin; connect; freeride; start; ride 60; finish", opt);
  ASSERT_TRUE(r.ok);
  auto sent = services.Http().LastRequest("/api/v2/riding/record");
  ASSERT_TRUE(sent);
  auto body = nlohmann::json::parse(sent->body, nullptr, false);
  ASSERT_TRUE(body.is_object());
  EXPECT_EQ(body.value("comp_id", 0), 55);
  // Back home the activity ride is over.
  auto* am = ActivityMan::Instance();
  ASSERT_TRUE(loop().RunUntil([&] { return !am->isActivityCompetitionRide; }, 20));
  EXPECT_FALSE(am->IsActivityRide());
}

TEST_F(CampaignsAppTest, ASponsoredRacePaintsItsWorldSpaces) {
  RideScriptOptions opt;
  engine::Color32 arch{}, ground{}, groundArt{};
  bool painted = false, ownArt = false;
  opt.eachSecond = [&](int) {
    auto* ads = AdManager::manager;
    if (!ads || ads->materials.size() < 2 || ads->defaultTextures.size() < 2) return;
    auto a = ads->materials[0]->GetTexture(AdManager::kMainTex), g = ads->materials[1]->GetTexture(AdManager::kMainTex);
    if (!a || !g || a == ads->defaultTextures[0]) return;
    painted = true;
    arch = a->image().GetPixel(2, 2);
    ground = g->image().GetPixel(160, 20);
    groundArt = ads->defaultTextures[1]->image().GetPixel(160, 20);
    // The spaces' own pictures are the app's art, not a plain block.
    ownArt = ads->defaultTextures[1]->image().width() > 8;
    EXPECT_TRUE(ads->isActivity);
  };
  RideResult r = Run("signin; connect; race; ride 8; finish", opt);
  ASSERT_TRUE(r.ok);
  ASSERT_TRUE(painted);
  // The arch shows the sponsor's banner; the ground print keeps its own picture.
  EXPECT_EQ(arch.r, LocalRewardsFixture::kSponsorBanner[0]);
  EXPECT_EQ(arch.g, LocalRewardsFixture::kSponsorBanner[1]);
  EXPECT_TRUE(ownArt);
  EXPECT_EQ(ground, groundArt);
}

// The screen as the rider sees it now: the colour at its centre.
engine::Color32 CentreOfTheScreen() {
  engine::render::Renderer renderer(1920, 1080);
  engine::render::Renderer::SetSpriteResolver([](const engine::ui::Image& image) {
    auto sprite = PictureHolder::SpriteOf(&image);
    return sprite ? sprite : engine::render::Renderer::FindSprite(image.sprite);
  });
  renderer.DrawFrame();
  engine::render::Renderer::SetSpriteResolver(nullptr);
  return renderer.FrameImage().GetPixel(960, 540);
}

// The loading scene's picture, looked at in the frame after the loading screen chose it:
// `look` hears whether the sponsor's picture was chosen and the picture widget.
void WatchTheLoadingScreen(std::function<void(bool sponsored, engine::ui::Image* picture)> look) {
  auto chosen = SceneFlow::showSponsorLoading;
  SceneFlow::showSponsorLoading = [chosen, look](engine::ui::Image* picture) {
    const bool sponsored = chosen && chosen(picture);
    engine::ui::Tween::DelayedCall(0.01, [look, sponsored, picture] { look(sponsored, picture); });
    return sponsored;
  };
}

// The sponsored race: its sponsor's loading picture fills the loading screen on the way in and
// again on the way home, after which the ride's sponsor record is gone.
TEST_F(CampaignsAppTest, ASponsoredRaceShowsItsLoadingPictureOnBothLoadingScreens) {
  using RF = LocalRewardsFixture;
  RideScriptOptions opt;
  engine::Color32 wayIn{}, wayHome{};
  bool inSeen = false, homeSeen = false, markedShown = false, sponsoredIn = false;
  opt.afterAction = [&](size_t index) {
    if (index != 0) return true;  // signed in, at home
    WatchTheLoadingScreen([&](bool sponsored, engine::ui::Image* picture) {
      inSeen = true;
      sponsoredIn = sponsored && picture->gameObject()->activeInHierarchy();
      wayIn = CentreOfTheScreen();
      markedShown = AdSpaceManager::Instance() && AdSpaceManager::Instance()->isLoadedAdPage;
    });
    // The way home: the picture is chosen, then the record goes.
    auto clear = GameLoadingUI::hooks.clearSponsor;
    GameLoadingUI::hooks.clearSponsor = [&, clear] {
      homeSeen = true;
      wayHome = CentreOfTheScreen();
      if (clear) clear();
    };
    return true;
  };
  RideResult r = Run("signin; connect; race; ride 4; finish", opt);
  ASSERT_TRUE(r.ok);
  // The picture was fetched before the loading scene, with the app's version.
  auto fetched = services.Http().LastRequest("/pictures/ad/loading.png");
  ASSERT_TRUE(fetched);
  EXPECT_FALSE(fetched->Header("Version").empty());
  ASSERT_TRUE(inSeen);
  EXPECT_TRUE(sponsoredIn);
  EXPECT_TRUE(markedShown);
  EXPECT_NEAR(wayIn.r, RF::kSponsorLoading[0], 12);
  EXPECT_NEAR(wayIn.g, RF::kSponsorLoading[1], 12);
  EXPECT_NEAR(wayIn.b, RF::kSponsorLoading[2], 12);
  ASSERT_TRUE(loop().RunUntil([&] { return homeSeen; }, 20));
  EXPECT_NEAR(wayHome.r, RF::kSponsorLoading[0], 12);
  EXPECT_NEAR(wayHome.g, RF::kSponsorLoading[1], 12);
  EXPECT_NEAR(wayHome.b, RF::kSponsorLoading[2], 12);
  auto* ads = AdSpaceManager::Instance();
  ASSERT_NE(ads, nullptr);
  EXPECT_FALSE(ads->adInfo);
  EXPECT_FALSE(ads->isLoadedAdPage);
}

// A free ride has no sponsor: its loading screen shows no sponsor picture and covers nothing.
TEST_F(CampaignsAppTest, AFreeRideLoadsWithoutASponsorPicture) {
  RideScriptOptions opt;
  bool seen = false, sponsored = true, covered = true;
  opt.afterAction = [&](size_t index) {
    if (index == 0)
      WatchTheLoadingScreen([&](bool s, engine::ui::Image* picture) {
        seen = true;
        sponsored = s;
        covered = picture->gameObject()->activeInHierarchy();
      });
    return true;
  };
  ASSERT_TRUE(Run("signin; connect; freeride; start; ride 1; finish", opt).ok);
  ASSERT_TRUE(seen);
  EXPECT_FALSE(sponsored);
  EXPECT_FALSE(covered);
  EXPECT_TRUE(services.Http().RequestsTo("/pictures/ad/loading.png").empty());
}

// A workout task for music classes on a bicycle opens the library, reloads its catalogue,
// scrolls the tab bar to the first music category and chooses that tab one frame later.
TEST_F(CampaignsAppTest, TheMusicClassJumpScrollsToTheMusicTabAndChoosesItAFrameLater) {
  ASSERT_TRUE(Run("signin; connect").ok);
  ASSERT_EQ(BLEBridge::manager->connectMode(), ConnectMode::Bicycle);
  LocalCampaigns()->Edit([](CS::State& s) {
    s.enrolled = true;
    s.firstTaskJump = {{"mode", 0}, {"page", 1}, {"p1", "3"}, {"p2", ""}, {"p3", ""}, {"p4", ""}, {"act", 0}};
  });
  UserActivityMan::Instance()->currentActivityId = CS::kActivity;
  UserActivityMan::Instance()->toTaskCenterFromBanner = true;
  UIManager::instance->ShowPage(UIPageType::UserTaskCenterUI);
  ASSERT_TRUE(loop().RunUntil([&] { return UserTaskCenterUI::instance && UserTaskCenterUI::instance->loadsCompleted >= 1; }, 10));
  const size_t catalogueAsked = services.Http().RequestsTo("/api/v2/match/workout/catalog").size();
  ASSERT_TRUE(Row<TaskChildItem>(UserTaskCenterUI::instance->rowContainer, 0)->taskButton->Click());
  // The catalogue is asked for again, then its tabs are made anew: the music one is the third.
  WorkoutCatalogPanel* cat = nullptr;
  ASSERT_TRUE(loop().RunUntil(
      [&] {
        cat = WorkoutUI::Instance ? WorkoutUI::Instance->workoutCatalogPanel : nullptr;
        return cat && services.Http().RequestsTo("/api/v2/match/workout/catalog").size() > catalogueAsked &&
               cat->_workoutCatalogItems.size() == 3;
      },
      10));
  TrainingMan* tm = TrainingMan::Instance();
  ASSERT_EQ(tm->cats.size(), 3u);
  ASSERT_TRUE(tm->cats[2]->isMusic);
  ASSERT_FALSE(tm->cats[0]->isMusic || tm->cats[1]->isMusic);
  engine::ui::ScrollRect* bar = cat->barAnim->ScrollRect;
  // Frame by frame: the bar scrolls, and the music tab is chosen on the next frame.
  const float before = bar->content->anchoredPosition().x;
  int64_t scrolledAt = -1, chosenAt = -1;
  float scrolledBy = 0;
  for (int i = 0; i < 300 && chosenAt < 0; ++i) {
    loop().RunFrames(1);
    const float x = bar->content->anchoredPosition().x;
    if (scrolledAt < 0 && std::fabs(x - before) > 1) {
      scrolledAt = loop().FrameCount();
      scrolledBy = x - before;
      EXPECT_NE(cat->index, 2) << "the tab is chosen only a frame after the scroll";
    }
    if (cat->index == 2 && cat->_workoutCatalogItems[2]->toggle->isOn()) chosenAt = loop().FrameCount();
  }
  ASSERT_GE(scrolledAt, 0) << "the tab bar did not scroll";
  ASSERT_GE(chosenAt, 0) << "the music tab was not chosen";
  EXPECT_EQ(chosenAt, scrolledAt + 1);
  // Scrolled to the music tab's place along the bar: 2 of 3 categories.
  const float content = engine::ui::RectTransform::Of(bar->content->gameObject())->sizeDelta.x;
  const float view = engine::ui::RectTransform::Of(bar->gameObject())->sizeDelta.x;
  EXPECT_NEAR(scrolledBy, -(2.0f / 3.0f) * (content - view), 1.0f);
  // The music category's class is listed.
  ASSERT_TRUE(loop().RunUntil([&] { return cat->_workoutClassItems.size() == 1u; }, 5));
  EXPECT_EQ(cat->_workoutClassItems[0]->nameText->text, "Second beats");
}

}  // namespace
}  // namespace quorin::app
