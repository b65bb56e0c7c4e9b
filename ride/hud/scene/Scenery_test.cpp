// The scenery a terrain template describes: what is built from it, the beacons' halos blinking
// every 2 s after each beacon's own random start, the adverts hidden only in a partner event's
// race, the land grid streaming its 5 x 5 window, and descriptions with nothing usable.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "ride/hud/scene/WorldScenery.h"
#include "shell/Resources.h"
#include "testing/EngineTest.h"

namespace quorin {
namespace {

using engine::Vector3;
using nlohmann::json;

// The scenery pointers that Build returns are raw, so they are used only while the terrain stands.
// TearDown drops the terrain before the templates are cleared and the engine stops, the reverse of
// the set-up.
class SceneryTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::Log::SetEcho(false);
    terrain = engine::GameObject::Create("Terrain");
  }
  void TearDown() override {
    terrain.reset();
    Resources::Clear();
    EngineTest::TearDown();
  }
  // Valid entries for the tests that need working scenery. The second advert has no name, so that
  // the default name is exercised, and the land is 8 x 4 blocks of 100, which gives the keys 0 to
  // 31.
  static json Description() {
    json beacons = json::array();
    for (int i = 0; i < 20; ++i) beacons.push_back(json::array({i * 10, 5, 0}));
    return {{"scenery",
             {{"planes", json::array({{{"speed", 40},
                                       {"points", json::array({json::array({0, 100, 0}), json::array({300, 100, 0}),
                                                               json::array({300, 100, 300})})}}})},
              {"beacons", beacons},
              {"sky", true},
              {"adverts", json::array({{{"name", "Board_1"}, {"at", json::array({5, 0, 5})}, {"texture", "ad_1"}},
                                       {{"at", json::array({5, 0, -5})}, {"texture", "ad_2"}}})},
              {"land", {{"baseX", 0}, {"baseY", 0}, {"xSize", 100}, {"ySize", 100}, {"xCount", 8}, {"yCount", 4},
                        {"xRevert", false}}},
              {"roads", json::array({{{"roadId", 3}, {"block", "L"}}})},
              {"streamed", {{"loadSize", 500}, {"grow", {{"from", json::array({100, 100})}, {"seconds", 4}}}}}}}};
  }
  std::shared_ptr<engine::GameObject> terrain;
};

TEST_F(SceneryTest, TheTemplatesSceneryIsBuiltUnderTheTerrain) {
  WorldScenery* s = WorldScenery::Build(terrain.get(), Description());
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->gameObject()->parent(), terrain.get());
  ASSERT_EQ(s->planes.size(), 1u);
  EXPECT_EQ(s->planes[0]->gameObject()->ChildCount(), 4);  // the plane and three way points
  EXPECT_FLOAT_EQ(s->planes[0]->speed, 40);
  EXPECT_EQ(s->beacons.size(), 20u);
  ASSERT_NE(s->sky, nullptr);
  EXPECT_FALSE(s->sky->gameObject()->activeSelf());  // shown once its target is linked
  ASSERT_NE(s->adverts, nullptr);
  ASSERT_EQ(s->adverts->AdvertiseList_751.size(), 2u);
  EXPECT_EQ(s->adverts->AdvertiseList_751[1]->name(), "Board_2");
  EXPECT_EQ(s->adverts->AdvertiseList_751[1]->GetComponent<AdvertBoard>()->texture, "ad_2");
  ASSERT_NE(s->land, nullptr);
  EXPECT_EQ(s->land->xCount, 8);
  EXPECT_FALSE(s->land->xRevert);
  ASSERT_EQ(s->roads.size(), 1u);
  EXPECT_EQ(s->roads[0]->roadId, 3);
  EXPECT_EQ(s->roads[0]->targetFolder, "Assets/quorincommon/RoadMat/");
  ASSERT_NE(s->streamed, nullptr);
  EXPECT_FLOAT_EQ(s->loadSize, 500);
  ASSERT_NE(s->grow, nullptr);
  EXPECT_EQ(s->grow->startValue, (engine::Vector2{100, 100}));
  EXPECT_FLOAT_EQ(s->grow->changeSpeed, 4);
  // The plane takes off from its first way point.
  loop().RunFrames(2);
  // The bound leaves room for the flight itself: at speed 40 two frames of 1/60 s cover about
  // 1.33, under the 2 allowed.
  EXPECT_LT(Vector3::Distance(s->planes[0]->target->localPosition(), {0, 100, 0}), 2.0f);
}

// Twenty beacons start blinking at twenty different moments within 2 s; from its start each
// beacon's halo goes off at once and changes every 2 s.
TEST_F(SceneryTest, BeaconsBlinkEveryTwoSecondsFromTheirOwnRandomStart) {
  WorldScenery* s = WorldScenery::Build(terrain.get(), Description());
  ASSERT_NE(s, nullptr);
  std::vector<Halo*> halos;
  for (BlinkLight* b : s->beacons) {
    halos.push_back(b->gameObject()->GetComponent<Halo>());
    EXPECT_FALSE(b->enabled());
    EXPECT_TRUE(halos.back()->enabled());
  }
  std::vector<std::vector<double>> changes(halos.size());
  std::vector<bool> last(halos.size(), true);
  const double t0 = loop().Time();
  // Nine seconds are needed for the count below: a beacon that starts as late as 2 s changes at
  // about 2, 4, 6 and 8 s, which makes the four changes each must show.
  for (int f = 0; f < 60 * 9; ++f) {
    loop().RunFrame(1.0 / 60);
    for (size_t i = 0; i < halos.size(); ++i)
      if (halos[i]->enabled() != last[i]) last[i] = halos[i]->enabled(), changes[i].push_back(loop().Time() - t0);
  }
  std::set<int> firstFrames;
  for (size_t i = 0; i < halos.size(); ++i) {
    ASSERT_GE(changes[i].size(), 4u) << i;
    EXPECT_LE(changes[i][0], 2.0 + 3.0 / 60) << i;
    // The start may slip by up to three frames (0.05 s) against the drawn delay, while the later
    // gaps are held to one and a half frames (0.025 s).
    EXPECT_NEAR(changes[i][0], s->beaconStarts[i]->startDelay, 3.0 / 60) << i;
    firstFrames.insert(static_cast<int>(std::lround(changes[i][0] * 60)));
    for (size_t k = 1; k < changes[i].size(); ++k) EXPECT_NEAR(changes[i][k] - changes[i][k - 1], 2.0, 1.5 / 60) << i;
  }
  // First changes are compared as whole frames, so 0.5 s counts as frame 30. With about 120 frames
  // to fall on, a few of the twenty may coincide by chance; asking for fifteen different ones
  // allows for that.
  EXPECT_GE(firstFrames.size(), 15u) << "the beacons do not blink in step";
}

TEST_F(SceneryTest, AdvertsHideOnlyInAPartnerEventsRace) {
  for (bool partner : {false, true}) {
    auto t = engine::GameObject::Create("Terrain");
    WorldScenery* s = WorldScenery::Build(t.get(), Description());
    ASSERT_NE(s, nullptr);
    // Set before the first frame runs, so that the answer is in place when the component starts.
    s->adverts->partnerMatch = [partner] { return partner; };
    loop().RunFrames(1);
    for (engine::GameObject* board : s->adverts->AdvertiseList_751) EXPECT_EQ(board->activeSelf(), !partner);
  }
}

// The land grid streams the 5 x 5 window around the followed block: one block along map x
// brings a column in and drops the one left behind.
TEST_F(SceneryTest, TheLandGridKeepsTheWindowAroundTheFollowedBlock) {
  WorldScenery* s = WorldScenery::Build(terrain.get(), Description());
  ASSERT_NE(s, nullptr);
  for (int key = 0; key < 32; ++key)
    Resources::RegisterTemplate(LandMaster::BlockResource(key), [key](engine::GameObject* parent) {
      return engine::GameObject::Create("Block" + std::to_string(key), parent);
    });
  auto keys = [&] {
    std::set<int> k;
    for (auto& [key, block] : s->land->landDict) k.insert(key);
    return k;
  };
  // The keys expected around a column: two columns to each side, cut at the grid's edges 0 and 7,
  // with key = column + 8 x row. All four rows belong, because the window around row 1 reaches
  // from -1 to 3. Column 2 gives columns 0 to 4, twenty keys.
  auto window = [](int column) {
    std::set<int> k;
    for (int c = std::max(0, column - 2); c <= std::min(7, column + 2); ++c)
      for (int r = 0; r < 4; ++r) k.insert(c + r * 8);
    return k;
  };
  s->land->memoryMB = [] { return 4096; };
  s->land->ShowLands(250.0f, 150.0f);  // column 2, row 1
  loop().RunFrames(2);
  EXPECT_EQ(keys(), window(2));
  // 350 / 100 falls in column 3, so the window becomes columns 1 to 5: keys 0, 8, 16 and 24 go,
  // and 5, 13, 21 and 29 come.
  s->land->ShowLands(350.0f, 150.0f);  // column 3
  loop().RunFrames(2);
  EXPECT_EQ(keys(), window(3));
  for (auto& [key, block] : s->land->landDict) EXPECT_EQ(block->parent(), s->land->gameObject());
}

TEST_F(SceneryTest, ADescriptionWithoutUsableSceneryBuildsNothingOrSkipsTheBadEntries) {
  // Whole descriptions that give nothing: text that is not JSON, an array, a scenery that is a
  // number, and an object without scenery.
  for (const char* text : {"terrain of fixture", "[]", R"({"scenery": 3})", R"({"other": {}})"})
    EXPECT_EQ(WorldScenery::Build(terrain.get(), std::string(text)), nullptr) << text;
  // Bad entries stand beside good ones here and must not take them along. The plane with a single
  // point and the bare 5 go, but a speed of the wrong type costs only the speed; likewise the
  // advert named 7 stays under a default name, while the one without a place goes.
  WorldScenery* s = WorldScenery::Build(terrain.get(), std::string(R"({"scenery": {
      "planes": [{"points": [[0, 1, 2]]}, 5, {"speed": "fast", "points": [[0, 0, 0], [9, 0, 0]]}],
      "beacons": [[1, 2], "x", [1, 2, 3]],
      "sky": "yes",
      "adverts": [{"name": 7, "at": [1, 1, 1]}, {"name": "NoPlace"}],
      "land": {"xSize": 0},
      "roads": [{"roadId": "1"}, {"roadId": 2}],
      "streamed": false}})"));
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->planes.size(), 1u);
  EXPECT_FLOAT_EQ(s->planes[0]->speed, 30);  // the component's own speed
  EXPECT_EQ(s->beacons.size(), 1u);
  EXPECT_EQ(s->sky, nullptr);
  ASSERT_NE(s->adverts, nullptr);
  ASSERT_EQ(s->adverts->AdvertiseList_751.size(), 1u);
  EXPECT_EQ(s->adverts->AdvertiseList_751[0]->name(), "Board_1");
  EXPECT_EQ(s->land, nullptr);
  ASSERT_EQ(s->roads.size(), 1u);
  EXPECT_EQ(s->roads[0]->roadId, 2);
  EXPECT_EQ(s->streamed, nullptr);
  // Sweeps, buoys and fountains without a place are skipped; numbers out of reach are brought in.
  WorldScenery* t = WorldScenery::Build(terrain.get(), std::string(R"({"scenery": {
      "sweeps": [{"at": [1, 2]}, 3, {"at": [0, 0, 0], "speed": "fast"}],
      "floats": [{"range": 1}, {"at": [0, 0, 0], "range": 1e300}],
      "sprays": [{"at": [0, 0, 0], "jets": 1e30, "scale": -3}, {"at": [0, 0, 0], "jets": -2}],
      "palette": {"key": "red", "colours": 1e30},
      "land": {"xSize": 10, "ySize": 10, "xCount": 1e30, "yCount": 2}}})"));
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->sweeps.size(), 1u);
  EXPECT_FLOAT_EQ(t->sweeps[0]->speed, 0.001f);
  ASSERT_EQ(t->floats.size(), 1u);
  // 1e300 is beyond what a float can hold and 1e30 beyond an int, so such figures have to be
  // limited before they are converted. The range ends at 1e7, the jets at 8 or 1, the colours at
  // 16 and the land's columns at 10000.
  EXPECT_FLOAT_EQ(t->floats[0]->range, 1e7f);
  ASSERT_EQ(t->sprays.size(), 2u);
  EXPECT_EQ(t->sprays[0]->gameObject()->ChildCount(), 8);
  EXPECT_EQ(t->sprays[1]->gameObject()->ChildCount(), 1);
  EXPECT_FLOAT_EQ(t->sprays[0]->transform().localScale().x, 0.05f);
  EXPECT_EQ(t->palette.m_colors.size(), 16u);
  EXPECT_EQ(t->palette.m_colors[0], engine::Color::White());  // no key colour given: white
  ASSERT_NE(t->land, nullptr);
  EXPECT_EQ(t->land->xCount, 10000);
}

// A fountain's sprays keep their sizes at the unit scale and take the length of any other scale
// (a third of the unit scale is 0.577, the unit scale itself 1.732), once per change; a jet gone
// meanwhile is left alone.
TEST_F(SceneryTest, AFountainsSpraysFollowItsScale) {
  auto fountain = engine::GameObject::Create("Fountain");
  auto jet = [&](const char* name, float size, bool drawn) {
    auto go = engine::GameObject::Create(name, fountain.get());
    go->AddComponent<engine::ParticleSystem>()->startSize = size;
    if (drawn) {
      auto* r = go->AddComponent<engine::ParticleSystemRenderer>();
      r->lengthScale = 2;
      r->velocityScale = 0.5f;
    }
    return go;
  };
  auto a = jet("A", 1, true), b = jet("B", 3, false), c = jet("C", 2, true);
  auto* scale = fountain->AddComponent<ParticleScale>();
  // The jets must exist before ParticleScale is added, since it reads their sizes as it is made.
  // The second jet has no renderer and adds one figure to the list, where the others add three.
  EXPECT_EQ(scale->initialSizes, (std::vector<float>{1, 2, 0.5f, 3, 2, 2, 0.5f}));
  engine::Log::StartCapture();
  loop().RunFrames(2);
  // Still 1 at the unit scale: the factor 1.732 comes in with a change of scale, not at the start.
  EXPECT_FLOAT_EQ(a->GetComponent<engine::ParticleSystem>()->startSize, 1);
  EXPECT_FALSE(engine::Log::CapturedContains("change"));
  fountain->transform().SetLocalScale({1.0f / 3, 1.0f / 3, 1.0f / 3});
  engine::GameObject::DestroyImmediate(c.get());
  loop().RunFrame();
  const float third = std::sqrt(3.0f) / 3;
  EXPECT_NEAR(a->GetComponent<engine::ParticleSystem>()->startSize, third, 1e-5f);
  EXPECT_NEAR(a->GetComponent<engine::ParticleSystemRenderer>()->lengthScale, 2 * third, 1e-5f);
  EXPECT_NEAR(a->GetComponent<engine::ParticleSystemRenderer>()->velocityScale, 0.5f * third, 1e-5f);
  EXPECT_NEAR(b->GetComponent<engine::ParticleSystem>()->startSize, 3 * third, 1e-5f);
  EXPECT_TRUE(engine::Log::CapturedContains("change"));
  fountain->transform().SetLocalScale(engine::Vector3::One());
  loop().RunFrame();
  // Going back to the unit scale is itself a change, so this jet ends at 3 x 1.732 = 5.196 and not
  // at its first 3. The factor applies to the stored size, not to the current one.
  EXPECT_NEAR(b->GetComponent<engine::ParticleSystem>()->startSize, 3 * std::sqrt(3.0f), 1e-4f);
  engine::Log::StopCapture();
}

}  // namespace
}  // namespace quorin
