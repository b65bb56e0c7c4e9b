// The music class page on a ride: the cadence warnings after 30 s out of range (and not at
// the edge), the interruption warning while not pedalling, the music paused with the badge
// while not pedalling, the pause page, and the volume balance while a tip plays.
#include "workouts/music/MusicTrainingUI.h"

#include <gtest/gtest.h>

#include "ride/hud/panels/StatusIndicators.h"

#include <filesystem>
#include <fstream>

#include "devices/bridge/BLEBridge.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/plugins/avplayer/SimNativeAVPlayer.h"
#include "engine/storage/KeyValueStore.h"
#include "foundation/ShowTipUI.h"
#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "ride/driver/RideTestSupport.h"
#include "ride/hud/GamePauseUI.h"
#include "ride/routes/FixtureWorld.h"
#include "shell/GameController.h"
#include "settings/MediaVolumes.h"
#include "testing/TempDataDir.h"
#include "workouts/model/TrainingMan.h"
#include "workouts/music/MusicBottomData.h"
#include "workouts/music/MusicDownloadManager.h"
#include "workouts/music/ScoreManager.h"

namespace quorin {
namespace {

// Fixture of a resumed ride on a 600 s class with one step at cadence 80. The tests steer the
// rider by writing to the fake devices, then run the main loop so that the driver and the page see
// the change. Nothing reacts before frames have run.
class MusicTrainingPageTest : public testing::DataDirTest {
 protected:
  void SetUp() override {
    DataDirTest::SetUp();
    engine::Log::SetEcho(false);
    engine::MainLoop::Reset();
    NativeAVPlayer::ResetForTests();
    // Swaps in simulated players, whose table TrackVolume reads. It follows the reset, and
    // TearDown undoes the two in the same order.
    engine::SimNativeAVPlayer::Install();
    world = std::make_unique<fixtures::FixtureWorld>();
    gcRoot = engine::GameObject::Create("GameController");
    gc = gcRoot->AddComponent<GameController>();
    gc->SetCurMatchTypeDirectly(MatchType::MusicWorkout);
    hub = engine::GameObject::Create("BLE");
    hub->AddComponent<BLEBridge>();
    StaticSoundMan::Install(nullptr);
    // The ride's loading has brought the master level back to 0 dB: the class music may play.
    StaticSoundMan::instance->SetMasterVolume(0);
    TrainingMan::SetInstance(&tm);
    auto cls = std::make_shared<MusicWorkout>();
    cls->id = 1;
    cls->duration = 600;
    // A 10 s track (383 frames of 1152 samples at 44.1 kHz) in the music folder.
    std::filesystem::create_directories(MusicDownloadManager::MusicFolder());
    {
      // The inner block closes the stream at its end, so the whole track is on disk before any
      // frame runs the page. Its length is 383 x 1152 / 44100, just over 10 s.
      std::ofstream out(std::filesystem::path(MusicDownloadManager::MusicFolder()) / "track.mp3",
                        std::ios::binary);
      for (int i = 0; i < 383; ++i) {
        std::string frame(417, '\0');
        frame[0] = '\xFF', frame[1] = '\xFB', frame[2] = '\x90';
        out << frame;
      }
    }
    auto step = std::make_shared<WorkoutStep>();
    step->musicName = "track.mp3";
    // The step ends with the class, so its target holds for a whole test: the longest run here
    // takes about 103 s from second 10.
    step->endTime = 600;
    step->targetCadence = 80;
    cls->stepList.push_back(step);
    tm.selectedMusicWorkout = cls;
    ScoreManager::Replace(ScoreManager::ForClass(*cls, MatchType::MusicWorkout));
    root = engine::GameObject::Create("Ride");
    bm = root->AddComponent<BikeManager>();
    bm->routeNet = world->net;
    bm->session = &session;
    bm->record = &record;
    bm->devices = &devices;
    bm->matchType = MatchType::MusicWorkout;
    bm->spawnBots = false;
    bm->predefinedLines = {1, 2, 1, 2};
    bm->routeDirs = std::vector<bool>(4, true);
    devices.cadence = 80;
    devices.power = 150;
    // The driver's primaryBike is set by nobody in this fixture, so these frames must run before
    // the next line uses it.
    engine::MainLoop::Get().RunFrames(2);
    bm->primaryBike->SetCadenceRidingTime(10);  // a running class: no count-in
    pageGo = engine::GameObject::Create("Page");
    page = MusicTrainingUI::Create(pageGo.get(), bm, nullptr);
    // Given before the next frames, so that the class has started by the time a test body runs.
    page->sceneReady = [] { return true; };
    bm->hooks.scoreTick = [this] { page->ScoreTick(); };  // as the app joins them
    engine::MainLoop::Get().RunFrames(2);
  }
  // The page goes before the driver it points to, and both go before the score, music and sound
  // managers are taken away. MusicTrainingUI::music() dereferences the held manager, so no page
  // may ask for it after the replacement with null.
  void TearDown() override {
    pageGo.reset();
    root.reset();
    ScoreManager::Replace(nullptr);
    MusicManager::Replace(nullptr);
    NativeAVPlayer::ResetForTests();
    engine::SimNativeAVPlayer::Uninstall();
    // The global pointer refers to the fixture's own tm, so it is cleared before that member dies.
    TrainingMan::SetInstance(nullptr);
    StaticSoundMan::Uninstall();
    hub.reset();
    gcRoot.reset();
    world.reset();
    engine::MainLoop::Reset();
    DataDirTest::TearDown();
  }
  // The volume the native player of the class's track was last given.
  float TrackVolume() const {
    auto* players = engine::SimNativeAVPlayer::Players();
    const auto& track = page->music().currentMusicAudio;
    // The count check keeps at() from throwing when the track has no player yet. The -1 equals no
    // volume a test expects, so a missing player fails the comparison.
    return players && track && players->count(track->currentID) ? players->at(track->currentID).volume : -1;
  }
  // A hidden tip reads as empty even if its text is still set, so "" means that no tip is on
  // screen.
  std::string Tip() const {
    ShowTipUI* t = page->bottomObj->tipUI;
    return t->IsShown() ? t->showText->text : "";
  }
  std::unique_ptr<fixtures::FixtureWorld> world;
  // The driver holds plain pointers to these fakes. They are declared ahead of the objects below,
  // so they outlive them even without TearDown.
  ridetest::FakeSession session;
  ridetest::FakeRecord record;
  ridetest::FakeDevices devices;
  std::shared_ptr<engine::GameObject> gcRoot, hub, root, pageGo;
  GameController* gc = nullptr;
  TrainingMan tm;
  BikeManager* bm = nullptr;
  MusicTrainingUI* page = nullptr;
};

TEST_F(MusicTrainingPageTest, CadenceOutOfRangeForThirtySecondsBringsItsTip) {
  ASSERT_TRUE(page->started());
  devices.cadence = 70;  // exactly 10 below: no tip
  engine::MainLoop::Get().RunFor(40);
  EXPECT_EQ(Tip(), "");
  // 11 below the target is the first distance that counts. After 29 s the tip must still be
  // missing, and the next 2 s carry the rider past 30.
  devices.cadence = 69;
  engine::MainLoop::Get().RunFor(29);
  EXPECT_EQ(Tip(), "");
  engine::MainLoop::Get().RunFor(2);
  EXPECT_EQ(Tip(), "Please increase the cadence.Try to focus on the target cadence.");
  EXPECT_EQ(page->bottomObj->cadWarnType, MusicBottomData::CadenceWarningType::Low);
  // 15 above the target: the opposite tip has to replace the one already showing.
  devices.cadence = 95;
  engine::MainLoop::Get().RunFor(32);
  EXPECT_EQ(Tip(), "Please decrease the cadence.Try to focus on the target cadence.");
}

// Power and cadence each get their arrow: up 5 to 10 below the target, down 5 to 10 above,
// none nearer or farther.
TEST_F(MusicTrainingPageTest, HintArrowsPointTowardsThePowerAndCadenceTargets) {
  ASSERT_TRUE(page->started());
  // This is the live step of the class, so the power target set on it applies from the next frames
  // on.
  WorkoutStep* step = tm.CurStep();
  ASSERT_NE(step, nullptr);
  step->unit = "w";
  step->targetPower = 160;
  MusicBottomData* d = page->bottomObj;
  ASSERT_TRUE(d->powerArrow && d->cadenceArrow && d->heartRateArrow);
  struct Case {
    float power, cadence;
    int powerArrow, cadenceArrow;  // 1 up, -1 down, 0 none
  };
  // Against 160 W and cadence 80: 152 is 8 below (up) and 82 only 2 above (none); 167 is 7 above
  // (down) and 73 is 7 below (up); 85.5 is 5.5 above (down); 140 and 100 are both 20 away, too far
  // for an arrow.
  for (Case c : {Case{152, 82, 1, 0}, Case{167, 73, -1, 1}, Case{160, 85.5f, 0, -1}, Case{140, 100, 0, 0}}) {
    SCOPED_TRACE(c.power);
    devices.power = c.power;
    devices.cadence = c.cadence;
    engine::MainLoop::Get().RunFor(3);
    // Visibility is asked first, because isUp keeps some value on a hidden arrow too.
    auto state = [](ArrowUI* a) { return a->gameObject()->activeSelf() ? (a->isUp ? 1 : -1) : 0; };
    EXPECT_EQ(state(d->powerArrow), c.powerArrow);
    EXPECT_EQ(state(d->cadenceArrow), c.cadenceArrow);
    EXPECT_EQ(state(d->heartRateArrow), 0);
  }
}

TEST_F(MusicTrainingPageTest, NotPedallingPausesTheMusicAndWarnsOfTheInterruption) {
  engine::MainLoop::Get().RunFor(2);  // the first cadence sample
  ASSERT_TRUE(page->music().IsPlaying());
  devices.cadence = 0;
  engine::MainLoop::Get().RunFor(2);
  EXPECT_FALSE(page->music().IsPlaying());
  EXPECT_TRUE(page->autoPauseGO->activeSelf());
  // Were scoring paused, CadenceManager would raise only stopTotalCount and stopCount would stay
  // 0, so the check on the stop length further down depends on this.
  EXPECT_FALSE(ScoreManager::Current()->GetPauseStatus());  // scoring counts the stop
  engine::MainLoop::Get().RunFor(30);
  EXPECT_EQ(
      Tip(),
      "Your riding process is interrupted.Please go on to make sure the training continuity.");
  // About 32 ticks have passed at cadence 0; the bound of 25 leaves room for the delay before the
  // first of them.
  EXPECT_GT(ScoreManager::Current()->cadenceMan.stopCount, 25);
  devices.cadence = 80;
  engine::MainLoop::Get().RunFor(1);
  EXPECT_EQ(Tip(), "");
  EXPECT_TRUE(page->music().IsPlaying());
  EXPECT_FALSE(page->autoPauseGO->activeSelf());
}

// The new-rider walkthrough opens once, on a spinning rider's first music class: a live class and
// a music race start on the server's clock and never open it, nor does a class on a bicycle.
TEST_F(MusicTrainingPageTest, OnlyASpinningRidersFirstMusicClassOpensTheWalkthrough) {
  struct Case {
    MatchType mode;
    ConnectMode machine;
    int opened;
  } cases[] = {{MatchType::MusicWorkout, ConnectMode::SpinningBike, 1},
               {MatchType::MusicTeam, ConnectMode::SpinningBike, 0},
               {MatchType::MusicMatch, ConnectMode::SpinningBike, 0},
               {MatchType::MusicWorkout, ConnectMode::Bicycle, 0}};
  auto* bridge = hub->GetComponent<BLEBridge>();
  const std::string key = "hasShownNRGuide" + std::to_string(gc->userInfo.id);
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    // The mark lives in the store under the user's id and would outlast a round. Without the
    // deletion, the first case's mark alone could keep the walkthrough shut in the later ones, and
    // their zeros would prove nothing.
    engine::KeyValueStore::Get().DeleteKey(key);
    bridge->SetMode(c.machine);
    gc->SetCurMatchTypeDirectly(c.mode);
    // Each round gets its own page beside the fixture's, released at the end of the round.
    auto go = engine::GameObject::Create("Class");
    auto* cls = MusicTrainingUI::Create(go.get(), bm, nullptr);
    cls->sceneReady = [] { return true; };
    int opened = 0;
    cls->showRiderGuide = [&] { ++opened; };
    engine::MainLoop::Get().RunFrames(2);
    EXPECT_EQ(opened, c.opened);
    // "--" is the fallback for a missing key, so this checks that the mark is written exactly when
    // the walkthrough opens.
    EXPECT_EQ(engine::KeyValueStore::Get().GetString(key, "--") != "--", c.opened == 1);
  }
  bridge->SetMode(ConnectMode::Bicycle);
  gc->SetCurMatchTypeDirectly(MatchType::MusicWorkout);
}

// Unlike a rider who merely stops pedalling, the pause page does set the pause status of scoring
// and also holds the riding time, although the fake cadence stays at 80 throughout.
TEST_F(MusicTrainingPageTest, ThePausePageHoldsScoringAndMusicUntilPlay) {
  page->PauseFunc();
  engine::MainLoop::Get().RunFor(3);
  EXPECT_TRUE(page->pausePage->gameObject()->activeSelf());
  EXPECT_TRUE(ScoreManager::Current()->GetPauseStatus());
  EXPECT_FALSE(page->music().IsPlaying());
  EXPECT_TRUE(bm->context.scoringPaused);  // the class clock stops
  // Taken once the pause has settled, so the next 3 s must add nothing at all, and play must move
  // it on again.
  const double t = bm->primaryBike->CadenceRidingTime();
  engine::MainLoop::Get().RunFor(3);
  EXPECT_DOUBLE_EQ(bm->primaryBike->CadenceRidingTime(), t);
  page->pausePage->playBtn->onClick.Invoke();
  engine::MainLoop::Get().RunFor(2);
  EXPECT_FALSE(page->pausePage->gameObject()->activeSelf());
  EXPECT_FALSE(ScoreManager::Current()->GetPauseStatus());
  EXPECT_TRUE(page->music().IsPlaying());
  EXPECT_GT(bm->primaryBike->CadenceRidingTime(), t);
}

// With music at 0.5 and tips at 0.8, a tip brings the music to a tenth, 0.05, and would raise
// itself to 1.4 x 0.8 = 1.12. Afterwards both return to the settings, so the lowering must not be
// written back into them.
TEST_F(MusicTrainingPageTest, APlayingTipLowersTheMusicOnTheClassPlayer) {
  gc->settingsInfo = SystemSettingsInfo::Fresh(0);
  gc->settingsInfo->bgVolumeValue = 0.5f;
  gc->settingsInfo->tipVolumeValue = 0.8f;
  engine::MainLoop::Get().RunFrames(2);
  EXPECT_FLOAT_EQ(TrackVolume(), 0.5f);
  // The clip lasts 3 s, so the 4 s run further down outlasts it.
  StaticSoundMan::instance->PlayTipMusicAudio(engine::AudioClip::Create("tip", 3));
  engine::MainLoop::Get().RunFrames(2);
  EXPECT_NEAR(TrackVolume(), 0.05f, 1e-5);
  EXPECT_FLOAT_EQ(page->tipSource->volume(), 1.0f);  // 1.12 held to 1
  engine::MainLoop::Get().RunFor(4);                 // the tip has ended
  EXPECT_FLOAT_EQ(TrackVolume(), 0.5f);
  EXPECT_NEAR(page->tipSource->volume(), 0.8f, 1e-5);
}

}  // namespace
}  // namespace quorin
