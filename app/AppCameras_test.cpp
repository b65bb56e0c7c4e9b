// The ride's cameras in the app: a free ride on the local services switches every view by key
// and by the bar's camera button, and the pictures of the screen show each view.
#include <gtest/gtest.h>

#include "ride/hud/scene/SceneryMotion.h"
#include "ride/hud/scene/SceneryScripts.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <cstdlib>
#include <functional>
#include <map>
#include <sstream>

#include "app/AppDisplay.h"
#include "app/PodiumStage.h"
#include "local/LocalEvents.h"
#include "results/share/SceneRaceShow.h"
#include "events/raceday/MatchRankMan.h"
#include "events/raceday/MatchRankResult.h"
#include "devices/bridge/BLEBridge.h"
#include "foundation/InfoConfirmAlert.h"
#include "foundation/UtilTables.h"
#include "foundation/UtilColor.h"
#include "rewards/appearance/AppearanceUI.h"
#include "account/api/AccountApi.h"
#include "account/pages/MyInfoUI.h"
#include "account/pages/CreatePlayerUI.h"
#include "shell/GameController.h"
#include "app/AppRide.h"
#include "local/LocalServices.h"
#include "app/RideScript.h"
#include "app/SignedInRider.h"
#include "engine/image/Image.h"
#include "engine/media/ScreenCapture.h"
#include "engine/render/RenderTexture.h"
#include "engine/Physics.h"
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
#include "ride/hud/scene/MBikeStyle.h"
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
#include "engine/storage/Paths.h"
#include "local/LocalEquip.h"
#include "results/finish/GameResultUI.h"
#include "results/share/EcoShareUI.h"
#include "services/PermissionUtils.h"
#include <filesystem>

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
  // Signs in with the devices connected and the screen drawn, 40 frames on: the home page's
  // showroom has dressed its rider (30 frames after the page shows it).
  static void SignInAtHome(SignedInRider& rider, AppDisplay& pictures) {
    ASSERT_NO_FATAL_FAILURE(rider.Start());
    std::string error;
    ASSERT_TRUE(pictures.Start(DisplayOptions{}, false, &error)) << error;
    ASSERT_NO_FATAL_FAILURE(rider.Ride(rider.Script("signin; connect")));
    engine::MainLoop::Get().RunFrames(40);
  }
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

// Something the size of a bike that keeps a place by the own rider (set each frame by `place`).
class BikeInTheWay : public engine::Component {
 public:
  std::function<void(engine::Transform&)> place;
  void LateUpdate() override {
    if (place) place(transform());
  }
};

// The ride camera keeps out of what comes between it and the rider: a rider right behind the
// own one (in front of the camera) lifts the camera 0.4 m over some seconds, and once that
// rider is gone the camera settles back. The own bike's box never lifts it, and from the
// rider's eyes the check is off.
TEST_F(AppCamerasTest, TheRideCameraRisesOverARiderInItsWayAndSettlesBack) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  struct Seen {
    float aloneY = -1, liftedY = -1, settledY = -1, eyesY = -1;
    float liftedOverRig = -1;
    bool ownBox = false, zoneOn = false, zoneOffAtEyes = false;
  } seen;
  std::shared_ptr<engine::GameObject> other;
  auto cameraOf = [] { return RideComposition::current->driver->cameraGroup->iCSwitch->cameraMain; };
  auto zoneOf = [&] { return cameraOf()->gameObject()->GetComponent<engine::SphereCollider>(); };
  RideScriptOptions opt = rider.Script("signin; connect; freeride; start; ride 0.8; finish", kAlone);
  opt.eachSecond = [&](int second) {
    BikeManager* bm = RideComposition::current ? RideComposition::current->driver : nullptr;
    ASSERT_TRUE(bm && bm->primaryBike && bm->cameraGroup);
    MBike* me = bm->primaryBike;
    engine::render::Camera* cam = cameraOf();
    const float y = cam->transform().localPosition().y;
    auto makeOther = [&](std::function<void(engine::Transform&)> place) {
      other = engine::GameObject::Create("BikeInTheWay");
      auto* body = other->AddComponent<engine::BoxCollider>();
      body->SetCenter({0, MBike::kBodyHeight / 2, 0});
      body->SetSize({MBike::kBodyWidth, MBike::kBodyHeight, 1.8f});
      auto* follow = other->AddComponent<BikeInTheWay>();
      follow->place = std::move(place);
      follow->LateUpdate();
    };
    switch (second) {
      case 5:
        seen.aloneY = y;
        seen.ownBox = me->gameObject()->GetComponent<engine::BoxCollider>() != nullptr;
        seen.zoneOn = zoneOf() && zoneOf()->isTrigger() && zoneOf()->IsActiveAndEnabled();
        // Another rider 2 m behind the own one, in the camera's way.
        makeOther([me](engine::Transform& t) {
          t.SetPosition(me->transform().Position() - me->transform().Forward() * 2.0f);
          t.SetRotation(me->transform().Rotation());
        });
        break;
      case 20:
        seen.liftedY = y;
        seen.liftedOverRig = cam->transform().Position().y - bm->cameraGroup->iCSwitch->transform().Position().y;
        engine::GameObject::Destroy(other.get());
        other.reset();
        break;
      case 35:
        seen.settledY = y;
        engine::ui::Input::PressKey(engine::ui::KeyCode::Alpha5);  // through the rider's eyes
        break;
      case 37:
        seen.zoneOffAtEyes = bm->cameraSwitcher->curCamera == 4 && zoneOf() && !zoneOf()->enabled();
        // Right at the rider's eyes: the camera stays where the view puts it.
        makeOther([cam](engine::Transform& t) { t.SetPosition(cam->transform().Position() - engine::Vector3{0, 1, 0}); });
        break;
      case 45:
        seen.eyesY = y;
        engine::GameObject::Destroy(other.get());
        other.reset();
        break;
      default:
        break;
    }
  };
  ASSERT_NO_FATAL_FAILURE(rider.Ride(opt));
  EXPECT_TRUE(seen.ownBox);
  EXPECT_TRUE(seen.zoneOn);
  EXPECT_NEAR(seen.aloneY, 0, 1e-4f);  // riding alone: the own bike is not in the way
  EXPECT_GT(seen.liftedY, 0.3f);
  EXPECT_LE(seen.liftedY, 0.4f + 1e-4f);
  EXPECT_NEAR(seen.liftedOverRig, seen.liftedY, 0.05f);
  EXPECT_LT(seen.settledY, 0.1f);
  EXPECT_TRUE(seen.zoneOffAtEyes);
  EXPECT_LT(seen.eyesY, 0.1f);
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
  // The road's grey pixels left of the rider's marker, above the live-data panels at the bottom.
  auto roadUnderTheRider = [] {
    engine::Image img = engine::ScreenCapture::CaptureScreenshotAsImage();
    int pixels = 0;
    for (int y = 700; y < 772; y += 4)
      for (int x = 560; x < 860; x += 4) {
        engine::Color32 c = img.GetPixel(x, y);
        pixels += c.r > 70 && c.r < 95 && std::abs(c.r - c.b) < 8 && std::abs(c.r - c.g) < 8;
      }
    return pixels;
  };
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
          float dx = marker->CurrentPos().x - map.x, dz = marker->CurrentPos().z - map.z;
          worstMarker = std::max(worstMarker, std::sqrt(dx * dx + dz * dz));
          ++markersChecked;
        }
    if (second == 200) {
      // The roads are drawn where the shifted bikes ride.
      shiftsAtPicture = shift->shifts;
      roadPixels = roadUnderTheRider();
    }
  };
  // A frame drawn between a shift's check and its application (the check comes after the frame's
  // updates, the shift in the next frame's): the road still lies under the rider.
  int pendingPictures = 0, worstPendingRoad = 1 << 30;
  const int hook = engine::MainLoop::Get().AddFrameHook([&] {
    SceneShift* shift = SceneShift::instance;
    if (!shift || !shift->shouldOffset || pendingPictures >= 3 || shift->shifts < 1) return;
    ++pendingPictures;
    worstPendingRoad = std::min(worstPendingRoad, roadUnderTheRider());
  });
  ASSERT_NO_FATAL_FAILURE(rider.Ride(opt));
  engine::MainLoop::Get().RemoveFrameHook(hook);
  EXPECT_GT(pendingPictures, 0);
  EXPECT_GT(worstPendingRoad, 18 * 75 / 2) << "the roads are drawn where the world stands while a shift waits";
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
  const Quaternion rootBefore = orbit->cameraRootTf->localRotation();
  drag(onButton, 200, 0);
  EXPECT_NEAR(AngleBetween(orbit->cameraRootTf->localRotation(), rootBefore), 0, 1e-3f);
  // Switched off (a page covers the showroom), drags do nothing and the angles are held at 0.
  CmeraOrbit::IsFreeze = false;
  drag(*free, 50, 0);
  EXPECT_NEAR(AngleBetween(orbit->cameraRootTf->localRotation(), rootBefore), 0, 1e-3f);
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

// How much a drawn colour is of `want`'s hue in any light: its channels in the same proportions
// (the 3D world shades the model, so the values differ), not a grey.
bool OfHue(engine::Color32 c, engine::Color want) {
  float hi = std::max({c.r, c.g, c.b}) / 255.0f, lo = std::min({c.r, c.g, c.b}) / 255.0f;
  float wantHi = std::max({want.r, want.g, want.b});
  if (hi < 0.12f || hi - lo < 0.3f * hi || wantHi <= 0) return false;
  const float got[3] = {c.r / 255.0f / hi, c.g / 255.0f / hi, c.b / 255.0f / hi};
  const float ask[3] = {want.r / wantHi, want.g / wantHi, want.b / wantHi};
  for (int i = 0; i < 3; ++i)
    if (std::fabs(got[i] - ask[i]) > 0.18f) return false;
  return true;
}

// Where a point of the figure lands in a shot: `camera` draws its picture into `view` (the
// view's rectangle, y up, in the 1920 x 1080 layout), the shot is of the whole screen.
engine::Vector2 InShot(const engine::render::Camera& camera, Vector3 world, engine::Rect view, const engine::Image& shot) {
  const float sx = static_cast<float>(shot.width()) / 1920, sy = static_cast<float>(shot.height()) / 1080;
  const engine::Rect picture{0, 0, static_cast<float>(camera.targetTexture->width()),
                             static_cast<float>(camera.targetTexture->height())};
  engine::Vector2 at;
  if (!camera.WorldToScreen(world, picture, &at)) return {-1, -1};
  return {(view.x + at.x / picture.width * view.width) * sx,
          (1080 - view.y - view.height + at.y / picture.height * view.height) * sy};
}

// The pixels of `want`'s hue within `reach` of a point of an image.
int HuePixels(const engine::Image& img, engine::Vector2 at, int reach, engine::Color want) {
  const int cx = static_cast<int>(at.x), cy = static_cast<int>(at.y);
  int n = 0;
  for (int y = std::max(0, cy - reach); y < std::min(img.height(), cy + reach); ++y)
    for (int x = std::max(0, cx - reach); x < std::min(img.width(), cx + reach); ++x) n += OfHue(img.GetPixel(x, y), want);
  return n;
}

// The rider's four worn pieces with this jersey.
void WearJersey(const std::string& rid) {
  auto& worn = GameController::manager->userInfo.equipmentDict;
  worn["bicycle"] = {"B10001", "E10001"};
  worn["jerseys"] = {rid, rid};
  worn["helmet"] = {"H10001", "H10001"};
  worn["glasses"] = {"G10001", "G10001"};
}

// The jersey a figure's dresser has put on ("" none yet).
std::string JerseyOn(MBikeStyle* style) {
  AccessoryChanger* jersey = style ? style->GetAccessory("jerseys") : nullptr;
  return jersey ? jersey->rid : "";
}

TEST_F(AppCamerasTest, TheHomePageShowsTheDressedRiderWhomADragOnTheShowroomTurns) {
  SignedInRider rider;
  AppDisplay pictures;
  ASSERT_NO_FATAL_FAILURE(SignInAtHome(rider, pictures));
  auto& loop = engine::MainLoop::Get();
  auto* home = HomepageUI::instance;
  ASSERT_NE(home, nullptr);
  ASSERT_NE(home->showroomView, nullptr);
  ASSERT_TRUE(home->showroomView->gameObject()->activeInHierarchy());
  ASSERT_NE(IndexPlayer::manager, nullptr);
  engine::render::Camera* cam = IndexPlayer::manager->selfCamera;
  ASSERT_NE(cam, nullptr);
  ASSERT_NE(cam->targetTexture, nullptr) << "the showroom camera draws into the page's picture";
  ASSERT_NE(PlayerControl::targetTransform, nullptr) << "the showroom's rider is set up";
  ASSERT_NE(PlayerControl::player, nullptr);
  // The rider's profile names the club jersey and the helmet among the worn pieces; the home
  // page's refresh dresses the showroom's model with them.
  WearJersey("J10001");
  ASSERT_TRUE(HomepageUI::hooks.freshPlayerView);
  HomepageUI::hooks.freshPlayerView();
  ASSERT_TRUE(loop.RunUntil([] { return JerseyOn(PlayerControl::player) == "J10001"; }, 30)) << "the jersey was not put on";
  const engine::Color want = AppDisplay::EquipmentColour("J10001");

  // The showroom's picture in the shot: the view's rectangle (y up) as pixels (y down).
  engine::Image shot = engine::ScreenCapture::CaptureScreenshotAsImage();
  ASSERT_GT(shot.width(), 0);
  const float sx = static_cast<float>(shot.width()) / 1920, sy = static_cast<float>(shot.height()) / 1080;
  const engine::Rect view = engine::ui::RectTransform::WorldRectOf(home->showroomView->gameObject());
  const int x0 = static_cast<int>(view.x * sx), x1 = static_cast<int>((view.x + view.width) * sx);
  const int y0 = static_cast<int>((1080 - view.y - view.height) * sy), y1 = static_cast<int>((1080 - view.y) * sy);
  // The rider's torso where the camera sees it, in the jersey's colour.
  engine::Vector2 torso;
  const engine::Rect picture{0, 0, static_cast<float>(cam->targetTexture->width()),
                             static_cast<float>(cam->targetTexture->height())};
  ASSERT_TRUE(cam->WorldToScreen(PlayerControl::targetTransform->Position() + Vector3{0, 1.1f, 0}, picture, &torso));
  // The view shows the part of the picture its uv rectangle names (the half around the rider).
  const engine::Rect uv = home->showroomView->uvRect;
  const int tx = x0 + static_cast<int>((torso.x / picture.width - uv.x) / uv.width * static_cast<float>(x1 - x0));
  const int ty = y0 + static_cast<int>(torso.y / picture.height * static_cast<float>(y1 - y0));
  // The rider stands in the middle half of the view, not cut by its edge.
  EXPECT_NEAR(tx, (x0 + x1) / 2, (x1 - x0) / 4) << "the rider's torso across the view";
  auto jerseyPixels = [&](const engine::Image& img, int cx, int cy, int reach) {
    int n = 0;
    for (int y = std::max(0, cy - reach); y < std::min(img.height(), cy + reach); ++y)
      for (int x = std::max(0, cx - reach); x < std::min(img.width(), cx + reach); ++x) n += OfHue(img.GetPixel(x, y), want);
    return n;
  };
  EXPECT_GT(jerseyPixels(shot, tx, ty, static_cast<int>(20 * sx)), static_cast<int>(40 * sx * sy))
      << "the jersey at the torso's place (" << tx << ", " << ty << ")";
  // Nowhere else in the picture: the backdrop and floor well away from the rider are not of it.
  int away = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (std::hypot(float(x - tx), float(y - ty)) > 120 * sx && OfHue(shot.GetPixel(x, y), want)) ++away;
  EXPECT_LT(away, 10) << "jersey-coloured pixels away from the rider";

  // Nothing moves: the picture is not drawn again.
  const int renders = cam->targetTexture->renders();
  loop.RunFrames(5);
  engine::Image still = engine::ScreenCapture::CaptureScreenshotAsImage();
  EXPECT_EQ(cam->targetTexture->renders(), renders);

  // A drag of 10 pixels to the right on the showroom's right half, through the app's input as
  // the window passes it on, turns the rider by -15 degrees: the model's pixels change, the
  // rest of the page does not (the camera's orbit leaves a drag that began on the picture alone).
  const float before = std::atan2((PlayerControl::targetTransform->Rotation() * Vector3::Forward()).x,
                                  (PlayerControl::targetTransform->Rotation() * Vector3::Forward()).z);
  const Quaternion rootBefore = CmeraOrbit::manager->cameraRootTf->localRotation();
  const Vector2 at{std::max(view.x + view.width * 0.75f, 1000.0f), view.y + view.height / 2};
  ASSERT_LT(at.x, view.x + view.width - 12);
  engine::ui::EventSystem::PointerDown(at);
  loop.RunFrames(1);
  engine::ui::EventSystem::PointerHeldMove({at.x + 10, at.y});
  loop.RunFrames(1);
  engine::ui::EventSystem::PointerUp({at.x + 10, at.y});
  loop.RunFrames(1);
  const Vector3 f = PlayerControl::targetTransform->Rotation() * Vector3::Forward();
  EXPECT_NEAR((std::atan2(f.x, f.z) - before) * engine::kRad2Deg, -15, 1e-2f);
  EXPECT_NEAR(AngleBetween(CmeraOrbit::manager->cameraRootTf->localRotation(), rootBefore), 0, 1e-3f);
  engine::Image turned = engine::ScreenCapture::CaptureScreenshotAsImage();
  EXPECT_GT(cam->targetTexture->renders(), renders);
  // The broadcast ticker moves by itself.
  const engine::Rect ticker = engine::ui::RectTransform::WorldRectOf(home->broadcastPanel);
  auto inTicker = [&](int x, int y) {
    return x >= ticker.x * sx && x < (ticker.x + ticker.width) * sx && y >= (1080 - ticker.y - ticker.height) * sy &&
           y < (1080 - ticker.y) * sy;
  };
  int changedIn = 0, changedOut = 0;
  engine::Rect out{1e9f, 1e9f, -1e9f, -1e9f};  // where outside it changed: left, top, right, bottom
  for (int y = 0; y < turned.height(); ++y)
    for (int x = 0; x < turned.width(); ++x) {
      engine::Color32 a = still.GetPixel(x, y), b = turned.GetPixel(x, y);
      if ((a.r == b.r && a.g == b.g && a.b == b.b) || inTicker(x, y)) continue;
      bool in = x >= x0 && x < x1 && y >= y0 && y < y1;
      ++(in ? changedIn : changedOut);
      if (!in) out = {std::min(out.x, float(x)), std::min(out.y, float(y)), std::max(out.width, float(x)), std::max(out.height, float(y))};
    }
  EXPECT_GT(changedIn, static_cast<int>(200 * sx * sy)) << "the turned model";
  EXPECT_EQ(changedOut, 0) << "only the showroom's picture changes; outside it from (" << out.x << ", " << out.y
                           << ") to (" << out.width << ", " << out.height << ")";

  // A drag over the free area of the page orbits the camera: the picture is drawn anew.
  std::optional<Vector2> free;
  for (float y = 980; y > 100 && !free; y -= 40)
    for (float x = 1800; x > 120 && !free; x -= 40)
      if (!engine::ui::EventSystem::Raycast({x, y})) free = Vector2{x, y};
  ASSERT_TRUE(free) << "the home page covers the whole screen";
  const int turnedRenders = cam->targetTexture->renders();
  engine::ui::Input::TouchBegan(0, *free);
  loop.RunFrames(1);
  engine::ui::Input::TouchMoved(0, {free->x + 50, free->y});
  loop.RunFrames(20);
  engine::ui::Input::TouchEnded(0, {free->x + 50, free->y});
  loop.RunFrames(1);
  engine::ScreenCapture::CaptureScreenshotAsImage();
  EXPECT_GT(CmeraOrbit::manager->eulerAngle.Magnitude(), 1.0f);
  EXPECT_GT(cam->targetTexture->renders(), turnedRenders);

  // A page that covers the home view (the equipment page) switches the orbit off: its angles are
  // held at 0 whatever the finger does, and the camera (now drawing the equipment page's
  // picture) draws nothing anew while the finger moves.
  ASSERT_TRUE(engine::ui::EventSystem::Click(home->equipBtn->gameObject()))
      << engine::ui::EventSystem::WhyNotClickable(home->equipBtn->gameObject());
  loop.RunFrames(5);
  EXPECT_FALSE(CmeraOrbit::IsFreeze);
  EXPECT_FALSE(home->showroomView->gameObject()->activeInHierarchy());
  engine::ScreenCapture::CaptureScreenshotAsImage();
  ASSERT_NE(EquipUI::instance, nullptr);
  EXPECT_EQ(cam->targetTexture->name, EquipUI::instance->showroomView->texture);
  const int coveredRenders = cam->targetTexture->renders();
  const Quaternion rootCovered = CmeraOrbit::manager->cameraRootTf->localRotation();
  engine::ui::Input::TouchBegan(0, {1800, 900});
  loop.RunFrames(1);
  engine::ui::Input::TouchMoved(0, {1850, 900});
  loop.RunFrames(20);
  engine::ui::Input::TouchEnded(0, {1850, 900});
  loop.RunFrames(1);
  engine::ScreenCapture::CaptureScreenshotAsImage();
  EXPECT_NEAR(AngleBetween(CmeraOrbit::manager->cameraRootTf->localRotation(), rootCovered), 0, 1e-3f);
  EXPECT_NEAR(CmeraOrbit::manager->eulerAngle.Magnitude(), 0, 1e-4f);
  EXPECT_EQ(cam->targetTexture->renders(), coveredRenders);
}

// The new rider's form stands beside the showroom rider, who wears the starter set of the sex
// shown and takes the skin colour and the bike the rider picks under the form at once; the
// rider's own page shows the rider beside the details.
TEST_F(AppCamerasTest, TheCreationFormShowsTheShowroomRiderInTheChosenSkinBikeAndStarterSet) {
  SignedInRider rider;
  AppDisplay pictures;
  ASSERT_NO_FATAL_FAILURE(SignInAtHome(rider, pictures));
  auto& loop = engine::MainLoop::Get();
  rider.services.Accounts().EditProfile(LocalServices::kRiderAccount, [](auto& p) {
    p.realName = p.idCard = "name";
    p.completeStep = 1;
  });
  bool refreshed = false;
  AccountApi::GetUserInfo([&] { refreshed = true; });
  ASSERT_TRUE(loop.RunUntil([&] { return refreshed; }, 10));
  const int sex = GameController::manager->userInfo.sex;
  UIManager::instance->ShowPage(UIPageType::CreatePlayer);
  loop.RunFrames(3);
  auto* go = UIManager::instance->GetPage(UIPageType::CreatePlayer);
  ASSERT_TRUE(go && go->activeInHierarchy());
  auto* page = go->GetComponent<CreatePlayerUI>();
  ASSERT_TRUE(page && engine::ui::EventSystem::Click(page->tipsGoBtn->gameObject()));
  // The starter set of the sex shown.
  const std::string starter = sex != 0 ? "RM_C_BASIC01" : "RF_C_BASIC01";
  EXPECT_TRUE(loop.RunUntil([&] { return JerseyOn(PlayerControl::player) == starter; }, 10)) << JerseyOn(PlayerControl::player);
  auto* looks = go->GetComponentInChildren<AppearanceBikeUI>();
  ASSERT_TRUE(looks && looks->colorSelectItems.size() == 6);
  engine::render::Camera* cam = IndexPlayer::manager->selfCamera;
  // The pixels in the view beside the form that `match` takes, a few frames on.
  auto viewPixels = [&](const std::function<bool(engine::Color32)>& match) {
    loop.RunFrames(3);
    engine::Image shot = engine::ScreenCapture::CaptureScreenshotAsImage();
    const float sx = static_cast<float>(shot.width()) / 1920, sy = static_cast<float>(shot.height()) / 1080;
    const engine::Rect view = engine::ui::RectTransform::WorldRectOf(page->showroomView->gameObject());
    int n = 0;
    for (int y = static_cast<int>((1080 - view.y - view.height) * sy); y < static_cast<int>((1080 - view.y) * sy); ++y)
      for (int x = static_cast<int>(view.x * sx); x < static_cast<int>((view.x + view.width) * sx); ++x)
        n += match(shot.GetPixel(x, y));
    return n;
  };
  // Skin-coloured pixels (by their shade, which light leaves alone).
  auto skinPixels = [&](int skin) {
    const engine::Color want = Util::GetColorFromString(Util::skinColorsList[static_cast<size_t>(skin)]);
    return viewPixels([want](engine::Color32 c) {
      if (c.r < 40) return false;
      const float g = static_cast<float>(c.g) / c.r, b = static_cast<float>(c.b) / c.r;
      return std::fabs(g - want.g / want.r) < 0.06f && std::fabs(b - want.b / want.r) < 0.06f;
    });
  };
  ASSERT_EQ(cam->targetTexture->name, page->showroomView->texture);
  for (int pick : {0, 5}) {
    ASSERT_TRUE(engine::ui::EventSystem::Click(looks->colorSelectItems[static_cast<size_t>(pick)]->gameObject()));
    const int other = pick == 0 ? 5 : 0;
    EXPECT_GT(skinPixels(pick), 150) << "skin " << pick;
    EXPECT_LT(skinPixels(other), 30) << "skin " << other << " after choosing " << pick;
  }
  // The bike picked under the form is put on with its frame in its own colour: the red first
  // bike's frame shows only once it is picked, and goes when the blue third one is.
  ASSERT_EQ(looks->bikeSelectItems.size(), 3u);
  const engine::Color red = Util::GetColorFromString("#D8262C"), blue = Util::GetColorFromString("#1E88E5");
  auto framePixels = [&](engine::Color want) { return viewPixels([want](engine::Color32 c) { return OfHue(c, want); }); };
  auto frameIs = [&](engine::Color want) {
    return loop.RunUntil([&] {
      auto f = PlayerControl::player ? PlayerControl::player->FrameColour() : std::nullopt;
      return f && std::fabs(f->r - want.r) + std::fabs(f->g - want.g) + std::fabs(f->b - want.b) < 0.01f;
    }, 10);
  };
  const int redBefore = framePixels(red);
  ASSERT_TRUE(engine::ui::EventSystem::Click(looks->bikeSelectItems[0]->gameObject()));
  ASSERT_TRUE(frameIs(red)) << "the first bike's frame colour never reached the showroom rider";
  const int redPicked = framePixels(red);
  ASSERT_TRUE(engine::ui::EventSystem::Click(looks->bikeSelectItems[2]->gameObject()));
  ASSERT_TRUE(frameIs(blue)) << "the third bike's frame colour never reached the showroom rider";
  const int bluePicked = framePixels(blue), redAfter = framePixels(red);
  EXPECT_GT(redPicked, redBefore + 40);
  EXPECT_GT(bluePicked, 40);
  EXPECT_LT(redAfter, redPicked / 4);
  UIManager::instance->HidePage(UIPageType::CreatePlayer);
  // The rider's own page: the same rider beside the details, in the picture of its first tab.
  UIManager::instance->ShowPage(UIPageType::MyInfoUI);
  loop.RunFrames(5);
  auto* info = UIManager::instance->GetPage(UIPageType::MyInfoUI)->GetComponent<MyInfoUI>();
  ASSERT_TRUE(info && info->showroomView->gameObject()->activeInHierarchy());
  engine::ScreenCapture::CaptureScreenshotAsImage();
  EXPECT_EQ(cam->targetTexture->name, info->showroomView->texture);
}

// The finish page draws the rider model, whole body, into its picture left of the card, in the
// jersey the rider wears; the energy card and the music rows show the same picture.
TEST_F(AppCamerasTest, TheFinishCardShowsTheRiderModelInTheWornJersey) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  std::string error;
  AppDisplay pictures;
  ASSERT_TRUE(pictures.Start(DisplayOptions{}, false, &error)) << error;
  RideScriptOptions opt = rider.Script("signin; connect; freeride; start; ride 2; finish", true);
  bool dragged = false, blurredBehind = false, blurWhileRiding = true;
  float turnedBy = 0;
  int changed = 0, softened = 0;
  const std::string kJersey = LocalEquipFixture::kSprintJersey;
  opt.afterAction = [&](size_t index) {
    if (index == 3) WearJersey(kJersey);  // riding: the finish page dresses the model from the profile
    if (auto* cam = engine::render::Camera::Main(); index == 3 && cam)
      if (auto* blur = cam->gameObject()->GetComponent<GaussianBlurCtrl>()) blurWhileRiding = blur->enabled();
    return true;
  };
  int torso = -1, away = -1, cardShows = 0;
  std::string cardTexture, pictureName;
  opt.atResultPage = [&] {
    auto& loop = engine::MainLoop::Get();
    GameResultUI* page = GameResultUI::Current();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->player->activeInHierarchy()) << "no sponsor background: the rider shows";
    ASSERT_TRUE(loop.RunUntil([&] { return page->rendertexture && IndexPlayer::manager; }, 5)) << "the model loaded";
    IndexPlayer* figure = IndexPlayer::manager;
    const int sex = GameController::manager->userInfo.sex;
    ASSERT_LT(static_cast<size_t>(sex), figure->normalBikeWhole.size());
    MBikeStyle* style = figure->normalBikeWhole[sex]->GetComponent<MBikeStyle>();
    ASSERT_TRUE(loop.RunUntil([&] { return JerseyOn(style) == kJersey; }, 5)) << "the worn jersey was not put on";
    EXPECT_NEAR(figure->selfCamera->fieldOfView, 20, 1e-4f);
    EXPECT_EQ(page->rendertexture->width(), GameResultUI::kRiderPictureSize);
    engine::ScreenCapture::CaptureScreenshotAsImage();  // the camera draws before the frame
    engine::Image shot = engine::ScreenCapture::CaptureScreenshotAsImage();
    const engine::Rect view = engine::ui::RectTransform::WorldRectOf(page->player);
    const engine::Vector2 at =
        InShot(*figure->selfCamera, figure->bikeTransList[sex]->transform().Position() + Vector3{0, 1.1f, 0}, view, shot);
    const engine::Color want = AppDisplay::EquipmentColour(kJersey);
    const float s = static_cast<float>(shot.width()) / 1920;
    torso = HuePixels(shot, at, static_cast<int>(16 * s), want);
    // Away from the rider, over the rest of the page, the jersey's colour is nowhere.
    away = 0;
    for (int y = 0; y < shot.height(); y += 2)
      for (int x = 0; x < shot.width(); x += 2)
        if (std::hypot(x - at.x, y - at.y) > 150 * s && OfHue(shot.GetPixel(x, y), want)) ++away;
    // The energy card asks for the same picture.
    EcoShareUI* card = EcoShareUI::Create(page->gameObject());
    card->SetContent();
    loop.RunFrames(2);
    cardTexture = card->rawImage->texture;
    cardShows = card->rawImage->color.a > 0.99f;
    pictureName = page->rendertexture->name;
    // Behind the page (and its dimmer) the ride's world is blurred: drawn again without the
    // blur, the picture behind the page changes a little at many points.
    engine::render::Camera* rideCamera = engine::render::Camera::Main();
    auto* blur = rideCamera ? rideCamera->gameObject()->GetComponent<GaussianBlurCtrl>() : nullptr;
    ASSERT_NE(blur, nullptr);
    blurredBehind = blur->enabled();
    {
      engine::Image withBlur = engine::ScreenCapture::CaptureScreenshotAsImage();
      blur->SetEnabled(false);
      engine::ScreenCapture::CaptureScreenshotAsImage();
      engine::Image without = engine::ScreenCapture::CaptureScreenshotAsImage();
      blur->SetEnabled(true);
      for (int y = 0; y < withBlur.height(); y += 3)
        for (int x = 0; x < withBlur.width(); x += 3) {
          const engine::Color32 a = withBlur.GetPixel(x, y), b = without.GetPixel(x, y);
          softened += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 2;
        }
    }
    // A drag across the picture turns the camera round the rider: the rider is seen from
    // another side, so the picture changes where the jersey was.
    engine::GameObject* pivot = figure->selfCamera->gameObject()->parent();
    dragged = engine::ui::EventSystem::DragBy(page->player, {-120, 0});
    turnedBy = YawDegrees(pivot->transform().localRotation());
    loop.RunFrames(2);
    engine::ScreenCapture::CaptureScreenshotAsImage();
    engine::Image turned = engine::ScreenCapture::CaptureScreenshotAsImage();
    changed = 0;
    for (int y = -40; y <= 40; y += 4)
      for (int x = -40; x <= 40; x += 4) {
        const int px = static_cast<int>(at.x) + x, py = static_cast<int>(at.y) + y;
        if (px < 0 || py < 0 || px >= shot.width() || py >= shot.height()) continue;
        const engine::Color32 a = shot.GetPixel(px, py), b = turned.GetPixel(px, py);
        changed += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 60;
      }
  };
  ASSERT_NO_FATAL_FAILURE(rider.Ride(opt));
  EXPECT_GT(torso, 60) << "the jersey's colour at the rider's torso";
  EXPECT_LT(away, 10) << "jersey-coloured pixels away from the rider";
  EXPECT_EQ(cardTexture, pictureName);
  EXPECT_TRUE(cardShows);  EXPECT_FALSE(blurWhileRiding);
  EXPECT_TRUE(blurredBehind);
  EXPECT_GT(softened, 200) << "the world behind the finish page is blurred";
  EXPECT_TRUE(dragged) << "the drag reached the picture";
  EXPECT_NEAR(turnedBy, -60, 1);
  EXPECT_GT(changed, 20) << "the turned rider's picture";
}

// The equipment page stands the showroom rider behind its controls: a jersey chosen on its list
// dresses that rider at once, and the page's photo holds the rider in that jersey.
TEST_F(AppCamerasTest, TheEquipmentPageShowsTheRiderInTheChosenJerseyAndItsPhotoHoldsIt) {
  SignedInRider rider;
  AppDisplay pictures;
  ASSERT_NO_FATAL_FAILURE(SignInAtHome(rider, pictures));
  auto& loop = engine::MainLoop::Get();
  auto* home = HomepageUI::instance;
  ASSERT_NE(home, nullptr);
  ASSERT_TRUE(engine::ui::EventSystem::Click(home->equipBtn->gameObject()));
  EquipUI* page = nullptr;
  ASSERT_TRUE(loop.RunUntil([&] { return (page = EquipUI::instance) && page->gameObject()->activeInHierarchy(); }, 5));
  ASSERT_TRUE(loop.RunUntilFrozen([&] { return page->btns->equipCountText[1]->text == "2"; }, 10)) << "the catalogue";
  ASSERT_TRUE(page->btns->equipTypeBtns[static_cast<int>(api::EquipType::jerseys)]->Click());
  EquipList* list = page->detail->list;
  auto row = [&](const std::string& eid) {
    for (auto* r : list->rows)
      if (r->info.eid == eid) return r;
    return static_cast<EquipSelectItem*>(nullptr);
  };
  ASSERT_NE(row(LocalEquipFixture::kJersey), nullptr);
  ASSERT_NE(row(LocalEquipFixture::kSprintJersey), nullptr);
  engine::render::Camera* cam = IndexPlayer::manager->selfCamera;
  MBikeStyle* style = PlayerControl::player;
  ASSERT_NE(style, nullptr);
  // What the page shows of the rider's torso once `eid` is chosen on the list.
  auto choose = [&](const std::string& eid, engine::Color want, engine::Vector2* at) {
    row(eid)->Tap();
    EXPECT_TRUE(loop.RunUntil([&] { return JerseyOn(style) == eid; }, 5)) << eid;
    loop.RunFor(0.6);  // the orbit's move to the detail view's position
    engine::ScreenCapture::CaptureScreenshotAsImage();
    engine::Image shot = engine::ScreenCapture::CaptureScreenshotAsImage();
    EXPECT_EQ(cam->targetTexture ? cam->targetTexture->name : "", page->showroomView->texture);
    *at = InShot(*cam, PlayerControl::targetTransform->Position() + Vector3{0, 1.1f, 0},
                 engine::ui::RectTransform::WorldRectOf(page->showroomView->gameObject()), shot);
    return HuePixels(shot, *at, static_cast<int>(20.0f * static_cast<float>(shot.width()) / 1920), want);
  };
  const engine::Color club = AppDisplay::EquipmentColour("J10001"), sprint = AppDisplay::EquipmentColour("J20001");
  ASSERT_FALSE(OfHue(engine::Color32{static_cast<uint8_t>(club.r * 255), static_cast<uint8_t>(club.g * 255),
                                     static_cast<uint8_t>(club.b * 255), 255},
                     sprint))
      << "the two jerseys' colours tell apart";
  engine::Vector2 at;
  EXPECT_GT(choose(LocalEquipFixture::kJersey, club, &at), 80) << "the club jersey at (" << at.x << ", " << at.y << ")";
  EXPECT_GT(choose(LocalEquipFixture::kSprintJersey, sprint, &at), 80) << "the sprint jersey at (" << at.x << ", " << at.y << ")";
  EXPECT_LT(choose(LocalEquipFixture::kSprintJersey, club, &at), 10) << "the club jersey is off";

  // The photo view frames the same rider; the saved picture holds the sprint jersey.
  ASSERT_TRUE(page->detail->photoBtn->Click());
  TakePhotosUI* photos = page->photos;
  loop.RunFor(0.7);  // the orbit's move to the photo position
  ASSERT_TRUE(photos->photoBtn->Click());
  auto* alert = GameController::manager->infoConfirmAlert;
  ASSERT_TRUE(loop.RunUntil([&] { return alert->IsShown(); }, 5));
  ASSERT_TRUE(alert->confirmBtn->Click());
  ASSERT_TRUE(loop.RunUntilFrozen([&] { return photos->preview->activeSelf(); }, 5));
  auto file = std::filesystem::path(engine::Paths::PersistentDataPath()) / "Gallery" / PermissionUtils::kAlbum /
              photos->lastFileName;
  engine::Image saved;
  ASSERT_EQ(engine::Image::LoadFile(file.string(), saved), engine::ImageError::None) << file;
  const engine::Vector2 torso = InShot(*cam, PlayerControl::targetTransform->Position() + Vector3{0, 1.1f, 0},
                                       engine::ui::RectTransform::WorldRectOf(page->showroomView->gameObject()), saved);
  const int reach = static_cast<int>(20.0f * static_cast<float>(saved.width()) / 1920);
  EXPECT_GT(HuePixels(saved, torso, reach, sprint), 80) << "the sprint jersey in the photo at (" << torso.x << ", " << torso.y << ")";
  EXPECT_LT(HuePixels(saved, torso, reach, club), 10);
}


// After the race the podium fills the race display: its numbered steps with the first three of
// the results standing on them (the own rider in its orange on its place's step), the ride's figures
// hidden beneath it; closing the podium brings them back.
TEST_F(AppCamerasTest, ThePodiumShowsTheFirstThreeOnItsStepsInTheRaceDisplay) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  std::string error;
  AppDisplay pictures;
  ASSERT_TRUE(pictures.Start(DisplayOptions{}, false, &error)) << error;
  LocalEventFixture::SetFinishers(
      R"([{"uid":2001,"username":"Rider 2001","score":230.0,"key":"k2001","distance":2000,"rank":1,"header":"a2001"}])");
  RideScriptOptions opt = rider.Script("signin; connect; race; ride 8; finish", kAlone);
  int gold = -1, own = -1, ownAway = -1, ownPlace = -1;
  bool figuresHidden = false, figuresBack = false, viewGone = false;
  bool probed = false;
  opt.eachSecond = [&](int) {
    if (auto* gc = GameController::manager) gc->isGaoguang = true;  // the full display: the podium
    engine::GameObject* podium = engine::GameObject::FindObject("Podium");
    PodiumStage* stage = podium ? podium->GetComponent<PodiumStage>() : nullptr;
    if (probed || !stage || !stage->view() || !stage->view()->gameObject()->activeInHierarchy()) return;
    // The race's rank list opens over the podium at the finish; the rider closes it.
    if (MatchRankResult* ranks = MatchRankResult::instance; ranks && ranks->rankBgObj->activeInHierarchy()) {
      ranks->closeButton->Click();
      return;
    }
    probed = true;
    engine::GameObject* bottom = GameUIControl::instance->eventMatchUI->Find("BottomObj");
    figuresHidden = bottom && !bottom->activeInHierarchy();
    engine::ScreenCapture::CaptureScreenshotAsImage();  // the camera draws before the frame
    engine::Image shot = engine::ScreenCapture::CaptureScreenshotAsImage();
    const engine::Rect screen{0, 0, 1920, 1080};
    const Vector3 at = podium->transform().Position();
    const float s = static_cast<float>(shot.width()) / 1920;
    // The first step's face carries its gold "1"; the third step's rider is the own one.
    gold = HuePixels(shot, InShot(*stage->camera(), SceneRaceShow::StepTop(at, 0) + Vector3{0, -0.55f, -0.72f}, screen, shot),
                     static_cast<int>(40 * s), {0.95f, 0.74f, 0.18f, 1});
    // The own rider's step is its place in the race's results.
    int place = 0;
    for (const MatchRankInfo& r : MatchRankMan::Instance()->rows)
      if (r.id == GameController::manager->userInfo.id) ownPlace = place;
      else ++place;
    ASSERT_GE(ownPlace, 1);
    ASSERT_LE(ownPlace, 2);
    auto torso = [&](int step) {
      const Vector2 p = InShot(*stage->camera(), SceneRaceShow::StepTop(at, step) + Vector3{0, 1.1f, 0}, screen, shot);
      return HuePixels(shot, p, static_cast<int>(40 * s), {1.0f, 0.408f, 0.286f, 1});
    };
    own = torso(ownPlace);
    ownAway = torso(0);
    GameController::manager->tinyMsgHub.Publish(ClosePodiumView{});
    engine::MainLoop::Get().RunFrames(2);
    figuresBack = bottom && bottom->activeInHierarchy();
    viewGone = !stage->view()->gameObject()->activeInHierarchy();
  };
  ASSERT_NO_FATAL_FAILURE(rider.Ride(opt));
  LocalEventFixture::ClearRaceDay();
  ASSERT_TRUE(probed) << "the podium never showed";
  EXPECT_TRUE(figuresHidden) << "the ride's figures show beneath the podium";
  EXPECT_GT(gold, 40) << "the first step's gold number";
  EXPECT_GT(own, 60) << "the own rider on step " << ownPlace + 1;
  EXPECT_LT(ownAway, 10) << "the own rider's orange on the first step";
  EXPECT_TRUE(figuresBack);
  EXPECT_TRUE(viewGone);
}

}  // namespace
}  // namespace quorin::app
