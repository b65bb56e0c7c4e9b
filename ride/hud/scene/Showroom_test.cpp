// The showroom: one-finger turns of the model on the right half, the orbit rig's drags, limits
// and presets, the home page's model by sex, and the figures' tables.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/MainLoop.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Input.h"
#include "ride/bike/BikeTestSupport.h"
#include "ride/hud/scene/MBikeStyle.h"
#include "ride/hud/scene/Showroom.h"
#include "testing/EngineTest.h"

namespace quorin {
namespace {

using engine::Vector2;
using engine::Vector3;
using engine::ui::Input;

float YawOf(const engine::Transform& t) {
  Vector3 f = t.Rotation() * Vector3::Forward();
  return std::atan2(f.x, f.z) * engine::kRad2Deg;
}

class ShowroomTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::ui::Canvas::SetScreenSize(1920, 1080);
    CmeraOrbit::IsFreeze = true;
    CmeraOrbit::IsMyInfo = false;
  }
  // One finger from `from` moved by `dx`, `dy` over a frame, then lifted.
  void Drag(Vector2 from, float dx, float dy, int frames = 1) {
    Input::TouchBegan(0, from);
    loop().RunFrames(1);
    for (int i = 1; i <= frames; ++i) {
      Input::TouchMoved(0, from + Vector2{dx * i / frames, dy * i / frames});
      loop().RunFrames(1);
    }
    Input::TouchEnded(0, from + Vector2{dx, dy});
    loop().RunFrames(1);
  }
};

TEST_F(ShowroomTest, OneFingerOnTheRightHalfTurnsTheModelOneAndAHalfDegreesAPixel) {
  auto model = engine::GameObject::Create("Model");
  auto* rotate = model->AddComponent<PlayerCamera>();
  rotate->SetTarget(&model->transform());
  rotate->isTouch = true;
  Drag({1400, 500}, 10, 0);
  EXPECT_NEAR(YawOf(model->transform()), -15, 1e-3f);
  Drag({400, 500}, 10, 0);  // the left half: nothing
  EXPECT_NEAR(YawOf(model->transform()), -15, 1e-3f);
  Input::TouchBegan(0, {1400, 500});
  Input::TouchBegan(1, {1500, 500});
  loop().RunFrames(1);
  Input::TouchMoved(0, {1420, 500});
  loop().RunFrames(1);
  EXPECT_NEAR(YawOf(model->transform()), -15, 1e-3f) << "two fingers do not turn it";
  Input::TouchEnded(0, {1420, 500});
  Input::TouchEnded(1, {1500, 500});
  loop().RunFrames(1);
  rotate->isTouch = false;  // the pointer left the area
  Drag({1400, 500}, 10, 0);
  EXPECT_NEAR(YawOf(model->transform()), -15, 1e-3f);
  // Without a finger, the mouse held down stands for one: by its movement since the last frame.
  rotate->isTouch = true;
  Input::MouseDown(0, {1400, 500});
  loop().RunFrames(1);
  Input::MouseMove({1410, 500});
  loop().RunFrames(1);
  Input::MouseUp(0, {1410, 500});
  loop().RunFrames(1);
  EXPECT_NEAR(YawOf(model->transform()), -30, 1e-3f);
  Input::MouseMove({1440, 500});  // moved without the button
  loop().RunFrames(1);
  EXPECT_NEAR(YawOf(model->transform()), -30, 1e-3f);
  engine::GameObject::DestroyImmediate(model.get());
}

TEST_F(ShowroomTest, TheOrbitTurnsOnFreeDragsWithinItsLimits) {
  auto rig = engine::GameObject::Create("Orbit");
  auto* orbit = rig->AddComponent<CmeraOrbit>();
  orbit->freeOrbitParameter = {true, -10, 30, false, 0, 0, 50, 1};  // 1 degree a pixel, quick easing
  bool ui = false;
  orbit->overUI = [&](Vector2) { return ui; };
  loop().RunFrames(1);
  Drag({900, 500}, 20, 0, 10);
  EXPECT_GT(orbit->targetEulerAngle.y, 19.9f);
  EXPECT_GT(orbit->eulerAngle.y, 1);
  // Dragging down 100 px asks 100 degrees of pitch: held at 30.
  Drag({900, 600}, 0, -100, 10);
  EXPECT_FLOAT_EQ(orbit->targetEulerAngle.x, 30);
  Drag({900, 600}, 0, 5, 1);  // back the other way at once
  EXPECT_FLOAT_EQ(orbit->targetEulerAngle.x, 25);
  // A drag that begins on a button never turns the camera.
  Vector3 before = orbit->targetEulerAngle;
  ui = true;
  Drag({900, 500}, 50, 0, 5);
  EXPECT_EQ(orbit->targetEulerAngle, before);
  ui = false;
  // Switched off: the angles are held at 0, the root keeps its rotation.
  engine::Quaternion kept = rig->transform().localRotation();
  CmeraOrbit::IsFreeze = false;
  Drag({900, 500}, 50, 0, 5);
  EXPECT_EQ(orbit->eulerAngle, Vector3{});
  EXPECT_EQ(rig->transform().localRotation(), kept);
  CmeraOrbit::IsFreeze = true;
  engine::GameObject::DestroyImmediate(rig.get());
}

TEST_F(ShowroomTest, PresetsMoveTheRigWithAnEasedSixTenthsOfASecond) {
  auto rig = engine::GameObject::Create("Orbit");
  auto* orbit = rig->AddComponent<CmeraOrbit>();
  auto equip = engine::GameObject::Create("EquipPos");
  equip->transform().SetLocalPosition({2, 0, 4});
  equip->transform().SetLocalRotation(engine::Quaternion::Euler(0, 90, 0));
  orbit->equipPos = &equip->transform();
  loop().RunFrames(1);
  orbit->SetAtEquipPos(true);
  loop().RunFor(0.3);
  Vector3 mid = rig->transform().Position();
  EXPECT_NEAR(mid.x, 1, 0.12f);  // in-out: half way at half time
  loop().RunFor(0.35);
  EXPECT_NEAR(rig->transform().Position().x, 2, 1e-4f);
  EXPECT_NEAR(YawOf(rig->transform()), 90, 1e-2f);
  rig->transform().SetPosition({});
  orbit->SetAtEquipPos(false);
  EXPECT_NEAR(rig->transform().Position().z, 4, 1e-4f);
  engine::GameObject::DestroyImmediate(rig.get());
  engine::GameObject::DestroyImmediate(equip.get());
}

TEST_F(ShowroomTest, TheHomeModelOfTheRidersSexIsShownAndASexOutsideTheListIsRefused) {
  biketest::Ride ride(1, 100, 1.0f);
  ShowroomModels models;
  std::vector<std::shared_ptr<engine::GameObject>> turned;
  for (uint32_t id : {1u, 2u}) {
    MBike* b = ride.Bike(id, 10, 0, 0);
    models.normalBikeWhole.push_back(MBikeStyle::Attach(b));
    models.bikeTransList.push_back(&b->transform());
  }
  PlayerInit::indexPlayer = [&] { return &models; };
  sync_messages::UserInfo u;
  u.sex = 1;
  engine::Transform* t = nullptr;
  MBikeStyle* shown = PlayerInit::Dress(u, false, &t);
  EXPECT_EQ(shown, models.normalBikeWhole[1]);
  EXPECT_EQ(t, models.bikeTransList[1]);
  EXPECT_FALSE(models.normalBikeWhole[0]->gameObject()->activeSelf());
  u.sex = 5;
  EXPECT_EQ(PlayerInit::Dress(u, false, &t), nullptr);
  u.sex = -1;
  EXPECT_EQ(PlayerInit::Dress(u, false, &t), nullptr);
  EXPECT_TRUE(models.normalBikeWhole[1]->gameObject()->activeSelf());
  // The home scene's one figure in both slots: a rider of either sex sees it.
  models.normalBikeWhole[0] = models.normalBikeWhole[1];
  for (int sex : {0, 1}) {
    u.sex = sex;
    ASSERT_EQ(PlayerInit::Dress(u, false, &t), models.normalBikeWhole[1]);
    EXPECT_TRUE(models.normalBikeWhole[1]->gameObject()->activeSelf()) << sex;
  }
  PlayerInit::indexPlayer = nullptr;
  engine::GameObject::DestroyImmediate(ride.bikes.get());
}

TEST_F(ShowroomTest, FigureTablesAndPodiumSkinColours) {
  EXPECT_EQ(PodiumSkinColor(0), "#53361EFF");
  EXPECT_EQ(PodiumSkinColor(5), "#F3D9B3FF");
  EXPECT_EQ(PodiumSkinColor(6), "");
  EXPECT_EQ(PodiumSkinColor(-1), "");
  int counts[3] = {};
  for (int i = 0; i < 9; ++i) ++counts[IdelStateMachine::Pick((i + 0.5) / 9)];
  EXPECT_EQ(counts[0], 5);
  EXPECT_EQ(counts[1], 3);
  EXPECT_EQ(counts[2], 1);
  EXPECT_FLOAT_EQ(AnimatorSpeedTumble::Pick(0), 0.7f);
  EXPECT_FLOAT_EQ(AnimatorSpeedTumble::Pick(1), 1.2f);
}

TEST_F(ShowroomTest, ThePodiumTintsBySkinAndRefusesNumbersOutsideItsTables) {
  PodiumPlayer podium;
  std::string m1 = "-", m2 = "-", f1 = "-";
  podium.maleMaterial = {&m1, nullptr, &m2};
  podium.femaleMaterial = {&f1};
  sync_messages::UserInfo u;
  u.sex = 1;
  u.skin = 2;
  podium.InitUI(u);
  EXPECT_EQ(m1, "#C68642FF");
  EXPECT_EQ(m2, "#C68642FF");
  EXPECT_EQ(f1, "-");
  u.skin = 6;  // another rider's number beyond the table
  m1 = "-";
  podium.InitUI(u);
  EXPECT_EQ(m1, "-");
  u.skin = 4000000000u;
  podium.InitUI(u);
  EXPECT_EQ(m1, "-");
}

}  // namespace
}  // namespace quorin
