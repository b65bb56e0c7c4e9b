#include "ride/hud/panels/HudPanels.h"

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "ride/hud/GameUIControl.h"
#include "ride/hud/map/GameMapUI.h"
#include "ride/hud/panels/CommonDataUI.h"
#include "ride/hud/panels/FreeRideGameUI.h"
#include "ride/hud/panels/NearByUI.h"
#include "ride/hud/panels/NearbyAnim.h"
#include "foundation/ScrollAlert.h"
#include "ride/hud/panels/PanelKit.h"
#include "ride/hud/panels/PositionAlertInvoker.h"
#include "ride/hud/panels/RealTimePowerChart.h"
#include "ride/hud/panels/StatusIndicators.h"
#include "ride/hud/panels/TeamWorkoutBottomData.h"
#include "ride/hud/panels/TrainingDataUI.h"
#include "ride/hud/panels/WindBreakUI.h"
#include "engine/text/Texts.h"

namespace quorin {

HudPanels* HudPanels::instance = nullptr;

void HudPanels::Start() {
  instance = this;
  if (auto* ui = gameObject()->GetComponent<GameUIControl>(); ui && ui->isInit) Build(*ui);
}

void HudPanels::Update() {
  auto* ui = display_.Of(gameObject());
  if (!ui) return;
  if (!built && ui->isInit) Build(*ui);
  if (built) PlaceMenuButton(*ui);
}

GameMapUI* HudPanels::MapPanel(GameUIControl& ui) {
  // While the handle has not expired the object is the one at mapRaw_ (no count taken and
  // dropped each frame).
  if (!mapObject_.expired() && !mapRaw_->destroyed())
    if (GameMapUI* map = map_.Of(mapRaw_)) return map;
  // The panel's object under the map layer, shown or not: found once, not by a walk of the
  // layer's objects every frame.
  GameMapUI* map = ui.gameMapUI ? ui.gameMapUI->GetComponentInChildren<GameMapUI>(true) : nullptr;
  mapObject_ = map ? map->gameObject()->Handle() : std::weak_ptr<engine::GameObject>{};
  mapRaw_ = map ? map->gameObject() : nullptr;
  return map;
}

void HudPanels::PlaceMenuButton(GameUIControl& ui) {
  if (!menuButton) return;
  GameMapUI* map = MapPanel(ui);
  const int beside = map && map->gameObject()->activeInHierarchy() ? 1 : 0;
  if (beside == menuBesideMap) return;
  menuBesideMap = beside;
  // Left of the clock's plate (from 1342) at the top, above the race's board (from 58).
  panels::Place(menuButton, {1, 0}, beside ? engine::Vector2{-590, 12} : engine::Vector2{-20, 80}, {120, 44});
}

void HudPanels::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void HudPanels::Build(GameUIControl& ui) {
  if (built) return;
  built = true;
  if (!gameObject()->GetComponent<engine::ui::Canvas>()) gameObject()->AddComponent<engine::ui::Canvas>();
  if (!ui.freeRideGameUI) return;  // a spectator's display: no panels of a rider
  for (engine::GameObject* go : {ui.freeRideGameUI, ui.exploreGameUI, ui.eventMatchUI, ui.dateRidingUI})
    if (go) freeRideStrips.push_back(go->AddComponent<FreeRideGameUI>());
  freeRide = freeRideStrips.front();
  if (ui.normalTrainingUI) workoutStrip = ui.normalTrainingUI->AddComponent<CommonDataUI>();
  if (ui.teamWorkoutUI) teamBar = ui.teamWorkoutUI->AddComponent<TeamWorkoutBottomData>();
  if (ui.otherDataUI) otherData = ui.otherDataUI->AddComponent<OtherDataUI>();
  if (ui.powerChart) {
    // The chart stands in the bottom-left corner, level with the live-data strip of the mode's
    // display and clear of the rider in the middle.
    panels::Place(ui.powerChart, {0, 1}, {24, -20}, {380, 130});
    powerChart = ui.powerChart->AddComponent<RealTimePowerChart>();
  }
  engine::GameObject* layer = ui.layer1 ? ui.layer1 : gameObject();
  nearBy = engine::GameObject::Create("NearByUI", layer)->AddComponent<NearByUI>();
  if (nearBy->rankDetailGo) nearbyAnim = NearbyAnim::Build(nearBy->rankDetailGo, layer);
  windBreak = engine::GameObject::Create("WindBreakUI", layer)->AddComponent<WindBreakUI>();
  // The clock, battery and link stand at the top, left of the map panel (the button row has
  // the top-left corner).
  auto* bar = panels::MakeNode(layer, "StatusBar", {1, 0}, {-310, 16}, {260, 30});
  // On a dark plate of their own, so the clock, the battery and the link read over any sky.
  // (It ends short of the map panel, from 1616.)
  panels::MakeBox(bar, "Ground", {-8, -1}, {272, 32}, {0.05f, 0.06f, 0.08f, 0.55f})
      ->GetComponent<engine::ui::Image>()
      ->raycastTarget = false;
  battery = panels::MakeNode(bar, "NetBatteryUI", {0, 0}, {0, 0}, {140, 30})->AddComponent<NetBatteryUI>();
  netCtrl = panels::MakeNode(bar, "NetCtrl", {0, 0}, {150, 0}, {140, 30})->AddComponent<NetCtrl>();
  menuButton = panels::MakeNode(layer, "MenuBtn", {1, 0}, {-20, 80}, {120, 44});
  menuButton->AddComponent<engine::ui::Image>()->color = {0.05f, 0.06f, 0.08f, 0.6f};
  panels::MakeText(menuButton, "Label", {0, 0}, {120, 44}, 20)->text = Tr("Data");
  menuButton->AddComponent<engine::ui::Button>()->onClick.AddListener([this] {
    if (trainingDataUI) trainingDataUI->Open(TrainingDataUIType::CyclingDataUI);
  });
  scrollAlert = ScrollAlert::Create(layer, "ScrollAlert");
  positionAlerts = gameObject()->AddComponent<PositionAlertInvoker>();
  positionAlerts->scrollAlert = scrollAlert;
  auto menu = engine::GameObject::Create("TrainingDataUI", ui.layer2 ? ui.layer2 : gameObject());
  trainingDataUI = menu->AddComponent<TrainingDataUI>();
  menu->SetActive(false);
}

}  // namespace quorin
