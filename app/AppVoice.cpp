/*
 * Sets up voice and chat in two stages. InstallAppVoice registers the settings, makes sure a voice
 * service exists and provides factories for the two managers. InstallAppVoiceRide then builds the
 * comment lanes and the chat corner for one ride and gives them callbacks that read the live ride,
 * user and network state.
 */
#include "app/AppVoice.h"

#include <memory>

#include "app/AppRide.h"
#include "devices/bridge/BLEBridge.h"
#include "engine/plugins/voice/SimVoiceEngine.h"
#include "net/session/NetworkController.h"
#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "ride/hud/GameUIControl.h"
#include "ride/hud/voice/BulletScreenUI.h"
#include "ride/hud/voice/ChatUI.h"
#include "shell/GameController.h"
#include "shell/ManagerSlots.h"
#include "shell/RideModeUtil.h"
#include "services/voice/BulletScreenManager.h"
#include "services/voice/VoiceManager.h"
#include "settings/MediaVolumes.h"

namespace quorin::app {

void InstallAppVoice() {
  // An already installed voice service is kept; the simulated one only fills a gap.
  VoiceManager::RegisterSettings();
  // This platform has no voice service of its own: the simulated one stands in.
  if (!engine::VoiceService::Installed()) engine::SimVoiceEngine::Install();
  ManagerSlots::Install(22, "voiceMan", [] { return std::make_unique<VoiceManager>(); });
  ManagerSlots::Install(41, "bulletScreenManager", [] { return std::make_unique<BulletScreenManager>(); });
}

RideVoiceParts InstallAppVoiceRide(RideComposition& ride) {
  RideVoiceParts parts;
  GameUIControl* display = ride.display;
  auto* gc = GameController::manager;
  // Without a display or a controller both returned pointers stay null, so callers must check
  // them.
  if (!display || !gc) return parts;
  if (auto* bullets = BulletScreenManager::instance) bullets->Listen(gc->tinyMsgHub);
  engine::GameObject* parent = display->uiLayerParent ? display->uiLayerParent : display->gameObject();
  // The callbacks hold plain pointers to the ride and its display, so both must outlive the calls.
  // The driver and bike are looked up each time and the distance is 0 while either is missing.
  RideComposition* r = &ride;
  auto ownDistance = [r]() -> float {
    return r->driver && r->driver->primaryBike ? r->driver->primaryBike->AccumulateDistance() : 0.0f;
  };
  auto mode = [] { return GameController::manager ? GameController::manager->CurMatchType() : MatchType::None; };
  // Asked on each call, because the display's observer may be set after this runs.
  auto spectator = [display] { return display->observer && display->observer(); };
  auto inGuide = [] { return NetworkController::isInGuide && NetworkController::isInGuide(); };

  parts.lanes = BulletScreenUI::Create(parent, 3, 1600);
  parts.lanes->ownUid = [] { return GameController::manager ? GameController::manager->userInfo.id : 0u; };
  parts.lanes->matchType = mode;
  parts.lanes->ownDistance = ownDistance;
  parts.lanes->spectator = spectator;
  parts.lanes->inGuide = inGuide;

  parts.chat = ChatUI::Create(parent);
  // The chat refers to the lanes, so they are created first.
  parts.chat->bulletPanel = parts.lanes;
  parts.chat->matchType = mode;
  parts.chat->spectator = spectator;
  parts.chat->inGuide = inGuide;
  parts.chat->onRower = [] { return BLEBridge::manager && BLEBridge::manager->connectMode() == ConnectMode::Rower; };
  parts.chat->setMasterVolume = [](float db) {
    if (StaticSoundMan::instance) StaticSoundMan::instance->SetMasterVolume(db);
  };
  // Collects the sender's details afresh for each message. Without a network manager the room is
  // -1; without a controller the event, avatar and name keep their defaults, while the distance is
  // still filled in.
  parts.chat->sendFields = [ownDistance, mode] {
    BulletScreenManager::SendFields f;
    auto* gc = GameController::manager;
    auto* net = NetworkController::manager;
    f.roomId = net ? net->roomMan.roomId : -1;
    if (gc) {
      f.eid = Util::GetChatMatchId(mode(), gc->rideSelections);
      f.avatarId = gc->userInfo.avatar;
      f.userName = gc->userInfo.nickname;
    }
    f.distance = ownDistance();
    return f;
  };
  return parts;
}

}  // namespace quorin::app
