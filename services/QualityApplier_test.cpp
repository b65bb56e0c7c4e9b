/*
 * Starts the real root and checks what a graphics level leaves in the engine settings. Levels
 * arrive by three routes: the stored settings at start, the root's setting, and direct calls on
 * the applier. The expected numbers follow from the level table, the memory size, the active scene
 * and the ride mode, which the tests vary.
 */
#include "services/QualityApplier.h"

#include <gtest/gtest.h>

#include "engine/AppConfig.h"
#include "engine/QualitySettings.h"
#include "engine/Scene.h"
#include "engine/storage/KeyValueStore.h"
#include "shell/GameController.h"
#include "shell/Resources.h"
#include "shell/ShellScenes.h"
#include "shell/SystemSettingsInfo.h"
#include "engine/render/Terrain.h"
#include "services/SetQuality.h"
#include "services/ShellServices.h"
#include "shell/GameQualitySetting.h"
#include "shell/UserDeviceMan.h"
#include "testing/TempDataDir.h"

namespace quorin {
namespace {

using engine::QualitySettings;

// Each test begins with reset engine settings and a 4096 MB device, above the 2099 MB limit under
// which streaming is switched on for all rides. The memory override and the static memory hook are
// undone in TearDown, so they don't leak into other tests.
class GraphicsQualityTest : public testing::DataDirTest {
 protected:
  void SetUp() override {
    DataDirTest::SetUp();
    QualitySettings::Reset();
    engine::AppConfig::SetNumber("system_memory_mb", 4096);
    // Makes the device class follow the same configured memory as the applier.
    UserDeviceMan::systemMemoryMB = [] { return engine::QualitySettings::SystemMemorySize(); };
  }
  void TearDown() override {
    engine::AppConfig::Set("system_memory_mb", "");
    UserDeviceMan::systemMemoryMB = nullptr;
    QualitySettings::Reset();
    Resources::Clear();
    DataDirTest::TearDown();
  }
  // The root as the app builds it, started: the settings record loaded.
  GameController* StartRoot() {
    Resources::Clear();
    RegisterShellScenes();
    InstallShellServices();
    Resources::Instantiate("Prefabs/GameController", nullptr);
    // The manager pointer is read after these frames, once the root has had time to start.
    loop().RunFrames(2);
    return GameController::manager;
  }
};

TEST_F(GraphicsQualityTest, TheRootAppliesTheLevelAtStartAndAfterEverySceneLoad) {
  // Must precede StartRoot, because the applier records the full resolution in its Awake.
  QualitySettings::SetResolution(2000, 1000, true);
  engine::AppConfig::SetNumber("system_memory_mb", 2048);  // middle class
  auto* gc = StartRoot();
  ASSERT_NE(gc, nullptr);
  // Checked before the dereferences below, which would crash without a settings record.
  ASSERT_TRUE(gc->settingsInfo);
  EXPECT_EQ(gc->settingsInfo->graphQuality, 1);
  EXPECT_EQ(SystemSettingsInfo::ParseSystemInfo()->graphQuality, 1);  // written back
  EXPECT_EQ(QualitySettings::QualityLevel(), 1);
  EXPECT_FALSE(QualitySettings::Fog());
  EXPECT_FLOAT_EQ(QualitySettings::MainCameraFarClip(), 700);
  // A small device streams textures on 128 MB whatever the ride.
  EXPECT_TRUE(QualitySettings::Streaming().enabled);
  EXPECT_FLOAT_EQ(QualitySettings::Streaming().memoryBudgetMB, 128);
  EXPECT_EQ(QualitySettings::Streaming().maxLevelReduction, 3);

  // The ride world of map 9 (scene 7) at the level's resolution factor; home at full size.
  auto* q = QualityApplier::Instance;
  ASSERT_NE(q, nullptr);
  engine::SceneManager::Register(7, "Ride9", [] {});
  engine::SceneManager::LoadSceneAsync(7);
  loop().RunFrames(3);
  EXPECT_EQ(QualitySettings::ScreenResolution(), std::make_pair(1600, 800));  // 0.8 of 2000x1000
  // Called on the applier itself, still in scene 7: factor 1.0 brings the full size back.
  q->SetQualityValue(2, true);
  EXPECT_EQ(QualitySettings::ScreenResolution(), std::make_pair(2000, 1000));
  EXPECT_TRUE(QualitySettings::Fog());
  EXPECT_FLOAT_EQ(QualitySettings::MainCameraFarClip(), 900);
  EXPECT_TRUE(QualitySettings::MainCameraPostProcessing());
  q->SetQualityValue(0, false);  // no screen update asked
  // Level 0 would give 1200x600, but with the flag false the resolution is left alone while the
  // camera effect still changes.
  EXPECT_EQ(QualitySettings::ScreenResolution(), std::make_pair(2000, 1000));
  EXPECT_FALSE(QualitySettings::MainCameraPostProcessing());
  engine::SceneManager::LoadSceneAsync(2);
  loop().RunFrames(3);
  // Scene 2 is no ride world, so the listener restores the full size even at level 0.
  EXPECT_EQ(QualitySettings::ScreenResolution(), std::make_pair(2000, 1000));
  // The listener passes the applier's own level through the root's setting, so level 0 survives
  // the load.
  EXPECT_EQ(QualitySettings::QualityLevel(), 0);
}

TEST_F(GraphicsQualityTest, LevelsOutsideTheTableAreHeldAndRowerRoomsSeeFarther) {
  auto* gc = StartRoot();
  ASSERT_NE(gc, nullptr);
  auto* q = QualityApplier::Instance;
  // Pairs of asked and held level: 5 falls to 2, -3 rises to 0, and 1 passes unchanged.
  for (auto [level, held] : std::vector<std::pair<int, int>>{{5, 2}, {-3, 0}, {1, 1}}) {
    gc->gameQualitySetting->SetQualityValue(level, true);
    EXPECT_EQ(q->qualityIndex, held);
    EXPECT_EQ(gc->gameQualitySetting->qualityIndex, held);
    EXPECT_EQ(QualitySettings::QualityLevel(), held);
    // Compares addresses, so the result has to be the table entry itself and not an equal copy.
    EXPECT_EQ(&q->GetQualityInfo(), &q->qualityInfos[static_cast<size_t>(held)]);
  }
  // Large device: streaming only in the group workouts, 128 at level 0, 256 at level 1.
  QualitySettings::Reset();
  gc->SetCurMatchTypeDirectly(MatchType::FreeRide);
  // A free ride on 4096 MB makes no streaming call, so streaming must still be off after the
  // reset.
  q->SetQualityValue(1, false);
  EXPECT_FALSE(QualitySettings::Streaming().enabled);
  gc->SetCurMatchTypeDirectly(MatchType::TeamWorkout);
  q->SetQualityValue(1, false);
  EXPECT_FLOAT_EQ(QualitySettings::Streaming().memoryBudgetMB, 256);
  q->SetQualityValue(0, false);
  EXPECT_FLOAT_EQ(QualitySettings::Streaming().memoryBudgetMB, 128);
  // The rower-room race (scene 10) at level 2 sees 2000 m.
  gc->SetCurMatchTypeDirectly(MatchType::RowerRoomMatch);
  engine::SceneManager::Register(10, "RowerRoom", [] {});
  engine::SceneManager::LoadSceneAsync(10);
  loop().RunFrames(3);
  // The level was 0 until now. Level 2, scene 10 and the rower-room mode are all needed for the
  // long view.
  q->SetQualityValue(2, true);
  EXPECT_FLOAT_EQ(QualitySettings::MainCameraFarClip(), 2000);
}

TEST_F(GraphicsQualityTest, TerrainsTakeTheLevelsGrassAndPixelErrorWhenTheyStartAndOnEveryChange) {
  auto* gc = StartRoot();
  ASSERT_NE(gc, nullptr);
  gc->gameQualitySetting->SetQualityValue(0, true);
  auto terrainObject = engine::GameObject::Create("Terrain");
  auto* terrain = terrainObject->AddComponent<engine::render::Terrain>();
  // Created as a child of the terrain's object, and after the level was set to 0.
  engine::GameObject::Create("SetQuality", terrainObject.get())->AddComponent<SetQuality>();
  loop().RunFrame();  // starts with the level in force
  auto* q = QualityApplier::Instance;
  struct Want {
    int level;
    float grass, pixelError;
  };
  for (Want w : {Want{0, 0.2f, 20}, Want{2, 1.0f, 5}, Want{1, 0.5f, 10}}) {
    // Level 0 is not set again, so the first round checks what the terrain took at its start; the
    // later rounds check changes.
    if (w.level != 0) gc->gameQualitySetting->SetQualityValue(w.level, true);
    EXPECT_FLOAT_EQ(terrain->detailObjectDensity, w.grass) << w.level;
    EXPECT_FLOAT_EQ(terrain->heightmapPixelError, w.pixelError) << w.level;
    EXPECT_FLOAT_EQ(q->GetQualityInfo().grassDes, w.grass);
  }
  // Blob shadows hear of each change too.
  int shadows = 0;
  // Holds a reference to the local counter, so it is cleared below before the counter goes out of
  // scope.
  QualityApplier::initBlobShadows = [&shadows] { ++shadows; };
  gc->gameQualitySetting->SetQualityValue(2, true);
  QualityApplier::initBlobShadows = nullptr;
  // One level change through the root must reach the applier exactly once.
  EXPECT_EQ(shadows, 1);
}

}  // namespace
}  // namespace quorin
