// The map view of real-route competitions in the app: made with each real-route ride, given
// the ride's mode, rider, focus, profiles, leg distance and clock, and handed every peer's
// entry of the real-time mini-map report (message 260).
#include "app/AppMapView.h"

#include "app/AppRide.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "shell/SceneFlow.h"
#include "shell/assets/AddressableMapLoader.h"
#include "engine/render/Camera.h"
#include "net/session/NetworkController.h"
#include "net/session/SessionRide.h"
#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "ride/hud/GameUIControl.h"
#include "ride/hud/scene/RidingSetting.h"
#include "ride/realroute/CompRouteDataMan.h"
#include "series/SeriesManager.h"
#include "series/mapview/CompetitionRouteManager.h"
#include "shell/GameController.h"

namespace quorin {
namespace {

MatchType Mode() {
  auto* gc = GameController::manager;
  return gc ? gc->CurMatchType() : MatchType::None;
}

// Hands each peer's entry of the mini-map reports to the view while it lives.
class MapIconsFeed final : public engine::Component {
 public:
  // The settings bar's camera button drives the map's cameras while the map shows (the bar is
  // built with the display, perhaps after this feed).
  void Update() override {
    if (barJoined_) return;
    auto* ui = GameUIControl::instance;
    if (auto* bar = ui && ui->ridingSetting ? ui->ridingSetting->GetComponentInChildren<RidingSetting>(true) : nullptr) {
      barJoined_ = true;
      bar->hooks.mapCameraIndex = [] {
        CompetitionRouteManager* view = CompetitionRouteManager::instance;
        return view && view->IsActiveAndEnabled() && view->InCompetition() ? view->cameraIndex : 0;
      };
      bar->hooks.mapCameraSwitch = [] {
        if (CompetitionRouteManager* view = CompetitionRouteManager::instance) view->AutoSwitch();
      };
      // Other riders' name tags on the map, once the loading scene set their state.
      bar->hooks.competitionNameStatus = [] {
        CompetitionRouteManager* view = CompetitionRouteManager::instance;
        return view && view->IsActiveAndEnabled() && view->InCompetition() ? static_cast<int>(view->seeNameStatus) : 0;
      };
      bar->hooks.competitionNameToggle = [] {
        if (CompetitionRouteManager* view = CompetitionRouteManager::instance) view->ToggleSeeName();
      };
    }
  }
  void Start() override {
    auto* gc = GameController::manager;
    if (!gc) return;
    token_ = gc->tinyMsgHub.Subscribe<UpdateMapIconsMessage>([](const UpdateMapIconsMessage& m) {
      CompetitionRouteManager* view = CompetitionRouteManager::instance;
      if (!view || !view->IsActiveAndEnabled() || !view->InCompetition()) return;
      const uint32_t own = view->hooks.ownId ? view->hooks.ownId() : 0;
      for (const auto& entry : m.icons.positions())
        if (entry.id() != own) view->AdjustPeerPlayer(entry);
    });
  }
  void OnDestroy() override {
    if (auto* gc = GameController::manager) gc->tinyMsgHub.Unsubscribe(token_);
  }

 private:
  SubscriptionToken token_;
  bool barJoined_ = false;
};

void Join(app::RideComposition& ride) {
  if (!ride.driver || !CompRouteDataMan::IsRealRouteRide(ride.driver->matchType)) return;
  // In the ride scene, outside the display's canvases: the view draws its markers itself.
  auto go = engine::GameObject::Create("CompetitionRouteManager");
  auto* view = go->AddComponent<CompetitionRouteManager>();
  if (CompetitionRouteManager::instance != view) return;
  ride.gameObject()->AddComponent<MapIconsFeed>();
  auto& h = view->hooks;
  h.mode = Mode;
  h.ownId = [] {
    auto* gc = GameController::manager;
    return gc ? gc->userInfo.id : 0u;
  };
  h.focusId = [] {
    auto* bm = BikeManager::manager;
    MBike* focus = bm ? bm->GetFocusPlayer() : nullptr;
    return focus ? focus->bikeID : 0u;
  };
  h.tryGetUser = [](uint32_t id, sync_messages::UserInfo& out) {
    auto* gc = GameController::manager;
    return gc && gc->TryGetUser(id, out);
  };
  h.requestProfile = [](const std::vector<uint32_t>& ids) {
    if (auto* net = NetworkController::manager) net->RequestUserProfile(ids);
  };
  h.legDistance = [] {
    auto* sm = SeriesManager::Instance();
    if (sm && sm->selectedSeriesEventInfo && sm->selectedSeriesEventInfo->distance > 0)
      return sm->selectedSeriesEventInfo->distance;
    return CompRouteDataMan::Instance().GetLastDistance();
  };
  h.now = [] { return NetworkController::LocalTime(); };
  h.ownBike = []() -> engine::Transform* {
    auto* bm = BikeManager::manager;
    return bm && bm->primaryBike ? &bm->primaryBike->transform() : nullptr;
  };
  h.sceneShown = [] {
    auto* gc = GameController::manager;
    return gc && gc->sceneLoaded;
  };
  // The scene's line colours: the ridden part bright, the part ahead white.
  view->runLineRenderColor = {0.75f, 1.0f, 0.21f, 1};
  view->bgRenderColor = {1, 1, 1, 1};
}

// The real-route competition's scene has no 3D world of its own here: its bikes ride the roads
// of the leg's map under the satellite map, so the map loader takes that map's assets.
void RideOnTheLegsWorld() {
  static bool wrapped = false;
  static std::function<std::string()> base;
  if (wrapped) return;
  wrapped = true;
  base = AddressableMapLoader::currentMapLabel;
  AddressableMapLoader::currentMapLabel = [] {
    std::string label = base ? base() : "";
    auto* sm = SeriesManager::Instance();
    if (label.empty() && Mode() == MatchType::Competition && CompRouteDataMan::IsRealRouteRide(MatchType::Competition) &&
        sm && sm->selectedSeriesEventInfo)
      label = SceneFlow::GetMapPrefix(static_cast<uint32_t>(sm->selectedSeriesEventInfo->map_id));
    return label;
  };
}

}  // namespace

void InstallAppMapView() {
  static bool joined = false;
  if (joined) return;
  joined = true;
  // The ride scenes are registered after the services: the label is wrapped once the first
  // loading scene is up, before any ride scene asks for it.
  engine::SceneManager::AddSceneLoadedListener([](const engine::Scene& scene) {
    if (scene.buildIndex() == SceneFlow::kRideLoadingScene) RideOnTheLegsWorld();
  });
  auto prior = app::RideComposition::onDriverInit;
  app::RideComposition::onDriverInit = [prior](app::RideComposition& ride) {
    if (prior) prior(ride);
    Join(ride);
  };
}

}  // namespace quorin
