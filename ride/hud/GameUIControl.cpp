/*
 * Builds the in-ride panels once, then each frame shows those that fit the mode and view and
 * offers the mode's finish action to the uploads. Awake makes the layers that Start builds the
 * panels under, and Update waits until InitUI has set isInit. The class, workout and race actions
 * reach ShowGameResult from an upload callback, while a completed route shows a notice and turns
 * the mode to Relax. Each step reads Mode() afresh, so a mode change takes effect without a call
 * to this class.
 */
#include "ride/hud/GameUIControl.h"

#include <memory>

#include "devices/control/LimitChecker.h"
#include "engine/Log.h"
#include "engine/detail/ActiveFlagsGeneration.h"
#include "foundation/InfoShowAlert.h"
#include "foundation/UtilText.h"
#include "net/api/ResultApi.h"
#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "ride/hud/LimitUI.h"
#include "ride/hud/RideQuit.h"
#include "net/session/SessionExit.h"
#include "foundation/FinishAlert.h"
#include "foundation/WarningAlert.h"
#include "shell/GameController.h"
#include "shell/LoadingUI.h"
#include "engine/text/Texts.h"

namespace quorin {

GameUIControl* GameUIControl::instance = nullptr;
IRideUploads* GameUIControl::uploads = nullptr;
std::function<GameResultPage*(engine::GameObject*)> GameUIControl::makeResultPage;

namespace {
using M = MatchType;
bool In(M t, std::initializer_list<M> set) {
  for (M m : set)
    if (m == t) return true;
  return false;
}
}  // namespace

MatchType GameUIControl::Mode() const {
  if (matchType) return matchType();
  return GameController::manager ? GameController::manager->CurMatchType() : MatchType::Relax;
}

void GameUIControl::Awake() {
  // A second root leaves before it touches `uploads`, so it does not reset the upload state of the
  // ride in progress. OnDestroy makes the same check, so its removal does not clear `instance`
  // either.
  if (instance && instance != this) {
    engine::Log::Warning("[HUD] a second display root in the ride scene is removed");
    engine::GameObject::Destroy(gameObject());
    return;
  }
  instance = this;
  if (uploads) uploads->Init();
  reEnterMatchFinished = false;
  auto layer = [this](const char* name) {
    auto go = engine::GameObject::Create(name, gameObject());
    return go.get();
  };
  if (!uiLayerParent) uiLayerParent = layer("UILayer");
  if (!level1) level1 = layer("Level1");
  if (!level3) level3 = layer("Level3");
  if (!layer0) layer0 = layer("Layer0");
  if (!layer1) layer1 = layer("Layer1");
  if (!layer2) layer2 = layer("Layer2");
  if (!layer3) layer3 = layer("Layer3");
  if (!ridingSetting) ridingSetting = layer("RidingSetting");
  if (!powerChart) powerChart = layer("PowerChart");
  if (!gameMapUI) gameMapUI = layer("GameMapUI");
  if (!limitUI) {
    auto* go = layer("LimitUI");
    limitUI = go->AddComponent<LimitUI>();
    go->SetActive(false);
  }
}

void GameUIControl::Start() {
  isSpeedTip = true;
  isShowGameResult = false;
  // Comes first because the switch below reads the panel pointers that InitUI fills in.
  InitUI();
  if (observer && observer()) return;
  auto* gc = GameController::manager;
  bool fitLine = gc && gc->rideSelections.seriesEvent && gc->rideSelections.seriesEvent->isfitLine;
  // Worked out once per ride: when RouteCompleted turns a FreeRide into Relax, showChart stays
  // true, although IsShowPowerChart gives false for Relax.
  showChart = IsShowPowerChart(Mode(), fitLine);
  // The shared power chart sits in the bottom area of the mode's display.
  engine::GameObject* under = nullptr;
  switch (Mode()) {
    case M::Workout: under = normalTrainingUI; break;
    case M::ExploreFreeRide: under = exploreGameUI; break;
    case M::FreeRide:
    case M::MusicFreeRide:
    case M::FitRoute: under = freeRideGameUI; break;
    case M::DateRidingMatch: under = dateRidingUI; break;
    case M::Match: under = eventMatchUI; break;
    case M::TeamWorkout: under = teamWorkoutUI; break;
    case M::DateRidingWorkout: under = dateridingWorkoutUI; break;
    case M::Competition: under = fitLine ? nullptr : freeRideGameUI; break;
    default: break;
  }
  if (under && powerChart) powerChart->SetParent(under);
  if (makeRecording && !gameRecording) gameRecording = makeRecording(*this);
  if (displayStarted) displayStarted();
}

void GameUIControl::Update() {
  if (!isInit || (observer && observer())) return;
  // Panels are switched before the finish check, so a route that completes in this frame and
  // becomes Relax gets its new panels in the next one.
  SwitchGameUI();
  CheckGameFinish();
  engine::SetActiveFast(powerChart, showChart);
  if (uploads) uploads->CheckValidate();
}

void GameUIControl::OnDestroy() {
  if (instance != this) return;
  instance = nullptr;
  if (auto* gc = GameController::manager) {
    // These flags sit on the root object, not on the display, so they would carry over into the
    // next ride unless reset here.
    gc->freeRideTip197 = false;
    gc->connectedVornaEco = false;
    gc->connectedSpeedDev = false;
    gc->isBlankDevice = true;
    gc->isSeries = false;
    gc->isCamp = false;
  }
}

engine::GameObject* GameUIControl::CreateUI(const std::string& path, engine::GameObject* parent) {
  // For "GameUI/FreeRideGameUI" the last slash is at index 6, so the name starts at 7:
  // "FreeRideGameUI". Without a slash, npos + 1 wraps to 0 and the whole path is the name.
  std::string name = path.substr(path.find_last_of('/') + 1);
  auto go = engine::GameObject::Create(name, parent ? parent : uiLayerParent);
  go->AddComponent<ModeDisplay>()->resourcePath = path;
  if (auto it = templates.find(path); it != templates.end() && it->second) it->second(go.get());
  return go.get();
}

void GameUIControl::InitUI() {
  // Returning here leaves the mode panels null, which is why Start and Update also leave early for
  // a spectator.
  if (observer && observer()) {
    observerMainUI = CreateUI("GameUI/ObserverMainUI");
    isInit = true;
    return;
  }
  if (In(Mode(), {M::Workout, M::MusicWorkout})) {
    videoPlayerCtrlUI = CreateUI("GameUI/WorkoutVideoUI", level1);
    videoPlayerCtrlUI->SetActive(false);
  }
  freeRideGameUI = CreateUI("GameUI/FreeRideGameUI");
  exploreGameUI = CreateUI("GameUI/ExploreGameUI");
  freeRowGameUI = CreateUI("GameUI/FreeRowerGameUI");
  unlimitSceneRowGameUI = CreateUI("GameUI/UnlimitRowerGameUI");
  rowerTrainingUI = CreateUI("GameUI/RowerTrainingUI");
  eventMatchUI = CreateUI("GameUI/MatchGameUI");
  // Both match modes use one template but get an object each, so SwitchPanels can show either one
  // alone.
  dateRidingUI = CreateUI("GameUI/MatchGameUI");
  musicFreeRideUI = CreateUI("GameUI/MusicFreeRideUI");
  musicTeamUI = CreateUI("GameUI/MusicTeamUI");
  musicMatchUI = CreateUI("GameUI/MusicMatchUI");
  musicTrainingUI = CreateUI("GameUI/MusicTrainingUI");
  normalTrainingUI = CreateUI("GameUI/NormalTrainingUI");
  otherDataUI = CreateUI("GameUI/OtherDataUI");
  teamWorkoutUI = CreateUI("GameUI/TeamWorkoutUI");
  dateridingWorkoutUI = CreateUI("GameUI/DateRidingWorkoutUI");
  engine::GameObject* result = CreateUI("GameUI/GameResultUI", level3);
  gameResultUI = makeResultPage ? makeResultPage(result) : nullptr;
  // Covers a missing factory as well as one that returns null, so a page is attached in both
  // cases.
  if (!gameResultUI) gameResultUI = result->AddComponent<GameResultPage>();
  result->SetActive(false);
  isInit = true;
}

// SwitchGameUI compares this array as a whole, so replacing a panel pointer during the ride forces
// a new pass. A panel added to SwitchPanels belongs here too, with the array size raised to match.
GameUIControl::ModePanels GameUIControl::Panels() const {
  return {gameMapUI,     unlimitSceneRowGameUI, teamWorkoutUI,   dateridingWorkoutUI, musicTeamUI,    musicMatchUI,
          freeRideGameUI, exploreGameUI,        freeRowGameUI,   rowerTrainingUI,     normalTrainingUI, musicTrainingUI,
          eventMatchUI,  dateRidingUI,          musicFreeRideUI, otherDataUI};
}

void GameUIControl::SwitchGameUI() {
  M t = Mode();
  bool music = duringMusicFreeRide && duringMusicFreeRide();
  bool own = true;
  if (ownView) {
    own = ownView();
  } else if (auto* bm = BikeManager::manager) {
    // The view is the rider's own when the focused player is the primary bike; with neither a hook
    // nor a bike manager, `own` stays true.
    own = bm->primaryBike == bm->GetFocusPlayer();
  }
  // The mode stands for most of a ride: the panels are not looked at again while the last pass
  // found each as asked, no active flag changed since and the wishes are the same.
  const uint64_t before = engine::detail::ActiveFlagsGeneration();
  const ModePanels shown = Panels();
  if (switchSettled_ == before && t == switchedMode_ && music == switchedMusic_ && own == switchedOwn_ &&
      shown == switchedPanels_)
    return;
  SwitchPanels(t, music, own);
  // The count is kept only if the pass changed no flag. Say it reads 41 and the pass flips two
  // panels, leaving 43: 0 is stored, so the next frame runs the pass again, finds nothing to
  // change and stores 43, and the frame after that returns early. A flag changed elsewhere moves
  // the count and brings the pass back.
  switchSettled_ = engine::detail::ActiveFlagsGeneration() == before ? before : 0;
  switchedMode_ = t;
  switchedMusic_ = music;
  switchedOwn_ = own;
  switchedPanels_ = shown;
}

// The map and the rower room panel are set before the split because they do not depend on the
// view. MusicFreeRide has two faces in the own view: outside the music part the map and
// freeRideGameUI show, during it musicTrainingUI replaces them, and musicFreeRideUI stays on in
// both.
void GameUIControl::SwitchPanels(M t, bool music, bool own) {
  engine::SetActiveFast(gameMapUI, In(t, {M::Relax, M::FreeRide, M::Competition, M::Match, M::DateRidingMatch,
                                          M::ExploreFreeRide, M::FitRoute}) ||
                                       (t == M::MusicFreeRide && !music));
  engine::SetActiveFast(unlimitSceneRowGameUI, t == M::RowerRoomMatch);
  if (own) {
    engine::SetActiveFast(teamWorkoutUI, t == M::TeamWorkout);
    engine::SetActiveFast(dateridingWorkoutUI, t == M::DateRidingWorkout);
    engine::SetActiveFast(musicTeamUI, t == M::MusicTeam);
    engine::SetActiveFast(musicMatchUI, t == M::MusicMatch);
    engine::SetActiveFast(freeRideGameUI, In(t, {M::FreeRide, M::Competition, M::FitRoute, M::Relax}) ||
                                              (t == M::MusicFreeRide && !music));
    engine::SetActiveFast(exploreGameUI, t == M::ExploreFreeRide);
    engine::SetActiveFast(freeRowGameUI, t == M::FreeRow);
    engine::SetActiveFast(rowerTrainingUI, t == M::RowMusicWorkout);
    engine::SetActiveFast(normalTrainingUI, t == M::Workout);
    engine::SetActiveFast(musicTrainingUI, t == M::MusicWorkout || (t == M::MusicFreeRide && music));
    engine::SetActiveFast(eventMatchUI, t == M::Match);
    engine::SetActiveFast(dateRidingUI, t == M::DateRidingMatch);
    engine::SetActiveFast(musicFreeRideUI, t == M::MusicFreeRide);
    engine::SetActiveFast(otherDataUI, false);
    return;
  }
  engine::SetActiveFast(freeRideGameUI, false);
  engine::SetActiveFast(normalTrainingUI, t == M::Workout);
  engine::SetActiveFast(musicTrainingUI, t == M::MusicWorkout);
  engine::SetActiveFast(musicTeamUI, t == M::MusicTeam);
  engine::SetActiveFast(musicMatchUI, t == M::MusicMatch);
  for (engine::GameObject* go : {eventMatchUI, dateRidingUI, musicFreeRideUI, exploreGameUI})
    engine::SetActiveFast(go, false);
  engine::SetActiveFast(teamWorkoutUI, t == M::TeamWorkout);
  engine::SetActiveFast(dateridingWorkoutUI, t == M::DateRidingWorkout);
  // The listed modes keep a panel of their own while another rider is watched. In FreeRide, by
  // contrast, freeRideGameUI goes off above and otherDataUI comes on here.
  engine::SetActiveFast(otherDataUI, !In(t, {M::Workout, M::DateRidingWorkout, M::TeamWorkout, M::MusicWorkout,
                                             M::MusicTeam, M::MusicMatch, M::RowerRoomMatch}));
}

void GameUIControl::CheckGameFinish() {
  M t = Mode();
  static const std::function<void()> kNone;
  const std::function<void()>* action = &kNone;
  bool entered = musicFreeRideEntered && musicFreeRideEntered();
  // Once the music part of a MusicFreeRide was entered, no branch matches, so the mode has no
  // finish action here.
  if (t == M::FreeRide || (t == M::MusicFreeRide && !entered)) {
    action = &routeCompleted_;
  } else if (t == M::Workout) {
    action = &workoutResult_;
  } else if (t == M::MusicWorkout || t == M::RowMusicWorkout || t == M::MusicTeam || t == M::MusicMatch) {
    action = &classResult_;
  } else if (t == M::Competition) {
    action = &raceResult_;
  } else if (t == M::FitRoute) {
    action = &fitRouteResult_;
  } else if (t == M::DateRidingWorkout && roomWorkoutFinish) {
    action = &roomWorkoutFinish;
  } else if (t == M::TeamWorkout && teamWorkoutFinish) {
    action = &teamWorkoutFinish;
  } else if (t == M::RowerRoomMatch && rowerRoomFinish) {
    action = &rowerRoomFinish;
  }
  // The result flows of rower rooms and team rides belong to their own subsystems; they end
  // through quitting until they are wired here.
  if (!*action) return;
  if (!uploads) return;
  // Asked every frame, run once: the uploads run the action within the call, so it goes down
  // by reference, through the call made once, and runs only while the display is still shown
  // (as WhileShown's).
  engine::GameObject* go = gameObject();
  if (!go) {
    uploads->CheckFinish(*action);
    return;
  }
  if (finishShown_.expired()) finishShown_ = go->Handle();
  // Has to be set before the call below, as finishCall_ reads the chosen action through this
  // pointer.
  finishAction_ = action;
  uploads->CheckFinish(finishCall_);
}

std::function<void()> GameUIControl::WhileShown(std::function<void()> fn) {
  if (!gameObject()) return fn;
  // The handle is weak, so a pending upload does not keep the display alive, and `fn` can capture
  // `this` because it is skipped once the object is gone.
  return [shown = gameObject()->Handle(), fn = std::move(fn)] {
    if (shown.lock()) fn();
  };
}

// Ending in Relax keeps the route from completing twice, since CheckGameFinish has no action for
// that mode. The map and freeRideGameUI stay up, because SwitchPanels lists Relax for both.
void GameUIControl::RouteCompleted() {
  M t = Mode();
  auto* gc = GameController::manager;
  if (gc) gc->freeRideTip197 = true;
  bool cheat = false;
  if (powerLimitCheat) {
    cheat = powerLimitCheat();
  } else if (auto* bm = BikeManager::manager; bm && bm->limitChecker) {
    cheat = bm->limitChecker->IsCheat();
  }
  if (t == M::FreeRide && cheat) {
    // A flagged power limit gets only the fair-play notice: no congratulation, no manifest.
    if (limitUI) limitUI->Show();
  } else {
    StoreManifest();
    std::string text = Tr("Congratulations on completing the route.");
    std::string second = Tr("Riding time: {0}", Util::SecondToStringWithFormat(totalRidingTime, "m:s:c"));
    if (toast) {
      toast(text, second, 3, 70);
    } else if (gc && gc->infoShowAlert) {
      gc->infoShowAlert->Show(text, 3, second, {}, 70);
    }
    engine::Log::Info("[HUD] " + text + " " + second);
  }
  // The ride goes on as a relaxed ride; the record is uploaded when the rider quits.
  if (gc) gc->CurMatchType(M::Relax);
}

bool GameUIControl::StoreManifest() {
  // The hook goes before `uploads`, and with neither the answer is false. The callers here go on
  // whatever it returns, so a failed write is logged but does not hold up the result.
  bool stored = storeManifest ? storeManifest() : uploads && uploads->StoreManifest();
  if (!stored) engine::Log::Warning("[HUD] the record manifest was not stored");
  return stored;
}

void GameUIControl::RaceResult(bool fitRoute) {
  auto* gc = GameController::manager;
  if (!gc) return;
  if (auto* bm = BikeManager::manager; bm && bm->primaryBike) bm->primaryBike->LockSpeed();
  // A reference into the root object, so a text generated below is kept there: `failure` reads it
  // back for the retry and `success` clears it. A text that is already set is sent as it stands.
  std::string& text = fitRoute ? gc->FitRouteResult : gc->CompetitionResult;
  if (text.empty()) {
    if (fitRoute) {
      api::FitRouteResultInputs in;
      if (ResultApi::resultHooks.fillFitRouteInputs) ResultApi::resultHooks.fillFitRouteInputs(in);
      text = ResultApi::GenerateFitRouteResult(in);
    } else {
      text = ResultApi::GenerateMatchCompeitionResult(ResultApi::RaceInputs(M::Competition));
    }
  }
  StoreManifest();
  // Shared because the first send and the retry in `failure` need the same step, and a retry can
  // come after this function has returned.
  auto success = std::make_shared<std::function<void()>>();
  *success = [this, fitRoute] {
    auto* g = GameController::manager;
    if (!g) return;
    (fitRoute ? g->FitRouteResult : g->CompetitionResult).clear();
    StoreManifest();
    if (!uploads) return;
    auto done = [this] {
      ShowGameResult();
      if (auto* b = BikeManager::manager; b && b->primaryBike) b->primaryBike->LockSpeed();
      if (auto* g2 = GameController::manager; g2 && g2->loadingUI) g2->loadingUI->Hide();
    };
    if (fitRoute) uploads->UploadFitRoute(WhileShown(done));
    else uploads->UploadCompetition(WhileShown(done));
  };
  // A refused result goes to the re-upload dialog, whose retry sends it again with the same
  // success step; the record upload waits for it.
  auto failure = [success, fitRoute] {
    auto* g = GameController::manager;
    std::string again = g ? (fitRoute ? g->FitRouteResult : g->CompetitionResult) : "";
    if (fitRoute) ResultApi::FailSendFitRouteResultOf(again, *success, false);
    else ResultApi::FailSendResultOf(M::Competition, again, *success, false);
  };
  if (fitRoute) ResultApi::SendFitRouteResultOf(text, *success, failure);
  else ResultApi::SendMatchResultOf(M::Competition, text, 0, *success, failure);
}

void GameUIControl::ClassResult() {
  if (!uploads) return;
  uploads->UploadCommonRecord(WhileShown([this] {
    auto* gc = GameController::manager;
    if (gc && gc->loadingUI) gc->loadingUI->Hide();
    // Guarded separately, because `last` is handed on to a banner or alert and can run later than
    // this callback, when the display may be gone.
    auto last = WhileShown([this] {
      auto* g = GameController::manager;
      if (g && g->bEnterFirstRidingClass) {
        g->isEnterGuideTest = true;
        Util::ExitGame();
      } else {
        ShowGameResult();
      }
      if (auto* b = BikeManager::manager; b && b->primaryBike) b->primaryBike->LockSpeed();
      if (closeMusic) closeMusic();
      else Util::CloseMusic();
    });
    // Outside a camp the finish banner gets `last`; in a camp the full-screen alert does, for a
    // completed session. In the remaining cases, such as a missing alert, `last` runs at once, so
    // the flow still reaches its end.
    if (!gc || !gc->isCamp) {
      if (gc && gc->finishAlert) gc->finishAlert->Show(last);
      else last();
    } else if (campSessionComplete && campSessionComplete() && gc->fullScreenWarningAlert) {
      gc->fullScreenWarningAlert->Show(Tr("Congratulations on completing this session"), last);
    } else {
      last();
    }
  }));
  CheckGuideFinish();
}

void GameUIControl::WorkoutResult() {
  auto* bm = BikeManager::manager;
  if (bm && bm->primaryBike) {
    totalRidingTime = bm->primaryBike->PowerRidingTime();
    // A count, not an index: 1800 samples give 1800, while the last sample has index 1799. It is
    // set ahead of ShowGameResult so that the page has it when it builds.
    if (gameResultUI) gameResultUI->chartMaxIndex = static_cast<int>(bm->statsData.TimeList().size());
    bm->primaryBike->LockSpeed();
  }
  if (!uploads) return;
  uploads->UploadCommonRecord(WhileShown([this] {
    if (auto* gc = GameController::manager; gc && gc->loadingUI) gc->loadingUI->Hide();
    ShowGameResult();
    if (auto* b = BikeManager::manager; b && b->primaryBike) b->primaryBike->LockSpeed();
  }));
  // As soon as the upload has started, not once it has ended.
  CheckGuideFinish();
}

void GameUIControl::CheckGuideFinish() {
  engine::Log::Info("CheckGuideFinish.......");
  if (guideFinish) guideFinish();
}

void GameUIControl::ShowGameResult() {
  SetOtherUIVisable(true);
  if (gameResultUI) {
    // The page object goes active before Show, which builds the page on the understanding that it
    // is visible.
    gameResultUI->gameObject()->SetActive(true);
    gameResultUI->Show();
  }
  isShowGameResult = true;
  engine::SetActiveFast(videoPlayerCtrlUI, false);
}

// The root is activated even when `vis` is false, since nothing under an inactive root would be
// seen. The result page's parent, level3, is left as it is.
void GameUIControl::SetOtherUIVisable(bool vis) {
  gameObject()->SetActive(true);
  for (engine::GameObject* go : {layer0, layer1, layer2, ridingSetting}) engine::SetActiveFast(go, vis);
}

// For Competition the line alone decides. Modes outside the list, such as Relax, MusicWorkout and
// FreeRow, have no chart.
bool GameUIControl::IsShowPowerChart(MatchType t, bool seriesOnFitLine) {
  if (t == M::Competition) return !seriesOnFitLine;
  return In(t, {M::Workout, M::FreeRide, M::ExploreFreeRide, M::MusicFreeRide, M::Match, M::DateRidingMatch,
                M::TeamWorkout, M::FitRoute, M::DateRidingWorkout});
}

}  // namespace quorin
