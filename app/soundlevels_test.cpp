// The sound manager's master level as the app sets it between rides, on the local services:
// the home page opens at 0 dB, the ride loading holds -80 dB until the ride scene is ready,
// the ride plays at 0 dB, the finish page silences it again and the next home page brings the
// sound back; the class music stays silent while the level is negative. Beside it, the ride's
// status bar shows the phone's battery, read when the bar starts and every 30 s after.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sstream>
#include <vector>

#include "local/LocalServices.h"
#include "app/RideScript.h"
#include "app/SignedInRider.h"
#include "engine/GameObject.h"
#include "engine/MainLoop.h"
#include "engine/Scene.h"
#include "engine/plugins/devicestatus/SimDeviceStatus.h"
#include "engine/ui/Slider.h"
#include "ride/hud/panels/HudPanels.h"
#include "ride/hud/panels/StatusIndicators.h"
#include "shell/SceneFlow.h"
#include "settings/MediaVolumes.h"
#include "testing/TempDataDir.h"

namespace quorin::app {
namespace {

// Where the rider is, and the master level and class-music silence there.
struct Level {
  int scene = -1;
  bool resultPage = false;
  float db = 999;
  bool musicSilent = false;
  bool operator==(const Level& o) const {
    return scene == o.scene && resultPage == o.resultPage && db == o.db &&
           musicSilent == o.musicSilent;
  }
};

std::ostream& operator<<(std::ostream& os, const Level& l) {
  return os << "{scene " << l.scene << (l.resultPage ? " result" : "") << ", " << l.db << " dB"
            << (l.musicSilent ? ", music silent" : "") << "}";
}

// Notes every change of the level, frame by frame, across scene changes.
class LevelRecorder : public engine::Component {
 public:
  std::vector<Level>* seen = nullptr;
  bool* atResult = nullptr;
  void Update() override {
    StaticSoundMan* sm = StaticSoundMan::instance;
    if (!sm || !sm->mixer() || !seen) return;
    Level l;
    l.scene = engine::SceneManager::ActiveScene().buildIndex();
    l.resultPage = atResult && *atResult;
    sm->mixer()->GetFloat("Master", l.db);
    l.musicSilent = sm->needPauseMusic();
    if (seen->empty() || !(seen->back() == l)) seen->push_back(l);
  }
};

class SoundLevelsTest : public testing::DataDirTest {
 protected:
  void TearDown() override {
    engine::MainLoop::Reset();
    DataDirTest::TearDown();
  }
};

TEST_F(SoundLevelsTest, MasterLevelAcrossLoadingRideResultAndHome) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  RideScriptOptions opt = rider.Script("signin; connect; freeride; start; ride 2; finish");
  std::vector<Level> seen;
  bool atResult = false;
  std::shared_ptr<engine::GameObject> recorder;
  opt.afterAction = [&](size_t index) {
    if (index == 0) {
      recorder = engine::GameObject::Create("LevelRecorder");
      recorder->DontDestroyOnLoad();
      auto* r = recorder->AddComponent<LevelRecorder>();
      r->seen = &seen;
      r->atResult = &atResult;
    }
    return true;
  };
  opt.atResultPage = [&] {
    atResult = true;
    engine::MainLoop::Get().RunFrames(2);
  };
  ASSERT_NO_FATAL_FAILURE(rider.Ride(opt));
  atResult = false;
  ASSERT_TRUE(engine::MainLoop::Get().RunUntil(
      [] { return engine::SceneManager::ActiveScene().buildIndex() == SceneFlow::kHomeScene; }, 30));
  engine::MainLoop::Get().RunFrames(5);
  // Each place in the order the rider passes it, with the level it must have reached there.
  struct Want {
    const char* where;
    std::function<bool(const Level&)> at;
    float db;
  };
  const Want table[] = {
      {"home after sign-in", [](const Level& l) { return l.scene == SceneFlow::kHomeScene; }, 0},
      {"ride loading", [](const Level& l) { return l.scene == SceneFlow::kRideLoadingScene; }, -80},
      {"riding",
       [](const Level& l) {
         return !l.resultPage && l.scene != SceneFlow::kHomeScene &&
                l.scene != SceneFlow::kRideLoadingScene && l.db == 0;
       },
       0},
      {"finish page", [](const Level& l) { return l.resultPage; }, -80},
      {"home again", [](const Level& l) { return l.scene == SceneFlow::kHomeScene; }, 0},
  };
  std::ostringstream all;
  for (const Level& l : seen) all << l << " ";
  size_t from = 0;
  for (const Want& w : table) {
    SCOPED_TRACE(w.where);
    size_t k = from;
    while (k < seen.size() && !(w.at(seen[k]) && seen[k].db == w.db)) ++k;
    ASSERT_LT(k, seen.size()) << "not reached in order; seen: " << all.str();
    EXPECT_EQ(seen[k].musicSilent, w.db < 0) << all.str();
    from = k + 1;
  }
  // The last level is the home page's.
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back().scene, SceneFlow::kHomeScene);
  EXPECT_EQ(seen.back().db, 0) << all.str();
}

TEST_F(SoundLevelsTest, TheStatusBarReadsTheBatteryEveryThirtySeconds) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  RideScriptOptions opt = rider.Script("signin; connect; freeride; start; ride 1.1", kAlone);
  std::map<int, float> shown;
  opt.afterAction = [&](size_t index) {
    if (index == 1) engine::sim::SimDeviceStatus::SetBatteryLevel(0.42f);
    return true;
  };
  opt.eachSecond = [&](int second) {
    auto* panels = HudPanels::instance;
    if (!panels || !panels->battery) return;
    shown[second] = panels->battery->batterySlider->value();
    // The phone runs down while the rider rides.
    if (second == 10) engine::sim::SimDeviceStatus::SetBatteryLevel(0.3f);
  };
  ASSERT_NO_FATAL_FAILURE(rider.Ride(opt));
  std::ostringstream& out = rider.out;
  ASSERT_TRUE(shown.count(5) && shown.count(15) && shown.count(40)) << out.str();
  // Read at the bar's start, then not again before 30 s have passed.
  EXPECT_NEAR(shown[5], 0.42f, 1e-3f);
  EXPECT_NEAR(shown[15], 0.42f, 1e-3f);
  EXPECT_NEAR(shown[40], 0.3f, 1e-3f);
  const int reads = engine::sim::SimDeviceStatus::Reads();
  // About 70 s from the bar's start: a read at the start and every 30 s, not one a frame.
  EXPECT_GE(reads, 2);
  EXPECT_LT(reads, 10);
}

}  // namespace
}  // namespace quorin::app
