// The new-rider guide as the app composes it, on the local services: a new rider's guide free
// ride shows each step as the riding clock passes it and ends on the last one with one task
// report; a music free ride's guide brings up and confirms the goal dialog and times the goal
// class's steps; a spinning-bike rider with a first-course notice sees the home guide once; a
// returning rider sees none of it.
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/AppRide.h"
#include "local/LocalServices.h"
#include "app/RideScript.h"
#include "app/SignedInRider.h"
#include "engine/MainLoop.h"
#include "engine/Scene.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/ui/Input.h"
#include "foundation/widgets/InputWidgets.h"
#include "home/HomepageUI.h"
#include "home/guide/GuideManager.h"
#include "home/guide/GuideOverlay.h"
#include "home/guide/HomeGuideUI.h"
#include "net/session/NetworkController.h"
#include "shell/GameController.h"
#include "shell/SceneFlow.h"
#include "shell/UIManager.h"
#include "testing/TempDataDir.h"
#include "workouts/music/MusicFreeRideManager.h"
#include "workouts/music/MusicFreeRideUI.h"

namespace quorin::app {
namespace {

class AppGuideTest : public testing::DataDirTest {
 protected:
  void TearDown() override {
    if (listener_ >= 0) engine::SceneManager::RemoveSceneLoadedListener(listener_);
    engine::MainLoop::Reset();
    DataDirTest::TearDown();
  }
  // The task centre's start of a guide task, on the rider's first arrival home.
  void StartTaskAtHome(int cid, const std::string& condition) {
    listener_ = engine::SceneManager::AddSceneLoadedListener(
        [cid, condition, this](const engine::Scene& s) {
          if (s.buildIndex() != SceneFlow::kHomeScene || started_) return;
          if (auto* gm = GuideManager::Get()) {
            gm->StartTask(cid, condition);
            started_ = true;
          }
        });
  }
  int listener_ = -1;
  bool started_ = false;
};

TEST_F(AppGuideTest, GuideFreeRideShowsEachStepOnTheRidingClockAndReportsOnce) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  LocalServices& services = rider.services;
  std::string error;
  StartTaskAtHome(77, "newguy-free");
  RideScriptOptions opt;
  ASSERT_TRUE(RideScript::Parse("signin; connect; freeride; start; ride 2", &opt.actions, &error))
      << error;
  opt.printSeconds = false;
  std::vector<int> shown;
  std::map<int, std::string> texts;
  float lastRiding = 0;
  opt.eachSecond = [&](int) {
    auto* gm = GuideManager::Get();
    if (!gm) return;
    if (shown.empty() || shown.back() != gm->curStep) {
      shown.push_back(gm->curStep);
      auto* o = GuideOverlay::Get();
      auto* tip = gm->curStep % 2 ? o->tipUI3 : o->tipUI2;
      texts[gm->curStep] =
          gm->curStep >= 0 && tip->gameObject()->activeSelf() ? tip->showText->text : "";
      if (gm->links.ridingTime) lastRiding = gm->links.ridingTime();
    }
  };
  std::ostringstream out;
  RideResult r = RideScript::Run(services, opt, out);
  ASSERT_TRUE(started_);
  // Steps 0 to 11 in order, then the end command.
  std::vector<int> expected;
  for (int i = 0; i <= 11; ++i) expected.push_back(i);
  expected.push_back(-1);
  std::vector<int> steps;
  for (int s : shown)
    if (s != -1 || !steps.empty()) steps.push_back(s);
  EXPECT_EQ(steps, expected) << out.str();
  EXPECT_EQ(texts[0], "Welcome to the harbour loop. Ride at your own pace.");
  EXPECT_EQ(texts[11], "Well done! That is your first guided ride.");
  EXPECT_GE(lastRiding, 97.f);  // the last tip ends at 97 s of riding
  auto& loop = engine::MainLoop::Get();
  const std::string path = "/api/v2/match/riding/challenge/77/complete";
  loop.RunUntil([&] { return !services.Http().RequestsTo(path).empty(); }, 10);
  loop.RunFor(2);
  EXPECT_EQ(services.Http().RequestsTo(path).size(), 1u);
  auto* gm = GuideManager::Get();
  ASSERT_NE(gm, nullptr);
  EXPECT_FALSE(gm->isInGuide);
  EXPECT_EQ(gm->challengeId, -1);
  EXPECT_FALSE(GuideOverlay::Get()->gameObject()->activeSelf());
  // The ride itself went on to its end: two minutes ridden, with distance.
  ASSERT_TRUE(r.ok) << r.failedStep << ": " << r.error << "\n" << out.str();
  EXPECT_EQ(r.seconds, 120);
  ASSERT_FALSE(r.distances.empty());
  EXPECT_GT(r.distances.back(), 300.f);
  EXPECT_FALSE(r.discarded);
}

TEST_F(AppGuideTest, MusicFreeRideGuideConfirmsTheGoalAndTimesTheClassSteps) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  LocalServices& services = rider.services;
  std::string error;
  StartTaskAtHome(79, "newguy-free");
  RideScriptOptions opt;
  opt.spinningBike = true;
  opt.flywheel = DeviceFlywheel::DeadFly;
  opt.rider = {{0, 180, 85, 120}};
  opt.peers = false;
  opt.bots = false;
  ASSERT_TRUE(RideScript::Parse("signin; connect; musicfreeride; start; ride 3.5", &opt.actions,
                                &error))
      << error;
  opt.printSeconds = false;
  std::vector<int> shown;
  bool goalShown = false;
  int goalSecond = 0, step5Second = 0;
  opt.eachSecond = [&](int second) {
    auto* gm = GuideManager::Get();
    if (!gm) return;
    if (shown.empty() || shown.back() != gm->curStep) shown.push_back(gm->curStep);
    RideComposition* ride = RideComposition::current;
    engine::GameObject* go = ride ? ride->gameObject()->Find("MusicFreeRideUI") : nullptr;
    auto* page = go ? go->GetComponent<MusicFreeRideUI>() : nullptr;
    // The rider picks 30 min on the dialog the guide brought up; the guide confirms it.
    if (page && page->goalAlert->gameObject()->activeSelf() && !goalShown) {
      goalShown = true;
      page->goalAlert->timeSelect->rightBtn->onClick.Invoke();
    }
    auto* m = MusicFreeRideManager::Instance();
    if (!goalSecond && m && m->DuringMusicFreeRide()) goalSecond = second;
    if (!step5Second && gm->curStep == 5) step5Second = second;
  };
  std::ostringstream out;
  RideResult r = RideScript::Run(services, opt, out);
  ASSERT_TRUE(r.ok) << r.failedStep << ": " << r.error << "\n" << out.str();
  // Steps 0 to 4 before the goal, the overlay cleared while the goal class starts, then the
  // twelve class steps and the end command.
  std::vector<int> expected = {0, 1, 2, 3, 4, -2};
  for (int i = 5; i <= 16; ++i) expected.push_back(i);
  expected.push_back(-1);
  std::vector<int> steps;
  for (int s : shown)
    if (s != -1 || !steps.empty()) steps.push_back(s);
  EXPECT_EQ(steps, expected) << out.str();
  // The guide brought up the goal dialog and confirmed the rider's choice (the dead flywheel's
  // 30 min class); the class steps count from the class start.
  EXPECT_TRUE(goalShown);
  EXPECT_EQ(services.Http().RequestsTo("/api/v2/match/workout/music/" +
                                       std::to_string(MusicFreeRideManager::ClassIdFor(
                                           1, DeviceFlywheel::DeadFly)))
                .size(),
            1u);
  ASSERT_GT(goalSecond, 0);
  EXPECT_GE(step5Second - goalSecond, 4);
  auto& loop = engine::MainLoop::Get();
  const std::string path = "/api/v2/match/spinning/challenge/79/complete";
  loop.RunUntil([&] { return !services.Http().RequestsTo(path).empty(); }, 10);
  EXPECT_EQ(services.Http().RequestsTo(path).size(), 1u);
  EXPECT_FALSE(GuideManager::Get()->isInGuide);
}

TEST_F(AppGuideTest, QuittingAGuideRideEndsTheGuideWithoutAReport) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  LocalServices& services = rider.services;
  StartTaskAtHome(78, "newguy-free");
  RideScriptOptions opt = rider.Script("signin; connect; freeride; start; ride 0.5; finish");
  int lastStep = -1;
  opt.eachSecond = [&](int) { lastStep = GuideManager::Get()->curStep; };
  ASSERT_NO_FATAL_FAILURE(rider.Ride(opt));
  EXPECT_GE(lastStep, 2);  // the guide was under way
  auto* gm = GuideManager::Get();
  EXPECT_EQ(gm->curStep, -3);
  EXPECT_FALSE(gm->isInGuide);
  EXPECT_TRUE(services.Http().RequestsTo("/api/v2/match/riding/challenge/78/complete").empty());
}

TEST_F(AppGuideTest, ReturningRiderSeesNoGuide) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  LocalServices& services = rider.services;
  RideScriptOptions opt = rider.Script("signin; connect; freeride; start; ride 1");
  bool overlaySeen = false;
  opt.eachSecond = [&](int) {
    auto* o = GuideOverlay::Get();
    overlaySeen = overlaySeen || (o && o->gameObject()->activeSelf());
  };
  ASSERT_NO_FATAL_FAILURE(rider.Ride(opt));
  EXPECT_FALSE(overlaySeen);
  EXPECT_EQ(GuideManager::Get()->curStep, -1);
  for (const char* machine : {"riding", "spinning", "boat"})
    for (const auto& req : services.Http().Requests())
      EXPECT_EQ(req.path.find(std::string("/api/v2/match/") + machine + "/challenge/"),
                std::string::npos);
  EXPECT_EQ(engine::GameObject::FindObject("HomeGuide"), nullptr);
}

TEST_F(AppGuideTest, SpinningRiderWithAFirstCourseNoticeSeesTheHomeGuideOnce) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  LocalServices& services = rider.services;
  auto notices =
      nlohmann::json::parse(testing::HomeContentServer::DefaultNotices(services.ApiBaseUrl()));
  auto first = notices["notice"][0];
  first["_id"] = "n-first";
  first["type"] = 11;
  first["desc"] = "Your first class is waiting";
  notices["notice"].push_back(first);
  services.Home().SetNotices(notices.dump());
  RideScriptOptions opt = rider.Script("signin; connect");
  opt.printSeconds = true;
  ASSERT_NO_FATAL_FAILURE(rider.Ride(opt));
  auto& loop = engine::MainLoop::Get();
  auto* ui = HomepageUI::instance;
  ASSERT_NE(ui, nullptr);
  EXPECT_EQ(engine::GameObject::FindObject("HomeGuide"), nullptr);  // a bicycle rider
  ASSERT_TRUE(ui->sportTypeBtn->Click());
  ASSERT_TRUE(ui->selectSpinBikeBtn->Click());
  // Back home: the home status reply (after the notices) decides on the guide.
  const std::string status = "/api/v2/match/home";
  auto reload = [&] {
    size_t before = services.Http().RequestsTo(status).size();
    auto op = engine::SceneManager::LoadSceneAsync(SceneFlow::kHomeScene);
    bool asked = loop.RunUntil(
        [&] { return op->isDone && services.Http().RequestsTo(status).size() > before; }, 20);
    loop.RunUntil([&] { return engine::GameObject::FindObject("HomeGuide") != nullptr; }, 2);
    return asked;
  };
  ASSERT_TRUE(reload());
  engine::GameObject* guide = engine::GameObject::FindObject("HomeGuide");
  ASSERT_NE(guide, nullptr);
  std::string key = "hasShownHMGuide" + std::to_string(GameController::manager->userInfo.id);
  EXPECT_EQ(engine::KeyValueStore::Get().GetString(key, "--"), "hasShownHMGuide");
  // A touch closes it; the next visit home shows nothing.
  engine::ui::Input::TouchBegan(0, {100, 100});
  loop.RunFrames(2);
  engine::ui::Input::Reset();
  EXPECT_EQ(engine::GameObject::FindObject("HomeGuide"), nullptr);
  // Back from the first riding class: the guide result page opens on its first page.
  GameController::manager->isEnterGuideTest = true;
  ASSERT_TRUE(reload());
  EXPECT_EQ(engine::GameObject::FindObject("HomeGuide"), nullptr);
  ASSERT_TRUE(loop.RunUntil(
      [] {
        return UIManager::instance && UIManager::instance->GetPage(UIPageType::GameGuideResult);
      },
      10));
  auto* result =
      UIManager::instance->GetPage(UIPageType::GameGuideResult)->GetComponent<GameGuideResultUI>();
  ASSERT_NE(result, nullptr);
  ASSERT_EQ(result->pages.size(), 2u);
  EXPECT_TRUE(result->pages[0]->activeSelf());
  EXPECT_FALSE(result->pages[1]->activeSelf());
  EXPECT_FALSE(GameController::manager->isEnterGuideTest);
  EXPECT_EQ(GuideManager::Get()->newUserChallengeID,
            NetworkController::manager->bootConfig.newUserChallengeID);
}

}  // namespace
}  // namespace quorin::app
