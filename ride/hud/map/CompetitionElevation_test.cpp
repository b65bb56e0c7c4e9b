// The race elevation view over a synthetic real route: chunks of the resampled profile, the
// vertical range, the followed rider's icon and the scroll across the whole route, the other
// racers' icons and their life time, and the routes it must not choke on.
#include "ride/hud/map/CompetitionElevation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "ride/bike/RideContext.h"
#include "testing/EngineTest.h"

namespace quorin {
namespace {

using engine::ui::RectTransform;

class RaceViewTest : public quorin::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::Log::SetEcho(false);
    RideClock::Set([] {
      return 1'766'000'000'000 + static_cast<int64_t>(engine::MainLoop::Get().Time() * 1000);
    });
    // 1000 samples 10 m apart climbing steadily from 0 to 99.9 m.
    for (int i = 0; i < 1000; ++i) {
      route.distances.push_back(10.0f * i);
      route.elevations.push_back(0.1f * i);
    }
    canvas = engine::GameObject::Create("Canvas");
    canvas->AddComponent<engine::ui::Canvas>();
  }
  void TearDown() override {
    canvas.reset();
    RideClock::Set(nullptr);
    engine::Log::SetEcho(true);
    EngineTest::TearDown();
  }
  CompetitionElevation* View(float content, bool race = true) {
    auto* v = CompetitionElevation::Create(canvas.get(), {600, 80}, content);
    v->route = [this] { return &route; };
    v->competition = [race] { return race; };
    v->followedId = []() -> std::optional<uint32_t> { return 1001; };
    v->curPosIndex = [this](uint32_t id) -> std::optional<int> {
      auto it = index.find(id);
      if (it == index.end()) return std::nullopt;
      return it->second;
    };
    v->nearbyList = [this] { return &nearby; };
    return v;
  }
  void Near(uint32_t id, uint32_t total) {
    auto* p = nearby.add_positions();
    p->set_id(id), p->set_totaldistance(total), p->set_power(0), p->set_speed(0), p->set_roadno(0);
    p->mutable_position();
  }
  CompRouteDataMan route;
  std::shared_ptr<engine::GameObject> canvas;
  std::map<uint32_t, int> index;
  proto::MsgUserPositionsMessage nearby;
};

TEST_F(RaceViewTest, ChunksHoldAtMost512ValuesAndNoneIsEmpty) {
  struct Case {
    float width;
    std::vector<int> lengths;
  } cases[] = {
      {1024, {512, 512}}, {1100, {512, 512, 76}}, {300, {300}}, {2048, {512, 512, 512, 512}}};
  for (const Case& c : cases) {
    CompetitionElevation* v = View(c.width);
    loop().RunFrames(1);
    std::vector<int> lengths;
    for (auto* chunk : v->chunks) lengths.push_back(chunk->dataLength);
    EXPECT_EQ(lengths, c.lengths) << c.width;
    engine::GameObject::DestroyImmediate(v->gameObject());
  }
}

TEST_F(RaceViewTest, TheOwnIconAndTheScrollFollowTheRiderAcrossTheRoute) {
  CompetitionElevation* v = View(2048);
  index[1001] = 1;
  loop().RunFrames(3);
  ASSERT_TRUE(v->measured);
  // The range goes 40 % of itself below the lowest point: 99.9 m .. -39.96 m.
  EXPECT_NEAR(v->max, 99.9f, 1e-3);
  EXPECT_NEAR(v->min, -0.4f * 99.9f, 1e-3);
  // At the lowest point the icon sits 0.4/1.4/0.9 of the height up, less half its own 10.
  EXPECT_NEAR(v->GetPosY(0, true), 80 * (0.4f / 1.4f) / 0.9f - 5, 1e-3);
  EXPECT_NEAR(v->GetPosY(999, true), 80 / 0.9f - 5, 1e-3);
  const float metresPerUnit = 9990.0f / 2048;
  struct Step {
    int idx;
    float scroll;
  } steps[] = {{10, 0},                               // near the start: held there
               {500, -(5000 / metresPerUnit - 300)},  // in the middle
               {990, -(2048.0f - 600)},               // near the end: held there
               {999, -(2048.0f - 600)}};
  for (const Step& s : steps) {
    index[1001] = s.idx;
    loop().RunFor(1.05);
    EXPECT_NEAR(RectTransform::Of(v->selfIcon)->anchoredPosition().x, 10.0f * s.idx / metresPerUnit,
                1e-2)
        << s.idx;
    EXPECT_NEAR(v->ScrollX(), s.scroll, 1e-2) << s.idx;
  }
  // Without an entry for the followed rider the icon and the scroll stay.
  index.erase(1001);
  loop().RunFor(1.05);
  EXPECT_NEAR(v->ScrollX(), -(2048.0f - 600), 1e-2);
  EXPECT_NEAR(RectTransform::Of(v->selfIcon)->anchoredPosition().x, 9990 / metresPerUnit, 1e-2);
}

TEST_F(RaceViewTest, OtherRacersGlideAndLeaveFourSecondsAfterTheirLastUpdate) {
  CompetitionElevation* v = View(2048);
  index[1001] = 100;
  index[7] = 110;
  Near(1001, 1000);
  Near(7, 1100);
  loop().RunFrames(3);
  loop().RunFor(1.05);
  ASSERT_EQ(v->othersIconUsedList.size(), 1u);
  ElevationOthersIcon* icon = v->othersIconUsedList[0];
  const float ownX = RectTransform::Of(v->selfIcon)->anchoredPosition().x;
  EXPECT_NEAR(RectTransform::Of(icon->gameObject())->anchoredPosition().x,
              ownX + 100 / (9990.0f / 2048), 1e-2);
  // The racer drops out of the list: the icon stays 4 s, then it is put aside.
  nearby.mutable_positions()->DeleteSubrange(1, 1);
  loop().RunFor(3.5);
  EXPECT_TRUE(icon->gameObject()->activeSelf());
  loop().RunFor(1.5);
  EXPECT_FALSE(icon->gameObject()->activeSelf());
  EXPECT_TRUE(v->othersIconUsedList.empty());
  // Back in the list: the same icon comes back.
  Near(7, 1150);
  loop().RunFor(1.05);
  ASSERT_EQ(v->othersIconUsedList.size(), 1u);
  EXPECT_EQ(v->othersIconUsedList[0], icon);
  EXPECT_TRUE(icon->gameObject()->activeSelf());
}

TEST_F(RaceViewTest, EmptyFlatAndOtherModesRoutes) {
  CompetitionElevation* outside = View(1024, false);
  loop().RunFrames(1);
  EXPECT_FALSE(outside->gameObject()->activeSelf());
  route.ResetData();
  CompetitionElevation* empty = View(1024);
  loop().RunFrames(1);
  EXPECT_FALSE(empty->gameObject()->activeSelf());
  for (int i = 0; i < 10; ++i) {
    route.distances.push_back(10.0f * i);
    route.elevations.push_back(12);
  }
  CompetitionElevation* flat = View(600);
  index[1001] = 3;
  loop().RunFrames(3);
  loop().RunFor(1.05);
  EXPECT_TRUE(std::isfinite(flat->GetPosY(3, true)));
  EXPECT_TRUE(std::isfinite(RectTransform::Of(flat->selfIcon)->anchoredPosition().y));
  // A route of length 0 (all samples at the start) shows no progress.
  route.ResetData();
  route.distances = {0, 0};
  route.elevations = {5, 5};
  CompetitionElevation* still = View(600);
  index[1001] = 1;
  loop().RunFrames(3);
  loop().RunFor(1.05);
  EXPECT_FLOAT_EQ(RectTransform::Of(still->selfIcon)->anchoredPosition().x, 0);
  EXPECT_FLOAT_EQ(still->ScrollX(), 0);
}

}  // namespace
}  // namespace quorin
