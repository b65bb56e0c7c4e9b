/*
 * Draws the height profile of a race as a chart and places stops, climbs, axis labels and the
 * icons of other groups on it. Start launches BuildAll, which joins the height samples of the
 * race's roads into _elevationData and then lays out everything that depends on them. A sample's
 * index doubles as its distance along the race, and GetRatio converts that index into chart units
 * for all the markers. From then on Update moves the group icons at intervals, while a click on a
 * stop or climb sends a message through the hub that closes the open backgrounds.
 */
#include "spectator/OBElevation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/Scene.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Tweens.h"
#include "foundation/DialogKit.h"
#include "foundation/StringUtility.h"
#include "foundation/UtilColor.h"
#include "foundation/UtilText.h"
#include "net/session/NetworkController.h"
#include "ride/driver/BikeManager.h"
#include "ride/routes/CatmullRomSpline.h"
#include "ride/routes/RouteNet.h"
#include "shell/GameController.h"
#include "spectator/ObserverManager.h"
#include "spectator/RaceInformationUI.h"

namespace quorin {

namespace {

using DialogKit::MakeRect;
using DialogKit::MakeText;
using engine::ui::RectTransform;

constexpr int kHomeScene = 2;

void Show(engine::GameObject* go, bool on) { engine::SetActiveFast(go, on); }

int CurMatchType() { return GameController::manager ? static_cast<int>(GameController::manager->CurMatchType()) : 0; }

// The hook, when set, takes precedence over the engine's active scene. The result decides where
// GetRouteDataAsync looks for its roads.
int SceneIndex() {
  if (RaceInformationUI::hooks.sceneBuildIndex) return RaceInformationUI::hooks.sceneBuildIndex();
  return engine::SceneManager::ActiveScene().buildIndex();
}

std::string Fixed1(double v) {
  char b[48];
  std::snprintf(b, sizeof b, "%.1f", v);
  return b;
}

// A number as plain text: no trailing zeros ("6", "6.5").
std::string Plain(double v) {
  char b[48];
  std::snprintf(b, sizeof b, "%g", v);
  return b;
}

// With anchors and pivot in the parent's bottom left corner, an anchored position of {x, 0} puts
// the object's left edge x units from the parent's left edge. The marker and segment positions
// below rely on this.
engine::GameObject* BottomLeft(engine::GameObject* go) {
  auto* rt = RectTransform::Of(go);
  rt->anchorMin = rt->anchorMax = {0, 0};
  rt->pivot = {0, 0};
  return go;
}

}  // namespace

// --- pieces ---------------------------------------------------------------------------------

void ObElevationSegment::OnPaint(engine::render::Painter& p, engine::Rect box) {
  // The smaller of the two counts is used, so a dataLength larger than the array cannot read past
  // its end.
  const int n = std::min<int>(dataLength, static_cast<int>(dataArray.size()));
  if (n < 1 || box.width <= 0) return;
  if (bgColor.a > 0) p.FillRoundedRect(box, 0, bgColor);
  const float range = maxElevation - minElevation;
  // A flat profile has a range of 0 and would divide by zero below, so it gets its background but
  // no line.
  if (!(range > 0)) return;
  // About one point per unit of width is enough: 512 samples in a box 256 wide give 257 columns,
  // and column 128 picks sample 256. The minimum of 2 keeps columns - 1 above zero, so a single
  // sample becomes a level line.
  const int columns = std::max(2, std::min(n, static_cast<int>(box.width) + 1));
  std::vector<engine::Vector2> line;
  line.reserve(static_cast<size_t>(columns));
  for (int c = 0; c < columns; ++c) {
    const float f = static_cast<float>(c) / static_cast<float>(columns - 1);
    const int i = std::clamp(static_cast<int>(f * static_cast<float>(n - 1) + 0.5f), 0, n - 1);
    const float y = (dataArray[static_cast<size_t>(i)] - minElevation) / range / ratio * box.height;
    // The painter's y grows downwards here, so the height is subtracted from the bottom edge of
    // the box.
    line.push_back({box.x + f * box.width, box.y + box.height - y});
  }
  // The two bottom corners are added right one first, because the line ends at the right; the
  // other order would make the outline cross itself.
  std::vector<engine::Vector2> area = line;
  area.push_back({box.x + box.width, box.y + box.height});
  area.push_back({box.x, box.y + box.height});
  p.FillPolygon(area, {chartColor.r, chartColor.g, chartColor.b, 0.35f});
  p.Polyline(line, lineColor, 2);
}

void ObElevationOthersIcon::SetContent(uint32_t groupId, int64_t timeStamp, std::function<void()> callback) {
  // The crown belongs to group 1 and is only switched while in observer mode; otherwise it keeps
  // the state it had.
  auto* ob = ObserverManager::Existing();
  if (ob && ob->InObserverMode() && Crown) Show(Crown, groupId == 1);
  if (text) text->text = std::to_string(groupId);
  ElevationOthersIcon::SetContent(groupId, timeStamp, std::move(callback));
}

void ObElevationItem::OnClick() {
  // This has to be read before the message goes out, because the subscriber in OBElevation::Start
  // hides the background of every item, this one included. The routine then sets the opposite of
  // the remembered state two frames later, so a click on an open item leaves it closed and a click
  // on a closed one opens it after the others have been hidden.
  const bool wasShown = bg && bg->activeSelf();
  if (auto* gc = GameController::manager) gc->tinyMsgHub.Publish(OBElevationCilckMessage{});
  engine::StartRoutine(
      [](ObElevationItem* self, bool shown) -> engine::Task<void> {
        co_await engine::WaitFrames{2};
        if (self->bg) Show(self->bg, !shown);
      }(this, wasShown),
      gameObject()->Handle());
}

ScenicSpotItem* ScenicSpotItem::Build(engine::GameObject* parent) {
  auto* go = BottomLeft(MakeRect(parent, "ScenicSpotItem", {0, 0}, {90, 40}));
  auto* item = go->AddComponent<ScenicSpotItem>();
  item->bg = MakeRect(go, "bg", {45, 20}, {90, 40});
  item->bg->AddComponent<engine::ui::Image>()->color = {0, 0, 0, 0.7f};
  // The background starts hidden, so only the texts show until the first click.
  item->bg->SetActive(false);
  item->nameText = MakeText(go, "nameText", {45, 28}, {90, 16}, "", 11);
  item->climbText = MakeText(go, "climbText", {45, 12}, {90, 16}, "", 11);
  go->AddComponent<engine::ui::Image>()->color = {0, 0, 0, 0};
  item->button = go->AddComponent<engine::ui::Button>();
  item->button->onClick.AddListener([item] { item->OnClick(); });
  return item;
}

void ScenicSpotItem::SetContent(const RaceStopInfo& stop, float elevation) {
  nameText->text = StringUtility::TruncateWithOverflowEllipsis(stop.name, 10);
  climbText->text = Fixed1(elevation) + " m";
}

RoadSectionType* RoadSectionType::Build(engine::GameObject* parent) {
  auto* go = BottomLeft(MakeRect(parent, "RoadSectionType", {0, 0}, {110, 60}));
  auto* item = go->AddComponent<RoadSectionType>();
  item->bg = MakeRect(go, "bg", {55, 30}, {110, 60});
  item->bg->AddComponent<engine::ui::Image>()->color = {0, 0, 0, 0.7f};
  item->bg->SetActive(false);
  item->nameText = MakeText(go, "nameText", {55, 52}, {110, 14}, "", 11);
  item->distanceText = MakeText(go, "distanceText", {30, 38}, {60, 14}, "", 10);
  item->slopeText = MakeText(go, "slopeText", {85, 38}, {50, 14}, "", 10);
  item->climbText = MakeText(go, "climbText", {30, 24}, {60, 14}, "", 10);
  item->idText = MakeText(go, "idText", {85, 24}, {50, 14}, "", 10);
  item->onenameText = MakeText(go, "onenameText", {30, 10}, {60, 14}, "", 10);
  item->rankText = MakeText(go, "rankText", {85, 10}, {50, 14}, "", 10);
  go->AddComponent<engine::ui::Image>()->color = {0, 0, 0, 0};
  item->button = go->AddComponent<engine::ui::Button>();
  item->button->onClick.AddListener([item] { item->OnClick(); });
  return item;
}

void RoadSectionType::SetContent(const RaceClimbInfo& c) {
  nameText->text = StringUtility::TruncateWithOverflowEllipsis(c.name, 10);
  distanceText->text = Util::GetDistanceStr(static_cast<float>(c.distance));
  slopeText->text = Plain(c.slop) + "%";
  climbText->text = Plain(c.avg_ele) + " m";
  idText->text = c.slop_level;
  onenameText->text = c.slop_level;
  rankText->text = c.no;
}

// --- the view -------------------------------------------------------------------------------

OBElevation* OBElevation::Build(engine::GameObject* parent, engine::Vector2 size) {
  auto* go = MakeRect(parent, "OBElevation", {0, -40}, size);
  auto* v = go->AddComponent<OBElevation>();
  auto full = [&](const char* name) {
    auto* o = BottomLeft(MakeRect(go, name, {0, 0}, size));
    // BottomLeft has moved the anchors and pivot, so the position is set again to make the layer
    // cover the chart from its corner.
    RectTransform::Of(o)->SetAnchoredPosition({0, 0});
    return o;
  };
  v->elevationImageParent = full("elevationImageParent");
  v->selfIconParent = full("selfIconParent");
  v->othersIconParent = full("othersIconParent");
  v->scenicSpotParent = full("scenicSpotParent");
  v->roadSectionTypeParent = full("roadSectionTypeParent");
  v->selfIcon = MakeRect(go, "selfIcon", {0, 0}, {12, 12});
  v->selfIcon->SetActive(false);
  // This must match the height of 12 given to selfIcon above, since GetPosY subtracts half of it.
  v->selfIconHeight = 12;
  // The labels divide the height into three equal steps: a chart 90 high puts them at -45, -15, 15
  // and 45 around its centre. SetVerticalElevationTexts fills them in the same order, lowest
  // first.
  for (int i = 0; i < 4; ++i) {
    auto* label =
        MakeText(go, "elevationLabel" + std::to_string(i), {-size.x / 2 - 32, -size.y / 2 + size.y * i / 3.0f}, {60, 16}, "", 11);
    label->alignment = engine::ui::TextAnchor::MiddleRight;  // flush against the chart's left edge
    v->verticalElevationTexts.push_back(label);
  }
  v->horizontalDistanceParent = MakeRect(go, "horizontalDistanceParent", {0, -size.y / 2 - 14}, {size.x, 20});
  // One label is enough here; SetHorizontalDistanceTexts adds the rest and copies this one's font
  // size.
  v->horizontalDistanceTexts.push_back(MakeText(v->horizontalDistanceParent, "distanceLabel0", {-size.x / 2, 0}, {60, 16}, "", 11));
  return v;
}

void OBElevation::Start() {
  // A provider assigned before Start is kept. One must exist before BuildAll runs, as the getters
  // below use it without a check.
  if (!dataProvider) dataProvider = std::make_unique<RaceDataProvider>();
  if (auto* gc = GameController::manager)
    token_ = gc->tinyMsgHub.Subscribe<OBElevationCilckMessage>([this](const OBElevationCilckMessage&) {
      for (auto* s : scenicSpotItemList) Show(s->bg, false);
      for (auto* r : roadSectionTypeUsedList) Show(r->bg, false);
    });
  engine::StartRoutine(BuildAll(), gameObject()->Handle());
}

void OBElevation::OnDestroy() {
  // The subscription captured this view, so it has to end before the view is gone.
  if (auto* gc = GameController::manager) gc->tinyMsgHub.Unsubscribe(token_);
}

// The order matters: the samples come first, CreateElevationSegments then derives the lowest and
// highest elevation from them, and SetVerticalElevationTexts reads those two. If a road cannot be
// read the routine stops early, nothing is drawn and built stays false.
engine::Task<void> OBElevation::BuildAll() {
  co_await SetAllElevation();
  if (buildFailed) co_return;
  CreateElevationSegments();
  SetClimbPosition();
  SetTypePosition();
  SetVerticalElevationTexts();
  SetHorizontalDistanceTexts();
  built = true;
}

OBElevation::Lines OBElevation::GetLines() const {
  auto info = dataProvider->GetMatchInfo(CurMatchType());
  return {info->Lines(), info->Directions()};
}
float OBElevation::GetTotalDistance() const { return dataProvider->GetMatchInfo(CurMatchType())->Distance(); }
float OBElevation::GetStartDistance() const { return dataProvider->GetMatchInfo(CurMatchType())->StartDistance(); }
std::vector<RaceClimbInfo> OBElevation::GetRaceClimbInfos() const { return RaceDataProvider::ClimbInfos(CurMatchType()); }
std::vector<RaceStopInfo> OBElevation::GetRaceStopInfos() const { return RaceDataProvider::StopInfos(CurMatchType()); }

// In the home scene the road comes through RaceInformationUI and may take a while. In other scenes
// it is looked up in the route net of the running BikeManager, and a missing manager, net, road or
// data gives null.
engine::Task<std::shared_ptr<RouteData>> OBElevation::GetRouteDataAsync(int roadId) {
  if (SceneIndex() != kHomeScene) {
    BikeManager* bm = BikeManager::manager;
    CatmullRomSpline* road = bm && bm->routeNet ? bm->routeNet->GetRouteById(roadId) : nullptr;
    if (!road || !road->data) co_return nullptr;
    // This pointer shares ownership with an empty shared_ptr, so it tests as non-null but keeps
    // nothing alive. It may only be used while the road itself exists.
    co_return std::shared_ptr<RouteData>(std::shared_ptr<RouteData>{}, road->data.get());
  }
  std::shared_ptr<RaceDataProvider::IMatchInfo> info = dataProvider->GetMatchInfo(CurMatchType());
  std::shared_ptr<RouteData> data = co_await RaceInformationUI::GetRouteData(info, roadId);
  co_return data;
}

// Copies the samples in riding order, treating an index as a distance. With a length of 1000 and a
// need of 200, a later road ridden backward yields samples 999 down to 800, and a first road
// ridden forward from 300 yields 300 to 499. The fraction of need is dropped and both ends are
// limited to the samples present, so the piece can be shorter than asked for.
std::vector<float> OBElevation::GetElevationSegment(const std::vector<float>& samples, float length, bool forward,
                                                    float need, int r, float start) {
  const int count = static_cast<int>(samples.size());
  std::vector<float> out;
  if (count < 1) return out;
  int s;
  // Only the first road begins at the start distance; later ones are entered at whichever end the
  // direction gives.
  if (r > 0) s = forward ? 0 : static_cast<int>(length);
  else s = std::clamp(static_cast<int>(start), 0, count - 1);
  const int n = static_cast<int>(std::floor(need));
  engine::Log::Info("startDistance:", start, " needlength:", need, " routeTotalDist:", length, "routeIndex", r);
  if (forward) {
    const int end = std::min(s + n, count);
    for (int i = std::max(0, s); i < end; ++i) out.push_back(samples[static_cast<size_t>(i)]);
    engine::Log::Info("copyLength:", out.size(), " sampleCount:", count, " endIndex:", end, " startIndex", s, " isForward", forward);
  } else {
    const int from = std::max(s - n, 0);
    for (int i = std::min(s, count) - 1; i >= from; --i) out.push_back(samples[static_cast<size_t>(i)]);
    engine::Log::Info("copyLength:", out.size(), " sampleCount:", count, " endIndex:", from, " startIndex", s, " isForward", forward);
  }
  return out;
}

engine::Task<void> OBElevation::SetAllElevation() {
  _elevationData.clear();
  const Lines lines = GetLines();
  float remaining = GetTotalDistance();
  const float start = GetStartDistance();
  const size_t roads = std::min(lines.ids.size(), lines.directions.size());
  // The loop ends when the race distance is used up, even if more roads are listed.
  for (size_t r = 0; r < roads && remaining > 0; ++r) {
    std::shared_ptr<RouteData> road = co_await GetRouteDataAsync(lines.ids[r]);
    if (!road) {
      engine::Log::Error("[OB] the elevation view cannot read road ", lines.ids[r]);
      buildFailed = true;
      // A gap would shift the position of everything after it, so one unreadable road discards the
      // whole profile.
      _elevationData.clear();
      co_return;
    }
    const bool forward = lines.directions[r];
    const float length = road->totalDistance;
    float available = length;
    if (r == 0) {
      // The start is measured from the road's forward beginning in both directions. On a road of
      // 1000 with a start of 300, riding forward leaves 1000 - 300 = 700, while riding backward
      // gives c = 700 and leaves 300.
      const float c = forward ? std::clamp(start, 0.0f, length) : std::clamp(length - start, 0.0f, length);
      available = length - c;
    }
    const float need = std::min(available, remaining);
    std::vector<float> piece = GetElevationSegment(road->elevations, length, forward, need, static_cast<int>(r), start);
    _elevationData.insert(_elevationData.end(), piece.begin(), piece.end());
    remaining -= need;
  }
}

// Inactive children are skipped because CreateElevationSegments switches off the pieces of an
// earlier build without removing them.
std::vector<ObElevationSegment*> OBElevation::Segments() const {
  std::vector<ObElevationSegment*> out;
  for (auto& c : elevationImageParent->children())
    if (auto* s = c->GetComponent<ObElevationSegment>(); s && c->activeSelf()) out.push_back(s);
  return out;
}

// Samples per unit of chart width: 2000 samples on 400 units give 5, so sample 1000 stands at x =
// 200. The result is never zero, as an empty profile or a chart without width gives 1, and callers
// can divide by it.
float OBElevation::GetRatio() const {
  const float w = RectTransform::Of(elevationImageParent)->sizeDelta.x;
  const float q = w > 0 ? static_cast<float>(_elevationData.size()) / w : 0;
  return q > 0 ? q : 1;
}

void OBElevation::Measure() {
  const engine::Vector2 size = RectTransform::Of(selfIconParent)->sizeDelta;
  selfIconParentHeight = size.y;
  selfIconParentWidth = size.x;
  elevationRatio = GetRatio();
  // Both icon layers get the same size, so one position means the same point in each.
  RectTransform::Of(othersIconParent)->sizeDelta = size;
}

void OBElevation::CreateElevationSegments() {
  for (auto& c : elevationImageParent->children()) c->SetActive(false);
  if (_elevationData.empty()) return;
  const auto [lo, hi] = std::minmax_element(_elevationData.begin(), _elevationData.end());
  maxElevation = *hi;
  // The lower bound is set 40% of the height difference below the lowest sample, which keeps some
  // filled area under the deepest point. Heights from 100 to 200 give a minimum of 60 and a range
  // of 140.
  minElevation = *lo - 0.4f * (*hi - *lo);
  const int total = static_cast<int>(_elevationData.size());
  // With pieces of 512, a profile of 1200 samples gives k = 2 and pieces of 512, 512 and 176. On a
  // chart 600 wide the ratio is 2, so they start at 0, 256 and 512 and together fill the width.
  const int k = total / ELEVATION_SEGMENT_WIDTH;
  const float ratio = GetRatio();
  const float parentWidth = RectTransform::Of(elevationImageParent)->sizeDelta.x;
  const float height = RectTransform::Of(elevationImageParent)->sizeDelta.y;
  for (int i = 0; i <= k; ++i) {
    const int from = i * ELEVATION_SEGMENT_WIDTH;
    const int count = i < k ? ELEVATION_SEGMENT_WIDTH : total - k * ELEVATION_SEGMENT_WIDTH;
    if (count <= 0) continue;  // a profile of a multiple of 512 samples has no empty last piece
    auto* go = BottomLeft(MakeRect(elevationImageParent, "elevationImage" + std::to_string(i), {0, 0}, {1, height}));
    auto* seg = go->AddComponent<ObElevationSegment>();
    seg->dataLength = count;
    seg->dataArray.assign(_elevationData.begin() + from, _elevationData.begin() + from + count);
    seg->ratio = ELEVATION_RATIO;
    seg->lineColor = seg->chartColor = Util::GetColorFromString("#9ACC2A");
    seg->minElevation = minElevation;
    seg->maxElevation = maxElevation;
    float width = static_cast<float>(count) / ratio;
    if (k == 0 && parentWidth > static_cast<float>(count)) width = parentWidth;
    auto* rt = RectTransform::Of(go);
    rt->sizeDelta = {width, height};
    rt->SetAnchoredPosition({static_cast<float>(from) / ratio, 0});
  }
  // GetPosY needs the layer height stored here, so this must run before any icon is placed.
  Measure();
  // In BuildAll the stop layer and then the climb layer are moved to the end after this, so the
  // final sibling order is own icon, stops, climbs.
  selfIcon->SetSiblingIndex(static_cast<int>(gameObject()->children().size()) - 1);
}

// Uses the same share of the range as ObElevationSegment::OnPaint, so a height of 130 between 60
// and 200 lies halfway up before ELEVATION_Y_RATIO is applied. That divisor is separate from the
// ELEVATION_RATIO given to the segments, so a change to either scale must be checked against the
// other. An index outside the profile takes the nearest end.
float OBElevation::GetPosY(float index, bool isSelf) const {
  if (_elevationData.empty()) return 0;
  const int i = std::clamp(static_cast<int>(index), 0, static_cast<int>(_elevationData.size()) - 1);
  const float range = maxElevation - minElevation;
  const float h = isSelf ? selfIconHeight : otherIconHight;
  if (!(range > 0)) return ELEVATION_Y_OFFSET - h / 2;
  return ELEVATION_Y_OFFSET + selfIconParentHeight * (_elevationData[static_cast<size_t>(i)] - minElevation) / range /
                                  ELEVATION_Y_RATIO -
         h / 2;
}

// Places the race's stops; the climbs are handled by SetTypePosition. Items already in the layer
// are reused in order and new ones are built only when there are more stops than items.
void OBElevation::SetClimbPosition() {
  scenicSpotParent->SetSiblingIndex(static_cast<int>(gameObject()->children().size()) - 1);
  scenicSpotItemList.clear();
  if (_elevationData.empty()) return;
  std::vector<ScenicSpotItem*> items;
  for (auto& c : scenicSpotParent->children())
    if (auto* it = c->GetComponent<ScenicSpotItem>()) items.push_back(it);
  const auto stops = GetRaceStopInfos();
  const int last = static_cast<int>(_elevationData.size()) - 1;
  for (size_t i = 0; i < stops.size(); ++i) {
    if (i >= items.size()) items.push_back(ScenicSpotItem::Build(scenicSpotParent));
    ScenicSpotItem* item = items[i];
    Show(item->gameObject(), true);
    // The stop's position serves as a sample index, so it is limited to the profile before its
    // elevation is read. A stop beyond the end appears at the last sample.
    const int p = std::clamp(stops[i].position, 0, last);
    item->SetContent(stops[i], _elevationData[static_cast<size_t>(p)]);
    RectTransform::Of(item->gameObject())->SetAnchoredPosition({static_cast<float>(p) / GetRatio(), 0});
    scenicSpotItemList.push_back(item);
  }
}

void OBElevation::SetTypePosition() {
  roadSectionTypeParent->SetSiblingIndex(static_cast<int>(gameObject()->children().size()) - 1);
  roadSectionTypeUsedList.clear();
  if (_elevationData.empty()) return;
  std::vector<RoadSectionType*> items;
  for (auto& c : roadSectionTypeParent->children())
    if (auto* it = c->GetComponent<RoadSectionType>()) items.push_back(it);
  const auto climbs = GetRaceClimbInfos();
  const float last = static_cast<float>(_elevationData.size() - 1);
  for (size_t i = 0; i < climbs.size(); ++i) {
    if (i >= items.size()) items.push_back(RoadSectionType::Build(roadSectionTypeParent));
    RoadSectionType* item = items[i];
    Show(item->gameObject(), true);
    item->SetContent(climbs[i]);
    // Here the position stays a float and is not rounded to a sample: 1250.5 at a ratio of 5 gives
    // x = 250.1.
    const float x = std::clamp(climbs[i].position, 0.0f, last) / GetRatio();
    RectTransform::Of(item->gameObject())->SetAnchoredPosition({x, 0});
    roadSectionTypeUsedList.push_back(item);
  }
}

void OBElevation::SetVerticalElevationTexts() {
  const float H = RectTransform::Of(selfIconParent)->sizeDelta.y;
  selfIconParentHeight = H;
  const size_t n = verticalElevationTexts.size();
  if (n == 0 || H <= 0) return;
  // The bottom label sits slightly above the lowered minimum. For 60 to 200 and a height of 105, m
  // is 60 + 0.105 * 140 / 105 = 60.14, and four labels read 60.1, 106.8, 153.4 and 200.0. With a
  // single label only m is shown, which avoids dividing by n - 1 = 0.
  const float m = minElevation + 1.05f * 0.1f * (maxElevation - minElevation) / H;
  for (size_t i = 0; i < n; ++i) {
    const float v = n > 1 ? m + (maxElevation - m) * static_cast<float>(i) / static_cast<float>(n - 1) : m;
    verticalElevationTexts[i]->text = Fixed1(v) + " m";  // each height with its unit, as the distances below
  }
}

void OBElevation::SetHorizontalDistanceTexts() {
  const float T = GetTotalDistance();
  if (horizontalDistanceTexts.empty()) {
    engine::Log::Error("[OB] the elevation view has no distance labels");
    return;
  }
  // This is the label's own pointer and not a reference into the vector, so it stays valid when
  // push_back moves the vector's storage.
  engine::ui::Text* first = horizontalDistanceTexts.front();
  const float width = RectTransform::Of(horizontalDistanceParent)->sizeDelta.x;
  while (horizontalDistanceTexts.size() < 6)
    horizontalDistanceTexts.push_back(MakeText(horizontalDistanceParent,
                                               "distanceLabel" + std::to_string(horizontalDistanceTexts.size()),
                                               {0, 0}, {60, 16}, "", first->fontSize));
  if (horizontalDistanceTexts.size() > 5)
    engine::Log::Info("horizontalDistanceTexts.Count", horizontalDistanceTexts.size(), "count", 6);
  const size_t n = horizontalDistanceTexts.size();
  // At least six labels exist by now, so n - 1 is never zero. For a race of 10000 on a width of
  // 500 they stand for 0, 2000 and so on up to 10000, at x from -250 to 250 in steps of 100.
  for (size_t i = 0; i < n; ++i) {
    engine::ui::Text* t = horizontalDistanceTexts[i];
    t->text = Util::GetDistanceStr(T / static_cast<float>(n - 1) * static_cast<float>(i));
    RectTransform::Of(t->gameObject())
        ->SetAnchoredPosition({-width / 2 + width * static_cast<float>(i) / static_cast<float>(n - 1), 0});
    Show(t->gameObject(), true);
  }
}

// A retired icon goes back only to the group whose id it carries; any other group gets a new one.
ObElevationOthersIcon* OBElevation::CreateOtherIcon(int32_t groupId) {
  ObElevationOthersIcon* icon = nullptr;
  for (auto it = othersIconUnusedList.begin(); it != othersIconUnusedList.end(); ++it)
    if (static_cast<int32_t>((*it)->id) == groupId) {
      icon = *it;
      othersIconUnusedList.erase(it);
      break;
    }
  if (!icon) {
    auto* go = MakeRect(othersIconParent, "ObElevationOthersIcon", {0, 0}, {16, otherIconHight});
    auto* rt = RectTransform::Of(go);
    // Positions are measured from the layer's bottom left corner, as UpdateOthersIcon computes
    // them.
    rt->anchorMin = rt->anchorMax = {0, 0};
    icon = go->AddComponent<ObElevationOthersIcon>();
    icon->text = MakeText(go, "text", {0, 0}, {16, 16}, "", 10);
    icon->text->color = {0.06f, 0.07f, 0.1f, 1};  // dark on the light marker
    auto* crown = DialogKit::MakeImage(go, "Crown", {0, 12}, {12, 8});
    crown->sprite = "Icon/Crown";
    icon->Crown = crown->gameObject();
  }
  Show(icon->gameObject(), true);
  othersIconUsedList.push_back(icon);
  return icon;
}

void OBElevation::UpdateOthersIcon(float elapsed) {
  auto* ob = ObserverManager::Existing();
  if (!ob || !ob->observerGroupData().groups) return;
  const int64_t now = ElevationOthersIcon::Now();
  const float samples = static_cast<float>(_elevationData.size());
  for (const GroupData& g : *ob->observerGroupData().groups) {
    ObElevationOthersIcon* icon = nullptr;
    for (auto* i : othersIconUsedList)
      if (static_cast<int32_t>(i->id) == g.groupId) icon = i;
    bool fresh = false;
    if (!icon) {
      icon = CreateOtherIcon(g.groupId);
      fresh = true;
    }
    // The callback retires the icon: it is hidden and moved from the used to the unused list,
    // where CreateOtherIcon can find it again. The search before push_back keeps a repeated call
    // from listing it twice.
    icon->SetContent(static_cast<uint32_t>(g.groupId), now, [this, icon] {
      Show(icon->gameObject(), false);
      std::erase(othersIconUsedList, icon);
      if (std::find(othersIconUnusedList.begin(), othersIconUnusedList.end(), icon) == othersIconUnusedList.end())
        othersIconUnusedList.push_back(icon);
    });
    if (icon->gameObject()->parent() != othersIconParent) icon->gameObject()->SetParent(othersIconParent);
    const float front = static_cast<float>(g.frontDistance);
    // The front distance is used as a sample index. Beyond the profile x stops at the right end,
    // and GetPosY takes the last sample's height.
    const engine::Vector2 target{std::min(samples, front) / GetRatio(), GetPosY(front, false)};
    auto* rt = RectTransform::Of(icon->gameObject());
    const engine::Vector2 at = rt->anchoredPosition();
    const float dx = target.x - at.x, dy = target.y - at.y;
    // A new icon, or one more than 5 units from its target, jumps there at once. Smaller moves
    // glide: dx = 3 and dy = 4 make exactly 5, so that icon still glides. The glide lasts 0.01 s
    // less than the time since the last pass, so at a steady pace it ends just before the next
    // one.
    if (fresh || std::sqrt(dx * dx + dy * dy) > 5) rt->SetAnchoredPosition(target);
    else if (auto t = engine::ui::MoveTo(rt, target, std::max(0.0, static_cast<double>(elapsed) - 0.01)))
      t->SetEase(engine::ui::Ease::Linear);
  }
}

void OBElevation::Update() {
  timer += static_cast<float>(engine::Time::deltaTime());
  // Without a BikeManager the timer keeps growing, so the first pass comes as soon as there is
  // one. The real time passed is handed on, not the nominal interval, because it sets the length
  // of the glide.
  if (timer > updateInterval && BikeManager::manager) {
    const float elapsed = timer;
    timer = 0;
    UpdateOthersIcon(elapsed);
  }
}

}  // namespace quorin
