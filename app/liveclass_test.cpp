// Live classes as a rider meets them on the local services: the class is opened on the event
// page (its detail panel with the class's steps), entered from the join button, and ridden with
// the class voice room: the rider listens (a scripted coach's voice moves the wave), follows the
// virtual coach's class time from the start, and after a real-time server restart the room is
// joined again without a question; a coach's microphone opens by itself and the coach's music
// button opens the own music player. A live music class has its music downloaded from its page
// first, holds music and scoring until the class start and then plays them.
#include <gtest/gtest.h>

#include <sstream>

#include "app/AppRide.h"
#include "engine/text/Texts.h"
#include "local/LocalLiveClass.h"
#include "local/LocalMusic.h"
#include "local/LocalServices.h"
#include "local/LocalVoice.h"
#include "app/RideCrowd.h"
#include "app/RideScript.h"
#include "app/SignedInRider.h"
#include "engine/MainLoop.h"
#include "engine/Scene.h"
#include "engine/plugins/permission/SimPermissions.h"
#include "engine/plugins/voice/SimVoiceEngine.h"
#include "events/live/LiveClassDetail.h"
#include "events/live/LiveClassPages.h"
#include "events/pages/MatchDetailUI.h"
#include "events/raceday/ActivityCtrlMan.h"
#include "events/store/EventManager.h"
#include "foundation/InfoConfirmAlert.h"
#include "foundation/ScrollAlert.h"
#include "foundation/UtilColor.h"
#include "net/api/EventApi.h"
#include "net/session/NetworkController.h"
#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "ride/hud/CountDownAnim.h"
#include "ride/hud/GameUIControl.h"
#include "ride/hud/panels/HudPanels.h"
#include "ride/hud/panels/NearByUI.h"
#include "shell/GameController.h"
#include "shell/SceneFlow.h"
#include "shell/UIManager.h"
#include "services/voice/VoiceManager.h"
#include "testing/TempDataDir.h"
#include "workouts/model/TrainingMan.h"
#include "workouts/page/WorkoutLeftUI.h"
#include "workouts/music/MusicBottomData.h"
#include "workouts/music/MusicTrainingUI.h"
#include "workouts/music/ScoreManager.h"
#include "workouts/musicplayer/MusicPlayerIcon.h"

namespace quorin::app {
namespace {

using F = LocalLiveClassFixture;

bool InScene(int index) {
  return engine::SceneManager::ActiveScene().buildIndex() == index && !engine::SceneManager::IsLoading();
}

class LiveClassTest : public testing::DataDirTest {
 protected:
  void SetUp() override {
    DataDirTest::SetUp();
    // The app starts afresh: no class (with its media addresses on an earlier test's servers)
    // is kept from before.
    EventApi::raceData = {};
  }
  void TearDown() override {
    F::coach = F::kCoachId;
    DataDirTest::TearDown();
  }

  // Signs in, connects the devices and opens class `eid` (starting `startIn` s from now) on the
  // event page; false with the reason when it could not.
  ::testing::AssertionResult OpenClass(LocalServices& services, int eid, int64_t startIn) {
    RideScriptOptions opt;
    std::string error;
    if (!RideScript::Parse("signin; connect", &opt.actions, &error)) return ::testing::AssertionFailure() << error;
    opt.printSeconds = false;
    opt.peers = false;
    opt.bots = false;
    std::ostringstream out;
    RideResult r = RideScript::Run(services, opt, out);
    if (!r.ok) return ::testing::AssertionFailure() << r.failedStep << ": " << r.error << "\n" << out.str();
    engine::SimPermissions::SetGranted("android.permission.RECORD_AUDIO", true);
    auto& loop = engine::MainLoop::Get();
    auto* net = NetworkController::manager;
    startAtS = net->GetServerTime() / 1000 + startIn;
    F::startAt = startAtS;
    int read = 0;
    net->GetEventInfo(eid, [&] { read = 1; }, [&] { read = -1; });
    if (!loop.RunUntil([&] { return read != 0; }, 10) || read != 1)
      return ::testing::AssertionFailure() << "the class's detail was not read";
    EventManager::Instance()->AdoptRaceData();
    UIManager::instance->ShowPage(UIPageType::MatchDetailUI);
    page = MatchDetailUI::Instance;
    if (!page) return ::testing::AssertionFailure() << "no event page";
    if (!loop.RunUntil([&] { return page->detailObj->activeSelf(); }, 10))
      return ::testing::AssertionFailure() << "the event page shows no detail";
    return ::testing::AssertionSuccess();
  }

  // Presses the join button (after the page's touch block) and waits for the class's ride.
  ::testing::AssertionResult Enter(MatchType mode) {
    auto& loop = engine::MainLoop::Get();
    loop.RunFor(6.5);
    if (!page->joinBtn->Click()) return ::testing::AssertionFailure() << "the join button did not respond";
    if (!loop.RunUntil(
            [mode] {
              auto* ride = RideComposition::current;
              return ride && ride->driver && ride->driver->finishInit && ride->driver->matchType == mode &&
                     GameUIControl::instance && GameUIControl::instance->isInit;
            },
            90))
      return ::testing::AssertionFailure() << "the class was not entered";
    return ::testing::AssertionSuccess();
  }

  int64_t startAtS = 0;
  MatchDetailUI* page = nullptr;
};

TEST_F(LiveClassTest, AListenerHearsTheCoachFollowsTheVirtualCoachAndRejoinsAfterAReconnect) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  LocalServices& services = rider.services;
  // The start leaves room for the coach's voice below, which takes its time on the voice
  // engine's own threads (more ride time on a busy machine).
  ASSERT_TRUE(OpenClass(services, F::kGroupWorkoutId, 90));
  auto& loop = engine::MainLoop::Get();
  const std::string me = std::to_string(services.RiderId());
  const std::string room = std::to_string(F::kGroupWorkoutId);

  // The class's detail: the local workout's six steps, the first 60 s at 50 % of FTP.
  ASSERT_TRUE(loop.RunUntil([&] { return page->teamWorkoutDetailUI && page->teamWorkoutDetailUI->Rows().size() == 6; }, 10));
  TeamWorkoutDetailUI* detail = page->teamWorkoutDetailUI;
  EXPECT_TRUE(detail->gameObject()->activeSelf());
  EXPECT_EQ(detail->nameText->text, "Local live group workout");
  EXPECT_EQ(detail->Rows()[0]->numText->text, "1");
  EXPECT_EQ(detail->Rows()[0]->normalTimeText->text, "01:00");
  EXPECT_EQ(detail->Rows()[2]->normalTimeText->text, "00:20");
  EXPECT_EQ(detail->enrollnumText->text, "<color=#C0FF35>12</color>/50");

  ASSERT_TRUE(Enter(MatchType::TeamWorkout));
  TrainingMan* tm = TrainingMan::Instance();
  ASSERT_TRUE(tm && tm->selectedNormalWorkout);
  // The listener's voice room: joined as listener, speaker open.
  ASSERT_TRUE(loop.RunUntil([&] { return services.Voice().Room()->RoleOf(room, me) == 2; }, 20));
  auto* sim = dynamic_cast<engine::SimVoiceEngine*>(VoiceManager::instance->sVoiceEngine.get());
  ASSERT_NE(sim, nullptr);
  ASSERT_TRUE(loop.RunUntil([&] { return sim->SpeakerOn(); }, 5));
  TeamWorkoutUI* classPage = TeamWorkoutUI::instance;
  ASSERT_NE(classPage, nullptr);
  EXPECT_TRUE(classPage->joinRoom);
  EXPECT_FALSE(sim->MicOn());  // a listener's microphone stays closed

  // The pre-start panel counts down with the class's rider count.
  ASSERT_TRUE(loop.RunUntil([] { return GameUIControl::instance->uiLayerParent->Find("TeamWorkoutPre") &&
                                        GameUIControl::instance->uiLayerParent->Find("TeamWorkoutPre")->activeSelf(); }, 10));
  auto* pre = GameUIControl::instance->uiLayerParent->Find("TeamWorkoutPre")->GetComponent<TeamWorkoutPre>();
  loop.RunFrames(2);
  EXPECT_NE(pre->countdownText->text.find(" until"), std::string::npos) << pre->countdownText->text;
  EXPECT_EQ(pre->nameText->text, "Local live group workout");
  EXPECT_EQ(pre->timeText->text.substr(0, 1), "4");  // 240 s: 4 min
  // The warm-up's seconds enter the ride's statistics, one a second, while the record waits for
  // the class's start.
  {
    const size_t before = BikeManager::manager->statsData.TimeList().size();
    loop.RunFor(3);
    EXPECT_NEAR(static_cast<double>(BikeManager::manager->statsData.TimeList().size() - before), 3, 1);
    EXPECT_FALSE(RideComposition::current->record.DuringRecording());
  }

  // The class holds the rider until its start.
  ActivityCtrlMan* ctl = ActivityCtrlMan::Instance();
  ASSERT_TRUE(loop.RunUntil([&] { return ctl->Status() == ActivityCtrlMan::kLocked; }, 10));

  // The voice panels in the nearby list: the coach's name and the listener's wave.
  ASSERT_TRUE(HudPanels::instance && HudPanels::instance->nearBy);
  HudPanels::instance->nearBy->SetRankDetailVisibility(true);
  loop.RunFrames(2);
  ASSERT_TRUE(TeamWorkoutNearby::detailed);
  TeamWorkoutNearby* voice = TeamWorkoutNearby::detailed;
  EXPECT_TRUE(voice->studentGO->activeSelf());
  EXPECT_FALSE(voice->coachGO->activeSelf());
  EXPECT_FALSE(voice->music->gameObject()->activeInHierarchy());  // the music button is the coach's
  // A scripted coach talks in the room: the listener's wave comes on.
  engine::SimVoiceEngine coach;
  ASSERT_EQ(coach.SetAppInfo(LocalVoice::kAppId, LocalVoice::kAppKey, std::to_string(F::kCoachId)), 0);
  ASSERT_EQ(coach.SetServerInfo(services.Voice().Node(), ""), 0);
  ASSERT_EQ(coach.Init(), 0);
  ASSERT_EQ(coach.JoinNationalRoom(room, engine::VoiceEngine::kRoleAnchor, 10000), 0);
  ASSERT_EQ(coach.OpenMic(), 0);
  EXPECT_FALSE(voice->studentVoiceOpenGO->activeSelf());  // silence so far
  engine::SimVoiceEngine::ScriptTalking(std::to_string(F::kCoachId), 70);
  ASSERT_TRUE(loop.RunUntil([&] {
    coach.Poll();
    return voice->studentVoiceOpenGO->activeSelf() && !voice->studentVoiceCloseGO->activeSelf();
  }, 15));
  // A listener's microphone button does nothing.
  voice->OnMicClick();
  EXPECT_FALSE(sim->MicOn());

  // The virtual coach (a one-rider crowd from the class start) leads the class from the start.
  auto plan = FixtureCrowdPlan(*BikeManager::manager->routeNet, 1, services.RiderId(), startAtS * 1000);
  plan.firstId = F::kVirtualCoachId;
  services.Realtime().SetCrowd(std::make_shared<testing::LocalCrowd>(plan));
  ASSERT_TRUE(loop.RunUntil([&] { return ctl->Status() == ActivityCtrlMan::kStarted; }, 90));
  EXPECT_FALSE(pre->gameObject()->activeSelf());  // gone at the start
  ASSERT_TRUE(loop.RunUntil([&] { return ctl->findTargetPlayer; }, 30)) << "the virtual coach was not found";
  loop.RunFor(3);
  // The step panel's clock for a late joiner is the virtual coach's riding time, from the
  // virtual coach's own bike (none would be found under any other id).
  {
    MBike* coachBike = BikeManager::manager->GetPlayerById(F::kVirtualCoachId);
    ASSERT_TRUE(coachBike && coachBike->recentRidingInfo);
    ASSERT_TRUE(WorkoutLeftUI::coach.ridingTime && WorkoutLeftUI::coach.riderIsCoach);
    std::optional<float> coachTime = WorkoutLeftUI::coach.ridingTime();
    ASSERT_TRUE(coachTime);
    EXPECT_FLOAT_EQ(*coachTime, static_cast<float>(coachBike->recentRidingInfo->ridingtime()));
    EXPECT_FALSE(WorkoutLeftUI::coach.riderIsCoach());
  }
  ASSERT_TRUE(tm->CurStep());
  EXPECT_GT(tm->TargetPower(), 0);  // the class's first step targets the trainer

  // The real-time server restarts: after the new handshake the room is joined again, asked of nobody.
  const int joins = services.Voice().Room()->Joins(room, me);
  ASSERT_TRUE(services.Realtime().Restart());
  ASSERT_TRUE(loop.RunUntil([&] { return classPage->rejoins > 0; }, 30));
  ASSERT_TRUE(loop.RunUntil([&] { return services.Voice().Room()->Joins(room, me) > joins; }, 10));
  EXPECT_FALSE(GameController::manager->infoConfirmAlert->IsShown());
  EXPECT_EQ(services.Voice().Room()->RoleOf(room, me), 2);

  // Home again: the room is left with the ride.
  engine::SceneManager::LoadSceneAsync(SceneFlow::kHomeScene);
  ASSERT_TRUE(loop.RunUntil([] { return InScene(SceneFlow::kHomeScene); }, 30));
  ASSERT_TRUE(loop.RunUntil([&] { return services.Voice().Room()->RoleOf(room, me) == 0; }, 10));
  engine::MainLoop::Reset();
}

TEST_F(LiveClassTest, TheCoachsMicrophoneOpensBySelfAndTheMusicButtonOpensTheOwnPlayer) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  LocalServices& services = rider.services;
  F::coach = services.RiderId();
  ASSERT_TRUE(OpenClass(services, F::kGroupWorkoutId, 120));
  auto& loop = engine::MainLoop::Get();
  const std::string me = std::to_string(services.RiderId());
  const std::string room = std::to_string(F::kGroupWorkoutId);
  ASSERT_TRUE(EventManager::Instance()->IsCoach());
  ASSERT_TRUE(Enter(MatchType::TeamWorkout));
  ASSERT_TRUE(loop.RunUntil([&] { return services.Voice().Room()->RoleOf(room, me) == 1; }, 20));
  auto* sim = dynamic_cast<engine::SimVoiceEngine*>(VoiceManager::instance->sVoiceEngine.get());
  ASSERT_NE(sim, nullptr);
  EXPECT_FALSE(sim->MicOn());
  // Two seconds after the join the coach's microphone opens by itself.
  ASSERT_TRUE(loop.RunUntil([&] { return sim->MicOn(); }, 10));
  HudPanels::instance->nearBy->SetRankDetailVisibility(true);
  loop.RunFrames(2);
  TeamWorkoutNearby* voice = TeamWorkoutNearby::detailed;
  ASSERT_NE(voice, nullptr);
  EXPECT_TRUE(voice->coachGO->activeSelf());
  EXPECT_TRUE(voice->coachVoiceOpenGO->activeSelf());
  EXPECT_FALSE(voice->coachVoiceCloseGO->activeSelf());
  // The coach's own voice fills the meter.
  engine::SimVoiceEngine::ScriptTalking(me, 40);
  ASSERT_TRUE(loop.RunUntil([&] { return voice->coachVoiceIconCtr->fillAmount() > 0.5f; }, 5));

  // The music button opens and closes the rider's own music player.
  GameUIControl* ui = GameUIControl::instance;
  ASSERT_TRUE(ui->musicPlayerUI);
  ASSERT_TRUE(voice->music->gameObject()->activeInHierarchy());
  EXPECT_FALSE(ui->musicPlayerUI->activeSelf());
  ASSERT_TRUE(voice->music->musicBtn->Press());
  loop.RunFrames(2);
  EXPECT_TRUE(ui->musicPlayerUI->activeSelf());
  EXPECT_EQ(voice->music->musicIcon->color, Util::GetColorFromString(MusicPlayerIcon::kShownColor));
  ASSERT_TRUE(voice->music->musicBtn->Press());
  loop.RunFrames(2);
  EXPECT_FALSE(ui->musicPlayerUI->activeSelf());

  // The microphone button closes it again.
  voice->OnMicClick();
  EXPECT_FALSE(sim->MicOn());
  EXPECT_TRUE(voice->coachVoiceCloseGO->activeSelf());
  engine::MainLoop::Reset();
}

TEST_F(LiveClassTest, AMusicClassIsDownloadedFromItsPageAndStartsMusicAndScoringAtTheStart) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  LocalServices& services = rider.services;
  ASSERT_TRUE(OpenClass(services, F::kMusicClassEventId, 40));
  auto& loop = engine::MainLoop::Get();
  const std::string me = std::to_string(services.RiderId());
  const std::string room = std::to_string(F::kMusicClassEventId);
  ASSERT_TRUE(loop.RunUntil([&] { return page->musicTeamDetailUI && page->musicTeamDetailUI->Rows().size() == 3; }, 10));
  MusicTeamDetailUI* detail = page->musicTeamDetailUI;
  EXPECT_EQ(detail->Rows()[0]->musicTimeText->text, "00:20");
  // Not yet on the device: the page offers the music, and its download leaves the mode as it was.
  ASSERT_TRUE(detail->downloadBtn->interactable());
  const MatchType before = GameController::manager->CurMatchType();
  ASSERT_TRUE(detail->downloadBtn->Press());
  ASSERT_TRUE(loop.RunUntil([&] { return !detail->downloadBtn->interactable(); }, 60));
  EXPECT_EQ(detail->downloadText->Text(), Tr("Music downloaded"));
  EXPECT_EQ(GameController::manager->CurMatchType(), before);
  const size_t fileReads = services.Http().RequestsTo(std::string(LocalMusicFixture::kFilePrefix) + "track1.mp3").size();
  EXPECT_GE(fileReads, 1u);

  ASSERT_TRUE(Enter(MatchType::MusicTeam));
  // Entering fetched nothing again: the music was on the device.
  EXPECT_EQ(services.Http().RequestsTo(std::string(LocalMusicFixture::kFilePrefix) + "track1.mp3").size(), fileReads);
  ASSERT_TRUE(loop.RunUntil([&] { return services.Voice().Room()->RoleOf(room, me) == 2; }, 20));
  engine::GameObject* go = RideComposition::current->gameObject()->Find("MusicTrainingUI");
  ASSERT_NE(go, nullptr);
  auto* classPage = go->GetComponent<MusicTrainingUI>();
  // Once the ride is handed over, before the start: music and scoring held.
  ASSERT_TRUE(loop.RunUntil([&] { return classPage->started(); }, 30));
  loop.RunFrames(2);
  ASSERT_GT(startAtS * 1000 - EventManager::ServerNow(), 9000) << "entered too late for the held start";
  EXPECT_TRUE(classPage->played.empty());
  ASSERT_TRUE(ScoreManager::Current());
  EXPECT_TRUE(ScoreManager::Current()->GetPauseStatus());
  // At the start (the first card from 8 s before it) music and scoring run.
  ASSERT_TRUE(loop.RunUntil([&] { return !classPage->played.empty(); }, 90));
  const int64_t late = EventManager::ServerNow() - startAtS * 1000;
  EXPECT_GE(late, -500);
  EXPECT_LE(late, 1500);
  EXPECT_FALSE(ScoreManager::Current()->GetPauseStatus());
  EXPECT_EQ(classPage->played.front(), "track1.mp3");
  ASSERT_TRUE(MusicTeamUI::instance);
  ASSERT_TRUE(loop.RunUntil([] { return MusicTeamUI::instance->isStartGame; }, 2));

  // After a real-time restart the music class's room is joined again too.
  const int joins = services.Voice().Room()->Joins(room, me);
  ASSERT_TRUE(services.Realtime().Restart());
  ASSERT_TRUE(loop.RunUntil([&] { return services.Voice().Room()->Joins(room, me) > joins; }, 30));
  engine::MainLoop::Reset();
}


// The coach's scheduled tips of a live music class come on the class clock from the start:
// none while the class is held, the tip due 5 s into the class shown on the banner with its
// audio once the class has run 5 s; the next step's card comes 6 s before the step's end.
TEST_F(LiveClassTest, ALiveMusicClassGivesTheCoachsTipsOnTheClassClockAfterTheStart) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  LocalServices& services = rider.services;
  ASSERT_TRUE(OpenClass(services, F::kMusicClassEventId, 40));
  auto& loop = engine::MainLoop::Get();
  ASSERT_TRUE(Enter(MatchType::MusicTeam));
  engine::GameObject* go = RideComposition::current->gameObject()->Find("MusicTrainingUI");
  ASSERT_NE(go, nullptr);
  auto* classPage = go->GetComponent<MusicTrainingUI>();
  ScrollAlert* banner = classPage->bottomObj->banner;
  ASSERT_NE(banner, nullptr);
  auto classTime = [] {
    auto* bm = BikeManager::manager;
    return bm && bm->primaryBike ? bm->primaryBike->CadenceRidingTime() : 0.0;
  };
  // Held until the start: no tip, whatever the wait.
  bool tipBeforeStart = false;
  ASSERT_TRUE(loop.RunUntil(
      [&] {
        if (EventManager::ServerNow() < startAtS * 1000 - 200)
          tipBeforeStart = tipBeforeStart || banner->IsShown() || !classPage->tipsPlayed.empty();
        return !classPage->played.empty();
      },
      90));
  EXPECT_FALSE(tipBeforeStart);
  // 5 s into the class the coach's tip is read out and shown.
  std::string shown;
  ASSERT_TRUE(loop.RunUntil(
      [&] {
        if (banner->IsShown()) shown = banner->desText->text;
        return !classPage->tipsPlayed.empty();
      },
      30));
  EXPECT_GE(classTime(), 5.0);
  EXPECT_LE(classTime(), 7.0);
  EXPECT_EQ(classPage->tipsPlayed, (std::vector<std::string>{LocalMusicFixture::kTip}));
  loop.RunFrames(2);
  if (banner->IsShown()) shown = banner->desText->text;
  EXPECT_EQ(shown, "Find your rhythm");
  // 6 s before the first step ends (at 20 s) the next step's target card comes, then its count.
  CountDownAnim* count = classPage->countDown;
  ASSERT_NE(count, nullptr);
  auto card = [&] {
    return count->gameObject()->activeInHierarchy() && count->bg && count->bg->activeSelf() &&
           count->tagetSpinCadenceText->text == Tr("Cadence:{0}", 90);
  };
  ASSERT_TRUE(loop.RunUntil(card, 20));
  EXPECT_GE(classTime(), 13.0);
  EXPECT_LE(classTime(), 15.0);
  engine::MainLoop::Reset();
}

}  // namespace
}  // namespace quorin::app
