// The scenery's small movers and switches over virtual time: turning always or only while seen,
// the staggered sweep, a drag turning a camera by its axis, scrolling textures both ways, the
// random wave values and per-object blocks, sprite frames into the UI, the billboard's turn,
// blob shadows by the graphics level, the palette's ranges, the menu asset's log, and the
// rowing boat's water for the own boat and the others.
#include "ride/hud/scene/SceneryMotion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "ride/bike/BikeTestSupport.h"
#include "ride/bike/FixRouteControl.h"
#include "ride/driver/BikeManager.h"
#include "ride/hud/scene/ReadHolders.h"
#include "ride/hud/scene/SaitAnim.h"
#include "ride/hud/scene/SceneryScripts.h"
#include "ride/hud/scene/ScriptablePalette.h"
#include "shell/GameController.h"
#include "shell/Resources.h"
#include "testing/EngineTest.h"

namespace quorin {
namespace {

using engine::GameObject;
using engine::Quaternion;
using engine::Vector3;

class SceneryMotionTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::Log::SetEcho(false);
    SceneryRandom().seed(7);
  }
  void TearDown() override {
    Rotation_::seenAt = nullptr;
    BillBoard::mainCameraRotation = nullptr;
    LowDeviceShadow::lowShadow = nullptr;
    Resources::Clear();
    engine::Log::SetEcho(true);
    EngineTest::TearDown();
  }
  static float Yaw(const GameObject& go) { return YawDegrees(go.transform().localRotation()); }
  // The yaw turned from `before` to `after`, the short way round.
  static float Turned(float before, float after) {
    float d = std::fmod(after - before + 540.0f, 360.0f) - 180.0f;
    return d;
  }
};

TEST_F(SceneryMotionTest, AnObjectTurningWhileSeenRestsOffScreenWhileTheOtherAlwaysTurns) {
  auto always = GameObject::Create("Mill");
  auto* spin = always->AddComponent<Rotateobject>();
  spin->speed = 30;
  auto seenOnly = GameObject::Create("Sign");
  auto* sign = seenOnly->AddComponent<Rotation_>();
  sign->m_Axis = 1;
  sign->f_Speed = 20;
  bool seen = false;
  Rotation_::seenAt = [&](Vector3) { return seen; };
  loop().RunFrame(0.02);  // Start: the mill takes a random turn, the sign its axis
  EXPECT_FLOAT_EQ(sign->rotate.y, 20);
  EXPECT_FLOAT_EQ(sign->rotate.x, 0);
  float mill0 = Yaw(*always), sign0 = Yaw(*seenOnly);
  loop().RunFor(1);
  EXPECT_NEAR(Turned(mill0, Yaw(*always)), 30, 1.5f);
  EXPECT_NEAR(Yaw(*seenOnly), sign0, 1e-4f);  // off screen: not at all
  EXPECT_FALSE(sign->isInCamera);
  seen = true;
  loop().RunFor(1);
  EXPECT_TRUE(sign->isInCamera);
  EXPECT_NEAR(Turned(sign0, Yaw(*seenOnly)), 20, 1.5f);
  seen = false;
  loop().RunFrame(0.02);
  EXPECT_FALSE(sign->isInCamera);
}

// Scenery that moves only for pictures stands still through frames without one, and at a
// picture stands, to the bit, where the same scenery moved every frame stands; the frames it
// spends hidden are not caught up on, as hidden scenery does not move frame by frame either.
TEST_F(SceneryMotionTest, SceneryMovedForPicturesStandsWhereFrameByFrameMotionPutsIt) {
  struct Twin {
    std::vector<std::shared_ptr<GameObject>> objects;
    AirPlaneCruse* plane = nullptr;
    Rotation_HXS* sweep = nullptr;
    Rotation_* sign = nullptr;
    Rotateobject* mill = nullptr;
    UVScroll* river = nullptr;
    BillBoard* board = nullptr;
    GameObject* Add(const char* name, GameObject* parent) {
      objects.push_back(GameObject::Create(name, parent));
      return objects.back().get();
    }
    void CatchUp() {
      plane->CatchUp();
      sweep->CatchUp();
      sign->CatchUp();
      mill->CatchUp();
      river->CatchUp();
      board->CatchUp();
    }
    // Every place and turn the four move, with the plane's way point and the arms' limits.
    std::vector<float> Figures() const {
      std::vector<float> f;
      auto pose = [&](const engine::Transform& t) {
        const Vector3 p = t.localPosition();
        const Quaternion q = t.localRotation();
        f.insert(f.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
      };
      pose(*plane->target);
      f.push_back(static_cast<float>(plane->nextIdx));
      for (size_t k = 0; k < 3; ++k) {
        pose(*sweep->hxsTransforms[k]);
        f.push_back(sweep->hasMove[k] ? 1 : 0);
      }
      pose(sign->transform());
      pose(mill->transform());
      const engine::Vector2 o = river->gameObject()->GetComponent<engine::MeshRenderer>()->drawnMaterial()->GetTextureOffset("_MainTex");
      f.insert(f.end(), {river->offset, o.x, o.y});
      pose(board->transform());
      return f;
    }
  };
  auto make = [](bool forPictures) {
    Twin t;
    GameObject* root = t.Add("Scenery", nullptr);
    GameObject* circuit = t.Add("Circuit", root);
    t.Add("Plane", circuit);
    for (Vector3 p : {Vector3{0, 100, 0}, Vector3{400, 120, 0}, Vector3{400, 90, 400}})
      t.Add("P", circuit)->transform().SetLocalPosition(p);
    t.plane = circuit->AddComponent<AirPlaneCruse>();
    t.plane->speed = 60;
    GameObject* post = t.Add("Sweep", root);
    t.sweep = post->AddComponent<Rotation_HXS>();
    t.sweep->speed = 0.4f;  // 4 degrees a frame: a jump every few frames
    for (size_t k = 0; k < 3; ++k) t.sweep->hxsTransforms[k] = &t.Add("Arm", post)->transform();
    t.sign = t.Add("Sign", root)->AddComponent<Rotation_>();
    t.sign->m_Axis = 1;
    t.sign->f_Speed = 25;
    t.mill = t.Add("Mill", root)->AddComponent<Rotateobject>();
    t.mill->speed = 30;
    GameObject* river = t.Add("River", root);
    river->AddComponent<engine::MeshRenderer>()->sharedMaterial = std::make_shared<engine::WorldMaterial>("Water");
    t.river = river->AddComponent<UVScroll>();
    t.river->scrollSpeed = 0.75f;
    t.board = t.Add("Board", root)->AddComponent<BillBoard>();
    t.plane->movesForPictures = t.sweep->movesForPictures = t.sign->movesForPictures = t.mill->movesForPictures =
        t.river->movesForPictures = t.board->movesForPictures = forPictures;
    return t;
  };
  Rotation_::seenAt = [](Vector3) { return true; };
  // The camera turns a little every frame: the boards follow it.
  Quaternion camera = Quaternion::Identity();
  BillBoard::mainCameraRotation = [&](Quaternion* q) {
    *q = camera;
    return true;
  };
  const int hook = loop().AddFrameHook([&] { camera = camera * Quaternion::Euler(0, 1.5f, 0); });
  Twin every = make(false), pictured = make(true);
  loop().RunFrame(1 / 60.0);  // Start; the mills take random turns: both are given one
  pictured.CatchUp();
  const Quaternion mill = Quaternion::Euler(0, 40, 0);
  every.mill->transform().SetLocalRotation(mill);
  pictured.mill->transform().SetLocalRotation(mill);
  ASSERT_EQ(pictured.Figures(), every.Figures());

  const std::vector<float> still = pictured.Figures();
  loop().RunFrames(500);
  EXPECT_EQ(pictured.Figures(), still) << "moved with no picture made";
  EXPECT_NE(every.Figures(), still);
  pictured.CatchUp();
  EXPECT_EQ(pictured.Figures(), every.Figures());
  pictured.CatchUp();  // a second picture in the same frame moves nothing
  EXPECT_EQ(pictured.Figures(), every.Figures());

  for (Twin* t : {&every, &pictured}) t->objects[0]->SetActive(false);
  loop().RunFrames(100);
  pictured.CatchUp();
  for (Twin* t : {&every, &pictured}) t->objects[0]->SetActive(true);
  loop().RunFrames(77);
  pictured.CatchUp();
  EXPECT_EQ(pictured.Figures(), every.Figures());
  EXPECT_EQ(pictured.plane->nextIdx, every.plane->nextIdx);
  loop().RemoveFrameHook(hook);
}

// Through the engine's main camera, placed once a frame for the scenery: the sign turns only
// while the camera looks its way and the board takes the camera's turn of each frame, also
// when the camera stands in a turned rig and when a camera made later takes over.
TEST_F(SceneryMotionTest, TheSignAndTheBoardFollowTheMainCameraFrameByFrame) {
  auto rig = GameObject::Create("Rig");
  rig->transform().SetLocalRotation(Quaternion::Euler(0, 90, 0));
  auto eye = GameObject::Create("Eye", rig.get());
  eye->AddComponent<engine::render::Camera>();
  auto seenOnly = GameObject::Create("Sign");
  seenOnly->transform().SetLocalPosition({10, 0, 0});  // ahead of the rig's turn, +x
  auto* sign = seenOnly->AddComponent<Rotation_>();
  sign->m_Axis = 1;
  sign->f_Speed = 20;
  auto board = GameObject::Create("Board");
  board->AddComponent<BillBoard>();
  auto same = [](Quaternion a, Quaternion b) {
    return std::fabs(std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w) - 1) < 1e-4f;
  };
  loop().RunFrame(0.02);
  EXPECT_TRUE(sign->isInCamera);
  EXPECT_TRUE(same(board->transform().Rotation(), eye->transform().Rotation()));
  // Turned away, the sign rests from the next frame; the board turns with the camera.
  eye->transform().SetLocalRotation(Quaternion::Euler(0, 180, 0));
  loop().RunFrame(0.02);
  EXPECT_FALSE(sign->isInCamera);
  EXPECT_TRUE(same(board->transform().Rotation(), eye->transform().Rotation()));
  const float rested = Yaw(*seenOnly);
  loop().RunFor(0.5);
  EXPECT_NEAR(Yaw(*seenOnly), rested, 1e-4f);
  // A deeper camera made between frames is the main one at the next.
  auto other = GameObject::Create("Other");
  other->transform().SetLocalRotation(Quaternion::Euler(0, 90, 0));
  other->AddComponent<engine::render::Camera>()->depth = 5;
  loop().RunFrame(0.02);
  EXPECT_TRUE(sign->isInCamera);
  EXPECT_TRUE(same(board->transform().Rotation(), other->transform().Rotation()));
}

// The sweep's frame leaves out an arm's angle when it is surely within its limit: over random
// rotations (turns about the up axis, a little tilted, and any at all), headings and limits, each
// such answer is the plain yaw's, and nearly every one more than a degree and a half inside is
// given without the yaw.
TEST_F(SceneryMotionTest, AnAngleSurelyWithinItsLimitIsWithinItByThePlainYaw) {
  std::mt19937 random(11);
  std::uniform_real_distribution<float> unit(-1, 1);
  const float froms[] = {50, 20, -10, 0, 89, -89, 120, -170, 179.5f};
  const float limits[] = {30, 60, 90, 0.5f, 1, 45, 100};
  int sure = 0, clearlyInside = 0;
  YawNear near;
  for (int i = 0; i < 200000; ++i) {
    Quaternion q;
    switch (i % 3) {
      case 0: q = Quaternion::Euler(0, 200 * unit(random), 0); break;
      case 1: q = Quaternion::Euler(3 * unit(random), 200 * unit(random), 3 * unit(random)); break;
      default: q = {unit(random), unit(random), unit(random), unit(random)};
    }
    const float from = i % 5 == 0 ? 180 * unit(random) : froms[random() % std::size(froms)];
    const float within = i % 7 == 0 ? 90 * (unit(random) + 1) : limits[random() % std::size(limits)];
    const float off = std::fabs(YawDegrees(q) - from);
    if (YawSurelyWithin(q, from, within, near)) {
      ++sure;
      ASSERT_LE(off, within) << "yaw " << YawDegrees(q) << " from " << from << " within " << within;
    } else if (off < within - 1.5f && std::fabs(from) + within < 178 && i % 3 != 2) {
      ++clearlyInside;
    }
  }
  EXPECT_GT(sure, 20000);
  EXPECT_LT(clearlyInside, sure / 1000 + 1);
  // At the edge: less than a degree inside the limit or beyond it, an arc reaching the turn at
  // 180, a forward axis straight up (no heading) and not-a-number are looked at in full.
  for (float yaw : {-40.5f, 20.5f, -39.5f, 19.5f}) EXPECT_FALSE(YawSurelyWithin(Quaternion::Euler(0, yaw, 0), -10, 30, near)) << yaw;
  for (float yaw : {-38.5f, 18.5f, -10.0f}) EXPECT_TRUE(YawSurelyWithin(Quaternion::Euler(0, yaw, 0), -10, 30, near)) << yaw;
  EXPECT_FALSE(YawSurelyWithin(Quaternion::Euler(0, 170, 0), 100, 80, near));
  EXPECT_TRUE(YawSurelyWithin({0, 0.7071f, 0, 0.7071f}, 90, 60, near));
  EXPECT_FALSE(YawSurelyWithin({0.7071068f, 0, 0, 0.7071068f}, 0, 90, near));
  EXPECT_FALSE(YawSurelyWithin({0, NAN, 0, 1}, 0, 90, near));
}

// A kept turn is Euler's of the angles asked, to the bit: the same angles again, other ones
// (another frame time), a zero of the other sign and not-a-number each give their own turn.
TEST_F(SceneryMotionTest, AKeptTurnIsTheTurnOfTheAnglesAskedEachTime) {
  const Vector3 asked[] = {{0, 0.75f, 0},  {0, 0.75f, 0}, {0, 0.8f, 0},   {0, 0.75f, 0}, {0, 0.0f, 0},
                           {0, -0.0f, 0},  {0, -0.0f, 0}, {1.5f, 0, 0},   {1.5f, 0, -0.0f}, {0.2f, -3, 7},
                           {0.2f, -3, 7},  {0, NAN, 0},   {0, NAN, 0},    {0, 0.75f, 0}};
  KeptTurn kept;
  for (Vector3 e : asked) {
    const Quaternion plain = Quaternion::Euler(e.x, e.y, e.z);
    const Quaternion& got = kept.For(e);
    EXPECT_EQ(std::memcmp(&got, &plain, sizeof plain), 0) << e.x << " " << e.y << " " << e.z;
  }
}

// The sweep's frame written out in full: every arm's angle looked at every frame. Slot k turns
// arm slot[k] (two slots may turn one arm).
struct PlainSweep {
  std::array<Quaternion, 3> arms;
  std::array<size_t, 3> slot{0, 1, 2};
  std::array<bool, 3> hasMove{};
  std::array<float, 3> oldAngles{-10, -10, -10};
  void Frame(Vector3 step) {
    static constexpr float kRestart[3] = {50, 20, -10};
    std::array<float, 3> angles;
    for (size_t k = 0; k < 3; ++k) angles[k] = YawDegrees(arms[slot[k]]);
    for (size_t k = 0; k < 3; ++k) {
      const float d = std::fabs(angles[k] - oldAngles[k]);
      if (hasMove[k]) {
        if (d > 90) arms[slot[k]] = Quaternion::Euler(0, angles[k] + 90, 0);
      } else if (d > 30.0f * static_cast<float>(k + 1)) {
        arms[slot[k]] = Quaternion::Euler(0, angles[k] + 90, 0);
        hasMove[k] = true;
        oldAngles[k] = kRestart[k];
      }
    }
    const Quaternion turn = Quaternion::Euler(step.x, step.y, step.z);
    for (size_t k = 0; k < 3; ++k) arms[slot[k]] = arms[slot[k]] * turn;
  }
};

// Arms that run free between looks at their angles turn, jump and restart exactly as when every
// angle is looked at every frame: over slow and fast sweeps, arms tilted off y, a turn that is
// not about y alone, arms turned, restarted, given back their first limit or another speed from
// outside, and one arm listed in two slots.
TEST_F(SceneryMotionTest, ASweepRunningFreeMovesItsArmsAsTheFrameWrittenOutInFull) {
  std::mt19937 random(5);
  std::uniform_real_distribution<float> unit(-1, 1);
  int free = 0, frames = 0;
  for (int round = 0; round < 24; ++round) {
    auto root = GameObject::Create("Sweep");
    auto* sweep = root->AddComponent<Rotation_HXS>();
    std::vector<std::shared_ptr<GameObject>> arms;
    for (size_t k = 0; k < 3; ++k) {
      arms.push_back(GameObject::Create("Arm", root.get()));
      sweep->hxsTransforms[k] = &arms.back()->transform();
    }
    sweep->speed = std::array{0.001f, 0.05f, 0.37f, 1.3f}[round % 4];
    sweep->Start();
    PlainSweep plain;
    for (size_t k = 0; k < 3; ++k) {
      if (round % 3 == 1) sweep->hxsTransforms[k]->SetLocalRotation(Quaternion::Euler(0, 170 * unit(random), 0));
      if (round % 6 == 2) sweep->hxsTransforms[k]->SetLocalRotation(Quaternion::Euler(70 * unit(random), 40 * unit(random), 0));
      plain.arms[k] = sweep->hxsTransforms[k]->localRotation();
    }
    if (round % 8 == 5) sweep->rotate = {0.5f, -10, 0};  // a turn a little off y
    for (int frame = 0; frame < 3000; ++frame, ++frames) {
      if (frame % 401 == 400) {  // from outside: an arm turned beyond its limit, an angle restarted
        const size_t k = static_cast<size_t>(random() % 3);
        float yaw = plain.oldAngles[k] + (plain.hasMove[k] ? 90 : 30.0f * static_cast<float>(k + 1)) + 5 + 20 * (unit(random) + 1);
        if (yaw >= 180) yaw -= 360;
        sweep->hxsTransforms[k]->SetLocalRotation(Quaternion::Euler(0, yaw, 0));
        plain.arms[plain.slot[k]] = sweep->hxsTransforms[k]->localRotation();
        sweep->oldAngles[(k + 1) % 3] = plain.oldAngles[(k + 1) % 3] = 60 * unit(random);
      }
      if (frame % 1009 == 1008) sweep->speed *= 1.5f;  // from outside: a new speed
      if (frame % 613 == 612) {  // from outside: an arm's limit taken back to its first one
        const size_t k = static_cast<size_t>(random() % 2);
        sweep->hasMove[k] = plain.hasMove[k] = false;
      }
      if (frame == 1500 && round % 4 != 0) {  // from outside: one arm in two slots, either way round
        const size_t a = round % 8 == 5 ? 0 : 2, b = 1;
        sweep->hxsTransforms[b] = sweep->hxsTransforms[a];
        plain.slot[b] = plain.slot[a];
      }
      const Vector3 step = sweep->rotate * sweep->speed;
      sweep->Update();
      plain.Frame(step);
      for (size_t k = 0; k < 3; ++k) {
        const Quaternion got = sweep->hxsTransforms[k]->localRotation();
        ASSERT_EQ(std::memcmp(&got, &plain.arms[plain.slot[k]], sizeof got), 0) << round << " " << frame << " " << k;
        ASSERT_EQ(sweep->hasMove[k], plain.hasMove[k]) << round << " " << frame << " " << k;
        ASSERT_EQ(sweep->oldAngles[k], plain.oldAngles[k]) << round << " " << frame << " " << k;
        free += sweep->FreeFrames(k) > 0;
      }
    }
    GameObject::DestroyImmediate(root.get());
  }
  EXPECT_GT(free, frames);  // most arms run free most frames
}

TEST_F(SceneryMotionTest, TheSweepJumpsAfterThirtySixtyAndNinetyDegreesAndStaysStaggered) {
  auto root = GameObject::Create("Sweep");
  auto* sweep = root->AddComponent<Rotation_HXS>();
  std::vector<std::shared_ptr<GameObject>> arms;
  for (int k = 0; k < 3; ++k) {
    arms.push_back(GameObject::Create("Arm" + std::to_string(k), root.get()));
    sweep->hxsTransforms[static_cast<size_t>(k)] = &arms.back()->transform();
  }
  sweep->speed = 0.1f;  // one degree a frame, so that the test runs the sweep in a few hundred frames
  loop().RunFrame(0.02);
  std::array<float, 3> lowest{1e9f, 1e9f, 1e9f}, highest{-1e9f, -1e9f, -1e9f};
  std::array<int, 3> firstJump{-1, -1, -1};
  for (int frame = 0; frame < 600; ++frame) {
    std::array<float, 3> before;
    for (size_t k = 0; k < 3; ++k) before[k] = Yaw(*arms[k]);
    loop().RunFrame(0.02);
    for (size_t k = 0; k < 3; ++k) {
      float now = Yaw(*arms[k]);
      if (now > before[k] + 45 && firstJump[k] < 0) firstJump[k] = frame;
      if (frame > 300) lowest[k] = std::min(lowest[k], now), highest[k] = std::max(highest[k], now);
    }
  }
  // Starting together at -10, they first jump after 30, 60 and 90 degrees down.
  EXPECT_NEAR(firstJump[0], 30, 2);
  EXPECT_NEAR(firstJump[1], 60, 2);
  EXPECT_NEAR(firstJump[2], 90, 2);
  // Then each sweeps its own 90 degree arc.
  const float top[3] = {50, 20, -10};
  for (size_t k = 0; k < 3; ++k) {
    EXPECT_NEAR(highest[k], top[k], 11) << k;
    EXPECT_NEAR(lowest[k], top[k] - 90, 11) << k;
  }
}

TEST_F(SceneryMotionTest, ADragTurnsTheCameraAboutItsAxisAndAnAxisOutsideTheListNever) {
  for (int axis : {0, 1, 2, 3}) {
    auto cam = GameObject::Create("Cam");
    auto img = GameObject::Create("Turntable");
    auto* turn = img->AddComponent<Rotation_Image>();
    turn->camera = &cam->transform();
    turn->m_Axis = axis;
    turn->f_Speed = 0.5f;
    loop().RunFrame(0.02);
    engine::ui::PointerEventData drag;
    turn->OnPointerDown(drag);
    EXPECT_EQ(cam->transform().localRotation(), Quaternion::Identity()) << "pointer down turns nothing";
    drag.delta = {40, 7};
    turn->OnDrag(drag);
    Quaternion want = axis == 0 ? Quaternion::Euler(20, 0, 0)
                      : axis == 1 ? Quaternion::Euler(0, 20, 0)
                      : axis == 2 ? Quaternion::Euler(0, 0, 20)
                                  : Quaternion::Identity();
    Quaternion got = cam->transform().localRotation();
    EXPECT_NEAR(std::fabs(got.x * want.x + got.y * want.y + got.z * want.z + got.w * want.w), 1, 1e-4f) << axis;
  }
}

TEST_F(SceneryMotionTest, ATextureScrollsByTimeAlongItsDirectionAndBackwardsWithoutItsKey) {
  struct Case {
    bool keyOn, direction;
    engine::Vector2 after2s;
  } cases[] = {{true, true, {0, 1.5f}}, {false, true, {0, -1.5f}}, {true, false, {1.5f, 0}}, {false, false, {-1.5f, 0}}};
  for (const Case& c : cases) {
    auto river = GameObject::Create("River");
    auto shared = std::make_shared<engine::WorldMaterial>("Water");
    river->AddComponent<engine::MeshRenderer>()->sharedMaterial = shared;
    auto* scroll = river->AddComponent<UVScroll>();
    scroll->scrollSpeed = 0.75f;
    scroll->keyOn = c.keyOn;
    scroll->direction = c.direction;
    loop().RunFrame(0.02);
    loop().RunFor(2);
    auto* r = river->GetComponent<engine::MeshRenderer>();
    engine::Vector2 o = r->drawnMaterial()->GetTextureOffset("_MainTex");
    EXPECT_NEAR(o.x, c.after2s.x, 0.03f) << c.keyOn << c.direction;
    EXPECT_NEAR(o.y, c.after2s.y, 0.03f) << c.keyOn << c.direction;
    EXPECT_EQ(shared->GetTextureOffset("_MainTex").x, 0) << "the shared material stays";
    // Without a limit: the offset keeps growing (the picture repeats).
    loop().RunFor(60);
    EXPECT_GT(std::fabs(scroll->offset), 45);
  }
  // Given another renderer, the scroll moves that one's own material and leaves the first's
  // where it was.
  auto river = GameObject::Create("River");
  auto shared = std::make_shared<engine::WorldMaterial>("Water");
  auto* first = river->AddComponent<engine::MeshRenderer>();
  first->sharedMaterial = shared;
  auto* scroll = river->AddComponent<UVScroll>();
  loop().RunFor(1);
  auto lake = GameObject::Create("Lake");
  auto* second = lake->AddComponent<engine::MeshRenderer>();
  second->sharedMaterial = shared;
  scroll->renderer = second;
  const float was = first->drawnMaterial()->GetTextureOffset("_MainTex").y;
  loop().RunFor(1);
  EXPECT_EQ(first->drawnMaterial()->GetTextureOffset("_MainTex").y, was);
  EXPECT_EQ(second->drawnMaterial()->GetTextureOffset("_MainTex").y, scroll->offset);
  EXPECT_GT(scroll->offset, was);
  EXPECT_EQ(shared->GetTextureOffset("_MainTex").y, 0);
}

TEST_F(SceneryMotionTest, FlagsGetTheirOwnWaveValuesAndBobbingObjectsTheirBlock) {
  auto holder = GameObject::Create("Flags");
  auto* random = holder->AddComponent<FlagRandom>();
  auto shared = std::make_shared<engine::WorldMaterial>("Flag");
  std::vector<std::shared_ptr<GameObject>> flags;
  for (int i = 0; i < 12; ++i) {
    flags.push_back(GameObject::Create("Flag", holder.get()));
    flags.back()->AddComponent<engine::MeshRenderer>()->sharedMaterial = shared;
    random->flags.push_back(flags.back().get());
  }
  flags.push_back(GameObject::Create("Bare", holder.get()));  // no renderer: skipped
  random->flags.push_back(flags.back().get());
  random->flags.push_back(nullptr);
  auto bob = GameObject::Create("Buoys");
  auto* setup = bob->AddComponent<VertUpDownInstanceSetup>();
  setup->range = 2, setup->ratioRot = 0.5f, setup->ratioMov = 3, setup->offset = 0.25f;
  auto buoy = GameObject::Create("Buoy", GameObject::Create("Group", bob.get()).get());
  auto* buoyRenderer = buoy->AddComponent<engine::MeshRenderer>();
  loop().RunFrame(0.02);
  std::set<float> magnitudes;
  for (size_t i = 0; i < 12; ++i) {
    auto* r = flags[i]->GetComponent<engine::MeshRenderer>();
    float m = *r->DrawnFloat("_Magnitude"), f = *r->DrawnFloat("_Frequency"), w = *r->DrawnFloat("_InvWaveLength");
    EXPECT_TRUE(m >= 0.75f && m <= 1) << m;
    EXPECT_TRUE(f >= 0.25f && f <= 0.75f) << f;
    EXPECT_TRUE(w >= 1 && w <= 1.2f) << w;
    magnitudes.insert(m);
  }
  EXPECT_GT(magnitudes.size(), 6u);  // each flag its own
  EXPECT_FALSE(shared->GetFloat("_Magnitude"));
  EXPECT_EQ(buoyRenderer->DrawnFloat("_Range"), 2);
  EXPECT_EQ(buoyRenderer->DrawnFloat("_RatioRot"), 0.5f);
  EXPECT_EQ(buoyRenderer->DrawnFloat("_RatioMov"), 3);
  EXPECT_EQ(buoyRenderer->DrawnFloat("_Offset"), 0.25f);
}

TEST_F(SceneryMotionTest, SpriteFramesReachTheImageAndTheBoardTakesTheCamerasTurn) {
  auto go = GameObject::Create("Anim");
  auto* sprite = go->AddComponent<engine::SpriteRenderer>();
  auto* image = go->AddComponent<engine::ui::Image>();
  go->AddComponent<SequenceFrameAnim>();
  sprite->sprite = "frame_1";
  loop().RunFrame(0.02);
  EXPECT_EQ(image->sprite, "frame_1");
  sprite->sprite = "frame_2";
  loop().RunFrame(0.02);
  EXPECT_EQ(image->sprite, "frame_2");

  auto parent = GameObject::Create("Turned");
  parent->transform().SetLocalRotation(Quaternion::Euler(0, 90, 0));
  auto board = GameObject::Create("Board", parent.get());
  board->AddComponent<BillBoard>();
  Quaternion cameraTurn = Quaternion::Euler(10, -35, 0);
  BillBoard::mainCameraRotation = [&](Quaternion* q) {
    *q = cameraTurn;
    return true;
  };
  loop().RunFrame(0.02);
  Quaternion got = board->transform().Rotation();
  EXPECT_NEAR(std::fabs(got.x * cameraTurn.x + got.y * cameraTurn.y + got.z * cameraTurn.z + got.w * cameraTurn.w), 1,
              1e-4f);

  // The board's local turn is the one the engine's SetRotation gives, to the bit: under turned,
  // unturned and zero-signed unturned holders and at the root, for camera turns with figures of
  // every kind (zeros of either sign, tiny ones whose product is no float, infinities, not a
  // number).
  const Quaternion parents[] = {Quaternion::Euler(0, 90, 0), Quaternion::Identity(), {-0.0f, 0, -0.0f, 1}};
  const Quaternion turns[] = {Quaternion::Euler(10, -35, 0), Quaternion::Euler(0, -35, 0), {0.5f, -0.0f, 0.5f, 0.5f},
                              {1e-20f, 1e-20f, 0.7f, 0.7f}, {INFINITY, 0.1f, 0.1f, 0.9f}, {NAN, 0.1f, 0.1f, 0.9f},
                              {-0.3f, 0.2f, -0.1f, -0.9f}};
  auto mirror = GameObject::Create("Mirror");  // the engine's setter on a board of its own
  for (size_t i = 0; i <= std::size(parents); ++i) {
    board->SetParent(i < std::size(parents) ? parent.get() : nullptr);
    mirror->SetParent(i < std::size(parents) ? parent.get() : nullptr);
    if (i < std::size(parents)) parent->transform().SetLocalRotation(parents[i]);
    for (const Quaternion& turn : turns) {
      cameraTurn = turn;
      loop().RunFrame(0.02);
      mirror->transform().SetRotation(turn);
      const Quaternion mine = board->transform().localRotation(), theirs = mirror->transform().localRotation();
      EXPECT_EQ(0, std::memcmp(&mine, &theirs, sizeof mine)) << i << " " << turn.x << " " << turn.y;
    }
  }
}

TEST_F(SceneryMotionTest, BlobShadowsFollowTheLevelsRecordWhenItChanges) {
  bool low = true;
  LowDeviceShadow::lowShadow = [&] { return low; };
  std::vector<std::shared_ptr<GameObject>> shadows;
  for (int i = 0; i < 3; ++i) {
    shadows.push_back(GameObject::Create("BlobShadow"));
    shadows.back()->AddComponent<engine::MeshRenderer>();
    shadows.back()->AddComponent<LowDeviceShadow>();
  }
  loop().RunFrame(0.02);
  for (auto& s : shadows) EXPECT_TRUE(s->GetComponent<engine::MeshRenderer>()->enabled());
  low = false;
  loop().RunFrame(0.02);
  EXPECT_TRUE(shadows[0]->GetComponent<engine::MeshRenderer>()->enabled()) << "only when the level is applied";
  LowDeviceShadow::InitAll();
  for (auto& s : shadows) EXPECT_FALSE(s->GetComponent<engine::MeshRenderer>()->enabled());
  GameObject::DestroyImmediate(shadows[1].get());
  // The others stay in their order; one gone before its first frame was never listed.
  auto* first = shadows[0]->GetComponent<LowDeviceShadow>();
  auto* last = shadows[2]->GetComponent<LowDeviceShadow>();
  EXPECT_EQ(LowDeviceShadow::All(), (std::vector<LowDeviceShadow*>{first, last}));
  auto early = GameObject::Create("BlobShadow");
  early->AddComponent<LowDeviceShadow>();
  GameObject::DestroyImmediate(early.get());
  loop().RunFrame(0.02);
  EXPECT_EQ(LowDeviceShadow::All(), (std::vector<LowDeviceShadow*>{first, last}));
  GameObject::DestroyImmediate(shadows[0].get());
  EXPECT_EQ(LowDeviceShadow::All(), std::vector<LowDeviceShadow*>{last});
  GameObject::DestroyImmediate(shadows[2].get());
  EXPECT_TRUE(LowDeviceShadow::All().empty());

  // A crowd's shadows coming and going in any order (past the list's closing up of the places
  // of those gone, and on after it): the list is the living ones in the order they started,
  // whether or not it was read between, and the level reaches exactly those.
  std::vector<std::shared_ptr<GameObject>> crowd;
  std::vector<LowDeviceShadow*> living;
  for (int i = 0; i < 12; ++i) {
    crowd.push_back(GameObject::Create("BlobShadow"));
    crowd.back()->AddComponent<engine::MeshRenderer>();
    living.push_back(crowd.back()->AddComponent<LowDeviceShadow>());
  }
  loop().RunFrame(0.02);
  const int order[] = {5, 0, 11, 6, 7, 3, 9, 1, 2};
  for (size_t n = 0; n < std::size(order); ++n) {
    auto* gone = crowd[static_cast<size_t>(order[n])]->GetComponent<LowDeviceShadow>();
    GameObject::DestroyImmediate(crowd[static_cast<size_t>(order[n])].get());
    living.erase(std::find(living.begin(), living.end(), gone));
    if (n % 3 == 2) {
      EXPECT_EQ(LowDeviceShadow::All(), living) << n;
    }
    if (n == 4) {  // one more comes in between
      crowd.push_back(GameObject::Create("BlobShadow"));
      crowd.back()->AddComponent<engine::MeshRenderer>();
      living.push_back(crowd.back()->AddComponent<LowDeviceShadow>());
      loop().RunFrame(0.02);
    }
  }
  EXPECT_EQ(LowDeviceShadow::All(), living);
  low = true;
  LowDeviceShadow::InitAll();
  for (LowDeviceShadow* s : living) EXPECT_TRUE(s->gameObject()->GetComponent<engine::MeshRenderer>()->enabled());
  for (LowDeviceShadow* s : living) GameObject::DestroyImmediate(s->gameObject());
  EXPECT_TRUE(LowDeviceShadow::All().empty());
}

TEST_F(SceneryMotionTest, APalettesColoursStayWithinTheirRangesAboutTheKeyColour) {
  ScriptablePalette p;
  p.m_numColors = 40;
  p.m_keyColor = ScriptablePalette::FromHSV(0.55f, 0.9f, 0.6f);
  p.m_hueRange = 0.05f, p.m_saturationRange = 0.3f, p.m_valueRange = 0.1f;
  std::mt19937 random(3);
  p.GeneratePalette(random);
  ASSERT_EQ(p.m_colors.size(), 40u);
  float topSaturation = 0;
  for (const engine::Color& c : p.m_colors) {
    float h, s, v;
    ScriptablePalette::ToHSV(c, &h, &s, &v);
    EXPECT_NEAR(h, 0.55f, 0.05f + 1e-3f);
    EXPECT_LE(s, 1.0f);  // 0.9 + 0.3 is held at 1
    EXPECT_GE(s, 0.6f - 1e-3f);
    EXPECT_NEAR(v, 0.6f, 0.1f + 1e-3f);
    topSaturation = std::max(topSaturation, s);
  }
  EXPECT_GT(topSaturation, 0.92f);
  p.m_numColors = 0;
  p.GeneratePalette(random);
  EXPECT_TRUE(p.m_colors.empty());
}

TEST_F(SceneryMotionTest, TheMenuAssetIsLoggedALineAMenuAndABadOneIsSaidSo) {
  Resources::SetText("resource", R"({"menus": [{"m_Id": "1", "m_type": "equip", "m_name": "Bike", "m_icon": "i",
                                    "m_mesh": "m", "m_material": "mat", "m_texture": "t"}, {"m_Id": "2"}]})");
  engine::Log::StartCapture();
  auto go = GameObject::Create("Holders");
  auto* read = go->AddComponent<ReadHolders>();
  loop().RunFrame(0.02);
  ASSERT_EQ(read->lines.size(), 2u);
  EXPECT_EQ(read->lines[0], "1 equip Bike i m mat t");
  EXPECT_TRUE(engine::Log::CapturedContains("1 equip Bike i m mat t"));
  for (const char* bad : {"[]", R"({"menus": 3})", R"({"menus": [{"m_Id": 4}]})", "{"}) {
    Resources::SetText("broken", bad);
    auto other = GameObject::Create("Holders");
    auto* r = other->AddComponent<ReadHolders>();
    r->assetName = "broken";
    loop().RunFrame(0.02);
    EXPECT_TRUE(r->lines.empty()) << bad;
  }
  EXPECT_TRUE(engine::Log::CapturedContains("the menu asset broken is unreadable"));
  auto missing = GameObject::Create("Holders");
  missing->AddComponent<ReadHolders>()->assetName = "nothing";
  loop().RunFrame(0.02);
  EXPECT_TRUE(engine::Log::CapturedContains("no menu asset nothing"));
  engine::Log::StopCapture();
}

TEST_F(SceneryMotionTest, OnlyTheOwnBoatPlaysTheBladesEnteringTheWater) {
  biketest::Ride ride(1, 200, 1.0f);
  MBike* own = ride.Bike(1001, 50, 0, 0);
  MBike* other = ride.Bike(1002, 40, 0, 0);
  auto driverObject = GameObject::Create("Driver");
  auto* bm = driverObject->AddComponent<BikeManager>();
  bm->autoInit = false;
  bm->primaryBike = own;
  SaitAnim* mine = SaitAnim::Attach(own->gameObject(), own->bikeController);
  SaitAnim* theirs = SaitAnim::Attach(other->gameObject(), other->bikeController);
  own->bikeController->speed = 3;
  other->bikeController->speed = 0;
  loop().RunFrame(0.02);
  EXPECT_TRUE(mine->water->activeSelf());
  EXPECT_FALSE(theirs->water->activeSelf()) << "no wake while the boat stands";
  // A stroke of each boat's animation sends both events.
  own->bikeController->anim.strokeStartTriggers++;
  other->bikeController->anim.strokeStartTriggers++;
  loop().RunFrame(0.02);
  for (SaitAnim* s : {mine, theirs}) {
    EXPECT_EQ(s->leftWater->played, 1);
    EXPECT_EQ(s->rightWater->played, 1);
  }
  EXPECT_EQ(mine->leftWaterIn->played, 1);
  EXPECT_EQ(mine->rightWaterIn->played, 1);
  EXPECT_TRUE(mine->audio->isPlaying());
  EXPECT_EQ(theirs->leftWaterIn->played, 0);
  EXPECT_EQ(theirs->rightWaterIn->played, 0);
  EXPECT_FALSE(theirs->audio->isPlaying());
  EXPECT_TRUE(mine->leftWater->isPlaying());
  loop().RunFor(1);
  EXPECT_FALSE(mine->leftWater->isPlaying()) << "a splash lasts its burst";
  // A stroke counted by the rower (the device's count, a peer's state) is a stroke too.
  own->strokeCount += 1;
  other->strokeCount += 2;
  loop().RunFrame(0.02);
  EXPECT_EQ(mine->leftWater->played, 2);
  EXPECT_EQ(theirs->leftWater->played, 2);
  EXPECT_EQ(mine->leftWaterIn->played, 2);
  EXPECT_EQ(theirs->leftWaterIn->played, 0);
  GameObject::DestroyImmediate(driverObject.get());
}

}  // namespace
}  // namespace quorin
