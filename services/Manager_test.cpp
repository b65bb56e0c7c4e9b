/*
 * Drives the way-point walker and both quality panels through the engine's frame loop, then reads
 * the results back from the components and the global settings. A component's fields are filled in
 * between AddComponent and the first frame, because Start reads them during that frame. The
 * fixture supplies the way points and an agent with a speed of 5.
 */
#include "services/Manager.h"

#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/QualitySettings.h"
#include "engine/render/Terrain.h"
#include "testing/EngineTest.h"

namespace quorin {
namespace {

using engine::QualitySettings;

// A test scene: way points at (0,0,0), (10,0,0) and (10,0,10), and a walker at the first.
class GraphicsTestSceneTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The quality settings are static state, so they are reset before a test as well as after it;
    // a preset or resolution left behind would change what the next panel starts with.
    QualitySettings::Reset();
    points = engine::GameObject::Create("Targets");
    for (engine::Vector3 p : {engine::Vector3{0, 0, 0}, {10, 0, 0}, {10, 0, 10}})
      engine::GameObject::Create("Point", points.get())->transform().SetLocalPosition(p);
    walker = engine::GameObject::Create("Walker");
    agent = walker->AddComponent<engine::NavMeshAgent>();
    agent->speed = 5;
  }
  void TearDown() override {
    QualitySettings::Reset();
    EngineTest::TearDown();
  }
  std::shared_ptr<engine::GameObject> points, walker;
  engine::NavMeshAgent* agent = nullptr;
};

TEST_F(GraphicsTestSceneTest, TheWalkerGoesRoundTheWayPointsAndThePresetListSetsThePresetAlone) {
  auto panel = engine::GameObject::Create("Panel");
  auto* dropdownObject = engine::GameObject::Create("Dropdown", panel.get()).get();
  auto* m = panel->AddComponent<ModifiQualitySetting>();
  m->dropdown = dropdownObject->AddComponent<engine::ui::Dropdown>();
  m->targetTrans = points.get();
  m->agent = agent;
  loop().RunFrame();
  ASSERT_EQ(m->targetVecs.size(), 3u);
  ASSERT_EQ(m->dropdown->options().size(), 3u);
  EXPECT_EQ(m->dropdown->options()[0].text, "Low");
  // Fog is switched on by hand before the lowest preset is chosen, so a panel that applied more
  // than the preset could show up as fog going off.
  QualitySettings::SetFog(true);
  m->dropdown->SetValue(0);
  EXPECT_EQ(QualitySettings::QualityLevel(), 0);
  EXPECT_TRUE(QualitySettings::Fog());  // nothing but the preset
  // At the first point at once (seen at the 20th frame); then 2 s to the second, 2 s to the
  // third, 2.8 s back to the first, and round again.
  std::vector<int> seen;
  // 720 frames of 1/60 s make 12 s. A round takes about 6.8 s, so the run ends on the last leg of
  // the second round, with index 0 as the target again. Only changes of the index are recorded,
  // not each frame.
  for (int i = 0; i < 60 * 12; ++i) {
    loop().RunFrame(1 / 60.0);
    if (seen.empty() || seen.back() != m->targetIndex) seen.push_back(m->targetIndex);
  }
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 0, 1, 2, 0}));
}

TEST_F(GraphicsTestSceneTest, WithoutWayPointsTheWalkerStaysAndSaysSo) {
  engine::Log::StartCapture();
  auto panel = engine::GameObject::Create("Panel");
  auto* m = panel->AddComponent<ModifiQualitySetting>();
  m->targetTrans = engine::GameObject::Create("Empty").get();
  m->agent = agent;
  // The agent is set, so it is the empty list of way points that stops the walk. Two seconds leave
  // room for many Update calls, none of which may give the agent a path.
  loop().RunFor(2);
  EXPECT_TRUE(engine::Log::CapturedContains("设置目标点有问题"));
  EXPECT_FALSE(agent->hasPath());
  engine::Log::StopCapture();
}

TEST_F(GraphicsTestSceneTest, TheTestPanelSwitchesEffectsTerrainDetailAndTheResolution) {
  // Set before the panel starts, since Start takes its base size from here; with 2000 by 1000,
  // each tenth is a whole number of pixels.
  QualitySettings::SetResolution(2000, 1000, true);
  auto terrainObject = engine::GameObject::Create("Terrain");
  auto* terrain = terrainObject->AddComponent<engine::render::Terrain>();
  auto camera = engine::GameObject::Create("Camera");
  auto panel = engine::GameObject::Create("Manager");
  auto* m = panel->AddComponent<Manager>();
  m->cameraPost = camera->AddComponent<engine::render::PostProcessor>();
  m->targetTrans = points.get();
  m->agent = agent;
  loop().RunFrame();
  EXPECT_EQ(Manager::instance, m);
  // Level 4 of the template is past the three presets: the highest is chosen, effects on.
  EXPECT_EQ(m->dorp->value(), 2);
  EXPECT_EQ(QualitySettings::QualityLevel(), 2);
  EXPECT_TRUE(m->cameraEffectTog->isOn());
  // One choice passes through two listeners: the drop-down's turns the camera switch off, and the
  // switch's turns off both the global setting and the component.
  m->dorp->SetValue(0);
  EXPECT_FALSE(m->cameraEffectTog->isOn());
  EXPECT_FALSE(QualitySettings::MainCameraPostProcessing());
  EXPECT_FALSE(m->cameraPost->enabled());

  m->grassTog->SetIsOn(true);
  EXPECT_FLOAT_EQ(terrain->detailObjectDensity, 0.05f);
  m->grassTog->SetIsOn(false);
  EXPECT_FLOAT_EQ(terrain->detailObjectDensity, 0);
  m->treeTog->SetIsOn(true);
  EXPECT_FLOAT_EQ(terrain->treeDistance, 50);
  m->shandowTog->SetIsOn(true);  // either way: off
  EXPECT_FALSE(QualitySettings::Shadows());
  m->vignetteSettingTog->SetIsOn(true);
  m->vignetteSettingTog->SetIsOn(false);
  EXPECT_FALSE(m->cameraPost->settings.VignetteEnabled);
  m->cASToggle->SetIsOn(true);
  EXPECT_TRUE(m->cameraPost->settings.ChromaticAbberationEnabled);

  EXPECT_EQ(m->screenResText->text, "分辨率:2000*1000");
  ASSERT_TRUE(m->rightBut->Press());
  EXPECT_EQ(m->screenResText->text, "分辨率:2200*1100");
  EXPECT_EQ(QualitySettings::ScreenResolution(), std::make_pair(2200, 1100));
  // Four steps down from 1.1 give 0.7, and 0.7 of the starting 2000 by 1000 is 1400 by 700.
  for (int i = 0; i < 4; ++i) m->leftBut->Press();
  EXPECT_EQ(QualitySettings::ScreenResolution(), std::make_pair(1400, 700));
  EXPECT_TRUE(QualitySettings::FullScreen());
}

}  // namespace
}  // namespace quorin
