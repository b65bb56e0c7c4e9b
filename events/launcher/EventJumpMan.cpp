/*
 * Turns an event id into one outcome: a page, a toast, a dialog, an outside address or the ride
 * itself. HandleEvent reads the event and sorts out the plain refusals, HandleEnterEvent applies
 * the time and enrolment gates, EnterEvent reads the event again and has the devices checked, and
 * EnterFunc fetches a route where one is needed. The steps share the event through the manager's
 * `selectedInfo`, so each tests it again instead of relying on the step before. The helpers at the
 * top prefer a hook and otherwise use the app's own services.
 */
#include "events/launcher/EventJumpMan.h"

#include "engine/Log.h"
#include "engine/text/Texts.h"
#include "events/store/EventInfo.h"
#include "events/store/EventManager.h"
#include "events/store/EventUtil.h"
#include "foundation/InfoConfirmAlert.h"
#include "foundation/WarningAlert.h"
#include "net/api/EventApi.h"
#include "net/session/NetworkController.h"
#include "ride/hud/panels/PanelKit.h"
#include "shell/GameController.h"
#include "shell/SceneFlow.h"
#include "shell/I18N.h"
#include "shell/UIManager.h"
#include "services/OutsideApps.h"
#include "workouts/launch/JoinEventManager.h"

namespace quorin {

namespace {

using H = EventJumpMan;

EventManager* Store() { return EventManager::Instance(); }

// With no session `done` runs before this returns, otherwise when the reply comes, so callers put
// what follows inside it. `done(true)` only says that a reply came; callers still test the
// selection.
void Fetch(int eid, std::function<void(bool)> done) {
  if (H::hooks.fetchDetail) return H::hooks.fetchDetail(eid, std::move(done));
  auto* net = NetworkController::manager;
  if (!net) return done(false);
  try {
    net->GetEventInfo(
        eid,
        [done, eid] {
          // Only the server's reply selects the event the link named.
          if (EventManager* em = Store()) em->AdoptRaceData(eid);
          done(true);
        },
        [done] { done(false); });
  } catch (const std::exception& e) {
    engine::Log::Error("[Event] the link's event could not be asked for: ", e.what());
  }
}

void OpenDetail() {
  if (H::hooks.openDetailPage) return H::hooks.openDetailPage();
  if (UIManager::instance) UIManager::instance->ShowPage(UIPageType::MatchDetailUI);
}

// A hook receives the raw key; Tr is applied only on the way to the app's own alert.
void Toast(const std::string& text) {
  if (H::hooks.toast) return H::hooks.toast(text);
  auto* gc = GameController::manager;
  if (gc && gc->fullScreenWarningAlert) gc->fullScreenWarningAlert->Show(Tr(text));
}

// Only `text` is translated here. `confirm` is passed on as given, which is why TipUI translates
// its label first.
void Dialog(const std::string& text, bool two, const std::string& confirm) {
  if (H::hooks.dialog) return H::hooks.dialog(text, two, confirm);
  auto* gc = GameController::manager;
  if (!gc || !gc->infoConfirmAlert) return;
  gc->infoConfirmAlert->ShowWithText("Tips", Tr(text), {}, {}, confirm, "NO",
                                     two ? ConfirmAlertType::Double : ConfirmAlertType::Single);
}

void Enter(const EventInfo& e) {
  if (H::hooks.enter) return H::hooks.enter(e);
  if (auto* launcher = JoinEventManager::Instance()) launcher->EnterEvent(e, [] {}, [] {}, false);
}

bool EndedInMs(const EventManager& em, const EventInfo& e) { return em.IsEventEnd(e); }

}  // namespace

void EventJumpMan::HandleEvent(int eid) {
  Fetch(eid, [](bool ok) {
    EventManager* em = Store();
    if (!ok || !em || !em->selectedInfo) {
      Toast(kNotFound);
      return;
    }
    const EventInfo& e = *em->selectedInfo;
    // Comes before the end check: a match the rider has not enrolled in opens its page even when
    // it is over.
    if (e.type == "match" && !e.zirv_enrolled) return OpenDetail();
    if (EndedInMs(*em, e)) return Dialog("The event is over", false, "YES");
    HandleEnterEvent();
  });
}

// Works on the event already selected and reads nothing itself. An `organiser_id` above 0 brings
// in the enrolment rules; other events meet only the time gates at the end.
void EventJumpMan::HandleEnterEvent() {
  EventManager* em = Store();
  if (!em || !em->selectedInfo) return;
  const EventInfo& e = *em->selectedInfo;
  if (e.organiser_id > 0) {
    // Silent here, since HandleEvent has already shown its dialog for an ended event.
    if (EndedInMs(*em, e)) return;
    if (e.zirv_enrolled) {
      if (em->EventCanEnter()) {
        // The organiser's origin picks the terrain the ride loads.
        if (SceneFlow::updateTerrainLabel) SceneFlow::updateTerrainLabel(e.match_from);
        return EnterEvent(e.eid);
      }
      return OpenDetail();
    }
    // Not enrolled with the organiser: the window, the places and the lists in this order.
    if (em->IsApplyEnd(e)) return Toast("ApplyEnd");
    if (!em->IsApplyStart(e)) return Toast("Match_no_apply");
    // The limit itself counts as full: with 100 places, 99 enrolled riders let one more through
    // and 100 do not.
    if (e.zirv_enroll_num >= e.user_limit) return Toast("ApplyMatchUserFull");
    // Either flag alone refuses the rider, and the reason shown is the event's own message.
    if (!e.in_enroll_list || !e.allow_enroll) return TipUI(e.allow_enroll_msg);
    if (e.match_from == 1) {
      const bool wechat = hooks.tryOpenWechat ? hooks.tryOpenWechat() : Util::TryOpenWechat();
      (void)wechat;  // without the app its own toast has told the rider; the page opens anyway
      // Only web addresses leave the app, and only through the shell's outside-link service.
      if (!Util::IsWebAddress(e.wx_url)) {
        engine::Log::Warning("[Event] the organiser's address is not a web address: ", e.wx_url);
        return;
      }
      if (hooks.openUrl) {
        hooks.openUrl(e.wx_url);
      } else {
        Util::OpenURL(e.wx_url);
      }
      return;
    }
    // Enrolment happens on the event page (also when the organiser asks for none).
    return OpenDetail();
  }
  // Too early, or otherwise not open for entry: the page instead of the ride.
  if (!em->EventCanEnter()) return OpenDetail();
  if (!EndedInMs(*em, e)) return EnterEvent(e.eid);
  Dialog("All events have ended", true, "YES");
}

// Reads the event a second time just before entry, so one that has gone since the link was
// followed ends with the offline message and not in the ride.
void EventJumpMan::EnterEvent(int eid) {
  Fetch(eid, [](bool ok) {
    EventManager* em = Store();
    if (!ok || !em || !em->selectedInfo) {
      Toast(kOffline);
      return;
    }
    const EventInfo& e = *em->selectedInfo;
    // A type other than the two group kinds counts as a race.
    const MatchType mode = e.type == "regiment"         ? MatchType::TeamWorkout
                           : e.type == "music_regiment" ? MatchType::MusicTeam
                                                        : MatchType::Match;
    // The check decides when, and whether, EnterFunc runs. EnterFunc takes no event and looks the
    // selection up again, as time may have passed.
    if (hooks.checkDevices) return hooks.checkDevices(mode, [] { EnterFunc(); });
    EnterFunc();
  });
}

void EventJumpMan::EnterFunc() {
  EventManager* em = Store();
  if (!em || !em->selectedInfo) return;
  // A copy, unlike the references above: the hooks and the route fetch below may replace the
  // selection while they use it.
  const EventInfo e = *em->selectedInfo;
  if (em->IsMusicTeam()) {
    if (hooks.enterMusicTeam) return hooks.enterMusicTeam(e);
    engine::Log::Warning("[Event] no music group-workout entry in this app");
    return;
  }
  if (e.isFitLine) {
    auto ok = [](const std::vector<uint8_t>& bytes) {
      // An empty string means the route was read; without a parser the entry goes on as well.
      const std::string err = hooks.parseRoute ? hooks.parseRoute(bytes) : std::string();
      EventManager* store = Store();
      if (!err.empty() || !store || !store->selectedInfo) {
        engine::Log::Warning("[Event] the event's route file is unreadable: ", err);
        Toast("Route file download failed");
        return;
      }
      // Takes the event selected now, not the one from before the fetch.
      Enter(*store->selectedInfo);
    };
    // A route that cannot be fetched tells the rider rather than ending silently.
    auto fail = [] { Toast("Route file download failed"); };
    if (hooks.fetchRoute) return hooks.fetchRoute(e, ok, fail);
    EventUtil::GetEventFitData(e.eid, e.fitLineHash, e.fitLineUrl, ok, fail);
    return;
  }
  Enter(e);
}

void EventJumpMan::TipUI(const std::string& msg) { Dialog(msg, false, Tr("I got it")); }

}  // namespace quorin
