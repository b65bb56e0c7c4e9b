/*
 * Draws the live figures of a ride and puts gates at the distance marks, reading the boats from
 * the ride driver. The first Update runs SetUp, which links the buttons and restores the two mark
 * counters; each Tick then refreshes the figures, places a gate that is due and lights one that is
 * passed. The figures come from the followed boat, while the marks are counted on the own boat's
 * distance. Placing and passing keep separate counters and share the handle gongmen, since a gate
 * normally goes up long before the boat reaches it.
 */
#include "rowing/solo/FreeRowerGameUI.h"

#include <cmath>

#include "engine/Log.h"
#include "engine/text/Texts.h"
#include "foundation/UtilDelay.h"
#include "foundation/UtilText.h"
#include "results/history/HistoryKit.h"
#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "ride/routes/CatmullRomSpline.h"
#include "ride/routes/CatumRomTracker.h"
#include "ride/routes/RouteNet.h"
#include "ride/samples/RidingStatusData.h"
#include "shell/GameController.h"

namespace quorin {
namespace {

using HistoryKit::Fixed;

// A live value: "--" for 0, else the number with `decimals` decimals.
std::string Live(double v, int decimals) { return v == 0 ? "--" : Fixed(v, decimals); }

}  // namespace

void FreeRowerGameUI::BuildFigures(FreeRowerGameUI* s, engine::GameObject* go) {
  using namespace HistoryKit;
  // A dark plate under the figures keeps every zone colour readable over the sky and the water.
  Picture(go, "figuresPlate", {0, 430}, {1500, 110})->color = {0.06f, 0.07f, 0.1f, 0.95f};
  // text is the address of a member of the screen, so the loop can store each label it creates in
  // the right field.
  struct Figure {
    engine::ui::Text** text;
    const char* name;
    const char* caption;
  };
  const Figure figures[] = {
      {&s->powerText, "powerText", "Power (W)"},           {&s->heartRateText, "heartRateText", "Heart rate (bpm)"},
      {&s->strokeRateText, "strokeRateText", "Stroke rate (spm)"}, {&s->strokeCountText, "strokeCountText", "Strokes"},
      {&s->distanceText, "distanceText", "Distance (km)"},   {&s->speedText, "speedText", "Speed (km/h)"},
      {&s->kcalText, "kcalText", "Calories (kcal)"},
  };
  // Seven columns 200 apart run from -600 to 600 and so sit centred on the plate; an eighth at 800
  // would lie past the plate's edge at 750.
  float x = -600;
  for (const Figure& f : figures) {
    engine::ui::Text* caption = Label(go, std::string(f.name) + "Caption", {x, 460}, {200, 30});
    caption->text = Tr(f.caption);
    caption->fontSize = 18;
    caption->color = {0.78f, 0.8f, 0.85f, 1};
    caption->alignment = engine::ui::TextAnchor::MiddleCenter;
    engine::ui::Text* value = Label(go, f.name, {x, 415}, {200, 50});
    value->fontSize = 34;
    value->color = engine::Color::White();
    value->alignment = engine::ui::TextAnchor::MiddleCenter;
    *f.text = value;
    x += 200;
  }
  Picture(go, "timePlate", {0, 345}, {300, 44})->color = {0.06f, 0.07f, 0.1f, 0.95f};
  s->timeText = Label(go, "timeText", {0, 345}, {300, 40});
  s->timeText->fontSize = 26;
  s->timeText->alignment = engine::ui::TextAnchor::MiddleCenter;
  s->menuButton = Press(go, "menuButton", {-860, -480}, {140, 64}, Tr("MENU"));
  s->cameraButton = Press(go, "cameraButton", {860, -480}, {140, 64}, Tr("CAMERA"));
  s->diffusionAudio = engine::AudioClip::Create("diffusion", 1.2);
}

FreeRowerGameUI* FreeRowerGameUI::Build(engine::GameObject* go) {
  auto* s = go->AddComponent<FreeRowerGameUI>();
  BuildFigures(s, go);
  return s;
}

// A linked matchType wins over the game controller. With neither, the mode is None and SetUp
// returns at once.
MatchType FreeRowerGameUI::Mode() const {
  if (matchType) return matchType();
  if (auto* gc = GameController::manager) return gc->CurMatchType();
  return MatchType::None;
}

MBike* FreeRowerGameUI::FocusBike() const { return driver ? driver->GetFocusPlayer() : nullptr; }
MBike* FreeRowerGameUI::OwnBike() const { return driver ? driver->primaryBike : nullptr; }

void FreeRowerGameUI::Awake() {
  if (!driver) driver = BikeManager::manager;
}

void FreeRowerGameUI::Update() {
  // Waiting for the first frame lets links assigned between Build and that frame take part in the
  // set-up.
  if (!setUp_) {
    setUp_ = true;
    SetUp();
  }
  Tick();
}

void FreeRowerGameUI::SetUp() {
  const MatchType t = Mode();
  if (t != MatchType::FreeRow && t != MatchType::RowMusicWorkout) return;
  if (hideRidePanels) hideRidePanels();
  if (t == MatchType::FreeRow && setFocusCamera) setFocusCamera();
  menuButton->onClick.AddListener([this] {
    if (clickMenu) clickMenu();
  });
  cameraButton->onClick.AddListener([this] {
    if (clickCamera) clickCamera();
  });
  // Without a linked source the screen makes its own; ownSource_ keeps that object, because
  // commonSource is only a plain pointer into it.
  if (!commonSource) {
    ownSource_ = engine::GameObject::Create("RowingPromptSource", gameObject());
    commonSource = ownSource_->AddComponent<engine::AudioSource>();
  }
  RestoreIndex();
}

void FreeRowerGameUI::Tick() {
  MBike* focus = FocusBike();
  if (!focus) return;
  UpdateDataUI(*focus);
  // Placing comes before passing, so a ride restored at 1495 m gets its 1500 m gate and lights it
  // in the same frame.
  SetDoor();
  SetDiffuse();
}

// Integer division drops the part of a stretch already rowed: 1234 m gives 1234 / 500 = 2, so both
// counters look for the mark at 1500 m next. Without an own boat they start at 0.
void FreeRowerGameUI::RestoreIndex() {
  MBike* own = OwnBike();
  const int metres = own ? static_cast<int>(own->AccumulateDistance()) : 0;
  createDoorIndex = creatDiffusionIndex = metres / deltaDis;
}

void FreeRowerGameUI::UpdateDataUI(MBike& player) {
  // Rounding comes before the zero test, so a power of 0.4 W shows "--" and not "0".
  powerText->text = Live(std::round(player.Power()), 0);
  // Metres per second become km/h, so 3 m/s shows as 10.8.
  speedText->text = Live(player.Speed() * 3.6, 1);
  heartRateText->text = Live(std::round(player.HeartRate()), 0);
  strokeCountText->text = Live(player.strokeCount, 0);
  strokeRateText->text = Live(std::round(player.strokeRate()), 0);
  distanceText->text = Live(player.AccumulateDistance() / 1000.0, 2);
  kcalText->text = driver ? Live(driver->statsData.calorie, 1) : "--";
  const float ability = static_cast<float>(player.userInfo.spinAbility);
  // The colour goes by the share of the rider's own ability, for example 150 W of 200 gives 0.75.
  // An unset ability gives 0 instead of a division by zero; the heart rate below is treated the
  // same way.
  powerText->color = RidingStatusData::GetFTPColor(ability > 0 ? player.Power() / ability : 0, ConnectMode::Rower);
  const float reference = static_cast<float>(player.userInfo.GetHeartRate());
  heartRateText->color =
      RidingStatusData::GetHeartRateColor(player.userInfo, reference > 0 ? player.HeartRate() / reference : 0);
  // Seconds from the restored ride come first, then the milliseconds since the start: 90 s and
  // 65000 ms make 155 s. A start time of 0 means the ride has not begun and adds nothing.
  double elapsed = lastRacingTime ? lastRacingTime() : 0;
  if (driver && driver->startRidingTime != 0)
    elapsed += static_cast<double>(driver->ServerNow() - driver->startRidingTime) / 1000.0;
  timeText->text = Util::SecondToStringWithFormat(elapsed, "h:m:s.c");
}

void FreeRowerGameUI::SetDoor() {
  MBike* own = OwnBike();
  if (!own) return;
  // Metres left to the next mark. With the default distances nothing happens at 100 m, where 400
  // are left, and the first gate is placed at 101 m, where 399 are left.
  const float d = static_cast<float>(deltaDis * (createDoorIndex + 1)) - own->AccumulateDistance();
  if (d >= static_cast<float>(createDoorDeltaDis)) return;
  // The counter moves on before the point is looked up, so a mark with no road point is skipped
  // with one warning and not tried again every frame.
  ++createDoorIndex;
  engine::Vector3 point;
  engine::Quaternion facing;
  if (!GetDoorPoint(d, &point, &facing)) {
    engine::Log::Warning("[FreeRow] no road ahead for the gate of ", deltaDis * createDoorIndex, " m");
    return;
  }
  CreateDoor(point + offsetPosition, facing);
}

// On a 1000 m road with the mark 399 m ahead, a boat at 800 going forward gets 399 - 200 = 199,
// and a boat at 100 going backward gets 1000 - 299 = 701. The course wraps once only, so the
// result stays on the road as long as d is not longer than the road.
float FreeRowerGameUI::GateTargetDistance(float c, float length, float d, bool forward) {
  if (forward) {
    const float rest = length - c;
    return rest < d ? d - rest : c + d;
  }
  // Against the road's direction the boat heads for the road's start; past it the course goes
  // on from the road's end.
  return c < d ? length - (d - c) : c - d;
}

bool FreeRowerGameUI::GetDoorPoint(float diffDistance, engine::Vector3* point, engine::Quaternion* facing) const {
  MBike* bike = FocusBike();
  const CatumRomTracker* tracker = bike ? bike->Tracker() : nullptr;
  RouteNet* net = driver ? driver->routeNet : nullptr;
  if (!tracker || !tracker->route || !net) return false;
  const int road = tracker->route->id;
  const float c = bike->CurrentDistance(), length = tracker->route->totalDistance(), o = bike->Offset();
  const bool forward = bike->Direction();
  const float t = GateTargetDistance(c, length, diffDistance, forward);
  // Each sample uses a fresh cursor for the road, which leaves the boat's own tracker out of the
  // lookup.
  auto at = [&](float x) -> std::optional<engine::Vector3> {
    std::unique_ptr<CatumRomTracker> cursor = net->GetInitTracker(0, road);
    if (!cursor) return std::nullopt;
    return net->GetPointToDistance(*cursor, x, o, true);
  };
  // The points one metre before and after the gate give the direction of the road there; it is
  // turned round for a boat rowing against the road.
  auto p = at(t), before = at(t - 1), after = at(t + 1);
  // The outputs are written only when all three points exist, so a caller must not use them after
  // false.
  if (!p || !before || !after) return false;
  engine::Vector3 along = *after - *before;
  if (!forward) along = -along;
  *point = *p;
  *facing = engine::Quaternion::LookRotation(along);
  return true;
}

engine::GameObject* FreeRowerGameUI::CreateDoor(engine::Vector3 position, engine::Quaternion rotation) {
  auto gate = engine::GameObject::Create("Gongmen", gateParent);
  gate->transform().SetLocalPosition(position);
  gate->transform().SetLocalRotation(rotation);
  gate->transform().SetLocalScale(gongmenScale);
  gate->AddComponent<GateGlow>();
  // The handle is weak and does not keep the gate alive, so SetDoorColor has to lock it and test
  // it.
  gongmen = gate->Handle();
  ++gatesPlaced;
  return gate.get();
}

void FreeRowerGameUI::SetDiffuse() {
  MBike* own = OwnBike();
  if (!own) return;
  // The same sum as in SetDoor, but with its own counter and a limit of 8 m: the 500 m gate lights
  // once 492 m are rowed.
  const float d = static_cast<float>(deltaDis * (creatDiffusionIndex + 1)) - own->AccumulateDistance();
  if (d > static_cast<float>(createDiffusionDeltaDis)) return;
  ++creatDiffusionIndex;
  SetDoorColor(true);
  // The delayed steps run on the root and hold the passed gate's handle only: a gate or a
  // screen gone by then leaves them nothing to do.
  std::weak_ptr<engine::GameObject> passed = gongmen;
  Util::DelayExecuteWithSecond(delayDisableEmissionTime, [passed] {
    if (auto gate = passed.lock())
      if (auto* glow = gate->GetComponent<GateGlow>()) glow->emission = false;
  });
  Util::DelayExecuteWithSecond(delayDelteTime, [passed] {
    if (auto gate = passed.lock()) engine::GameObject::Destroy(gate.get());
  });
  PlayDiffusionAudio();
}

// Does nothing when the last gate is gone or was never placed. Only switching on raises glowCount.
void FreeRowerGameUI::SetDoorColor(bool isEnable) {
  auto gate = gongmen.lock();
  auto* glow = gate ? gate->GetComponent<GateGlow>() : nullptr;
  if (!glow) return;
  glow->emission = isEnable;
  if (isEnable) ++glow->glowCount;
}

void FreeRowerGameUI::PlayDiffusionAudio() {
  // A prompt already playing on the shared source is left to finish, and diffusionPlays counts
  // only the sounds really started.
  if (!commonSource || commonSource->isPlaying()) return;
  commonSource->clip = diffusionAudio;
  commonSource->Play();
  ++diffusionPlays;
}

}  // namespace quorin
