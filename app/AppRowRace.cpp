/*
 * Joins the rowing race of mode 15 to the ride, the in-ride display and the finish page by filling
 * their static hooks. A ride of that mode gets a RowRaceLink on its object, which holds the
 * standings and the race control and ends with the ride. Course and race goals are set as the ride
 * is built, while the control waits for ActivityCtrlMan's rowRoomMatch hook. During the ride the
 * link refreshes the standings from the driver's latest data. At the finish, rowerRoomFinish
 * uploads the race and then opens the finish page, where ShowRaceResult fills the race section.
 */
#include "app/AppRowRace.h"

#include "app/AppRide.h"
#include "engine/Log.h"
#include "events/raceday/ActivityCtrlMan.h"
#include "foundation/InfoConfirmAlert.h"
#include "foundation/WarningAlert.h"
#include "net/session/SessionExit.h"
#include "net/session/SessionRide.h"
#include "records/QuorinSTManager.h"
#include "results/finish/GameResultUI.h"
#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "ride/hud/GameUIControl.h"
#include "ride/hud/RideQuit.h"
#include "rowing/race/ParvoRankAlert.h"
#include "rowing/race/RowMessageManager.h"
#include "rowing/race/RowRoomMatchCtrlMan.h"
#include "rowing/race/UnlimitRowerScene.h"
#include "rowing/race/UnlimitSceneGameUI.h"
#include "rowing/race/UnlimitSceneResultUI.h"
#include "rowing/rooms/RowerRoomManager.h"
#include "shell/GameController.h"
#include "shell/I18N.h"
#include "shell/LoadingUI.h"
#include "shell/SceneFlow.h"
#include "engine/MainLoop.h"
#include "engine/text/Texts.h"

namespace quorin::app {
namespace {

std::string Lang(const std::string& key) {
  return Tr(key);
}

// Closes the ride's record, deletes its record stream and leaves the ride.
void DropRideAndExit() {
  // FinishFitWritting has to come before ClearSTFile, so that the stream is deleted only once the
  // record is closed. Without a ride both steps are skipped and ExitGame still runs.
  RideComposition* ride = RideComposition::current;
  if (ride && ride->driver) ride->driver->FinishFitWritting();
  if (ride) QuorinSTManager::ClearSTFile(ride->record.man.FullName());
  Util::ExitGame();
}

// Reuses the live banner, or makes one under the controller's RootCanvas when first needed.
// Returns null without a controller or canvas, so the caller checks the result.
ParvoRankAlert* Banner() {
  if (ParvoRankAlert::instance) return ParvoRankAlert::instance;
  auto* gc = GameController::manager;
  engine::GameObject* canvas = gc ? gc->gameObject()->Find("RootCanvas") : nullptr;
  return canvas ? ParvoRankAlert::Create(canvas) : nullptr;
}

// The standings and the race control of one race, with the ride's object (they end with it).
class RowRaceLink : public engine::Component {
 public:
  RowMessageManager standings;
  RowRoomMatchCtrlMan ctl;
  double timer = 1;  // the first refresh at once

  void Awake() override {
    RowMessageManager::current = &standings;
    // Each finisher of the race on the banner (message 4611).
    if (auto* gc = GameController::manager)
      finishToken_ = gc->tinyMsgHub.Subscribe<MatchAchievementMsg>([](const MatchAchievementMsg& m) {
        // Achievements of other modes come over the same hub and are dropped here.
        if (m.mode != MatchType::RowerRoomMatch) return;
        if (ParvoRankAlert* banner = Banner()) banner->Show(m.result.id, m.result.rank, m.result.username, {});
      });
  }
  void OnDestroy() override {
    // Cleared only while it still points here: if another link has put its own standings in place,
    // destroying this one must not wipe them. Left set, the pointer would outlive the standings,
    // which are a member of this link.
    if (RowMessageManager::current == &standings) RowMessageManager::current = nullptr;
    if (auto* gc = GameController::manager) gc->tinyMsgHub.Unsubscribe(finishToken_);
  }
  // The standings once a second from the latest positions; the own race symbol once seen; the
  // watcher list as the session keeps it.
  void Update() override {
    BikeManager* bm = BikeManager::manager;
    if (!bm) return;
    timer += engine::MainLoop::Get().DeltaTime();
    if (timer < 1) return;
    // Takes off one second instead of resetting to zero, so the remainder counts toward the next
    // refresh: a timer at 1.02 goes on from 0.02 and the pace does not drift. After a very long
    // frame the timer can still be at 1 or more, and the next frame refreshes again.
    timer -= 1;
    if (bm->nearByDatas)
      for (const auto& p : bm->nearByDatas->positions())
        if (p.id() == bm->user.id) standings.LearnSelfSymbol(p.symbol());
    standings.UpdateData();
    standings.UpdateRank();
    // The whole message is compared with the last one, so an unchanged watcher list is not parsed
    // again. It is remembered before it is read: a list that fails to read is warned about once,
    // not every second, and the last good watchInfo stays in use.
    if (bm->watchInfo && *bm->watchInfo != lastWatch_) {
      lastWatch_ = *bm->watchInfo;
      UnlimitSceneWatchInfo w;
      if (auto err = UnlimitSceneWatchInfo::Read(lastWatch_, w); !err.empty())
        engine::Log::Warning("[RowRace] ", err);
      else
        standings.watchInfo = w;
    }
  }

 private:
  nlohmann::json lastWatch_;
  SubscriptionToken finishToken_;
};

// The hooks capture nothing and find the controller at each call, so they hold no pointer that
// could go stale. Without a controller, a dialog or an end notice is dropped.
void WireStandings(RowMessageManager& s) {
  s.hooks.dialog = [](const std::string& text, bool queue, std::function<void()> quit) {
    auto* gc = GameController::manager;
    if (!gc || !gc->infoConfirmAlert) return;
    gc->infoConfirmAlert->ShowWithText("Tips", Lang(text), std::move(quit), {}, Lang("QUIT"), "NO",
                                       ConfirmAlertType::Single, 20, 160, engine::ui::TextAnchor::MiddleCenter, queue);
  };
  s.hooks.publishEnded = [] {
    if (auto* gc = GameController::manager) gc->tinyMsgHub.Publish(ChangeRowRoomTextStatus{});
  };
  s.hooks.dropRideAndExit = DropRideAndExit;
}

void WireControl(RowRoomMatchCtrlMan& c, RowMessageManager& s) {
  // Both objects are members of the same RowRaceLink, so this plain pointer is good for as long as
  // the control that holds it.
  c.hooks.standings = &s;
  c.hooks.isRowerRoomMode = [] {
    auto* gc = GameController::manager;
    return gc && gc->CurMatchType() == MatchType::RowerRoomMatch;
  };
  // Copied as it stands when the ride is built: ActivityCtrlMan's isInGuide has to be set before
  // then, and a later change to it does not reach this control.
  c.hooks.inGuide = ActivityCtrlMan::hooks.isInGuide;
  c.hooks.toast = [](const std::string& text) {
    if (auto* gc = GameController::manager; gc && gc->fullScreenWarningAlert) gc->fullScreenWarningAlert->Show(text);
  };
  c.hooks.activityFinish = [] {
    RideComposition* ride = RideComposition::current;
    return ride && ride->uploads.man.activityFinish;
  };
  c.hooks.showGameResult = [] {
    if (GameUIControl::instance) GameUIControl::instance->ShowGameResult();
  };
  c.hooks.exitGame = [] { Util::ExitGame(); };
  c.hooks.forceQuit = [](std::function<void()> done) { Util::ForceQuitGame(std::move(done)); };
  c.hooks.dropRide = DropRideAndExit;
}

void OnRideBuilt(RideComposition& ride) {
  if (!ride.driver || ride.driver->matchType != MatchType::RowerRoomMatch) return;
  // The link is added first because the wiring and the peerRemoved hook below all use it.
  auto* link = ride.gameObject()->AddComponent<RowRaceLink>();
  WireStandings(link->standings);
  WireControl(link->ctl, link->standings);
  // The course is laid only in the race's own scene; the standings and the control are wired in
  // whichever scene a ride of this mode uses.
  if (ride.sceneBuildIndex == SceneFlow::kRowerRoomScene)
    UnlimitRowerScene::BuildModel(engine::GameObject::Create("UnlimitRowerScene", ride.gameObject()).get());
  // The race's distance ends the ride (and lets the boats glide past the line); watchers send
  // no speed.
  RowerRoomManager* rooms = RowerRoomManager::Instance();
  // An eid of 0 is taken as no race detail. Without a detail or a positive distance the ride keeps
  // the finish goals it already had.
  if (rooms && rooms->detailInfo.eid != 0 && rooms->detailInfo.distance > 0) {
    const float distance = static_cast<float>(rooms->detailInfo.distance);
    ride.driver->context.rowerRaceDistance = distance;
    // The earlier goals run first and the race's values are written after them, so with a race
    // distance of 2000 goalDistance ends at 2000 whatever they put there.
    auto goals = std::move(ride.uploads.finishGoals);
    ride.uploads.finishGoals = [goals, distance](RecordUploadMan::FinishInputs& in) {
      if (goals) goals(in);
      in.hasRowerRoomDetail = true;
      in.goalDistance = distance;
    };
  }
  // Asks the room manager at each call, so a change of seats counts at once. With no manager, any
  // id is taken as a participant.
  ride.driver->context.isRowerRoomParticipant = [](uint32_t id) {
    RowerRoomManager* r = RowerRoomManager::Instance();
    return !r || r->IsParticipant(id);
  };
  // A boat leaving the water moves a watcher's camera to a rower still racing.
  auto prior = ride.driver->hooks.peerRemoved;
  // The earlier handler stays in the chain and runs before the view is switched.
  ride.driver->hooks.peerRemoved = [prior, link](uint32_t id) {
    if (prior) prior(id);
    link->standings.SwitchView();
  };
}

// Null when there is no ride display or its result page is of another type; callers check it.
GameResultUI* FinishPage() {
  return GameUIControl::instance ? dynamic_cast<GameResultUI*>(GameUIControl::instance->gameResultUI) : nullptr;
}

// The finish page's rowing race section.
void ShowRaceResult(engine::GameObject* panel) {
  auto* page = panel->GetComponent<UnlimitSceneResultUI>();
  // A panel that already has its section keeps it and only gets its hooks set again.
  if (!page) page = UnlimitSceneResultUI::Build(panel);
  // The figures are gathered when the page asks for them, not when the hook is set. With no driver
  // only the race detail is filled in.
  page->rideFigures = [] {
    UnlimitSceneResultUI::RideFigures f;
    if (RowerRoomManager* rooms = RowerRoomManager::Instance(); rooms && rooms->detailInfo.eid != 0) {
      f.hasDetail = true;
      f.raceDistance = rooms->detailInfo.distance;
      f.eid = rooms->detailInfo.eid;
    }
    BikeManager* bm = BikeManager::manager;
    if (!bm) return f;
    RidingStatusData& d = bm->statsData;
    f.ridingTime = d.ridingTime;
    f.distance = bm->primaryBike ? bm->primaryBike->AccumulateDistance() : d.AccumulateDistance();
    f.avgSpeed = d.AvgSpeed(false);
    f.strokes = d.GetStrokeCount();
    f.avgPower = d.AvgPower(false);
    f.maxSpeed = d.maxSpeed;
    f.calorie = d.calorie;
    f.avgStrokeRate = d.AvgStrokeRate();
    return f;
  };
  // Around the capture the finish page's own buttons leave the picture; its share button
  // shares the race result.
  page->hooks.finishPageButtons = [](bool visible) {
    GameResultUI* finish = FinishPage();
    if (!finish) return;
    finish->shareBtn->gameObject()->SetActive(visible);
    finish->completeBtn->gameObject()->SetActive(visible);
  };
  if (GameResultUI* finish = FinishPage()) {
    // Earlier listeners go first: otherwise one click would also run whatever they do, and a panel
    // shown twice would take two pictures.
    finish->shareBtn->onClick.RemoveAllListeners();
    finish->shareBtn->onClick.AddListener([page] { page->TakeScreenshot(); });
  }
  // Comes last, so that the figures and button hooks are in place by then.
  page->InitUI();
}

}  // namespace

void InstallAppRowRace() {
  static bool joined = false;
  // A repeated install must not add a second link to the same ride, hence the flag. If onBuilt has
  // been emptied since, the join went with it and is made again.
  if (!joined || !RideComposition::onBuilt) {
    joined = true;
    auto prior = RideComposition::onBuilt;
    RideComposition::onBuilt = [prior](RideComposition& ride) {
      if (prior) prior(ride);
      OnRideBuilt(ride);
    };
  }
  ActivityCtrlMan::hooks.rowRoomMatch = [](BikeManager& driver) {
    RideComposition* ride = RideComposition::current;
    // Only a ride that passed OnRideBuilt's mode check has a link; for any other the call ends
    // with a warning.
    auto* link = ride ? ride->gameObject()->GetComponent<RowRaceLink>() : nullptr;
    if (!link) {
      engine::Log::Warning("[RowRace] no standings for the race control");
      return;
    }
    link->ctl.Init(driver);
  };
  // The race screen of the in-ride display (shown in mode 15 only).
  GameUIControl::templates["GameUI/UnlimitRowerGameUI"] = [](engine::GameObject* go) {
    UnlimitSceneGameUI* screen = UnlimitSceneGameUI::Build(go);
    screen->serverNow = [] {
      auto* bm = BikeManager::manager;
      // The driver's server clock is preferred, then the room manager's, and 0 is given when
      // neither is there.
      return bm ? bm->ServerNow() : (RowerRoomManager::serverMs ? RowerRoomManager::serverMs() : 0);
    };
    screen->dataUI->toast = [](const std::string& text) {
      if (auto* gc = GameController::manager; gc && gc->fullScreenWarningAlert) gc->fullScreenWarningAlert->Show(text);
    };
  };
  ParvoRankAlert::selfId = [] {
    auto* gc = GameController::manager;
    return gc ? static_cast<uint32_t>(gc->userInfo.id) : 0u;
  };
  // The rower's finish: the race uploaded (its result to the race's ranking), then the finish page.
  GameUIControl::rowerRoomFinish = [] {
    RideComposition* ride = RideComposition::current;
    if (!ride || !ride->driver) return;
    if (ride->driver->primaryBike) ride->driver->primaryBike->LockSpeed();
    ride->record.man.StoreManiFest();
    // The ranking and the finish page wait for the upload's callback. It looks up each object
    // afresh, since time has passed and any of them may be gone.
    ride->uploads.man.UploadRowRoomMatch([] {
      auto* gc = GameController::manager;
      if (gc && gc->loadingUI) gc->loadingUI->Hide();
      if (UnlimitSceneGameUI::instance) UnlimitSceneGameUI::instance->ShowRankUI();
      if (auto* bm = BikeManager::manager; bm && bm->primaryBike) bm->primaryBike->LockSpeed();
      if (GameUIControl::instance) GameUIControl::instance->ShowGameResult();
    });
  };
  auto priorPanel = GameResultUI::hooks.showModePanel;
  GameResultUI::hooks.showModePanel = [priorPanel](MatchType t, engine::GameObject* panel) {
    // Takes its own mode and hands the others on. After a repeated install the newest hook returns
    // here, so the race section is not filled a second time by an older one.
    if (t == MatchType::RowerRoomMatch) {
      ShowRaceResult(panel);
      return;
    }
    if (priorPanel) priorPanel(t, panel);
  };
  // The finish page's share button takes the race section's own picture.
  GameResultUI::hooks.rowerRoomShare = [](GameResultUI& page) {
    engine::GameObject* panel = page.unlimitSceneResultUI;
    auto* race = panel ? panel->GetComponent<UnlimitSceneResultUI>() : nullptr;
    // A page without a race section takes its ordinary screenshot instead.
    if (race) race->TakeScreenshot();
    else page.StartTakeScreenshot();
  };
}

}  // namespace quorin::app
