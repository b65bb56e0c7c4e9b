#include "events/raceday/MatchCameraMgr.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/Log.h"
#include "testing/EngineTest.h"

namespace quorin {
namespace {

// A 1000 m race; the test sets the rider's remaining metres, the followed bike and its speed.
class FinishCameraTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::Log::SetEcho(false);
    auto& h = MatchCameraMgr::hooks;
    h = {};
    h.mode = [] { return MatchType::Match; };
    h.matchDistance = [] { return std::optional<float>(1000); };
    h.ownDistance = [this] { return 1000 - remaining; };
    h.hasOwnBike = [this] { return ownBike; };
    h.focusIsOwn = [this] { return focusOwn; };
    h.focusSpeed = [this] { return speed; };
    h.focusForward = [] { return engine::Vector3{0, 0, 1}; };
    h.switchToOwn = [this] {
      focusOwn = true;
      ++switches;
    };
    h.minimalist = [this] {
      ++checks;  // asked once per staging check
      return false;
    };
    h.isMatchVideo = [this] { return replay; };
    h.matchComplete = [this] { return complete; };
    h.markReEntered = [this] { ++reEntered; };
    h.showPodium = [this](std::function<void()> shown) {
      ++podiums;
      shown();
    };
    h.podiumShown = [] {};
    root = engine::GameObject::Create("Ride");
  }
  void TearDown() override {
    root.reset();
    MatchCameraMgr::hooks = {};
    engine::Log::SetEcho(true);
    EngineTest::TearDown();
  }
  MatchCameraMgr* Make() {
    cam = MatchCameraMgr::Build(root.get());
    loop().RunFrames(1);
    return cam;
  }
  // Runs frames until `done` holds (at most `seconds` of virtual time); the time it took.
  double Until(const std::function<bool()>& done, double seconds = 10) {
    const double t0 = loop().Time();
    while (!done() && loop().Time() - t0 < seconds) loop().RunFrames(1);
    return loop().Time() - t0;
  }
  float remaining = 500, speed = 10;
  bool focusOwn = true, ownBike = true, replay = false, complete = false;
  int checks = 0, switches = 0, reEntered = 0, podiums = 0;
  std::shared_ptr<engine::GameObject> root;
  MatchCameraMgr* cam = nullptr;
};

TEST_F(FinishCameraTest, BroughtHomeAndStagedByTheDistanceLeft) {
  struct Case {
    const char* name;
    float homeAt;   // metres left when the camera follows another rider
    int stageAfterHome;
    bool shot;      // the finish shot follows once the rider rides on to the line
  } cases[] = {
      {"110 m: home, the narrow view at 95 m", 110, 0, true},
      {"60 m: home, the narrow view at once", 60, 1, true},
      {"25 m: home, straight to the cut", 25, 2, true},
      {"130 m: too far to bring home", 130, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    root = engine::GameObject::Create("Ride");
    switches = 0;
    focusOwn = false;
    remaining = c.homeAt;
    Make();
    loop().RunFor(1.1);
    EXPECT_EQ(switches, c.homeAt < 120 ? 1 : 0);
    EXPECT_EQ(cam->endPointIndex, c.stageAfterHome);
    if (!c.shot) continue;
    // Riding on at 10 m/s: the narrow view, then the cut, then the shot.
    const double took = Until([&] {
      remaining = std::max(0.0f, remaining - speed * static_cast<float>(engine::Time::deltaTime()));
      return cam->shots > 0;
    });
    EXPECT_LT(took, c.homeAt / speed);
    EXPECT_EQ(cam->endPointIndex, 3);
  }
}

TEST_F(FinishCameraTest, TheFinishShotTimeline) {
  focusOwn = false;
  remaining = 25;
  Make();
  loop().RunFor(0.2);
  ASSERT_EQ(cam->endPointIndex, 2);
  remaining = 12;  // 12 - 10 < 2.75: the camera is placed, the shot due (12 - 2.75) / 10 s on
  Until([&] { return cam->endPointIndex == 3; });
  EXPECT_TRUE(cam->endCamera->transform().localPosition() == MatchCameraMgr::kEndCameraSpot);
  EXPECT_FLOAT_EQ(cam->endCameraYaw, 120);  // the bike runs along the camera's look
  EXPECT_NEAR(Until([&] { return cam->shots == 1; }), 0.925, 0.02);
  EXPECT_TRUE(cam->endCamera->activeSelf());
  // The swing waits 2.75 / 10 s, then turns by 25 degrees over 20 / 10 s up to a height of 2.
  loop().RunFor(0.25);
  EXPECT_FLOAT_EQ(cam->endCameraYaw, 120);
  loop().RunFor(1.0);
  EXPECT_GT(std::fabs(cam->endCameraYaw - 120), 5);
  EXPECT_LT(std::fabs(cam->endCameraYaw - 120), 20);
  const int hidesBefore = cam->cameraHides;
  // Hidden and handed back 15 / 10 + 1 = 2.5 s after the shot began.
  EXPECT_NEAR(Until([&] { return cam->afterEndViews == 1; }) + 1.25, 2.5, 0.03);
  EXPECT_FALSE(cam->endCamera->activeSelf());
  EXPECT_EQ(cam->cameraHides, hidesBefore + 1);
  EXPECT_NEAR(std::fabs(cam->endCameraYaw - 120), 25, 0.01);
  EXPECT_NEAR(cam->endCamera->transform().localPosition().y, 2, 1e-4);
}

TEST_F(FinishCameraTest, ChecksThinOutFarFromTheLineAndStopForAStandingBikeOrTheReplay) {
  remaining = 400;
  Make();
  checks = 0;
  loop().RunFor(3.05);
  EXPECT_EQ(checks, 3);  // once a second beyond 150 m
  remaining = 120;
  loop().RunFor(1.0);
  checks = 0;
  loop().RunFor(4.0);
  EXPECT_NEAR(checks, 8, 1);  // twice a second within 150 m
  remaining = 40;
  loop().RunFor(0.5);
  checks = 0;
  loop().RunFor(1.01);
  EXPECT_NEAR(checks, 10, 1);  // ten times a second within 50 m
  // Stage 2 with the bike standing: no shot.
  speed = 0;
  remaining = 20;
  Until([&] { return cam->endPointIndex == 2; });
  loop().RunFor(2);
  EXPECT_EQ(cam->endPointIndex, 2);
  EXPECT_EQ(cam->shots, 0);
  // The replay resets the staging and opens no podium.
  replay = true;
  loop().RunFor(0.3);
  EXPECT_EQ(cam->endPointIndex, 0);
  cam->DelayShowPodium();
  EXPECT_EQ(podiums, 0);
  replay = false;
  cam->DelayShowPodium();
  EXPECT_EQ(podiums, 1);
}

TEST_F(FinishCameraTest, ReEnteringAFinishedRaceIsMarkedOnceTheOwnBikeExists) {
  complete = true;
  ownBike = false;
  Make();
  loop().RunFor(1);
  EXPECT_EQ(reEntered, 0);
  ownBike = true;
  loop().RunFrames(2);
  EXPECT_EQ(reEntered, 1);
  loop().RunFor(1);
  EXPECT_EQ(reEntered, 1);
}

}  // namespace
}  // namespace quorin
