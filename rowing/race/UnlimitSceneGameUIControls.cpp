// The race screen's controls: the menu and camera buttons handed through to the ride's own menu,
// the room's voice with its microphone and speaker buttons, and the finish camera that takes the
// main camera off its rig for a side view of the followed boat over its last 50 m.
#include <algorithm>

#include "engine/Log.h"
#include "engine/render/Camera.h"
#include "engine/text/Texts.h"
#include "foundation/InfoConfirmAlert.h"
#include "net/http/Telemetry.h"
#include "net/session/NetworkController.h"
#include "results/history/HistoryKit.h"
#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "ride/hud/scene/CameraGroupInit.h"
#include "ride/hud/scene/CameraSwitch.h"
#include "ride/hud/scene/InertiaCameraSwitcher.h"
#include "ride/hud/scene/SmoothMovingCamera.h"
#include "rooms/RoomVoiceKit.h"
#include "rowing/race/RowMessageManager.h"
#include "rowing/race/UnlimitSceneGameUI.h"
#include "rowing/rooms/RowerRoomManager.h"
#include "shell/GameController.h"
#include "shell/I18N.h"
#include "services/voice/VoiceManager.h"

namespace quorin {
namespace {

using HistoryKit::Group;
using HistoryKit::Label;
using HistoryKit::Press;

// Every use in this file tests the result for null before reading the room.
RowerRoomManager* Rooms() { return RowerRoomManager::Instance(); }


// The ride's main camera, or nullptr.
engine::render::Camera* MainCamera(BikeManager& bm) {
  CameraGroupInit* rig = bm.cameraGroup;
  return rig && rig->iCSwitch ? rig->iCSwitch->cameraMain : nullptr;
}

}  // namespace

// Has to run before Start and LateUpdate, which use the buttons and cameraText without a null
// test. The open and closed pictures are children of their button, so they move and hide with it.
void UnlimitSceneGameUI::BuildControls() {
  engine::GameObject* go = gameObject();
  menuButton = Press(go, "menuButton", {560, 330}, {60, 60});
  cameraButton = Press(go, "cameraButton", {560, 260}, {60, 60});
  cameraText = Label(cameraButton->gameObject(), "cameraText", {0, 0}, {60, 60});
  micBtn = Press(go, "micBtn", {560, 190}, {60, 60});
  micOpenGO = Group(micBtn->gameObject(), "micOpen", {0, 0}, {40, 40});
  micCloseGO = Group(micBtn->gameObject(), "micClose", {0, 0}, {40, 40});
  speakerBtn = Press(go, "speakerBtn", {560, 120}, {60, 60});
  speakerOpenGO = Group(speakerBtn->gameObject(), "speakerOpen", {0, 0}, {40, 40});
  speakerCloseGO = Group(speakerBtn->gameObject(), "speakerClose", {0, 0}, {40, 40});
  scrollAlert = Group(go, "scrollAlert", {0, 200}, {400, 60});
  scrollAlert->SetActive(false);
}

void UnlimitSceneGameUI::Start() {
  // The hook, when set, decides alone; the match type is the fallback. In any other mode Start
  // ends here, with no listeners added and the voice left alone. This hook and hideRideMenu are
  // read just once, so they have to be set before Start.
  const bool rowerRoom = controlHooks.isRowerRoomMode
                             ? controlHooks.isRowerRoomMode()
                             : GameController::manager && GameController::manager->CurMatchType() == MatchType::RowerRoomMatch;
  if (!rowerRoom) return;
  if (controlHooks.hideRideMenu) controlHooks.hideRideMenu();
  ConnectGVoice();
  micBtn->onClick.AddListener([this] { OnMicClick(); });
  speakerBtn->onClick.AddListener([this] { OnSpeakerClick(); });
  // menuClick and cameraClick are looked up at the click, so they can be set or replaced after
  // Start; while unset, a click does nothing.
  menuButton->onClick.AddListener([this] {
    if (controlHooks.menuClick) controlHooks.menuClick();
  });
  cameraButton->onClick.AddListener([this] {
    if (controlHooks.cameraClick) controlHooks.cameraClick();
  });
}

void UnlimitSceneGameUI::SetCameraBtnStatus(bool status) {
  if (cameraButton->interactable() != status) cameraButton->SetInteractable(status);
  cameraText->color = status ? engine::Color::White() : tempColor;
}

// --- voice ---------------------------------------------------------------------------------------

void UnlimitSceneGameUI::ConnectGVoice() {
  // Both buttons stay locked until OpenMic unlocks them after a join, so the early returns below
  // leave them locked.
  micBtn->SetInteractable(false);
  speakerBtn->SetInteractable(false);
  UpdateVoiceStatusIcon();
  auto* voice = VoiceManager::instance;
  RowerRoomManager* r = Rooms();
  if (!voice || !r) return;
  const std::string node = roomvoice::Node(*voice, r->detailInfo.gvoice_node);
  if (node.empty()) {
    engine::Log::Info("[RowRace] no voice node: the race runs without the room's voice");
    return;
  }
  voice->gvoice_node = node;
  // The callback can outlive the screen, so it carries a handle and tests it before touching a
  // member. It also fetches the room and the voice again instead of keeping pointers from now.
  auto handle = gameObject()->Handle();
  voice->InitVoice([this, handle] {
    RowerRoomManager* rm = Rooms();
    auto* v = VoiceManager::instance;
    if (handle.expired() || !rm || !v) return;
    joinGVoice = v->JoinRoom(rm->VoiceRoomId(), true);
    if (joinGVoice) {
      engine::StartRoutine(OpenMic(), gameObject()->Handle());
      VoiceManager::SetSpeakerLevel(100);
    } else {
      ReconnectDialog();
    }
  });
}

// Reached from a refused join and from OnMicClick while not joined. OK repeats the join made in
// ConnectGVoice; Cancel has an empty callback, so joinGVoice stays false.
void UnlimitSceneGameUI::ReconnectDialog() {
  auto* gc = GameController::manager;
  if (!gc || !gc->infoConfirmAlert) {
    engine::Log::Warning("[RowRace] no dialog to offer the voice again");
    return;
  }
  auto handle = gameObject()->Handle();
  gc->infoConfirmAlert->ShowWithText(
      "Tips", Tr("Reconnect?"),
      [this, handle] {
        RowerRoomManager* rm = Rooms();
        auto* v = VoiceManager::instance;
        if (handle.expired() || !rm || !v) return;
        joinGVoice = v->JoinRoom(rm->VoiceRoomId(), true);
        // A join refused again is not taken as joined: the buttons stay off.
        if (!joinGVoice) {
          engine::Log::Warning("[RowRace] the room's voice could not be joined again");
          return;
        }
        engine::StartRoutine(OpenMic(), gameObject()->Handle());
        VoiceManager::SetSpeakerLevel(100);
      },
      {}, Tr("OK"), Tr("Cancel"), ConfirmAlertType::Double, 20, 160, engine::ui::TextAnchor::MiddleCenter, false,
      false);
}

engine::Task<void> UnlimitSceneGameUI::OpenMic() {
  // Both callers start this after joinGVoice is set, so this wait normally ends at once and the
  // two seconds below are the real delay.
  co_await engine::WaitUntil([this] { return joinGVoice; });
  co_await engine::WaitSecondsRealtime(2.0);
  micBtn->SetInteractable(true);
  speakerBtn->SetInteractable(true);
  RowerRoomManager* r = Rooms();
  // The remembered choice is applied through the click handlers, so icons and kept state follow
  // the same path as a press. micOpen is looked at first: with both flags set, only OnMicClick
  // runs.
  if (r && r->micOpen) OnMicClick();
  else if (r && r->speakerOpen) OnSpeakerClick();
  else UpdateVoiceStatusIcon();
}

void UnlimitSceneGameUI::OnMicClick() {
  auto* voice = VoiceManager::instance;
  if (!voice) return;
  if (!joinGVoice) {
    ReconnectDialog();
    return;
  }
  // The event goes out only when ToggleMic returns true; the icons and the kept state are
  // refreshed either way, after the toggle, so they see its result.
  if (roomvoice::ToggleMic(*voice)) Telemetry::SendButtonClickEvent("DateRidingGame", "micBtnClose", "");
  UpdateVoiceStatusIcon();
  UpdateVoiceStatus();
}

void UnlimitSceneGameUI::OnSpeakerClick() {
  auto* voice = VoiceManager::instance;
  if (!voice) return;
  if (roomvoice::ToggleSpeaker(*voice)) Telemetry::SendButtonClickEvent("DateRidingGame", "speakerBtnClose", "");
  UpdateVoiceStatusIcon();
  UpdateVoiceStatus();
}

void UnlimitSceneGameUI::UpdateVoiceStatusIcon() {
  // ConnectGVoice calls this before its own null test, so ShowIcons has to cope with a null voice.
  roomvoice::ShowIcons(VoiceManager::instance, micOpenGO, micCloseGO, speakerOpenGO, speakerCloseGO);
}

void UnlimitSceneGameUI::UpdateVoiceStatus() {
  auto* voice = VoiceManager::instance;
  RowerRoomManager* r = Rooms();
  if (!voice || !r) return;
  roomvoice::Keep(*voice, *r);
}

void UnlimitSceneGameUI::CloseVoice() {
  // Only the race's own voice: the screen also exists (hidden) in the rides of other modes, whose
  // voice is theirs.
  auto* voice = VoiceManager::instance;
  auto* gc = GameController::manager;
  if (!voice || !gc || gc->CurMatchType() != MatchType::RowerRoomMatch) return;
  // Microphone and speaker go off while the room is still joined; leaving comes last.
  voice->MicOperation(false);
  voice->SpeakerOperation(false);
  if (RowerRoomManager* r = Rooms()) voice->QuitRoom(r->VoiceRoomId());
  joinGVoice = false;
}

// --- finish camera -------------------------------------------------------------------------------

void UnlimitSceneGameUI::LateUpdate() {
  auto* gc = GameController::manager;
  if (!gc || gc->CurMatchType() != MatchType::RowerRoomMatch) return;
  BikeManager* bm = BikeManager::manager;
  // curCamera counts from 0 and the label from 1: camera 0 reads "1".
  if (bm && bm->cameraGroup && bm->cameraGroup->cameraSwitch)
    cameraText->SetText(std::to_string(bm->cameraGroup->cameraSwitch->curCamera + 1));
  UpdateCamera();
}

void UnlimitSceneGameUI::UpdateCamera() {
  BikeManager* bm = BikeManager::manager;
  MBike* focus = bm ? bm->GetFocusPlayer() : nullptr;
  RowerRoomManager* rooms = Rooms();
  // Any return from here on leaves the camera and scrollAlert as they were. An eid of 0 stands for
  // no room detail, and without the serverNow hook the start cannot be judged.
  if (!focus || !GameController::manager || !rooms || rooms->detailInfo.eid == 0 || !serverNow) return;
  // start_at is in a unit 1000 times coarser than serverNow's, hence the factor.
  if (serverNow() < rooms->detailInfo.start_at * 1000) return;
  const RowMessageManager* standings = RowMessageManager::current;
  // The standings' figure for the followed boat wins; the boat's own count serves only when there
  // are no standings. diff is what is left to row: 2000 m with 1960 rowed gives 40, and it turns
  // negative past the line.
  const float rowed = standings ? standings->GetFocusTotalDistance(focus->bikeID) : focus->AccumulateDistance();
  const float diff = static_cast<float>(rooms->detailInfo.distance) - rowed;
  SmoothMovingCamera* rig = bm->cameraGroup ? bm->cameraGroup->iCrig : nullptr;
  engine::render::Camera* cam = MainCamera(*bm);
  if (rig && cam) {
    engine::GameObject* camera = cam->gameObject();
    // There is no lower bound, so the side view also holds after the boat has crossed the line.
    if (diff < deltaDistance) {
      // An enabled rig marks the first frame of the side view, so this block runs once per switch.
      // oldFov is read after SwitchCamera and before the widening below. offRig_ records that the
      // rig was switched off here, so a rig disabled elsewhere is not turned back on.
      if (rig->enabled()) {
        rig->SetEnabled(false);
        if (bm->cameraGroup->cameraSwitch) bm->cameraGroup->cameraSwitch->SwitchCamera(0);
        SetCameraBtnStatus(false);
        oldFov = cam->fieldOfView;
        offRig_ = true;
      }
      const engine::Vector3 boat = focus->gameObject()->transform().Position();
      // endPosition is added in world axes and does not turn with the boat. It must not be zero,
      // or the look direction would have no length.
      const engine::Vector3 at = boat + endPosition;
      camera->transform().SetPosition(at);
      camera->transform().SetRotation(engine::Quaternion::LookRotation(boat - at));
      // Computed from oldFov each frame, so the widening does not add up. With deltaDistance 50
      // and diff 40, a fifth of deltaFov is added; at the line and beyond, all of it.
      cam->fieldOfView = oldFov + std::clamp((deltaDistance - diff) / deltaDistance, 0.0f, 1.0f) * deltaFov;
    } else if (!rig->enabled() && offRig_) {
      // Back onto the rig (only when the followed rower changed to one farther from the line).
      offRig_ = false;
      // The camera must hang under the pivot before ResetCameraLater zeroes its local position and
      // rotation, since those are relative to the parent.
      if (rig->pivot && camera->parent() != rig->pivot->gameObject()) camera->SetParent(rig->pivot->gameObject());
      rig->SetEnabled(true);
      engine::StartRoutine(ResetCameraLater(camera), gameObject()->Handle());
    }
  }
  // Shown only short of the line: it goes at diff 0, while the side view stays. This needs neither
  // rig nor camera.
  engine::SetActiveFast(scrollAlert, diff > 0 && diff < deltaDistance);
}

engine::Task<void> UnlimitSceneGameUI::ResetCameraLater(engine::GameObject* camera) {
  // The camera may be destroyed during the two frames, so only a weak handle crosses the wait. The
  // camera button comes back on either way.
  std::weak_ptr<engine::GameObject> alive = camera->Handle();
  co_await engine::WaitFrames{2};
  if (auto c = alive.lock()) {
    c->transform().SetLocalPosition(engine::Vector3{});
    c->transform().SetLocalRotation(engine::Quaternion::Identity());
  }
  SetCameraBtnStatus(true);
}

}  // namespace quorin
