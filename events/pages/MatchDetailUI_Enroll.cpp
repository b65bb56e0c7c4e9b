// The join button's decision on the event page and the two enrolments behind it: the app's
// own enrolment of plain events (join or quit) and the organiser's enrolment (enrol or cancel),
// with the window, place and admission checks and the individual or team choice.
#include <algorithm>

#include "engine/Log.h"
#include "engine/text/Texts.h"
#include "events/pages/MatchDetailUI.h"
#include "events/pages/TeamEnrollPanel.h"
#include "events/store/EventManager.h"
#include "net/api/ApiCall.h"
#include "net/session/NetworkController.h"
#include "ride/hud/panels/PanelKit.h"
#include "shell/GameController.h"

namespace quorin {

void MatchDetailPopup(const std::string& text, bool twoButtons, const std::string& confirmText,
                      const std::string& cancelText, std::function<void()> confirm,
                      std::function<void()> cancel);

namespace {

using json = nlohmann::json;
// Thirty minutes in milliseconds: an event may be entered from this long before its start.
constexpr int64_t kEnterAheadMs = 1'800'000;

void Toast(const std::string& key, std::function<void()> after = {}) {
  if (MatchDetailUI::hooks.toast) return MatchDetailUI::hooks.toast(Tr(key), std::move(after));
  api::ApiCall::Toast(Tr(key), std::move(after));
}

bool Has(const std::vector<int>& units, int u) {
  return std::find(units.begin(), units.end(), u) != units.end();
}

}  // namespace

// The organiser's form of the unit chosen (a series leg's form through the series host).
void MatchDetailUI::WebEnroll(const EventInfo& e, int team) {
  // The form calls below take no unit, so the choice is stored before either runs. An installed
  // hook gets it as an argument and goes ahead of both.
  isTeam = team;
  if (hooks.webEnroll) return hooks.webEnroll(e, team);
  if (e.organiser_match_type == 10) return SeriesEnroll();
  ShowRiraWebView(e.enrollUrl);
}

void MatchDetailUI::TipUI(const std::string& msg) {
  MatchDetailPopup(msg, false, Tr("I got it"), "", {}, {});
}

void MatchDetailUI::HandleEnterEvent() {
  teamEnrollBtn->gameObject()->SetActive(false);
  noTeamEnrollBtn->gameObject()->SetActive(false);
  EventManager* em = EventManager::Instance();
  if (!em) return;
  const int64_t now = EventManager::ServerNow();
  if (!em->selectedInfo)
    return MatchDetailPopup(Tr("All events have ended"), true, Tr("YES"), Tr("NO"), {}, {});
  const EventInfo e = *em->selectedInfo;
  // start_at and time are seconds, now is milliseconds. An event starting at 10,000 s and lasting
  // 3,600 s may be entered from 8,200,000 ms and is over from 13,600,001 ms.
  const bool canEnter = now + kEnterAheadMs >= e.start_at * 1000;
  // Integer milliseconds: an event is over only once its last millisecond has passed.
  const bool ended = (e.start_at + e.time) * 1000 < now;
  if (e.organiser_id > 0) {
    if (ended) return;
    if (!e.zirv_enrolled) {
      auto offerUnits = [this, e] {
        teamEnrollBtn->gameObject()->SetActive(Has(e.enroll_unit, 2));
        noTeamEnrollBtn->gameObject()->SetActive(Has(e.enroll_unit, 1));
        // In enroll_unit, 2 stands for a team and 1 for an individual. An event that allows teams
        // opens the choice panel; one that holds only 1 goes straight to the individual enrolment,
        // by web form or by request.
        if (e.enroll_unit.size() == 2 || Has(e.enroll_unit, 2)) {
          teamEnrollPanelObj->SetActive(true);
          return;
        }
        teamEnrollPanelObj->SetActive(false);
        if (isEnrollInWebButSelectInApp) {
          isTeam = 0;
          WebEnroll(e, 0);
        } else {
          RuzoRMatchApply(true);
        }
      };
      // A series leg skips the window, place and admission checks that follow and uses a web form
      // after the choice of unit.
      if (e.organiser_match_type == 10) {
        isEnrollInWebButSelectInApp = true;
        return offerUnits();
      }
      // The order decides which reason is shown when several apply: closed, not yet open, full,
      // then not admitted with the server's own text. Both time tests are strict, so in the exact
      // opening millisecond enrolment still counts as not open.
      if (e.sign_end_at * 1000 < now) return Toast("ApplyEnd");
      if (!(e.sign_start_at * 1000 < now)) return Toast("Match_no_apply");
      if (e.zirv_enroll_num >= e.user_limit) return Toast("ApplyMatchUserFull");
      if (!e.in_enroll_list || !e.allow_enroll) return TipUI(e.allow_enroll_msg);
      if (e.match_from == 1) {
        if (hooks.openUrl)
          hooks.openUrl(e.wx_url);
        else
          engine::Log::Warning("[Event] no browser for the organiser's page");
        return;
      }
      if (e.zirv_is_need_enroll) isEnrollInWebButSelectInApp = true;
      return offerUnits();
    }
    // Enrolled riders enter from thirty minutes before the start; earlier, the press offers to
    // cancel the enrolment.
    if (canEnter) return EnterEvent(e.eid);
    if (e.enrolled_info.is_team == 1 && Has(e.enroll_unit, 2))
      return MatchDetailPopup(Tr("cancelTeamEnroll"), true, Tr("Yes"), Tr("NO"),
                              [this] { RuzoRMatchApply(false); }, {});
    // The buttons are swapped against the team dialog: here the confirm button keeps the place and
    // does nothing, and the cancel button sends the cancellation.
    return MatchDetailPopup(Tr("ApplyCancel"), true, Tr("Match_apply_no"), Tr("Match_apply_yes"),
                            {}, [this] { RuzoRMatchApply(false); });
  }
  // Only an early press without enrolment joins. From thirty minutes before the start the press
  // enters whether or not the rider is enrolled.
  if (!canEnter && !e.enrolled) return OrderAndQuitOperation(true);
  if (canEnter) {
    if (ended)
      return MatchDetailPopup(Tr("All events have ended"), true, Tr("YES"), Tr("NO"), {}, {});
    return EnterEvent(e.eid);
  }
  // Enrolled and waiting: keep the place, or quit.
  std::weak_ptr<engine::GameObject> alive = gameObject()->Handle();
  MatchDetailPopup(
      Tr("ApplyCancel"), true, Tr("Match_apply_no"), Tr("Match_apply_yes"),
      [this, alive] {
        if (alive.expired()) return;
        if (downloadOver) joinBtn->SetInteractable(true);
        joinText->color = {0, 0, 0, 1};
      },
      [this, alive] {
        if (!alive.expired()) OrderAndQuitOperation(false);
      });
}

void MatchDetailUI::OrderAndQuitOperation(bool isOrdered, std::function<void()> callback) {
  EventManager* em = EventManager::Instance();
  if (!em || !em->selectedInfo) return;
  const int eid = em->selectedInfo->eid;
  // The loading image takes the caption's place until the reply; the success and the failure path
  // both swap them back.
  joinLoadingImg->SetActive(true);
  joinText->gameObject()->SetActive(false);
  std::weak_ptr<engine::GameObject> alive = gameObject()->Handle();
  json body = {{"eid", eid}, {"action", isOrdered ? "join" : "quit"}};
  api::ApiCall::Post(
      "/api/v2/match/event/enroll", body,
      [this, alive, isOrdered, eid, callback](const json&) -> std::string {
        if (alive.expired()) return "";
        joinLoadingImg->SetActive(false);
        joinText->gameObject()->SetActive(true);
        EventManager* store = EventManager::Instance();
        // The rider may have selected another event while the request ran; this reply must not
        // change that event's flag and count, and callback does not run then.
        if (!store || !store->selectedInfo || store->selectedInfo->eid != eid) return "";
        EventInfo& sel = *store->selectedInfo;
        sel.enrolled = isOrdered;
        sel.enroll_num += isOrdered ? 1 : -1;
        // The same flag and count go to the dictionary's entry, so it agrees with the selection: a
        // count of 12 becomes 13 in both after a join, 11 after a quit.
        if (auto it = store->globalEventDict.find(eid); it != store->globalEventDict.end()) {
          it->second.enrolled = sel.enrolled;
          it->second.enroll_num = sel.enroll_num;
        }
        if (isOrdered) {
          Toast("ApplySuccess");
          store->AddEnrollEvent(sel);
          DownloadMusic();
        } else {
          store->enrollEventDict.erase(eid);
        }
        SetOrderStatus();
        requestMatchInfo(sel);
        if (callback) callback();
        return "";
      },
      [this, alive, isOrdered](int64_t code) {
        if (alive.expired()) return;
        joinLoadingImg->SetActive(false);
        joinText->gameObject()->SetActive(true);
        // A failed quit only brings the caption back. A failed join explains codes 406 and 407;
        // other codes show no dialog here.
        if (!isOrdered) return;
        if (code == 406)
          MatchDetailPopup(
              Tr("The reservation is full, please try again 10 minutes before the event."), true,
              Tr("Confirm"), Tr("NO"), {}, {});
        else if (code == 407)
          MatchDetailPopup(Tr("You are not selected for this event and cannot participate."), true,
                           Tr("Confirm"), Tr("NO"), {}, {});
      });
}

void MatchDetailUI::RuzoRMatchApply(bool apply, std::function<void()> callBack) {
  EventManager* em = EventManager::Instance();
  if (!em || !em->selectedInfo) return;
  const EventInfo e = *em->selectedInfo;
  std::weak_ptr<engine::GameObject> alive = gameObject()->Handle();
  api::ApiCall::PostWithReply(
      apply ? "/api/v1/blue/enroll" : "/api/v1/blue/cancelEnroll", json{{"eid", e.eid}},
      [this, alive, apply, e, callBack](const json&) -> std::string {
        if (alive.expired()) return "";
        // No enrolment flag is changed locally: the new state comes from reading the event again.
        requestMatchInfo(e);
        if (!apply) return "";
        if (callBack)
          callBack();
        else
          Toast("ApplySuccess");
        return "";
      },
      [](int64_t code) { engine::Log::Warning("[Event] organiser enrolment: code ", code); },
      [alive](const json& reply) {
        if (alive.expired()) return;
        // The tests run in this order because a const json must not be indexed with a missing key,
        // and reading a value of another type as a string throws.
        if (reply.is_object() && reply.contains("error") && reply["error"].is_string() &&
            !reply["error"].get<std::string>().empty())
          MatchDetailPopup(reply["error"].get<std::string>(), true, Tr("YES"), Tr("NO"), {}, {});
      });
}

void MatchDetailUI::OnEnrollNoTeamClick() {
  EventManager* em = EventManager::Instance();
  if (!em || !em->selectedInfo) return;
  // Set by HandleEnterEvent when the enrolment itself happens in a web form and only the unit is
  // chosen here. It is cleared on use, so a later press decides afresh.
  if (isEnrollInWebButSelectInApp) {
    isEnrollInWebButSelectInApp = false;
    teamEnrollPanelObj->SetActive(false);
    isTeam = 0;
    WebEnroll(*em->selectedInfo, 0);
    return;
  }
  RuzoRMatchApply(true);
}

void MatchDetailUI::OnEnrollTeamClick() {
  EventManager* em = EventManager::Instance();
  if (!em || !em->selectedInfo) return;
  if (isEnrollInWebButSelectInApp) {
    isEnrollInWebButSelectInApp = false;
    teamEnrollPanelObj->SetActive(false);
    isTeam = 1;
    WebEnroll(*em->selectedInfo, 1);
    return;
  }
  const EventInfo& e = *em->selectedInfo;
  if (hooks.teamEnroll) {
    hooks.teamEnroll(e);
  } else if (TeamEnrollPanel::instance) {
    // Only shop events restrict creating a team: the rider must be a shop user, and without an
    // installed isShopUser the answer is no.
    const bool canCreate = e.is_shop != 1 || (isShopUser && isShopUser());
    TeamEnrollPanel::instance->Show(0, canCreate, e.organiser_match_type != 10,
                                    [] {
                                      if (MatchDetailUI::Instance) MatchDetailUI::Instance->SeriesEnroll();
                                    });
  } else {
    engine::Log::Warning("[Event] team enrolment is not available here");
  }
  teamEnrollPanelObj->SetActive(false);
}

void MatchDetailUI::requestMatchInfo(const EventInfo& e, std::function<void()> after) {
  std::weak_ptr<engine::GameObject> alive = gameObject()->Handle();
  // Redraws whatever is selected when the reply arrives, which need not be e. after runs even when
  // nothing is selected, but not when the read fails or the page is gone.
  auto redraw = [this, alive, after] {
    if (alive.expired()) return;
    if (EventManager* em = EventManager::Instance(); em && em->selectedInfo)
      SetEventInfo(*em->selectedInfo);
    if (after) after();
  };
  if (hooks.fetchEvent) return hooks.fetchEvent(e.eid, redraw, [] {});
  if (auto* net = NetworkController::manager)
    net->GetEventInfo(
        e.eid,
        [redraw, eid = e.eid] {
          // AdoptRaceData runs before the redraw, and also when the page is gone, since it works
          // on the store; redraw checks the page itself.
          if (EventManager* em = EventManager::Instance()) em->AdoptRaceData(eid);
          redraw();
        },
        [] {});
}

}  // namespace quorin
