// The ride's maps on their own: the mini-map's calibration and report handling, the icons'
// glide, jump and silence, the pool's reuse, the elevation strip's layout over roads (dead ends,
// empty roads, rebuilds, the riders ahead), the road buttons and the map panel's figures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "net/session/SessionRide.h"
#include "ride/bike/BikeTestSupport.h"
#include "ride/bike/RideContext.h"
#include "ride/bike/RouteChanger.h"
#include "ride/hud/map/ChooseRoadBtn.h"
#include "ride/hud/map/ElevationMap.h"
#include "ride/driver/BikeManager.h"
#include "ride/hud/map/GameMapUI.h"
#include "ride/hud/map/MapDisplay.h"
#include "ride/hud/map/MapIcons.h"
#include "ride/hud/map/MiniMapUI.h"
#include "ride/hud/map/PoolManager.h"
#include "ride/realroute/CompRouteDataMan.h"
#include "engine/render/CairoPainter.h"
#include <cairo.h>
#include "ride/routes/RouteTestSupport.h"
#include "shell/GameController.h"
#include "testing/EngineTest.h"

namespace quorin {
namespace {

using engine::Vector2;
using engine::Vector3;
using engine::ui::RectTransform;

constexpr int64_t kEpoch = 1'766'000'000'000;

// The ids in rising order, each once: the map's links as they must stand.
std::vector<uint32_t> Rising(const std::set<uint32_t>& ids) { return {ids.begin(), ids.end()}; }

class MapsTest : public quorin::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::Log::SetEcho(false);
    RideClock::Set([] {
      return kEpoch + static_cast<int64_t>(std::llround(engine::MainLoop::Get().Time() * 1000));
    });
    RouteChanger::route.reset();
  }
  void TearDown() override {
    RouteChanger::route.reset();
    MiniMapUI::sceneBuildIndex = nullptr;
    MiniMapUI::isRower = nullptr;
    ChooseRoadBtn::sendEvent = nullptr;
    objects.clear();
    if (PoolManager::instance)
      engine::GameObject::DestroyImmediate(PoolManager::instance->gameObject());
    PoolManager::ClearTemplates();
    RideClock::Set(nullptr);
    engine::Log::SetEcho(true);
    EngineTest::TearDown();
  }
  engine::GameObject* Make(const std::string& name) {
    objects.push_back(engine::GameObject::Create(name));
    return objects.back().get();
  }
  // A mini-map in scene 7 with its layout, started.
  MiniMapUI* StartedMiniMap() {
    MiniMapUI::sceneBuildIndex = [] { return 7; };
    MiniMapUI::isRower = [] { return false; };
    auto* canvas = Make("Canvas");
    canvas->AddComponent<engine::ui::Canvas>();
    auto window = engine::GameObject::Create("Window", canvas);
    RectTransform::Of(window.get())->sizeDelta = {132, 132};
    auto* mini = canvas->AddComponent<MiniMapUI>();
    MiniMapUI::CreateLayout(*mini, window.get());
    loop().RunFrames(1);
    return mini;
  }
  std::vector<std::shared_ptr<engine::GameObject>> objects;
};

// --- mini-map ----------------------------------------------------------------------------------

// The map links every peer bike but the own one and breaks the link of a bike that left, frame
// by frame: peers coming, leaving, one swapped for another in the same frame, an empty slot.
TEST_F(MapsTest, TheMapsLinksFollowThePeersEveryFrame) {
  auto* bm = Make("Ride")->AddComponent<BikeManager>();
  bm->autoInit = false;
  auto* maps = Make("Maps")->AddComponent<MapDisplay>();
  std::vector<MBike*> bikes;
  for (int i = 0; i < 4; ++i) bikes.push_back(Make("Bike" + std::to_string(i))->AddComponent<MBike>());
  bm->primaryBike = bikes[0];
  int added = 0;
  auto token = MapHub().Subscribe<AddBikeIconMessage>([&](const AddBikeIconMessage&) { ++added; });
  struct Step {
    std::map<uint32_t, MBike*> peers;
    std::set<uint32_t> linked;
    int added;
  };
  const Step steps[] = {
      {{{1, bikes[0]}, {2, bikes[1]}}, {2}, 1},
      {{{1, bikes[0]}, {2, bikes[1]}}, {2}, 0},                   // nothing new
      {{{1, bikes[0]}, {2, bikes[1]}, {5, bikes[2]}}, {2, 5}, 1},  // one comes
      {{{1, bikes[0]}, {5, bikes[2]}}, {5}, 0},                   // one leaves
      {{{1, bikes[0]}, {3, bikes[3]}}, {3}, 1},                   // swapped in one frame
      {{{1, bikes[0]}, {3, bikes[3]}, {4, nullptr}}, {3}, 0},     // an empty slot gets no link
      {{{3, bikes[3]}}, {3}, 0},                                  // the own bike's entry goes
      {{{7, bikes[0]}}, {}, 0},                                   // the last one left, the own is back
      {{}, {}, 0},
      {{{0, bikes[1]}, {9, bikes[2]}}, {0, 9}, 2},
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    bm->peers = steps[i].peers;
    added = 0;
    loop().RunFrames(1);
    EXPECT_EQ(maps->linked, Rising(steps[i].linked)) << "step " << i;
    EXPECT_EQ(added, steps[i].added) << "step " << i;
  }
  MapHub().Unsubscribe(token);
  bm->peers.clear();
  bm->primaryBike = nullptr;
}

// Over random frames of peers coming, leaving, emptied, swapped for the own bike and the own
// bike changing, the links after each frame are the old ones whose peer stayed and every peer
// with a bike but the own one, and the new ones are told in the order of their ids.
TEST_F(MapsTest, TheMapsLinksFollowRandomPeersInTheOrderOfTheirIds) {
  auto* bm = Make("Ride")->AddComponent<BikeManager>();
  bm->autoInit = false;
  auto* maps = Make("Maps")->AddComponent<MapDisplay>();
  constexpr uint32_t kIds = 40;
  std::vector<MBike*> bikes;
  for (uint32_t i = 0; i < kIds; ++i) bikes.push_back(Make("Bike" + std::to_string(i))->AddComponent<MBike>());
  std::vector<MBike*> told;
  auto token = MapHub().Subscribe<AddBikeIconMessage>([&](const AddBikeIconMessage& m) { told.push_back(m.bike); });
  std::mt19937 rng(1234);
  std::map<uint32_t, MBike*> peers;
  for (int frame = 0; frame < 400; ++frame) {
    // Mostly a few changes a frame, now and then many or none.
    const int changes = frame % 37 == 0 ? 30 : static_cast<int>(rng() % 5);
    for (int c = 0; c < changes; ++c) {
      const uint32_t id = rng() % kIds;
      switch (rng() % 6) {
        case 0: case 1: peers.erase(id); break;
        case 2: peers[id] = nullptr; break;
        case 3: peers[id] = bikes[rng() % kIds]; break;  // another's bike, the own one now and then
        default: peers[id] = bikes[id]; break;
      }
    }
    if (frame % 23 == 0) bm->primaryBike = rng() % 3 == 0 ? nullptr : bikes[rng() % kIds];
    std::set<uint32_t> expected;
    std::vector<MBike*> expectedTold;
    for (const auto& [id, bike] : peers) {
      if (std::count(maps->linked.begin(), maps->linked.end(), id)) expected.insert(id);
      else if (bike && bike != bm->primaryBike) {
        expected.insert(id);
        expectedTold.push_back(bike);
      }
    }
    bm->peers = peers;
    told.clear();
    loop().RunFrames(1);
    ASSERT_EQ(maps->linked, Rising(expected)) << "frame " << frame;
    ASSERT_EQ(told, expectedTold) << "frame " << frame;
  }
  MapHub().Unsubscribe(token);
  bm->peers.clear();
  bm->primaryBike = nullptr;
}

// A peer that comes or goes while the new ones are linked is met as the walk reaches its id.
TEST_F(MapsTest, ThePeersChangedWhileTheyAreLinkedAreMetInTheirPlace) {
  auto* bm = Make("Ride")->AddComponent<BikeManager>();
  bm->autoInit = false;
  auto* maps = Make("Maps")->AddComponent<MapDisplay>();
  std::vector<MBike*> bikes;
  for (int i = 0; i < 10; ++i) bikes.push_back(Make("Bike" + std::to_string(i))->AddComponent<MBike>());
  std::vector<MBike*> told;
  auto token = MapHub().Subscribe<AddBikeIconMessage>([&](const AddBikeIconMessage& m) {
    told.push_back(m.bike);
    if (m.bike == bikes[2]) {  // on the first new peer: one ahead leaves, two come
      bm->peers.erase(4);
      bm->peers[5] = bikes[5];
      bm->peers[8] = bikes[8];
    }
  });
  bm->peers = std::map<uint32_t, MBike*>{{2, bikes[2]}, {4, bikes[4]}, {6, bikes[6]}};
  loop().RunFrames(1);
  EXPECT_EQ(told, (std::vector<MBike*>{bikes[2], bikes[5], bikes[6], bikes[8]}));
  EXPECT_EQ(maps->linked, (std::vector<uint32_t>{2, 5, 6, 8}));
  MapHub().Unsubscribe(token);
  bm->peers.clear();
}

TEST_F(MapsTest, EveryCalibrationMapsItsTwoWorldPointsOntoItsPictureAndIconPoints) {
  auto* mini = Make("Map")->AddComponent<MiniMapUI>();
  ASSERT_EQ(MiniMapUI::mapConfigs().size(), 6u);
  auto near = [](Vector2 a, Vector2 b) {
    return std::abs(a.x - b.x) < 0.01f && std::abs(a.y - b.y) < 0.01f;
  };
  for (const MiniMapData& c : MiniMapUI::mapConfigs()) {
    mini->currentMapData = c;
    SCOPED_TRACE(static_cast<int>(c.mapType));
    EXPECT_TRUE(near(mini->GetMiniMapPos(c.playerMinPos), c.miniMapMinPos));
    EXPECT_TRUE(near(mini->GetMiniMapPos(c.playerMaxPos), c.miniMapMaxPos));
    EXPECT_TRUE(near(mini->GetPlayerIconPos(c.playerMinPos), c.playerIconMinPos));
    EXPECT_TRUE(near(mini->GetPlayerIconPos(c.playerMaxPos), c.playerIconMaxPos));
    // Outside the two points the conversion goes on linearly (no clamping).
    Vector3 beyond = c.playerMaxPos + (c.playerMaxPos - c.playerMinPos);
    EXPECT_TRUE(near(mini->GetPlayerIconPos(beyond),
                     c.playerIconMaxPos + (c.playerIconMaxPos - c.playerIconMinPos)));
    EXPECT_EQ(MiniMapUI::GetBasePlayerIconSize(c),
              (static_cast<int>(c.mapType) % 2 ? Vector2{15, 15} : Vector2{19, 19}));
  }
  mini->currentMapData.reset();
  EXPECT_EQ(mini->GetMiniMapPos({100, 0, 100}), (Vector2{0, 0}));
  struct Case {
    int scene;
    bool big;
    MiniMapType type;
  } cases[] = {{5, false, MiniMapType::oldDefalut},       {10001, true, MiniMapType::oldZoomed},
               {7, false, MiniMapType::teleixiyaDefault}, {7, true, MiniMapType::teleixiyZoomed},
               {11, false, MiniMapType::nksDefalut},      {11, true, MiniMapType::nksZoomed},
               {9, false, MiniMapType::nullMap}};
  for (const Case& k : cases)
    EXPECT_EQ(MiniMapUI::DetermineMapType(k.scene, k.big), k.type) << k.scene;
}

TEST_F(MapsTest, TheWideViewSwitchesPictureAndArrowSizesAndReplaysThePop) {
  MiniMapUI* mini = StartedMiniMap();
  ASSERT_TRUE(mini->enabled());
  auto* picture = RectTransform::Of(mini->minimapRect);
  EXPECT_EQ(picture->sizeDelta, (Vector2{2100, 2100}));
  EXPECT_EQ(RectTransform::Of(mini->playerIconRect)->sizeDelta, (Vector2{19, 19}));
  loop().RunFor(1.0);
  EXPECT_FLOAT_EQ(mini->minimapRect->parent()->transform().localScale().x, 1);
  mini->SetMiniMap(true);
  EXPECT_EQ(picture->sizeDelta, (Vector2{700, 700}));
  EXPECT_EQ(RectTransform::Of(mini->playerIconRect)->sizeDelta, (Vector2{15, 15}));
  EXPECT_FLOAT_EQ(mini->minimapRect->parent()->transform().localScale().x, 1.5f);
  loop().RunFor(0.95);
  EXPECT_FLOAT_EQ(mini->minimapRect->parent()->transform().localScale().x, 1);
  // An explore line arrives 5 thick even in the wide view; the next switch sets the view's.
  mini->OnExploreLineMessageReceived({{}, {{0, 0, 0}, {100, 0, 0}}});
  EXPECT_FLOAT_EQ(mini->uiLineRenderer->thickness, 5);
  mini->SetMiniMap(true);
  EXPECT_FLOAT_EQ(mini->uiLineRenderer->thickness, 2);
}

TEST_F(MapsTest, OtherScenesAndRowersGetNoMiniMap) {
  for (auto [scene, rower] : {std::pair{11, false}, std::pair{7, true}}) {
    MiniMapUI::sceneBuildIndex = [s = scene] { return s; };
    MiniMapUI::isRower = [r = rower] { return r; };
    auto* go = Make("Map");
    auto window = engine::GameObject::Create("Window", go);
    auto* mini = go->AddComponent<MiniMapUI>();
    MiniMapUI::CreateLayout(*mini, window.get());
    loop().RunFrames(1);
    EXPECT_FALSE(mini->enabled());
    EXPECT_FALSE(mini->minimapRect->activeSelf());
    UpdateMapIconsMessage m;
    auto* e = m.icons.add_positions();
    e->set_id(9), e->set_x(1000), e->set_z(2000);
    MapHub().Publish(m);
    EXPECT_TRUE(mini->Dots().empty());
  }
}

TEST_F(MapsTest, ReportsPlaceDotsThatGlideJumpAndGoSilent) {
  MiniMapUI* mini = StartedMiniMap();
  auto report = [](uint32_t id, uint32_t x, uint32_t z) {
    UpdateMapIconsMessage m;
    auto* e = m.icons.add_positions();
    e->set_id(id), e->set_x(x), e->set_z(z);
    MapHub().Publish(m);
  };
  // Outside the default and downloadable maps the sender added 2000 to both coordinates.
  report(42, 1000, 2000);
  ASSERT_EQ(mini->Dots().size(), 1u);
  OtherBikeMapIcon* dot = mini->Dots()[0];
  EXPECT_EQ(dot->id, 42u);
  EXPECT_EQ(dot->currentPos, (Vector3{-1000, -10, 0}));
  EXPECT_EQ(RectTransform::Of(dot->gameObject())->sizeDelta, (Vector2{8, 8}));
  loop().RunFrames(1);
  EXPECT_EQ(RectTransform::Of(dot->gameObject())->anchoredPosition(),
            mini->GetPlayerIconPos({-1000, -10, 0}));
  // 19 m away: a 2 s glide, halfway after 1 s; 20 m: a jump.
  report(42, 1019, 2000);
  loop().RunFor(1.0);
  EXPECT_NEAR(dot->currentPos.x, -990.5f, 0.3f);
  loop().RunFor(1.1);
  EXPECT_NEAR(dot->currentPos.x, -981.0f, 0.01f);
  report(42, 1039, 2000);
  EXPECT_FLOAT_EQ(dot->currentPos.x, -961.0f);
  // Silent: still there at 5 s, back in the pool once more than 5000 ms have passed.
  loop().RunFor(4.9);
  EXPECT_EQ(mini->Dots().size(), 1u);
  loop().RunFor(0.2);
  EXPECT_TRUE(mini->Dots().empty());
  EXPECT_FALSE(dot->gameObject()->activeSelf());
  // The rider comes back: the same dot object is reused, placed at once.
  report(43, 2000, 2000);
  ASSERT_EQ(mini->Dots().size(), 1u);
  EXPECT_EQ(mini->Dots()[0], dot);
  EXPECT_TRUE(dot->gameObject()->activeSelf());
  EXPECT_EQ(dot->currentPos, (Vector3{0, -10, 0}));
}

TEST_F(MapsTest, ExploreStartMarksSitAtTheStagesStartOnTheirRoad) {
  routetest::StraightNet world(1, 1000, 1.0f);  // road 1: from (100, 0, 0) along +z for 1000 m
  MiniMapUI::exploreStages = [] {
    return std::vector<MiniMapUI::ExploreStart>{{1, false, 100}, {1, true, 250}, {9, true, 0}};
  };
  MiniMapUI* mini = nullptr;
  {
    MiniMapUI::sceneBuildIndex = [] { return 7; };
    MiniMapUI::isRower = [] { return false; };
    auto* canvas = Make("Canvas");
    canvas->AddComponent<engine::ui::Canvas>();
    auto window = engine::GameObject::Create("Window", canvas);
    mini = canvas->AddComponent<MiniMapUI>();
    mini->routeNet = world.net;
    MiniMapUI::CreateLayout(*mini, window.get());
    loop().RunFrames(1);
  }
  MiniMapUI::exploreStages = nullptr;
  // Ridden backwards, 100 m from the stage's start is 900 m from the road's start; the road
  // that is not there gives no mark.
  ASSERT_EQ(mini->mapIconworldPositionList.size(), 2u);
  EXPECT_NEAR(mini->mapIconworldPositionList[0].z, 900, 0.01);
  EXPECT_NEAR(mini->mapIconworldPositionList[1].z, 250, 0.01);
  EXPECT_EQ(RectTransform::Of(mini->mapIconList[0])->anchoredPosition(),
            mini->GetPlayerIconPos(mini->mapIconworldPositionList[0]));
  mini->SetMiniMap(true);
  EXPECT_EQ(RectTransform::Of(mini->mapIconList[1])->sizeDelta, (Vector2{20, 20}));
  EXPECT_EQ(RectTransform::Of(mini->mapIconList[1])->anchoredPosition(),
            mini->GetPlayerIconPos(mini->mapIconworldPositionList[1]));
  // The inspection tool marks every third point of the road.
  auto* info = world.road(1)->gameObject()->AddComponent<ShowRoadInfo>();
  routetest::StraightNet small(1, 10, 10.0f);
  info->road = small.road(1);
  info->CreateGo();
  const std::string name = world.road(1)->gameObject()->name();
  ASSERT_EQ(world.road(1)->gameObject()->ChildCount(), 4);
  EXPECT_EQ(world.road(1)->gameObject()->Child(1)->name(), name + "3");
  EXPECT_NEAR(world.road(1)->gameObject()->Child(3)->transform().Position().z, 90, 1e-3);
  info->DestoryGo();
  EXPECT_EQ(world.road(1)->gameObject()->ChildCount(), 0);
}

TEST_F(MapsTest, ThePoolHandsOutTheObjectReturnedLast) {
  PoolManager* pool = PoolManager::Ensure();
  PoolManager::RegisterTemplate(
      "Dot", [](engine::GameObject* parent) { return engine::GameObject::Create("x", parent); });
  auto* parent = Make("Parent");
  engine::GameObject* a = pool->GetGameObjectFromPool("Dot", "Dot", parent);
  engine::GameObject* b = pool->GetGameObjectFromPool("Dot", "Dot", parent);
  ASSERT_TRUE(a && b);
  EXPECT_NE(a, b);
  EXPECT_EQ(a->name(), "Dot");
  pool->ReturnGameObjectToPool(a);
  pool->ReturnGameObjectToPool(b);
  EXPECT_FALSE(b->activeSelf());
  EXPECT_EQ(pool->GetGameObjectFromPool("Dot", "Dot", parent), b);
  EXPECT_EQ(pool->GetUsingGameObjects("Dot")->size(), 1u);
  // Objects destroyed elsewhere (with their scene) drop out of both lists.
  EXPECT_EQ(*pool->GetCreatedGameObjects("Dot"), std::vector<engine::GameObject*>{a});
  engine::GameObject::DestroyImmediate(a);
  EXPECT_TRUE(pool->GetCreatedGameObjects("Dot")->empty());
  engine::GameObject* fresh = pool->GetGameObjectFromPool("Dot", "Dot", parent);
  ASSERT_TRUE(fresh);
  EXPECT_EQ(*pool->GetUsingGameObjects("Dot"), (std::vector<engine::GameObject*>{b, fresh}));
  engine::GameObject::DestroyImmediate(b);
  EXPECT_EQ(*pool->GetUsingGameObjects("Dot"), std::vector<engine::GameObject*>{fresh});
  pool->ReturnGameObjectToPool(fresh);
  EXPECT_TRUE(pool->GetUsingGameObjects("Dot")->empty());
  EXPECT_EQ(*pool->GetCreatedGameObjects("Dot"), std::vector<engine::GameObject*>{fresh});
  // An object the pool does not manage stays where it is; a missing template yields nothing.
  auto* stranger = engine::GameObject::Create("Stranger", parent).get();
  pool->ReturnGameObjectToPool(stranger);
  EXPECT_EQ(stranger->parent(), parent);
  EXPECT_EQ(pool->GetGameObjectFromPool("Nothing", "Nothing", parent), nullptr);
  EXPECT_TRUE(pool->GetUsingGameObjects("Nothing")->empty());
  EXPECT_EQ(pool->OpenWindow({"Win", "Nothing"}, parent), nullptr);
}

// The pool walks its lists for objects gone only when an object may have gone since: over a
// random run of fetches, returns (of objects being destroyed too), destroys at once and at the
// frame's end, parents going with their children, objects shown and hidden, lists returned and
// cleared, both tags' lists hold after every step the very entries they hold when every fetch
// walks them.
TEST_F(MapsTest, ThePoolsListsAreThoseOfAPruneAtEveryFetch) {
  using Trace = std::vector<std::vector<int>>;
  auto run = [&](bool onlyAfterChanges) {
    PoolManager::pruneOnlyAfterChanges = onlyAfterChanges;
    PoolManager* pool = PoolManager::Ensure();
    std::map<const engine::GameObject*, int> serial;  // a live object's own (addresses come again)
    int made = 0;
    for (const char* tag : {"Dot", "Ring"})
      PoolManager::RegisterTemplate(tag, [&serial, &made](engine::GameObject* parent) {
        auto go = engine::GameObject::Create("x", parent);
        serial[go.get()] = ++made;
        return go;
      });
    std::vector<std::shared_ptr<engine::GameObject>> parents;
    for (int i = 0; i < 4; ++i) parents.push_back(engine::GameObject::Create("Parent"));
    std::vector<std::weak_ptr<engine::GameObject>> all;
    std::vector<std::shared_ptr<engine::GameObject>> held;
    std::mt19937 rng(20270103);
    auto pick = [&]() -> engine::GameObject* {
      for (int tries = 0; tries < 8 && !all.empty(); ++tries)
        if (auto go = all[rng() % all.size()].lock()) return go.get();
      return nullptr;
    };
    Trace trace;
    auto note = [&] {
      std::vector<int> step;
      for (auto* lists : {&pool->createdGameObjects, &pool->usingGameObjects})
        for (const auto& [tag, list] : *lists) {
          step.push_back(-100 - static_cast<int>(tag.size()));
          for (const PoolManager::Entry& e : list)
            step.push_back(e.handle.expired() ? -1 : serial.at(e.object) * 2 + e.object->destroyed());
        }
      trace.push_back(std::move(step));
    };
    for (int step = 0; step < 3000; ++step) {
      const char* tag = rng() % 3 ? "Dot" : "Ring";
      const unsigned op = rng() % 100;
      if (op < 45) {
        engine::GameObject* parent = parents[rng() % parents.size()].get();
        if (engine::GameObject* go = pool->GetGameObjectFromPool(tag, tag, parent)) all.push_back(go->Handle());
      } else if (op < 60) {
        if (auto* go = pick()) pool->ReturnGameObjectToPool(go);
      } else if (op < 63) {
        if (auto* go = pick()) {  // on its way out, and returned before the frame's end
          engine::GameObject::Destroy(go);
          pool->ReturnGameObjectToPool(go);
        }
      } else if (op < 66) {
        // Held elsewhere: once destroyed it stays in the lists as an object gone, and may be
        // returned so.
        if (auto* go = pick()) held.push_back(go->Handle().lock());
        if (!held.empty() && rng() % 2) pool->ReturnGameObjectToPool(held[rng() % held.size()].get());
        if (held.size() > 12) held.erase(held.begin());
      } else if (op < 74) {
        if (auto* go = pick()) engine::GameObject::Destroy(go);
      } else if (op < 80) {
        if (auto* go = pick()) engine::GameObject::DestroyImmediate(go);
      } else if (op < 88) {
        if (auto* go = pick()) go->SetActive(!go->activeSelf());
      } else if (op < 95) {
        loop().RunFrames(1);
      } else if (op < 97) {
        auto& p = parents[rng() % parents.size()];  // its children go with it
        engine::GameObject::DestroyImmediate(p.get());
        p = engine::GameObject::Create("Parent");
      } else if (op < 99) {
        pool->ReturnGameObjectToPoolByTag(tag);
      } else {
        pool->ClearCreatedGameObjects(tag);
        loop().RunFrames(1);
      }
      note();
    }
    engine::GameObject::DestroyImmediate(pool->gameObject());
    held.clear();
    parents.clear();
    loop().RunFrames(1);
    PoolManager::ClearTemplates();
    PoolManager::pruneOnlyAfterChanges = true;
    return trace;
  };
  const Trace plain = run(false);
  const Trace kept = run(true);
  ASSERT_EQ(plain.size(), kept.size());
  for (size_t i = 0; i < plain.size(); ++i) ASSERT_EQ(plain[i], kept[i]) << "after step " << i;
  // The run met the lists' every kind of entry.
  size_t dead = 0, destroyed = 0, longest = 0;
  for (const auto& step : plain) {
    longest = std::max(longest, step.size());
    for (int e : step) dead += e == -1, destroyed += e >= 0 && e % 2;
  }
  EXPECT_GT(dead, 0u);
  EXPECT_GT(destroyed, 0u);
  EXPECT_GT(longest, 50u);
}

TEST_F(MapsTest, MarkersGrowWithTheWideView) {
  auto* icons = Make("Icons")->AddComponent<BikeMapIconManager>();
  BikeMapIcon* own = icons->TouchBikeIcon(1, {}, nullptr, nullptr, BikeMapIconStyle::Primary);
  proto::MiniPositionMessage e;
  BikeMapIcon* other =
      icons->TouchBikeIcon(2, {10, -10, 20}, &e, nullptr, BikeMapIconStyle::OtherBike);
  ASSERT_TRUE(own && other);
  EXPECT_FLOAT_EQ(own->scale, 4);
  EXPECT_FLOAT_EQ(other->scale, 2);
  EXPECT_EQ(other->currentPos, (Vector3{10, -10, 20}));
  icons->ChangeMapIconScale(true);
  EXPECT_FLOAT_EQ(own->scale, 10);
  EXPECT_FLOAT_EQ(other->scale, 5);
  // An unlinked marker without reports leaves after more than 5 s (it rests meanwhile, and
  // wakes for it in time).
  loop().RunFor(4.9);
  auto left = icons->Markers();
  EXPECT_TRUE(std::find(left.begin(), left.end(), other) != left.end());
  loop().RunFor(0.2);
  left = icons->Markers();
  EXPECT_TRUE(std::find(left.begin(), left.end(), other) == left.end());
  engine::GameObject::DestroyImmediate(icons->gameObject());
}

// A marker without a bike glides to each new report over two seconds: where it is is there
// whenever asked, and its object stands at the report once the glide is over.
TEST_F(MapsTest, AMarkerGlidesToItsNextReportAndIsFoundOnTheWayWheneverAsked) {
  auto* icons = Make("Icons")->AddComponent<BikeMapIconManager>();
  proto::MiniPositionMessage e;
  BikeMapIcon* m = icons->TouchBikeIcon(2, {0, -10, 0}, &e, nullptr, BikeMapIconStyle::OtherBike);
  ASSERT_TRUE(m);
  loop().RunFor(0.5);
  icons->TouchBikeIcon(2, {10, -10, 0}, &e, nullptr, BikeMapIconStyle::OtherBike);
  loop().RunFor(1.0);
  EXPECT_NEAR(m->CurrentPos().x, 5, 0.2f);
  // A newer report starts from where the marker has got to, not from the last report.
  icons->TouchBikeIcon(2, {15, -10, 0}, &e, nullptr, BikeMapIconStyle::OtherBike);
  EXPECT_NEAR(m->CurrentPos().x, 5, 0.2f);
  loop().RunFor(1.0);
  EXPECT_NEAR(m->CurrentPos().x, 10, 0.2f);
  loop().RunFor(1.1);
  EXPECT_FLOAT_EQ(m->CurrentPos().x, 15);
  EXPECT_FLOAT_EQ(m->currentPos.x, 15);
  EXPECT_FLOAT_EQ(m->transform().localPosition().x, 15);
  engine::GameObject::DestroyImmediate(icons->gameObject());
}

// A marker without a bike that a report sets gliding keeps the rest its frame asked for, and a
// report moves its markers through its own inline steps (the loop's time read once for all):
// over random reports of 40 riders (glides, jumps, riders silent long enough to go and coming
// back), taken between frames and within them, at 60, 4 and 1 frames a second, every marker in
// use stands each frame where it stands when every report wakes its marker, and where it stands
// when the report touches each marker through TouchFound, to the bit.
TEST_F(MapsTest, MarkersRestingThroughTheirGlidesStandAsWhenEveryReportWakesThem) {
  struct Seen {
    uint32_t id;
    Vector3 at, local, current;
    bool active;
  };
  auto ride = [&](bool keep, bool fast) {
    engine::MainLoop::Reset();
    BikeMapIcon::keepRestThroughGlide = keep;
    BikeMapIconManager::touchFast = fast;
    auto* icons = Make("Icons")->AddComponent<BikeMapIconManager>();
    std::mt19937 rng(77);
    std::map<uint32_t, int> xs;
    std::vector<std::vector<Seen>> frames;
    for (int step = 0; step < 3000; ++step) {
      const int phase = step % 900;
      const double dt = phase < 500 ? 1.0 / 60 : phase < 800 ? 0.25 : 1.0;
      if (rng() % (phase < 500 ? 20 : 3) == 0) {
        proto::MsgUserMiniMapMessage m;
        for (uint32_t id = 1; id <= 40; ++id) {
          if (rng() % 4 == 0 || (id % 5 == 0 && (step / 300) % 2 == 0)) continue;  // silent now and then, or long
          int& x = xs[id];
          x += rng() % 12 == 0 ? 45 : static_cast<int>(rng() % 17) - 8;
          auto* p = m.add_positions();
          p->set_id(id), p->set_x(x), p->set_z(static_cast<int>(id) * 3);
        }
        if (rng() % 2) icons->UpdateMapIcons(m);  // between frames
        else engine::MainLoop::Post([icons, m] { icons->UpdateMapIcons(m); });  // at the next frame's start
      }
      loop().RunFrame(dt);
      std::vector<Seen> now;
      for (BikeMapIcon* k : icons->Markers())
        now.push_back({k->id, k->CurrentPos(), k->transform().localPosition(), k->currentPos, k->gameObject()->activeSelf()});
      frames.push_back(std::move(now));
    }
    engine::GameObject::DestroyImmediate(icons->gameObject());
    if (PoolManager::instance) engine::GameObject::DestroyImmediate(PoolManager::instance->gameObject());
    PoolManager::ClearTemplates();
    objects.clear();
    return frames;
  };
  const auto kept = ride(true, true);
  const auto woken = ride(false, true);
  const auto touched = ride(true, false);
  BikeMapIcon::keepRestThroughGlide = true;
  BikeMapIconManager::touchFast = true;
  for (const auto* plain : {&woken, &touched}) {
    ASSERT_EQ(kept.size(), plain->size());
    size_t markers = 0;
    for (size_t f = 0; f < plain->size(); ++f) {
      ASSERT_EQ(kept[f].size(), (*plain)[f].size()) << "frame " << f;
      for (size_t i = 0; i < kept[f].size(); ++i) {
        const Seen &a = kept[f][i], &b = (*plain)[f][i];
        ASSERT_EQ(a.id, b.id) << "frame " << f;
        ASSERT_EQ(std::memcmp(&a.at, &b.at, sizeof a.at), 0) << "frame " << f << " id " << a.id;
        ASSERT_EQ(std::memcmp(&a.local, &b.local, sizeof a.local), 0) << "frame " << f << " id " << a.id;
        ASSERT_EQ(std::memcmp(&a.current, &b.current, sizeof a.current), 0) << "frame " << f << " id " << a.id;
        ASSERT_EQ(a.active, b.active) << "frame " << f << " id " << a.id;
      }
      markers += kept[f].size();
    }
    EXPECT_GT(markers, 3000u * 10);  // markers stood in most frames
  }
}

// A marker gliding to its last report when its rider's bike comes stands where the bike is,
// however long the link lasts, and a report while it is linked starts from the bike's place.
TEST_F(MapsTest, AMarkerLinkedWhileItGlidesStandsAtItsBike) {
  auto* icons = Make("Icons")->AddComponent<BikeMapIconManager>();
  proto::MiniPositionMessage e;
  BikeMapIcon* m = icons->TouchBikeIcon(4, {0, -10, 0}, &e, nullptr, BikeMapIconStyle::OtherBike);
  ASSERT_TRUE(m);
  icons->TouchBikeIcon(4, {12, -10, 3}, &e, nullptr, BikeMapIconStyle::OtherBike);
  loop().RunFor(0.5);  // a quarter of the way
  auto* bike = Make("Bike")->AddComponent<MBike>();
  bike->transform().SetLocalPosition({-30, 2, 40});
  ASSERT_EQ(icons->TouchBikeIcon(4, {}, nullptr, bike, BikeMapIconStyle::OtherBike), m);
  for (double t : {0.1, 1.0, 2.5}) {  // within the glide and past its end
    loop().RunFor(t);
    const Vector3 there = BikeMapPosition(*bike);
    EXPECT_EQ(m->CurrentPos(), there) << t;
    EXPECT_EQ(m->currentPos, there) << t;
    EXPECT_EQ(m->transform().localPosition(), there) << t;
    bike->transform().SetLocalPosition(there + Vector3{1, 0, 1});
  }
  loop().RunFrames(1);
  icons->TouchBikeIcon(4, {-29, -10, 48}, &e, nullptr, BikeMapIconStyle::OtherBike);
  EXPECT_EQ(m->CurrentPos(), BikeMapPosition(*bike));  // the glide starts at the bike
  engine::GameObject::DestroyImmediate(icons->gameObject());
}

// A marker linked to a bike moving by its motion stands after every frame where the bike's move
// put it, to the bit, turned as the bike is, while its own frame rests; linked to another bike it
// leaves the first one's moves; a bike placed otherwise is found by the marker's own look within
// a few seconds; destroyed, the marker is forgotten by the bike it followed.
TEST_F(MapsTest, AMarkerFollowsItsBikesMovesWhileItsOwnFrameRests) {
  auto* icons = Make("Icons")->AddComponent<BikeMapIconManager>();
  biketest::Ride ride(1, 500);
  MBike* a = ride.Bike(2001, 10, 1.6f, 8);
  MBike* b = ride.Bike(2002, 40, 1.6f, 6);
  ride.ctx.bikeServerTimeStamp = 100000;
  a->OnReceiveStatus(biketest::State(100000, 8, 0, 10, 1, true, 1, true));
  b->OnReceiveStatus(biketest::State(100000, 6, 0, 40, 1, true, 1, true));
  BikeMapIcon* m = icons->TouchBikeIcon(2001, {}, nullptr, a, BikeMapIconStyle::OtherBike);
  ASSERT_TRUE(m);
  EXPECT_EQ(a->moveFollower, m);
  auto ridden = [&](MBike* bike, int frames) {
    int resting = 0;
    for (int frame = 0; frame < frames; ++frame) {
      ride.ctx.bikeServerTimeStamp += 17;
      loop().RunFrames(1);
      const Vector3 there = BikeMapPosition(*bike);
      const engine::Quaternion turn = bike->bikeController->transform().Rotation();
      EXPECT_EQ(std::memcmp(&m->currentPos, &there, sizeof there), 0) << "frame " << frame;
      EXPECT_EQ(std::memcmp(&m->transform().localPosition(), &there, sizeof there), 0) << "frame " << frame;
      EXPECT_EQ(std::memcmp(&m->transform().localRotation(), &turn, sizeof turn), 0) << "frame " << frame;
      resting += m->resting();
    }
    return resting;
  };
  const Vector3 start = BikeMapPosition(*a);
  EXPECT_GT(ridden(a, 180), 170);  // its own frame looks once a second
  EXPECT_GT(BikeMapPosition(*a).z - start.z, 20);  // the bike rode on
  m->CreateBikeLink(b);
  EXPECT_EQ(a->moveFollower, nullptr);
  EXPECT_EQ(b->moveFollower, m);
  EXPECT_GT(ridden(b, 120), 110);
  // Placed otherwise (its motion stands): the marker's own look finds it within a few seconds.
  b->bikeController->isSet = false;
  b->bikeController->transform().SetLocalPosition(b->bikeController->transform().localPosition() + Vector3{3, 0, 7});
  loop().RunFor(5.1);
  EXPECT_EQ(m->currentPos, BikeMapPosition(*b));
  engine::GameObject::DestroyImmediate(m->gameObject());
  EXPECT_EQ(b->moveFollower, nullptr);
  loop().RunFrames(10);  // the bike rides on, telling nobody
  engine::GameObject::DestroyImmediate(icons->gameObject());
}

// A report wakes a marker that rests for the far peers' beat: its bike went meanwhile, and the
// marker's next frame breaks the link and stands at the report's start.
TEST_F(MapsTest, AReportWakesAMarkerRestingForTheFarBeatWhoseBikeWent) {
  auto* icons = Make("Icons")->AddComponent<BikeMapIconManager>();
  auto bikeObject = engine::GameObject::Create("Bike");
  auto* bike = bikeObject->AddComponent<MBike>();
  bike->movesBySecond = true;
  BikeMapIcon* m = icons->TouchBikeIcon(7, {}, nullptr, bike, BikeMapIconStyle::OtherBike);
  ASSERT_TRUE(m);
  loop().RunFrames(2);
  ASSERT_TRUE(m->resting());
  engine::GameObject::DestroyImmediate(bikeObject.get());
  bikeObject.reset();
  proto::MiniPositionMessage e;
  icons->TouchBikeIcon(7, {5, -10, 0}, &e, nullptr, BikeMapIconStyle::OtherBike);
  loop().RunFrames(1);
  EXPECT_EQ(m->targetBike.bike, nullptr);
  EXPECT_EQ(m->CurrentPos(), m->currentPos);  // no glide once the link broke
  EXPECT_EQ(m->nextPos, m->transform().localPosition());
  BikeManager::farBeat.WakeAll();
  engine::GameObject::DestroyImmediate(icons->gameObject());
}

// Where a glide is, asked without ending it, is where its step puts it, to the bit: glides of
// any length (none and less than none too), begun before, at and after the frame's time, asked
// through and past their end, stopped, and positions of every size.
TEST_F(MapsTest, AGlidesPlaceAskedOnTheWayIsTheOneItsStepGives) {
  std::mt19937 rng(134);
  auto any = [&](float span) { return std::uniform_real_distribution<float>(-span, span)(rng); };
  std::vector<MapGlide> glides(40);
  for (int frame = 0; frame < 600; ++frame) {
    for (MapGlide& g : glides) {
      if (rng() % 7 == 0) {
        const double seconds = rng() % 9 == 0 ? -std::fabs(any(1)) : rng() % 9 == 0 ? 0 : std::fabs(any(3));
        const float size = rng() % 2 ? 50.f : 5e6f;
        g.Begin({any(size), any(size), any(size)}, {any(size), any(size), any(size)}, seconds);
        if (rng() % 4 == 0) g.start += any(2);
      }
      if (rng() % 40 == 0) g.Stop();
      const Vector3 pos{any(100), any(100), any(100)};
      MapGlide plain = g;
      Vector3 stepped = pos;
      plain.Step(&stepped);
      const Vector3 at = g.At(pos);
      ASSERT_EQ(std::memcmp(&at, &stepped, sizeof at), 0) << "frame " << frame;
    }
    loop().RunFor(std::uniform_real_distribution<double>(0.001, 0.4)(rng));
  }
}

// The index of the markers in use, kept and patched from call to call, is the one worked out
// afresh after every change a crowd's reports and riders make: markers taken and returned (the
// pool hands the last returned out again, at its list's end), ids shared, an id changed in
// place, a marker's object or component destroyed, new markers made, the pool emptied; an
// index held meanwhile keeps what it was given.
TEST_F(MapsTest, TheKeptIndexOfMarkersIsTheOneWorkedOutAfresh) {
  auto* icons = Make("Icons")->AddComponent<BikeMapIconManager>();
  proto::MiniPositionMessage e;
  std::mt19937 rnd(7);
  auto pick = [&](size_t n) { return static_cast<size_t>(rnd() % n); };
  auto same = [&](const char* step) {
    auto kept = icons->MarkersById();
    ASSERT_EQ(kept.entries(), icons->MarkersByIdAfresh().entries()) << step;
  };
  for (uint32_t id = 1; id <= 40; ++id) icons->TouchBikeIcon(id, {0, -10, 0}, &e, nullptr, BikeMapIconStyle::OtherBike);
  same("made");
  for (int round = 0; round < 400; ++round) {
    auto markers = icons->Markers();
    const int what = static_cast<int>(rnd() % 9);
    const auto held = icons->MarkersById();
    const auto heldEntries = held.entries();
    if (what <= 2 && !markers.empty()) {  // some leave
      for (int n = 1 + static_cast<int>(pick(4)); n > 0 && !markers.empty(); --n) {
        size_t i = pick(markers.size());
        icons->RecyleUnusedIcon(markers[i]);
        markers.erase(markers.begin() + static_cast<long>(i));
      }
    } else if (what <= 4) {  // some come (a free one, or a new one when none is free), ids shared at times
      for (int n = 1 + static_cast<int>(pick(4)); n > 0; --n) {
        const uint32_t id = static_cast<uint32_t>(1 + pick(60)) << (pick(4) * 8);
        icons->TouchFound(nullptr, id, {0, -10, 0}, &e, nullptr, BikeMapIconStyle::OtherBike);
      }
    } else if (what == 5 && !markers.empty()) {  // an id changed where it stands
      same("before the change");
      markers[pick(markers.size())]->id = static_cast<uint32_t>(pick(80));
    } else if (what == 6 && !markers.empty()) {  // a marker's object or the marker destroyed
      BikeMapIcon* m = markers[pick(markers.size())];
      const size_t how = pick(3);
      if (how == 0) {
        // Its object destroyed but still held, unknown to the pool: it no longer counts.
        auto holder = m->gameObject()->shared_from_this();
        engine::GameObject::DestroyImmediate(m->gameObject());
        same("destroyed and held");
        same("destroyed and held, asked again");
      } else if (how == 1) {
        engine::GameObject::DestroyImmediate(m->gameObject());
      } else {
        m->gameObject()->DestroyComponent(m);
      }
      loop().RunFrames(1);
    } else if (what == 7) {  // a report of some of them and a newcomer, in rising order
      proto::MsgUserMiniMapMessage report;
      std::set<uint32_t> ids;
      for (BikeMapIcon* m : markers)
        if (pick(2)) ids.insert(m->id);
      ids.insert(static_cast<uint32_t>(100 + pick(50)));
      for (uint32_t id : ids) {
        auto* p = report.add_positions();
        p->set_id(id), p->set_x(static_cast<uint32_t>(pick(100))), p->set_z(0);
      }
      icons->UpdateMapIcons(report);
    } else if (what == 8 && pick(20) == 0) {  // every marker returned
      PoolManager::GetInstance()->ReturnGameObjectToPoolByTag(BikeMapIconManager::kPoolTag);
    }
    EXPECT_EQ(held.entries(), heldEntries) << round;
    same(("round " + std::to_string(round)).c_str());
  }
  engine::GameObject::DestroyImmediate(icons->gameObject());
}

// The kept index of the markers in use stands while other objects go, and sees every marker
// go however it goes: one that woke, and one that never woke (made while the markers' parent
// was hidden), each destroyed while its object is still held.
TEST_F(MapsTest, TheKeptIndexSeesEveryMarkerGoWhileOtherObjectsGo) {
  auto* icons = Make("Icons")->AddComponent<BikeMapIconManager>();
  proto::MiniPositionMessage e;
  for (uint32_t id = 1; id <= 5; ++id) icons->TouchBikeIcon(id, {0, -10, 0}, &e, nullptr, BikeMapIconStyle::OtherBike);
  auto same = [&](const char* step) {
    auto kept = icons->MarkersById();
    ASSERT_EQ(kept.entries(), icons->MarkersByIdAfresh().entries()) << step;
  };
  auto otherGoes = [&] { engine::GameObject::DestroyImmediate(Make("Other")); };
  same("made");
  otherGoes();
  same("another object went");
  {
    BikeMapIcon* woke = icons->Markers()[2];
    ASSERT_TRUE(woke->awake());
    auto held = woke->gameObject()->shared_from_this();
    engine::GameObject::DestroyImmediate(woke->gameObject());
    same("a woken one destroyed and held");
    otherGoes();
    same("then another object went");
  }
  icons->gameObject()->SetActive(false);
  BikeMapIcon* asleep = icons->TouchFound(nullptr, 9, {0, -10, 0}, &e, nullptr, BikeMapIconStyle::OtherBike);
  ASSERT_TRUE(asleep && !asleep->awake());
  same("made asleep");
  otherGoes();
  same("asleep, another object went");
  {
    auto held = asleep->gameObject()->shared_from_this();
    engine::GameObject::DestroyImmediate(asleep->gameObject());
    same("asleep, destroyed and held");
  }
  icons->gameObject()->SetActive(true);
  same("shown again");
  engine::GameObject::DestroyImmediate(icons->gameObject());
}

// A report takes the marker the report before found at the same place of its list while the
// index of the markers in use stands: over reports of one list again and again (now and then
// another list, a rider named twice), with markers leaving, coming back under their ids or
// others, ids changed, markers destroyed and riders' bikes coming and going between them, every
// report moves the same markers to the same places as when it looks every rider up.
TEST_F(MapsTest, AReportMovesTheMarkersALookUpOfEachRiderWouldFind) {
  auto run = [&](bool keep) {
    BikeMapIconManager::keepReportLookups = keep;
    BikeManager::manager = nullptr;
    auto holder = engine::GameObject::Create("Icons");
    auto* icons = holder->AddComponent<BikeMapIconManager>();
    BikeManager* bm = holder->AddComponent<BikeManager>();
    std::vector<std::unique_ptr<MBike>> bikes;
    std::mt19937 rng(11);
    proto::MiniPositionMessage e;
    std::vector<uint32_t> list;
    auto newList = [&] {
      list.clear();
      for (uint32_t id = 1; id <= 30; ++id)
        if (rng() % 4) list.push_back(id);
      if (rng() % 3 == 0) list.insert(list.begin() + static_cast<long>(rng() % list.size()), list[rng() % list.size()]);
    };
    newList();
    std::vector<std::vector<uint32_t>> trace;
    for (int step = 0; step < 600; ++step) {
      std::vector<BikeMapIcon*> markers = icons->Markers();
      BikeMapIcon* m = markers.empty() ? nullptr : markers[rng() % markers.size()];
      const int what = static_cast<int>(rng() % 12);
      if (what == 0 && m) {
        icons->RecyleUnusedIcon(m);
      } else if (what == 1) {
        icons->TouchBikeIcon(1 + rng() % 30, {}, &e, nullptr, BikeMapIconStyle::OtherBike);
      } else if (what == 2 && m) {
        icons->TouchFound(nullptr, m->id, {}, &e, nullptr, BikeMapIconStyle::OtherBike);  // a second one of its id
      } else if (what == 3 && m) {
        m->id = 1 + rng() % 30;
      } else if (what == 4 && m) {
        engine::GameObject::Destroy(m->gameObject());
        loop().RunFrames(1);
      } else if (what == 5) {
        newList();
      } else if (what == 6) {
        const uint32_t id = 1 + rng() % 30;
        if (bm->peers.contains(id)) bm->peers.erase(id);
        else bm->peers[id] = nullptr;  // a rider with a bike: its marker follows the bike
      }
      proto::MsgUserMiniMapMessage report;
      for (uint32_t id : list) {
        auto* p = report.add_positions();
        p->set_id(id), p->set_x(rng() % 50), p->set_z(rng() % 50);
      }
      icons->UpdateMapIcons(report);
      std::vector<uint32_t> seen;
      markers = icons->Markers();
      for (size_t i = 0; i < markers.size(); ++i) {
        uint32_t bits[3];
        std::memcpy(bits, &markers[i]->nextPos, 12);
        seen.insert(seen.end(), {static_cast<uint32_t>(i), markers[i]->id, bits[0], bits[1], bits[2]});
      }
      trace.push_back(std::move(seen));
    }
    engine::GameObject::DestroyImmediate(holder.get());
    BikeManager::manager = nullptr;
    BikeMapIconManager::keepReportLookups = true;
    return trace;
  };
  const auto plain = run(false);
  const auto kept = run(true);
  ASSERT_EQ(plain.size(), kept.size());
  for (size_t i = 0; i < plain.size(); ++i) ASSERT_EQ(plain[i], kept[i]) << "after step " << i;
}

// The report's debug line reads as the entry's JSON object, whatever the figures.
TEST_F(MapsTest, AReportEntrysDebugLineIsItsJsonObject) {
  const uint32_t cases[][3] = {{0, 0, 0}, {77, 1200, 3400}, {4294967295u, 10, 4294967295u}};
  std::string line = "left over from the entry before";
  for (const auto& c : cases) {
    proto::MiniPositionMessage p;
    p.set_id(c[0]), p.set_x(c[1]), p.set_z(c[2]);
    const nlohmann::json entry = {{"id", c[0]}, {"x", c[1]}, {"z", c[2]}};
    EXPECT_EQ(MapIconReportLine(p, line), "OnReceiveMapPlayerIcons== : " + entry.dump());
  }
}

// A report moves the marker in use of each rider it names, whatever order the markers came
// in, and gives a newcomer named twice in one report one marker, at the later place.
TEST_F(MapsTest, AReportMovesEachRidersMarkerInUseAndMakesOneForANewcomer) {
  auto* icons = Make("Icons")->AddComponent<BikeMapIconManager>();
  proto::MiniPositionMessage e;
  std::map<uint32_t, BikeMapIcon*> before;
  // Ids that differ in every byte, and some only in a high one.
  const uint32_t big = 0x01000010u, mid = 0x00010020u, low = 0x0300u, big2 = 0x02000010u;
  for (uint32_t id : {30u, big2, 10u, big, 20u, mid, low})
    before[id] = icons->TouchBikeIcon(id, {0, -10, 0}, &e, nullptr, BikeMapIconStyle::OtherBike);
  proto::MsgUserMiniMapMessage m;
  const std::vector<std::pair<uint32_t, uint32_t>> report{{20, 200}, {15, 150}, {big, 110},  {30, 300}, {mid, 120},
                                                          {15, 170}, {low, 130}, {10, 100}, {big2, 140}};
  for (auto [id, x] : report) {
    auto* p = m.add_positions();
    p->set_id(id), p->set_x(x), p->set_z(0);
  }
  icons->UpdateMapIcons(m);
  std::map<uint32_t, std::vector<BikeMapIcon*>> byId;
  for (BikeMapIcon* marker : icons->Markers()) byId[marker->id].push_back(marker);
  ASSERT_EQ(byId.size(), 8u);
  for (auto& [id, list] : byId) ASSERT_EQ(list.size(), 1u) << id;
  for (auto& [id, marker] : before) EXPECT_EQ(byId[id][0], marker) << id;
  const float x10 = byId[10][0]->currentPos.x;
  const std::pair<uint32_t, float> moved[] = {{20, 100}, {30, 200}, {15, 70}, {big, 10}, {mid, 20}, {low, 30}, {big2, 40}};
  for (auto [id, dx] : moved) EXPECT_FLOAT_EQ(byId[id][0]->currentPos.x - x10, dx) << id;

  // A report listing its riders by id, as a crowd's does (newcomers among them and past the
  // end): the same markers move.
  proto::MsgUserMiniMapMessage sorted;
  const std::vector<std::pair<uint32_t, uint32_t>> rising{{10, 0},   {12, 10},  {15, 20},   {20, 30},     {30, 40},
                                                          {low, 50}, {mid, 60}, {big, 70}, {big2, 80}, {big2 + 1, 90}};
  for (auto [id, x] : rising) {
    auto* p = sorted.add_positions();
    p->set_id(id), p->set_x(x), p->set_z(0);
  }
  for (int i = 0; i < 2; ++i) icons->UpdateMapIcons(sorted);  // the second time every marker is in use
  byId.clear();
  for (BikeMapIcon* marker : icons->Markers()) byId[marker->id].push_back(marker);
  ASSERT_EQ(byId.size(), rising.size());
  for (auto& [id, marker] : before) EXPECT_EQ(byId[id][0], marker) << id;
  for (auto [id, x] : rising) {
    ASSERT_EQ(byId[id].size(), 1u) << id;
    EXPECT_FLOAT_EQ(byId[id][0]->nextPos.x - byId[10][0]->nextPos.x, static_cast<float>(x)) << id;
  }
  engine::GameObject::DestroyImmediate(icons->gameObject());
}

// A touch leaves a marker shown and styled as it stands where the calls would change nothing,
// and a report touches the markers in use through its own inline steps: over random touches by
// report and by bike of markers hidden, under a hidden parent, resized, restyled and destroyed,
// with the view switched, every marker ends each step (shown, styled, its report, resting) as when
// every touch goes through TouchFound and makes the calls.
TEST_F(MapsTest, ATouchLeavesAMarkerAsTheShowAndStyleCallsWould) {
  auto run = [&](bool fast) {
    BikeMapIconManager::touchFast = fast;
    auto holder = engine::GameObject::Create("Icons");
    auto* icons = holder->AddComponent<BikeMapIconManager>();
    std::mt19937 rng(7);
    std::vector<std::vector<uint32_t>> trace;
    proto::MiniPositionMessage e;
    const float sizes[] = {1, 2, 4, 5, 10, -2, 0, -0.0f};
    for (int step = 0; step < 1500; ++step) {
      std::vector<BikeMapIcon*> markers = icons->Markers();
      BikeMapIcon* m = markers.empty() ? nullptr : markers[rng() % markers.size()];
      switch (rng() % 9) {
        case 0:
          if (m) m->gameObject()->SetActive(!m->gameObject()->activeSelf());
          break;
        case 1:
          holder->SetActive(!holder->activeSelf());
          break;
        case 2:
          if (m) {
            const float a = sizes[rng() % 8], b = rng() % 2 ? a : sizes[rng() % 8];
            m->transform().SetLocalScale({a, a, b});
          }
          break;
        case 3:
          if (m) m->curStyle = rng() % 2 ? BikeMapIconStyle::Primary : BikeMapIconStyle::OtherBike;
          if (m && rng() % 2) m->scale = sizes[rng() % 8];
          break;
        case 4:
          icons->isBigCamera = !icons->isBigCamera;
          break;
        case 5:
          if (m && rng() % 4 == 0) engine::GameObject::Destroy(m->gameObject());
          loop().RunFrames(1);
          break;
        case 6: {
          const auto style = rng() % 2 ? BikeMapIconStyle::Primary : BikeMapIconStyle::OtherBike;
          icons->TouchBikeIcon(1 + rng() % 12, {}, rng() % 2 ? &e : nullptr, nullptr, style);
          break;
        }
        default: {
          proto::MsgUserMiniMapMessage report;
          for (uint32_t id = 1; id <= 12; ++id)
            if (rng() % 3) {
              auto* p = report.add_positions();
              p->set_id(id), p->set_x(rng() % 50), p->set_z(rng() % 50);
            }
          icons->UpdateMapIcons(report);
        }
      }
      std::vector<uint32_t> seen{static_cast<uint32_t>(engine::Transform::ChangeCount())};
      for (BikeMapIcon* marker : icons->Markers()) {
        const engine::GameObject* go = marker->gameObject();
        // (Where a glide has got to and the report's time hang on the loop's time, which the second
        // run starts later.)
        uint32_t bits[7];
        std::memcpy(bits, &go->transform().localScale(), 12);
        std::memcpy(bits + 3, &marker->scale, 4);
        std::memcpy(bits + 4, &marker->nextPos, 12);
        seen.insert(seen.end(), {marker->id, go->activeSelf() * 2u + go->activeInHierarchy(),
                                 static_cast<uint32_t>(marker->curStyle), static_cast<uint32_t>(marker->resting())});
        seen.insert(seen.end(), bits, bits + 7);
      }
      trace.push_back(std::move(seen));
    }
    engine::GameObject::DestroyImmediate(holder.get());
    BikeMapIconManager::touchFast = true;
    return trace;
  };
  const uint64_t before = engine::Transform::ChangeCount();
  auto plain = run(false);
  const uint64_t between = engine::Transform::ChangeCount();
  auto fast = run(true);
  // The world's changes counted from each run's start.
  for (auto& step : plain) step[0] -= static_cast<uint32_t>(before);
  for (auto& step : fast) step[0] -= static_cast<uint32_t>(between);
  ASSERT_EQ(plain.size(), fast.size());
  for (size_t i = 0; i < plain.size(); ++i) ASSERT_EQ(plain[i], fast[i]) << "after step " << i;
}

TEST_F(MapsTest, ReportsAreTakenBackToTheSceneByTheMapFamilysOffset) {
  struct Case {
    int scene;
    Vector3 at;
  } cases[] = {{5, {6200, -10, 8400}}, {11, {-2800, -10, -600}}, {7, {-800, -10, 1400}}};
  for (const Case& c : cases) {
    engine::SceneManager::Register(c.scene, "Map" + std::to_string(c.scene), [] {});
    engine::SceneManager::LoadSceneAsync(c.scene);
    loop().RunFrames(2);
    ASSERT_EQ(engine::SceneManager::ActiveScene().buildIndex(), c.scene);
    auto* icons = Make("Icons")->AddComponent<BikeMapIconManager>();
    proto::MsgUserMiniMapMessage m;
    auto* e = m.add_positions();
    e->set_id(77), e->set_x(1200), e->set_z(3400);
    engine::Log::StartCapture();
    icons->UpdateMapIcons(m);
    engine::Log::StopCapture();
    EXPECT_TRUE(engine::Log::CapturedContains(R"(OnReceiveMapPlayerIcons== : {"id":77,"x":1200,"z":3400})"));
    ASSERT_EQ(icons->Markers().size(), 1u) << c.scene;
    EXPECT_EQ(icons->Markers()[0]->currentPos, c.at) << c.scene;
    engine::GameObject::DestroyImmediate(icons->gameObject());
    objects.clear();
  }
}

// --- elevation strip ---------------------------------------------------------------------------

class StripTest : public MapsTest {
 protected:
  void SetUp() override {
    MapsTest::SetUp();
    ride = std::make_unique<biketest::Ride>(3, 500, 1.0f);
    // Road 1 climbs 1 m every 10 m; roads 2 and 3 stay at 50 m.
    for (int id = 1; id <= 3; ++id) {
      auto& e = ride->world.road(id)->data->elevations;
      for (size_t i = 0; i < e.size(); ++i) e[i] = id == 1 ? static_cast<float>(i) / 10 : 50;
    }
    RouteNet* net = ride->world.net;
    net->SetNextRouteMatrix(1, true, 2, true);
    net->SetNextRouteMatrix(2, true, 3, true);
    net->SetNextRouteMatrix(3, true, 1, true);
    net->SetNextRouteMatrix(2, false, 1, false);
    net->SetNextRouteMatrix(3, false, 2, false);
    net->SetNextRouteMatrix(1, false, 3, false);
    bike = ride->Bike(1001, 100, 1.6f, 8, 2);
    auto* canvas = Make("Canvas");
    canvas->AddComponent<engine::ui::Canvas>();
    strip = ElevationMap::Create(canvas, {301, 50});
    strip->followed = [this] { return bike; };
    strip->nearbyList = [this] { return &nearby; };
    strip->knownUser = [](uint32_t id) { return id != 666; };
  }
  void TearDown() override {
    objects.clear();
    ride.reset();
    MapsTest::TearDown();
  }
  void At(int road, float d) {
    FixRouteControl* c = bike->bikeController;
    c->tracker = ride->world.net->GetInitTracker(1.6f, road);
    c->tracker->ctrlBike = c;
    c->tracker->currentDistance = d;
  }
  std::vector<int> Roads() const {
    std::vector<int> ids;
    for (auto* s : strip->segsList) ids.push_back(s->routeId);
    return ids;
  }
  std::unique_ptr<biketest::Ride> ride;
  MBike* bike = nullptr;
  ElevationMap* strip = nullptr;
  proto::MsgUserPositionsMessage nearby;
};

TEST_F(StripTest, CoversFiftyMetresBehindAndFiveHundredFiftyAheadOfTheRider) {
  loop().RunFrames(1);
  const float s = 600.0f / 301;  // metres per strip unit
  EXPECT_FLOAT_EQ(strip->distanceScale, s);
  // 100 m into road 2: nothing is needed on the left (50 m behind is still road 2); on the
  // right road 3 follows (400 m of road 2, then 150 m of road 3).
  EXPECT_EQ(Roads(), (std::vector<int>{2, 3}));
  EXPECT_NEAR(RectTransform::Of(strip->parent)->anchoredPosition().x, 301.0f / 12 - 100 / s, 1e-3);
  EXPECT_FLOAT_EQ(strip->maxElevation, 80);
  EXPECT_FLOAT_EQ(strip->minElevation, 20);
  // 10 m into road 2 the road before it (road 1) comes in on the left.
  At(2, 10);
  strip->ForceFresh();
  loop().RunFrames(1);
  EXPECT_EQ(Roads(), (std::vector<int>{1, 2, 3}));
  float leftEdge = RectTransform::Of(strip->parent)->anchoredPosition().x;
  // A segment is as wide as its road's samples (501 for 500 m); the rider stays 1/12 from the left.
  EXPECT_NEAR(leftEdge + 501 / s + 10 / s, 301.0f / 12, 1e-3);
  // Refreshes come every 3 s by themselves.
  int draws = strip->segsList[0]->draws;
  loop().RunFor(2.9);
  EXPECT_EQ(strip->segsList[0]->draws, draws);
  loop().RunFor(0.2);
  EXPECT_EQ(strip->segsList[0]->draws, draws + 1);
}

TEST_F(StripTest, TheRoadIndexMovesOnlyWhenTheRiderChangesRoad) {
  loop().RunFrames(1);
  strip->SetCurrentIndex(4);
  strip->ResetAll();  // a road choice on the same road rebuilds without moving the index
  strip->ResetAll();
  EXPECT_EQ(strip->currentIdx, 4);
  At(3, 5);
  loop().RunFrames(1);
  EXPECT_EQ(strip->currentIdx, 5);
  EXPECT_EQ(strip->playerInSeg->routeId, 3);
  // Riding road 3 backwards mirrors it.
  bike->bikeController->direction = false;
  loop().RunFrames(1);
  EXPECT_EQ(strip->playerInSeg->mat.lineDirection, 1);
  EXPECT_EQ(strip->currentIdx, 6);
}

TEST_F(StripTest, ADeadEndOrAnEmptyRoadEndsTheFill) {
  RouteNet* net = ride->world.net;
  net->RouteMatrix.clear();  // no road follows any end
  loop().RunFrames(1);
  EXPECT_EQ(Roads(), (std::vector<int>{2}));
  EXPECT_FLOAT_EQ(strip->GetRoadHeightByDisatance(2, true, 100, 100000), 50);
  // A road that never got its samples.
  net->CreateRoad(4, "t");
  net->ResetRouteMatrix();
  net->SetNextRouteMatrix(2, true, 4, true);
  net->SetNextRouteMatrix(4, true, 4, true);
  strip->ResetAll();
  strip->ForceFresh();
  loop().RunFrames(1);
  EXPECT_EQ(Roads(), (std::vector<int>{2}));
  // A loop of roads is walked only as far as the gap goes.
  net->SetNextRouteMatrix(2, true, 2, true);
  EXPECT_FLOAT_EQ(strip->GetRoadHeightByDisatance(2, true, 100, 1e7f), 50);
  // A window whose top is at 0 m (rider at -30 m) still draws.
  strip->MoveCenter(100, -30);
  for (auto* seg : strip->segsList) EXPECT_TRUE(std::isfinite(seg->mat.yOffset));
}

TEST_F(StripTest, RidersUpToFiveHundredMetresAheadGetIconsAtTheirRoadHeight) {
  auto add = [&](uint32_t id, uint32_t total) {
    auto* p = nearby.add_positions();
    p->set_id(id), p->set_totaldistance(total), p->set_power(0), p->set_speed(0), p->set_roadno(0);
    p->mutable_position();
  };
  add(1001, 1000);  // the followed rider
  add(7, 1500);     // 500 m ahead: on road 3, 100 m in
  add(8, 1501);     // 501 m: too far
  add(9, 990);      // behind
  add(666, 1100);   // unknown rider
  loop().RunFrames(1);
  ASSERT_EQ(strip->curShowIconList.size(), 1u);
  ElevationOthersIcon* icon = strip->curShowIconList[0];
  EXPECT_EQ(icon->id, 7u);
  const float s = 600.0f / 301;
  Vector2 at = RectTransform::Of(icon->gameObject())->anchoredPosition();
  EXPECT_NEAR(at.x, 301.0f / 12 + 500 / s, 1e-3);
  EXPECT_NEAR(at.y, 25, 1e-3);  // road 3 is as high as the rider: the middle of the window
  // Without the followed rider's own entry no icon shows.
  nearby.mutable_positions()->DeleteSubrange(0, 1);
  strip->ForceFresh();
  loop().RunFrames(1);
  EXPECT_TRUE(strip->curShowIconList.empty());
}

// --- road buttons and the map panel -------------------------------------------------------------

TEST_F(MapsTest, RoadButtonsShowLengthClimbAndTurnAndReportTheTap) {
  routetest::StraightNet world(1, 12345, 1.0f);
  auto& e = world.road(1)->data->elevations;
  // Up 210.6 m over the first 10 000 m, down 50 m over the rest.
  for (size_t i = 0; i < e.size(); ++i)
    e[i] = i <= 10000 ? 210.6f * static_cast<float>(i) / 10000
                      : 210.6f - 50.0f * static_cast<float>(i - 10000) / 2345;
  auto* canvas = Make("Canvas");
  canvas->AddComponent<engine::ui::Canvas>();
  ChooseRoadBtn* b = ChooseRoadBtn::Create(canvas, {260, 64}, "Btn");
  b->net = world.net;
  b->ownBike = [] { return nullptr; };
  NextRouteCandidate c;
  c.id = 1;
  c.direction = true;
  c.dirTag = RouteConnectionDirTag::Right;
  b->SetContent(c, "Long Road");
  EXPECT_EQ(b->distanceText->text, "12.3 km");
  EXPECT_EQ(b->climbText->text, "211 m");
  EXPECT_EQ(b->roadNameText->text, "Long Road");
  EXPECT_EQ(b->directionIcon->sprite, b->directionSprites[2]);
  c.direction = false;
  c.dirTag = static_cast<RouteConnectionDirTag>(7);
  b->SetContent(c, "Long Road");
  EXPECT_EQ(b->climbText->text, "50 m");
  EXPECT_EQ(b->directionIcon->sprite, "");
  // Chosen elsewhere (the default or a tap on another button): the light look within a frame.
  c.id = 57;
  c.direction = true;
  c.dirTag = RouteConnectionDirTag::Left;
  b->SetContent(c, "Other");
  EXPECT_FALSE(b->selected);
  EXPECT_FLOAT_EQ(b->backgroundImage->color.r, 0);
  std::vector<std::string> sent;
  ChooseRoadBtn::sendEvent = [&](const std::string& page, const std::string& content,
                                 const std::string& body) {
    sent.push_back(page + "/" + content + " " + body);
  };
  b->OnClick();
  ASSERT_TRUE(RouteChanger::route);
  EXPECT_EQ(RouteChanger::route->id, 57);
  EXPECT_EQ(sent, std::vector<std::string>{R"(ChooseRoadBtn/onClick {"direction":true,"id":57})"});
  loop().RunFrames(1);
  EXPECT_TRUE(b->selected);
  EXPECT_FLOAT_EQ(b->backgroundImage->color.r, 1);
  EXPECT_FLOAT_EQ(b->backgroundImage->color.a, 0.9f);
  EXPECT_EQ(b->directionIcon->sprite, b->selectDirectionSprites[0]);
  RouteChanger::route.reset();
  loop().RunFrames(1);
  EXPECT_FALSE(b->selected);
  EXPECT_FLOAT_EQ(b->backgroundImage->color.a, 0.8f);
  // The same content again shows it again, whatever was written into the labels since.
  struct Again {
    RouteConnectionDirTag tag;
    const char *name, *written;
  } again[] = {{RouteConnectionDirTag::Left, "Other", ""},
               {RouteConnectionDirTag::Left, "Other", "stale"},
               {RouteConnectionDirTag::Right, "Long Road", "stale"},
               {static_cast<RouteConnectionDirTag>(7), "Long Road", "stale"},
               {RouteConnectionDirTag::Right, "Long Road", ""}};
  for (const Again& a : again) {
    if (*a.written) b->roadNameText->text = b->directionIcon->sprite = a.written;
    c.dirTag = a.tag;
    b->SetContent(c, a.name);
    const int tag = static_cast<int>(a.tag);
    EXPECT_EQ(b->roadNameText->text, a.name) << a.name << " " << a.written;
    EXPECT_EQ(b->directionIcon->sprite, tag < 3 ? b->directionSprites[static_cast<size_t>(tag)] : "")
        << a.name << " " << a.written;
  }
}

// A label whose figure was written over by another text of the same length, differing in any one
// character, gets its figure back when the panel sets the same distance again: from one
// character to nine, and its unit too.
TEST_F(MapsTest, AFigureWrittenOverInAnyOneCharacterIsWrittenAgain) {
  engine::ui::Text value, unit;
  GameMapUI::FigureMemo memo;
  for (float d : {7.0f, 42.0f, 512.0f, 1250.0f, 12345.0f, 123456.0f, 1234567.0f, 12345678.0f, 123456784.0f, 1234567808.0f}) {
    GameMapUI::SetDistanceShow(d, &value, &unit, memo);
    const std::string figure = value.text, unitText = unit.text;
    for (size_t i = 0; i < figure.size(); ++i) {
      value.text = figure;
      value.text[i] = value.text[i] == '9' ? '8' : static_cast<char>(value.text[i] + 1);
      GameMapUI::SetDistanceShow(d, &value, &unit, memo);
      EXPECT_EQ(value.text, figure) << d << " at " << i;
    }
    for (size_t i = 0; i < unitText.size(); ++i) {
      unit.text = unitText;
      unit.text[i] = 'x';
      GameMapUI::SetDistanceShow(d, &value, &unit, memo);
      EXPECT_EQ(unit.text, unitText) << d << " at " << i;
    }
  }
}

// The panel's distance texts are the C library's, ties (1250 m: "1.2") and "-0" included, over
// distances ridden metre by metre and by fractions, asked twice as the panel does each frame.
TEST_F(MapsTest, MapPanelDistanceTextsAreThoseOfPrintf) {
  engine::ui::Text value, unit;
  auto printed = [](const char* fmt, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, v);
    return std::string(buf);
  };
  std::vector<float> distances = {-0.4f, -0.6f, -1200.0f, 0, 0.5f, 1.5f, 2.5f, 999.5f, 1250, 1350, 2450, 1e8f, 3e9f};
  for (int m = 0; m < 4000; ++m) distances.push_back(m * 1.37f);
  for (int m = 0; m < 400; ++m) distances.push_back(m * 0.25f);
  for (int round = 0; round < 2; ++round)
    for (float d : distances) {
      GameMapUI::SetDistanceShow(d, &value, &unit);
      ASSERT_EQ(value.text, d >= 1000 ? printed("%.1f", d / 1000.0) : printed("%.0f", d)) << d;
    }
  // As the frames ask: two labels, each given the same value for a few frames running, now and
  // then the other label's value or a text of another path in between.
  engine::ui::Text second, secondUnit;
  std::mt19937 random(11);
  for (int frame = 0; frame < 20000; ++frame) {
    const float d = distances[random() % distances.size()];
    engine::ui::Text& label = random() % 2 ? value : second;
    for (int again = static_cast<int>(random() % 4); again >= 0; --again) {
      if (random() % 9 == 0) label.text = random() % 2 ? "--" : printed("%.0f", d);
      if (random() % 9 == 0) secondUnit.text = random() % 2 ? "--" : "kmh";
      if (random() % 7 == 0) GameMapUI::SetDistanceShow(distances[random() % distances.size()], &label == &value ? &second : &value, &unit);
      GameMapUI::SetDistanceShow(d, &label, &secondUnit);
      ASSERT_EQ(label.text, d >= 1000 ? printed("%.1f", d / 1000.0) : printed("%.0f", d)) << d << " frame " << frame;
      ASSERT_EQ(secondUnit.text, d >= 1000 ? "km" : "m") << d << " frame " << frame;
    }
  }
  // The same frames through the panel's own memos of its labels (now and then a memo handed
  // the other label, as a label made again in a freed one's place would meet it).
  GameMapUI::FigureMemo valueMemo, secondMemo;
  for (int frame = 0; frame < 20000; ++frame) {
    const float d = distances[random() % distances.size()];
    const bool first = random() % 2;
    engine::ui::Text& label = first ? value : second;
    GameMapUI::FigureMemo& memo = (random() % 11 == 0) == first ? secondMemo : valueMemo;
    for (int again = static_cast<int>(random() % 4); again >= 0; --again) {
      if (random() % 9 == 0) label.text = random() % 2 ? "--" : printed("%.0f", d);
      if (random() % 13 == 0) label.text = printed("%.1f", d / 1000.0);
      if (random() % 7 == 0)
        GameMapUI::SetDistanceShow(distances[random() % distances.size()], &label == &value ? &second : &value,
                                   &unit, &label == &value ? secondMemo : valueMemo);
      GameMapUI::SetDistanceShow(d, &label, &secondUnit, memo);
      ASSERT_EQ(label.text, d >= 1000 ? printed("%.1f", d / 1000.0) : printed("%.0f", d)) << d << " frame " << frame;
      ASSERT_EQ(secondUnit.text, d >= 1000 ? "km" : "m") << d << " frame " << frame;
    }
  }
  // Metres and kilometres of the same figure (1.25 m, then 1250 m as 1.25 km): other texts.
  for (float d : {1.25f, 1250.0f, 2.45f, 2450.0f, 1.25f}) {
    GameMapUI::SetDistanceShow(d, &value, &unit);
    ASSERT_EQ(value.text, d >= 1000 ? printed("%.1f", d / 1000.0) : printed("%.0f", d)) << d;
    GameMapUI::SetDistanceShow(d, &second, &unit, secondMemo);
    ASSERT_EQ(second.text, value.text) << d;
  }
  for (int i = 0; i <= 1000; ++i) {
    float share = i / 1000.0f;
    float p = share * 100;
    ASSERT_EQ(GameMapUI::ExploredText(share), printed(std::abs(p - 100) < 1e-4f ? "%.0f" : "%.1f", p) + "%") << share;
  }
}

TEST_F(MapsTest, MapPanelFiguresAndZoom) {
  engine::ui::Text value, unit;
  struct Case {
    float d;
    const char *text, *unit;
  } cases[] = {{999.6f, "1000", "m"}, {1000, "1.0", "km"}, {12, "12", "m"}, {2468, "2.5", "km"}};
  for (const Case& c : cases) {
    GameMapUI::SetDistanceShow(c.d, &value, &unit);
    EXPECT_EQ(value.text, c.text) << c.d;
    EXPECT_EQ(unit.text, c.unit) << c.d;
  }
  // Labels another path wrote to since, and a second label of the same figure, get the text
  // again; a new value of the same shown figure keeps it.
  value.text = unit.text = "--";
  GameMapUI::SetDistanceShow(2468, &value, &unit);
  EXPECT_EQ(value.text, "2.5");
  EXPECT_EQ(unit.text, "km");
  engine::ui::Text other, otherUnit;
  GameMapUI::SetDistanceShow(2471, &other, &otherUnit);
  GameMapUI::SetDistanceShow(2472, &value, &unit);
  EXPECT_EQ(other.text, "2.5");
  EXPECT_EQ(value.text, "2.5");
  GameMapUI::SetDistanceShow(2451, &value, &unit);
  EXPECT_EQ(value.text, "2.5");
  GameMapUI::SetDistanceShow(2449, &value, &unit);
  EXPECT_EQ(value.text, "2.4");
  EXPECT_EQ(GameMapUI::ExploredText(1), "100%");
  EXPECT_EQ(GameMapUI::ExploredText(0.99996f), "100.0%");
  EXPECT_EQ(GameMapUI::ExploredText(0.123f), "12.3%");
  EXPECT_EQ(GameMapUI::GetSlopeColor(4.99f),
            (engine::Color{0x77 / 255.0f, 0x77 / 255.0f, 0x77 / 255.0f, 1}));
  EXPECT_EQ(GameMapUI::GetSlopeColor(5), (engine::Color{1, 0xCD / 255.0f, 0, 1}));
  EXPECT_EQ(GameMapUI::GetSlopeColor(10), (engine::Color{1, 0x68 / 255.0f, 0x49 / 255.0f, 1}));
  auto* canvas = Make("Canvas");
  canvas->AddComponent<engine::ui::Canvas>();
  GameMapUI* panel = GameMapUI::Create(canvas);
  panel->sceneBuildIndex = [] { return 11; };
  MiniMapUI::sceneBuildIndex = [] { return 11; };
  loop().RunFrames(1);
  EXPECT_FLOAT_EQ(panel->focusCamera->orthographicSize, 40);
  panel->ToggleZoom();
  panel->ToggleZoom();  // ignored while zooming
  EXPECT_TRUE(panel->isBigCamera);
  loop().RunFor(1.05);
  EXPECT_FALSE(panel->isScaling);
  EXPECT_FLOAT_EQ(panel->focusCamera->orthographicSize, 500);
  panel->OnSizeButton();
  EXPECT_FLOAT_EQ(RectTransform::Of(panel->mapBg)->sizeDelta.y, 148);
  panel->OnSizeButton();
  EXPECT_FLOAT_EQ(RectTransform::Of(panel->mapBg)->sizeDelta.y, 224);
}

TEST_F(MapsTest, TheNationalFlagShowsInRacesOfANationalEventOnly) {
  auto root = engine::GameObject::Create("GameController");
  auto* gc = root->AddComponent<GameController>();
  auto* canvas = Make("Canvas");
  canvas->AddComponent<engine::ui::Canvas>();
  GameMapUI* panel = GameMapUI::Create(canvas);
  ASSERT_TRUE(panel->isCountry);
  bool national = false;
  struct Case {
    MatchType mode;
    bool national, shown;
  } cases[] = {
      {MatchType::Match, true, true},         {MatchType::Match, false, false},
      {MatchType::Competition, true, true},   {MatchType::Competition, false, false},
      {MatchType::FreeRide, true, false},     {MatchType::DateRidingMatch, true, false},
  };
  for (const Case& c : cases) {
    gc->SetCurMatchTypeDirectly(c.mode);
    national = c.national;
    panel->nationalEvent = [&national] { return national; };
    panel->SetCountry();
    EXPECT_EQ(panel->isCountry->activeSelf(), c.shown) << static_cast<int>(c.mode) << " " << c.national;
  }
  // Without the event's answer the flag stays hidden.
  gc->SetCurMatchTypeDirectly(MatchType::Match);
  panel->nationalEvent = nullptr;
  panel->SetCountry();
  EXPECT_FALSE(panel->isCountry->activeSelf());
  engine::GameObject::DestroyImmediate(root.get());
}

// A real-route race's map window: the route's line north up, the ridden part in the rider's
// colour and the rider's dot at its place; nothing at all outside such a race.
TEST(RouteMiniMapTest, ItDrawsTheRouteTheRidersPartAndPlaceOnlyInARealRouteRace) {
  CompRouteDataMan& route = CompRouteDataMan::Instance();
  route.ResetData();
  // Due north for about 1.1 km, then east.
  for (auto [lat, lng] : {std::pair{47.0, 8.0}, {47.005, 8.0}, {47.01, 8.0}, {47.01, 8.01}}) {
    route.AddLat(lat);
    route.AddLng(lng);
  }
  route.curPosIdx = 1;
  route.ratio = 0.5;
  RouteMiniMap map;
  bool race = false;
  map.active = [&] { return race; };
  auto draw = [&] {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 200, 200);
    cairo_t* cr = cairo_create(surface);
    {
      engine::render::CairoPainter painter(cr, 1, 1);
      map.OnPaint(painter, {0, 0, 200, 200});
    }
    cairo_destroy(cr);
    engine::Image shot = engine::render::SurfaceCache::ToImage(surface);
    cairo_surface_destroy(surface);
    return shot;
  };
  EXPECT_EQ(draw().GetPixel(100, 100).a, 0);  // not a real-route race: nothing drawn
  race = true;
  engine::Image shot = draw();
  auto near = [](engine::Color32 c, engine::Color want) {
    return std::abs(c.r - want.r * 255) < 40 && std::abs(c.g - want.g * 255) < 40 && std::abs(c.b - want.b * 255) < 40;
  };
  // The route spans the window's middle: its west leg runs up the left of centre, the rider
  // (point 1 and half the next segment: three quarters up the west leg) wears its own colour,
  // the leg's start is ridden, its top not yet.
  int ownX = -1, ownY = -1;
  for (int y = 0; y < 200 && ownX < 0; ++y)
    for (int x = 0; x < 200; ++x)
      if (near(shot.GetPixel(x, y), map.own)) {
        ownX = x, ownY = y;
        break;
      }
  ASSERT_GE(ownX, 0) << "no rider's dot";
  EXPECT_LT(ownX, 100);
  EXPECT_GT(ownY, 40);
  EXPECT_LT(ownY, 100);
  EXPECT_TRUE(near(shot.GetPixel(ownX + 2, 170), map.ridden) || near(shot.GetPixel(ownX + 4, 170), map.ridden));
  EXPECT_TRUE(near(shot.GetPixel(ownX + 4, 28), map.route) || near(shot.GetPixel(ownX + 6, 28), map.route));
  route.ResetData();
}

}  // namespace
}  // namespace quorin
