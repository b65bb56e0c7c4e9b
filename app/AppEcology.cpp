#include "app/AppEcology.h"

#include "app/AppRide.h"
#include "devices/bridge/BLEBridge.h"
#include "devices/control/SlopeTransMan.h"
#include "devices/pages/ecology/EcologyManager.h"
#include "devices/pages/ecology/EcologyUI.h"
#include "devices/pages/survey/HowxmBridge.h"
#include "engine/Scene.h"
#include "home/HomepageUI.h"
#include "net/api/BootConfigApi.h"
#include "net/session/NetworkController.h"
#include "results/finish/GameResultUI.h"
#include "ride/hud/GameUIControl.h"
#include "ride/hud/RideQuit.h"

namespace quorin::app {

namespace {

// The bridge of the run, made on first use (the device hub asks at its start).
EcologyManager* Eco() { return EcologyManager::Ensure(); }

void JoinDeviceHub() {
  auto& h = BLEBridge::hooks.ecology;
  h.isConnectEcologyInCurMode = [] { return Eco()->IsConnectEcologyInCurMode(); };
  h.isConnetedEcologyBike = [] { return Eco()->IsConnetedEcologyBike(); };
  h.isHasHeart = [] { return Eco()->IsHasHeart(); };
  h.isConnectEcology = [] { return Eco()->IsConnectEcology(); };
  h.isEndingSport = [] { return Eco()->IsEndingSport(); };
  h.power = [] { return static_cast<float>(Eco()->deviceData.Power()); };
  h.speed = [] { return Eco()->deviceData.Speed(); };
  h.cadence = [] { return static_cast<float>(Eco()->deviceData.Cadence()); };
  h.heart = [] { return static_cast<float>(Eco()->deviceData.Heart()); };
  h.checkLoginStatus = [] { Eco()->CheckLoginStatus(); };
  h.startSport = [] { Eco()->StartSport(); };
  h.endSport = [] { Eco()->EndSport(); };
  // Once a second in a ride the trainer control steers the ecosystem's bike.
  SlopeTransMan::hooks.ecologySendTargetPower = [](int power, int cadence) {
    Eco()->SendTargetPower(static_cast<float>(power), static_cast<float>(cadence));
  };
  SlopeTransMan::hooks.ecologySendResistance = [](float slope, float speed) { Eco()->SendResistance(slope, speed); };
  // Every ride entry restarts a session the health service stopped.
  NetworkController::ecologyEnterGame = [] { Eco()->EnterGame(); };
  EcologyManager::hooks.startToQuitGame = [] { Util::StartToQuitGame(); };
}

}  // namespace

void InstallAppEcology() {
  JoinDeviceHub();
  static bool bootJoined = false, rideJoined = false;
  if (!bootJoined || !BootConfigApi::receivers.adopt) {
    bootJoined = true;
    auto prior = BootConfigApi::receivers.adopt;
    BootConfigApi::receivers.adopt = [prior](const api::BootConfig& cfg) {
      if (prior) prior(cfg);
      Eco()->huaweiHelpUrl = cfg.huaweiHelpUrl;
    };
  }
  // The ride display holds the page in rides; the device overview's tile opens it.
  if (!rideJoined || !RideComposition::onBuilt) {
    rideJoined = true;
    auto prior = RideComposition::onBuilt;
    RideComposition::onBuilt = [prior](RideComposition& ride) {
      if (prior) prior(ride);
      if (!ride.display || !ride.display->layer1) return;
      ride.display->ecologyUI = EcologyUI::Build(ride.display->layer1, true);
    };
  }
  // The survey: initialised when the home page is made, told at every finish page.
  HomepageUI::hooks.initSurveyBridge = [] { HowxmBridge::Instance().Init(); };
  GameResultUI::hooks.postSurveyEvent = [] { engine::StartDetached(HowxmBridge::Instance().PostEvent()); };
}

}  // namespace quorin::app
