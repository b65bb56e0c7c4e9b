/*
 * Runs the two panels of a room ride. The voice panel joins the room's channel through
 * VoiceManager, unlocks its two switches two seconds later and restores the positions kept in
 * RoomManager; a press writes the new state back there. The workout panel works from Update: it
 * takes over the power chart and watches torque and power for the flywheel warning, while
 * GameFinish shows the tip and reports the end. On teardown both close the microphone, the workout
 * panel only if a room workout really ran.
 */
#include "rooms/RoomRidePanels.h"

#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/text/Texts.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "foundation/DialogKit.h"
#include "foundation/InfoConfirmAlert.h"
#include "foundation/WarningAlert.h"
#include "net/api/ApiCall.h"
#include "net/http/Telemetry.h"
#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "ride/hud/GameUIControl.h"
#include "rooms/RoomManager.h"
#include "shell/GameController.h"
#include "shell/I18N.h"
#include "services/voice/VoiceManager.h"
#include "workouts/model/TrainingMan.h"

namespace quorin {

namespace {

bool RoomMode(MatchType m) { return m == MatchType::DateRidingMatch || m == MatchType::DateRidingWorkout; }

}  // namespace

// --- voice panel ------------------------------------------------------------------------------

DateRidingVoiceUI* DateRidingVoiceUI::Build(engine::GameObject* parent, MatchType mode) {
  auto go = engine::GameObject::Create("DateRidingVoiceUI", parent);
  auto* g = go.get();
  auto* p = g->AddComponent<DateRidingVoiceUI>();
  p->mode = mode;
  p->micBtn = DialogKit::MakeButton(g, "micBtn", {-60, 0}, {80, 80}, "").first;
  p->speakerBtn = DialogKit::MakeButton(g, "speakerBtn", {60, 0}, {80, 80}, "").first;
  p->micOpenGO = DialogKit::MakeRect(p->micBtn->gameObject(), "micOpenGO", {0, 0}, {60, 60});
  p->micCloseGO = DialogKit::MakeRect(p->micBtn->gameObject(), "micCloseGO", {0, 0}, {60, 60});
  p->speakerOpenGO = DialogKit::MakeRect(p->speakerBtn->gameObject(), "speakerOpenGO", {0, 0}, {60, 60});
  p->speakerCloseGO = DialogKit::MakeRect(p->speakerBtn->gameObject(), "speakerCloseGO", {0, 0}, {60, 60});
  p->micBtn->onClick.AddListener([p] { p->OnMic(); });
  p->speakerBtn->onClick.AddListener([p] { p->OnSpeaker(); });
  // Other modes get a hidden panel that has not touched the voice service, so joined_ stays empty
  // and OnDestroy has no room to quit.
  if (!RoomMode(mode)) {
    g->SetActive(false);
    return p;
  }
  p->ConnectGVoice();
  return p;
}

// The switches stay locked from here until OpenMic runs, because a press before the join could not
// reach a voice room. Without a voice service they simply stay locked.
void DateRidingVoiceUI::ConnectGVoice() {
  micBtn->SetInteractable(false);
  speakerBtn->SetInteractable(false);
  UpdateVoiceStatusIcon();
  auto* voice = VoiceManager::instance;
  if (!voice) return;
  // InitVoice answers through a callback, and the ride may have ended by then; the handle is
  // tested before any member is touched.
  auto handle = gameObject()->Handle();
  voice->InitVoice([this, handle] {
    if (handle.expired()) return;
    RoomManager* rooms = RoomManager::Instance();
    auto* v = VoiceManager::instance;
    if (!rooms || !v) return;
    const std::string id = rooms->VoiceRoomId();
    joinGVoice = v->JoinRoom(id, true);
    if (joinGVoice) {
      joined_ = id;
      VoiceManager::SetSpeakerLevel(100);
      engine::StartRoutine(OpenMic(), handle);
    } else {
      engine::Log::Warning("[Room] the ride's voice room could not be joined");
    }
  });
}

engine::Task<void> DateRidingVoiceUI::OpenMic() {
  co_await engine::WaitSecondsRealtime(2.0);
  micBtn->SetInteractable(true);
  speakerBtn->SetInteractable(true);
  RoomManager* rooms = RoomManager::Instance();
  // OnMic and OnSpeaker are toggles, so calling one here opens a switch that is still closed. The
  // microphone is tested first because opening it opens the speaker as well.
  if (rooms && rooms->micOpen) OnMic();
  else if (rooms && rooms->speakerOpen) OnSpeaker();
  else UpdateVoiceStatusIcon();
}

void DateRidingVoiceUI::UpdateVoiceStatusIcon() {
  auto* v = VoiceManager::instance;
  const bool mic = v && v->MicOpen(), speaker = v && v->SpeakerOpen();
  micOpenGO->SetActive(mic);
  micCloseGO->SetActive(!mic);
  speakerOpenGO->SetActive(speaker);
  speakerCloseGO->SetActive(!speaker);
}

void DateRidingVoiceUI::OnMic() {
  auto* v = VoiceManager::instance;
  RoomManager* rooms = RoomManager::Instance();
  if (!v || !rooms || !joinGVoice) return;
  if (v->MicOpen()) {
    v->MicOperation(false);
    Telemetry::SendButtonClickEvent("DateRidingGame", "micBtnClose");
  } else {
    v->MicOperation(true);
    // Talking implies hearing: with both closed, one press opens both, and a second press closes
    // the microphone alone and leaves the speaker open.
    v->SpeakerOperation(true);
  }
  UpdateVoiceStatusIcon();
  // The store gets what the service reports after the switch, not what was asked for.
  rooms->micOpen = v->MicOpen();
  rooms->speakerOpen = v->SpeakerOpen();
}

void DateRidingVoiceUI::OnSpeaker() {
  auto* v = VoiceManager::instance;
  RoomManager* rooms = RoomManager::Instance();
  if (!v || !rooms) return;
  if (v->SpeakerOpen()) {
    // Closing the speaker takes the microphone with it, so nobody goes on talking without hearing
    // the room.
    v->MicOperation(false);
    v->SpeakerOperation(false);
    Telemetry::SendButtonClickEvent("DateRidingGame", "speakerBtnClose");
  } else {
    v->SpeakerOperation(true);
  }
  UpdateVoiceStatusIcon();
  rooms->micOpen = v->MicOpen();
  rooms->speakerOpen = v->SpeakerOpen();
}

void DateRidingVoiceUI::OnDestroy() {
  auto* v = VoiceManager::instance;
  if (!v) return;
  v->MicOperation(false);
  v->SpeakerOperation(false);
  // The room joined, not what the room store names now (it may have been cleared).
  if (!joined_.empty()) v->QuitRoom(joined_);
  joined_.clear();
}

// --- room workout panel -----------------------------------------------------------------------

DateRidingWorkoutUI* DateRidingWorkoutUI::Build(engine::GameObject* go) {
  auto* p = go->AddComponent<DateRidingWorkoutUI>();
  p->bottomData = DialogKit::MakeRect(go, "bottomData", {0, 420}, {1600, 200});
  p->gameFinishText = DialogKit::MakeText(go, "gameFinishText", {0, 0}, {800, 60},
                                          Tr("Congratulations on completing the training"));
  p->gameFinishText->gameObject()->SetActive(false);
  return p;
}

void DateRidingWorkoutUI::Update() {
  // The display shows the panel only in room workouts; a frame before it hides it does nothing.
  auto* gc = GameController::manager;
  if (!gc || gc->CurMatchType() != MatchType::DateRidingWorkout) return;
  served_ = true;
  if (bottomData) bottomData->SetActive(true);
  // The HUD's chart may turn up some frames after this panel, so the move is tried each frame
  // until it has been done once.
  if (!chartMoved_ && GameUIControl::instance && GameUIControl::instance->powerChart) {
    SetChartGoParent(GameUIControl::instance->powerChart);
    chartMoved_ = true;
  }
  TrainingMan* tm = TrainingMan::Instance();
  if (tm && tm->selectedNormalWorkout && tm->CurStep()) CheckTorsion(static_cast<float>(engine::Time::deltaTime()));
}

void DateRidingWorkoutUI::SetChartGoParent(engine::GameObject* powerChart) {
  if (powerChart && bottomData) powerChart->SetParent(bottomData);
}

// The timer starts full, so the first warning needs no wait. A shown warning resets it, and 20 s
// of workout frames must then add up before the conditions are tested again. While they fail the
// timer stays full and the next frame tests them anew.
void DateRidingWorkoutUI::CheckTorsion(float dt) {
  if (torsionCoolDown < kTorsionCoolDown) {
    torsionCoolDown += dt;
    return;
  }
  BikeManager* bm = BikeManager::manager;
  TrainingMan* tm = TrainingMan::Instance();
  auto* gc = GameController::manager;
  if (!bm || !bm->primaryBike || !tm || !gc || !gc->fullScreenWarningAlert) return;
  const bool bicycle = onBicycle ? onBicycle() : api::ApiCall::Machine() == ConnectMode::Bicycle;
  // High power at low torque means fast pedalling against little resistance. With a target of 100,
  // torque 4 and power 120 warn, while torque 5 or power 100 do not.
  if (bm->primaryBike->Torsion() < 5 && bm->primaryBike->Power() > tm->TargetPower() &&
      !gc->fullScreenWarningAlert->IsShown() && bicycle) {
    gc->fullScreenWarningAlert->Show(
        Tr("THE TARGET POWER IS LOW, PLEASE REPLACE THE LARGE FLYWHEEL TO KEEP THE LOCK"));
    torsionCoolDown = 0;
  }
}

// The tip is started before the room lookup, so it shows even when the finish event cannot be
// sent.
void DateRidingWorkoutUI::GameFinish() {
  engine::StartRoutine(SetFinishTip(), gameObject()->Handle());
  RoomManager* rooms = RoomManager::Instance();
  if (!rooms) {
    engine::Log::Warning("[Room] the room workout finished without a room");
    return;
  }
  // Ownership is tested first: an owner who also rides is sent as 0, another seated rider as 1 and
  // anyone else as 2.
  const int member = rooms->IsHouseowner() ? 0 : rooms->IsSelfParticipant() ? 1 : 2;
  nlohmann::json body = {{"room_no", rooms->roomID},
                         {"eid", rooms->detailInfo.eid},
                         {"member_type", member},
                         {"id", rooms->basicRoomSettingInfo.id},
                         {"type", rooms->basicRoomSettingInfo.type}};
  Telemetry::SendEventToDataCollection("RoomWorkout", "Finish", body.dump());
}

engine::Task<void> DateRidingWorkoutUI::SetFinishTip() {
  gameFinishText->gameObject()->SetActive(true);
  co_await engine::WaitSecondsRealtime(3.0);
  gameFinishText->gameObject()->SetActive(false);
}

void DateRidingWorkoutUI::OnDestroy() {
  // Rides of other modes keep their workout state: the panel never ran for them.
  if (!served_) return;
  if (auto* v = VoiceManager::instance) v->MicOperation(false);
  if (TrainingMan* tm = TrainingMan::Instance()) tm->EmptyData();
}

}  // namespace quorin
