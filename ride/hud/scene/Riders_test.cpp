// Riders in the scene: the name tags' distance rule with its hysteresis and heights, the rider
// mesh levels by distance, riders hidden in front of a spectator's camera, and the scenery.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "engine/MainLoop.h"
#include "ride/bike/BikeTestSupport.h"
#include "ride/driver/BikeManager.h"
#include "ride/hud/scene/CameraGroupInit.h"
#include "ride/hud/scene/InertiaCameraSwitcher.h"
#include "ride/hud/scene/MBikeStyle.h"
#include "ride/hud/scene/NameTag.h"
#include "ride/hud/scene/SceneRiders.h"
#include "ride/hud/scene/SceneryScripts.h"
#include "services/InputMan.h"
#include "testing/EngineTest.h"

namespace quorin {
namespace {

using engine::Vector3;

TEST(NameTagRule, DistancesShowHideOrKeep) {
  struct Case {
    float d;
    int state;
  };
  for (Case c : {Case{1, 0}, Case{2.69f, 0}, Case{2.7f, 1}, Case{10, 1}, Case{14.99f, 1}, Case{15, -1}, Case{20, -1},
                 Case{20.01f, 0}, Case{100, 0}})
    EXPECT_EQ(NameTag::DistanceRule(c.d), c.state) << c.d;
}

// The usual rules are read as one word of four flags: every setting of the four, with the other
// fields at odd values, answers as the flags read one by one.
TEST(NameTagRule, UsualRulesAreTheFourFlagsReadOneByOne) {
  for (unsigned bits = 0; bits < 16; ++bits) {
    NameTag::Rules r;
    r.camera = reinterpret_cast<const engine::render::Camera*>(uintptr_t{0x1001});
    r.viewIdx = -1;
    r.ownUserId = 0xFFFFFFFFu;
    r.showNameTags = bits & 1;
    r.distanceRule = bits & 2;
    r.observer = bits & 4;
    r.captured = bits & 8;
    EXPECT_EQ(r.Usual(), r.showNameTags && !r.distanceRule && !r.observer && r.captured) << bits;
  }
}

class RidersTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ride = std::make_unique<biketest::Ride>(2, 3000, 1.0f);
    camObj = engine::GameObject::Create("Camera");
    cam = camObj->AddComponent<engine::render::Camera>();
  }
  void TearDown() override {
    NameTag::rules = {};
    engine::GameObject::DestroyImmediate(camObj.get());
    engine::GameObject::DestroyImmediate(ride->bikes.get());
    ride.reset();
    EngineTest::TearDown();
  }
  MBike* Placed(uint32_t id, float distance) {
    MBike* b = ride->Bike(id, distance, 0, 0);
    b->bikeController->startDistance = distance;
    b->bikeController->ResetPosition(true, 1, true);
    return b;
  }
  // The camera `d` m behind the bike along the road.
  void CameraAt(MBike* b, float d) { camObj->transform().SetPosition(b->transform().Position() - Vector3{0, 0, d}); }
  std::unique_ptr<biketest::Ride> ride;
  std::shared_ptr<engine::GameObject> camObj;
  engine::render::Camera* cam = nullptr;
};

TEST_F(RidersTest, AGroupWorkoutTagKeepsItsStateBetweenFifteenAndTwentyMetres) {
  MBike* b = Placed(2002, 500);
  NameTag* tag = NameTag::Create(b);
  NameTag::rules = {.camera = cam, .showNameTags = true, .distanceRule = true, .ownUserId = 1001};
  auto shownAt = [&](float d) {
    CameraAt(b, d);
    tag->Place();
    return tag->anchor->activeSelf();
  };
  EXPECT_TRUE(shownAt(16));    // first evaluation, 15-20 m: unchanged (shown)
  EXPECT_FALSE(shownAt(21));   // beyond 20 m
  EXPECT_FALSE(shownAt(16));   // back inside 20 m: stays hidden
  EXPECT_TRUE(shownAt(14));    // under 15 m
  EXPECT_TRUE(shownAt(13.5f)); // a change under a tenth is not evaluated again
  EXPECT_FALSE(shownAt(2));    // too near
  NameTag::rules.distanceRule = false;  // free rides: tags at any distance, anchor left as it is
  EXPECT_FALSE(shownAt(50));
  NameTag::rules.showNameTags = false;
  EXPECT_FALSE(shownAt(5));
  EXPECT_FLOAT_EQ(tag->lastDistance, 0);
}

TEST_F(RidersTest, TagsFloatLowerInTheSideViewAndFaceTheCamera) {
  MBike* b = Placed(2002, 500);
  NameTag* tag = NameTag::Create(b);
  camObj->transform().SetRotation(engine::Quaternion::Euler(10, 30, 0));
  NameTag::rules = {.camera = cam, .viewIdx = 1, .ownUserId = 1001};
  tag->SetTargetCamera(cam);
  tag->Place();
  EXPECT_NEAR(tag->transform().Position().y - b->transform().Position().y, 2.0f, 1e-4f);
  NameTag::rules.viewIdx = 0;
  tag->Place();
  EXPECT_NEAR(tag->transform().Position().y - b->transform().Position().y, 2.1f, 1e-4f);
  EXPECT_EQ(tag->transform().Rotation(), camObj->transform().Rotation());
  // A spectator never sees the own tag.
  b->userInfo.id = 1001;
  NameTag::rules.observer = true;
  tag->Place();
  EXPECT_FALSE(tag->anchor->activeSelf());
}

// The tag works out its local place from the bike's world transform it has already walked: it
// must land on exactly the figures the world setters give, under a turned and scaled parent too.
TEST_F(RidersTest, ATagLandsExactlyWhereTheWorldSettersPutIt) {
  ride->bikes->transform().SetLocalPosition({3.5f, -1.25f, 7});
  ride->bikes->transform().SetLocalRotation(engine::Quaternion::Euler(4, 37, -3));
  ride->bikes->transform().SetLocalScale({1.5f, 0.75f, 2});
  MBike* b = Placed(2002, 500);
  b->transform().SetLocalRotation(engine::Quaternion::Euler(-2.5f, 101, 6));
  NameTag* tag = NameTag::Create(b);
  camObj->transform().SetRotation(engine::Quaternion::Euler(10, 30, 0));
  for (bool captured : {false, true}) {
    NameTag::rules = {.camera = cam, .viewIdx = 0, .ownUserId = 1001};
    if (captured) NameTag::rules.Capture();
    tag->SetTargetCamera(cam);
    tag->Place();
    const Vector3 placed = tag->transform().localPosition();
    const engine::Quaternion turned = tag->transform().localRotation();
    tag->transform().SetLocalPosition({});
    tag->transform().SetLocalRotation({});
    const engine::Transform& model = b->transform();
    tag->transform().SetPosition(model.Position() + model.Rotation() * Vector3::Up() * 2.1f);
    tag->transform().SetRotation(camObj->transform().Rotation());
    EXPECT_EQ(placed, tag->transform().localPosition()) << captured;
    EXPECT_EQ(turned, tag->transform().localRotation()) << captured;
  }
  // Over chains of scaled parents (scales of one anywhere in the chain, zero, negative, tiny and
  // huge ones) the place is to the bit the point above the bike divided by the bike's scale in
  // the world as a walk up from the bike multiplies it out, nearest parent first.
  auto top = engine::GameObject::Create("World");
  auto mid = engine::GameObject::Create("Area", top.get());
  ride->bikes->SetParent(mid.get());
  const Vector3 one = Vector3::One();
  struct Chain {
    Vector3 top, mid, bikes, bike;
  } chains[] = {
      {one, one, one, one},
      {one, one, one, {1.5f, 0.75f, 2}},
      {{1.1f, 0.9f, 1.3f}, one, one, one},
      {{1.1f, 0.9f, 1.3f}, one, {0.7f, 1.9f, 1.01f}, one},
      {one, {3, 0.2f, 1}, one, {1.25f, 1, 0.8f}},
      {{1.1f, 0.9f, 1.3f}, {0.3f, 2.2f, 1.7f}, {0.7f, 1.9f, 1.01f}, {1.3f, 0.6f, 1.2f}},
      {{-1, 1, 1}, {1, -0.5f, 2}, one, {0.9f, 1.1f, -1.3f}},
      {{1e-20f, 1, 1e20f}, {1e18f, 3, 1e-19f}, {1.7f, 1, 1}, one},
      {one, {0, 1, 1}, {1.5f, 0.5f, 0.25f}, one},
  };
  for (const Chain& c : chains) {
    top->transform().SetLocalScale(c.top);
    mid->transform().SetLocalScale(c.mid);
    ride->bikes->transform().SetLocalScale(c.bikes);
    b->transform().SetLocalScale(c.bike);
    tag->Place();
    Vector3 lossy = c.bike;
    for (const engine::GameObject* g = b->gameObject()->parent(); g; g = g->parent())
      lossy = Vector3::Scale(lossy, g->transform().localScale());
    const engine::Quaternion r = b->transform().Rotation();
    const engine::Quaternion inv{-r.x, -r.y, -r.z, r.w};
    const Vector3 at = b->transform().Position();
    const Vector3 d = inv * ((at + (r * Vector3::Up()) * 2.1f) - at);
    const Vector3 want{lossy.x != 0 ? d.x / lossy.x : 0, lossy.y != 0 ? d.y / lossy.y : 0,
                       lossy.z != 0 ? d.z / lossy.z : 0};
    const Vector3 got = tag->transform().localPosition();
    EXPECT_EQ(0, std::memcmp(&want, &got, sizeof(Vector3))) << c.top.x << " " << c.mid.y << " " << c.bike.z;
  }
  ride->bikes->SetParent(nullptr);
  engine::GameObject::DestroyImmediate(top.get());
}

// A tag's frames take its placement to be worked out when asked: whenever it is read, its place
// and turn are to the bit those of a twin placed at once in the same frames, though the bike,
// its parents' scale, the camera and the rules change after the frame and before the read, the
// tag is hidden, switched off or hung elsewhere for a while, and reads skip frames.
TEST_F(RidersTest, ATagPlacedWhenReadHasTheFiguresOfTheFramesPlacement) {
  MBike* b = Placed(2002, 500);
  b->userInfo.id = 2002;  // a spectator's own rider when the rules say so
  NameTag* tag = NameTag::Create(b);
  NameTag* twin = NameTag::Create(b);
  twin->SetEnabled(false);  // placed at once below, as the frame placed every tag before
  auto seat = engine::GameObject::Create("Seat", b->gameObject());
  std::mt19937 rng(20270102);
  auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
  auto chance = [&](int in) { return std::uniform_int_distribution<int>(0, in - 1)(rng) == 0; };
  auto stir = [&] {
    if (chance(2))
      b->transform().SetLocalPose({uniform(-50, 50), uniform(-2, 2), uniform(0, 900)},
                                  engine::Quaternion::Euler(uniform(-8, 8), uniform(-180, 180), uniform(-10, 10)));
    if (chance(6)) ride->bikes->transform().SetLocalScale({uniform(0.5f, 2), uniform(0.5f, 2), chance(8) ? 0 : uniform(0.5f, 2)});
    if (chance(6)) ride->bikes->transform().SetLocalRotation(engine::Quaternion::Euler(uniform(-5, 5), uniform(-90, 90), 0));
    if (chance(2)) camObj->transform().SetRotation(engine::Quaternion::Euler(uniform(-20, 20), uniform(-180, 180), 0));
    if (chance(3)) CameraAt(b, uniform(0, 25));
  };
  int reads = 0, elsewhere = 0;
  bool on = true;
  for (int frame = 0; frame < 3000; ++frame) {
    stir();
    NameTag::rules = {.camera = cam,
                      .showNameTags = !chance(10),
                      .distanceRule = chance(3),
                      .observer = chance(4),
                      .viewIdx = chance(3) ? 1 : 0,
                      .ownUserId = chance(8) ? 2002u : 1001u};
    if (chance(2)) NameTag::rules.Capture();
    if (chance(4)) {
      engine::render::Camera* aim = chance(5) ? nullptr : cam;
      tag->SetTargetCamera(aim);
      twin->SetTargetCamera(aim);
    }
    if (chance(50)) {
      engine::GameObject* under = tag->gameObject()->parent() == seat.get() ? b->gameObject() : seat.get();
      tag->gameObject()->SetParent(under);
      twin->gameObject()->SetParent(under);
    }
    if (chance(40)) {
      on = !on;
      tag->SetEnabled(on);
    }
    elsewhere += tag->gameObject()->parent() == seat.get();
    loop().RunFrames(1);
    if (on) twin->Place();
    stir();  // the figures move on before the read
    if (chance(3)) {
      ++reads;
      const engine::Transform& at = tag->Placed();
      const engine::Transform& plain = twin->transform();
      ASSERT_EQ(0, std::memcmp(&at.localPosition(), &plain.localPosition(), sizeof(Vector3))) << frame;
      ASSERT_EQ(0, std::memcmp(&at.localRotation(), &plain.localRotation(), sizeof(engine::Quaternion))) << frame;
      ASSERT_EQ(at.Position(), plain.Position()) << frame;
      ASSERT_EQ(tag->anchor->activeSelf(), twin->anchor->activeSelf()) << frame;
      ASSERT_EQ(tag->height, twin->height) << frame;
    }
  }
  EXPECT_GT(reads, 500);
  EXPECT_GT(elsewhere, 100);
}

TEST_F(RidersTest, MeshLevelsReturnToAFinerLevelThreeMetresInside) {
  auto go = engine::GameObject::Create("Mesh");
  auto* lod = go->AddComponent<DistanceLodSwitcher>();
  lod->distances = {10, 30};
  lod->lodMeshes = {"near", "mid", "far"};
  lod->lodLevel = 1;
  struct Step {
    float d;
    int level;
  };
  for (Step s : {Step{9, 1}, Step{7.5f, 1}, Step{6.9f, 0}, Step{9.9f, 0}, Step{12, 1}, Step{31, 2}, Step{28, 2},
                 Step{26.9f, 1}}) {
    lod->Evaluate({0, 0, -s.d});
    EXPECT_EQ(lod->lodLevel, s.level) << s.d;
  }
  EXPECT_EQ(lod->mesh, "mid");
  lod->SetFixedLOD(2);  // outside the two-entry list: ignored
  EXPECT_EQ(lod->fixedLODLevel, -1);
  lod->SetFixedLOD(1);
  lod->Evaluate({0, 0, -1});
  EXPECT_EQ(lod->lodLevel, 1);
  engine::GameObject::DestroyImmediate(go.get());
}

// A rider's model at its bike's origin is measured from where the bike stands: the level is
// always the one the distance to the model's own world place gives, under turned, scaled,
// zero-scaled and non-finite bikes and holders, for models off the origin and without a parent.
TEST_F(RidersTest, AMeshLevelIsTheOneTheModelsOwnWorldPlaceGives) {
  auto holder = engine::GameObject::Create("Holder");
  auto bike = engine::GameObject::Create("Bike", holder.get());
  auto model = engine::GameObject::Create("Model", bike.get());
  auto* lod = model->AddComponent<DistanceLodSwitcher>();
  lod->distances = {30, 60, 120};
  lod->lodMeshes = {"LOD0", "LOD1", "LOD2", "LOD3"};
  std::mt19937 rng(20270103);
  auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
  auto chance = [&](int in) { return std::uniform_int_distribution<int>(0, in - 1)(rng) == 0; };
  const float odd[] = {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                       std::numeric_limits<float>::quiet_NaN(), 0.0f, -0.0f, 1e30f};
  auto figure = [&](float lo, float hi) { return chance(12) ? odd[rng() % std::size(odd)] : uniform(lo, hi); };
  auto turn = [&] {
    engine::Quaternion q = engine::Quaternion::Euler(uniform(-10, 10), uniform(-180, 180), uniform(-10, 10));
    if (chance(15)) q.y = odd[rng() % std::size(odd)];
    return q;
  };
  int atOrigin = 0, differ = 0;
  for (int k = 0; k < 4000; ++k) {
    if (chance(3)) holder->transform().SetLocalPose({uniform(-500, 500), uniform(-5, 5), uniform(-500, 500)}, turn());
    if (chance(4)) holder->transform().SetLocalScale({figure(0.5f, 2), figure(0.5f, 2), figure(0.5f, 2)});
    bike->transform().SetLocalPose({uniform(-300, 300), uniform(-2, 2), uniform(-300, 300)}, turn());
    if (chance(3)) bike->transform().SetLocalScale(chance(2) ? Vector3::One() : Vector3{figure(-2, 2), figure(0.5f, 2), figure(0.5f, 2)});
    Vector3 local{};
    if (chance(3)) local = {uniform(-15, 15), uniform(-2, 2), chance(2) ? -0.0f : uniform(-15, 15)};
    else if (chance(2)) local = {-0.0f, 0.0f, -0.0f};
    model->transform().SetLocalPosition(local);
    if (chance(40)) model->SetParent(model->parent() ? nullptr : bike.get());
    atOrigin += local == Vector3{} && model->parent() != nullptr;
    const Vector3 from = bike->transform().Position();
    const Vector3 camera = std::isfinite(from.x + from.y + from.z) && chance(4) == false
                               ? from + Vector3{uniform(-140, 140), uniform(-5, 5), uniform(-140, 140)}
                               : Vector3{uniform(-600, 600), 0, uniform(-600, 600)};
    lod->lodLevel = static_cast<int>(rng() % 4);
    if (chance(5)) lod->mesh.clear();
    const int want = lod->LevelFor(Vector3::Distance(camera, model->transform().Position()));
    differ += want != lod->LevelFor(Vector3::Distance(camera, from));
    lod->Evaluate(camera);
    ASSERT_EQ(lod->lodLevel, want) << k;
  }
  EXPECT_GT(atOrigin, 1000);
  EXPECT_GT(differ, 200);  // the bike's place would not do for every model
  engine::GameObject::DestroyImmediate(model.get());
  engine::GameObject::DestroyImmediate(holder.get());
}

// The level is looked at on the frames the switcher's offset puts on its interval, whatever the
// sign of the offset.
TEST_F(RidersTest, MeshLevelsAreLookedAtOnTheFramesOfTheirInterval) {
  for (int offset : {3, 0, -25}) {
    auto go = engine::GameObject::Create("Mesh");
    auto* lod = go->AddComponent<DistanceLodSwitcher>();
    loop().RunFrames(1);  // started: its own offset is drawn now, the case's is set after
    go->SetActive(false);  // only the calls below look
    lod->SetFrameOffset(offset);
    std::vector<int64_t> asked, due;
    lod->cameraPosition = [&] {
      asked.push_back(engine::MainLoop::Get().FrameCount());
      return Vector3{};
    };
    for (int i = 0; i < 30; ++i) {
      const int64_t frame = engine::MainLoop::Get().FrameCount();
      lod->Update();
      if ((frame + offset) % 10 == 0) due.push_back(frame);
      loop().RunFrames(1);
    }
    EXPECT_EQ(due.size(), 3u) << offset;
    EXPECT_EQ(asked, due) << offset;
    engine::GameObject::DestroyImmediate(go.get());
  }
}

// Between the frames of its interval a switcher rests, and the frames on which the loop has it
// look are those the rule gives for every frame: though its offset and interval change while
// it rests or while it looks, it is switched off and on and its object hidden and shown.
TEST_F(RidersTest, ARestingMeshSwitcherLooksOnTheFramesOfItsInterval) {
  std::mt19937 rng(7);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  struct Switcher {
    std::shared_ptr<engine::GameObject> go;
    DistanceLodSwitcher* lod = nullptr;
    std::vector<int64_t> asked, due;
  };
  std::vector<Switcher> all(6);
  for (Switcher& s : all) {
    s.go = engine::GameObject::Create("Mesh");
    s.lod = s.go->AddComponent<DistanceLodSwitcher>();
    s.lod->cameraPosition = [&s, &pick] {
      s.asked.push_back(engine::MainLoop::Get().FrameCount());
      switch (pick(0, 7)) {  // the next frames are those of the figures set here
        case 0: s.lod->SetFrameOffset(pick(-30, 30)); break;
        case 1: s.lod->SetFrameInterval(pick(-1, 12)); break;
        default: break;
      }
      return Vector3{};
    };
  }
  loop().RunFrames(1);  // started, with offsets of their own
  for (Switcher& s : all) s.asked.clear();
  int rested = 0;
  for (int frame = 0; frame < 1500; ++frame) {
    for (Switcher& s : all) {
      switch (pick(0, 40)) {
        case 0: s.lod->SetFrameOffset(pick(-30, 30)); break;
        case 1: s.lod->SetFrameInterval(pick(-1, 12)); break;
        case 2: s.lod->SetEnabled(!s.lod->enabled()); break;
        case 3: s.go->SetActive(!s.go->activeSelf()); break;
        default: break;
      }
      rested += s.lod->resting();
      const int64_t next = loop().FrameCount() + 1;
      const int interval = s.lod->frameInterval();
      if (s.lod->IsActiveAndEnabled() && interval > 0 && (next + s.lod->frameOffset()) % interval == 0)
        s.due.push_back(next);
    }
    loop().RunFrames(1);
  }
  for (Switcher& s : all) {
    EXPECT_FALSE(s.due.empty());
    EXPECT_EQ(s.asked, s.due);
    engine::GameObject::DestroyImmediate(s.go.get());
  }
  EXPECT_GT(rested, 1000);
}

TEST_F(RidersTest, ASpectatorBehindTheWatchedRiderDoesNotSeeRidersInBetween) {
  MBike* watched = Placed(3003, 600);
  MBike* between = Placed(2002, 595);
  MBike* ahead = Placed(4004, 620);
  CameraAt(watched, 10);  // the camera 10 m behind the watched rider
  DistanceBasedVisibility::Facts f;
  f.observerMode = f.observerHasTarget = true;
  f.ownUserId = 1001;
  f.focus = watched;
  f.camera = &camObj->transform();
  std::vector<DistanceBasedVisibility*> rules;
  for (MBike* b : {between, ahead}) {
    auto* v = b->gameObject()->AddComponent<DistanceBasedVisibility>();
    auto model = engine::GameObject::Create("Model", b->gameObject());
    v->visibleChilds = {model.get()};
    v->facts = [&f]() -> const DistanceBasedVisibility::Facts& { return f; };
    rules.push_back(v);
  }
  for (auto* v : rules) v->Step(0.02f);
  EXPECT_FALSE(rules[0]->visibleChilds[0]->activeSelf()) << "5 m from the camera, the watched rider at 10 m";
  EXPECT_TRUE(rules[1]->visibleChilds[0]->activeSelf());
  f.view = 2;  // the front view: only riders within 1 m of the camera vanish
  for (auto* v : rules) v->checkInterval = 0, v->Step(0.02f);
  EXPECT_TRUE(rules[0]->visibleChilds[0]->activeSelf());
  // The next check comes when the rider could cross the threshold: half the time at the gap.
  EXPECT_FLOAT_EQ(DistanceBasedVisibility::NextInterval(5, 10, 2, 0.01f, 2), 1.25f);
  EXPECT_FLOAT_EQ(DistanceBasedVisibility::NextInterval(5, 10, 0.05f, 0.01f, 2), 0.5f);
  EXPECT_FLOAT_EQ(DistanceBasedVisibility::NextInterval(500, 10, 2, 0.01f, 2), 2);
}

TEST_F(RidersTest, EveryBikeOfTheRideIsTaggedOnceAndGroupWorkoutsOnWeakDevicesHoldACoarseLevel) {
  auto root = engine::GameObject::Create("Ride");
  auto* bm = root->AddComponent<BikeManager>();
  bm->autoInit = false;
  bm->primaryBike = Placed(1001, 100);
  MBike* peer = Placed(2002, 120);
  bm->peers[2002] = peer;
  CameraRigSetup s;
  s.driver = bm;
  InputMan input;
  s.input = [&] { return &input; };
  CameraGroupInit* rig = CameraGroupInit::Build(root.get(), s);
  auto* riders = root->AddComponent<SceneRiders>();
  riders->driver = bm;
  riders->rig = rig;
  riders->mode = [] { return MatchType::TeamWorkout; };
  riders->memoryMB = [] { return 2099; };
  loop().RunFrames(5);
  EXPECT_EQ(riders->prepared, 2);
  EXPECT_TRUE(NameTag::rules.distanceRule);
  EXPECT_EQ(NameTag::rules.camera, rig->iCSwitch->cameraMain);
  auto* style = peer->gameObject()->GetComponent<MBikeStyle>();
  ASSERT_NE(style, nullptr);
  auto* lod = style->lodSwitcherHuman;
  ASSERT_NE(lod, nullptr);
  EXPECT_EQ(lod->fixedLODLevel, 2);
  EXPECT_FLOAT_EQ(lod->distances[0], 30);
  EXPECT_NE(peer->gameObject()->GetComponentInChildren<NameTag>(true), nullptr);
  // A hidden tag still marks its bike; a tag that is gone or removed from its object gets the
  // bike dressed again on the next frame, one moved off the bike within a second, and only
  // that bike.
  NameTag* tag = peer->gameObject()->GetComponentInChildren<NameTag>(true);
  tag->gameObject()->SetActive(false);
  loop().RunFrames(2);
  EXPECT_EQ(riders->prepared, 2);
  engine::GameObject::DestroyImmediate(tag->gameObject());
  loop().RunFrames(2);
  EXPECT_EQ(riders->prepared, 3);
  tag = peer->gameObject()->GetComponentInChildren<NameTag>(true);
  ASSERT_NE(tag, nullptr);
  tag->gameObject()->DestroyComponent(tag);
  loop().RunFrames(2);
  EXPECT_EQ(riders->prepared, 4);
  tag = peer->gameObject()->GetComponentInChildren<NameTag>(true);
  ASSERT_NE(tag, nullptr);
  tag->gameObject()->SetParent(root.get());
  loop().RunFrames(61);
  EXPECT_EQ(riders->prepared, 5);
  engine::GameObject::DestroyImmediate(tag->gameObject());
  // A bike that replaces a departed one is dressed too.
  bm->peers.clear();
  engine::GameObject::DestroyImmediate(peer->gameObject());
  loop().RunFrames(1);
  MBike* next = Placed(3003, 140);
  bm->peers[3003] = next;
  loop().RunFrames(2);
  EXPECT_EQ(riders->prepared, 6);
  EXPECT_NE(next->gameObject()->GetComponentInChildren<NameTag>(true), nullptr);
  // A rider joining ahead of the others in the order of the pass is dressed alone; one leaving
  // the list and coming back with its tag still on is not dressed again.
  MBike* joined = Placed(2500, 150);
  bm->peers[2500] = joined;
  loop().RunFrames(2);
  EXPECT_EQ(riders->prepared, 7);
  bm->peers.erase(2500);
  loop().RunFrames(2);
  bm->peers[2500] = joined;
  loop().RunFrames(2);
  EXPECT_EQ(riders->prepared, 7);
  engine::GameObject::DestroyImmediate(joined->gameObject()->GetComponentInChildren<NameTag>(true)->gameObject());
  loop().RunFrames(2);
  EXPECT_EQ(riders->prepared, 8);
  bm->primaryBike = nullptr;
  bm->peers.clear();
  engine::GameObject::DestroyImmediate(root.get());
}

// Each pass over the riders dresses exactly the bikes that have no tag on them at that moment,
// each once, whatever came, went or moved since the pass before: riders joining anywhere in the
// order and leaving (several at once too), coming back, listed twice, gone for good and replaced
// (at the same address, maybe), the own bike changing, and tags hidden, doubled on their object,
// taken off, destroyed and moved to another bike or off every bike.
TEST_F(RidersTest, EachPassDressesTheBikesWithoutATagOnce) {
  auto root = engine::GameObject::Create("Ride");
  auto* bm = root->AddComponent<BikeManager>();
  bm->autoInit = false;
  std::mt19937 rng(20270103);
  auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
  auto chance = [&](int in) { return pick(static_cast<size_t>(in)) == 0; };
  std::vector<MBike*> pool;
  uint32_t nextId = 2000;
  for (int i = 0; i < 40; ++i) pool.push_back(Placed(nextId++, 100.0f + static_cast<float>(i)));
  bm->primaryBike = pool[0];
  auto* riders = root->AddComponent<SceneRiders>();
  riders->driver = bm;
  riders->mode = [] { return MatchType::FreeRide; };
  auto tagOf = [](MBike* b) { return b->gameObject()->GetComponentInChildren<NameTag>(true); };
  auto listed = [&] {
    std::vector<MBike*> bikes;
    if (bm->primaryBike) bikes.push_back(bm->primaryBike);
    for (const auto& [id, b] : bm->peers) bikes.push_back(b);
    std::sort(bikes.begin(), bikes.end());
    bikes.erase(std::unique(bikes.begin(), bikes.end()), bikes.end());
    return bikes;
  };
  int dressed = 0;
  for (int step = 0; step < 400; ++step) {
    std::vector<MBike*> leaving;  // a tag taken off goes at the end of the frame
    const int changes = 1 + static_cast<int>(pick(4));
    for (int c = 0; c < changes; ++c) {
      MBike* b = pool[pick(pool.size())];
      switch (pick(9)) {
        case 0:
        case 1:
          bm->peers[b->bikeID] = b;  // joins (or stays)
          break;
        case 2:
          bm->peers.erase(b->bikeID);
          break;
        case 3:
          bm->peers[9000 + static_cast<uint32_t>(pick(3))] = b;  // listed again under another id
          break;
        case 4:
          if (NameTag* t = tagOf(b)) {
            if (chance(3)) t->gameObject()->AddComponent<NameTag>();  // a second tag on its object
            else t->gameObject()->SetActive(chance(2));
          }
          break;
        case 5:
          if (NameTag* t = tagOf(b)) {
            if (chance(2)) engine::GameObject::DestroyImmediate(t->gameObject());
            else t->gameObject()->DestroyComponent(t), leaving.push_back(b);
          }
          break;
        case 6:
          if (NameTag* t = tagOf(b)) {
            MBike* other = pool[pick(pool.size())];
            t->gameObject()->SetParent(chance(2) ? root.get() : other->gameObject());
          }
          break;
        case 7:
          if (chance(4)) bm->primaryBike = b;
          break;
        case 8:
          if (b != bm->primaryBike && chance(3)) {  // gone for good, another rider in its place
            for (auto it = bm->peers.begin(); it != bm->peers.end();)
              it = it->second == b ? bm->peers.erase(it) : std::next(it);
            // Its tags hung elsewhere go with it (a tag reads its bike every frame). The tags
            // are all read before any goes: a tag may be listed twice, and one tag's object may
            // hold another.
            std::vector<NameTag*> tags = root->GetComponentsInChildren<NameTag>(true);
            for (MBike* o : pool)
              for (NameTag* t : o->gameObject()->GetComponentsInChildren<NameTag>(true)) tags.push_back(t);
            std::vector<std::weak_ptr<engine::GameObject>> going;
            for (NameTag* t : tags)
              if (t->selfBike == b) going.push_back(t->gameObject()->weak_from_this());
            for (const auto& w : going)
              if (auto g = w.lock(); g && !g->destroyed()) engine::GameObject::DestroyImmediate(g.get());
            engine::GameObject::DestroyImmediate(b->gameObject());
            MBike* fresh = Placed(nextId++, 100.0f + static_cast<float>(pick(40)));
            std::replace(pool.begin(), pool.end(), b, fresh);
            bm->peers[fresh->bikeID] = fresh;
          }
          break;
      }
    }
    bm->peers[pool[0]->bikeID] = pool[0];  // the map moves on: the frame makes a pass
    const std::vector<MBike*> bikes = listed();
    int bare = 0;
    for (MBike* b : bikes) bare += tagOf(b) == nullptr;
    const int before = riders->prepared;
    loop().RunFrames(1);
    ASSERT_EQ(riders->prepared - before, bare) << step;
    for (MBike* b : bikes) {
      if (std::find(leaving.begin(), leaving.end(), b) == leaving.end()) {
        ASSERT_NE(tagOf(b), nullptr) << step;
      }
    }
    dressed += bare;
  }
  EXPECT_GT(dressed, 150);
  bm->primaryBike = nullptr;
  bm->peers.clear();
  engine::GameObject::DestroyImmediate(root.get());
}

// A rider's mesh levels hold the coarse level only in the group workouts on a device of little
// memory; the nearest level reaches 30 m in every mode.
TEST_F(RidersTest, OnlyGroupWorkoutsOnWeakDevicesHoldTheCoarseLevel) {
  struct Case {
    MatchType mode;
    int memoryMB;
    int fixed;
  };
  for (Case c : {Case{MatchType::TeamWorkout, 2099, 2}, Case{MatchType::TeamWorkout, 2100, -1},
                 Case{MatchType::DateRidingWorkout, 1024, 2}, Case{MatchType::DateRidingWorkout, 8192, -1},
                 Case{MatchType::FreeRide, 1024, -1}, Case{MatchType::Match, 2099, -1}}) {
    auto go = engine::GameObject::Create("Figure");
    MBikeStyle* style = MBikeStyle::Attach(go.get(), nullptr, 1);
    style->mode = [&] { return c.mode; };
    style->memoryMB = [&] { return c.memoryMB; };
    style->SetupLOD();
    EXPECT_EQ(style->lodSwitcherHuman->fixedLODLevel, c.fixed) << static_cast<int>(c.mode) << " " << c.memoryMB;
    EXPECT_FLOAT_EQ(style->lodSwitcherHuman->distances[0], 30);
    engine::GameObject::DestroyImmediate(go.get());
  }
}

TEST_F(RidersTest, ThePlaneFliesItsCircuitAndTheSkyStandsBeforeItsTarget) {
  auto circuit = engine::GameObject::Create("Circuit");
  auto plane = engine::GameObject::Create("Plane", circuit.get());
  for (Vector3 p : {Vector3{0, 100, 0}, Vector3{400, 100, 0}, Vector3{400, 100, 400}})
    engine::GameObject::Create("P", circuit.get())->transform().SetLocalPosition(p);
  auto* cruise = circuit->AddComponent<AirPlaneCruse>();
  cruise->speed = 50;
  loop().RunFrames(1);  // starts on the first way point, then one frame of flight
  EXPECT_LT(Vector3::Distance(plane->transform().localPosition(), {0, 100, 0}), 50.0f / 60 + 1e-3f);
  int passed = 0;
  for (int i = 0; i < 60 * 120 && passed < 3; ++i) {
    int before = cruise->nextIdx;
    cruise->Step(1.0f / 60);
    if (cruise->nextIdx != before) ++passed;
  }
  EXPECT_EQ(passed, 3) << "the plane reaches each way point in turn";
  auto sky = engine::GameObject::Create("Sky");
  sky->SetActive(false);
  auto* space = sky->AddComponent<ActiveSpace>();
  space->target = &camObj->transform();
  sky->SetActive(true);
  EXPECT_EQ(sky->transform().Position(), (Vector3{0, 500, 500}));
  engine::GameObject::DestroyImmediate(circuit.get());
  engine::GameObject::DestroyImmediate(sky.get());
}

// The plane's step written out in full: the turn's forward axis worked out from the turn each
// time, the engine's look rotation.
struct PlainCruise {
  std::vector<Vector3> points;
  float speed = 30;
  Vector3 at;
  engine::Quaternion turn;
  int next = 1;
  void Step(float dt) {
    if (next >= static_cast<int>(points.size())) next = 0;
    const Vector3 to = points[static_cast<size_t>(next)] - at;
    const Vector3 fwd = turn * Vector3::Forward();
    if (to.SqrMagnitude() > 1e-8f)
      turn = engine::Quaternion::LookRotation(Vector3::Lerp(fwd, to.Normalized(), std::clamp(dt * 0.5f, 0.0f, 1.0f)));
    at = at + (turn * Vector3::Forward()) * (speed * dt);
    if (Vector3::Distance(at, points[static_cast<size_t>(next)]) < 10) next = (next + 1) % static_cast<int>(points.size());
  }
};

// The plane starts each step from the forward axis its last step left it with while its turn
// stands: over random circuits, speeds and frame lengths, with the plane turned and moved from
// outside (to other turns and to the same one), it flies as the step written out in full, to
// the bit.
TEST_F(RidersTest, ThePlanesFlightIsThePlainStepsToTheBit) {
  std::mt19937 random(31);
  std::uniform_real_distribution<float> unit(-1, 1);
  auto same = [](const auto& a, const auto& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
  for (int round = 0; round < 12; ++round) {
    auto circuit = engine::GameObject::Create("Circuit");
    auto plane = engine::GameObject::Create("Plane", circuit.get());
    const int n = 3 + round % 4;
    for (int i = 0; i < n; ++i)
      engine::GameObject::Create("P", circuit.get())
          ->transform()
          .SetLocalPosition({500 * unit(random), round % 3 == 0 ? 100.0f : 100 + 40 * unit(random), 500 * unit(random)});
    auto* cruise = circuit->AddComponent<AirPlaneCruse>();
    cruise->speed = 10 + 35 * (unit(random) + 1);
    cruise->Start();
    PlainCruise plain{cruise->wayPoints, cruise->speed, plane->transform().localPosition(),
                      plane->transform().localRotation()};
    for (int frame = 0; frame < 3000; ++frame) {
      if (frame % 97 == 96) {  // from outside: another turn, or the same one set again
        const engine::Quaternion q = frame % 2 ? engine::Quaternion::Euler(30 * unit(random), 180 * unit(random), 0)
                                               : plane->transform().localRotation();
        plane->transform().SetLocalRotation(q);
        plain.turn = q;
      }
      if (frame % 211 == 210) {  // from outside: moved
        const Vector3 p = plane->transform().localPosition() + Vector3{20 * unit(random), 0, 20 * unit(random)};
        plane->transform().SetLocalPosition(p);
        plain.at = p;
      }
      const float dt = frame % 5 == 0 ? 0.05f * (unit(random) + 1) : 1.0f / 60;
      cruise->Step(dt);
      plain.Step(dt);
      const engine::Quaternion turn = plane->transform().localRotation();
      const Vector3 at = plane->transform().localPosition();
      ASSERT_TRUE(same(turn, plain.turn)) << round << " " << frame;
      ASSERT_TRUE(same(at, plain.at)) << round << " " << frame;
      ASSERT_EQ(cruise->nextIdx, plain.next) << round << " " << frame;
    }
    engine::GameObject::DestroyImmediate(circuit.get());
  }
}

}  // namespace
}  // namespace quorin
