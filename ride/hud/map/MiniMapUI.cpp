/*
 * Slides a masked map picture under the rider and keeps the rider's arrow, the other riders' dots,
 * the explore start marks and the stage line on it. Choosing a view copies one calibration into
 * currentMapData, and each world point is then turned into picture or icon-layer units by
 * straight-line scaling. Marks and the stage line keep their world points, so a change of view can
 * place them again. Per frame only the picture and the arrow are moved here, while reports and
 * bike messages from the hub create or update pooled dots. The painters at the end read the same
 * calibration, so roads, line and icons line up.
 */
#include "ride/hud/map/MiniMapUI.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "net/session/SessionRide.h"
#include "ride/bike/FixRouteControl.h"
#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "ride/hud/map/PoolManager.h"
#include "ride/routes/CatmullRomSpline.h"
#include "ride/routes/RouteNet.h"
#include "shell/GameController.h"
#include "shell/SceneFlow.h"

namespace quorin {

namespace {
using engine::Vector2;
using engine::Vector3;
constexpr float kPi = 3.14159265358979f;

// Fills one calibration by position, so the argument order matters. The fields ending in 1 are not
// set here and keep their defaults.
MiniMapData Make(MiniMapType t, Vector3 pMin, Vector3 pMax, Vector2 mMin, Vector2 mMax,
                 Vector2 iMin, Vector2 iMax, Vector2 iconSize, Vector2 mapSize) {
  MiniMapData d;
  d.mapType = t;
  d.playerMinPos = pMin;
  d.playerMaxPos = pMax;
  d.miniMapMinPos = mMin;
  d.miniMapMaxPos = mMax;
  d.playerIconMinPos = iMin;
  d.playerIconMaxPos = iMax;
  d.playerIconSize = iconSize;
  d.miniMapSize = mapSize;
  return d;
}

// The heading (degrees about the vertical axis, 0 along +z, 90 along +x) of a rotation.
float HeadingOf(const engine::Quaternion& q) {
  Vector3 f = q * Vector3::Forward();
  return std::atan2(f.x, f.z) * 180.0f / kPi;
}
}  // namespace

// Min and Max are paired reference points, not sorted bounds: the first entry has world z 1259 as
// its Min and 331.7 as its Max. Only the pairing of world, picture and icon points has to hold.
// Entries are looked up by mapType, but GetBasePlayerIconSize reads the first two by index, so a
// default view and then a zoomed view must stay at the front.
const std::vector<MiniMapData>& MiniMapUI::mapConfigs() {
  using T = MiniMapType;
  static const std::vector<MiniMapData> configs = {
      Make(T::teleixiyaDefault, {-203.5f, 191.6f, 1259}, {1740.8f, 489.9f, 331.7f},
           {-338.6f, 570.5f}, {574.4f, 134.4f}, {1388.8f, -1640.2f}, {475.6f, -1204.765f}, {19, 19},
           {2100, 2100}),
      Make(T::teleixiyZoomed, {1740.8f, 489.9f, 331.7f}, {-580.3f, 195.4f, 1144.9f},
           {191.7f, 31.5f}, {-171.5f, 158}, {158.2167f, -401.4483f}, {521.5f, -528}, {15, 15},
           {700, 700}),
      Make(T::oldDefalut, {-8801.3f, 104, -6187.8f}, {-11996.3f, 107, -9376.4f}, {-729, -1506},
           {593.9f, -182.365f}, {3578, -1363.365f}, {2256.3f, -2687.4f}, {19, 19}, {5700, 5700}),
      Make(T::oldZoomed, {-8801.3f, 104, -6187.8f}, {-11996.3f, 107, -9376.4f}, {-242, -515.365f},
           {197.4f, -73.9f}, {1192, -455}, {752.6f, -896.465f}, {15, 15}, {1900, 1900}),
      Make(T::nksDefalut, {878, 14.3f, -689.6f}, {2119.5f, 374.4f, -2370.2f}, {-201, 405.635f},
           {370, -490}, {1251, -1478}, {679, -580.365f}, {19, 19}, {2100, 2100}),
      Make(T::nksZoomed, {878, 14.3f, -689.6f}, {2119.5f, 374.4f, -2370.2f}, {-166, 175},
           {101, -119}, {515.0053f, -545.379f}, {249, -250.44f}, {15, 15}, {700, 700}),
  };
  return configs;
}

// --- converter
// ------------------------------------------------------------------------------------

void MapCoordinateConverter::Init(const ConversionConfig& miniMap,
                                  const ConversionConfig& playerIcon) {
  miniMapConfig = miniMap;
  playerIconConfig = playerIcon;
  init = true;
}

// Finds the point's fraction of the world range on x and z, then applies it to the UI range. World
// y is ignored, and world z drives UI y. With uiMin.x 0 and uiMax.x 200, a point a quarter of the
// way along x gives 50, and a point beyond the range stays on the edge.
Vector2 MapCoordinateConverter::Convert(Vector3 w, const ConversionConfig& c) {
  auto inv = [](float a, float b, float v) {
    // Works for descending ranges too, as both differences change sign together. A range of zero
    // width would divide by zero, so it yields 0 and the result is uiMin.
    return a == b ? 0.0f : std::clamp((v - a) / (b - a), 0.0f, 1.0f);
  };
  float u = inv(c.worldMin.x, c.worldMax.x, w.x), v = inv(c.worldMin.z, c.worldMax.z, w.z);
  return {c.uiMin.x + u * (c.uiMax.x - c.uiMin.x), c.uiMin.y + v * (c.uiMax.y - c.uiMin.y)};
}

// --- conversions
// ----------------------------------------------------------------------------------

MiniMapType MiniMapUI::DetermineMapType(int scene, bool big) {
  switch (scene) {
    case 5:
    case 10001:
      return big ? MiniMapType::oldZoomed : MiniMapType::oldDefalut;
    case 7:
      return big ? MiniMapType::teleixiyZoomed : MiniMapType::teleixiyaDefault;
    case 11:
      return big ? MiniMapType::nksZoomed : MiniMapType::nksDefalut;
    default:
      engine::Log::Error("Unsupported scene type");
      // No table entry has this type, so UpdateCurrentMapData ends up with no calibration and the
      // position functions return (0, 0).
      return MiniMapType::nullMap;
  }
}

// Gives the anchored position that the picture needs for this world point. In the teleixiyaDefault
// entry, world x 768.65 lies halfway between -203.5 and 1740.8, so the result is halfway between
// -338.6 and 574.4, which is 117.9. Points outside the reference pair are extrapolated.
Vector2 MiniMapUI::GetMiniMapPos(Vector3 w) const {
  if (!currentMapData) return {};
  const MiniMapData& c = *currentMapData;
  // Divides by the world span and by the picture span, so the two reference points of an entry
  // must differ on both x and z.
  auto axis = [](double wv, double pMin, double pMax, double mMin, double mMax) {
    return static_cast<float>(mMin + (wv - pMin) / ((pMax - pMin) / (mMax - mMin)));
  };
  return {axis(w.x, c.playerMinPos.x, c.playerMaxPos.x, c.miniMapMinPos.x, c.miniMapMaxPos.x),
          axis(w.z, c.playerMinPos.z, c.playerMaxPos.z, c.miniMapMinPos.y, c.miniMapMaxPos.y)};
}

// Picks the reference arrow size by parity: even types are default views and use entry 0 (19), odd
// types are zoomed views and use entry 1 (15). A new pair of views has to keep this even and odd
// order in the enum.
Vector2 MiniMapUI::GetBasePlayerIconSize(const MiniMapData& data) {
  int i = static_cast<int>(data.mapType) % 2;
  // In C++ -1 % 2 is -1, so nullMap would otherwise become a huge index after the cast to size_t.
  if (i < 0) i = 0;
  return mapConfigs()[static_cast<size_t>(i)].playerIconSize;
}

// Gives the offset on the icon layer, which is a child of the picture. World x 768.65 in
// teleixiyaDefault gives 932.2, and with the picture at 117.9 the sum is about 1050. That sum
// stays nearly constant along the calibration, so the arrow holds its place in the window while
// the picture slides beneath it.
Vector2 MiniMapUI::GetPlayerIconPos(Vector3 w) const {
  if (!currentMapData) return {};
  const MiniMapData& c = *currentMapData;
  // The result is scaled by this view's icon size over the base size. With the present table both
  // are equal, so the factor is 1. An entry with another icon size would have its positions scaled
  // as well.
  Vector2 base = GetBasePlayerIconSize(c);
  auto axis = [](float wv, float pMin, float pMax, float iMin, float iMax) {
    return iMin + (wv - pMin) / ((pMax - pMin) / (iMax - iMin));
  };
  return {
      axis(w.x, c.playerMinPos.x, c.playerMaxPos.x, c.playerIconMinPos.x, c.playerIconMaxPos.x) *
          (c.playerIconSize.x / base.x),
      axis(w.z, c.playerMinPos.z, c.playerMaxPos.z, c.playerIconMinPos.y, c.playerIconMaxPos.y) *
          (c.playerIconSize.y / base.y)};
}

float MiniMapUI::GetPlayerIconRotation() const {
  auto* bm = BikeManager::manager;
  MBike* own = bm ? bm->primaryBike : nullptr;
  if (!own || !own->bikeController) return 180;
  // In the scene 7 calibrations icon x falls as world x grows and icon y falls as world z grows,
  // so the map is turned half round. Heading 0 (+z) gives 180, an arrow pointing down, and heading
  // 90 (+x) gives 90, an arrow pointing left.
  return 180 - HeadingOf(own->bikeController->transform().localRotation());
}

std::vector<Vector2> MiniMapUI::ConvertWorldPositionsToUI(
    const std::vector<Vector3>& positions) const {
  std::vector<Vector2> out;
  out.reserve(positions.size());
  for (const Vector3& p : positions) out.push_back(GetPlayerIconPos(p));
  return out;
}

// --- layout
// ---------------------------------------------------------------------------------------

void MiniMapUI::CreateLayout(MiniMapUI& ui, engine::GameObject* window) {
  using engine::ui::RectTransform;
  if (!window->GetComponent<engine::ui::RectMask2D>())
    window->AddComponent<engine::ui::RectMask2D>();
  // The pop node exists apart from the picture so that the scale animation in UpdateCurrentMapData
  // and the per-frame position of the picture never write to the same transform.
  auto pop = engine::GameObject::Create("MiniMapPop", window);
  RectTransform::Of(pop.get())->SetStretch();
  auto picture = engine::GameObject::Create("MiniMap", pop.get());
  RectTransform::Of(picture.get());
  ui.minimapRect = picture.get();
  ui.minimapImage = picture->AddComponent<MiniMapPicture>();
  ui.minimapImage->owner = &ui;
  // The icon layer is pinned to the picture's top-left corner; icon positions are offsets from it.
  auto layer = engine::GameObject::Create("IconLayer", picture.get());
  // The layer has zero size and hangs below the picture, so its children move with the picture
  // without being moved themselves.
  auto* lr = RectTransform::Of(layer.get());
  lr->anchorMin = lr->anchorMax = lr->pivot = {0, 1};
  lr->sizeDelta = {0, 0};
  auto line = engine::GameObject::Create("ExploreLine", layer.get());
  auto* lineRect = RectTransform::Of(line.get());
  lineRect->anchorMin = lineRect->anchorMax = lineRect->pivot = {0, 1};
  lineRect->sizeDelta = {0, 0};
  ui.uiLineRenderer = line->AddComponent<MiniMapLine>();
  auto marks = engine::GameObject::Create("MapIcons", layer.get());
  RectTransform::Of(marks.get())->sizeDelta = {0, 0};
  ui.mapIConParent = marks.get();
  auto others = engine::GameObject::Create("OtherPlayers", layer.get());
  RectTransform::Of(others.get())->sizeDelta = {0, 0};
  ui.otherPlayerParent = others.get();
  auto arrow = engine::GameObject::Create("PlayerIcon", layer.get());
  RectTransform::Of(arrow.get())->sizeDelta = {19, 19};
  arrow->AddComponent<MiniMapArrow>();
  ui.playerIconRect = arrow.get();
}

// --- lifecycle
// ------------------------------------------------------------------------------------

int MiniMapUI::SceneIndex() const {
  return sceneBuildIndex ? sceneBuildIndex() : engine::SceneManager::ActiveScene().buildIndex();
}

bool MiniMapUI::BigCamera() const { return bigCamera ? bigCamera() : false; }

void MiniMapUI::Start() {
  // The isRower hook wins when it is set. Otherwise the connect mode decides, and with neither set
  // the rider counts as no rower.
  bool rower = isRower ? isRower()
                       : (SceneFlow::connectMode && SceneFlow::connectMode() == ConnectMode::Rower);
  if (rower || SceneIndex() != 7) {
    // Leaving here keeps started false and active unset: no subscriptions are made, and OnDestroy
    // then leaves the pool alone.
    if (minimapRect) minimapRect->SetActive(false);
    SetEnabled(false);
    return;
  }
  // The template is registered under poolTag before any message can arrive, since TouchFound asks
  // the pool for dots by that tag.
  PoolManager::RegisterTemplate(poolTag, [](engine::GameObject* parent) {
    auto go = engine::GameObject::Create("OtherBikeMapIcon", parent);
    engine::ui::RectTransform::Of(go.get())->sizeDelta = {8, 8};
    go->AddComponent<OtherBikeMapIcon>();
    return go;
  });
  PoolManager::Ensure();
  InitializeEventSubscriptions();
  // The picture's address; a registered picture there is drawn under the roads.
  StartCoroutine([](MiniMapUI* self) -> engine::Task<void> {
    co_await engine::WaitFrames{5};
    self->picturePath = "Assets/_QRN/Texture/RoadTexture/roadMapJJ.jpg";
  }(this));
  // The calibration must be chosen before the marks are made, as without it GetPlayerIconPos would
  // put each mark at (0, 0).
  SetMiniMap(false);
  CreateMapIcons();
  started = true;
  active = this;
}

void MiniMapUI::CreateMapIcons() {
  // Without an explore source the method returns before clearing, so existing marks stay.
  // Otherwise it rebuilds them all, and calling it again leaves no duplicates.
  if (!exploreStages) return;
  for (engine::GameObject* mark : mapIconList) engine::GameObject::Destroy(mark);
  mapIconList.clear();
  mapIconworldPositionList.clear();
  for (const ExploreStart& s : exploreStages())
    if (engine::GameObject* mark =
            CreateExploreStartIconObj(s.roadId, s.direction, s.targetDistance))
      if (auto* a = mark->GetComponent<MiniMapArrow>()) a->color = {1.0f, 0.8f, 0.0f, 1};
}

engine::GameObject* MiniMapUI::CreateExploreStartIconObj(int roadId, bool direction,
                                                         float targetDistance) {
  auto* bm = BikeManager::manager;
  RouteNet* net = routeNet ? routeNet : (bm ? bm->routeNet : nullptr);
  CatmullRomSpline* road = net ? net->GetRouteById(roadId) : nullptr;
  if (!road || !road->data || !mapIConParent) return nullptr;
  const float L = road->totalDistance();
  // The target is measured from the end where the stage starts, while the tracker measures from
  // the start of the road. On a 1000 m road a target of 200 gives 200 in the forward direction and
  // 800 in reverse.
  const float d = direction ? targetDistance : L - targetDistance;
  std::unique_ptr<CatumRomTracker> start = net->GetInitTracker(0, roadId);
  if (!start) return nullptr;
  auto at = [&](float x) {
    // Each sample works on its own copy, so the three lookups all begin from the same tracker
    // state.
    auto t = start->Copy();
    return net->GetPointToDistance(*t, x, 0, true);
  };
  Vector3 p = at(d);
  // The direction of the road is taken from two points 0.4 m apart around the start, pointing
  // towards growing distance.
  Vector3 h = at(d + 0.2f) - at(d - 0.2f);
  if (direction) h = h * -1.0f;
  auto mark = engine::GameObject::Create("ExploreStartIcon", mapIConParent);
  auto* rt = engine::ui::RectTransform::Of(mark.get());
  rt->sizeDelta = BigCamera() ? Vector2{20, 20} : Vector2{19, 19};
  auto* arrow = mark->AddComponent<MiniMapArrow>();
  // Matches the own arrow's rule of 180 minus heading. For a forward stage the vector was flipped,
  // which adds the missing half turn: a road heading of 90 becomes -90 and gives 450, the same as
  // 90. A reverse stage travels against the road, so its vector is already the flipped travel
  // direction.
  arrow->rotation = 360 - std::atan2(h.x, h.z) * 180.0f / kPi;
  // This list and mapIconList are matched by index in RefreshMapVisuals, so both must grow and be
  // cleared together.
  mapIconworldPositionList.push_back(p);
  rt->SetAnchoredPosition(GetPlayerIconPos(p));
  mapIconList.push_back(mark.get());
  return mark.get();
}

// The handlers capture this, so the tokens are kept for OnDestroy to end each subscription before
// the object goes away.
void MiniMapUI::InitializeEventSubscriptions() {
  MessageHub& hub = MapHub();
  token = hub.Subscribe<ShowExploreLineMessage>(
      [this](const ShowExploreLineMessage& m) { OnExploreLineMessageReceived(m); });
  RecyleUnusedIconToken = hub.Subscribe<RecyleUnusedIconMessage>(
      [this](const RecyleUnusedIconMessage& m) { RecyleUnusedIcon(m.otherBikeMapIcon); });
  UpdateMapIconsMessageToken = hub.Subscribe<UpdateMapIconsMessage>(
      [this](const UpdateMapIconsMessage& m) { UpdateOtherMapIcons(&m); });
  AddBikeIconMessageToken = hub.Subscribe<AddBikeIconMessage>([this](const AddBikeIconMessage& m) {
    // The empty position is not used, because TouchFound applies a position only when posToSet is
    // given. The dot is tied to the bike through its link instead.
    if (m.bike) TouchBikeIcon(m.bike->bikeID, {}, nullptr, m.bike, BikeMapIconStyle::OtherBike);
  });
}

void MiniMapUI::OnDestroy() {
  // Cleared only when it still points here, so that destroying an older map does not unset a newer
  // one that has since started.
  if (active == this) active = nullptr;
  MessageHub& hub = MapHub();
  for (SubscriptionToken* t :
       {&token, &RecyleUnusedIconToken, &UpdateMapIconsMessageToken, &AddBikeIconMessageToken})
    if (*t) {
      hub.Unsubscribe(*t);
      *t = {};
    }
  if (!started) return;
  // At shutdown the pool may be gone before this component, so it is looked up with GetInstance
  // rather than Ensure, and its absence is only logged.
  if (auto* pool = PoolManager::GetInstance()) {
    pool->ReturnGameObjectToPoolByTag(poolTag);
    pool->ClearCreatedGameObjects(poolTag);
  } else {
    engine::Log::Warning("PoolManager.instance has been Destoryed");
  }
}

void MiniMapUI::SetMiniMap(bool isBigCamera) {
  // The calibration goes first because RefreshMapVisuals computes its positions from
  // currentMapData.
  UpdateCurrentMapData(DetermineMapType(SceneIndex(), isBigCamera));
  RefreshMapVisuals(isBigCamera);
}

void MiniMapUI::UpdateCurrentMapData(MiniMapType type) {
  // Cleared before the search, so an unknown type leaves no calibration rather than the previous
  // view's.
  currentMapData.reset();
  for (const MiniMapData& d : mapConfigs())
    if (d.mapType == type) {
      currentMapData = d;
      break;
    }
  if (!currentMapData) return;
  if (minimapRect)
    engine::ui::RectTransform::Of(minimapRect)->sizeDelta = currentMapData->miniMapSize;
  if (playerIconRect)
    engine::ui::RectTransform::Of(playerIconRect)->sizeDelta = currentMapData->playerIconSize;
  if (engine::GameObject* popNode = minimapRect ? minimapRect->parent() : nullptr) {
    // A quick second change of view would otherwise leave two tweens writing the same scale. The
    // node then jumps to 1.5 and shrinks back to 1.
    if (pop_) pop_->Kill();
    popNode->transform().SetLocalScale({1.5f, 1.5f, 1});
    engine::Transform* t = &popNode->transform();
    pop_ = engine::ui::Tween::To([t] { return t->localScale(); },
                                 [t](Vector3 v) { t->SetLocalScale(v); }, Vector3{1, 1, 1}, 0.9);
    // The tween's callbacks hold a raw pointer to this node's transform, hence the link to the
    // node.
    pop_->SetLink(popNode);
  }
}

void MiniMapUI::RefreshMapVisuals(bool isBigCamera) {
  bool rower = isRower ? isRower()
                       : (SceneFlow::connectMode && SceneFlow::connectMode() == ConnectMode::Rower);
  if (!rower && currentMapData) {
    if (playerIconRect)
      engine::ui::RectTransform::Of(playerIconRect)->sizeDelta = currentMapData->playerIconSize;
    for (engine::GameObject* mark : mapIconList)
      engine::ui::RectTransform::Of(mark)->sizeDelta =
          isBigCamera ? Vector2{20, 20} : Vector2{19, 19};
  }
  // Marks stand still in the world, so their layer positions change only with the calibration and
  // are recomputed here rather than every frame. Taking the shorter length guards against the two
  // lists differing.
  for (size_t i = 0; i < mapIconList.size() && i < mapIconworldPositionList.size(); ++i)
    engine::ui::RectTransform::Of(mapIconList[i])
        ->SetAnchoredPosition(GetPlayerIconPos(mapIconworldPositionList[i]));
  RedrawLines(isBigCamera);
  for (OtherBikeMapIcon* dot : Dots()) dot->SetStyle(dot->curStyle, isBigCamera, otherPlayerIcon);
}

void MiniMapUI::RedrawLines(bool isBigCamera) {
  if (!uiLineRenderer) return;
  // The points are stored in icon-layer units of the current view, so they have to be converted
  // again from the world points whenever the calibration changes.
  uiLineRenderer->points = ConvertWorldPositionsToUI(lineWorldPositionList);
  uiLineRenderer->thickness = isBigCamera ? 2 : 5;
}

void MiniMapUI::OnExploreLineMessageReceived(const ShowExploreLineMessage& m) {
  if (uiLineRenderer && minimapRect)
    engine::ui::RectTransform::Of(uiLineRenderer->gameObject())->sizeDelta =
        engine::ui::RectTransform::Of(minimapRect)->sizeDelta;
  // The world points are kept, not just the converted ones, so that a later change of view can
  // redraw the line.
  lineWorldPositionList = m.linePositionList;
  RedrawLines(false);
}

void MiniMapUI::Update() {
  UpdateMapPositions();
  // The dots place themselves by this calibration after their own step (OtherBikeMapIcon).
}

void MiniMapUI::UpdateMapPositions() {
  auto* bm = BikeManager::manager;
  // With no calibration or no own bike, the picture and the arrow stay where they were last
  // placed.
  if (!currentMapData || !bm || !bm->primaryBike) return;
  Vector3 p = BikeMapPosition(*bm->primaryBike);
  if (minimapRect)
    engine::ui::RectTransform::Of(minimapRect)->SetAnchoredPosition(GetMiniMapPos(p));
  if (playerIconRect) {
    engine::ui::RectTransform::Of(playerIconRect)->SetAnchoredPosition(GetPlayerIconPos(p));
    if (auto* a = playerIconRect->GetComponent<MiniMapArrow>())
      a->rotation = GetPlayerIconRotation();
  }
}

void MiniMapUI::UpdateOtherPlayerIconPos() {
  for (OtherBikeMapIcon* dot : Dots()) dot->SetAnchorPos(GetPlayerIconPos(dot->GetCurrentPos()));
}

// Collects the dots into a new vector, so callers do not loop over the pool's own container. The
// result is empty when there is no pool, and objects without the dot component are left out.
std::vector<OtherBikeMapIcon*> MiniMapUI::Dots() const {
  std::vector<OtherBikeMapIcon*> out;
  if (auto* pool = PoolManager::GetInstance())
    if (auto used = pool->GetUsingGameObjects(poolTag))
      for (engine::GameObject* go : *used)
        if (auto* d = go->GetComponent<OtherBikeMapIcon>()) out.push_back(d);
  return out;
}

// --- other riders
// ---------------------------------------------------------------------------------

OtherBikeMapIcon* MiniMapUI::TouchBikeIcon(uint32_t id, Vector3 position,
                                           const proto::MiniPositionMessage* posToSet, MBike* mBike,
                                           BikeMapIconStyle style) {
  // Competition rides on an event with isfitLine set get no dots, and neither does a head car.
  // Callers must expect nullptr.
  auto* gc = GameController::manager;
  if (gc && gc->CurMatchType() == MatchType::Competition && gc->rideSelections.seriesEvent &&
      gc->rideSelections.seriesEvent->isfitLine)
    return nullptr;
  auto* bm = BikeManager::manager;
  if (bm && bm->IsHeadCar(id)) return nullptr;
  OtherBikeMapIcon* dot = nullptr;
  for (OtherBikeMapIcon* d : Dots())
    if (d->id == id) {
      dot = d;
      break;
    }
  return TouchFound(dot, id, position, posToSet, mBike, style);
}

// Takes a dot from the pool when none was found and then updates it. It does not repeat the
// competition and head car checks of TouchBikeIcon, so a direct caller has to make them first.
OtherBikeMapIcon* MiniMapUI::TouchFound(OtherBikeMapIcon* dot, uint32_t id, Vector3 position,
                                        const proto::MiniPositionMessage* posToSet, MBike* mBike,
                                        BikeMapIconStyle style) {
  bool isNew = false;
  if (!dot) {
    engine::GameObject* go =
        PoolManager::Ensure()->GetGameObjectFromPool(poolTag, poolTag, otherPlayerParent);
    dot = go ? go->GetComponent<OtherBikeMapIcon>() : nullptr;
    if (!dot) return nullptr;
    isNew = true;
  }
  dot->gameObject()->SetActive(true);
  dot->id = id;
  // posToSet serves only as a flag here; the coordinates come from position, which the caller has
  // already adjusted. A null posToSet leaves the dot's position as it is.
  if (posToSet) dot->UpdatePos(position.x, position.z, isNew);
  if (mBike) dot->CreateBikeLink(mBike);
  dot->SetStyle(style, BigCamera(), otherPlayerIcon);
  return dot;
}

void MiniMapUI::BreakBikeLink(uint32_t id) {
  for (OtherBikeMapIcon* d : Dots())
    if (d->id == id) {
      d->BreakBikeLink();
      return;
    }
}

void MiniMapUI::RecyleUnusedIcon(OtherBikeMapIcon* icon) {
  if (!icon) return;
  if (auto* pool = PoolManager::GetInstance()) pool->ReturnGameObjectToPool(icon->gameObject());
}

// Applies one server report. Entries are logged before the filters, so the debug log also shows
// the riders that get no dot.
void MiniMapUI::UpdateOtherMapIcons(const UpdateMapIconsMessage* message) {
  if (!message) {
    engine::Log::Error("UpdateMapIconsMessage is null");
    return;
  }
  auto* bm = BikeManager::manager;
  const int32_t k = MiniMapReportOffset();
  auto* gc = GameController::manager;
  MatchType mode = gc ? gc->CurMatchType() : MatchType::None;
  if (gc && mode == MatchType::Competition && gc->rideSelections.seriesEvent && gc->rideSelections.seriesEvent->isfitLine)
    return;
  // The dots in use are looked at once for the whole report (a crowd's report names thousands
  // of riders); the first dot of an id is the one that moves, as a search finds it.
  std::unordered_map<uint32_t, OtherBikeMapIcon*> inUse;
  for (OtherBikeMapIcon* d : Dots()) inUse.emplace(d->id, d);
  std::string line;
  for (const auto& p : message->icons.positions()) {
    // One line per entry per report: diagnostics only.
    engine::Log::Write(engine::LogLevel::Debug, MapIconReportLine(p, line));
    // The own rider has the arrow, and peers are bikes present in the scene, so the coarse report
    // must not move either of them.
    if (bm && ((bm->primaryBike && p.id() == bm->primaryBike->bikeID) || bm->peers.count(p.id())))
      continue;
    // The offset is added to both coordinates as signed integers: with an offset of 500, a
    // reported x of 1200 becomes 1700.
    int32_t x = static_cast<int32_t>(p.x()) + k, z = static_cast<int32_t>(p.z()) + k;
    // Only date rides are limited to the participants of the room, and only when the hook is set.
    if ((mode == MatchType::DateRidingWorkout || mode == MatchType::DateRidingMatch) &&
        isRoomParticipant && !isRoomParticipant(p.id()))
      continue;
    if (bm && bm->IsHeadCar(p.id())) continue;
    auto it = inUse.find(p.id());
    OtherBikeMapIcon* dot = TouchFound(it == inUse.end() ? nullptr : it->second, p.id(),
                                       {static_cast<float>(x), OtherBikeMapIcon::kHeight, static_cast<float>(z)}, &p,
                                       nullptr, BikeMapIconStyle::OtherBike);
    // Records a newly made dot at once, so that a second entry with the same id in this report
    // moves it instead of taking another from the pool.
    if (dot && it == inUse.end()) inUse.emplace(p.id(), dot);
  }
}

void MiniMapUI::LogPlayerPosition() const {
  auto* bm = BikeManager::manager;
  if (!bm || !bm->primaryBike) return;
  Vector3 p = BikeMapPosition(*bm->primaryBike);
  engine::Log::Info("Player Position: (", p.x, ", ", p.y, ", ", p.z, ")");
}

// --- drawing
// --------------------------------------------------------------------------------------

void MiniMapPicture::OnPaint(engine::render::Painter& p, engine::Rect box) {
  p.FillRoundedRect(box, 0, land);
  if (!owner || !owner->currentMapData) return;
  const MiniMapData& c = *owner->currentMapData;
  if (!owner->picturePath.empty())
    if (auto sprite = engine::render::Renderer::FindSprite(owner->picturePath);
        sprite && sprite->texture)
      p.DrawImage(sprite->texture->image(), box);
  // Ratio of the painted box to the calibrated picture size. A 2100 picture painted into a box
  // 1050 wide gives 0.5, and an icon-layer point (400, -600) lands 200 right of and 300 below the
  // box corner. Layer y is negative downwards and painter y grows downwards, hence the minus sign
  // on y below.
  const float k = c.miniMapSize.x > 0 ? box.width / c.miniMapSize.x : 1;
  auto* bm = BikeManager::manager;
  RouteNet* net = owner->routeNet ? owner->routeNet : (bm ? bm->routeNet : nullptr);
  if (!net) return;
  // Metres to icon-layer units along x (the calibration's own scale).
  float unitsPerMetre = std::abs((c.playerIconMaxPos.x - c.playerIconMinPos.x) /
                                 (c.playerMaxPos.x - c.playerMinPos.x));
  std::vector<Vector2> pts;
  for (CatmullRomSpline* road : net->allRoutes) {
    if (!road || !road->data) continue;
    pts.clear();
    for (const Vector3& w : road->keyPointArray()) {
      Vector2 ip = owner->GetPlayerIconPos(w);
      pts.push_back({box.x + ip.x * k, box.y - ip.y * k});
    }
    // A line needs two points. In teleixiyaDefault one metre is about 0.47 units, so at full size
    // an 8 m road is drawn about 3.8 wide, while a 4 m road would be 1.9 and is raised to 2. The
    // member colour needs this-> because the loop variable hides it.
    if (pts.size() >= 2)
      p.Polyline(pts, this->road, std::max(2.0f, road->roadWidth * unitsPerMetre * k));
  }
  // These points are already icon-layer positions, so they are only scaled. Drawing them after the
  // roads puts the stage line on top.
  if (MiniMapLine* line = owner->uiLineRenderer; line && line->points.size() >= 2) {
    pts.clear();
    for (Vector2 ip : line->points) pts.push_back({box.x + ip.x * k, box.y - ip.y * k});
    p.Polyline(pts, line->color, line->thickness * k);
  }
}

void MiniMapArrow::OnPaint(engine::render::Painter& p, engine::Rect box) {
  Vector2 c{box.x + box.width / 2, box.y + box.height / 2};
  float r = std::min(box.width, box.height) / 2;
  float a = rotation * kPi / 180;
  // The arrow points up at rotation 0 and turns counter-clockwise with it (y down on the painter).
  Vector2 dir{-std::sin(a), -std::cos(a)}, side{dir.y, -dir.x};
  // The corners are the tip, one barb, the notch at the back and the other barb. Each lies within
  // r of the centre, the barbs at about 0.96 r, so the arrow stays inside its box at any rotation.
  std::vector<Vector2> tri = {c + dir * r, c - dir * (r * 0.6f) + side * (r * 0.75f),
                              c - dir * (r * 0.3f), c - dir * (r * 0.6f) - side * (r * 0.75f)};
  p.FillPolygon(tri, color);
  p.Polyline(tri, {1, 1, 1, 1}, 1.5f, true);
}

}  // namespace quorin
