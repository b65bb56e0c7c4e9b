/*
 * Start decides whether the view shows at all, resamples the route and builds the chunks, and
 * Update measures the layout two frames later. After that, roughly once a second, Update places
 * the followed rider's icon, scrolls the content and then moves the other racers' icons relative
 * to that icon. Horizontal positions are in content units, converted from route distance by
 * elevationRatio. Vertical positions use the same min, max and ratio as the painted chunks, so
 * icons and profile line up. Icons of other racers move between a used and an unused list and are
 * found again by racer id.
 */
#include "ride/hud/map/CompetitionElevation.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "shell/GameController.h"

namespace quorin {

namespace {
using engine::Vector2;
using engine::ui::RectTransform;

RectTransform* BottomLeft(engine::GameObject* go, Vector2 pivot = {0, 0}) {
  auto* rt = RectTransform::Of(go);
  rt->anchorMin = rt->anchorMax = {0, 0};
  rt->pivot = pivot;
  return rt;
}
}  // namespace

// Expects dataArray to hold at least dataLength values, which Start ensures by setting both from
// the same range. An empty chunk, a box without width or a range that isn't positive draws
// nothing.
void CompetitionChunk::OnPaint(engine::render::Painter& p, engine::Rect box) {
  if (dataLength < 1 || box.width <= 0) return;
  const float range = maxElevation - minElevation;
  if (!(range > 0)) return;
  std::vector<Vector2> line;
  line.reserve(static_cast<size_t>(dataLength) + 2);
  for (int i = 0; i < dataLength; ++i) {
    // The first and last values land on the box edges. A single value goes to the middle, which
    // also avoids dividing by dataLength - 1 = 0.
    float x =
        box.x +
        (dataLength == 1 ? 0.5f : static_cast<float>(i) / static_cast<float>(dataLength - 1)) *
            box.width;
    float y = (dataArray[static_cast<size_t>(i)] - minElevation) / range / ratio * box.height;
    line.push_back({x, box.y + box.height - y});
  }
  std::vector<Vector2> area = line;
  // Two bottom corners, right then left, close the line into an area. Box y grows downwards, hence
  // the subtraction from the bottom edge above.
  area.push_back({box.x + box.width, box.y + box.height});
  area.push_back({box.x, box.y + box.height});
  p.FillPolygon(area, chartColor);
  p.Polyline(line, lineColor, 1.5f);
}

CompetitionElevation* CompetitionElevation::Create(engine::GameObject* panel, Vector2 size,
                                                   float content) {
  auto go = engine::GameObject::Create("CompetitionElevation", panel);
  RectTransform::Of(go.get())->sizeDelta = size;
  go->AddComponent<engine::ui::RectMask2D>();
  auto inner = engine::GameObject::Create("Content", go.get());
  // The content sits inside the masked view and is what scrolls, carrying the chunks and the own
  // icon with it. OthersIcons is its sibling, so Update has to copy the scroll position to it.
  BottomLeft(inner.get())->sizeDelta = {content, size.y};
  auto others = engine::GameObject::Create("OthersIcons", go.get());
  BottomLeft(others.get())->sizeDelta = {content, size.y};
  auto self = engine::GameObject::Create("SelfIcon", inner.get());
  BottomLeft(self.get(), {0.5f, 0})->sizeDelta = {10, 10};
  self->AddComponent<ElevationMarker>();
  auto* view = go->AddComponent<CompetitionElevation>();
  view->selfIconParent = inner.get();
  view->selfIcon = self.get();
  view->othersIconParent = others.get();
  view->contentWidth = content;
  return view;
}

// Always yields a route: without a route function, or when it returns null, the shared instance is
// used.
CompRouteDataMan& CompetitionElevation::Route() const {
  CompRouteDataMan* r = route ? route() : nullptr;
  return r ? *r : CompRouteDataMan::Instance();
}

void CompetitionElevation::NormalizeElevation() {
  const CompRouteDataMan& r = Route();
  normalizedElevation.clear();
  if (r.distances.empty() || r.elevations.empty()) return;
  // The shorter of the two lists sets the limit, so an index up to last is valid in both.
  const size_t last = std::min(r.distances.size(), r.elevations.size()) - 1;
  const float total = r.distances[last];
  const int count = static_cast<int>(contentWidth);
  if (count < 1) return;
  intervalOfElevation = total / static_cast<float>(count);
  // i is kept between rounds because t only grows, so the whole resampling is one pass over the
  // route.
  size_t i = 0;
  for (int j = 0; j < count; ++j) {
    float t = intervalOfElevation * static_cast<float>(j);
    while (i < last && r.distances[i] < t) ++i;
    float v;
    if (i < last) {
      if (i == 0) {
        v = r.elevations[0];
      } else {
        // Here d0 < t <= d1, so f lies between 0 and 1. With samples at 0, 10 and 20 and
        // elevations 5, 7 and 6, t = 5 gives f = 0.5 and the value 6.
        float d0 = r.distances[i - 1], d1 = r.distances[i];
        float f = d1 == d0 ? 1 : (t - d0) / (d1 - d0);
        v = r.elevations[i - 1] + (r.elevations[i] - r.elevations[i - 1]) * f;
      }
    } else {
      v = r.elevations[last];
    }
    normalizedElevation.push_back(v);
  }
}

void CompetitionElevation::Start() {
  bool race = competition ? competition()
                          : (GameController::manager &&
                             GameController::manager->CurMatchType() == MatchType::Competition &&
                             !(BikeManager::manager && BikeManager::manager->context.spectator));
  // Runs before the visibility check because that check also asks whether there are any values.
  NormalizeElevation();
  // Outside races, and for a route without samples, the view stays hidden.
  if (!race || normalizedElevation.empty()) {
    hidden = true;
    gameObject()->SetActive(false);
    return;
  }
  auto [lo, hi] = std::minmax_element(normalizedElevation.begin(), normalizedElevation.end());
  max = *hi;
  min = *lo;
  if (max - min < 1e-3f) {  // a flat route: a window of 1 m around it
    max += 0.5f;
    min -= 0.5f;
  }
  // Leaves room below the profile. A route between 100 and 200 gets the window 60 to 200, so its
  // lowest point lies 40 / 140, about 29 %, up that window. For a flat route the widening above
  // keeps the range positive, without which nothing would be drawn.
  min = min - 0.4f * (max - min);
  const size_t n = normalizedElevation.size();
  const size_t k = n / elevationWidth;
  // Full chunks, then the rest; an exact multiple of 512 leaves no empty chunk behind.
  const size_t count = n % elevationWidth == 0 ? k : k + 1;
  // Chunks lie side by side, one unit per value. 1300 values give chunks of 512, 512 and 276 at x
  // = 0, 512 and 1024.
  float x = 0;
  for (size_t c = 0; c < count; ++c) {
    auto go = engine::GameObject::Create("Chunk" + std::to_string(c), selfIconParent);
    auto* chunk = go->AddComponent<CompetitionChunk>();
    size_t from = c * elevationWidth, to = std::min(n, from + elevationWidth);
    chunk->dataArray.assign(normalizedElevation.begin() + static_cast<long>(from),
                            normalizedElevation.begin() + static_cast<long>(to));
    chunk->dataLength = static_cast<int>(to - from);
    chunk->ratio = ratio;
    chunk->minElevation = min;
    chunk->maxElevation = max;
    auto* rt = BottomLeft(go.get());
    rt->sizeDelta = {static_cast<float>(chunk->dataLength),
                     RectTransform::Of(gameObject())->sizeDelta.y};
    rt->SetAnchoredPosition({x, 0});
    x += static_cast<float>(chunk->dataLength);
    chunks.push_back(chunk);
  }
  // Update counts this down, so Measure runs in the second Update after this point. The initial -1
  // means that no measurement is pending.
  framesToMeasure = 2;
  // The own icon was created before the chunks, so it is moved behind them in the child order to
  // be drawn on top.
  selfIcon->SetSiblingIndex(selfIconParent->ChildCount() - 1);
}

// Takes the sizes the position methods depend on. Until measured is set here, Update neither moves
// icons nor runs its timer.
void CompetitionElevation::Measure() {
  uiWidth = RectTransform::Of(gameObject())->sizeDelta.x;
  Vector2 s = RectTransform::Of(selfIconParent)->sizeDelta;
  width = s.x;
  height = s.y;
  elevationRatio = GetRatio();
  RectTransform::Of(othersIconParent)->sizeDelta = {width, height};
  selfHeight = RectTransform::Of(selfIcon)->sizeDelta.y;
  otherHight = 7;
  measured = true;
}

// Route distance per content unit: 10240 over a width of 2048 gives 5. The result is used as a
// divisor, so an empty route or missing width gives 1 and not 0.
float CompetitionElevation::GetRatio() const {
  const CompRouteDataMan& r = Route();
  float w = RectTransform::Of(selfIconParent)->sizeDelta.x;
  float q = r.distances.empty() || w <= 0 ? 0 : r.distances.back() / w;
  return q > 0 ? q : 1;
}

// Applies the chunk's own scaling, then subtracts half the icon height because the icon's pivot is
// at its bottom. With height 80, window 60 to 200 and ratio 0.9, elevation 100 gives 25.4, and a
// 10 high icon sits at 20.4. A sample index out of range gives 0.
float CompetitionElevation::GetPosY(int p, bool own) const {
  const CompRouteDataMan& r = Route();
  if (p < 0 || p >= static_cast<int>(r.elevations.size()) || !(max > min)) return 0;
  return height * (r.elevations[static_cast<size_t>(p)] - min) / (max - min) / ratio -
         0.5f * (own ? selfHeight : otherHight);
}

// Writes id only when it returns true. A set followedId decides alone, even when it has no rider
// to name.
bool CompetitionElevation::Followed(uint32_t* id) const {
  if (followedId) {
    std::optional<uint32_t> f = followedId();
    if (f) *id = *f;
    return f.has_value();
  }
  auto* bm = BikeManager::manager;
  if (!bm || !bm->FocusBike()) return false;
  *id = bm->FocusBike()->bikeID;
  return true;
}

float CompetitionElevation::ScrollX() const {
  return RectTransform::Of(selfIconParent)->anchoredPosition().x;
}

void CompetitionElevation::Update() {
  if (hidden) return;
  if (framesToMeasure > 0 && --framesToMeasure == 0) Measure();
  if (!measured) return;
  timer += static_cast<float>(engine::Time::deltaTime());
  if (timer <= updateTime) return;
  const CompRouteDataMan& r = Route();
  uint32_t me = 0;
  const bool hasMe = Followed(&me);
  std::optional<int> p = hasMe && curPosIndex ? curPosIndex(me) : std::nullopt;
  // A followed rider without an entry keeps the icon and the scroll where they are.
  if (p) {
    if (*p < 0 || *p >= static_cast<int>(r.elevations.size())) {
      engine::Log::Warning(*p, " ", me);
    } else {
      auto* icon = RectTransform::Of(selfIcon);
      // Must come before UpdateOthersIcon, which measures the other racers from this icon's x.
      float x = r.GetDistance(*p, elevationRatio);
      icon->SetAnchoredPosition({x, GetPosY(*p, true)});
      float end = r.GetDistance(static_cast<int>(r.distances.size()), elevationRatio);
      auto* content = RectTransform::Of(selfIconParent);
      // Keeps the rider in the middle while more than half a view lies on either side. With a view
      // of 600 and an end of 2048, x = 100 scrolls to 0, x = 1000 to -700 and x = 1900 to -1448.
      // The max keeps a route shorter than the view at 0.
      if (x > uiWidth / 2 && uiWidth / 2 < end - x)
        content->SetAnchoredPosition({-(x - uiWidth / 2), 0});
      else if (uiWidth / 2 >= end - x)
        content->SetAnchoredPosition({-std::max(0.0f, end - uiWidth), 0});  // held at the end
      else
        content->SetAnchoredPosition({0, 0});  // held at the start
    }
  }
  RectTransform::Of(othersIconParent)
      ->SetAnchoredPosition(RectTransform::Of(selfIconParent)->anchoredPosition());
  // Passes the time really elapsed since the last update as the glide duration, so the reset has
  // to follow this call.
  UpdateOthersIcon(timer);
  timer = 0;
}

// The ride's own list is used only when no nearbyList function is set. A null from that function
// means no list.
const proto::MsgUserPositionMessage* CompetitionElevation::GetFocusNearByMsg(uint32_t id) const {
  const proto::MsgUserPositionsMessage* list = nearbyList ? nearbyList() : nullptr;
  if (!list && !nearbyList)
    if (auto* bm = BikeManager::manager; bm && bm->nearByDatas) list = &*bm->nearByDatas;
  if (!list) return nullptr;
  for (const auto& e : list->positions())
    if (e.id() == id) return &e;
  return nullptr;
}

// Searches the icons in use only. A retired icon counts as missing, so a returning racer is
// treated as new.
ElevationOthersIcon* CompetitionElevation::GetOthersIcon(uint32_t id) const {
  for (ElevationOthersIcon* i : othersIconUsedList)
    if (i->id == id) return i;
  return nullptr;
}

ElevationOthersIcon* CompetitionElevation::CreateOtherIcon(uint32_t id) {
  ElevationOthersIcon* icon = nullptr;
  // A retired icon is reused only for the racer it was made for, so its id stays valid.
  auto it = std::find_if(othersIconUnusedList.begin(), othersIconUnusedList.end(),
                         [id](ElevationOthersIcon* i) { return i->id == id; });
  if (it != othersIconUnusedList.end()) {
    icon = *it;
    othersIconUnusedList.erase(it);
    icon->gameObject()->SetActive(true);
  } else {
    // A child of the content, because its x is computed from the own icon's x and has to share
    // those coordinates.
    auto go = engine::GameObject::Create("OthersIcon", selfIconParent);
    BottomLeft(go.get(), {0.5f, 0})->sizeDelta = {7, 7};
    icon = go->AddComponent<ElevationOthersIcon>();
    icon->id = id;
  }
  othersIconUsedList.push_back(icon);
  return icon;
}

void CompetitionElevation::UpdateOthersIcon(float seconds) {
  uint32_t me = 0;
  // The followed rider's own entry in the list is the reference for all distances below. Without
  // it nobody is moved.
  const proto::MsgUserPositionMessage* self = Followed(&me) ? GetFocusNearByMsg(me) : nullptr;
  const proto::MsgUserPositionsMessage* list = nearbyList ? nearbyList() : nullptr;
  if (!list && !nearbyList)
    if (auto* bm = BikeManager::manager; bm && bm->nearByDatas) list = &*bm->nearByDatas;
  if (!self || !list || !curPosIndex) return;
  const CompRouteDataMan& r = Route();
  const float ownX = RectTransform::Of(selfIcon)->anchoredPosition().x;
  for (const auto& e : list->positions()) {
    if (e.id() == me) continue;
    std::optional<int> p = curPosIndex(e.id());
    if (!p) continue;
    bool isNew = false;
    ElevationOthersIcon* icon = GetOthersIcon(e.id());
    if (!icon) {
      icon = CreateOtherIcon(e.id());
      isNew = true;
    }
    // Refreshed for each listed racer with a sample entry. The callback retires the icon: it hides
    // it and moves it from the used to the unused list, and the search there prevents a double
    // entry.
    icon->SetContent(e.id(), ElevationOthersIcon::Now(), [this, icon] {
      icon->gameObject()->SetActive(false);
      std::erase(othersIconUsedList, icon);
      if (std::find(othersIconUnusedList.begin(), othersIconUnusedList.end(), icon) ==
          othersIconUnusedList.end())
        othersIconUnusedList.push_back(icon);
    });
    if (*p < 0 || *p >= static_cast<int>(r.elevations.size())) {
      engine::Log::Warning(*p, " ", e.id());
      continue;
    }
    // Places a racer by the difference in total distance. Someone 500 ahead at 5 per unit stands
    // 100 units to the right of the own icon.
    float x =
        ownX + (static_cast<float>(e.totaldistance()) - static_cast<float>(self->totaldistance())) /
                   elevationRatio;
    Vector2 to{x, GetPosY(*p, false)};
    auto* rt = RectTransform::Of(icon->gameObject());
    // A new or returning icon jumps to its place, since gliding would start from a default or
    // outdated position.
    if (isNew) {
      rt->SetAnchoredPosition(to);
    } else {
      auto t = engine::ui::Tween::To([rt] { return rt->anchoredPosition(); },
                                     [rt](Vector2 v) { rt->SetAnchoredPosition(v); }, to, seconds);
      // Linear easing keeps the speed even within a glide. The link ties the tween to the icon
      // object, whose transform both lambdas hold.
      t->SetEase(engine::ui::Ease::Linear)->SetLink(icon->gameObject());
    }
  }
}

}  // namespace quorin
