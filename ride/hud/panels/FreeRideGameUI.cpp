/*
 * Draws two figure strips: FreeRideGameUI for free rides, with device tips and shares of the
 * rider's reference, and OtherDataUI, a plain set of figures chosen by the watched bike's match
 * type. FreeRideGameUI builds its nodes once, then each frame reads the device slots a single time
 * and hands that reading to the three device checks. They decide which blocks are visible and
 * whether the own rider gets a number or dashes. Another rider skips the heart rate and cadence
 * checks, so that branch sets the visibility itself. A hub message can hide the power cell
 * separately.
 */
#include "ride/hud/panels/FreeRideGameUI.h"

#include "engine/MainLoop.h"
#include "net/realtime/MsgRidingStateOps.h"
#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "ride/hud/HudUtil.h"
#include "ride/hud/panels/PanelDevices.h"
#include "ride/hud/panels/PanelKit.h"
#include "ride/hud/panels/TrainingDataUI.h"
#include "ride/samples/RidingStatusData.h"
#include "shell/GameController.h"
#include "shell/SceneFlow.h"
#include "engine/text/Texts.h"

namespace quorin {

namespace {
using engine::ui::Text;
using engine::ui::TextAnchor;
using M = MatchType;

const engine::Color kWhite = engine::Color::White();
const engine::Color kTipGrey{0.75f, 0.75f, 0.78f, 1};
ConnectMode Machine() { return SceneFlow::connectMode ? SceneFlow::connectMode() : ConnectMode::Bicycle; }
float Dt() { return static_cast<float>(engine::MainLoop::Get().DeltaTime()); }
// A tip's key as a string, kept in one of two slots and rebuilt only when the key changes.
const std::string& KeyText(const char* text, int slot) {
  // The returned reference points into the slot, so two different keys in one slot would overwrite
  // each other within a single call. Callers pass the index of tipText as the slot, 0 for a
  // missing device and 1 for a lost signal, so each slot settles on one key. `slot` has to be 0 or
  // 1.
  thread_local std::string kept[2];
  std::string& k = kept[slot];
  if (k != text) k = text;
  return k;
}

// One value cell: the item, its value block (value, unit, share) and its tip.
struct Cell {
  engine::GameObject *item, *value, *tip;
  Text *number, *unit, *tipText;
};
// Builds the value block and the tip over the same area, with the tip hidden until a device check
// asks for it.
Cell MakeCell(engine::GameObject* parent, const std::string& name, float x, const std::string& unit) {
  Cell c{};
  c.item = panels::MakeNode(parent, name + "Object", {0, 0}, {x, 0}, {240, 110});
  c.value = panels::MakeNode(c.item, name + "ObjectGo", {0, 0}, {0, 0}, {240, 110});
  c.number = panels::MakeText(c.value, name + "Text", {0, 8}, {240, 60}, 48);
  c.number->fontStyle = engine::ui::FontStyle::Bold;
  c.unit = panels::MakeText(c.value, name + "Unit", {0, 70}, {240, 30}, 20);
  c.unit->text = unit;
  c.tip = panels::MakeNode(c.item, name + "TipObject", {0, 0}, {0, 0}, {240, 110});
  c.tipText = panels::MakeText(c.tip, name + "TipText", {0, 30}, {240, 40}, 20);
  c.tipText->color = kTipGrey;
  c.tip->SetActive(false);
  return c;
}
}  // namespace

void FreeRideGameUI::Awake() {
  // Builds only when there is no strip yet, so nodes that are already in place are not made twice.
  if (!bottomObj) BuildLayout();
}

void FreeRideGameUI::BuildLayout() {
  // The strip: a dark band at the bottom centre of the screen, four cells side by side.
  bottomObj = panels::MakeNode(gameObject(), "BottomObj", {0.5f, 1}, {0, -20}, {1080, 130});
  auto* band = panels::MakeBox(bottomObj, "Background", {0, 0}, {1080, 130}, {0.06f, 0.07f, 0.09f, 0.92f});
  (void)band;
  // Lies over the whole strip at the same origin, so the power cell's x of 255 lines up with its
  // neighbours. Being a separate parent, it lets the hub message hide power without touching the
  // flags on powerObject that CheckPowerDevice sets.
  powerGo = panels::MakeNode(bottomObj, "PowerGo", {0, 0}, {0, 0}, {1080, 130});
  // Cells are 240 wide and start 245 apart: 10, 255, 500 and 745. Speed needs no device check, so
  // its item and tip are not kept.
  Cell speed = MakeCell(bottomObj, "Speed", 10, "km/h");
  speedText = speed.number;
  speedUnit = speed.unit;
  Cell power = MakeCell(powerGo, "Power", 255, "W");
  powerObject = power.item, powerObjectGo = power.value, powerTipObject = power.tip;
  powerText = power.number, powerUnit = power.unit, powerTipText = power.tipText;
  // Under the figure: its unit, then its share of the rider's reference with what that is
  // ("100% FTP", "74% max", the Chinese words wider); the figure's icon at its left.
  panels::Place(powerUnit->gameObject(), {0, 0}, {0, 70}, {100, 30});
  // Made without a picture, since UpdateDataUI picks one from powerSprites by the power source in
  // use.
  powerImage = panels::MakeBox(power.value, "PowerImage", {6, 22}, {32, 32}, kWhite)->GetComponent<engine::ui::Image>();
  powerImage->preserveAspect = true;
  // The share is aligned right and its label left, so the number ends at x 160 and the label
  // begins at 162; the two read as one phrase whatever the digit count.
  targetPowerText = panels::MakeText(power.value, "TargetPowerText", {104, 70}, {56, 30}, 20, TextAnchor::MiddleRight);
  percentPower = panels::MakeText(power.value, "PercentPower", {162, 70}, {94, 30}, 18, TextAnchor::MiddleLeft);
  percentPower->text = Tr("% FTP");
  Cell heart = MakeCell(bottomObj, "HeartRate", 500, "bpm");
  heartObject = heart.item, heartObjectGo = heart.value, heartTipObject = heart.tip;
  heartRateText = heart.number, heartRateUnit = heart.unit, heartTipText = heart.tipText;
  panels::Place(heartRateUnit->gameObject(), {0, 0}, {0, 70}, {100, 30});
  heartImage = panels::MakeBox(heart.value, "HeartImage", {6, 22}, {32, 32}, kWhite, "Icon/Heart")->GetComponent<engine::ui::Image>();
  heartImage->preserveAspect = true;
  targetHeartRateText = panels::MakeText(heart.value, "TargetHeartRateText", {104, 70}, {56, 30}, 20, TextAnchor::MiddleRight);
  percentHeartRate = panels::MakeText(heart.value, "PercentHeartRate", {162, 70}, {94, 30}, 18, TextAnchor::MiddleLeft);
  percentHeartRate->text = Tr("% max");
  Cell cad = MakeCell(bottomObj, "Cadence", 745, "rpm");
  cadenceObject = cad.item, cadenceObjectGo = cad.value, cadenceTipObject = cad.tip;
  cadenceText = cad.number, cadenceUnit = cad.unit, cadenceTipText = cad.tipText;
  allTipObject = panels::MakeNode(bottomObj, "AllTipObject", {0.5f, 0}, {0, -40}, {600, 36});
  auto* all = panels::MakeText(allTipObject, "AllTipText", {0, 0}, {600, 36}, 22);
  all->text = Tr("Please connect a power device");
  allTipObject->SetActive(false);
  auto* btn = panels::MakeNode(bottomObj, "DeviceConnectBtn", {1, 0.5f}, {-4, 0}, {60, 60});
  auto* plate = btn->AddComponent<engine::ui::Image>();
  plate->sprite = "Ride/DeviceConnect";
  deviceConnectBtn = btn->AddComponent<engine::ui::Button>();
  // Dashes stand in until the first frame that has a ride and a focused bike.
  for (Text* t : {speedText, powerText, heartRateText, cadenceText}) t->text = "--";
}

void FreeRideGameUI::Start() {
  if (auto* gc = GameController::manager)
    token_ = gc->tinyMsgHub.Subscribe<WindBreakUIMessage>([this](const WindBreakUIMessage& m) {
      engine::SetActiveFast(powerGo, m.curStatus == WindBreakUIStatus::Show);
    });
  if (deviceConnectBtn)
    deviceConnectBtn->onClick.AddListener([] {
      if (auto* menu = TrainingDataUI::instance) menu->Open(TrainingDataUIType::EquipmentUI);
      auto* bm = panels::Ride();
      bool outsider = panels::Mode() == M::DateRidingMatch && bm && !bm->isRoomParticipant;
      if (bm && !outsider) bm->SwitchPlayerView(nullptr);
    });
}

// Ends the subscription before the object its handler points to is gone. If the manager has
// already gone there is no hub to tell, and the token is just dropped.
void FreeRideGameUI::OnDestroy() {
  if (token_)
    if (auto* gc = GameController::manager) gc->tinyMsgHub.Unsubscribe(*token_);
  token_.reset();
}

void FreeRideGameUI::Update() {
  auto* bm = panels::Ride();
  bool outsider = panels::Mode() == M::DateRidingMatch && bm && !bm->isRoomParticipant;
  // Decided before the checks on ride and focus, so it is kept up to date without them; with no
  // ride the strip is shown. Hiding it for an outsider does not stop the figures below from being
  // refreshed.
  keptBottom_.Set(bottomObj, !outsider);
  if (!bm) return;
  MBike* focus = bm->GetFocusPlayer();
  if (!focus) return;
  UpdateDataUI(*focus);
}

// True means the own rider has a power source, even one without signal. For another rider it shows
// the figure yet returns false, so UpdateDataUI tests isSelf together with the result.
bool FreeRideGameUI::CheckPowerDevice(const panels::DeviceView& d) {
  if (!isSelf) {
    keptPowerTip_.Set(powerTipObject, false);
    keptPowerGo_.Set(powerObjectGo, true);
    keptPower_.Set(powerObject, true);
    return false;
  }
  if (d.powerPresent) {
    // Figure and tip get opposite flags from one value, so exactly one of them is meant to be
    // seen.
    keptPowerGo_.Set(powerObjectGo, d.powerSignal);
    keptPowerTip_.Set(powerTipObject, !d.powerSignal);
    if (!d.powerSignal) panels::SetTr(powerTipText->text, KeyText(tipText[1], 1), KeyText(tipText[1], 1));
    keptAllTip_.Set(allTipObject, false);
    return true;
  }
  keptPowerGo_.Set(powerObjectGo, false);
  keptPowerTip_.Set(powerTipObject, true);
  panels::SetTr(powerTipText->text, KeyText(tipText[0], 0), KeyText(tipText[0], 0));
  keptAllTip_.Set(allTipObject, true);
  return false;
}

// Switches the heart cell between figure and tip and advances heartTimer, so it is meant to run
// once a frame. After ten seconds without a sensor the cell goes away; another maker's machine or
// an ecosystem without heart rate hides it at once.
bool FreeRideGameUI::CheckHeartDevice(const panels::DeviceView& d) {
  if (d.heartPresent) {
    keptHeartGo_.Set(heartObjectGo, d.heartSignal);
    keptHeartTip_.Set(heartTipObject, !d.heartSignal);
    if (!d.heartSignal) panels::SetTr(heartTipText->text, KeyText(tipText[1], 1), KeyText(tipText[1], 1));
    keptHeart_.Set(heartObject, true);
    // A sensor that returns brings the cell back and restarts the ten seconds for the next loss.
    heartTimer = 0;
    return true;
  }
  keptHeartGo_.Set(heartObjectGo, false);
  keptHeartTip_.Set(heartTipObject, true);
  panels::SetTr(heartTipText->text, KeyText(tipText[0], 0), KeyText(tipText[0], 0));
  auto* gc = GameController::manager;
  // Loading time is left out, so the tip gets its ten seconds on a loaded scene.
  if (gc && gc->sceneLoaded) heartTimer += Dt();
  if (d.otherMakersMachine || d.ecosystemWithoutHeart || heartTimer >= 10) keptHeart_.Set(heartObject, false);
  return false;
}

bool FreeRideGameUI::CheckCadenceDevice(const panels::DeviceView& d) { return CheckCadenceDevice(d, Machine()); }

// Takes the machine from the caller so that a frame asks for it only once; the shorter overload
// looks it up itself.
bool FreeRideGameUI::CheckCadenceDevice(const panels::DeviceView& d, ConnectMode machine) {
  if (d.cadencePresent) {
    // Remembers that a spinning bike has delivered cadence; losing the sensor later does not clear
    // it here.
    if (machine == ConnectMode::SpinningBike) cadenceConnect = true;
    keptCadenceGo_.Set(cadenceObjectGo, d.cadenceSignal);
    keptCadenceTip_.Set(cadenceTipObject, !d.cadenceSignal);
    if (!d.cadenceSignal) panels::SetTr(cadenceTipText->text, KeyText(tipText[1], 1), KeyText(tipText[1], 1));
    keptCadence_.Set(cadenceObject, true);
    cadenceTimer = 0;
    return true;
  }
  keptCadenceGo_.Set(cadenceObjectGo, false);
  keptCadenceTip_.Set(cadenceTipObject, true);
  panels::SetTr(cadenceTipText->text, KeyText(tipText[0], 0), KeyText(tipText[0], 0));
  auto* gc = GameController::manager;
  if (gc && gc->sceneLoaded) cadenceTimer += Dt();
  // Unlike the heart cell, an ecosystem without heart rate has no say here.
  if (d.otherMakersMachine || cadenceTimer >= 10) keptCadence_.Set(cadenceObject, false);
  return false;
}

void FreeRideGameUI::UpdateDataUI(MBike& bike) {
  auto* bm = panels::Ride();
  // Goes by the object, not by its id. It has to be set before CheckPowerDevice, which reads it,
  // and it can be true only when there is a ride.
  isSelf = bm && &bike == bm->primaryBike;
  // One reading of the device slots serves the whole strip this frame.
  const panels::DeviceView d = panels::ReadDevices();
  auto* gc = GameController::manager;
  bool dual = gc && gc->settingsInfo && gc->settingsInfo->dualPowerOn;
  // Written only when another picture is shown (asked every frame).
  const std::string& sprite = powerSprites[d.trainerIsDefaultPower && dual ? 1 : 0];
  if (!panels::SameText(powerImage->sprite, sprite)) powerImage->sprite = sprite;
  bool hasPower = CheckPowerDevice(d);
  // Dashes are for the own rider without a source only. For another rider hasPower is false as
  // well, but the figure comes from the bike.
  if (isSelf && !hasPower) powerText->text = "--";
  else panels::SetFixed(powerText->text, shown_[0], bike.Power(), 0);
  // Speed is held in metres per second and shown in km/h with one decimal: 10 becomes 36.0. Each
  // index of shown_ belongs to one text, and both branches below use the same index for the same
  // text.
  panels::SetFixed(speedText->text, shown_[1], bike.Speed() * 3.6, 1);
  ConnectMode machine = Machine();
  if (isSelf) {
    float ref = panels::PowerReference(machine);
    // 150 W against a reference of 200 W gives 0.75, written as 75 beside the label. With no
    // reference the share is 0, which avoids a division by zero.
    float share = ref > 0 ? bike.Power() / ref : 0;
    panels::SetFixed(targetPowerText->text, shown_[2], share * 100, 0);
    engine::Color zone = panels::FtpColor(zones_[0], share, machine);
    targetPowerText->color = percentPower->color = powerUnit->color = zone;
    // Figure and icon turn white without a power source, while the share, its label and the unit
    // keep the zone colour.
    powerText->color = powerImage->color = d.powerPresent ? zone : kWhite;
    // Heart rate and cadence of the own bike.
    float hrRef = Util::GetStandardHeartRate(bike.bikeID);
    float hrShare = hrRef > 0 ? bike.HeartRate() / hrRef : 0;
    // This branch is reached only with a ride, because isSelf depends on it, so the fallback to
    // bm->user has a valid pointer.
    const sync_messages::UserInfo& self = gc ? gc->userInfo : bm->user;
    engine::Color hz = panels::HeartRateColor(zones_[1], self, hrShare);
    heartRateText->color = targetHeartRateText->color = percentHeartRate->color = heartImage->color =
        heartRateUnit->color = hz;
    panels::SetFixed(targetHeartRateText->text, shown_[3], hrShare * 100, 0);
    // The call also sets the cell's visibility and advances its timer, so it must not be skipped
    // or repeated within a frame. The same goes for the cadence check below.
    if (CheckHeartDevice(d)) panels::SetFixed(heartRateText->text, shown_[4], bike.HeartRate(), 0);
    else heartRateText->text = "--";
    if (CheckCadenceDevice(d, machine)) panels::SetFixed(cadenceText->text, shown_[5], bike.Cadence(), 0);
    else cadenceText->text = "--";
  } else {
    targetPowerText->text = "--";
    engine::Color zone0 = RidingStatusData::GetFTPColor(0, machine);
    powerText->color = targetPowerText->color = percentPower->color = powerUnit->color = powerImage->color = zone0;
    // An empty user stands in when there is no manager. The ride is not used as a fallback here
    // because this branch also runs when `bm` is null. Being static, the empty user is built once
    // rather than each frame.
    static const sync_messages::UserInfo kNobody{};
    const sync_messages::UserInfo& self = gc ? gc->userInfo : kNobody;
    engine::Color hz = RidingStatusData::GetHeartRateColor(self, 0);
    heartRateText->color = targetHeartRateText->color = percentHeartRate->color = heartImage->color =
        heartRateUnit->color = hz;
    panels::SetFixed(cadenceText->text, shown_[5], bike.Cadence(), 0);
    // A heart rate of 0 counts as no reading and gives dashes; a cadence of 0 is written as it is.
    if (bike.HeartRate() > 0) panels::SetFixed(heartRateText->text, shown_[4], bike.HeartRate(), 0);
    else heartRateText->text = "--";
    targetHeartRateText->text = "--";
    // The heart and cadence checks have not run for this rider, so what they hid or showed for the
    // own devices is put right here.
    for (engine::GameObject* tip : {heartTipObject, cadenceTipObject}) engine::SetActiveFast(tip, false);
    for (engine::GameObject* go : {heartObjectGo, cadenceObjectGo, heartObject, cadenceObject})
      engine::SetActiveFast(go, true);
  }
  // Follows the own power source in free rides only. Watching another rider turns it off, since
  // hasPower is then false; in other modes the last value stands.
  if (panels::Mode() == M::FreeRide) isShowLimitCheck = hasPower;
}

// --- the watched rider's figures --------------------------------------------------------------------

void OtherDataUI::Awake() {
  // Three groups share one area under the same root, and Update shows at most one of them. The
  // free ride group is the one visible at the start.
  auto* root = panels::MakeNode(gameObject(), "OtherData", {0.5f, 1}, {0, -20}, {1000, 130});
  panels::MakeBox(root, "Background", {0, 0}, {1000, 130}, {0.06f, 0.07f, 0.09f, 0.92f});
  freeRideObj = panels::MakeNode(root, "FreeRideObj", {0, 0}, {0, 0}, {1000, 130});
  speedText = panels::MakeText(freeRideObj, "SpeedText", {10, 10}, {240, 60}, 48);
  freeRidePowerText = panels::MakeText(freeRideObj, "FreeRidePowerText", {255, 10}, {240, 60}, 48);
  powerPercentText = panels::MakeText(freeRideObj, "PowerPercentText", {255, 75}, {240, 30}, 20);
  freeRideHeartRateText = panels::MakeText(freeRideObj, "FreeRideHeartRateText", {500, 10}, {240, 60}, 48);
  heartRatePercentText = panels::MakeText(freeRideObj, "HeartRatePercentText", {500, 75}, {240, 30}, 20);
  freeRideCadenceText = panels::MakeText(freeRideObj, "FreeRideCadenceText", {745, 10}, {240, 60}, 48);
  normalTraingObj = panels::MakeNode(root, "NormalTraingObj", {0, 0}, {0, 0}, {1000, 130});
  trainPowerText = panels::MakeText(normalTraingObj, "TrainPowerText", {10, 10}, {320, 60}, 48);
  targetPowerText = panels::MakeText(normalTraingObj, "TargetPowerText", {10, 75}, {320, 30}, 20);
  trainHeartRateText = panels::MakeText(normalTraingObj, "TrainHeartRateText", {340, 10}, {320, 60}, 48);
  trainCadenceText = panels::MakeText(normalTraingObj, "TrainCadenceText", {670, 10}, {320, 60}, 48);
  targetCadenceText = panels::MakeText(normalTraingObj, "TargetCadenceText", {670, 75}, {320, 30}, 20);
  musicObj = panels::MakeNode(root, "MusicObj", {0, 0}, {0, 0}, {1000, 130});
  normalTraingObj->SetActive(false);
  musicObj->SetActive(false);
}

// Puts targets and shares back to dashes and the figures back to the lowest zone's colour, so
// nothing from an earlier showing remains. Update writes neither colours nor these four texts. The
// null tests let it run before the texts exist.
void OtherDataUI::OnEnable() {
  for (Text* t : {targetPowerText, targetCadenceText, powerPercentText, heartRatePercentText})
    if (t) t->text = "--";
  engine::Color zone0 = RidingStatusData::GetFTPColor(0, Machine());
  for (Text* t : {targetPowerText, trainPowerText, trainHeartRateText, targetCadenceText, speedText, freeRidePowerText,
                  powerPercentText, freeRideHeartRateText, heartRatePercentText, freeRideCadenceText})
    if (t) t->color = zone0;
}

void OtherDataUI::Update() {
  auto* bm = panels::Ride();
  MBike* bike = bm ? bm->GetFocusPlayer() : nullptr;
  // Without riding info the match type is unknown, so the group and figures last shown are left as
  // they are.
  if (!bike || !bike->recentRidingInfo) return;
  // The layout follows the watched bike's own match type, not the mode of this session.
  auto m = static_cast<M>(proto::GetMatchType(*bike->recentRidingInfo));
  bool free = m == M::Relax || m == M::FreeRide || m == M::Competition || m == M::Match || m == M::DateRidingMatch ||
              m == M::ExploreFreeRide || m == M::FitRoute;
  bool workout = m == M::Workout || m == M::DateRidingWorkout;
  // A match type in none of the three sets hides every group and leaves only the background.
  engine::SetActiveFast(freeRideObj, free);
  engine::SetActiveFast(normalTraingObj, workout);
  engine::SetActiveFast(musicObj, m == M::MusicTeam);
  // Only the visible group's texts are written; the music group has no figures to fill. A heart
  // rate of 0 appears as 0 here, not as dashes.
  if (free) {
    freeRidePowerText->text = panels::Fixed(bike->Power(), 0);
    speedText->text = panels::Fixed(bike->Speed() * 3.6, 1);
    freeRideCadenceText->text = panels::Fixed(bike->Cadence(), 0);
    freeRideHeartRateText->text = panels::Fixed(bike->HeartRate(), 0);
  } else if (workout) {
    trainPowerText->text = panels::Fixed(bike->Power(), 0);
    trainHeartRateText->text = panels::Fixed(bike->HeartRate(), 0);
    trainCadenceText->text = panels::Fixed(bike->Cadence(), 0);
  }
}

}  // namespace quorin
