// The world's size management: land block names and the 5 x 5 window, low-memory devices, and
// the floating origin that keeps the followed bike near the world origin while everything in
// map terms stays where it is.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "ride/bike/BikeTestSupport.h"
#include "ride/driver/BikeManager.h"
#include "ride/world/LandMaster.h"
#include "ride/world/SceneShift.h"
#include "ride/world/SceneryStreaming.h"
#include "shell/Resources.h"
#include "testing/EngineTest.h"

namespace quorin {
namespace {

using engine::Vector3;

class WorldTest : public testing::EngineTest {
 protected:
  void TearDown() override {
    Resources::Clear();
    EngineTest::TearDown();
  }
  // Every block resource exists (an empty object per block).
  static void AllBlocks() {
    for (int key = 0; key < 3000; ++key)
      Resources::RegisterTemplate(LandMaster::BlockResource(key), [](engine::GameObject* parent) {
        return engine::GameObject::Create("Block", parent);
      });
  }
};

TEST_F(WorldTest, BlockNamesAndTheBlockOfAMapPosition) {
  EXPECT_EQ(LandMaster::BlockResource(0), "SceneBlocks/DX_0001");
  EXPECT_EQ(LandMaster::BlockResource(41), "SceneBlocks/DX_0042");
  EXPECT_EQ(LandMaster::BlockResource(2999), "SceneBlocks/DX_3000");
  LandMaster land;
  struct Case {
    float x, z;
    int column, row;
  };
  for (Case c : {Case{16735, 5570, 0, 0}, Case{20000, 5570, 0, 0}, Case{4000, 5570, 59, 0},
                 Case{4735 + 450, 5570 + 650, 57, 3}, Case{4735, 5570 + 50 * 200 + 10, 59, 49}}) {
    auto [col, row] = land.BlockOf(c.x, c.z);
    EXPECT_EQ(col, c.column) << c.x;
    EXPECT_EQ(row, c.row) << c.z;
  }
}

TEST_F(WorldTest, TheWindowLoadsAndDropsBlocksAsTheFocusMoves) {
  AllBlocks();
  auto go = engine::GameObject::Create("Land");
  auto* land = go->AddComponent<LandMaster>();
  land->memoryMB = [] { return 4096; };
  land->ShowLands(10, 10);
  EXPECT_TRUE(land->landDict.empty());  // blocks arrive a frame later
  loop().RunFrames(2);
  EXPECT_EQ(land->landDict.size(), 25u);
  land->ShowLands(11, 10);  // one block along: 5 new, 5 dropped
  loop().RunFrames(2);
  EXPECT_EQ(land->landDict.size(), 25u);
  EXPECT_FALSE(land->landDict.count(8 + 10 * 60));
  EXPECT_TRUE(land->landDict.count(13 + 10 * 60));
  land->ShowLands(14, 10);  // three blocks along: the whole old window goes
  loop().RunFrames(2);
  EXPECT_EQ(land->landDict.size(), 25u);
  for (int j = 8; j <= 12; ++j) EXPECT_FALSE(land->landDict.count(11 + j * 60));
  land->ShowLands(0, 0);  // the corner: only the blocks inside the grid
  loop().RunFrames(2);
  EXPECT_EQ(land->landDict.size(), 9u);
  engine::GameObject::DestroyImmediate(go.get());
}

TEST_F(WorldTest, LowMemoryDevicesAndMissingBlocksHoldNoLand) {
  auto go = engine::GameObject::Create("Land");
  auto* land = go->AddComponent<LandMaster>();
  int mb = 1499;
  land->memoryMB = [&] { return mb; };
  AllBlocks();
  land->ShowLands(4735.0f + 1000, 5570.0f + 1000);
  loop().RunFrames(2);
  EXPECT_TRUE(land->landDict.empty());
  EXPECT_EQ(land->lastFocusX, -10);
  Resources::Clear();  // no block resources at all
  mb = 1500;
  land->ShowLands(4735.0f + 1000, 5570.0f + 1000);
  loop().RunFrames(2);
  EXPECT_TRUE(land->landDict.empty());
  EXPECT_EQ(land->lastFocusX, 54);
  engine::GameObject::DestroyImmediate(go.get());
}

// A ride on one long straight road whose map coordinates start at `origin`.
struct ShiftRide {
  std::shared_ptr<engine::GameObject> root = engine::GameObject::Create("Ride");
  std::shared_ptr<engine::GameObject> map = engine::GameObject::Create("Bikes", root.get());
  std::shared_ptr<engine::GameObject> routeGo = engine::GameObject::Create("RouteNet");
  RouteNet* net = routeGo->AddComponent<RouteNet>();
  std::shared_ptr<RideContext> sharedCtx = std::make_shared<RideContext>();
  RideContext& ctx = *sharedCtx;
  BikeManager* bm = root->AddComponent<BikeManager>();
  SceneShift* shift = nullptr;
  MBike *own = nullptr, *peer = nullptr;
  MessageHub hub;
  int messages = 0;
  SubscriptionToken token;

  ShiftRide(Vector3 origin, float length) {
    bm->autoInit = false;
    auto* road = net->CreateRoad(1, "t");
    road->SetData(routetest::StraightRecord(origin, static_cast<int>(length), 1.0f));
    road->roadWidth = 8;
    ctx.matchType = MatchType::FreeRide;
    own = Place(1001, 10);
    peer = Place(2002, 30);
    bm->primaryBike = own;
    shift = root->AddComponent<SceneShift>();
    shift->mapBase = &map->transform();
    shift->driver = bm;
    shift->hub = &hub;
    token = hub.Subscribe<SceneShiftMoveMessage>([this](const SceneShiftMoveMessage& m) {
      if (m.Sender() == shift) ++messages;
    });
  }
  ~ShiftRide() {
    bm->primaryBike = nullptr;
    engine::GameObject::DestroyImmediate(root.get());
    engine::GameObject::DestroyImmediate(routeGo.get());
  }
  MBike* Place(uint32_t id, float distance) {
    MBike* b = MBike::Create(map.get(), net, sharedCtx, id);
    b->bikeController->tracker = net->GetInitTracker(0, 1);
    b->bikeController->tracker->ctrlBike = b->bikeController;
    b->bikeController->startDistance = distance;
    b->bikeController->ResetPosition(true, 1, true);
    b->bikeController->isSet = true;
    return b;
  }
};

// A world position taken less its standing offset is the map position at every frame, also
// between a shift's check and the update that applies it (the offset is then already the new
// one while the world still stands where the last shift put it).
TEST_F(WorldTest, TheStandingOffsetTakesWorldPositionsBackToTheMapAtEveryFrame) {
  ShiftRide ride({4735, 0, 5560}, 200);
  int pending = 0;
  for (int frame = 0; frame < 8; ++frame) {
    loop().RunFrames(1);
    pending += ride.shift->shouldOffset;
    for (MBike* b : {ride.own, ride.peer}) {
      const Vector3 map = b->transform().Position() - SceneShift::StandingOffset();
      EXPECT_NEAR(map.x, b->bikeController->target_pos.x, 1e-3f) << "frame " << frame;
      EXPECT_NEAR(map.z, b->bikeController->target_pos.z, 1e-3f) << "frame " << frame;
    }
  }
  EXPECT_GT(pending, 0) << "a frame ended with a shift checked and not yet applied";
  EXPECT_EQ(ride.shift->currentOffset, (Vector3{-4000, 0, -5000}));
}

TEST_F(WorldTest, TheFirstShiftMovesTheMapByWholeKilometresAndSetsTheAnchor) {
  struct Case {
    Vector3 origin;
    Vector3 offset;
  };
  // The bike rides 10 m along +z from the road's start.
  for (Case c : {Case{{4735, 0, 5560}, {-4000, 0, -5000}}, Case{{-1500, 0, 0}, {1000, 0, 0}},
                 Case{{2500, 0, -310}, {-2000, 0, 0}}, Case{{999, 0, -1000}, {0, 0, 0}},
                 Case{{-999, 0, 500}, {0, 0, 0}}}) {
    ShiftRide ride(c.origin, 200);
    int finished = 0;
    ride.shift->finishCb = [&] { ++finished; };
    engine::Log::StartCapture();
    loop().RunFrames(4);
    engine::Log::StopCapture();
    EXPECT_EQ(ride.shift->currentOffset, c.offset) << c.origin.x;
    EXPECT_EQ(ride.map->transform().Position(), c.offset);
    EXPECT_EQ(ride.shift->terrainAnchor, ride.shift->baseV + c.offset);
    bool moved = c.offset != Vector3{};
    EXPECT_EQ(ride.messages, moved ? 1 : 0);
    bool errorLine = false;
    for (const auto& line : engine::Log::Captured())
      if (line.find("SceneShiftMoveMessage") != std::string::npos && line.rfind("E", 0) == 0) errorLine = true;
    EXPECT_FALSE(errorLine) << "a shift is news, not an error";
    EXPECT_EQ(engine::Log::CapturedContains("SceneShiftMoveMessage"), moved);
    loop().RunFor(4.5);
    EXPECT_EQ(finished, 1);
  }
}

TEST_F(WorldTest, TheShiftRestsBetweenChecksAndAppliesAtTheFrameAfterTheCheckThatAsksForIt) {
  // The check runs in the routine (after the frame's updates) at the second frame and every 2 s
  // of real time after; the bike is moved on 1 km before the second check.
  engine::Log::SetEcho(false);
  ShiftRide ride({4735, 0, 5560}, 200);
  std::vector<int> applied;  // the frames at which the map moved
  Vector3 last = ride.map->transform().Position();
  bool restedBeforeFirst = false, restedBetween = false;
  for (int frame = 1; frame <= 4 * 60; ++frame) {
    if (frame == 60)
      for (MBike* b : {ride.own, ride.peer}) {
        FixRouteControl* c = b->bikeController;
        c->target_pos.x += 1000;
        c->transform().SetLocalPosition(c->target_pos);
      }
    loop().RunFrame(1 / 60.0);
    if (frame == 1) restedBeforeFirst = ride.shift->resting();
    if (frame == 30) restedBetween = ride.shift->resting();
    if (ride.map->transform().Position() != last) applied.push_back(frame);
    last = ride.map->transform().Position();
  }
  engine::Log::SetEcho(true);
  EXPECT_TRUE(restedBeforeFirst);
  EXPECT_TRUE(restedBetween);
  // Checks at frames 2 and 122 (2 s later): each shift moves the map at the frame after.
  EXPECT_EQ(applied, (std::vector<int>{3, 123}));
  EXPECT_EQ(ride.shift->shifts, 2);
  EXPECT_EQ(ride.messages, 2);
}

TEST_F(WorldTest, ATwentyKilometreRideShiftsOftenWhileMapPositionsStayPut) {
  ShiftRide ride({300, 0, 0}, 21000);
  int checks = 0;
  for (int s = 0; s < 820; ++s) {
    // 25 m/s along the road, placed in map terms as the bikes' motion places them.
    for (int f = 0; f < 10; ++f) {
      for (MBike* b : {ride.own, ride.peer}) {
        FixRouteControl* c = b->bikeController;
        c->target_pos = ride.net->GetPointToDistance(*c->tracker, 2.5f, 0, true);
        c->transform().SetLocalPosition(c->target_pos);
      }
      loop().RunFor(0.1);
    }
    for (MBike* b : {ride.own, ride.peer}) {
      FixRouteControl* c = b->bikeController;
      // World = map + offset, and the map point is where the road says the bike is.
      Vector3 map = ride.shift->ToMap(b->transform().Position());
      ASSERT_NEAR(map.z, c->target_pos.z, 1e-2f);
      ASSERT_NEAR(map.z, c->CurrentDistance(), 0.5f);
      ASSERT_NEAR(map.x, 300, 1e-2f);
      ++checks;
    }
    // The followed bike never gets far from the world origin (a shift every 2 s at 25 m/s).
    ASSERT_LT(std::fabs(ride.own->transform().Position().z), 1000 + 2 * 25 + 1) << s;
  }
  EXPECT_GT(ride.own->bikeController->CurrentDistance(), 20000);
  EXPECT_GE(ride.shift->shifts, 15);
  EXPECT_EQ(ride.messages, ride.shift->shifts);
  EXPECT_FLOAT_EQ(std::fmod(ride.shift->currentOffset.z, 1000), 0);
  EXPECT_FLOAT_EQ(ride.shift->currentOffset.x, 0);  // x 300 never crossed a kilometre
  EXPECT_EQ(checks, 2 * 820);
}

// A scenery block that only counts what it is asked.
struct CountingBlock : AddressableSceneLoader {
  int loads = 0, unloads = 0;
  void LoadScene() override {
    ++loads;
    SetLoaded(true);
  }
  void UnloadScene() override {
    ++unloads;
    SetLoaded(false);
  }
};

TEST_F(WorldTest, SceneryBlocksLoadNearTheCameraAndUnloadBeyondTheBuffer) {
  auto go = engine::GameObject::Create("Camera");
  auto* loader = go->AddComponent<LoaderCamera>();
  auto blockObj = engine::GameObject::Create("Block");
  auto* block = blockObj->AddComponent<CountingBlock>();
  block->SetCenter({500, 0, 0});
  loader->SetThunks({block});
  loader->loadSize = 600;
  loader->unLoadBuffer = 0.2f;
  int scene = 5, quality = 2;
  loader->sceneBuildIndex = [&] { return scene; };
  loader->qualityIndex = [&] { return quality; };
  loop().RunFrames(1);
  loader->Stream(0, 0);
  EXPECT_EQ(block->loads, 1);
  loader->Stream(-150, 0);  // 650 m: between the two distances, kept
  loader->Stream(-219, 0);
  EXPECT_EQ(block->unloads, 0);
  loader->canUnload = false;  // a race start holds the blocks
  loader->Stream(-300, 0);
  EXPECT_EQ(block->unloads, 0);
  loader->canUnload = true;
  loader->Stream(-300, 0);  // 800 m > 720 m
  EXPECT_EQ(block->unloads, 1);
  scene = 7, quality = 0;  // the lowest level in scene 7: 400 m
  loader->Stream(0, 0);
  EXPECT_EQ(block->loads, 1);
  EXPECT_FLOAT_EQ(loader->loadSize, 400);
  quality = 1;
  loader->Stream(0, 0);
  EXPECT_EQ(block->loads, 2);
  // The race start's square: positions 1-3, 9-11, 17-19 that exist.
  std::vector<std::shared_ptr<engine::GameObject>> objs;
  std::vector<CountingBlock*> twelve;
  for (int i = 0; i < 12; ++i) {
    objs.push_back(engine::GameObject::Create("B"));
    twelve.push_back(objs.back()->AddComponent<CountingBlock>());
    twelve.back()->SetCenter({1e6f, 0, 0});
  }
  loader->SetThunks({twelve.begin(), twelve.end()});
  loader->LoadMatchStartThunks();
  EXPECT_FALSE(loader->canUnload);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(twelve[static_cast<size_t>(i)]->loads, (i >= 1 && i <= 3) || (i >= 9 && i <= 11) ? 1 : 0) << i;
  for (auto& o : objs) engine::GameObject::DestroyImmediate(o.get());
  engine::GameObject::DestroyImmediate(blockObj.get());
  engine::GameObject::DestroyImmediate(go.get());
}

// A scenery block that writes down what it is asked; its load ends when the test says so, and
// a deaf one takes a load request without starting it.
struct AskedBlock : AddressableSceneLoader {
  std::vector<std::pair<int, char>>* asked = nullptr;
  int id = 0;
  bool deaf = false;
  void LoadScene() override {
    asked->push_back({id, 'L'});
    if (!deaf) SetLoading(true);
  }
  void UnloadScene() override {
    asked->push_back({id, 'U'});
    SetLoaded(false);
  }
  void Arrive(bool ok) {
    SetLoading(false);
    if (ok) SetLoaded(true);
  }
};

// The pass's answer kept while the camera stays in its quiet square is the plain pass's, step
// by step over a walk of camera places that brushes every load and unload edge to the last
// bit, with the blocks' centres, flags, list and comings and goings and the sizes, the unload
// hold and the graphics level changing on the way.
TEST_F(WorldTest, TheKeptBlockPassAsksWhatThePlainPassAsks) {
  std::mt19937 random(20270103);
  auto chance = [&](double p) { return std::uniform_real_distribution<double>(0, 1)(random) < p; };
  auto uniform = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(random); };
  auto pickOf = [&](size_t n) { return static_cast<size_t>(random() % n); };
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  auto nudge = [&](float v) {
    for (int k = static_cast<int>(random() % 7) - 3; k != 0; k += k > 0 ? -1 : 1) v = std::nextafter(v, k > 0 ? inf : -inf);
    return v;
  };
  std::vector<std::pair<int, char>> asked;
  auto camObj = engine::GameObject::Create("Camera");
  camObj->SetActive(false);  // passes only when the test asks
  auto* loader = camObj->AddComponent<LoaderCamera>();
  int scene = 5, quality = 1;
  loader->sceneBuildIndex = [&] { return scene; };
  loader->qualityIndex = [&] { return quality; };
  loader->loadSize = loader->oldLoadSize = 600;
  loader->unLoadBuffer = 0.2f;
  // Twelve blocks 400 m apart, held by the test so that a destroyed one keeps its memory.
  std::vector<std::shared_ptr<engine::GameObject>> objs;
  std::vector<AskedBlock*> blocks;
  std::vector<bool> gone;
  for (int i = 0; i < 12; ++i) {
    objs.push_back(engine::GameObject::Create("Block" + std::to_string(i)));
    blocks.push_back(objs.back()->AddComponent<AskedBlock>());
    blocks.back()->asked = &asked;
    blocks.back()->id = i;
    blocks.back()->SetCenter({400.0f * static_cast<float>(i % 4) - 600, 0, 400.0f * static_cast<float>(i / 4) - 400});
    gone.push_back(false);
  }
  std::vector<AddressableSceneLoader*> list(blocks.begin(), blocks.end());
  loader->SetThunks(list);
  loop().RunFrames(1);
  float x = 0, z = 0;
  // One edge of one block along one axis: where a load or an unload starts.
  auto edge = [&](bool alongX) {
    const AskedBlock* b = blocks[pickOf(blocks.size())];
    const float c = alongX ? b->center().x : b->center().z;
    const float far = loader->loadSize * (1 + loader->unLoadBuffer);
    const float d = chance(0.5) ? loader->loadSize : far;
    return nudge(chance(0.5) ? c + d : c - d);
  };
  int loads = 0, unloads = 0;
  for (int step = 0; step < 60000; ++step) {
    // The camera moves: mostly a little, sometimes by a hair, onto an edge or anywhere.
    const double move = std::uniform_real_distribution<double>(0, 1)(random);
    if (move < 0.05) {
      // stands
    } else if (move < 0.6) {
      x += uniform(-4, 4), z += uniform(-4, 4);
    } else if (move < 0.75) {
      (chance(0.5) ? x : z) = nudge(chance(0.5) ? x : z);
    } else if (move < 0.88) {
      const bool alongX = chance(0.5);
      (alongX ? x : z) = edge(alongX);
    } else if (move < 0.9) {
      const AskedBlock* b = blocks[pickOf(blocks.size())];  // onto a centre
      x = b->center().x, z = b->center().z;
    } else if (move < 0.99) {
      x = uniform(-2500, 2500), z = uniform(-2000, 2000);
    } else {
      const float odd[] = {nan, inf, -inf, 0.0f, -0.0f, std::numeric_limits<float>::max()};
      (chance(0.5) ? x : z) = odd[pickOf(6)];
    }
    // The world changes now and then.
    if (chance(0.15)) {
      AskedBlock* b = blocks[pickOf(blocks.size())];
      if (b->loading() && !gone[static_cast<size_t>(b->id)]) b->Arrive(chance(0.8));
    }
    if (chance(0.01)) {
      AskedBlock* b = blocks[pickOf(blocks.size())];
      const float c = chance(0.9) ? edge(true) : chance(0.5) ? nan : -inf;
      b->SetCenter(chance(0.5) ? Vector3{c, 0, b->center().z} : Vector3{b->center().x, 0, edge(false)});
    }
    if (chance(0.005)) {
      const float sizes[] = {600, 750, 150, 0, -10, 300.5f};
      loader->loadSize = sizes[pickOf(6)];
    }
    if (chance(0.005)) loader->oldLoadSize = chance(0.5) ? 600.0f : 500.0f;
    if (chance(0.005)) {
      // -1: no distance at all to unload beyond, whatever the load size.
      const float buffers[] = {0.2f, 0, -0.5f, 1, 0.2000001f, -1};
      loader->unLoadBuffer = buffers[pickOf(6)];
    }
    if (chance(0.005)) loader->canUnload = !loader->canUnload;
    if (chance(0.003)) scene = scene == 7 ? 5 : 7;
    if (chance(0.003)) quality = 1 - quality;
    if (chance(0.003)) blocks[pickOf(blocks.size())]->deaf ^= true;
    if (chance(0.002)) {
      std::shuffle(list.begin(), list.end(), random);
      std::vector<AddressableSceneLoader*> given(list.begin(), list.begin() + static_cast<long>(4 + pickOf(9)));
      if (chance(0.3)) given.insert(given.begin() + static_cast<long>(pickOf(given.size())), nullptr);
      loader->SetThunks(given);
    }
    if (chance(0.001)) {
      const size_t i = pickOf(blocks.size());
      if (!gone[i]) engine::GameObject::DestroyImmediate(objs[i].get());
      gone[i] = true;
    }
    // The plain pass: what it asks of which block, in the list's order.
    const float size = scene == 7 ? (quality == 0 ? 400 : loader->oldLoadSize) : loader->loadSize;
    const float far = size * (1 + loader->unLoadBuffer);
    std::vector<std::pair<int, char>> plain;
    for (AddressableSceneLoader* given : loader->thunks()) {
      auto* b = static_cast<AskedBlock*>(given);
      if (!b || gone[static_cast<size_t>(b->id)]) continue;
      const float dx = std::fabs(x - b->center().x), dz = std::fabs(z - b->center().z);
      if (dx > far || dz > far) {
        if (b->loaded() && !b->loading() && loader->canUnload) plain.push_back({b->id, 'U'});
      } else if (dx < size && dz < size && !b->loaded() && !b->loading()) {
        plain.push_back({b->id, 'L'});
      }
    }
    asked.clear();
    loader->Stream(x, z);
    ASSERT_EQ(asked, plain) << "step " << step << " at " << x << ", " << z << " load size " << size << " far " << far;
    for (auto& [id, what] : asked) ++(what == 'L' ? loads : unloads);
  }
  // The walk went through many loads and unloads.
  EXPECT_GT(loads, 100);
  EXPECT_GT(unloads, 100);
  for (auto& o : objs) engine::GameObject::DestroyImmediate(o.get());
  engine::GameObject::DestroyImmediate(camObj.get());
}

// The load size counts on its own: with no buffer below it (-1) the unload distance is zero
// whatever the load size, and a camera on a block's centre loads it only once the load size
// is above zero.
TEST_F(WorldTest, AGrownLoadSizeLoadsUnderAStandingUnloadDistance) {
  std::vector<std::pair<int, char>> asked;
  auto camObj = engine::GameObject::Create("Camera");
  camObj->SetActive(false);
  auto* loader = camObj->AddComponent<LoaderCamera>();
  loader->sceneBuildIndex = [] { return 5; };
  auto blockObj = engine::GameObject::Create("Block");
  auto* block = blockObj->AddComponent<AskedBlock>();
  block->asked = &asked;
  block->SetCenter({250, 0, -40});
  loader->SetThunks({block});
  loader->unLoadBuffer = -1;
  loader->loadSize = 0;
  for (int i = 0; i < 3; ++i) loader->Stream(250, -40);
  EXPECT_TRUE(asked.empty());
  loader->loadSize = 600;
  loader->Stream(250, -40);
  EXPECT_EQ(asked, (std::vector<std::pair<int, char>>{{0, 'L'}}));
  engine::GameObject::DestroyImmediate(blockObj.get());
  engine::GameObject::DestroyImmediate(camObj.get());
}

// A block that goes (destroyed, or freed with its terrain) while the camera holds it in its list
// is asked nothing more; the others stream on.
TEST_F(WorldTest, ABlockThatGoesIsPassedByAndTheOthersStreamOn) {
  std::vector<std::pair<int, char>> asked;
  auto camObj = engine::GameObject::Create("Camera");
  camObj->SetActive(false);  // passes only when the test asks
  auto* loader = camObj->AddComponent<LoaderCamera>();
  loader->sceneBuildIndex = [] { return 5; };
  auto terrain = engine::GameObject::Create("Terrain");
  auto held = engine::GameObject::Create("Held");
  held->SetActive(false);  // a block never woken gets no destroy call of its own
  std::vector<AskedBlock*> blocks;
  for (int i = 0; i < 4; ++i) {
    engine::GameObject* parent = i == 1 ? held.get() : engine::GameObject::Create("Block", terrain.get()).get();
    blocks.push_back(parent->AddComponent<AskedBlock>());
    blocks.back()->asked = &asked;
    blocks.back()->id = i;
    blocks.back()->SetCenter({0, 0, 100.0f * static_cast<float>(i)});
  }
  loader->SetThunks({blocks.begin(), blocks.end()});
  loop().RunFrames(1);
  engine::GameObject::Destroy(held.get());         // its object stays in memory while the test holds it
  engine::GameObject::Destroy(terrain->Child(1));  // block 2, freed at the frame's end
  loop().RunFrames(1);
  loader->Stream(0, 0);
  EXPECT_EQ(asked, (std::vector<std::pair<int, char>>{{0, 'L'}, {3, 'L'}}));
  asked.clear();
  loader->LoadMatchStartThunks();  // the race start's blocks 1 to 3: only 3 stands
  EXPECT_EQ(asked, (std::vector<std::pair<int, char>>{{3, 'L'}}));
  EXPECT_EQ(loader->thunks().size(), 4u);
  blocks[0]->Arrive(true);
  blocks[3]->Arrive(true);
  loader->UnloadMatchStartThunks();
  // The whole terrain goes: far off, no block is unloaded (all are gone).
  engine::GameObject::DestroyImmediate(terrain.get());
  terrain.reset();
  loop().RunFrames(1);
  asked.clear();
  loader->Stream(5000, 0);
  EXPECT_TRUE(asked.empty());
  engine::GameObject::DestroyImmediate(camObj.get());
}

// The loader's map place read from its parent when it sits at the parent's origin: every
// block distance is the one of the plain place (world position less the shift), to the bit,
// under turned, scaled, zero-scaled, mirrored, infinite and not-a-number parents, at zeros of
// either sign and at places a hair off the origin.
TEST_F(WorldTest, TheLoadersMapPlaceGivesTheBlockDistancesOfItsWorldPosition) {
  std::mt19937 random(1234);
  auto pick = [&](std::initializer_list<float> special, float spread) {
    std::uniform_int_distribution<int> which(0, static_cast<int>(special.size()) + 3);
    const int k = which(random);
    if (k < static_cast<int>(special.size())) return *(special.begin() + k);
    return std::uniform_real_distribution<float>(-spread, spread)(random);
  };
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  auto bits = [](float v) {
    uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
  };
  auto shiftObj = engine::GameObject::Create("Shift");
  shiftObj->SetActive(false);
  auto* shift = shiftObj->AddComponent<SceneShift>();
  SceneShift* const before = SceneShift::instance;
  SceneShift::instance = shift;
  auto root = engine::GameObject::Create("Root");
  auto rig = engine::GameObject::Create("Rig", root.get());
  auto pivot = engine::GameObject::Create("BackPivot", rig.get());
  auto* loader = pivot->AddComponent<LoaderCamera>();
  int fromParent = 0;
  for (int i = 0; i < 4000; ++i) {
    auto turn = [&] {
      if (random() % 3 == 0) return engine::Quaternion::Identity();
      engine::Quaternion q = engine::Quaternion::Euler(pick({0, 90, -180}, 360), pick({0, -0.0f, 180}, 360), pick({0}, 360));
      float* part[] = {&q.x, &q.y, &q.z, &q.w};
      if (random() % 25 == 0) *part[random() % 4] = random() % 2 ? nan : -inf;
      return q;
    };
    auto scale = [&] {
      if (random() % 2 == 0) return Vector3::One();
      Vector3 v{pick({1, 0, -1}, 3), pick({1, 0, -0.0f}, 3), pick({1, 2, -1}, 3)};
      float* part[] = {&v.x, &v.y, &v.z};
      if (random() % 10 == 0) *part[random() % 3] = random() % 2 ? nan : inf;
      return v;
    };
    root->transform().SetLocalPosition({pick({0, -0.0f, inf}, 5000), pick({0, -0.0f}, 50), pick({0, -0.0f, nan}, 5000)});
    root->transform().SetLocalRotation(turn());
    root->transform().SetLocalScale(scale());
    rig->transform().SetLocalPosition({pick({0, -0.0f}, 900), pick({0, -0.0f}, 9), pick({0, -0.0f, 1e30f}, 900)});
    rig->transform().SetLocalRotation(turn());
    rig->transform().SetLocalScale(scale());
    pivot->SetParent(random() % 5 == 0 ? root.get() : rig.get());  // under a root, or deeper
    const bool atOrigin = random() % 4 != 0;
    pivot->transform().SetLocalPosition(atOrigin ? Vector3{pick({0, -0.0f}, 0), pick({0, -0.0f}, 0), pick({0, -0.0f}, 0)}
                                                 : Vector3{pick({1e-30f, 0}, 3), pick({-1e-30f, 0}, 3), pick({1e-30f}, 3)});
    shift->currentOffset = {pick({0, -0.0f, -4000}, 9000), 0, pick({0, -0.0f, 5000}, 9000)};
    const Vector3 kept = loader->MapPlace();
    const Vector3 plain = pivot->transform().Position() - SceneShift::Offset();
    ASSERT_EQ(std::isnan(kept.x), std::isnan(plain.x)) << i;
    ASSERT_EQ(std::isnan(kept.z), std::isnan(plain.z)) << i;
    if (atOrigin && std::isfinite(plain.x) && std::isfinite(plain.z)) ++fromParent;
    // Block centres at the place itself, on both load edges (600 m, and 720 m with the buffer)
    // and elsewhere.
    for (float c : {0.0f, -0.0f, plain.x, plain.z, plain.x + 600, plain.z - 720, pick({}, 9000)}) {
      ASSERT_EQ(bits(std::fabs(kept.x - c)), bits(std::fabs(plain.x - c))) << i << " " << c;
      ASSERT_EQ(bits(std::fabs(kept.z - c)), bits(std::fabs(plain.z - c))) << i << " " << c;
    }
  }
  EXPECT_GT(fromParent, 1000);  // the place read from the parent, finite
  SceneShift::instance = before;
  engine::GameObject::DestroyImmediate(root.get());
  engine::GameObject::DestroyImmediate(shiftObj.get());
}

TEST_F(WorldTest, RoadMaterialsLoadOnlyAboveTheLowestGraphicsLevelAndFailuresKeepTheRoadsOwn) {
  auto go = engine::GameObject::Create("Road_46");
  go->SetActive(false);
  auto* road = go->AddComponent<RoadMatLoad>();
  road->roadId = 46;
  road->loadName = "DX_0042";
  int quality = 0;
  road->graphQuality = [&] { return quality; };
  road->matId = [](int id) { return id == 46 ? 3 : -1; };
  road->matName = [](int, int) { return std::string("asphalt.mat"); };
  engine::Log::StartCapture();
  go->SetActive(true);
  loop().RunFrames(8);
  EXPECT_FALSE(road->loading());
  EXPECT_FALSE(engine::Log::CapturedContains("材质球名字:asphalt.mat"));
  quality = 1;
  go->SetActive(false);
  go->SetActive(true);
  loop().RunFrames(8);
  EXPECT_TRUE(engine::Log::CapturedContains("材质球名字:asphalt.mat"));
  ASSERT_TRUE(loop().RunUntil([&] { return !road->loading(); }, 5));
  engine::Log::StopCapture();
  EXPECT_TRUE(engine::Log::CapturedContains("失败所属地块:DX_0042路线号:46"));  // no catalogue here
  EXPECT_FALSE(road->loaded());
  EXPECT_EQ(road->material, "");
  engine::GameObject::DestroyImmediate(go.get());
}

TEST_F(WorldTest, TheRegionLoaderGrowsFromItsStartSize) {
  auto go = engine::GameObject::Create("Terrain");
  auto* grow = go->AddComponent<TestJoinGameLoadTerrain>();
  Vector3 size;
  grow->startValue = {100, 200};
  grow->changeSpeed = 2;
  grow->getLoadSize = [&] { return size; };
  grow->setLoadSize = [&](Vector3 v) { size = v; };
  loop().RunFrames(1);
  EXPECT_NEAR(size.x, 100, 20);
  loop().RunFor(2.1);
  EXPECT_EQ(size, (Vector3{750, 750, 750}));
  engine::GameObject::DestroyImmediate(go.get());
}

}  // namespace
}  // namespace quorin
