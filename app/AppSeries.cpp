/*
 * Joins the series races to the app by filling the function hooks of the series store, the leg
 * entry and the link dispatcher. An event leg goes through EnterLegEvent, which reads the event,
 * selects it in the event store and launches it after the device check; a competition leg goes
 * through EnterLegCompetition, which selects the leg and marks the run as a series before
 * launching. The selected leg is the shared state: the fit-line flag reads it when asked, and
 * RideTheLegsDirections reads it when a ride is built and again when the finish goals are worked
 * out.
 */
#include "app/AppSeries.h"

#include "app/AppRealRoute.h"
#include "app/AppRide.h"
#include "ride/driver/BikeManager.h"
#include "app/AppSeriesPages.h"
#include "foundation/UtilDelay.h"
#include "home/HomeKit.h"
#include "series/pages/SeriesUI.h"
#include "shell/UIManager.h"
#include "devices/pages/CheckDeviceBeforeEnter.h"
#include "engine/Clipboard.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/text/Texts.h"
#include "events/store/EventManager.h"
#include "events/store/EventUtil.h"
#include "foundation/InfoConfirmAlert.h"
#include "foundation/TextUtil.h"
#include "net/api/EventApi.h"
#include "net/session/NetworkController.h"
#include "ride/realroute/CompRouteDataMan.h"
#include "series/SeriesJump.h"
#include "series/SeriesLegEntry.h"
#include "services/QuickJumpManager.h"
#include "spectator/ObserverManager.h"
#include "foundation/WarningAlert.h"
#include "series/SeriesManager.h"
#include "shell/GameController.h"
#include "shell/I18N.h"
#include "shell/SceneFlow.h"
#include "workouts/launch/JoinEventManager.h"

namespace quorin {

namespace {

// With copyTeam set, the dialog's single button copies the team code through CopySeriesTeamCode;
// otherwise it only confirms. Without a dialog the text goes to the log, so a message is still
// traceable.
void ShowMessage(const std::string& text, bool copyTeam) {
  auto* gc = GameController::manager;
  if (!gc || !gc->infoConfirmAlert) {
    engine::Log::Warning("[Series] ", text);
    return;
  }
  if (!copyTeam) {
    gc->infoConfirmAlert->ShowWithText("Tips", text, {}, {}, Tr("CONFIRM"), "", ConfirmAlertType::Single);
    return;
  }
  auto* sm = SeriesManager::Instance();
  // The id and team name are taken now and captured by value, so the button copies the team shown
  // when the dialog opened even if another detail is loaded meanwhile. With no current detail they
  // are 0 and an empty name.
  const SeriesDetailInfo* d = sm->CurrentDetail();
  const int mid = d ? d->mid : 0;
  const std::string team = d ? d->team_name : "";
  gc->infoConfirmAlert->ShowWithText(
      "Tips", text, [mid, team] { CopySeriesTeamCode(mid, team); }, {}, Tr("copyteamcode"), "",
      ConfirmAlertType::Single, 20, 160, engine::ui::TextAnchor::MiddleCenter, false, true);
}

// The event race of a leg: its detail (with its route file for a real-route race), then the
// event launcher.
void EnterLegEvent(int eid, SeriesLegEntry::Done entered, SeriesLegEntry::Done failed) {
  // Either callback may be empty, so each early exit tests `failed` first; the conditional yields
  // void on both sides, which lets report and return share one line.
  auto* net = NetworkController::manager;
  if (!net) return failed ? failed() : void();
  net->GetEventInfo(
      eid,
      [eid, entered, failed] {
        EventManager* em = EventManager::Instance();
        auto* launcher = JoinEventManager::Instance();
        if (!em || !launcher) return failed ? failed() : void();
        // The detail just read becomes the store's selected event.
        em->AdoptRaceData(eid);
        // The lookup has to follow AdoptRaceData, which brings the reply into the store. A miss
        // ends the entry before selectedInfo is touched.
        const EventInfo* found = em->GetEventInfoById(eid);
        if (!found) {
          engine::Log::Warning("[Series] the leg's event ", eid, " is not in the event store");
          return failed ? failed() : void();
        }
        em->selectedInfo = *found;
        // The event is sorted in this order: a match first, then a team workout, and whatever is
        // neither counts as MusicTeam. The mode decides what the device check asks for.
        const MatchType mode = em->IsMatch() ? MatchType::Match
                               : em->IsTeamWorkout() ? MatchType::TeamWorkout
                                                     : MatchType::MusicTeam;
        // The launch is a closure because the device check may run it later. It therefore looks up
        // both managers again and enters the event selected at that moment, not one captured here.
        auto go = [entered, failed] {
          EventManager* store = EventManager::Instance();
          auto* l = JoinEventManager::Instance();
          if (!store || !store->selectedInfo || !l) return failed ? failed() : void();
          // The last argument is false for a rider; WatchEvent passes true to come in as a
          // spectator.
          l->EnterEvent(*store->selectedInfo, entered, failed, false);
        };
        if (auto* check = CheckDeviceBeforeEnter::Ensure()) check->CheckTipConnectTargetDevice(mode, go);
        else go();
      },
      failed);
}

// A competition ride on a leg through the launcher; the loading scene picks the ride scene of
// the leg's map. A spectator watches the leg's room: the ride comes up in spectator mode.
void EnterLegCompetition(SeriesLegPtr leg, std::vector<int64_t> lines, SeriesLegEntry::Done entered,
                         SeriesLegEntry::Done failed, bool observer) {
  // The checks stand before the first state change, so a failure here leaves the selection, the
  // series flag and the spectator mode as they were.
  auto* jem = JoinEventManager::Instance();
  auto* gc = GameController::manager;
  if (!jem || !gc || !leg) return failed ? failed() : void();
  SeriesManager::Instance()->Select(leg);
  // Only a leg on map lines names a map for the loading scene; a fit-line leg leaves seriesMapId
  // alone. It must be set before the launcher starts the entry.
  if (!leg->isfitLine) SceneFlow::rideMaps.seriesMapId = static_cast<uint32_t>(leg->map_id);
  // Kept so that a refusal restores the flag instead of clearing it: if it was already true, it
  // stays true after a refused entry.
  const bool wasSeries = gc->isSeries;
  gc->isSeries = true;
  // Spectator mode goes on before the entry is asked for, so the refusal callback has to switch it
  // off again. WatchEvent switches it on only after success and needs no such undo.
  if (observer) ObserverManager::Instance()->InObserverMode(true);
  jem->EnterCompetition(
      *leg, 0, [entered] { if (entered) entered(); },
      [failed, observer, wasSeries] {
        engine::Log::Warning("[Series] the competition entry was refused");
        if (auto* root = GameController::manager) root->isSeries = wasSeries;
        if (observer) ObserverManager::Instance()->InObserverMode(false);
        if (failed) failed();
      },
      std::move(lines), observer);
}

// A competition leg on map lines rides its lines in the leg's directions; a leg ends beyond its
// distance.
void RideTheLegsDirections(app::RideComposition& ride) {
  // Needs the driver's matchType to be set already. Rides of other modes, and rides with no
  // selected leg, keep their directions and finish goals.
  BikeManager* bm = ride.driver;
  auto* sm = SeriesManager::Instance();
  if (!bm || bm->matchType != MatchType::Competition || !sm || !sm->selectedSeriesEventInfo) return;
  const api::SeriesEventInfo& leg = *sm->selectedSeriesEventInfo;
  // A fit-line leg, or a leg without directions, keeps the routeDirs the driver already has.
  if (!leg.isfitLine && !leg.directions.empty()) bm->routeDirs = leg.directions;
  // The leg ends beyond its distance: the result goes to the server, then the result page.
  auto goals = std::move(ride.uploads.finishGoals);
  // Wraps the goals set earlier: they run first, then the leg's distance overrides goalDistance. A
  // distance of 20000 gives 20000.0, while 0 leaves the earlier goal standing. The leg is looked
  // up again here because the reference above need not outlive this function.
  ride.uploads.finishGoals = [goals](RecordUploadMan::FinishInputs& in) {
    if (goals) goals(in);
    auto* series = SeriesManager::Instance();
    if (series && series->selectedSeriesEventInfo && series->selectedSeriesEventInfo->distance > 0)
      in.goalDistance = static_cast<float>(series->selectedSeriesEventInfo->distance);
  };
}

}  // namespace

void InstallAppSeries() {
  // Guards the chain below against repeated installs: each further wrap would run
  // RideTheLegsDirections once more per ride. If onBuilt has been emptied since, the join is made
  // again.
  static bool rideJoined = false;
  if (!rideJoined || !app::RideComposition::onBuilt) {
    rideJoined = true;
    auto prior = app::RideComposition::onBuilt;
    app::RideComposition::onBuilt = [prior](app::RideComposition& ride) {
      // The earlier hook runs first, so finish goals it sets are there to be wrapped by the leg's
      // own.
      if (prior) prior(ride);
      RideTheLegsDirections(ride);
    };
  }
  SeriesManager::InstallSlot();
  CompRouteDataMan::fitLineFlags().seriesLeg = [] {
    auto* sm = SeriesManager::Instance();
    return sm->selectedSeriesEventInfo && sm->selectedSeriesEventInfo->isfitLine;
  };
  // Offers one button, which leads back to the series entrance page. Without a dialog nothing is
  // shown.
  SeriesManager::hooks.seriesDown = [] {
    auto* gc = GameController::manager;
    if (gc && gc->infoConfirmAlert)
      gc->infoConfirmAlert->ShowWithText(
          "Tips", Tr("SeriesDown"), [] { HomeKit::Publish(ShowSeriesPage(SerisePageType::EntranceUI)); }, {},
          Tr("YES"), "", ConfirmAlertType::Single);
  };
  auto& h = SeriesLegEntry::hooks;
  h.openEnrolment = [](const std::string& intro) {
    // The introduction page takes the enrolment; its address is the app's own web host.
    engine::Log::Info("[Series] enrolment page opened");
    (void)intro;
  };
  // Where no check can be made, the entry goes on at once, as in EnterLegEvent.
  h.checkDevices = [](MatchType mode, std::function<void()> pass) {
    if (auto* check = CheckDeviceBeforeEnter::Ensure()) check->CheckTipConnectTargetDevice(mode, std::move(pass));
    else if (pass) pass();
  };
  h.enterEvent = EnterLegEvent;
  h.getFitData = [](int64_t meid, const std::string& hash, const std::string& url,
                    std::function<void(const std::vector<uint8_t>&)> got, SeriesLegEntry::Done failed) {
    EventUtil::GetEventFitData(meid, hash, url, std::move(got), std::move(failed));
  };
  h.loadRoute = realroute::LoadRouteFile;
  // Data, index and remembered file are cleared together, so lastRouteFile does not go on standing
  // for a route whose data is gone.
  h.clearRoute = [] {
    auto& route = CompRouteDataMan::Instance();
    route.ResetData();
    route.ResetIndex();
    realroute::lastRouteFile.clear();
  };
  h.routeLoaded = [] { return CompRouteDataMan::Instance().CheckData(); };
  h.enterCompetition = EnterLegCompetition;
  h.showMessage = ShowMessage;
  // Series links of the deep-link dispatcher.
  HandleSeriesJumpMan::handle = [](int mid, int meid) { SeriesJump::Handle(mid, meid); };
  SeriesJump::hooks.toast = [](const std::string& text) {
    auto* gc = GameController::manager;
    if (gc && gc->fullScreenWarningAlert) gc->fullScreenWarningAlert->Show(text);
    else engine::Log::Warning("[Series] ", text);
  };
  SeriesJump::hooks.openDetail = [] {
    // The series page on the selected leg's panel, once the page has finished its frame.
    HomeKit::ShowPage(UIPageType::SeriesUI);
    Util::DelayFrameForTask(1, [] { HomeKit::Publish(ShowSeriesPage(SerisePageType::DetailInfoUI)); });
  };
  InstallAppSeriesPages();
}

}  // namespace quorin
