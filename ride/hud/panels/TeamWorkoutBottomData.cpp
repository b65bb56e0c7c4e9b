/*
 * Draws the bottom bar of a team workout and keeps it current for the bike in focus. Awake builds
 * the cells, tips and arrow, and Start wires the device button. Each Update first settles isSelf,
 * then runs CheckPower, whose result decides whether CheckHeart and CheckCadence may show their
 * tips. The connect flags and timers carry a lost source from one frame to the next. The arrow is
 * settled last, because IsDisconnect reads the tips the checks have just set.
 */
#include "ride/hud/panels/TeamWorkoutBottomData.h"

#include <cmath>

#include "engine/MainLoop.h"
#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "ride/hud/HudUtil.h"
#include "ride/hud/panels/PanelDevices.h"
#include "ride/hud/panels/PanelKit.h"
#include "ride/hud/panels/StatusIndicators.h"
#include "ride/hud/panels/TrainingDataUI.h"
#include "ride/samples/RidingStatusData.h"
#include "shell/GameController.h"
#include "shell/SceneFlow.h"
#include "engine/text/Texts.h"

namespace quorin {

namespace {
float Dt() { return static_cast<float>(engine::MainLoop::Get().DeltaTime()); }
bool SceneLoaded() { return GameController::manager && GameController::manager->sceneLoaded; }
ConnectMode Machine() { return SceneFlow::connectMode ? SceneFlow::connectMode() : ConnectMode::Bicycle; }

// A cell with its value and its tip (the tips carry the template's fixed texts).
engine::GameObject* Cell(engine::GameObject* parent, const std::string& name, float x, engine::ui::Text** value,
                         engine::GameObject** tip, const std::string& tipText) {
  auto* cell = panels::MakeNode(parent, name + "Object", {0, 0}, {x, 0}, {320, 110});
  *value = panels::MakeText(cell, name + "Text", {0, 8}, {200, 60}, 48);
  *tip = panels::MakeNode(cell, name + "TipObject", {0, 0}, {0, 74}, {320, 30});
  panels::MakeText(*tip, "Text", {0, 0}, {320, 30}, 18)->text = panels::Tr(tipText, tipText);
  (*tip)->SetActive(false);
  return cell;
}
}  // namespace

void TeamWorkoutBottomData::Awake() {
  auto* bar = panels::MakeNode(gameObject(), "BottomData", {0.5f, 1}, {0, -20}, {1000, 130});
  panels::MakeBox(bar, "Background", {0, 0}, {1000, 130}, {0.06f, 0.07f, 0.09f, 0.92f});
  powerObject = Cell(bar, "Power", 10, &powerText, &powerTipObject, "Device Disconnected");
  targetPowerText = panels::MakeText(powerObject, "TargetPowerText", {200, 8}, {110, 60}, 30);
  heartObject = Cell(bar, "HeartRate", 340, &heartRateText, &heartTipObject, "Device Disconnected");
  cadenceObject = Cell(bar, "Cadence", 670, &cadenceText, &cadenceTipObject, "Device Disconnected");
  targetCadenceText = panels::MakeText(cadenceObject, "TargetCadenceText", {200, 8}, {110, 60}, 30);
  allTipObject = panels::MakeNode(bar, "AllTipObject", {0.5f, 0}, {0, -40}, {600, 36});
  panels::MakeText(allTipObject, "AllTipText", {0, 0}, {600, 36}, 22)->text =
      Tr("Please connect a power device");
  allTipObject->SetActive(false);
  auto* arrow = panels::MakeNode(bar, "ArrowUI", {0, 0}, {220, -44}, {500, 36});
  arrowUI = arrow->AddComponent<ArrowUI>();
  arrow->SetActive(false);
  auto* btn = panels::MakeNode(bar, "DeviceConnectBtn", {1, 0.5f}, {-4, 0}, {60, 60});
  auto* plate = btn->AddComponent<engine::ui::Image>();
  plate->sprite = "Ride/DeviceConnect";
  deviceConnectBtn = btn->AddComponent<engine::ui::Button>();
}

void TeamWorkoutBottomData::Start() {
  deviceConnectBtn->onClick.AddListener([] {
    if (auto* menu = TrainingDataUI::instance) menu->Open(TrainingDataUIType::EquipmentUI);
    if (auto* bm = panels::Ride()) bm->SwitchPlayerView(nullptr);
  });
}

// Looks at which tips are on show, not at the devices, so the answer is only current after the
// checks have run in the same Update. The all-devices prompt does not count here.
bool TeamWorkoutBottomData::IsDisconnect() const {
  return powerTipObject->activeSelf() || heartTipObject->activeSelf() || cadenceTipObject->activeSelf();
}

// Returns whether the rider's own power source is present. The first sight of a source sets
// powerConnect and nothing here clears it, so a later loss takes the timed branch: at 10 s the
// cell's tip still stands, at 10.1 s the prompt replaces it. Another rider's bike is not judged by
// the local devices, so it gets no tip and the result is false.
bool TeamWorkoutBottomData::CheckPower() {
  if (!isSelf) {
    powerTipObject->SetActive(false);
    powerObject->SetActive(true);
    return false;
  }
  panels::DeviceView d = panels::ReadDevices();
  if (d.powerNoSpeed) {
    powerTimer = 0;
    powerTipObject->SetActive(false);
    allTipObject->SetActive(false);
    powerConnect = true;
    return true;
  }
  if (powerConnect) {
    powerTimer += Dt();
    powerTipObject->SetActive(powerTimer <= 10);
    allTipObject->SetActive(powerTimer > 10);
  } else {
    allTipObject->SetActive(true);
  }
  return false;
}

// A heart source seen before shows its tip when lost, but only while power is present. The timer
// waits for the scene to load, so loading does not use up the 10 s after which the cell goes. A
// returning source brings the cell back and restarts the count.
bool TeamWorkoutBottomData::CheckHeart(bool hasPower) {
  panels::DeviceView d = panels::ReadDevices();
  if (d.heartPresent) {
    heartTipObject->SetActive(false);
    heartObject->SetActive(true);
    heartTimer = 0;
    heartConnect = true;
    return true;
  }
  if (heartConnect) heartTipObject->SetActive(hasPower);
  if (SceneLoaded()) heartTimer += Dt();
  if (d.otherMakersMachine || d.ecosystemWithoutHeart || heartTimer >= 10) heartObject->SetActive(false);
  return false;
}

bool TeamWorkoutBottomData::CheckCadence(bool hasPower) {
  panels::DeviceView d = panels::ReadDevices();
  if (d.cadencePresent) {
    cadenceTipObject->SetActive(false);
    cadenceObject->SetActive(true);
    cadenceTimer = 0;
    cadenceConnect = true;
    return true;
  }
  if (cadenceConnect) cadenceTipObject->SetActive(hasPower);
  if (SceneLoaded()) cadenceTimer += Dt();
  if (d.otherMakersMachine || cadenceTimer >= 10) cadenceObject->SetActive(false);
  return false;
}

void TeamWorkoutBottomData::Update() {
  auto* bm = panels::Ride();
  MBike* bike = bm ? bm->GetFocusPlayer() : nullptr;
  if (!bike) return;
  // Set before the checks, because CheckPower branches on it.
  isSelf = bike == bm->primaryBike;
  bool power = CheckPower();
  powerText->text = power || !isSelf ? panels::Fixed(bike->Power(), 0) : "--";
  float ref = panels::PowerReference();
  float target = targetPower ? targetPower() : bm->TargetPower();
  ConnectMode machine = Machine();
  if (isSelf) {
    // The colour goes by power over the reference: 180 against 240 gives 0.75. A reference of 0
    // gives 0 instead of a division by zero.
    powerText->color = RidingStatusData::GetFTPColor(ref > 0 ? bike->Power() / ref : 0, machine);
    targetPowerText->color = RidingStatusData::GetFTPColor(ref > 0 ? target / ref : 0, machine);
    targetPowerText->text = target > 0 ? panels::Fixed(target, 0) : "--";
    heartRateText->text = CheckHeart(power) ? panels::Fixed(bike->HeartRate(), 0) : "--";
    cadenceText->text = CheckCadence(power) ? panels::Fixed(bike->Cadence(), 0) : "--";
    float cad = stepTargetCadence ? stepTargetCadence() : bm->TargetCadence();
    targetCadenceText->text = panels::Fixed(cad, 0);
  } else {
    powerText->color = targetPowerText->color = RidingStatusData::GetFTPColor(0, machine);
    targetPowerText->text = "--";
    heartRateText->text = bike->HeartRate() > 0 ? panels::Fixed(bike->HeartRate(), 0) : "--";
    cadenceText->text = panels::Fixed(bike->Cadence(), 0);
    targetCadenceText->text = "--";
    // The heart and cadence checks do not run for another rider, so what they last hid or showed
    // for the rider's own devices is undone here.
    heartTipObject->SetActive(false);
    cadenceTipObject->SetActive(false);
    heartObject->SetActive(true);
    cadenceObject->SetActive(true);
  }
  MBike* me = bm->primaryBike;
  panels::DeviceView d = panels::ReadDevices();
  // The gap is measured on the rider's own bike even while another is in focus. With a target of
  // 200, a power of 180 is still close enough and 179 is not. Standing still, having no target or
  // having a cell's tip on show also resets the timer.
  bool off = me && std::fabs(target - me->Power()) > 20 && std::fabs(me->Speed()) > 1e-4f && target > 0 &&
             d.powerNoSpeed && !IsDisconnect();
  bool shown = false;
  if (off) {
    targetPowerTipTimer += Dt();
    // The timer keeps running while another rider is watched, so the arrow can appear without a
    // new 3 s wait when the focus returns.
    if (targetPowerTipTimer >= 3 && isSelf) {
      arrowUI->gameObject()->SetActive(true);
      arrowUI->SetNormalTrainTip(me->Power(), target);
      shown = true;
    }
  } else {
    targetPowerTipTimer = 0;
  }
  if (!shown) {
    arrowUI->gameObject()->SetActive(false);
    if (arrowUI->TipObject) arrowUI->TipObject->SetActive(false);
  }
}

}  // namespace quorin
