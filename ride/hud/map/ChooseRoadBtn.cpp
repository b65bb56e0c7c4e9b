/*
 * Connects the road buttons through one shared value, RouteChanger::route, and not through calls
 * between them. The panel pushes the changer's candidates into its buttons each frame. SetContent
 * fills that value with a default when it is empty, and OnClick overwrites it. Each button then
 * compares the value with its own candidate in Update and changes its look by itself, so a tap on
 * one button also releases the other. The tip button and the road marker at the end are
 * independent of this flow.
 */
#include "ride/hud/map/ChooseRoadBtn.h"
#include "foundation/Shown.h"

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "foundation/LargeInfoConfirmAlert.h"
#include "foundation/UtilColor.h"
#include "net/http/Telemetry.h"
#include "ride/bike/MBike.h"
#include "ride/bike/RouteChanger.h"
#include "ride/driver/BikeManager.h"
#include "ride/routes/CatmullRomSpline.h"
#include "ride/routes/RouteNet.h"
#include "shell/GameController.h"
#include "engine/text/Texts.h"

namespace quorin {

namespace {
using engine::ui::RectTransform;

// One point serves as both anchors and the pivot, so pos is the offset between matching points of
// object and parent. With {0, 1} that is the top left corner, and a negative y moves down.
RectTransform* Place(engine::GameObject* go, engine::Vector2 anchor, engine::Vector2 pos,
                     engine::Vector2 size) {
  auto* rt = RectTransform::Of(go);
  rt->anchorMin = rt->anchorMax = rt->pivot = anchor;
  rt->sizeDelta = size;
  rt->SetAnchoredPosition(pos);
  return rt;
}

engine::ui::Text* Label(engine::GameObject* parent, const char* name, engine::Vector2 pos,
                        engine::Vector2 size, int fontSize) {
  auto go = engine::GameObject::Create(name, parent);
  Place(go.get(), {0, 1}, pos, size);
  auto* t = go->AddComponent<engine::ui::Text>();
  t->fontSize = fontSize;
  t->wrap = false;
  t->raycastTarget = false;
  return t;
}

engine::ui::Image* Picture(engine::GameObject* parent, const char* name, engine::Vector2 pos,
                           engine::Vector2 size) {
  auto go = engine::GameObject::Create(name, parent);
  Place(go.get(), {0, 1}, pos, size);
  auto* i = go->AddComponent<engine::ui::Image>();
  i->raycastTarget = false;
  return i;
}

// Looks for the network in order: the tracker's own, that of the tracker's route, then the ride
// driver's. The result is null when no network is found, so callers must check it.
CatmullRomSpline* RoadOf(MBike* own, int id) {
  const CatumRomTracker* t = own ? own->Tracker() : nullptr;
  RouteNet* net = t ? (t->net ? t->net : (t->route ? t->route->network : nullptr)) : nullptr;
  if (!net)
    if (auto* bm = BikeManager::manager) net = bm->routeNet;
  return net ? net->GetRouteById(id) : nullptr;
}
}  // namespace

// Adds up only the steps that rise in the ridden direction. Elevations 10, 12, 11, 15 give 2 + 4 =
// 6 forward, and backward only the fall from 12 to 11 counts, giving 1. A road without data or
// with fewer than two elevations gives 0.
float RoadClimb(const CatmullRomSpline& road, bool forward) {
  if (!road.data) return 0;
  const auto& e = road.data->elevations;
  double up = 0;
  for (size_t i = 1; i < e.size(); ++i) {
    double d = e[i] - e[i - 1];
    if (forward ? d > 0 : d < 0) up += std::abs(d);
  }
  return static_cast<float>(up);
}

ChooseRoadBtn* ChooseRoadBtn::Create(engine::GameObject* parent, engine::Vector2 size,
                                     const std::string& name) {
  auto go = engine::GameObject::Create(name, parent);
  RectTransform::Of(go.get())->sizeDelta = size;
  auto* bg = go->AddComponent<engine::ui::Image>();
  auto* b = go->AddComponent<ChooseRoadBtn>();
  b->backgroundImage = bg;
  b->button = go->AddComponent<engine::ui::Button>();
  b->button->onClick.AddListener([b] { b->OnClick(); });
  // The layout derives from the size. For 260 x 64 the direction icon is 48 square, the texts
  // start at x = 64, and the climb group starts at 64 + 20.48 + 78 = 162.48.
  const float h = size.y;
  b->directionIcon = Picture(go.get(), "DirectionIcon", {8, -8}, {h - 16, h - 16});
  float x = h;
  b->roadNameText =
      Label(go.get(), "RoadName", {x, -6}, {size.x - x - 6, h * 0.45f}, static_cast<int>(h * 0.3f));
  b->distanceImage = Picture(go.get(), "DistanceImage", {x, -h * 0.58f}, {h * 0.26f, h * 0.26f});
  b->distanceText = Label(go.get(), "Distance", {x + h * 0.32f, -h * 0.54f},
                          {size.x * 0.3f, h * 0.36f}, static_cast<int>(h * 0.24f));
  float x2 = x + h * 0.32f + size.x * 0.3f;
  b->climbImage = Picture(go.get(), "ClimbImage", {x2, -h * 0.58f}, {h * 0.26f, h * 0.26f});
  b->climbText = Label(go.get(), "Climb", {x2 + h * 0.32f, -h * 0.54f}, {size.x * 0.25f, h * 0.36f},
                       static_cast<int>(h * 0.24f));
  // Gives the new button the look that matches selected = false. Update recolours only on a
  // change, so without this call an unchosen button would have no icons or text colours.
  b->SetColors(false);
  return b;
}

// A set ownBike decides alone: when it returns null, the ride driver's bike is not tried.
MBike* ChooseRoadBtn::Own() const {
  if (ownBike) return ownBike();
  auto* bm = BikeManager::manager;
  return bm ? bm->primaryBike : nullptr;
}

void ChooseRoadBtn::SetContent(const NextRouteCandidate& candidate, const std::string& name) {
  selectRoute = candidate;
  hasRoute = true;
  // Set every frame with the same texts mostly: written only when they differ (a compare
  // costs less than a copy).
  auto put = [](std::string& shown, const std::string& text) {
    if (shown != text) shown = text;
  };
  if (roadNameText) put(roadNameText->text, name);
  MBike* own = Own();
  CatmullRomSpline* road = net ? net->GetRouteById(candidate.id) : RoadOf(own, candidate.id);
  // Direction is part of the check because the same road has another climb when ridden the other
  // way. The sums over the road therefore run only when the candidate changes, not on each frame's
  // call.
  if (road && (road != shownRoad || candidate.direction != shownDirection)) {
    shownRoad = road;
    shownDirection = candidate.direction;
    if (distanceText) distanceText->text = Shown::Kilometres(road->totalDistance() / 1000.0);
    if (climbText) climbText->text = Shown::Metres(std::round(RoadClimb(*road, candidate.direction)));
  }
  int tag = static_cast<int>(candidate.dirTag);
  if (directionIcon) {
    // Tags 0, 1 and 2 index left, straight and right. Any other tag clears the sprite, so the
    // arrow of an earlier candidate doesn't stay on a reused button.
    if (tag >= 0 && tag < 3)
      put(directionIcon->sprite, (selected ? selectDirectionSprites : directionSprites)[static_cast<size_t>(tag)]);
    else
      directionIcon->sprite.clear();
  }
  // Preselects the road the bike would take anyway, and only while nothing is chosen, so a rider's
  // tap is never overwritten here. The next road's id is compared with the candidate's passbyId,
  // not with its id.
  if (!RouteChanger::route && own && own->bikeController) {
    const CatumRomTracker* t = own->Tracker();
    RouteNet* net = t ? (t->net ? t->net : (t->route ? t->route->network : nullptr)) : nullptr;
    if (net && t->route) {
      RouteConnection next = net->GetNextRoute(own->bikeController, t->route->id, own->Direction());
      if (next.toRoute && next.toRoute->id == candidate.passbyId) RouteChanger::route = candidate;
    }
  }
}

// Changes the look only. The selected flag belongs to Update, which sets it together with this
// call.
void ChooseRoadBtn::SetColors(bool chosen) {
  if (backgroundImage)
    backgroundImage->color = chosen ? Util::GetColorFromString("#FFFFFF", 0.9f)
                                    : Util::GetColorFromString("#000000", 0.8f);
  engine::Color text = Util::GetColorFromString(chosen ? "#383C46" : "#989DA3");
  if (distanceText) distanceText->color = text;
  if (climbText) climbText->color = text;
  if (roadNameText)
    roadNameText->color = chosen ? Util::GetColorFromString("#383C46") : engine::Color::White();
  if (distanceImage) distanceImage->sprite = chosen ? distanceSelectIcon : distanceIcon;
  if (climbImage) climbImage->sprite = chosen ? climbSelectIcon : climbIcon;
}

void ChooseRoadBtn::OnClick() {
  if (!hasRoute) return;
  // The choice is stored before the report is built, so an exception while reporting is swallowed
  // below and leaves the choice in place. The colours follow in the next Update.
  RouteChanger::route = selectRoute;
  try {
    std::string body =
        nlohmann::json{{"direction", selectRoute.direction}, {"id", selectRoute.id}}.dump();
    if (sendEvent)
      sendEvent("ChooseRoadBtn", "onClick", body);
    else
      Telemetry::SendEventToDataCollection("ChooseRoadBtn", "onClick", body);
  } catch (...) {
  }
}

void ChooseRoadBtn::Update() {
  const auto& chosen = RouteChanger::route;
  // All three fields must match, since two candidates may share a road id and differ in direction
  // or passbyId.
  bool mine = hasRoute && chosen && chosen->id == selectRoute.id &&
              chosen->direction == selectRoute.direction &&
              chosen->passbyId == selectRoute.passbyId;
  if (!selected && mine) {
    selected = true;
    SetColors(true);
  } else if (selected && !mine) {
    selected = false;
    SetColors(false);
  }
  // Follows the selection check so that the arrow comes from the set matching the new state. A tag
  // out of range leaves the sprite as SetContent set it.
  int tag = static_cast<int>(selectRoute.dirTag);
  if (directionIcon && hasRoute && tag >= 0 && tag < 3)
    directionIcon->sprite =
        (selected ? selectDirectionSprites : directionSprites)[static_cast<size_t>(tag)];
}

ChooseRoadPanel* ChooseRoadPanel::Create(engine::GameObject* parent, RouteChanger* changer) {
  auto go = engine::GameObject::Create("ChooseRoadPanel", parent);
  const engine::Vector2 size{260, 64};
  const float gap = 16;
  // The number of buttons is fixed here, with 3 when there is no changer. Three make a row of 3 *
  // 260 + 2 * 16 = 812 units, with buttons at x = 0, 276 and 552.
  const int count = changer ? static_cast<int>(changer->btns.size()) : 3;
  Place(go.get(), {0.5f, 1}, {0, -150}, {count * size.x + (count - 1) * gap, size.y});
  auto* panel = go->AddComponent<ChooseRoadPanel>();
  panel->changer = changer;
  for (int i = 0; i < count; ++i) {
    ChooseRoadBtn* b = ChooseRoadBtn::Create(go.get(), size, "ChooseRoadBtn" + std::to_string(i));
    Place(b->gameObject(), {0, 1}, {i * (size.x + gap), 0}, size);
    b->gameObject()->SetActive(false);
    panel->buttons.push_back(b);
  }
  return panel;
}

void ChooseRoadPanel::Update() {
  bool shown = changer && changer->shown;
  for (size_t i = 0; i < buttons.size(); ++i) {
    // The index is checked against the changer's current list on each frame, so buttons beyond its
    // end are switched off and not read. Without a changer all of them stay off.
    bool on = shown && i < changer->btns.size() && changer->btns[i].active;
    engine::SetActiveFast(buttons[i]->gameObject(), on);
    if (on) buttons[i]->SetContent(changer->btns[i].candidate, changer->btns[i].roadName);
  }
}

void RoadTip::Start() {
  if (button) button->onClick.AddListener([this] { OnTap(); });
}

// A set showDialog replaces the alert. With neither available no dialog appears, but the tap is
// still counted and reported.
void RoadTip::OnTap() {
  ++taps;
  auto text = [](const char* key) { return Tr(key); };
  // The cancel text is never shown (one button) and stays as it is, untranslated.
  if (showDialog) {
    showDialog(text("Introduction to road Feel"), text("Road Tip Value"), text("I GOT IT! "), "NO");
  } else if (auto* gc = GameController::manager; gc && gc->largeInfoConfirmAlert) {
    gc->largeInfoConfirmAlert->ShowWithText(text("Introduction to road Feel"),
                                            text("Road Tip Value"), {}, {}, text("I GOT IT! "),
                                            "NO", ConfirmAlertType::Single, 20);
  }
  Telemetry::SendEventToDataCollection("Vorna", "RoadTip");
}

void ShowRoadInfo::CreateGo() {
  if (!road) road = gameObject()->GetComponent<CatmullRomSpline>();
  if (!road || !road->data) return;
  detailVecs = road->keyPointArray();
  // At least 1, because a step of 0 would never advance the loop. With mod 3 and 8 points, the
  // points 0, 3 and 6 are marked, and each mark carries its point index in its name.
  const int step = std::max(1, mod);
  for (size_t i = 0; i < detailVecs.size(); i += static_cast<size_t>(step)) {
    auto mark = engine::GameObject::Create(gameObject()->name() + std::to_string(i), gameObject());
    mark->transform().SetPosition(detailVecs[i]);
  }
}

// Removes every child of the object, not only the marks. Destruction has to be immediate: the loop
// ends only when the child count reaches 0.
void ShowRoadInfo::DestoryGo() {
  while (gameObject()->ChildCount() > 0)
    engine::GameObject::DestroyImmediate(gameObject()->Child(0));
}

}  // namespace quorin
