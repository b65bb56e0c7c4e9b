/*
 * Switches the route preview between the built-in minimaps in mapList and one loaded at run time,
 * and starts the coroutines that paint the route and draw the elevation strip. A built-in map is
 * shown at once by ShowMapBase, while a downloadable one goes through ShowMapForZudad, which
 * awaits the load before it draws the strip. Both ShowMap overloads raise serial_, and the loading
 * coroutines compare their own copy with it to notice that they are outdated. The camera,
 * RenderPreview and MiniMapView all find the minimap to draw through ShownMap.
 */
#include "home/previews/IndexMapCtrl.h"

#include "engine/Log.h"
#include "home/previews/PaintMap.h"
#include "home/previews/PreviewAssets.h"
#include "home/previews/PreviewPicture.h"
#include "ride/routes/RouteAssets.h"
#include "shell/SceneFlow.h"

namespace quorin {

IndexMapCtrl* IndexMapCtrl::instance = nullptr;

namespace {
// Holds an empty function until SetTemplateLoader fills it; ShowMapForZudadBase tests for that and
// then reads from the asset catalogue.
IndexMapCtrl::TemplateLoader& Loader() {
  static IndexMapCtrl::TemplateLoader l;
  return l;
}
}  // namespace

void IndexMapCtrl::SetTemplateLoader(TemplateLoader loader) { Loader() = std::move(loader); }

// The first instance wins and a later one destroys its own object, which is why OnDestroy clears
// the pointer only when it is its own.
void IndexMapCtrl::Awake() {
  if (instance && instance != this) {
    engine::GameObject::Destroy(gameObject());
    return;
  }
  instance = this;
}

void IndexMapCtrl::Start() {
  // A scene already set on the camera is kept. The lambda asks ShownMap at every paint, so
  // switching maps needs no new hookup.
  if (indexMapCamera && !indexMapCamera->scene)
    indexMapCamera->scene = [this](engine::render::Painter& p, engine::Rect box) {
      if (RouteMinMap* shown = ShownMap()) shown->OnPaint(p, box);
    };
}

void IndexMapCtrl::OnDestroy() {
  if (instance == this) instance = nullptr;
}

// Map 6 gives entry 0 and map 3, for example, entry 1; with a single entry in mapList, map 3 gives
// nullptr.
RouteMinMap* IndexMapCtrl::GetMapController(int mapId) {
  size_t i = mapId == 6 ? 0 : 1;
  return i < mapList.size() ? mapList[i] : nullptr;
}

RouteMinMap* IndexMapCtrl::ShownMap() const {
  if (zudadMap && zudadObject_ && zudadObject_->activeInHierarchy()) return zudadMap;
  for (auto* m : mapList)
    if (m && m->gameObject()->activeInHierarchy()) return m;
  return nullptr;
}

engine::Image IndexMapCtrl::RenderPreview(int width, int height) const {
  RouteMinMap* shown = ShownMap();
  return PreviewPicture::Draw(width, height, [shown](engine::render::Painter& p, engine::Rect box) {
    if (shown) shown->OnPaint(p, box);
  });
}

// zudadMap is a component of zudadObject_, so both are cleared together and ShownMap never reads a
// pointer to a destroyed minimap.
void IndexMapCtrl::DestroyZudad() {
  if (zudadObject_) engine::GameObject::Destroy(zudadObject_.get());
  zudadObject_.reset();
  zudadMap = nullptr;
}

void IndexMapCtrl::ShowMap(uint32_t mapId, engine::GameObject* elevationTransform, std::vector<int> lineIds,
                           std::vector<bool> directions) {
  // Raised before anything starts: a load begun at 4 finds 5 here when it resumes, and gives up.
  ++serial_;
  zudadRoutine_.Stop();
  if (SceneFlow::IsZudadMap(mapId)) {
    zudadRoutine_ = StartCoroutine(ShowMapForZudad(mapId, elevationTransform, std::move(lineIds), std::move(directions)));
    return;
  }
  ShowMapBase(mapId, lineIds, directions);
  StartCoroutine(Util::DrawAndSetChartValue(elevationTransform, imageTemplate, lineIds, directions, mapId, false));
}

void IndexMapCtrl::ShowMap(int mapId) {
  ++serial_;
  zudadRoutine_.Stop();
  RouteMinMap* shown = GetMapController(mapId);
  // When no entry matches, shown is null and every built-in minimap is hidden.
  for (auto* m : mapList)
    if (m) m->gameObject()->SetActive(m == shown);
  DestroyZudad();
}

void IndexMapCtrl::ShowMapBase(uint32_t mapId, const std::vector<int>& lineIds, const std::vector<bool>& directions) {
  RouteMinMap* shown = GetMapController(static_cast<int>(mapId));
  for (auto* m : mapList)
    if (m) m->gameObject()->SetActive(m == shown);
  DestroyZudad();
  paintRoutine.Stop();
  if (shown) paintRoutine = StartCoroutine(Util::PaintMap(shown, lineIds, directions));
}

engine::Task<void> IndexMapCtrl::ShowMapForZudadBase(uint32_t mapId, std::vector<int> lineIds,
                                                     std::vector<bool> directions) {
  int mine = serial_;
  for (auto* m : mapList)
    if (m) m->gameObject()->SetActive(false);
  DestroyZudad();
  std::string address = PreviewAssets::MiniMapAddress(SceneFlow::GetMapPrefix(mapId));
  std::optional<std::string> text;
  if (Loader()) {
    auto t = Loader()(address);
    text = co_await t;
  } else {
    auto t = RouteAssets::LoadFromCatalogue(address);
    auto bytes = co_await t;
    if (bytes) text = std::string(bytes->begin(), bytes->end());
  }
  // Checked before the members are touched, since by now they may belong to the later route.
  if (mine != serial_) co_return;  // a later route took over
  if (!text) {
    engine::Log::Warning("[IndexMapCtrl] minimap of map ", mapId, " did not load");
    co_return;
  }
  auto go = PreviewAssets::MiniMapFromJson(*text, gameObject());
  if (!go) {
    engine::Log::Warning("[IndexMapCtrl] minimap of map ", mapId, " is not readable");
    co_return;
  }
  zudadObject_ = go;
  zudadMap = go->GetComponent<RouteMinMap>();
  if (indexMapCamera) {
    // The template's view is kept on the preview camera.
    if (zudadMap->mapCamera) {
      indexMapCamera->orthographicSize = zudadMap->mapCamera->orthographicSize;
      indexMapCamera->transform().SetLocalPosition(zudadMap->mapCamera->transform().localPosition());
    }
    // Has to follow the copy above, which still reads the template's own camera through this
    // pointer.
    zudadMap->mapCamera = indexMapCamera;
  }
  paintRoutine.Stop();
  paintRoutine = StartCoroutine(Util::PaintMap(zudadMap, lineIds, directions));
}

engine::Task<void> IndexMapCtrl::ShowMapForZudad(uint32_t mapId, engine::GameObject* elevationTransform,
                                                 std::vector<int> lineIds, std::vector<bool> directions) {
  int mine = serial_;
  // The strip's parent can be destroyed during the load, so a weak handle is tested afterwards. A
  // null parent yields an expired handle: the minimap is painted and no strip is drawn.
  std::weak_ptr<engine::GameObject> strip = elevationTransform ? elevationTransform->Handle() : std::weak_ptr<engine::GameObject>{};
  auto base = ShowMapForZudadBase(mapId, lineIds, directions);
  co_await base;
  if (mine != serial_ || !zudadMap) co_return;  // not loaded: neither minimap nor strip
  if (strip.expired()) co_return;
  auto draw = Util::DrawAndSetChartValue(elevationTransform, imageTemplate, lineIds, directions, mapId, false);
  co_await draw;
}

void MiniMapView::OnPaint(engine::render::Painter& painter, engine::Rect box) {
  if (!IndexMapCtrl::instance) return;
  if (RouteMinMap* shown = IndexMapCtrl::instance->ShownMap()) shown->OnPaint(painter, box);
}

}  // namespace quorin
