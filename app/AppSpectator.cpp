/*
 * Wires spectator mode into the app by filling the hooks and templates of the ride, event, network
 * and record code. The shared state is the ObserverManager's mode flag: entering a race as a
 * watcher or resuming a watched one sets it, while the ride's end or a failed re-entry clears it.
 * Most hooks ask for the flag when they are called, so they follow it without being installed
 * again. When a ride is built with the flag on, its driver, display and cameras are switched to
 * watching and a map camera is added.
 */
#include "app/AppSpectator.h"

#include "app/AppRide.h"
#include "engine/Log.h"
#include "events/pages/MatchDetailUI.h"
#include "events/raceday/ActivityCtrlMan.h"
#include "home/guide/GuideOverlay.h"
#include "events/store/EventManager.h"
#include "net/api/EventApi.h"
#include "net/session/NetworkController.h"
#include "records/QuorinSTManager.h"
#include "ride/driver/BikeManager.h"
#include "ride/hud/GameUIControl.h"
#include "ride/hud/RideQuit.h"
#include "ride/hud/scene/CameraGroupInit.h"
#include "ride/hud/scene/CameraSwitch.h"
#include "ride/hud/scene/InertiaCameraSwitcher.h"
#include "shell/GameController.h"
#include "engine/ui/Image.h"
#include "engine/LayerMask.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTexture.h"
#include "ride/hud/scene/FollowCameras.h"
#include "spectator/ObServerRawImage.h"
#include "ride/hud/map/PoolManager.h"
#include "spectator/ObMiniMapUI.h"
#include "spectator/ObserverCam.h"
#include "spectator/ObserverGroupUI.h"
#include "spectator/ObserverMainUI.h"
#include "spectator/RaceInformationUI.h"
#include "spectator/ObserverManager.h"
#include "workouts/launch/JoinEventManager.h"

namespace quorin::app {
namespace {

// With no ObserverManager yet, the answer is simply no.
bool Watching() {
  ObserverManager* ob = ObserverManager::Existing();
  return ob && ob->InObserverMode();
}

bool RaceMode(MatchType m) { return m == MatchType::Match || m == MatchType::Competition; }

// The watched ride's top-down map camera: 1300 m above the watched rider, looking down, drawing
// the world and the map layer into the picture the spectator's live view shows.
void AddTopDownCamera(BikeManager* bm) {
  // The camera object is a child of the driver's object. The 90 degree turn about x points the
  // view straight down.
  auto go = engine::GameObject::Create("MiniMapCamera", bm->gameObject());
  auto* camera = go->AddComponent<engine::render::Camera>();
  camera->orthographic = true;
  camera->orthographicSize = 500;
  camera->farClipPlane = 5000;
  camera->cullingMask = engine::LayerMask::GetMask({"Default", "MapIcon", "MinMap"});
  camera->targetTexture = std::make_shared<engine::render::RenderTexture>(
      "MiniMapCamera", static_cast<int>(ObMiniMapUI::kFitWidth), static_cast<int>(ObMiniMapUI::kFitHeight));
  go->transform().SetLocalRotation(engine::Quaternion::Euler(90, 0, 0));
  auto* follow = go->AddComponent<FocusCamera>();
  follow->camera = camera;
  // The bike is asked for through a callback, so the camera moves on when the focus changes to
  // another rider.
  follow->followed = [bm] { return bm->FocusBike(); };
}

// A watched ride: the driver, the display and the cameras in spectator mode.
void OnRideBuilt(RideComposition& ride) {
  // The flag is read once here for the driver and the camera switchers, so it must be on before
  // the ride is built; the display's observer keeps asking for it.
  if (!Watching() || !ride.driver) return;
  BikeManager* bm = ride.driver;
  AddTopDownCamera(bm);
  bm->context.spectator = true;
  if (ride.display) ride.display->observer = [] { return Watching(); };
  if (bm->cameraSwitcher) bm->cameraSwitcher->spectator = true;
  if (bm->cameraGroup && bm->cameraGroup->iCSwitch) bm->cameraGroup->iCSwitch->spectator = true;
  // Stamps the arrival time of the watched rider's states only. The id is widened to 64 bits
  // before comparing, so a cleared target of -1 matches nobody: even id 4294967295 stays positive
  // and differs from -1.
  bm->hooks.peerStateArrived = [bm](uint32_t id) {
    ObserverManager* ob = ObserverManager::Existing();
    if (!ob || !ob->InObserverMode() || static_cast<int64_t>(id) != ob->targetObserverUid) return;
    // The network's server time is preferred; without a network manager the driver's own reading
    // of it stands in.
    ob->lastRecv257Time = NetworkController::manager ? NetworkController::manager->GetServerTime() : bm->ServerNow();
  };
  bm->hooks.rideEnding = [] {
    if (ObserverManager* ob = ObserverManager::Existing()) ob->InObserverMode(false);
  };
}

}  // namespace

// True means only that entering has been started: a failure arrives later through the callback,
// which clears the flag again. False leaves the flag untouched, so another resume handler may try
// the ride.
bool ResumeObservedRide(const RideManifest& m) {
  if (!m.inObserverMode || m.matchType != MatchType::Match) return false;
  EventManager* em = EventManager::Instance();
  auto* launcher = JoinEventManager::Instance();
  if (!em || !launcher) return false;
  // An empty string is success. The selection has to be restored first because the launcher is
  // handed `selectedInfo` below.
  if (auto err = em->RestoreSelected(m.eventInfo); !err.empty()) {
    engine::Log::Warning("[OB] the watched race cannot be read: ", err);
    return false;
  }
  // The flag is on before the room is entered again as a watcher.
  ObserverManager::Instance()->InObserverMode(true);
  em->selectedInfo->reConnect = false;
  launcher->EnterEvent(
      *em->selectedInfo, {},
      [] {
        engine::Log::Warning("[OB] the watched race could not be entered again");
        if (ObserverManager* ob = ObserverManager::Existing()) ob->InObserverMode(false);
      },
      true);
  return true;
}

void InstallSpectator() {
  GameUIControl::templates["GameUI/ObserverMainUI"] = [](engine::GameObject* go) { ObserverMainUI::Build(go); };
  GameUIControl::templates["GameUI/ObserverGroupDetailUI"] = [](engine::GameObject* go) { ObserverGroupDetailUI::Build(go); };
  GameUIControl::templates["GameUI/RaceInformationUI"] = [](engine::GameObject* go) { RaceInformationUI::Build(go); };
  // The race information's map button: the live top-down view in scene 5 and the downloadable
  // worlds but "NKS", the picture map where the world has one.
  RaceInformationUI::hooks.instantiateMiniMap = [](int scene, const std::string& prefix) {
    // False tells the caller that there is no ride display to put a map on. For example, scene 5
    // gets the live view, scene 11 gets it unless the prefix is "NKS", and scene 3 gets the
    // picture map.
    auto* ui = GameUIControl::instance;
    if (!ui || !ui->uiLayerParent) return false;
    engine::GameObject* view = scene == 5 || (scene == 11 && prefix != "NKS")
                                   ? ObServerRawImage::Build(ui->uiLayerParent)->gameObject()
                                   : ObMiniMapUI::Build(ui->uiLayerParent)->gameObject();
    view->SetSiblingIndex(0);  // beneath the other ride screens
    return true;
  };
  PoolManager::RegisterTemplate("ObserverBikeMapIcon", [](engine::GameObject* parent) {
    auto go = engine::GameObject::Create("ObserverBikeMapIcon", parent);
    auto* icon = go->AddComponent<ObserverBikeMapIcon>();
    icon->headImage = go->AddComponent<engine::ui::Image>();
    return go;
  });
  MatchDetailUI::hooks.observerEntered = [] { ObserverManager::Instance()->InObserverMode(true); };
  // The event page's race information: a read-only panel over the page.
  MatchDetailUI::hooks.openRaceInformation = [](engine::GameObject* parent) {
    RaceInformationUI* panel = RaceInformationUI::Build(parent);
    panel->SetShowAllButton(false);
    if (auto* backdrop = panel->gameObject()->GetComponent<engine::ui::Image>()) backdrop->SetEnabled(true);
  };
  EventApi::eventHooks.storeObserverData = [](const nlohmann::json& data) {
    return ObserverManager::Instance()->StoreObserverNearByDataFromHTTP(data);
  };
  // A lost real-time link while watching: the next frame picks a rider anew.
  NetworkController::onLinkLost = [] {
    if (ObserverManager* ob = ObserverManager::Existing(); ob && ob->InObserverMode()) ob->targetObserverUid = -1;
  };
  // The race control keeps a watcher's bike held and skips the pre-race camera move; the
  // guide overlay stays away while watching.
  if (!ActivityCtrlMan::hooks.inObserverMode) ActivityCtrlMan::hooks.inObserverMode = [] { return Watching(); };
  if (!GuideOverlay::hooks.inObserverMode) GuideOverlay::hooks.inObserverMode = [] { return Watching(); };
  // The assignments above can be repeated, as they put the same handlers back. The ones below wrap
  // the handler they find, so a second pass would wrap its own wrapper; OnRideBuilt would then run
  // twice for a ride and add two map cameras.
  static bool joined = false;
  if (joined) return;
  joined = true;
  auto priorBuilt = RideComposition::onBuilt;
  RideComposition::onBuilt = [priorBuilt](RideComposition& ride) {
    if (priorBuilt) priorBuilt(ride);
    OnRideBuilt(ride);
  };
  auto priorSpectator = Util::QuitHooks().spectator;
  // Either source is enough to count as watching; the earlier handler is asked only when this one
  // says no.
  Util::QuitHooks().spectator = [priorSpectator] { return Watching() || (priorSpectator && priorSpectator()); };
  auto priorManifest = QuorinSTManager::hooks.manifestState;
  QuorinSTManager::hooks.manifestState = [priorManifest] {
    RideManifest m = priorManifest ? priorManifest() : DefaultManifestState();
    // Only race modes have their flag overwritten with the live state. Other modes keep what the
    // earlier handler or the default put in the manifest.
    if (RaceMode(m.matchType)) m.inObserverMode = Watching();
    return m;
  };
  auto priorResume = resumeObservedRide;
  // The earlier handler gets its turn only when this one declines the manifest, so a ride is not
  // resumed twice.
  resumeObservedRide = [priorResume](const RideManifest& m) {
    return ResumeObservedRide(m) || (priorResume && priorResume(m));
  };
}

}  // namespace quorin::app
