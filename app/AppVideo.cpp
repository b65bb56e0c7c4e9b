/*
 * Connects the finish page to highlight recording and energy sharing. Each in-ride display is
 * given a recorder; the video page is made on the first press of the highlight button and then
 * reused, and a finished recording hands its file to that page. Energy sharing runs as a routine
 * over several frames, from either the finish page or a stored record. The current page and card
 * are remembered through weak handles, so lookups give null once the object is gone.
 */
#include "app/AppVideo.h"

#include <memory>

#include "app/AppRaceReplay.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/plugins/NativePlugin.h"
#include "engine/plugins/system/SimSystem.h"
#include "events/raceday/MatchRankMan.h"
#include "events/raceday/MatchVideoManager.h"
#include "foundation/WarningAlert.h"
#include "net/http/Telemetry.h"
#include "results/finish/GameResultUI.h"
#include "results/finish/ResultUIAnim.h"
#include "results/finish/ResultWidgets.h"
#include "engine/MainLoop.h"
#include "results/history/GameResultUIForRec.h"
#include "results/share/EcoShareUI.h"
#include "results/finish/ResultText.h"
#include "workouts/music/MusicFreeRideManager.h"
#include "workouts/music/ScoreManager.h"
#include "results/share/GameRecording.h"
#include "results/share/GameRecordingView.h"
#include "results/share/SceneRaceShow.h"
#include "ride/driver/BikeManager.h"
#include "ride/hud/GameUIControl.h"
#include "shell/GameController.h"
#include "shell/GameQualitySetting.h"

namespace quorin {
namespace {

// A weak handle does not keep the page alive: the page belongs to the finish screen it is attached
// to, and a new one can be made for the next ride.
std::weak_ptr<engine::GameObject>& ViewObject() {
  static std::weak_ptr<engine::GameObject> v;
  return v;
}

void SetQuality(int level, bool updateScreen) {
  if (auto* gc = GameController::manager; gc && gc->gameQualitySetting)
    gc->gameQualitySetting->SetQualityValue(level, updateScreen);
}

// Returns the live page or builds one under the result page. Null means the result page or the
// recorder does not exist yet, and callers must check for it.
GameRecordingView* EnsureView() {
  if (auto* v = CurrentRecordingView()) return v;
  auto* ui = GameUIControl::instance;
  if (!ui || !ui->gameResultUI || !ui->gameRecording) return nullptr;
  auto go = engine::GameObject::Create("GameRecordingView", ui->gameResultUI->gameObject());
  // Stored so that CurrentRecordingView, and through it the recorder's callback, can find this
  // page.
  ViewObject() = go->Handle();
  auto* view = go->AddComponent<GameRecordingView>();
  view->recording = ui->gameRecording;
  view->setQuality = SetQuality;
  view->toast = [](const std::string& text) {
    auto* gc = GameController::manager;
    if (gc && gc->fullScreenWarningAlert)
      gc->fullScreenWarningAlert->Show(text);
    else
      engine::Log::Info("[RecordView] ", text);
  };
  view->onClose = [] {
    auto* ui = GameUIControl::instance;
    // The display holds the result page under a more general type; another kind of page makes the
    // cast null and there is no animation to turn back on.
    auto* page = ui ? dynamic_cast<GameResultUI*>(ui->gameResultUI) : nullptr;
    if (page && page->resultUIAnim) page->resultUIAnim->SetEnabled(true);
  };
  view->dataEvent = [](const std::string& page, const std::string& event, const std::string& body) {
    Telemetry::SendEventToDataCollection(page, event, body);
  };
  view->buttonEvent = [](const std::string& page, const std::string& button,
                         const std::string& body) {
    Telemetry::SendButtonClickEvent(page, button, body);
  };
  // The share sheet of the phone: the simulated sheet shares what it is handed.
  view->shareFile = [](const std::string& file, std::function<void(int, const std::string&)> done) {
    engine::PluginObject sys(engine::SimSystem::kClassName);
    if (!sys.Valid()) return;
    sys.Call("shareFile", {file, std::string("Share")});
    if (done) done(1, "Android");
  };
  return view;
}

}  // namespace

std::weak_ptr<engine::GameObject>& CardObject() {
  static std::weak_ptr<engine::GameObject> c;
  return c;
}

// The finish page's energy share: the card made once, filled a frame later, captured and
// shared a frame after that.
engine::Task<void> ShareEnergyCard(engine::GameObject* page) {
  EcoShareUI* card = CurrentEcoShareCard();
  if (!card) {
    card = EcoShareUI::Create(page);
    CardObject() = card->gameObject()->Handle();
  }
  co_await engine::NextFrame();
  card->SetContent();
  co_await engine::NextFrame();
  co_await card->StartScreenhot();
}

// The record detail's energy share: the same card, filled from the stored record.
engine::Task<void> ShareRecordEnergyCard(engine::GameObject* page, RecordDetailInfo info) {
  // `info` is taken by value because the routine goes on for frames after the hook that passed a
  // reference has returned.
  EcoShareUI* card = CurrentEcoShareCard();
  // A card under another page is destroyed and made anew, because it has to sit on the page being
  // shared. The stored handle is replaced as well, so CurrentEcoShareCard finds the new card.
  if (!card || card->gameObject()->parent() != page) {
    if (card) engine::GameObject::Destroy(card->gameObject());
    card = EcoShareUI::Create(page);
    CardObject() = card->gameObject()->Handle();
  }
  co_await engine::NextFrame();
  card->SetContent(info);
  co_await engine::NextFrame();
  co_await card->StartScreenhot();
}

EcoShareUI* CurrentEcoShareCard() {
  auto go = CardObject().lock();
  return go ? go->GetComponent<EcoShareUI>() : nullptr;
}

GameRecordingView* CurrentRecordingView() {
  auto go = ViewObject().lock();
  return go ? go->GetComponent<GameRecordingView>() : nullptr;
}

void InstallAppVideo() {
  // Runs for a display that wants its recorder; the callbacks look up the managers when called, so
  // they may appear or change later. Without a controller, the match type and quality read as 0.
  GameUIControl::makeRecording = [](GameUIControl& ui) -> GameRecording* {
    auto* rec = ui.gameObject()->AddComponent<GameRecording>();
    rec->matchType = [] {
      auto* gc = GameController::manager;
      return gc ? static_cast<int>(gc->CurMatchType()) : 0;
    };
    rec->setQuality = SetQuality;
    rec->settingsQuality = [] {
      auto* gc = GameController::manager;
      return gc && gc->settingsInfo ? static_cast<int>(gc->settingsInfo->graphQuality) : 0;
    };
    rec->show = std::make_unique<SceneRaceShow>(rec->gameObject());
    // While recording, the main loop steps at the video's frame rate; 0 gives the former step back.
    rec->setTargetFrameRate = [](int fps) {
      static double former = 0;
      auto& loop = engine::MainLoop::Get();
      if (fps > 0) {
        // The former step is saved only on the first start, so changing the rate while recording
        // does not lose it. From a step of 1/60 s, a call with 30 saves 1/60 and sets 1/30, a call
        // with 25 sets 1/25 and keeps 1/60, and a call with 0 restores 1/60. The saved value is
        // static and so shared by all recorders.
        if (former <= 0) former = loop.FrameInterval();
        loop.SetFrameInterval(1.0 / fps);
      } else if (former > 0) {
        loop.SetFrameInterval(former);
        former = 0;
      }
    };
    rec->onRecorded = [](const std::string& path) {
      // The path is set before loading starts. Without a video page the result is not shown
      // anywhere.
      if (auto* view = CurrentRecordingView()) {
        view->filePath = path;
        view->LoadMp4();
      }
    };
    return rec;
  };
  GameResultUI::hooks.selfRank = [] {
    // Rank 0 stands for no rank known.
    MatchRankMan* ranks = MatchRankMan::Instance();
    return ranks && ranks->selfRankInfo ? ranks->selfRankInfo->rank : 0;
  };
  EcoShareUI::hooks.nickname = [] {
    auto* gc = GameController::manager;
    return gc ? gc->userInfo.nickname : std::string();
  };
  EcoShareUI::hooks.startTimeMs = [] {
    auto* bm = BikeManager::manager;
    return bm ? bm->startRidingTime : int64_t{0};
  };
  // The activity's name, and a music class's scores (a music free ride only while it runs).
  EcoShareUI::hooks.gameName = [] {
    auto* gc = GameController::manager;
    return gc ? ResultText::GameName(gc->CurMatchType()) : std::string();
  };
  // No value means that this was no music ride or that no scores exist. Otherwise the six numbers
  // come in a fixed order: total, power, heart, cadence, longest stable count, completion. Whoever
  // reads them goes by position, so the order must stay.
  EcoShareUI::hooks.musicScores = []() -> std::optional<std::vector<int>> {
    auto* gc = GameController::manager;
    if (!gc) return std::nullopt;
    MatchType t = gc->CurMatchType();
    auto* freeRide = MusicFreeRideManager::Instance();
    bool music = t == MatchType::MusicWorkout || t == MatchType::MusicTeam || t == MatchType::MusicMatch ||
                 (t == MatchType::MusicFreeRide && freeRide && freeRide->DuringMusicFreeRide());
    ScoreManager* score = ScoreManager::Current();
    if (!music || !score) return std::nullopt;
    return std::vector<int>{score->GetTotalScore(), score->powerScore, score->heartScore, score->GetCadenceScore(),
                            score->GetMaxStableCount(), score->GetCompletion()};
  };
  EcoShareUI::hooks.avatarId = [] {
    auto* gc = GameController::manager;
    return gc ? gc->userInfo.avatar : std::string();
  };
  GameResultUIForRec::hooks.energyShareCard = [](engine::GameObject* page, const RecordDetailInfo& info) {
    // The page's handle goes along with the routine, which works on that page across several
    // frames.
    engine::StartRoutine(ShareRecordEnergyCard(page, info), page->Handle());
  };
  GameResultUI::hooks.ecoShare = [] {
    auto* ui = GameUIControl::instance;
    if (!ui || !ui->gameResultUI) return;
    engine::GameObject* page = ui->gameResultUI->gameObject();
    engine::StartRoutine(ShareEnergyCard(page), page->Handle());
  };
  GameResultUI::hooks.prepareReplay = [] {
    if (MatchVideoManager* replay = app::CurrentRaceReplay()) replay->PreStartPlay();
  };
  GameResultUI::hooks.startRecord = [](int level) {
    GameRecordingView* view = EnsureView();
    if (!view) {
      engine::Log::Warning("[RecordView] no race display to record");
      return;
    }
    view->StartRecord(level);
    // The recommendation is set one frame after recording starts. The page is looked up again
    // then, because it may have been destroyed in between.
    ResultWidgets::AfterFrames(view->gameObject(), 1, [level] {
      if (auto* v = CurrentRecordingView()) v->SetRecommand(level);
    });
  };
}

}  // namespace quorin
