/*
 * Draws the spectator's small map: the roads of the race as a line over a map picture, marks at
 * the start and finish, and icons for the riders being watched. Start gathers the road points in
 * world space, picks the map's settings for the scene, and sizes and moves the map to suit the
 * route. Every world point then passes through GetPlayerIconPos, which depends on currentMapData
 * and on the current size of minimapRect, so both must be settled before anything is placed. After
 * that Update redraws the line and refreshes the icons on two timers, while hub messages can
 * replace the line, add or recycle icons, or destroy the view.
 */
#include "spectator/ObMiniMapUI.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/Scene.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Tweens.h"
#include "foundation/DialogKit.h"
#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "ride/hud/map/PoolManager.h"
#include "ride/routes/CatmullRomSpline.h"
#include "ride/routes/CatumRomTracker.h"
#include "ride/routes/RouteNet.h"
#include "ride/world/SceneShift.h"
#include "shell/GameController.h"
#include "spectator/ObserverCam.h"
#include "spectator/ObserverManager.h"
#include "spectator/ObserverMessages.h"

namespace quorin {

namespace {

using engine::Vector2;
using engine::Vector3;
using engine::ui::RectTransform;

void Show(engine::GameObject* go, bool on) { engine::SetActiveFast(go, on); }

// Gives 0 when there is no controller; GetLines treats that like any match type without a route.
int CurMatchType() { return GameController::manager ? static_cast<int>(GameController::manager->CurMatchType()) : 0; }

RouteNet* Net() {
  BikeManager* bm = BikeManager::manager;
  return bm ? bm->routeNet : nullptr;
}

// Anchors and pivot at the top-left corner give the frame GetPlayerIconPos answers in: x grows to
// the right and y gets more negative downwards. Icons and marks then put their pivot back to the
// middle, so that they sit centred on their point.
RectTransform* TopLeft(engine::GameObject* go) {
  auto* rt = RectTransform::Of(go);
  rt->anchorMin = rt->anchorMax = {0, 1};
  rt->pivot = {0, 1};
  return rt;
}

// The avatar key of a rider: the live list's number when it has one, else the bike user's.
std::string AvatarOf(uint32_t id, const MBike* bike) {
  if (auto* ob = ObserverManager::Existing())
    if (const ObserverNearByDataFromHTTP* r = ob->GetRidingState(id)) return ObserverManager::AvatarKeyOfText(r->avatar);
  return bike ? bike->userInfo.avatar : "";
}

ObserverBikeMapIcon* MakeIcon(engine::GameObject* parent, const std::string& name) {
  auto* go = DialogKit::MakeRect(parent, name, {0, 0}, {8, 8});
  auto* rt = TopLeft(go);
  rt->pivot = {0.5f, 0.5f};
  auto* icon = go->AddComponent<ObserverBikeMapIcon>();
  icon->headImage = DialogKit::MakeImage(go, "headImage", {0, 0}, {8, 8});
  icon->headLineImage = DialogKit::MakeImage(go, "headLineImage", {0, 0}, {10, 10});
  return icon;
}

}  // namespace

// A single point makes no line, so fewer than two points paint nothing.
void ObMiniMapLine::OnPaint(engine::render::Painter& p, engine::Rect box) {
  if (points.size() < 2) return;
  // Map positions run from the rectangle's top-left corner, y downwards negative.
  std::vector<Vector2> pts;
  pts.reserve(points.size());
  // Subtracting turns the map's negative y into a distance down from the top of the box: a point
  // at y = -30 is painted at box.y + 30.
  for (const Vector2& m : points) pts.push_back({box.x + m.x, box.y - m.y});
  p.Polyline(pts, color, thickness);
}

// The object stays inactive while its parts are made and is switched on last, because Start uses
// minimapImage, uiLineRenderer, playerIconRect and the icon parents without checking them for
// null.
ObMiniMapUI* ObMiniMapUI::Build(engine::GameObject* parent) {
  auto* go = DialogKit::MakeRect(parent, "ObMiniMapUI", {0, 0}, {kFitWidth, kFitHeight});
  go->SetActive(false);
  auto* ui = go->AddComponent<ObMiniMapUI>();
  auto* pop = DialogKit::MakeRect(go, "mapParent", {0, 0}, {kFitWidth, kFitHeight});
  ui->minimapRect = DialogKit::MakeRect(pop, "minimapRect", {0, 0}, {kFitWidth, kFitHeight});
  TopLeft(ui->minimapRect);
  ui->minimapImage = ui->minimapRect->AddComponent<engine::ui::Image>();
  auto* line = DialogKit::MakeRect(ui->minimapRect, "uiLineRenderer", {0, 0}, {kFitWidth, kFitHeight});
  TopLeft(line);
  ui->uiLineRenderer = line->AddComponent<ObMiniMapLine>();
  ui->otherPlayerParent = DialogKit::MakeRect(ui->minimapRect, "otherPlayerParent", {0, 0}, {0, 0});
  TopLeft(ui->otherPlayerParent);
  ui->mapIConParent = DialogKit::MakeRect(ui->minimapRect, "mapIConParent", {0, 0}, {0, 0});
  TopLeft(ui->mapIConParent);
  ui->playerIconRect = DialogKit::MakeRect(ui->minimapRect, "playerIconRect", {0, 0}, {15, 15});
  TopLeft(ui->playerIconRect)->pivot = {0.5f, 0.5f};
  ui->playerIconRect->AddComponent<engine::ui::Image>();
  go->SetActive(true);
  return ui;
}

// A set sceneBuildIndex function takes the place of the active scene's index, both for the picture
// and for the map settings.
int ObMiniMapUI::SceneIndex() const {
  if (sceneBuildIndex) return sceneBuildIndex();
  return engine::SceneManager::ActiveScene().buildIndex();
}

void ObMiniMapUI::Start() {
  // uiLineRenderer stays first in this list: the ShowOBLineMessage handler sizes the front entry,
  // and RedrawLines copies the look and the parent of further pieces from it.
  lineRenderers = {uiLineRenderer};
  Show(playerIconRect, false);
  if (!dataProvider) dataProvider = std::make_unique<RaceDataProvider>();
  if (auto* gc = GameController::manager) {
    auto& hub = gc->tinyMsgHub;
    // The new points are taken as they come: no scene offset is added, and the map is neither
    // resized nor moved to fit them.
    tokens_.push_back(hub.Subscribe<ShowOBLineMessage>([this](const ShowOBLineMessage& m) {
      RectTransform::Of(lineRenderers.front()->gameObject())->sizeDelta = RectTransform::Of(minimapRect)->sizeDelta;
      lineWorldPositionList = m.linePositionList;
      RedrawLines(true);
    }));
    tokens_.push_back(hub.Subscribe<RecyleUnusedObserverIconMessage>([this](const RecyleUnusedObserverIconMessage& m) {
      if (m.otherBikeMapIcon) RecyleUnusedIcon(m.otherBikeMapIcon->gameObject());
    }));
    tokens_.push_back(hub.Subscribe<CloseOBMiniMapMessage>([this](const CloseOBMiniMapMessage&) {
      engine::GameObject::Destroy(gameObject());
    }));
    tokens_.push_back(hub.Subscribe<ShowOBPlayersByMiniMapMessage>(
        [this](const ShowOBPlayersByMiniMapMessage& m) { ShowOBPlayers(m.uidList); }));
  }
  // A scene not named here leaves the picture's sprite as it was.
  const int scene = SceneIndex();
  if (scene == 5 || scene == 10001) minimapImage->sprite = miniMaps[0];
  else if (scene == 7) minimapImage->sprite = miniMaps[1];
  else if (scene == 11) minimapImage->sprite = miniMaps[2];
  // These four calls depend on their order. The points must exist before they are shifted, the
  // shift must come before the fit, and the fit needs the map settings and the unscaled map size
  // that SetMiniMapData puts in place.
  SetSceneLineData();
  SetOffsetLine(GetSceneCurrentOffset());
  SetMiniMapData(true);
  SetMiniMapCenterPosition();
  if (currentMapData) RectTransform::Of(playerIconRect)->sizeDelta = currentMapData->playerIconSize;
  // The view is passed as an argument and not captured, since a coroutine's captures live in the
  // lambda object, which is a temporary here and is gone by the time the routine resumes on the
  // next frame.
  engine::StartRoutine(
      [](ObMiniMapUI* self) -> engine::Task<void> {
        co_await engine::NextFrame();
        self->RedrawLines(true);
        // The redraw may have added line pieces under the same parent, so the parent of the start
        // and finish marks is moved back to the last place among the children.
        self->mapIConParent->SetSiblingIndex(static_cast<int>(self->minimapRect->children().size()) - 1);
      }(this),
      gameObject()->Handle());
  for (auto* icon : Icons()) icon->SetContent();
  // The marks are placed once, from the map's size at this moment, so this has to follow the fit
  // in SetMiniMapCenterPosition.
  SetMatchStartEndIcon();
}

void ObMiniMapUI::Update() {
  const float dt = static_cast<float>(engine::Time::deltaTime());
  timer += dt;
  // The two timers run separately: the line is redrawn about every 5 s, the riders' icons about
  // every second. Each restarts from zero, so the excess of a long frame is dropped and not made
  // up.
  updateLineTimer += dt;
  if (updateLineTimer >= 5) {
    updateLineTimer = 0;
    RedrawLines(true);
  }
  if (timer >= 1) {
    timer = 0;
    ShowOBPlayers();
  }
}

void ObMiniMapUI::OnDestroy() {
  // The handlers hold a pointer to this view, so they must leave the hub before the view goes.
  if (auto* gc = GameController::manager)
    for (auto& t : tokens_) gc->tinyMsgHub.Unsubscribe(t);
  tokens_.clear();
  // At shutdown the pool may already be gone; then there is nothing to hand back, and that is just
  // logged.
  if (PoolManager* pool = PoolManager::GetInstance()) {
    pool->ReturnGameObjectToPoolByTag(poolTag);
    pool->ClearCreatedGameObjects(poolTag);
  } else {
    engine::Log::Info("PoolManager.instance has been Destoryed");
  }
}

// Match types other than 3 and 4 give empty lists, and so an empty route. Before Start has made
// dataProvider, a temporary provider answers instead.
ObMiniMapUI::Lines ObMiniMapUI::GetLines() const {
  const int mode = CurMatchType();
  if (mode != 3 && mode != 4) return {};
  auto info = (dataProvider ? *dataProvider : RaceDataProvider{}).GetMatchInfo(mode);
  return {info->Lines(), info->Directions()};
}

void ObMiniMapUI::SetSceneLineData() {
  const Lines lines = GetLines();
  std::vector<Vector3> route;
  RouteNet* net = Net();
  // A road needs both an id and a direction, so the shorter list sets the count: three ids with
  // two directions give two roads.
  const size_t n = std::min(lines.ids.size(), lines.directions.size());
  for (size_t i = 0; i < n && net; ++i) {
    CatmullRomSpline* road = net->GetRouteById(lines.ids[i]);
    if (!road || !road->data) continue;
    // A copy, because a road ridden backwards is reversed here and the road's own data must keep
    // its order. Whole roads go in; the race's start and finish distances do not cut them.
    std::vector<Vector3> pts = road->data->points;
    if (!lines.directions[i]) std::reverse(pts.begin(), pts.end());
    route.insert(route.end(), pts.begin(), pts.end());
  }
  lineWorldPositionList = std::move(route);
}

// Shifts the stored points in place, so a second call on the same list would shift them twice.
void ObMiniMapUI::SetOffsetLine(Vector3 offset) {
  for (auto& p : lineWorldPositionList) p = p + offset;
}

Vector3 ObMiniMapUI::GetSceneCurrentOffset() { return SceneShift::instance ? SceneShift::StandingOffset() : Vector3{}; }

void ObMiniMapUI::SetMiniMapData(bool isBigCamera) {
  const MiniMapType type = MiniMapUI::DetermineMapType(SceneIndex(), isBigCamera);
  // Cleared first, so that a type without settings does not keep the previous map's;
  // GetPlayerIconPos then answers {0, 0} for every point.
  currentMapData.reset();
  for (const MiniMapData& d : MiniMapUI::mapConfigs())
    if (d.mapType == type) {
      currentMapData = d;
      break;
    }
  if (!currentMapData) return;
  RectTransform::Of(minimapRect)->sizeDelta = currentMapData->miniMapSize;
  RectTransform::Of(playerIconRect)->sizeDelta = currentMapData->playerIconSize;
  // The opening zoom from 1.5 down to 1 scales the parent and leaves minimapRect's sizeDelta
  // alone, so positions worked out during the zoom are still right.
  engine::GameObject* pop = minimapRect->parent();
  pop->transform().SetLocalScale({1.5f, 1.5f, 1});
  engine::ui::ScaleTo(pop, 1.0f, 0.9);
}

// Maps world x and z linearly from the settings' world range to their icon range, then scales by
// how far the map has been resized. With a world range of 0 to 1000 and an icon range of 0 to 200,
// sx is 5 and x = 500 gives 100; on a map at half its configured size it gives 50.
Vector2 ObMiniMapUI::GetPlayerIconPos(Vector3 p) const {
  if (!currentMapData || !minimapRect) return {0, 0};
  const MiniMapData& d = *currentMapData;
  const Vector2 size = RectTransform::Of(minimapRect)->sizeDelta;
  const float sx = (d.playerMaxPos.x - d.playerMinPos.x) / (d.playerIconMaxPos.x - d.playerIconMinPos.x);
  const float sz = (d.playerMaxPos.z - d.playerMinPos.z) / (d.playerIconMaxPos.y - d.playerIconMinPos.y);
  const float x = (d.playerIconMinPos.x + (p.x - d.playerMinPos.x) / sx) * (size.x / d.miniMapSize.x);
  const float y = (d.playerIconMinPos.y + (p.z - d.playerMinPos.z) / sz) * (size.y / d.miniMapSize.y);
  return {x, y};
}

std::vector<Vector2> ObMiniMapUI::ConvertWorldPositionsToUI(const std::vector<Vector3>& points) const {
  std::vector<Vector2> out;
  out.reserve(points.size());
  for (const Vector3& p : points) out.push_back(GetPlayerIconPos(p));
  return out;
}

void ObMiniMapUI::SetMiniMapCenterPosition() {
  std::vector<Vector2> ui = ConvertWorldPositionsToUI(lineWorldPositionList);
  if (ui.empty()) return;
  auto bounds = [](const std::vector<Vector2>& pts) {
    float minX = pts[0].x, maxX = pts[0].x, minY = pts[0].y, maxY = pts[0].y;
    for (const Vector2& p : pts) {
      minX = std::min(minX, p.x);
      maxX = std::max(maxX, p.x);
      minY = std::min(minY, p.y);
      maxY = std::max(maxY, p.y);
    }
    return std::array<float, 4>{minX, maxX, minY, maxY};
  };
  auto b = bounds(ui);
  const Vector2 size{std::abs(b[1] - b[0]), std::abs(b[3] - b[2])};
  engine::Log::Info("中点坐标: (", (b[0] + b[1]) / 2, ", ", (b[2] + b[3]) / 2, ")+ minx:", b[0], "+maxX:", b[1],
                    "+minY:", b[2], "+maxY:", b[3], "+size:", size.x, ",", size.y);
  // The tighter direction decides, so the route with its margin fits both ways. If it needs twice
  // the width available, k is 2 and the map is halved; a small route gives k below 1 and the map
  // grows.
  const float k = std::max((size.x + kFitMargin) / kFitWidth, (size.y + kFitMargin) / kFitHeight);
  auto* rt = RectTransform::Of(minimapRect);
  if (k > 0) rt->sizeDelta = {rt->sizeDelta.x / k, rt->sizeDelta.y / k};
  // Positions scale with the map's size, so the points are converted again after the resize; the
  // earlier bounds belong to the old size.
  ui = ConvertWorldPositionsToUI(lineWorldPositionList);
  b = bounds(ui);
  const Vector2 c{(b[0] + b[1]) / 2, (b[2] + b[3]) / 2};
  // Moves the map so that the middle of the route lands where the map's own middle would be at
  // position {0, 0}.
  rt->SetAnchoredPosition({rt->sizeDelta.x / 2 - c.x, -rt->sizeDelta.y / 2 - c.y});
}

// Cuts the path into pieces of at most max points that share their end points, so the drawn line
// has no gaps. Seven points with max 4 give points 0 to 3, then 3 to 6. A max below 2 is refused,
// because a later piece would be filled by the shared point alone and the loop would not advance.
std::vector<std::vector<Vector3>> ObMiniMapUI::SplitPath(const std::vector<Vector3>& points, int max) {
  std::vector<std::vector<Vector3>> pieces;
  if (points.empty() || max < 2) return pieces;
  size_t i = 0;
  while (i < points.size()) {
    std::vector<Vector3> piece;
    // Every piece after the first begins with the last point of the one before (within the cap).
    if (!pieces.empty()) piece.push_back(pieces.back().back());
    const size_t room = static_cast<size_t>(max) - piece.size();
    const size_t take = std::min(room, points.size() - i);
    piece.insert(piece.end(), points.begin() + static_cast<long>(i), points.begin() + static_cast<long>(i + take));
    i += take;
    pieces.push_back(std::move(piece));
  }
  return pieces;
}

// Matches the number of line objects to the pieces of the path: missing ones are added and surplus
// ones hidden for later use. Points are converted anew on each call, so the line follows a changed
// map size.
void ObMiniMapUI::RedrawLines(bool isBigCamera) {
  const auto pieces = SplitPath(lineWorldPositionList, MAX_VERTEX_PER_LINE);
  // Hidden pieces are shown again before new ones are made.
  while (lineRenderers.size() < pieces.size()) {
    auto* go = DialogKit::MakeRect(uiLineRenderer->gameObject()->parent(), "SubLine_" + std::to_string(lineRenderers.size()),
                                   {0, 0}, RectTransform::Of(minimapRect)->sizeDelta);
    TopLeft(go);
    auto* line = go->AddComponent<ObMiniMapLine>();
    line->thickness = uiLineRenderer->thickness;
    line->color = uiLineRenderer->color;
    lineRenderers.push_back(line);
  }
  const float thickness = isBigCamera ? 2.0f : 5.0f;
  for (size_t i = 0; i < lineRenderers.size(); ++i) {
    ObMiniMapLine* line = lineRenderers[i];
    if (i >= pieces.size()) {
      Show(line->gameObject(), false);
      continue;
    }
    Show(line->gameObject(), true);
    line->thickness = thickness;
    RectTransform::Of(line->gameObject())->sizeDelta = RectTransform::Of(minimapRect)->sizeDelta;
    line->points = ConvertWorldPositionsToUI(pieces[i]);
    ++line->redraws;
  }
  uiLineRenderer->thickness = thickness;
}

Vector3 ObMiniMapUI::GetStartWorldPos() const {
  const Lines lines = GetLines();
  RouteNet* net = Net();
  if (lines.ids.empty() || !net) return {};
  std::unique_ptr<CatumRomTracker> t = net->GetInitTracker(0, lines.ids.front());
  if (!t) return {};
  // A negative start distance, including the -1 used without a provider, is held to the beginning
  // of the first road.
  const float start = dataProvider ? dataProvider->GetMatchInfo(CurMatchType())->StartDistance() : -1;
  return net->GetPointToDistance(*t, std::max(0.0f, start), 0, true) + GetSceneCurrentOffset();
}

Vector3 ObMiniMapUI::GetEndWorldPos() const {
  const Lines lines = GetLines();
  RouteNet* net = Net();
  if (!dataProvider || !net || lines.ids.empty() || lines.directions.empty()) return {};
  auto info = dataProvider->GetMatchInfo(CurMatchType());
  if (info->Distance() < 0) return {};
  RouteFinder finder(net, lines.ids, lines.directions, info->StartDistance());
  // The race's distance is turned into a road id and a distance along that road, which the tracker
  // below then turns into a point in the world.
  auto [found, where] = finder.FindRoutePosition(info->Distance());
  if (!found) return {};
  std::unique_ptr<CatumRomTracker> t = net->GetInitTracker(0, where.first);
  if (!t) return {};
  return net->GetPointToDistance(*t, where.second, 0, true) + GetSceneCurrentOffset();
}

void ObMiniMapUI::SetMatchStartEndIcon() {
  auto mark = [&](const char* name, const std::string& sprite, Vector3 world) {
    auto* go = DialogKit::MakeRect(mapIConParent, name, {0, 0}, RectTransform::Of(playerIconRect)->sizeDelta);
    TopLeft(go)->pivot = {0.5f, 0.5f};
    go->AddComponent<engine::ui::Image>()->sprite = sprite;
    RectTransform::Of(go)->SetAnchoredPosition(GetPlayerIconPos(world));
    return go;
  };
  startMark = mark("startIcon", startIcon, GetStartWorldPos());
  endMark = mark("endIcon", endIcon, GetEndWorldPos());
}

// Hidden icons are listed too, which lets ShowOBPlayers take them up again before it makes new
// ones.
std::vector<ObserverBikeMapIcon*> ObMiniMapUI::Icons() const {
  std::vector<ObserverBikeMapIcon*> out;
  for (auto& c : otherPlayerParent->children())
    if (auto* i = c->GetComponent<ObserverBikeMapIcon>()) out.push_back(i);
  return out;
}

// Shows the members of the selected group or, without one, the focused rider. If that rider is the
// primary bike the list stays empty and all icons are hidden.
void ObMiniMapUI::ShowOBPlayers() {
  BikeManager* bm = BikeManager::manager;
  auto* ob = ObserverManager::Existing();
  if (!bm || !ob) return;
  std::vector<int32_t> ids;
  const GroupData* group = ob->GetGroupById(ob->curSelectGroupId);
  if (group && !group->memberIds.empty()) {
    ids = group->memberIds;
  } else {
    MBike* focus = bm->GetFocusPlayer();
    if (!focus) return;  // the icons keep their last state
    if (focus != bm->primaryBike) ids.push_back(static_cast<int32_t>(focus->bikeID));
  }
  std::vector<ObserverBikeMapIcon*> icons = Icons();
  size_t used = 0;
  MBike* focus = bm->GetFocusPlayer();
  for (int32_t id : ids) {
    MBike* bike = bm->GetPlayerById(static_cast<uint32_t>(id));
    // A rider without a bike uses up no icon. With three icons and members 7 and 8, where 8 has no
    // bike, the first icon shows 7 and the other two are hidden below.
    if (!bike) continue;
    ObserverBikeMapIcon* icon = used < icons.size() ? icons[used] : MakeIcon(otherPlayerParent, poolTag);
    if (used >= icons.size()) icons.push_back(icon);
    ++used;
    icon->SetEnabled(false);  // the map places it
    icon->SetAvatarContent(AvatarOf(static_cast<uint32_t>(id), bike), focus && focus->bikeID == static_cast<uint32_t>(id));
    icon->SetAnchorPos(GetPlayerIconPos(bike->gameObject()->transform().Position()));
    Show(icon->gameObject(), true);
  }
  for (size_t i = used; i < icons.size(); ++i) Show(icons[i]->gameObject(), false);
}

// Finds or takes from the pool the icon for one bike. Returns null for a competition whose series
// event has isfitLine set, for a head car, and when the pool gives no usable icon.
ObserverBikeMapIcon* ObMiniMapUI::TouchBikeIcon(uint32_t bikeId, MBike* bike) {
  BikeManager* bm = BikeManager::manager;
  auto* gc = GameController::manager;
  if (gc && gc->CurMatchType() == MatchType::Competition && gc->rideSelections.seriesEvent &&
      gc->rideSelections.seriesEvent->isfitLine)
    return nullptr;
  if (bm && bm->IsHeadCar(bikeId)) return nullptr;
  PoolManager* pool = PoolManager::Ensure();
  ObserverBikeMapIcon* icon = nullptr;
  // Icons in use are searched first, so a repeated message for the same bike updates its icon and
  // does not take a second one.
  if (auto inUse = pool->GetUsingGameObjects(poolTag))
    for (auto* go : *inUse)
      if (auto* i = go->GetComponent<ObserverBikeMapIcon>(); i && i->id == bikeId) icon = i;
  if (!icon) {
    engine::GameObject* go = pool->GetGameObjectFromPool(poolTag, poolTag, otherPlayerParent);
    icon = go ? go->GetComponent<ObserverBikeMapIcon>() : nullptr;
    if (!icon) return nullptr;
    go->SetActive(true);
  }
  // An icon from the pool may still carry another bike's id, so the id is set before the content
  // is filled in; the search above also relies on it next time.
  icon->id = bikeId;
  if (bike) icon->CreateBikeLink(bike);
  icon->SetContent();
  return icon;
}

void ObMiniMapUI::ShowOBPlayers(const std::vector<uint32_t>& uidList) {
  BikeManager* bm = BikeManager::manager;
  if (!bm) return;
  // Ids without a bike at the moment are passed over, and icons of riders not in the list are left
  // as they are.
  for (uint32_t id : uidList)
    if (MBike* bike = bm->GetPlayerById(id)) TouchBikeIcon(bike->bikeID, bike);
}

void ObMiniMapUI::RecyleUnusedIcon(engine::GameObject* icon) {
  if (PoolManager* pool = PoolManager::GetInstance()) pool->ReturnGameObjectToPool(icon);
}

}  // namespace quorin
