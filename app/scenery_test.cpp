// The fixture world's scenery in a free ride on the local services: the aeroplane flies its
// circuit, the beacons blink, the sky object stands before the ride's camera, the advert boards
// stay up outside a partner event's race, the land blocks and the streamed blocks are loaded
// and freed around the rider as the rider goes round the loop, and a road mesh takes its
// surface material from the catalogue once the road-feel table names one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <sstream>

#include "app/AppRide.h"
#include "app/AppScenery.h"
#include "app/RideScript.h"
#include "engine/ui/Image.h"
#include "shell/LoadingUI.h"
#include "app/SignedInRider.h"
#include "devices/control/RoadFeelManager.h"
#include "engine/AppConfig.h"
#include "engine/Log.h"
#include "engine/ParticleSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/WorldMaterial.h"
#include "events/store/EventManager.h"
#include "local/FixtureScenery.h"
#include "local/LocalServices.h"
#include "ride/bike/FixRouteControl.h"
#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "ride/hud/scene/CameraGroupInit.h"
#include "ride/hud/scene/InertiaCameraSwitcher.h"
#include "ride/hud/scene/MBikeStyle.h"
#include "services/QualityApplier.h"
#include "ride/hud/scene/WorldScenery.h"
#include "ride/world/SceneShift.h"
#include "shell/GameController.h"
#include "testing/TempDataDir.h"

namespace quorin::app {
namespace {

using engine::Vector3;

class SceneryAppTest : public testing::DataDirTest {
 protected:
  void SetUp() override {
    DataDirTest::SetUp();
    engine::AppConfig::Set("system_memory_mb", "4096");  // land blocks stream from 1500 MB on
  }
  void TearDown() override {
    engine::AppConfig::Set("system_memory_mb", "0");
    DataDirTest::TearDown();
  }
};

TEST_F(SceneryAppTest, TheFixtureWorldsSceneryLivesAndStreamsAroundTheRider) {
  LocalServices services;
  std::string error;
  ASSERT_TRUE(services.Start(&error)) << error;
  RideScriptOptions opt;
  ASSERT_TRUE(RideScript::Parse("signin; connect; freeride; start; ride 1.4; finish", &opt.actions, &error));
  opt.rider = {RiderStep{0, 400, 90, 150}};
  opt.printSeconds = false;
  opt.peers = false;

  WorldScenery* scenery = nullptr;
  std::set<int> planeTargets;
  Vector3 planeAfterPicture;
  bool pictured = false;
  bool planeMovedUnseen = false;
  int planeMovesSeen = 0;
  std::map<size_t, int> haloChanges;
  std::map<size_t, bool> haloLast;
  float lastLoadSize = 0;
  bool grewTo750 = false, skyPlaced = false, boardsUp = true, partnerTable = false, roadMaterial = false;
  std::set<int> landSeen, landFreed, blocksLoaded, blocksFreed;
  int landChecked = 0, blocksChecked = 0;
  std::map<int, bool> blockWasLoaded, farLoadedBefore;
  bool drawnAtPlaces = false, sponsorOnBoard = false, shadowByLevel = false;
  bool sweptAndDrawn = false, spraysScaled = false, flagsInPalette = false, ridersCulled = false;
  engine::Log::StartCapture();
  opt.eachSecond = [&](int second) {
    BikeManager* bm = RideComposition::current ? RideComposition::current->driver : nullptr;
    ASSERT_NE(bm, nullptr);
    if (!scenery) {
      ASSERT_NE(bm->bikeColl, nullptr);
      scenery = bm->bikeColl->GetComponentInChildren<WorldScenery>(true);
      ASSERT_NE(scenery, nullptr) << "the map's terrain carries the scenery";
      ASSERT_EQ(scenery->planes.size(), 1u);
      ASSERT_EQ(scenery->beacons.size(), 4u);
      ASSERT_NE(scenery->land, nullptr);
      ASSERT_EQ(SceneShift::instance->landM, scenery->land);
    }
    // The plane heads for each way point in turn, flown by the pictures made of it (one a
    // second here); the frames in between alone leave it where it is.
    engine::render::Camera* view = bm->cameraGroup->iCSwitch->cameraMain;
    const Vector3 before = scenery->planes[0]->target->Position();
    if (pictured && before != planeAfterPicture) planeMovedUnseen = true;
    std::vector<engine::render::WorldBox> picture;
    scenery->Boxes(*view, picture);
    planeAfterPicture = scenery->planes[0]->target->Position();
    if (pictured && planeAfterPicture != before) ++planeMovesSeen;
    pictured = true;
    planeTargets.insert(scenery->planes[0]->nextIdx);
    for (size_t i = 0; i < scenery->beacons.size(); ++i) {
      bool on = scenery->beacons[i]->gameObject()->GetComponent<Halo>()->enabled();
      if (haloLast.count(i) && haloLast[i] != on) ++haloChanges[i];
      haloLast[i] = on;
    }
    for (engine::GameObject* board : scenery->adverts->AdvertiseList_751) boardsUp &= board->activeInHierarchy();
    engine::render::Camera* camera = bm->cameraGroup->iCSwitch->cameraMain;
    // Shown again, the sky object stands 500 m ahead of the camera and 500 m above it.
    if (second == 30) {
      engine::GameObject* sky = scenery->sky->gameObject();
      sky->SetActive(false);
      sky->SetActive(true);
      const engine::Transform& c = camera->transform();
      Vector3 want = c.Position() + c.Forward() * 500 + (c.Rotation() * Vector3::Up()) * 500;
      skyPlaced = Vector3::Distance(sky->transform().Position(), want) < 0.01f &&
                  Vector3::Dot(sky->transform().Forward(), (c.Position() - want).Normalized()) > 0.999f;
    }
    // A partner event's race takes the boards down; other rides keep them.
    if (second == 31) {
      auto* gc = GameController::manager;
      EventManager* em = EventManager::Instance();
      ASSERT_TRUE(gc && em);
      const MatchType mode = gc->CurMatchType();
      const auto selected = em->selectedInfo;
      struct Case {
        MatchType mode;
        int from;
        bool partner;
      };
      partnerTable = true;
      for (Case c : {Case{MatchType::Match, 2, true}, Case{MatchType::Match, 1, false}, Case{MatchType::FreeRide, 2, false}}) {
        gc->CurMatchType(c.mode);
        em->selectedInfo = EventInfo{};
        em->selectedInfo->match_from = c.from;
        partnerTable &= PartnerMatchRide() == c.partner;
      }
      gc->CurMatchType(mode);
      em->selectedInfo = selected;
    }
    // The road-feel table names a material for road 1: its mesh, shown again, loads it.
    if (second == 32) {
      auto* gc = GameController::manager;
      gc->settingsInfo->graphQuality = 2;
      if (auto* feel = gc->Get<RoadFeelManager>()) feel->SetDic(false, std::vector<int>{3}, {1});
      scenery->roads[0]->gameObject()->SetActive(false);
      scenery->roads[0]->gameObject()->SetActive(true);
    }
    if (second >= 34 && !roadMaterial) roadMaterial = scenery->roads[0]->material == "gonglu_suishi_D.mat";
    // The 3D world stands the scenery at its own places: the plane where it flies, the boards
    // with the sponsor's roll picture, the billboard, flags, vanes and banner.
    if (second == 35) {
      std::vector<engine::render::WorldBox> boxes;
      scenery->Boxes(*camera, boxes);
      const Vector3 plane = scenery->planes[0]->target->Position();
      auto near = [&](Vector3 p, float r) {
        return std::any_of(boxes.begin(), boxes.end(), [&](const auto& b) { return Vector3::Distance(b.centre, p) < r; });
      };
      drawnAtPlaces = near(plane, 1) && near(scenery->billboards[0]->transform().Position(), 0.5f) &&
                      near(scenery->scrolling[0]->transform().Position(), 0.5f) &&
                      near(scenery->flags->flags[0]->transform().Position() + Vector3{0, 3, 0}, 0.5f) &&
                      scenery->turning.size() == 2;
      auto* roll = RideComposition::current->gameObject()->FindDeep("Ad_Roll");
      auto picture = roll ? roll->GetComponent<engine::MeshRenderer>()->sharedMaterial->GetTexture("_MainTex") : nullptr;
      sponsorOnBoard = picture && std::any_of(boxes.begin(), boxes.end(), [&](const auto& b) { return b.picture == picture; });
      // The sweep's three arms stand staggered in their arcs and are drawn where they point; the
      // fountain's jets took its scale once (the length of (0.7, 0.7, 0.7)); the flags wear the
      // palette's colours.
      if (scenery->sweeps.size() == 1 && scenery->sprays.size() == 1 && scenery->palette.m_colors.size() == 4) {
        const Rotation_HXS* sweep = scenery->sweeps[0];
        sweptAndDrawn = sweep->hasMove[0] && sweep->hasMove[1] && sweep->hasMove[2];
        for (const engine::Transform* arm : sweep->hxsTransforms) {
          const Vector3 f = arm->Forward();
          sweptAndDrawn &= near(arm->Position() + Vector3{f.x, 0, f.z}.Normalized() * 1.6f, 0.05f);
        }
        const float want = 0.7f * std::sqrt(3.0f);
        auto jets = scenery->sprays[0]->gameObject()->GetComponentsInChildren<engine::ParticleSystem>();
        spraysScaled = jets.size() == 3 && near(scenery->sprays[0]->transform().Position() + Vector3{0, 0.2f, 0}, 0.05f);
        for (const auto* jet : jets) spraysScaled &= jet->isPlaying() && std::fabs(jet->startSize - want) < 1e-4f;
        spraysScaled &= engine::Log::CapturedContains("change");
        flagsInPalette = true;
        for (size_t i = 0; i < scenery->flags->flags.size(); ++i) {
          auto* r = scenery->flags->flags[i]->GetComponent<engine::MeshRenderer>();
          flagsInPalette &= r->DrawnFloat("_B") == scenery->palette.m_colors[i].b;
        }
      }
      // The ride's camera leaves riders out beyond 1200 m along its view, other layers go on.
      ridersCulled = camera->layerCullDistances[static_cast<size_t>(engine::render::kRiderLayer)] == 1200 &&
                     camera->layerCullDistances[0] == 0;
      // The own bike's blob shadow follows the graphics level's record.
      auto* style = bm->primaryBike->gameObject()->GetComponent<MBikeStyle>();
      shadowByLevel = style && style->blobShadow && QualityApplier::Instance &&
                      style->blobShadow->enabled() == QualityApplier::Instance->GetQualityInfo().lowShadow;
    }
    // The land: the 5 x 5 window around the rider's block, blocks freed behind.
    const Vector3 at = bm->primaryBike->bikeController->target_pos;
    if (second >= 4) {
      auto [column, row] = scenery->land->BlockOf(at.x, at.z);
      std::set<int> now;
      for (auto& [key, block] : scenery->land->landDict) now.insert(key);
      for (int key : landSeen)
        if (!now.count(key)) landFreed.insert(key);
      for (int key : now) {
        landSeen.insert(key);
        const int c = key % kFixtureLandColumns, r = key / kFixtureLandColumns;
        // The window moves with the block the last land step (every 2 s) saw.
        EXPECT_LE(std::abs(c - column), 3) << "second " << second << " key " << key;
        EXPECT_LE(std::abs(r - row), 3) << "second " << second << " key " << key;
      }
      ++landChecked;
    }
    // The streamed blocks: the loader camera's load square grows to 750 m over 20 s; then a
    // block is up within 700 m of the camera along both axes and gone beyond 900 m.
    LoaderCamera* loader = bm->cameraGroup->iCSwitch->backPivot->gameObject()->GetComponent<LoaderCamera>();
    ASSERT_NE(loader, nullptr);
    EXPECT_GE(loader->loadSize + 1e-3f, lastLoadSize) << second;
    lastLoadSize = loader->loadSize;
    if (second >= 22) {
      grewTo750 |= std::fabs(loader->loadSize - 750) < 1e-3f;
      ASSERT_EQ(loader->thunks().size(), static_cast<size_t>(kFixtureStreamedCount * kFixtureStreamedCount));
      const Vector3 cam = loader->transform().Position() - SceneShift::Offset();
      for (size_t i = 0; i < loader->thunks().size(); ++i) {
        AddressableSceneLoader* b = loader->thunks()[i];
        const float dx = std::fabs(cam.x - b->center().x), dz = std::fabs(cam.z - b->center().z);
        const int id = static_cast<int>(i);
        if (b->loaded()) blocksLoaded.insert(id);
        if (blockWasLoaded[id] && !b->loaded()) blocksFreed.insert(id);
        blockWasLoaded[id] = b->loaded();
        // A block far away is gone by the frame after it arrived (a load that was under way
        // when the camera left ends after it).
        const bool farLoaded = (dx > 900 || dz > 900) && b->loaded();
        EXPECT_FALSE(farLoaded && farLoadedBefore[id]) << "block " << i << " second " << second;
        farLoadedBefore[id] = farLoaded;
        if (dx < 700 && dz < 700) {
          EXPECT_TRUE(b->loaded() || b->loading()) << "block " << i << " second " << second;
        }
        EXPECT_FALSE(b->failed) << "block " << i;
        EXPECT_EQ(b->loaded(), b->gameObject()->ChildCount() == 1) << "block " << i;
        ++blocksChecked;
      }
    }
  };
  std::ostringstream out;
  RideResult r = RideScript::Run(services, opt, out);
  ASSERT_TRUE(r.ok) << r.failedStep << ": " << r.error << "\n" << out.str();
  ASSERT_NE(scenery, nullptr);
  EXPECT_EQ(planeTargets.size(), 4u) << "the plane went round its circuit";
  EXPECT_FALSE(planeMovedUnseen) << "the plane moved with no picture made of it";
  EXPECT_GT(planeMovesSeen, 60);
  for (auto& [i, n] : haloChanges) EXPECT_GE(n, 20) << "beacon " << i;
  EXPECT_TRUE(skyPlaced);
  EXPECT_TRUE(boardsUp);
  EXPECT_TRUE(partnerTable);
  EXPECT_TRUE(roadMaterial);
  EXPECT_TRUE(drawnAtPlaces);
  EXPECT_TRUE(sponsorOnBoard);
  EXPECT_TRUE(shadowByLevel);
  EXPECT_TRUE(sweptAndDrawn);
  EXPECT_TRUE(spraysScaled);
  EXPECT_TRUE(flagsInPalette);
  EXPECT_TRUE(ridersCulled);
  // The scene's menu asset was logged, a line a menu.
  EXPECT_TRUE(engine::Log::CapturedContains("[Holders] Bike equip Bike Icons/Bike"));
  engine::Log::StopCapture();
  EXPECT_TRUE(grewTo750);
  EXPECT_GT(landChecked, 60);
  EXPECT_FALSE(landFreed.empty()) << "land blocks left behind are freed";
  EXPECT_GT(blocksChecked, 100);
  EXPECT_FALSE(blocksFreed.empty()) << "streamed blocks left behind are freed";
  EXPECT_GT(blocksLoaded.size(), blocksFreed.size());
}

// The running app's busy overlay shows its indicator's sprite animation in the indicator's
// image: the picture steps through the frames while the overlay is up.
TEST_F(SceneryAppTest, TheBusyOverlaysIndicatorTurnsInItsPicture) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.SignIn("signin"));
  LoadingUI* busy = GameController::manager ? GameController::manager->loadingUI : nullptr;
  ASSERT_TRUE(busy && busy->busyIndicator);
  auto* picture = busy->busyIndicator->GetComponent<engine::ui::Image>();
  ASSERT_NE(picture, nullptr);
  // The home page holds the overlay back for its first seconds.
  ASSERT_TRUE(engine::MainLoop::Get().RunUntil([&] { return !busy->ctrlByHP; }, 10));
  busy->ShowWithText("", 0);
  ASSERT_TRUE(busy->Visible());
  std::set<std::string> shown;
  for (int i = 0; i < 30; ++i) {
    engine::MainLoop::Get().RunFrame(1.0 / 30);
    if (picture->sprite.rfind("Busy/Spin_", 0) == 0) shown.insert(picture->sprite);
  }
  busy->Hide();
  EXPECT_EQ(shown.size(), static_cast<size_t>(LoadingUI::kBusyFrames));
}

}  // namespace
}  // namespace quorin::app
