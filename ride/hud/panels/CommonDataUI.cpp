/*
 * Builds the strip of power, heart rate and cadence cells and refreshes it each frame for the
 * rider in view. Awake makes the nodes, Start wires the device button, and Update passes the
 * focused bike to UpdateFor. UpdateFor first settles isSelf, then lets the three checks choose
 * between a cell's figure and its tip, and fills in texts and colours. The power arrow comes last
 * because it reads the tips those checks have just set. Its timer and the two timers that hide
 * missing sensors live in the component and add up frame time.
 */
#include "ride/hud/panels/CommonDataUI.h"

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
using M = MatchType;
using engine::ui::Text;
float Dt() { return static_cast<float>(engine::MainLoop::Get().DeltaTime()); }
// Falls back to a bicycle when no connect mode source is set, so the zone colours can still be
// chosen.
ConnectMode Machine() { return SceneFlow::connectMode ? SceneFlow::connectMode() : ConnectMode::Bicycle; }
const char* kDisconnected = "Device Disconnected";
const char* kNoSignal = "Device no signal";

struct Cell {
  engine::GameObject *item, *value, *tip;
  Text *number, *unit, *tipText;
};
// The value block and the tip are siblings over the same area, so the checks show one and hide the
// other. Hiding `item` takes both away without changing their own active flags.
Cell MakeCell(engine::GameObject* parent, const std::string& name, float x, const std::string& unit) {
  Cell c{};
  c.item = panels::MakeNode(parent, name + "Object", {0, 0}, {x, 0}, {320, 110});
  c.value = panels::MakeNode(c.item, name + "ObjectGo", {0, 0}, {0, 0}, {320, 110});
  c.number = panels::MakeText(c.value, name + "Text", {0, 8}, {200, 60}, 48);
  c.unit = panels::MakeText(c.value, name + "Unit", {0, 70}, {200, 30}, 20);
  c.unit->text = unit;
  c.tip = panels::MakeNode(c.item, name + "TipObject", {0, 0}, {0, 0}, {320, 110});
  c.tipText = panels::MakeText(c.tip, name + "TipText", {0, 30}, {320, 40}, 20);
  c.tip->SetActive(false);
  return c;
}
// The word under a step's target figure, saying what the figure is.
void TargetCaption(engine::GameObject* cell, const std::string& name) {
  auto* caption = panels::MakeText(cell, name, {200, 60}, {110, 24}, 16);
  caption->text = Tr("Target");
  caption->color = {0.72f, 0.75f, 0.8f, 1};
}
}  // namespace

void CommonDataUI::Awake() {
  auto* strip = panels::MakeNode(gameObject(), "CommonData", {0.5f, 1}, {0, -20}, {1080, 130});
  panels::MakeBox(strip, "Background", {0, 0}, {1080, 130}, {0.06f, 0.07f, 0.09f, 0.92f});
  // Cells are 320 wide and start 330 apart: 10 to 330, 340 to 660, 670 to 990. The rest of the
  // 1080 is left free at the right, where the device button hangs.
  Cell p = MakeCell(strip, "Power", 10, "W");
  powerObject = p.item, powerObjectGo = p.value, powerTipObject = p.tip, powerText = p.number, powerUnit = p.unit,
  powerTip = p.tipText;
  targetPowerText = panels::MakeText(p.value, "TargetPowerText", {200, 4}, {110, 56}, 30);
  TargetCaption(p.value, "TargetPowerCaption");
  powerImage = panels::MakeBox(p.value, "PowerImage", {4, 20}, {8, 40}, engine::Color::White())->GetComponent<engine::ui::Image>();
  Cell h = MakeCell(strip, "HeartRate", 340, "bpm");
  heartObject = h.item, heartObjectGo = h.value, heartTipObject = h.tip, heartRateText = h.number,
  heartRateUnit = h.unit, heartTip = h.tipText;
  heartImage = panels::MakeBox(h.value, "HeartImage", {4, 20}, {8, 40}, engine::Color::White())->GetComponent<engine::ui::Image>();
  Cell c = MakeCell(strip, "Cadence", 670, "rpm");
  // The cadence unit is not kept in a field, so it stays in the colour it was made with, unlike
  // the power and heart rate units.
  cadenceObject = c.item, cadenceObjectGo = c.value, cadenceTipObject = c.tip, cadenceText = c.number,
  cadenceTip = c.tipText;
  targetCadenceText = panels::MakeText(c.value, "TargetCadenceText", {200, 4}, {110, 56}, 30);
  TargetCaption(c.value, "TargetCadenceCaption");
  allTipObject = panels::MakeNode(strip, "AllTipObject", {0.5f, 0}, {0, -40}, {600, 36});
  panels::MakeText(allTipObject, "AllTipText", {0, 0}, {600, 36}, 22)->text =
      Tr("Please connect a power device");
  allTipObject->SetActive(false);
  // The arrow and its tip stand left of the power chart, just above the strip (clear of the
  // figures); the arrow nudges about its own origin in its place.
  auto* arrowPlace = panels::MakeNode(strip, "ArrowPlace", {0, 0}, {-365, -44}, {500, 36});
  auto* arrow = panels::MakeNode(arrowPlace, "ArrowUI", {0, 0}, {0, 0}, {500, 36});
  arrowUI = arrow->AddComponent<ArrowUI>();
  arrow->AddComponent<ArrowAnimationAct>();
  // Read straight after the component is added, so ArrowUI has to have its tip by then. UpdateFor
  // checks this pointer before hiding the tip.
  arrowTip = arrowUI->TipObject;
  arrow->SetActive(false);
  auto* btn = panels::MakeNode(strip, "DeviceConnectBtn", {1, 0.5f}, {-4, 0}, {60, 60});
  auto* plate = btn->AddComponent<engine::ui::Image>();
  plate->sprite = "Ride/DeviceConnect";
  deviceConnectBtn = btn->AddComponent<engine::ui::Button>();
}

void CommonDataUI::Start() {
  // The handler captures nothing and looks up the menu and the ride on each click, so it holds no
  // pointer that could go stale. Someone watching a group workout without being a participant gets
  // the equipment menu but no change of view.
  deviceConnectBtn->onClick.AddListener([] {
    if (auto* menu = TrainingDataUI::instance) menu->Open(TrainingDataUIType::EquipmentUI);
    auto* bm = panels::Ride();
    bool outsider = panels::Mode() == M::DateRidingWorkout && bm && !bm->isRoomParticipant;
    if (bm && !outsider) bm->SwitchPlayerView(nullptr);
  });
}

// Covers a lost signal as well as a missing device, since both show a tip. activeSelf reads only
// the tip's own flag, so a tip still counts while the cell around it is hidden.
bool CommonDataUI::IsDisconnect() const {
  return powerTipObject->activeSelf() || heartTipObject->activeSelf() || cadenceTipObject->activeSelf();
}

void CommonDataUI::Update() {
  // With no workoutSelected function the strip counts as selected. When this returns early, the
  // last figures stay on screen.
  bool selected = workoutSelected ? workoutSelected() : true;
  auto* bm = panels::Ride();
  if (!selected || !bm || !bm->GetFocusPlayer()) return;
  UpdateFor(*bm->GetFocusPlayer());
}

// Returns whether the own rider has a power source, not whether it sends: a silent source still
// gives true, with the value block hidden behind the tip. For another rider it gives false though
// the figure is shown, so callers have to look at isSelf too.
bool CommonDataUI::CheckPower() {
  if (!isSelf) {
    powerTipObject->SetActive(false);
    powerObjectGo->SetActive(true);
    powerObject->SetActive(true);
    return false;
  }
  panels::DeviceView d = panels::ReadDevices();
  if (!d.powerPresent) {
    powerObjectGo->SetActive(false);
    powerTipObject->SetActive(true);
    powerTip->text = panels::Tr(kDisconnected, kDisconnected);
    allTipObject->SetActive(true);
    return false;
  }
  powerTipObject->SetActive(!d.powerSignal);
  powerObjectGo->SetActive(d.powerSignal);
  if (!d.powerSignal) powerTip->text = panels::Tr(kNoSignal, kNoSignal);
  allTipObject->SetActive(false);
  return true;
}

// Has side effects: it switches the cell between figure and tip and advances heartTimer. UpdateFor
// calls it once a frame; a second call would make the timer run twice as fast.
bool CommonDataUI::CheckHeart() {
  panels::DeviceView d = panels::ReadDevices();
  if (d.heartPresent) {
    heartTipObject->SetActive(!d.heartSignal);
    heartObjectGo->SetActive(d.heartSignal);
    if (!d.heartSignal) heartTip->text = panels::Tr(kNoSignal, kNoSignal);
    heartObject->SetActive(true);
    // A sensor that comes back shows the cell again and gives the next loss its full ten seconds.
    heartTimer = 0;
    return true;
  }
  heartObjectGo->SetActive(false);
  heartTipObject->SetActive(true);
  heartTip->text = panels::Tr(kDisconnected, kDisconnected);
  auto* gc = GameController::manager;
  // Time counts only once the scene is loaded, so a slow load does not use up the time the tip is
  // meant to be seen.
  if (gc && gc->sceneLoaded) heartTimer += Dt();
  if (d.otherMakersMachine || d.ecosystemWithoutHeart || heartTimer >= 10) heartObject->SetActive(false);
  return false;
}

// Works like CheckHeart, except that an ecosystem without heart rate plays no part in hiding the
// cell.
bool CommonDataUI::CheckCadence() {
  panels::DeviceView d = panels::ReadDevices();
  if (d.cadencePresent) {
    cadenceTipObject->SetActive(!d.cadenceSignal);
    cadenceObjectGo->SetActive(d.cadenceSignal);
    if (!d.cadenceSignal) cadenceTip->text = panels::Tr(kNoSignal, kNoSignal);
    cadenceObject->SetActive(true);
    cadenceTimer = 0;
    return true;
  }
  cadenceObjectGo->SetActive(false);
  cadenceTipObject->SetActive(true);
  cadenceTip->text = panels::Tr(kDisconnected, kDisconnected);
  auto* gc = GameController::manager;
  if (gc && gc->sceneLoaded) cadenceTimer += Dt();
  if (d.otherMakersMachine || cadenceTimer >= 10) cadenceObject->SetActive(false);
  return false;
}

void CommonDataUI::UpdateFor(MBike& bike) {
  auto* bm = panels::Ride();
  // Has to be set before CheckPower, which reads it. A bike counts as the own one by its id or by
  // being the primary bike.
  isSelf = bike.bikeID == panels::SelfId() || &bike == bm->primaryBike;
  panels::DeviceView d = panels::ReadDevices();
  bool power = CheckPower();
  powerText->text = power || !isSelf ? panels::Fixed(bike.Power(), 0) : "--";
  float ref = panels::PowerReference();
  float target = targetPower ? targetPower() : bm->TargetPower();
  float cadTarget = targetCadence ? targetCadence() : bm->TargetCadence();
  ConnectMode machine = Machine();
  if (isSelf) {
    // The colour follows the share of the reference: 150 W against 200 W gives 0.75. A reference
    // of 0 gives a share of 0 instead of a division by zero.
    powerText->color = d.powerPresent ? RidingStatusData::GetFTPColor(ref > 0 ? bike.Power() / ref : 0, machine)
                                      : engine::Color::White();
    targetPowerText->color = RidingStatusData::GetFTPColor(ref > 0 ? target / ref : 0, machine);
    targetPowerText->text = target > 0 ? panels::Fixed(target, 0) : "--";
  } else {
    powerText->color = targetPowerText->color = RidingStatusData::GetFTPColor(0, machine);
    targetPowerText->text = "--";
  }
  // Unit and bar take the target's colour rather than that of the live figure, so they show the
  // zone to ride in. The bar turns white when the own power source is missing.
  powerUnit->color = targetPowerText->color;
  powerImage->color = isSelf && !d.powerPresent ? engine::Color::White() : targetPowerText->color;
  auto* gc = GameController::manager;
  if (isSelf) {
    float hrRef = Util::GetStandardHeartRate(bike.bikeID);
    sync_messages::UserInfo self = gc ? gc->userInfo : bm->user;
    engine::Color hc = d.heartPresent ? RidingStatusData::GetHeartRateColor(self, hrRef > 0 ? bike.HeartRate() / hrRef : 0)
                                      : engine::Color::White();
    heartRateText->color = heartImage->color = heartRateUnit->color = hc;
    // CheckHeart is called for its effects as well as its answer, so it has to run each frame for
    // the own rider. The same holds for CheckCadence below.
    heartRateText->text = CheckHeart() ? panels::Fixed(bike.HeartRate(), 0) : "--";
    cadenceText->text = CheckCadence() ? panels::Fixed(bike.Cadence(), 0) : "--";
    targetCadenceText->text = cadTarget > 0 ? panels::Fixed(cadTarget, 0) : "--";
  } else {
    // A heart rate of 0 from another rider is shown as no reading, while a cadence of 0 is a real
    // figure and is written as 0.
    heartRateText->text = bike.HeartRate() > 0 ? panels::Fixed(bike.HeartRate(), 0) : "--";
    cadenceText->text = panels::Fixed(bike.Cadence(), 0);
    targetCadenceText->text = "--";
    // The checks do not run for another rider, so tips shown and cells hidden for the own devices
    // are undone here.
    for (engine::GameObject* tip : {heartTipObject, cadenceTipObject}) tip->SetActive(false);
    for (engine::GameObject* go : {heartObject, cadenceObject, heartObjectGo, cadenceObjectGo}) go->SetActive(true);
  }
  // The power arrow: 3 s more than 20 W off the target while riding with a power source.
  MBike* me = bm->primaryBike;
  // Measured on the own bike even while another is in view. The limit is strict: against a target
  // of 200 W, 180 W is still on target and 175 W is off. The small speed threshold treats a bike
  // that is practically standing as not riding.
  bool off = me && std::fabs(target - me->Power()) > 20 && std::fabs(me->Speed()) > 1e-4f && target > 0 &&
             d.powerPresent && !IsDisconnect();
  bool shown = false;
  if (off) {
    // The time also runs while another rider is watched, but the arrow waits for isSelf; back on
    // the own bike it can then appear at once.
    targetPowerTipTimer += Dt();
    if (targetPowerTipTimer >= 3 && isSelf) {
      arrowUI->gameObject()->SetActive(true);
      arrowUI->SetNormalTrainTip(me->Power(), target);
      shown = true;
    }
  } else {
    // One frame back in range starts the three seconds again.
    targetPowerTipTimer = 0;
  }
  if (!shown) {
    arrowUI->gameObject()->SetActive(false);
    if (arrowTip) arrowTip->SetActive(false);
  }
}

}  // namespace quorin
