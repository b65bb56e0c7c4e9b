// The ride's cameras in the app: a free ride on the local services switches every view by key
// and by the bar's camera button, and the pictures of the screen show each view.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <cstdlib>
#include <map>
#include <sstream>

#include "app/AppDisplay.h"
#include "devices/bridge/BLEBridge.h"
#include "foundation/InfoConfirmAlert.h"
#include "shell/GameController.h"
#include "app/AppRide.h"
#include "local/LocalServices.h"
#include "app/RideScript.h"
#include "app/SignedInRider.h"
#include "engine/image/Image.h"
#include "engine/media/ScreenCapture.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Input.h"
#include "engine/ui/EventSystem.h"
#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "ride/hud/scene/CameraGroupInit.h"
#include "ride/hud/scene/CameraSwitch.h"
#include "ride/hud/scene/InertiaCameraSwitcher.h"
#include "ride/hud/GameUIControl.h"
#include "ride/hud/scene/RidingSetting.h"
#include "ride/hud/panels/TrainingDataUI.h"
#include "ride/hud/scene/Showroom.h"
#include "home/HomepageUI.h"
#include "home/previews/IndexPlayer.h"
#include "rewards/equip/EquipUI.h"
#include "rewards/equip/TakePhotosUI.h"
#include "shell/UIManager.h"
#include "engine/ui/RectTransform.h"
#include "engine/Scene.h"
#include "ride/bike/FixRouteControl.h"
#include "ride/world/SceneShift.h"
#include "ride/hud/map/MapIcons.h"
#include "testing/TempDataDir.h"

namespace quorin::app {
namespace {

using engine::Vector3;
using engine::Vector2;
using engine::Quaternion;

// The angle in degrees between two rotations.
float AngleBetween(Quaternion a, Quaternion b) {
  float d = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
  return 2 * std::acos(std::min(1.0f, d)) * engine::kRad2Deg;
}

class AppCamerasTest : public testing::DataDirTest {
 protected:
  void TearDown() override {
    engine::ScreenCapture::Reset();
    engine::ui::Canvas::SetScreenSize(1920, 1080);
    DataDirTest::TearDown();
  }
};

// The own rider's orange (255, 104, 73) in any light: the 3D world shades its model, so the
// channels keep their proportions rather than their values. The ring on the road (its green
// over half its red) is not the marker.
bool Orange(engine::Color32 c) {
  float r = c.r;
  return c.r > 90 && c.g > 0.32f * r && c.g < 0.5f * r && c.b > 0.14f * r && c.b < 0.4f * r;
}
bool Sky(engine::Color32 c) { return c.b > c.r + 60; }
bool Grass(engine::Color32 c) { return c.g > c.r && c.g > c.b && c.b < 110; }

// What one picture of a view showed.
struct Shot {
  int view = -1;
  bool markerVisible = false;  // the own rider's orange marker where the main camera sees it
  int orangeNearCentre = 0;
  bool skyAtTop = false, grassAtTop = false;
  float headingDot = 0;  // the main camera's heading against the bike's
};

TEST_F(AppCamerasTest, EveryViewIsReachedByKeyAndButtonAndShowsInThePictures) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  std::string error;
  AppDisplay pictures;
  ASSERT_TRUE(pictures.Start(DisplayOptions{}, false, &error)) << error;
  std::map<int, Shot> shots;  // by second
  bool menuOpened = false;
  auto shoot = [&](int second) {
    BikeManager* bm = RideComposition::current ? RideComposition::current->driver : nullptr;
    ASSERT_NE(bm, nullptr);
    ASSERT_NE(bm->cameraGroup, nullptr);
    engine::render::Camera* cam = bm->cameraGroup->iCSwitch->cameraMain;
    ASSERT_EQ(engine::render::Camera::Main(), cam) << "the world view is drawn from the rig's camera";
    engine::Image img = engine::ScreenCapture::CaptureScreenshotAsImage();
    Shot s;
    s.view = bm->cameraSwitcher->curCamera;
    MBike* me = bm->primaryBike;
    Vector3 marker = me->transform().Position() + Vector3{0, 1.2f, 0};
    engine::Vector2 p;
    if (cam->WorldToScreen(marker, {0, 0, 1920, 1080}, &p)) {
      int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
      if (x >= 2 && y >= 2 && x < 1918 && y < 1078)
        for (int dy = -2; dy <= 2; ++dy)
          for (int dx = -2; dx <= 2; ++dx) s.markerVisible |= Orange(img.GetPixel(x + dx, y + dy));
    }
    for (int y = 340; y < 740; y += 4)
      for (int x = 760; x < 1160; x += 4) s.orangeNearCentre += Orange(img.GetPixel(x, y));
    s.skyAtTop = Sky(img.GetPixel(960, 12));
    s.grassAtTop = Grass(img.GetPixel(12, 12)) && Grass(img.GetPixel(1908, 12));
    Vector3 cf = cam->transform().Forward(), bf = me->transform().Forward();
    cf.y = bf.y = 0;
    s.headingDot = Vector3::Dot(cf.Normalized(), bf.Normalized());
    shots[second] = s;
  };
  auto press = [](engine::ui::KeyCode k) { engine::ui::Input::PressKey(k); };
  RideScriptOptions opt = rider.Script("signin; connect; freeride; start; ride 0.6; finish");
  opt.rider = {RiderStep{0, 250, 85, 140}};
  opt.eachSecond = [&](int second) {
    using K = engine::ui::KeyCode;
    switch (second) {
      case 6: shoot(6), press(K::Alpha2); break;
      case 12: shoot(12), press(K::Alpha3); break;
      case 14: shoot(14), press(K::Alpha4); break;
      case 16: shoot(16), press(K::Alpha5); break;
      case 18: shoot(18); break;
      case 19:
        // The bar's camera button cycles from view 4 back to view 0.
        if (auto* bar = RideComposition::current->display->ridingSetting->GetComponentInChildren<RidingSetting>())
          bar->cameraButton->Press();
        break;
      case 20: shoot(20); break;
      case 21:
        // The bar's menu button opens the training-data panel on its data page.
        if (auto* bar = RideComposition::current->display->ridingSetting->GetComponentInChildren<RidingSetting>()) {
          bar->menuButton->Press();
          menuOpened = TrainingDataUI::instance && TrainingDataUI::instance->gameObject()->activeInHierarchy() &&
                       TrainingDataUI::instance->pageType == TrainingDataUIType::CyclingDataUI;
          if (TrainingDataUI::instance) TrainingDataUI::instance->Close();
        }
        break;
      default: break;
    }
  };
  ASSERT_NO_FATAL_FAILURE(rider.Ride(opt));
  ASSERT_EQ(shots.size(), 6u);
  // Behind the rider: the marker ahead, sky above.
  EXPECT_EQ(shots[6].view, 0);
  EXPECT_TRUE(shots[6].markerVisible);
  EXPECT_TRUE(shots[6].skyAtTop);
  EXPECT_GT(shots[6].headingDot, 0.95f);
  // Beside the rider: looking across the road at the marker.
  EXPECT_EQ(shots[12].view, 1);
  EXPECT_TRUE(shots[12].markerVisible);
  EXPECT_LT(shots[12].headingDot, 0.8f);
  EXPECT_GT(shots[12].headingDot, -0.8f);
  // In front, looking back at the rider.
  EXPECT_EQ(shots[14].view, 2);
  EXPECT_TRUE(shots[14].markerVisible);
  EXPECT_LT(shots[14].headingDot, -0.95f);
  // High above and behind: looking down, the ground fills the top of the picture.
  EXPECT_EQ(shots[16].view, 3);
  EXPECT_TRUE(shots[16].markerVisible);
  EXPECT_TRUE(shots[16].grassAtTop);
  EXPECT_GT(shots[16].headingDot, 0.95f);
  // Through the rider's eyes: no own marker in the picture, the horizon with sky above.
  EXPECT_EQ(shots[18].view, 4);
  EXPECT_FALSE(shots[18].markerVisible);
  EXPECT_EQ(shots[18].orangeNearCentre, 0);
  EXPECT_TRUE(shots[18].skyAtTop);
  EXPECT_TRUE(menuOpened);
  // The button's cycle: back behind the rider.
  EXPECT_EQ(shots[20].view, 0);
  EXPECT_TRUE(shots[20].markerVisible);
  EXPECT_GT(shots[20].headingDot, 0.95f);
}

TEST_F(AppCamerasTest, TheOriginShiftsWhileEveryBikeStaysPutInMapTerms) {
  SignedInRider rider;
  std::string error;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  RideScriptOptions opt = rider.Script("signin; connect; freeride; start; ride 4; finish");
  opt.rider = {RiderStep{0, 400, 90, 150}};
  int checked = 0, peersChecked = 0;
  int shifts = 0;
  float farthest = 0;
  AppDisplay pictures;
  ASSERT_TRUE(pictures.Start(DisplayOptions{}, false, &error)) << error;
  int roadPixels = -1, shiftsAtPicture = 0, markersChecked = 0;
  float worstMarker = 0;
  opt.eachSecond = [&](int second) {
    SceneShift* shift = SceneShift::instance;
    BikeManager* bm = RideComposition::current ? RideComposition::current->driver : nullptr;
    ASSERT_NE(shift, nullptr);
    ASSERT_NE(bm, nullptr);
    // The fixture world fits in 400 m of its origin: shift in 100 m steps to see many shifts.
    if (second == 1) shift->step = 100;
    shifts = shift->shifts;
    auto check = [&](MBike* b) {
      Vector3 map = shift->ToMap(b->transform().Position());
      Vector3 state = b->bikeController->target_pos;
      ASSERT_NEAR(map.x, state.x, 0.05f);
      ASSERT_NEAR(map.z, state.z, 0.05f);
    };
    check(bm->primaryBike);
    ++checked;
    for (auto& [id, b] : bm->GetPeers())
      if (b && b != bm->primaryBike) check(b), ++peersChecked;
    Vector3 w = bm->primaryBike->transform().Position();
    farthest = std::max({farthest, std::fabs(w.x), std::fabs(w.z)});
    // The map panel's markers stay where the riders are in map terms (they glide, so a few
    // metres behind at most).
    if (second > 5 && BikeMapIconManager::manager)
      for (BikeMapIcon* marker : BikeMapIconManager::manager->Markers())
        if (MBike* b = marker ? marker->TargetBike() : nullptr) {
          Vector3 map = b->bikeController->target_pos;
          float dx = marker->currentPos.x - map.x, dz = marker->currentPos.z - map.z;
          worstMarker = std::max(worstMarker, std::sqrt(dx * dx + dz * dz));
          ++markersChecked;
        }
    if (second == 200) {
      // The roads are drawn where the shifted bikes ride: road left of the rider's marker,
      // above the live-data panels at the bottom.
      shiftsAtPicture = shift->shifts;
      engine::Image img = engine::ScreenCapture::CaptureScreenshotAsImage();
      roadPixels = 0;
      for (int y = 700; y < 772; y += 4)
        for (int x = 560; x < 860; x += 4) {
          engine::Color32 c = img.GetPixel(x, y);
          roadPixels += c.r > 70 && c.r < 95 && std::abs(c.r - c.b) < 8 && std::abs(c.r - c.g) < 8;
        }
    }
  };
  ASSERT_NO_FATAL_FAILURE(rider.Ride(opt));
  RideResult& r = rider.result;
  EXPECT_GT(checked, 200);
  EXPECT_GT(peersChecked, 200);
  EXPECT_GE(shifts, 5) << "distance " << r.distance;
  EXPECT_GE(shiftsAtPicture, 3);
  EXPECT_GT(markersChecked, 100);
  EXPECT_LT(worstMarker, 40) << "markers follow map positions, not the shifted world";
  EXPECT_GT(roadPixels, 18 * 75 / 2);
  EXPECT_LT(farthest, 100 + 2 * 15) << "the own bike stays near the world origin";
}

TEST_F(AppCamerasTest, AFreeRideOnASimulatedSpeedSensorWarnsOnce) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  RideScriptOptions opt = rider.Script("signin; connect; freeride; start; ride 0.5; finish");
  int warnings = 0, lastId = -1;
  bool flagBefore = true, flagAfter = false;
  auto& loop = engine::MainLoop::Get();
  opt.eachSecond = [&](int second) {
    BLEBridge* hub = BLEBridge::manager;
    ASSERT_NE(hub, nullptr);
    InfoConfirmAlert* dialog = GameController::manager->infoConfirmAlert;
    ASSERT_NE(dialog, nullptr);
    if (dialog->gameObject()->activeSelf() && dialog->dialogID != lastId) {
      ++warnings;
      lastId = dialog->dialogID;
      dialog->confirmBtn->Press();
    }
    if (second == 3) {
      flagBefore = GameController::manager->connectedSpeedDev;
      // The rider pairs the speed and cadence sensor and rides on it.
      hub->StartScan(ToInt(BLEType::Speed));
      loop.RunFor(1.5);
      for (auto& info : hub->ListSearchable(ToInt(BLEType::Speed)))
        if (info.uuid == "5A:00:00:00:00:05") hub->Connect(BLEType::Speed, info);
      hub->StopScan();
      loop.RunFor(1.0);
      ASSERT_TRUE(hub->SetDefaultPowerDevice(ToInt(BLEType::Speed)));
    }
    if (second == 10) {
      ASSERT_TRUE(hub->SetDefaultPowerDevice(ToInt(BLEType::Power)));
    }
    if (second == 14) {
      ASSERT_TRUE(hub->SetDefaultPowerDevice(ToInt(BLEType::Speed)));
    }
    if (second == 20) flagAfter = GameController::manager->connectedSpeedDev;
  };
  ASSERT_NO_FATAL_FAILURE(rider.Ride(opt));
  EXPECT_FALSE(flagBefore);
  EXPECT_TRUE(flagAfter);
  EXPECT_EQ(warnings, 1);
}

TEST_F(AppCamerasTest, ADragOrbitsTheHomeShowroomCameraAndThePagesMoveIt) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.SignIn("signin"));
  auto& loop = engine::MainLoop::Get();
  loop.RunFrames(40);  // the showroom dresses the figure 30 frames after it is shown
  ASSERT_NE(IndexPlayer::manager, nullptr) << "the home scene's figure";
  CmeraOrbit* orbit = CmeraOrbit::manager;
  ASSERT_NE(orbit, nullptr) << "the home scene's orbit camera";
  ASSERT_NE(orbit->cameraRootTf, nullptr);
  ASSERT_NE(orbit->cameraTf, nullptr);
  EXPECT_EQ(orbit->cameraTf, &IndexPlayer::manager->selfCamera->transform());
  EXPECT_NE(PlayerControl::player, nullptr);  // dressed, but no longer turned by drags
  engine::Transform* figure = PlayerControl::targetTransform;
  ASSERT_NE(figure, nullptr);
  const Quaternion figureBefore = figure->Rotation();
  auto yaw = [](engine::Transform* t) {
    Vector3 f = t->Rotation() * Vector3::Forward();
    return std::atan2(f.x, f.z) * engine::kRad2Deg;
  };
  auto drag = [&](Vector2 from, float dx, float dy) {
    engine::ui::Input::TouchBegan(0, from);
    loop.RunFrames(1);
    engine::ui::Input::TouchMoved(0, {from.x + dx, from.y + dy});
    loop.RunFrames(20);  // the camera eases towards the dragged angles while the finger is down
    engine::ui::Input::TouchEnded(0, {from.x + dx, from.y + dy});
    loop.RunFrames(1);
  };
  // A drag over the free area turns the camera around the figure, the figure stays.
  const Vector3 camBefore = orbit->cameraTf->Position();
  const float yawBefore = yaw(orbit->cameraRootTf);
  // A point of the free area: no page element takes a touch there.
  std::optional<Vector2> free;
  for (float y = 980; y > 100 && !free; y -= 40)
    for (float x = 1800; x > 120 && !free; x -= 40)
      if (!engine::ui::EventSystem::Raycast({x, y})) free = Vector2{x, y};
  ASSERT_TRUE(free) << "the home pages cover the whole showroom";
  drag(*free, 50, 0);  // 0.2 degrees per pixel: 10 degrees wanted
  const float turned = yaw(orbit->cameraRootTf) - yawBefore;
  EXPECT_GT(turned, 5.f);
  EXPECT_LE(turned, 10.f + 1e-3f);
  EXPECT_GT((orbit->cameraTf->Position() - camBefore).Magnitude(), 0.5f);
  EXPECT_NEAR(AngleBetween(figure->Rotation(), figureBefore), 0, 1e-3f);
  // Pitch is held at its limit (30 degrees) however far the finger goes.
  drag(*free, 0, -1000);
  EXPECT_NEAR(orbit->targetEulerAngle.x, 30, 1e-3f);
  // A drag that begins on a button never turns the camera.
  auto* home = HomepageUI::instance;
  ASSERT_NE(home, nullptr);
  engine::Rect b = engine::ui::RectTransform::WorldRectOf(home->startBtn->gameObject());
  const Vector2 onButton{b.x + b.width / 2, b.y + b.height / 2};
  const Quaternion rootBefore = orbit->cameraRootTf->localRotation;
  drag(onButton, 200, 0);
  EXPECT_NEAR(AngleBetween(orbit->cameraRootTf->localRotation, rootBefore), 0, 1e-3f);
  // Switched off (a page covers the showroom), drags do nothing and the angles are held at 0.
  CmeraOrbit::IsFreeze = false;
  drag(*free, 50, 0);
  EXPECT_NEAR(AngleBetween(orbit->cameraRootTf->localRotation, rootBefore), 0, 1e-3f);
  EXPECT_NEAR(orbit->eulerAngle.Magnitude(), 0, 1e-4f);
  CmeraOrbit::IsFreeze = true;

  // The pages' presets: the equipment page puts the rig at its position at once, a helmet list
  // eases it to the upper-body position, its back to the equipment position, the photo page to
  // the photo position, and leaving the page puts it home at once.
  auto at = [&](engine::Transform* preset) {
    return (orbit->transform().Position() - preset->Position()).Magnitude() < 1e-3f &&
           AngleBetween(orbit->transform().Rotation(), preset->Rotation()) < 1e-2f;
  };
  UIManager::instance->ShowPage(UIPageType::Equip, true);
  loop.RunFrames(2);
  auto* equip = UIManager::instance->GetPage(UIPageType::Equip)->GetComponent<EquipUI>();
  ASSERT_NE(equip, nullptr);
  EXPECT_TRUE(at(orbit->equipPos));
  equip->ShowDetail(api::EquipType::helmet);
  loop.RunFor(0.3);
  EXPECT_FALSE(at(orbit->equipPos));
  EXPECT_FALSE(at(orbit->equipUpperBodyPos));  // on its way
  loop.RunFor(0.4);
  EXPECT_TRUE(at(orbit->equipUpperBodyPos));
  equip->ShowDetail(api::EquipType::bicycle);
  loop.RunFor(0.7);
  EXPECT_TRUE(at(orbit->equipWholeBodyPos));
  equip->detail->backBtn->onClick.Invoke();
  loop.RunFor(0.7);
  EXPECT_TRUE(at(orbit->equipPos));
  equip->ShowPhotos();
  loop.RunFor(0.7);
  EXPECT_TRUE(at(orbit->equipTakePhotoPos));
  equip->Back();
  EXPECT_TRUE(at(orbit->indexScenePos));
  EXPECT_TRUE(CmeraOrbit::IsFreeze);
}

}  // namespace
}  // namespace quorin::app
