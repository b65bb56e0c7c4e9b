/*
 * Joins road height profiles into one moving strip and scrolls it so that the followed rider's
 * point stays at a fixed place on screen. Update decides in each frame whether the strip still
 * fits the rider's road; if not, ResetAll pools the segments and Init starts again with that road
 * alone. MoveCenter then does the real work: it drops a road on the left, adds neighbours until
 * the view is covered, lays them out, shifts the content and sets one height window. Segments,
 * rider icons and marker are all scaled by that window, so it has to be set before any of them is
 * placed. Segments and icons are never destroyed here but parked in pools and taken out again.
 */
#include "ride/hud/map/ElevationMap.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "net/session/NetworkController.h"
#include "ride/bike/MBike.h"
#include "ride/bike/RideContext.h"
#include "ride/driver/BikeManager.h"
#include "ride/routes/CatmullRomSpline.h"
#include "ride/routes/RouteNet.h"
#include "shell/GameController.h"

namespace quorin {

namespace {
using engine::Vector2;
using engine::ui::RectTransform;
// More roads than any strip of 600 m can hold: a guard against cycles of empty roads.
constexpr int kMaxWalk = 64;

// Anchors the object to its parent's bottom left corner, so that anchoredPosition counts in strip
// units from there whatever the parent's size.
RectTransform* BottomLeft(engine::GameObject* go, Vector2 pivot = {0, 0}) {
  auto* rt = RectTransform::Of(go);
  rt->anchorMin = rt->anchorMax = {0, 0};
  rt->pivot = pivot;
  return rt;
}

// 0 stands for a missing road, missing data and an empty profile alike; callers take it as nothing
// to draw or to walk onto.
int Samples(const CatmullRomSpline* road) {
  return road && road->data ? static_cast<int>(road->data->elevations.size()) : 0;
}
}  // namespace

ElevationMap* ElevationMap::instance = nullptr;

// --- segment
// --------------------------------------------------------------------------------------

void ElevationMapSegment::Create(CatmullRomSpline* road, bool dir, float distanceScale, float r,
                                 bool isGreen, bool spectatorMode) {
  route = road;
  routeId = road ? road->id : 0;
  direction = dir;
  gameObject()->SetName("Seg " + std::to_string(routeId) + "(" + (dir ? "True" : "False") + ")");
  ratio = r;
  // The width counts samples, while MoveCenter places the rider by metres, so the two line up when
  // samples lie one metre apart. With 600 / 301 = 1.993 metres per unit, a road of 600 samples is
  // 301 units wide. A scale of 0 gives width 0 instead of a division by zero.
  length = distanceScale > 0 ? static_cast<float>(Samples(road)) / distanceScale : 0;
  mat.lineDirection = dir ? 0 : 1;
  mat.ratio = r;
  mat.lineColor = mat.chartColor = {1, 1, 1, alaph};
  if (spectatorMode) {
    mat.lineWidth = 0.04f;
    if (isGreen) {
      mat.lineColor = {177 / 255.0f, 235 / 255.0f, 49 / 255.0f, 1};
      mat.chartColor = mat.lineColor;
    } else {
      mat.lineColor = {1, 1, 1, 1};
      mat.chartColor = {1, 1, 1, 0.14117648f};
    }
  } else {
    mat.lineWidth = 0.03f;
  }
  mat.bgColor = {0, 0, 0, 0};
  mat.isSmooth = 1;
}

void ElevationMapSegment::Translate(float offset, float maximum, float minimum) {
  mat.yOffset = offset;
  mat.maxElevation = maximum;
  mat.minElevation = minimum;
  ++draws;
}

// Samples the profile about every two units instead of drawing every point. For a box 301 wide
// that is 151 columns; with 600 samples the middle column has f = 0.5 and takes sample 300, or 299
// when mirrored.
void ElevationMapSegment::OnPaint(engine::render::Painter& p, engine::Rect box) {
  const int n = Samples(route);
  if (n < 1 || box.width <= 0) return;
  if (mat.bgColor.a > 0) p.FillRoundedRect(box, 0, mat.bgColor);
  const float range = mat.maxElevation - mat.minElevation;
  // Written as a negated comparison so that a NaN range is turned away too, along with an empty or
  // inverted window.
  if (!(range > 0)) return;
  const auto& e = route->data->elevations;
  // At least two columns, because f divides by columns - 1.
  const int columns = std::max(2, static_cast<int>(box.width / 2) + 1);
  std::vector<Vector2> line;
  line.reserve(static_cast<size_t>(columns));
  for (int c = 0; c < columns; ++c) {
    float f = static_cast<float>(c) / static_cast<float>(columns - 1);
    int i = std::clamp(static_cast<int>(f * static_cast<float>(n - 1) + 0.5f), 0, n - 1);
    if (mat.lineDirection == 1) i = n - 1 - i;  // ridden backwards: the road mirrored
    // Share of the height window, measured from the bottom. In a window of 70 to 130 m a sample at
    // 85 m gives 15 / 60 = 0.25 of the box height. Nothing is clamped: heights outside the window
    // give points outside the box.
    float y = (e[static_cast<size_t>(i)] - mat.minElevation) / range / mat.ratio * box.height;
    line.push_back({box.x + f * box.width, box.y + box.height - y});
  }
  // The same line closed along the bottom edge makes the filled area, painted first so that the
  // line lies on top of it.
  std::vector<Vector2> area = line;
  area.push_back({box.x + box.width, box.y + box.height});
  area.push_back({box.x, box.y + box.height});
  p.FillPolygon(area, mat.chartColor);
  p.Polyline(line, mat.lineColor, std::max(1.5f, mat.lineWidth * box.height));
}

// --- other riders' icons
// --------------------------------------------------------------------------

int64_t ElevationOthersIcon::Now() {
  if (serverTime) return serverTime();
  if (auto* net = NetworkController::manager) return net->GetServerTime();
  return RideClock::Now();
}

void ElevationOthersIcon::SetContent(uint32_t riderId, int64_t timeStamp,
                                     std::function<void()> callback) {
  id = riderId;
  timestamp = timeStamp;
  returnToPoolCallback = std::move(callback);
}

// The callback stays set, so an icon that is still updated with its old timestamp calls it again
// in the next frame. The callback is expected to take the icon out of use.
void ElevationOthersIcon::ReturnToPool() {
  if (returnToPoolCallback) returnToPoolCallback();
}

// Without a callback an icon never expires. The strip's own icons are of that kind:
// AddNearbyUserToMap sets just their id, and HideAllNearByIcon takes them back at each refresh.
void ElevationOthersIcon::Update() {
  if (returnToPoolCallback && Now() - timestamp >= destroyTime) ReturnToPool();
}

void ElevationOthersIcon::OnPaint(engine::render::Painter& p, engine::Rect box) {
  Vector2 c{box.x + box.width / 2, box.y + box.height / 2};
  float r = std::max(2.0f, std::min(box.width, box.height) / 2);
  p.FillCircle(c, r + 1, {0.05f, 0.07f, 0.1f, 0.9f});
  p.FillCircle(c, r, color);
}

void ElevationMarker::OnPaint(engine::render::Painter& p, engine::Rect box) {
  float x = box.x + box.width / 2;
  p.Line({x, box.y}, {x, box.y + box.height}, {color.r, color.g, color.b, 0.8f},
         std::max(1.0f, box.width / 4));
  p.FillCircle({x, box.y + box.height / 2}, std::max(3.0f, box.width / 2), color);
}

// --- the strip
// ------------------------------------------------------------------------------------

ElevationMap* ElevationMap::Create(engine::GameObject* panel, Vector2 size, bool spectatorMode) {
  auto go = engine::GameObject::Create("ElevationMap", panel);
  RectTransform::Of(go.get())->sizeDelta = size;
  go->AddComponent<engine::ui::RectMask2D>();
  auto content = engine::GameObject::Create("Content", go.get());
  BottomLeft(content.get())->sizeDelta = {0, size.y};
  auto unused = engine::GameObject::Create("UnusedSegs", go.get());
  // The holder is inactive, so segments parked under it are not shown.
  unused->SetActive(false);
  auto marker = engine::GameObject::Create("Arrow", go.get());
  BottomLeft(marker.get(), {0.5f, 0})->sizeDelta = {6, size.y};
  marker->AddComponent<ElevationMarker>();
  auto* map = go->AddComponent<ElevationMap>();
  map->spectator = spectatorMode;
  map->viewWidth = size.x;
  map->viewHeight = size.y;
  map->parent = content.get();
  map->unusedParent = unused.get();
  map->arrow = marker.get();
  // Awake derives the same values, but when it runs inside AddComponent it sees the default width
  // and mode. They are therefore set again from the arguments. At 301 units the rider's point is
  // 301 / 12 = 25.1 units from the left edge, or 150.5 for spectators.
  map->distanceScale = static_cast<float>(map->mapLength) / map->viewWidth;
  map->centerRate = spectatorMode ? 0.5f : 1.0f / 12.0f;
  map->needShowNearByUser = !spectatorMode;
  RectTransform::Of(marker.get())->SetAnchoredPosition({map->RiderX(), 0});
  return map;
}

void ElevationMap::Awake() {
  instance = this;
  distanceScale = static_cast<float>(mapLength) / viewWidth;
  centerRate = spectator ? 0.5f : 1.0f / 12.0f;
  needShowNearByUser = !spectator;
}

void ElevationMap::OnDestroy() {
  // A newer strip may have taken over instance in its Awake; destroying the older one must not
  // clear that.
  if (instance == this) instance = nullptr;
}

// A set hook has the last word: when it returns null there is no followed bike, and the focus bike
// is not tried.
MBike* ElevationMap::Followed() const {
  if (followed) return followed();
  auto* bm = BikeManager::manager;
  return bm ? bm->FocusBike() : nullptr;
}

RouteNet* ElevationMap::Net() const {
  MBike* f = Followed();
  const CatumRomTracker* t = f ? f->Tracker() : nullptr;
  if (t && t->net) return t->net;
  if (t && t->route && t->route->network) return t->route->network;
  auto* bm = BikeManager::manager;
  return bm ? bm->routeNet : nullptr;
}

// When no bike or road is there yet, nothing is built; Update does it later, since a null
// playerInSeg also leads to ResetAll.
void ElevationMap::Start() {
  MBike* f = Followed();
  const CatumRomTracker* t = f ? f->Tracker() : nullptr;
  if (!t || !t->route) return;
  Init(t->route->id, f->Direction(), currentIdx);
  shouldUpdatePosition = true;  // laid out in the first frame, not only after the first 3 s
}

void ElevationMap::Update() {
  MBike* f = Followed();
  const CatumRomTracker* t = f ? f->Tracker() : nullptr;
  if (!t || !t->route) return;
  // A turn on the same road counts as a change too, because the neighbours and the mirroring
  // depend on the direction.
  if (!playerInSeg || playerInSeg->routeId != t->route->id ||
      playerInSeg->direction != f->Direction()) {
    HideAllNearByIcon();
    shouldUpdatePosition = true;
    timer = 0;
    ResetAll();
  }
  timer += static_cast<float>(engine::Time::deltaTime());
  if (timer >= updateTimer) {
    shouldUpdatePosition = true;
    // Subtracting keeps the remainder, so refreshes do not drift: at 3.02 s the next period starts
    // with 0.02 s.
    timer -= updateTimer;
  }
  if (!shouldUpdatePosition) return;
  // The flag is cleared only after the move. A ForceFresh made while there is no road stays
  // pending, because Update returns before this point.
  MoveCenter(f->CurrentDistance(), t->route->ElevationAt(f->CurrentDistance()));
  shouldUpdatePosition = false;
}

// Replaces the segment list without pooling what was in it, so the old segments must be parked
// first, as ResetAll does.
void ElevationMap::Init(int roadId, bool direction, int curIdx) {
  ElevationMapSegment* seg = GreateNewSegment(roadId, direction);
  playerInSeg = leftMostSeg = rightMostSeg = seg;
  segsList = {seg};
  // Makes the next MoveCenter add up both gaps anew from the list instead of carrying on with the
  // old strip's sums.
  leftGapCaled = rightGapCaled = false;
  leftGapDis = rightGapDis = 0;
  if (seg->route && seg->route->data) {
    maxElevation = seg->route->data->maxElevation;
    minElevation = seg->route->data->minElevation;
  }
  currentIdx = leftIndex = rightIndex = curIdx;
  initialised = true;
  LayoutSegments();
}

// The outer indices count outwards from the rider's road, so setting all three alike suits a strip
// that holds only that road.
void ElevationMap::SetCurrentIndex(int index) { currentIdx = leftIndex = rightIndex = index; }

void ElevationMap::ResetAll() {
  MBike* f = Followed();
  const CatumRomTracker* t = f ? f->Tracker() : nullptr;
  if (!t || !t->route) return;
  // The list position moves on only when the rider is on another road (or direction) than the
  // strip was built on; a rebuild on the same road keeps it.
  const bool moved = playerInSeg && (playerInSeg->routeId != t->route->id ||
                                     playerInSeg->direction != f->Direction());
  for (ElevationMapSegment* s : segsList) {
    s->gameObject()->SetParent(unusedParent);
    s->gameObject()->SetActive(false);
    unusedSegsList.push_back(s);
  }
  segsList.clear();
  playerInSeg = leftMostSeg = rightMostSeg = nullptr;
  ++rebuilds;
  // The segment pointers are already null here, which is why moved was worked out before. Position
  // 2 becomes 3 after a change of road and stays 2 after a rebuild on the same one.
  Init(t->route->id, f->Direction(), currentIdx + (moved ? 1 : 0));
  shouldUpdatePosition = true;  // the rebuilt strip is laid out in the next frame
}

// Reuses the segment parked last. Create overwrites its road, width and colours, and
// LayoutSegments its place, so nothing of the former road shows.
ElevationMapSegment* ElevationMap::GreateNewSegment(int roadId, bool direction) {
  ElevationMapSegment* seg = nullptr;
  if (!unusedSegsList.empty()) {
    seg = unusedSegsList.back();
    unusedSegsList.pop_back();
    seg->gameObject()->SetActive(true);
    seg->gameObject()->SetParent(parent);
  } else {
    auto go = engine::GameObject::Create("Seg", parent);
    BottomLeft(go.get());
    seg = go->AddComponent<ElevationMapSegment>();
  }
  RouteNet* net = Net();
  seg->Create(net ? net->GetRouteById(roadId) : nullptr, direction, distanceScale, ratio, isGreen,
              spectator);
  // Keeps the requested id when the network does not know the road. With 0 left there, Update
  // would see a mismatch in every frame, rebuild each time and push currentIdx on.
  if (seg->routeId == 0) seg->routeId = roadId;
  return seg;
}

void ElevationMap::AddedLeftSeg(int roadId, bool direction) {
  ElevationMapSegment* seg = GreateNewSegment(roadId, direction);
  // Child order and segsList both run from left to right, so the new segment goes to the front of
  // both.
  seg->gameObject()->SetSiblingIndex(0);
  segsList.insert(segsList.begin(), seg);
  leftMostSeg = seg;
}

void ElevationMap::AddedRightSeg(int roadId, bool direction) {
  ElevationMapSegment* seg = GreateNewSegment(roadId, direction);
  if (rightMostSeg)
    seg->gameObject()->SetSiblingIndex(rightMostSeg->gameObject()->SiblingIndex() + 1);
  segsList.push_back(seg);
  rightMostSeg = seg;
}

// Expects the direction reversed, as if riding back, and answers in the same sense. A listed
// direction is therefore negated: an entry ridden forward returns false, which MoveCenter turns
// back into true. Outside the list, or for a bike other than the primary one, the bike's own
// choice is asked.
std::pair<int, bool> ElevationMap::GetPrevRoute(int index, int roadId, bool direction) const {
  MBike* f = Followed();
  auto* bm = BikeManager::manager;
  RoadList list;
  if (f && bm && f == bm->primaryBike && roadList && roadList(list)) {
    int i = index - 1;
    if (i >= 0 && i < static_cast<int>(list.ids.size()) &&
        i < static_cast<int>(list.directions.size()))
      return {list.ids[static_cast<size_t>(i)], !list.directions[static_cast<size_t>(i)]};
  }
  return f ? f->GetNextRoute(roadId, direction) : std::pair<int, bool>{0, true};
}

std::pair<int, bool> ElevationMap::GetNextRoute(int index, int roadId, bool direction) const {
  MBike* f = Followed();
  auto* bm = BikeManager::manager;
  RoadList list;
  if (f && bm && f == bm->primaryBike && roadList && roadList(list)) {
    int i = index + 1;
    if (i >= 0 && i < static_cast<int>(list.ids.size()) &&
        i < static_cast<int>(list.directions.size()))
      return {list.ids[static_cast<size_t>(i)], list.directions[static_cast<size_t>(i)]};
  }
  return f ? f->GetNextRoute(roadId, direction) : std::pair<int, bool>{0, true};
}

// True once the leftmost road lies wholly beyond the left edge. A road 100 units wide is kept at a
// content offset of -85 and dropped at -105. The rider's own road never qualifies, so the list
// cannot run empty.
bool ElevationMap::LeftNonSeen(float contentOffset) const {
  if (!leftMostSeg || leftMostSeg == playerInSeg) return false;
  auto it = std::find(segsList.begin(), segsList.end(), playerInSeg);
  auto lm = std::find(segsList.begin(), segsList.end(), leftMostSeg);
  return leftMostSeg->length < std::abs(contentOffset) && lm < it;
}

// Places the segments edge to edge from 0: widths 100 and 301 start at 0 and 100 and make the
// content 401 wide.
void ElevationMap::LayoutSegments() {
  float x = 0;
  for (ElevationMapSegment* s : segsList) {
    auto* rt = BottomLeft(s->gameObject());
    rt->sizeDelta = {s->length, viewHeight};
    rt->SetAnchoredPosition({x, 0});
    x += s->length;
  }
  if (parent) RectTransform::Of(parent)->sizeDelta = {x, viewHeight};
}

// Takes the distance along the road and the height there. Gaps are in strip units, d and L in
// metres, hence the divisions by s.
void ElevationMap::MoveCenter(float d, float e) {
  if (!playerInSeg) return;
  const float w = viewWidth, c = centerRate, s = distanceScale;
  auto* content = RectTransform::Of(parent);
  // Tests the offset left by the previous refresh, and drops at most one road per call.
  if (LeftNonSeen(content->anchoredPosition().x)) {
    ElevationMapSegment* gone = leftMostSeg;
    leftGapDis -= gone->length;
    gone->gameObject()->SetParent(unusedParent);
    gone->gameObject()->SetActive(false);
    unusedSegsList.push_back(gone);
    segsList.erase(segsList.begin());
    leftMostSeg = segsList.front();
    maxElevation = -std::numeric_limits<float>::max();
    minElevation = std::numeric_limits<float>::max();
    // leftIndex always names the list entry of the leftmost road, so it moves with every road
    // dropped or added there.
    ++leftIndex;
  }
  const float L = playerInSeg->route ? playerInSeg->route->totalDistance() : 0;
  // d is counted from the road's start, whichever way it is ridden. dL is the stretch behind the
  // rider and dR the one ahead: at 200 m of 1000 m ridden backwards they are 800 and 200.
  const float dL = playerInSeg->direction ? d : L - d;
  const float dR = playerInSeg->direction ? L - d : d;
  auto at = std::find(segsList.begin(), segsList.end(), playerInSeg);
  if (!leftGapCaled) {
    leftGapCaled = true;
    leftGapDis = 0;
    // Whole roads to the left of the rider's. After this first sum the gap is kept up to date by
    // each road added or dropped.
    for (auto i = segsList.begin(); i != at; ++i) leftGapDis += (*i)->length;
  }
  if (!rightGapCaled) {
    rightGapCaled = true;
    rightGapDis = 0;
    for (auto i = at + 1; i < segsList.end(); ++i) rightGapDis += (*i)->length;
  }
  RouteNet* net = Net();
  // Roads are added until the view is covered; a dead end or a road without samples stops it.
  for (int n = 0; n < kMaxWalk && w * c > leftGapDis + dL / s; ++n) {
    // Looked up as a ride backwards, then negated again when added. At 301 units and c = 1/12 the
    // left needs 25.1 units: a rider 20 m into the road covers 10 of them, so a road is added.
    auto [id, dir] = GetPrevRoute(leftIndex, leftMostSeg->routeId, !leftMostSeg->direction);
    if (id <= 0 || !net || Samples(net->GetRouteById(id)) < 1) break;
    AddedLeftSeg(id, !dir);
    leftGapDis += leftMostSeg->length;
    --leftIndex;
  }
  for (int n = 0; n < kMaxWalk && w * (1 - c) > rightGapDis + dR / s; ++n) {
    auto [id, dir] = GetNextRoute(rightIndex, rightMostSeg->routeId, rightMostSeg->direction);
    if (id <= 0 || !net || Samples(net->GetRouteById(id)) < 1) break;
    AddedRightSeg(id, dir);
    rightGapDis += rightMostSeg->length;
    ++rightIndex;
  }
  LayoutSegments();
  // Puts the rider's point, dL / s + leftGapDis units into the content, exactly at w * c. A road
  // added on the left pushes the others right by its length, and the same length in leftGapDis
  // takes that back, so the view does not jump.
  content->SetAnchoredPosition({w * c - (dL / s + leftGapDis), 0});
  // The window is centred on the rider's height: at 100 m with hDis 30 it spans 70 to 130 m.
  maxElevation = e + hDis;
  minElevation = e - hDis;
  // The shader's offset is the window's ratio; a window whose top is at 0 m has none.
  const float offset = std::abs(e + hDis) > 1e-6f ? (e - hDis) / (e + hDis) : 0;
  for (ElevationMapSegment* seg : segsList) seg->Translate(offset, maxElevation, minElevation);
  if (needShowNearByUser) ShowNearByUser();
  if (spectator) UpdateGreenYPos();
}

// --- nearby riders
// --------------------------------------------------------------------------------

void ElevationMap::HideAllNearByIcon() {
  for (ElevationOthersIcon* icon : curShowIconList) {
    icon->gameObject()->SetActive(false);
    // Returned at the back and taken from the front, so the icon that has rested longest is used
    // next.
    iconList.push_back(icon);
  }
  curShowIconList.clear();
}

std::vector<ElevationMap::NearByData> ElevationMap::GetNearByUserByDis(float metres) const {
  std::vector<NearByData> out;
  MBike* f = Followed();
  auto* bm = BikeManager::manager;
  const proto::MsgUserPositionsMessage* list =
      nearbyList ? nearbyList() : (bm && bm->nearByDatas ? &*bm->nearByDatas : nullptr);
  if (!f || !list) return out;
  const proto::MsgUserPositionMessage* self = nullptr;
  for (const auto& p : list->positions())
    if (p.id() == f->bikeID) self = &p;
  // Without the followed rider's own entry there is nothing to measure against, so no one is
  // shown.
  if (!self) return out;
  for (const auto& p : list->positions()) {
    // Riders behind or level are skipped before the subtraction; unsigned, 900 - 1000 would wrap
    // to over four billion.
    if (p.id() == f->bikeID || p.totaldistance() <= self->totaldistance()) continue;
    uint32_t gap = p.totaldistance() - self->totaldistance();
    if (static_cast<float>(gap) <= metres) out.push_back({static_cast<int>(gap), p.id()});
  }
  return out;
}

// Example: at 900 m of a 1000 m road ridden forward, a gap of 150 uses up the 100 left and carries
// 50 over. If the next road is 400 m long and ridden backwards, the walk enters it at 400 and
// reads the height at 350. An unknown starting road gives 0.
float ElevationMap::GetRoadHeightByDisatance(int roadId, bool direction, float distance,
                                             float gap) const {
  RouteNet* net = Net();
  MBike* f = Followed();
  CatmullRomSpline* road = net ? net->GetRouteById(roadId) : nullptr;
  if (!road || !road->data) return 0;
  float d = distance;
  for (int n = 0; n < kMaxWalk; ++n) {
    float left = direction ? road->totalDistance() - d : d;
    // A gap that ends exactly at the road's end goes on to the start of the next road.
    if (gap < left) break;
    auto [id, dir] = f ? f->GetNextRoute(road->id, direction) : std::pair<int, bool>{0, true};
    CatmullRomSpline* next = net->GetRouteById(id);
    // A dead end or an empty road: the height where the known road ends.
    if (id <= 0 || !next || Samples(next) < 1)
      return road->ElevationAt(direction ? road->totalDistance() : 0);
    gap -= left;
    road = next;
    direction = dir;
    d = direction ? 0 : road->totalDistance();
  }
  return road->ElevationAt(direction ? d + gap : d - gap);
}

ElevationOthersIcon* ElevationMap::GetANearByIcon() {
  ElevationOthersIcon* icon = nullptr;
  if (!iconList.empty()) {
    icon = iconList.front();
    iconList.pop_front();
    icon->gameObject()->SetActive(true);
  } else {
    auto go = engine::GameObject::Create("NearbyIcon", gameObject());
    // Icons hang on the strip, not on the scrolled content, because they are placed relative to
    // the fixed marker.
    BottomLeft(go.get(), {0.5f, 0.5f})->sizeDelta = {7, 7};
    icon = go->AddComponent<ElevationOthersIcon>();
  }
  return icon;
}

void ElevationMap::AddNearbyUserToMap(const NearByData& data, float height) {
  bool known = false;
  if (knownUser) {
    known = knownUser(data.id);
  } else if (auto* gc = GameController::manager) {
    sync_messages::UserInfo u;
    known = gc->TryGetUser(data.id, u);
  }
  // Tested before an icon is taken, so an unknown rider does not use one up.
  if (!known) {
    engine::Log::Warning("没有找到用户 id :", data.id);
    return;
  }
  ElevationOthersIcon* icon = GetANearByIcon();
  icon->id = data.id;
  curShowIconList.push_back(icon);
  const float range = maxElevation - minElevation;
  // Same scale as the segments, so icons sit on the drawn line: 115 m in a window of 70 to 130 m
  // is 45 * 50 / 60 = 37.5 units up. An empty window puts them at half height.
  float y = range > 0 ? (height - minElevation) * viewHeight / range / ratio : viewHeight / 2;
  // A rider 100 m ahead stands 100 / 1.993 = 50.2 units right of the marker.
  float x = RectTransform::Of(arrow)->anchoredPosition().x +
            static_cast<float>(data.diff) / distanceScale;
  RectTransform::Of(icon->gameObject())->SetAnchoredPosition({x, y});
}

void ElevationMap::ShowNearByUser() {
  HideAllNearByIcon();
  MBike* f = Followed();
  const CatumRomTracker* t = f ? f->Tracker() : nullptr;
  if (!t || !t->route) return;
  // 500 m is 250.8 units; from the marker at 25.1 the farthest icon stands at 275.9, still inside
  // a strip of 301.
  for (const NearByData& n : GetNearByUserByDis(500))
    AddNearbyUserToMap(n,
                       GetRoadHeightByDisatance(t->route->id, f->Direction(), f->CurrentDistance(),
                                                static_cast<float>(n.diff)));
}

// Lifts the marker to the rider's height. As the window is centred on the rider, that is about
// half the strip, 25 of 50 units at ratio 1.
void ElevationMap::UpdateGreenYPos() {
  if (!isGreen || !arrow) return;
  MBike* f = Followed();
  if (!f) return;
  const float range = maxElevation - minElevation;
  float y = range > 0 ? (f->CurrentElevation() - minElevation) * viewHeight / range / ratio : 0;
  RectTransform::Of(arrow)->SetAnchoredPosition({RiderX(), y});
}

}  // namespace quorin
