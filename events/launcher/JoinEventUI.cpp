/*
 * Counts down to a reminded event's start and takes the rider from the join button into that
 * event. A press reads the event's list again, then enters at once or, during a ride, leaves a
 * continuation in the event store and asks to quit; the continuation runs the same steps again.
 * SetContent fills `info`, the countdown empties it, and without it a press does nothing. The join
 * steps are static and carry just the event id, so they do not depend on the panel still existing.
 */
#include "events/launcher/JoinEventUI.h"

#include "engine/Log.h"
#include "engine/text/Texts.h"
#include "engine/ui/Image.h"
#include "events/store/EventManager.h"
#include "foundation/UtilText.h"
#include "foundation/WarningAlert.h"
#include "net/session/NetworkController.h"
#include "ride/driver/BikeManager.h"
#include "ride/hud/RideQuit.h"
#include "ride/hud/panels/PanelKit.h"
#include "shell/GameController.h"
#include "shell/LoadingUI.h"
#include "shell/SceneFlow.h"
#include "engine/Scene.h"
#include "workouts/launch/JoinEventManager.h"
#include "foundation/UtilColor.h"

namespace quorin {

JoinEventUI* JoinEventUI::instance = nullptr;

namespace {

// Milliseconds. With neither a hook nor a session it gives 0, so the time left is the whole start
// time and the countdown does not end by itself.
int64_t ServerNow() {
  if (JoinEventUI::hooks.serverNow) return JoinEventUI::hooks.serverNow();
  auto* net = NetworkController::manager;
  return net ? net->GetServerTime() : 0;
}

void ShowBusy(bool shown) {
  if (JoinEventUI::hooks.busy) return JoinEventUI::hooks.busy(shown);
  auto* gc = GameController::manager;
  if (!gc || !gc->loadingUI) return;
  if (shown) {
    gc->loadingUI->ShowWithText("");
  } else {
    gc->loadingUI->Hide();
  }
}

void Toast(const std::string& text) {
  if (JoinEventUI::hooks.toast) return JoinEventUI::hooks.toast(text);
  auto* gc = GameController::manager;
  if (gc && gc->fullScreenWarningAlert) gc->fullScreenWarningAlert->Show(text);
}

// Reads the detail first, then enters. `enter` looks the event up by id when the reply comes, so
// it uses the store as it is then; a failed read or an unknown id ends without entering.
void EnterReminded(int eid) {
  auto enter = [eid] {
    EventManager* em = EventManager::Instance();
    const EventInfo* e = em ? em->GetEventInfoById(eid) : nullptr;
    if (!e) return;
    if (JoinEventUI::hooks.enter) return JoinEventUI::hooks.enter(*e);
    if (auto* launcher = JoinEventManager::Instance()) launcher->EnterEvent(*e, {}, {}, false);
  };
  if (JoinEventUI::hooks.fetchDetail)
    return JoinEventUI::hooks.fetchDetail(eid, [enter](bool ok) {
      if (ok) enter();
    });
  // The detail reply makes the event the selected one.
  if (auto* net = NetworkController::manager)
    net->GetEventInfo(
        eid,
        [enter, eid] {
          if (EventManager* em = EventManager::Instance()) em->AdoptRaceData(eid);
          enter();
        },
        [] {});
}

}  // namespace

JoinEventUI* JoinEventUI::Build(engine::GameObject* parent) {
  auto go = engine::GameObject::Create("JoinEventUI", parent);
  return go->AddComponent<JoinEventUI>();
}

void JoinEventUI::Awake() {
  instance = this;
  if (!panel) {
    panel = panels::MakeBox(gameObject(), "Panel", {0, 0}, {300, 110}, {0, 0, 0, 0.7f});
    nameText = panels::MakeText(panel, "Name", {0, 0}, {300, 36}, 18);
    timeText = panels::MakeText(panel, "Time", {0, 36}, {300, 30}, 16);
    auto* b = panels::MakeBox(panel, "Join", {90, 70}, {120, 34}, Util::AccentColor());
    b->GetComponent<engine::ui::Image>()->raycastTarget = true;
    joinButton = b->AddComponent<engine::ui::Button>();
    panels::MakeText(b, "Text", {0, 0}, {120, 34}, 16)->text = Tr("JoinNow");
  }
  // The handler is attached once, when the panel is made.
  joinButton->onClick.AddListener([this] { JoinBtnOnClick(); });
  panel->SetActive(false);
}

void JoinEventUI::OnDestroy() {
  // An older panel destroyed late must not clear the pointer to a newer one.
  if (instance == this) instance = nullptr;
}

std::string JoinEventUI::CountdownText(int64_t remainingMs) {
  // The division drops the part second: 75400 ms gives 75 s, shown as 01:15.
  return Tr("{0} until the start", Util::SecondToStringWithFormat(static_cast<double>(remainingMs / 1000), "m:s"));
}

// True while the countdown goes on. The limit of 999 ms matches the rounding down in
// CountdownText: 1000 ms still shows 00:01, but 999 ms would show 00:00, so the panel hides and
// `info` is emptied instead.
bool JoinEventUI::RefreshCountdown() {
  if (!info) return false;
  const int64_t remaining = info->remindEventTime * 1000 - ServerNow();
  if (remaining <= 999) {
    panel->SetActive(false);
    info.reset();
    return false;
  }
  timeText->text = CountdownText(remaining);
  return true;
}

void JoinEventUI::SetContent(const RemindEventInfo& remind) {
  info = remind;
  Wake();  // the countdown runs from the next update on
  panel->SetActive(true);
  nameText->text = remind.remindEventName;
  // A start already passed still shows once; the next frame hides the panel.
  const int64_t remaining = remind.remindEventTime * 1000 - ServerNow();
  // Five seconds late gives -5000 ms, which is raised to 0 and shows 00:00 instead of a negative
  // time.
  timeText->text = CountdownText(std::max<int64_t>(0, remaining));
}

void JoinEventUI::Update() {
  // Without an event shown there is no countdown to refresh until the next SetContent.
  if (info) RefreshCountdown();
  else Rest();
}

void JoinEventUI::Busy(bool shown) { ShowBusy(shown); }

bool JoinEventUI::IsEventExist() {
  EventManager* em = EventManager::Instance();
  if (info && em && em->enrollEventDict.count(info->RemindEventID())) return true;
  Toast(Tr("Match is not exist"));
  return false;
}

// From inside a ride this runs twice: the first pass ends by asking to quit, the second, started
// by the stored continuation, finds no ride and enters. Enrolment is checked before the list is
// read, so an event not enrolled costs no request.
void JoinEventUI::JoinSteps(int eid) {
  EventManager* em = EventManager::Instance();
  if (!em) return;
  em->SetSelectEvent();
  // The early returns below and both list replies take the overlay down again; a new exit must do
  // so too.
  ShowBusy(true);
  if (!em->enrollEventDict.count(eid)) {
    Toast(Tr("Match is not exist"));
    ShowBusy(false);
    return;
  }
  const EventInfo* e = em->GetEventInfoById(eid);
  if (!e) {
    ShowBusy(false);
    return;
  }
  // Captures the id and not `e`, since reading the list again may replace the entry `e` points to.
  auto listed = [eid] {
    ShowBusy(false);
    const bool riding =
        JoinEventUI::hooks.rideRunning ? JoinEventUI::hooks.rideRunning() : BikeManager::manager != nullptr;
    if (!riding) {
      EnterReminded(eid);
      return;
    }
    // Leave the ride first; the home page continues into the event when it is made.
    if (EventManager* store = EventManager::Instance())
      store->joinCallback = [eid] {
        ShowBusy(true);
        if (EventManager* s = EventManager::Instance()) s->joinCallback = nullptr;
        JoinSteps(eid);
      };
    if (JoinEventUI::hooks.quitRide) return JoinEventUI::hooks.quitRide();
    Util::StartToQuitGame();
  };
  auto failed = [] { ShowBusy(false); };
  if (JoinEventUI::hooks.refreshList) return JoinEventUI::hooks.refreshList(e->type == "match", listed);
  if (e->type == "match") {
    em->GetMatchList(listed, failed);
  } else {
    em->GetRegimentList(listed, failed);
  }
}

void JoinEventUI::JoinBtnOnClick() {
  if (!info) return;
  JoinSteps(info->RemindEventID());
}

void JoinEventUI::UploadFit() {
  if (info) JoinSteps(info->RemindEventID());
}

// Goes straight to the detail, without the enrolment check, the list read and the ride check of
// JoinSteps.
void JoinEventUI::Join() {
  ShowBusy(false);
  if (info) EnterReminded(info->RemindEventID());
}

// True means the entry was sent, not that the room was entered; the scene loads in the reply. The
// event must already be the selected one, because the reply takes the lines from `selectedInfo`
// and not from `eventInfo`.
bool JoinEventUI::JoinEvent(const EventInfo& eventInfo) {
  auto* gc = GameController::manager;
  auto* net = NetworkController::manager;
  if (!gc || !net) {
    engine::Log::Warning("[Event] a direct race entry without a session");
    return false;
  }
  // An event without roads cannot be placed on its map: nothing is posted.
  if (eventInfo.lines.empty()) {
    engine::Log::Warning("[Event] event ", eventInfo.eid, " names no road; not entered");
    ShowBusy(false);
    return false;
  }
  const bool direction = eventInfo.directions.empty() ? true : eventInfo.directions.front();
  gc->CurMatchType(MatchType::Match);
  // Copied, because the reply can come after `eventInfo` is gone.
  const uint32_t map = eventInfo.map_id;
  net->SendEnterRoom(
      MatchType::Match, map, eventInfo.lines.front(), direction, eventInfo.rid, static_cast<int>(eventInfo.eid), 0,
      [map] {
        auto* root = GameController::manager;
        EventManager* em = EventManager::Instance();
        // The driver repeats the event's directions ten times; the lines follow them, as for
        // every event entry.
        if (root && em && em->selectedInfo) {
          // Cleared first, so no lines of an earlier ride stay in front. Lines {3, 7} become 3, 7,
          // 3, 7 and so on, 20 entries in all.
          root->predefinedLines.clear();
          for (int r = 0; r < 10; ++r)
            root->predefinedLines.insert(root->predefinedLines.end(), em->selectedInfo->lines.begin(),
                                         em->selectedInfo->lines.end());
        }
        SceneFlow::rideMaps.eventMapId = map;
        ShowBusy(false);
        engine::SceneManager::LoadSceneAsync(SceneFlow::kRideLoadingScene);
      },
      {}, 0, false);
  return true;
}

}  // namespace quorin
