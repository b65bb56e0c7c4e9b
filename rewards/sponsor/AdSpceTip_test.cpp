#include "rewards/sponsor/AdSpceTip.h"

#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/image/Image.h"
#include "testing/EngineTest.h"

namespace quorin {
namespace {

// 1000 m of road: 10 % from metre 400 to 599, flat elsewhere.
TipRoad SteepRoad(bool forward) {
  TipRoad r;
  r.slopes.assign(1000, 0.0f);
  for (int m = 400; m < 600; ++m) r.slopes[static_cast<size_t>(m)] = 10;
  r.forward = forward;
  if (!forward) {
    std::reverse(r.slopes.begin(), r.slopes.end());
    for (auto& s : r.slopes) s = -s;
  }
  return r;
}

TEST(TipPoints, SteepStretchesOnRoadsReadEitherWay) {
  // 51 samples of 10 % pass 5 % over 100 m at metre 450: the point is 100 m before the end of
  // that stretch (351); the next starts 100 m after it (451).
  EXPECT_EQ(AdSpceTip::CalculateSteepSlope({SteepRoad(true)}, 0), (std::vector<int32_t>{351, 451}));
  EXPECT_EQ(AdSpceTip::CalculateSteepSlope({SteepRoad(false)}, 0), (std::vector<int32_t>{351, 451}));
  // Points before the start distance are dropped, the others shifted.
  EXPECT_EQ(AdSpceTip::CalculateSteepSlope({SteepRoad(true)}, 400), (std::vector<int32_t>{51}));
  // A flat road gives none.
  TipRoad flat;
  flat.slopes.assign(3000, 1.0f);
  EXPECT_TRUE(AdSpceTip::CalculateSteepSlope({flat}, 0).empty());
}

TEST(TipPoints, ClimbsOfAHundredMetresWithinFiveKilometres) {
  // Flat for 10 km, then 5 % up to 20 km: 100 m of climbing every 2000 m, points 5000 m apart.
  TipRoad r;
  for (int m = 0; m < 20000; ++m) r.elevations.push_back(m < 10000 ? 0.0f : 0.05f * static_cast<float>(m - 10000));
  EXPECT_EQ(AdSpceTip::CalculateClimb({r}, 0), (std::vector<int32_t>{7005, 12005, 17005}));
  // Split over two roads, the second ridden backwards: the same points.
  TipRoad a, b;
  a.elevations.assign(r.elevations.begin(), r.elevations.begin() + 11000);
  b.elevations.assign(r.elevations.rbegin(), r.elevations.rbegin() + 9000);
  b.forward = false;
  EXPECT_EQ(AdSpceTip::CalculateClimb({a, b}, 0), (std::vector<int32_t>{7005, 12005, 17005}));
  // A climb point before the start distance is kept unshifted; later ones shift.
  EXPECT_EQ(AdSpceTip::CalculateClimb({r}, 8000), (std::vector<int32_t>{7005, 4005, 9005}));
}

TEST(TipPoints, SeriesRouteSlopesAndClimbs) {
  std::vector<float> d, slopes, z;
  for (int i = 0; i <= 200; ++i) {
    d.push_back(10.0f * static_cast<float>(i));
    slopes.push_back(i >= 50 && i < 70 ? 8.0f : 0.0f);
    z.push_back(0);
  }
  // Seven of ten points at 8 % reach 5 % on average first at 470 m; the next after 570 m.
  EXPECT_EQ(AdSpceTip::CalculateSlopeCompetition(d, slopes), (std::vector<int32_t>{470, 580}));
  // 2 km of route cannot hold a 5000 m window.
  EXPECT_TRUE(AdSpceTip::CalculateClimbCompetition(d, z).empty());
  EXPECT_TRUE(AdSpceTip::CalculateSlopeCompetition({}, {}).empty());
}

class TipScreenTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::Log::SetEcho(false);
    root = engine::GameObject::Create("Display");
    tip = AdSpceTip::Build(root.get());
    tip->hooks.mode = [this] { return mode; };
    tip->hooks.race = [this] { return std::optional<AdSpceTip::Hooks::Race>({distance, endMs, 0}); };
    tip->hooks.ridden = [this] { return ridden; };
    tip->hooks.startRidingMs = [] { return int64_t{1000}; };
    tip->hooks.serverNowMs = [this] { return nowMs; };
    for (int i = 0; i < 5; ++i) {
      auto tex = std::make_shared<engine::Texture2D>(engine::Image(2, 2, engine::Color32{static_cast<uint8_t>(i), 0, 0, 255}));
      tip->tipSprites[static_cast<size_t>(i)] = engine::Sprite::Create(tex, "Tip" + std::to_string(i));
    }
  }
  // The tip types shown, one entry per second of virtual time.
  std::vector<int> Watch(double seconds) {
    std::vector<int> shown;
    for (int i = 0; i < static_cast<int>(seconds * 50); ++i) {
      loop().RunFrame();
      if (tip->currentTipInfo && (shown.empty() || shown.back() != tip->currentTipInfo->type || !seen)) {
        if (!seen) shown.push_back(tip->currentTipInfo->type);
        seen = true;
      }
      if (!tip->currentTipInfo) seen = false;
    }
    return shown;
  }
  std::shared_ptr<engine::GameObject> root;
  AdSpceTip* tip = nullptr;
  MatchType mode = MatchType::Match;
  float distance = 20000, ridden = 0;
  int64_t endMs = 10'000'000, nowMs = 0;
  bool seen = false;
};

TEST_F(TipScreenTest, OneOffTipsAndTwoInOneSecondFollowEachOther) {
  distance = 1010;  // the last-1000 tip is due at the start
  ridden = 600;     // and halfway too
  std::vector<int> shown = Watch(8);
  EXPECT_EQ(shown, (std::vector<int>{1, 2}));
  EXPECT_TRUE(tip->showHalfTip);
  EXPECT_TRUE(tip->showLast1000);
  EXPECT_FALSE(tip->tipImage->gameObject()->activeSelf());
}

TEST_F(TipScreenTest, AFinishedRiderGetsNoHalfHourTipThatSecond) {
  distance = 5000;
  ridden = 5000;
  nowMs = endMs - 1000;  // within 30 minutes of the close
  tip->CheckOnce();
  EXPECT_TRUE(tip->showHalfHourTip);
  EXPECT_TRUE(tip->tipInfoQueue.empty());
  EXPECT_FALSE(tip->showHalfTip);  // the second's other checks were skipped
}

TEST_F(TipScreenTest, APointPassedUnseenDoesNotHoldBackTheNext) {
  tip->climbDotsQueue = {1000, 3000};
  ridden = 2000;  // 1000 went by between two checks
  tip->CheckOnce();
  EXPECT_EQ(tip->climbDotsQueue.size(), 1u);
  EXPECT_TRUE(tip->tipInfoQueue.empty() && !tip->currentTipInfo);
  ridden = 2980;  // inside 30 m of 3000
  tip->CheckOnce();
  ASSERT_TRUE(tip->currentTipInfo);
  EXPECT_EQ(tip->currentTipInfo->type, 3);
  EXPECT_TRUE(tip->climbDotsQueue.empty());
}

TEST_F(TipScreenTest, WorkerPointsArriveWholeAndShortRacesHaveNoClimbs) {
  TipRoad r;
  for (int m = 0; m < 20000; ++m) r.elevations.push_back(m < 10000 ? 0.0f : 0.05f * static_cast<float>(m - 10000));
  r.slopes.assign(20000, 0.0f);
  for (int m = 400; m < 600; ++m) r.slopes[static_cast<size_t>(m)] = 10;
  tip->hooks.roads = [r] { return std::vector<TipRoad>{r}; };
  tip->StartRide();
  ASSERT_TRUE(loop().RunUntilFrozen([&] { return tip->pointsReady; }, 10));
  EXPECT_EQ(tip->climbDotsQueue, (std::deque<int32_t>{7005, 12005, 17005}));
  EXPECT_EQ(tip->slopeDotsQueue, (std::deque<int32_t>{351, 451}));
  EXPECT_EQ(tip->eventEndTime, endMs);
  distance = 4000;
  tip->pointsReady = false;
  tip->StartRide();
  ASSERT_TRUE(loop().RunUntilFrozen([&] { return tip->pointsReady; }, 10));
  EXPECT_TRUE(tip->climbDotsQueue.empty());
  EXPECT_EQ(tip->slopeDotsQueue.size(), 2u);
  // Outside the race modes: nothing at all.
  mode = MatchType::DateRidingWorkout;
  tip->pointsReady = false;
  tip->StartRide();
  loop().RunFrames(5);
  EXPECT_FALSE(tip->pointsReady);
}

}  // namespace
}  // namespace quorin
