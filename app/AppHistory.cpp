#include "app/AppHistory.h"

#include "workouts/launch/JoinEventManager.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "app/AppRide.h"
#include "devices/bridge/BLEBridge.h"
#include "devices/pages/CheckDeviceBeforeEnter.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/text/Texts.h"
#include "engine/ui/RectTransform.h"
#include "foundation/InfoConfirmAlert.h"
#include "events/store/EventUtil.h"
#include "home/HomepageUI.h"
#include "net/api/ResultApi.h"
#include "net/session/NetworkController.h"
#include "results/finish/GameResultShareWith3rdUI.h"
#include "results/history/ActivityRecordManager.h"
#include "results/history/MyActivityUI.h"
#include "results/history/StravaConnect.h"
#include "records/QuorinSTManager.h"
#include "records/upload/RecordRetransmissionMan.h"
#include "records/upload/RidingRecord.h"
#include "results/routes/FitRouteManager.h"
#include "results/routes/FitRouteUI.h"
#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "ride/hud/GameUIControl.h"
#include "ride/hud/map/CompetitionElevation.h"
#include "shell/GameController.h"
#include "shell/I18N.h"
#include "shell/Resources.h"
#include "shell/SceneFlow.h"
#include "shell/UIManager.h"
#include "settings/SettingsHooks.h"

namespace quorin {

namespace {

// The history page in the page manager's table (added to what is there).
void AddHistoryPage() {
  Resources::AddPageNames({{"Activities", "MyActivityUI"}, {"FitRouteUI", "FitRouteUI"}});
}

// A FitRoute ride ends beyond the route's distance and carries the route's id in the result (its
// grade, elevation and climb follow the route profile like every real-route ride).
void OnRideBuilt(app::RideComposition& ride) {
  // A ride the server took on a Merach machine before a Merach account is bound is kept for
  // the first-record offer.
  auto accepted = std::move(ride.uploads.man.hooks.onSummaryAccepted);
  ride.uploads.man.hooks.onSummaryAccepted = [accepted](const nlohmann::json& d) {
    if (accepted) accepted(d);
    if (d.is_object() && d.contains("key") && d["key"].is_string())
      ActivityRecordManager::Instance()->SaveMerachFirstRecord(d["key"].get<std::string>());
  };
  auto* gc = GameController::manager;
  if (!gc || !ride.driver || gc->CurMatchType() != MatchType::FitRoute) return;
  auto goals = std::move(ride.uploads.finishGoals);
  ride.uploads.finishGoals = [goals](RecordUploadMan::FinishInputs& in) {
    if (goals) goals(in);
    const auto& chosen = FitRouteManager::Instance()->selectFitRouteInfo;
    if (chosen) in.goalDistance = chosen->totalDistance;
  };
  // The ride record names the route it rode: its id as "mlid" and its name.
  auto prior = ride.uploads.man.summaryInputs;
  ride.uploads.man.summaryInputs = [prior] {
    RidingRecord::Inputs in = prior ? prior() : RidingRecord::Inputs{};
    if (const auto& chosen = FitRouteManager::Instance()->selectFitRouteInfo) {
      in.modeMembers["mlid"] = chosen->id;
      in.modeMembers["name"] = chosen->name;
    }
    return in;
  };
}

// The room entry of a FitRoute ride: the launcher's.
void EnterFitRoute(std::function<void()> success) {
  if (auto* launcher = JoinEventManager::Instance()) launcher->EnterFitRoute(std::move(success));
  else engine::Log::Warning("[FitRoute] no launcher to enter the ride");
}

}  // namespace

bool OpenFitRoutes() {
  if (!UIManager::instance) return false;
  UIManager::instance->ShowPage(UIPageType::FitRouteUI);
  return UIManager::instance->IsPage(UIPageType::FitRouteUI);
}

void InstallAppHistory() {
  ActivityRecordManager::InstallSlot();
  // A ride of the upload queue that cannot be sent any more is named to the rider, with where
  // its record is kept.
  RecordRetransmissionMan::hooks.setAside = [](const std::string& aside, const std::string& record) {
    auto* gc = GameController::manager;
    if (!gc || !gc->infoConfirmAlert) return;
    const std::string text = record.empty()
                                 ? Tr("A ride waiting for upload could not be read and cannot be sent. Its entry was kept as {0}", aside)
                                 : Tr("A ride waiting for upload could not be read and cannot be sent. Its record is kept as {0}", record);
    gc->infoConfirmAlert->ShowWithText(Tr("Tips"), text, {}, {}, Tr("OK"), "", ConfirmAlertType::Single);
  };
  ActivityRecordManager::hooks.merachDeviceConnected = [] {
    return BLEBridge::manager && BLEBridge::manager->IsConnectingIrakeDevice();
  };
  AddHistoryPage();
  Resources::RegisterTemplate("Pages/MyActivityUI", [](engine::GameObject* parent) {
    auto go = engine::GameObject::Create("MyActivityUI", parent);
    engine::ui::RectTransform::Of(go.get())->SetStretch();
    go->SetActive(false);
    go->AddComponent<MyActivityUI>()->Build();
    go->SetActive(true);
    return go;
  });
  // The activity-file routes: their page, the file through the route-file cache, the device
  // check and the ride's entry; each FitRoute ride follows the route profile.
  FitRouteManager::InstallSlot();
  Resources::RegisterTemplate("Pages/FitRouteUI", [](engine::GameObject* parent) {
    auto go = engine::GameObject::Create("FitRouteUI", parent);
    engine::ui::RectTransform::Of(go.get())->SetStretch();
    go->SetActive(false);
    go->AddComponent<FitRouteUI>()->Build();
    go->SetActive(true);
    return go;
  });
  FitRouteUI::hooks.getFitData = [](int64_t sid, const std::string& hash, const std::string& url,
                                    std::function<void(const std::vector<uint8_t>&)> succ,
                                    std::function<void()> fail) {
    EventUtil::GetEventFitData(sid, hash, url, std::move(succ), std::move(fail));
  };
  FitRouteUI::hooks.checkDevices = [](MatchType mode, std::function<void()> pass) {
    if (auto* check = CheckDeviceBeforeEnter::Ensure())
      check->CheckTipConnectTargetDevice(mode, std::move(pass));
    else if (pass)
      pass();
  };
  FitRouteUI::hooks.enterFitRoute = EnterFitRoute;
  ResultApi::resultHooks.fillFitRouteInputs = [](api::FitRouteResultInputs& in) {
    if (const auto& chosen = FitRouteManager::Instance()->selectFitRouteInfo) in.oid = chosen->id;
    if (auto* ride = app::RideComposition::current) {
      const std::string& full = ride->record.man.FullName();
      in.key = full.substr(full.find_last_of('/') + 1);
      in.recordRidingTime = ride->uploads.man.recordRidingTime;
    }
  };
  // A FitRoute ride's manifest keeps the whole route and its roads; a resumed one fetches the
  // route's file again and enters it as the routes page does.
  static bool manifestJoined = false;
  JoinManifestState(manifestJoined, [](RideManifest& m) {
    if (m.matchType != MatchType::FitRoute) return;
    auto* gc = GameController::manager;
    auto* frm = FitRouteManager::Instance();
    const std::optional<FitRouteInfo>& chosen =
        gc && gc->rideSelections.fitRoute ? gc->rideSelections.fitRoute : frm->selectFitRouteInfo;
    const FitRouteCommon common =
        gc && gc->rideSelections.fitRouteCommon ? *gc->rideSelections.fitRouteCommon : frm->fitRouteCommon;
    if (chosen) m.selectFitRouteInfo = nlohmann::json::parse(FitRouteManager::ToJsonText(*chosen));
    m.fitRouteCommon = nlohmann::json::parse(FitRouteManager::ToJsonText(common));
  });
  static bool resumeJoined = false;
  if (!resumeJoined || !app::resumeModeRide) {
    resumeJoined = true;
    auto priorResume = app::resumeModeRide;
    app::resumeModeRide = [priorResume](const RideManifest& m) {
      if (m.matchType != MatchType::FitRoute) return priorResume ? priorResume(m) : false;
      auto info = FitRouteManager::InfoFromJson(m.selectFitRouteInfo);
      auto common = FitRouteManager::CommonFromJson(m.fitRouteCommon);
      if (!info || !common) {
        engine::Log::Warning("[FitRoute] the saved ride names no whole route; it stays for the next check");
        return false;
      }
      return FitRouteUI::ResumeRide(*info, *common);
    };
  }
  static bool rideJoined = false;
  if (!rideJoined || !app::RideComposition::onBuilt) {
    rideJoined = true;
    auto prior = app::RideComposition::onBuilt;
    app::RideComposition::onBuilt = [prior](app::RideComposition& ride) {
      if (prior) prior(ride);
      OnRideBuilt(ride);
    };
  }
  // The home page's Merach first-record offer reads and clears the history's keys.
  auto& outside = HomepageUI::hooks.outside;
  outside.hasFirstRecord = [] { return ActivityRecordManager::Instance()->HasMerachFirstRecord(); };
  outside.isBound = [] { return ActivityRecordManager::Instance()->IsBindMerachAccount(); };
  outside.mayPrompt = [] { return ActivityRecordManager::Instance()->ShowMerachAccountAlert(); };
  outside.setPromptShown = [] { ActivityRecordManager::Instance()->SetMerachAlertNotShow(); };
  outside.clearFirstRecord = [] { ActivityRecordManager::Instance()->clearMerachFirstRecord(); };
  outside.firstRecordKey = [] { return ActivityRecordManager::Instance()->GetMerachFirstRecord(); };
  outside.openAccountPage = [] {
    if (auto* sc = StravaConnect::Instance()) sc->Show("");
  };
  // The finish page's upload bar and the settings page open the binding page.
  auto& bar = GameResultShareWith3rdUI::hooks;
  bar.connectStrava = [](std::function<void()> closed, const std::string& key) {
    if (auto* sc = StravaConnect::Instance()) sc->ConnectStrava(std::move(closed), key);
  };
  bar.openPlatformPage = [](const std::string& key) {
    if (auto* sc = StravaConnect::Instance()) sc->Show(key);
  };
  bar.platformPageShown = [] { return StravaConnect::IsShown(); };
  bar.hasMerachFirstRecord = [] {
    return ActivityRecordManager::Instance()->HasMerachFirstRecord();
  };
  // A ride quit within its first 500 m offers no Merach entry (the quit flow sets the flag).
  bar.exitWithin500 = [] {
    auto* ui = GameUIControl::instance;
    return ui && ui->isExitWithIn500;
  };
  SettingsHooks::Get().showStravaConnect = [] {
    if (auto* sc = StravaConnect::Instance()) sc->Show("");
  };
}

}  // namespace quorin
