// The route previews: chooses the minimap of a route's map (a built-in one for map 6, one
// shared by the other built-in maps, or the downloadable map's own template), paints the route
// on it and builds the elevation strip. Only the latest route's painting and minimap stay.
//
//   IndexMapCtrl::instance->ShowMap(6, stripParent, {3, 7}, {true, false});
//   engine::Image png = IndexMapCtrl::instance->RenderPreview(512, 512);
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Task.h"
#include "home/previews/ElevationStrip.h"
#include "home/previews/RouteMinMap.h"

namespace quorin {

class IndexMapCtrl : public engine::Component {
 public:
  static IndexMapCtrl* instance;

  std::vector<RouteMinMap*> mapList;  // 0: map 6; 1: every other built-in map
  RouteMinMap* zudadMap = nullptr;
  Util::ChartPieceTemplate imageTemplate;
  engine::RoutineHandle paintRoutine;
  PreviewCamera* indexMapCamera = nullptr;
  PreviewCamera* mapCamera = nullptr;

  void Awake() override;
  // The preview camera sees the minimap on view.
  void Start() override;
  void OnDestroy() override;

  // Shows and paints the route's minimap and builds its elevation strip under elevationTransform.
  void ShowMap(uint32_t mapId, engine::GameObject* elevationTransform, std::vector<int> lineIds,
               std::vector<bool> directions);
  // Shows the built-in minimap of the map only (explore pages paint it themselves).
  void ShowMap(int mapId);
  RouteMinMap* GetMapController(int mapId);
  PreviewCamera* GetExploreMapCamera() const { return mapCamera; }

  void ShowMapBase(uint32_t mapId, const std::vector<int>& lineIds, const std::vector<bool>& directions);
  engine::Task<void> ShowMapForZudad(uint32_t mapId, engine::GameObject* elevationTransform, std::vector<int> lineIds,
                                     std::vector<bool> directions);
  engine::Task<void> ShowMapForZudadBase(uint32_t mapId, std::vector<int> lineIds, std::vector<bool> directions);

  // The minimap on view (a shown built-in one or the loaded one), or nullptr.
  RouteMinMap* ShownMap() const;
  // What the preview camera sees, as a picture.
  engine::Image RenderPreview(int width, int height) const;

  // How a downloadable minimap's template text is loaded (default: the asset catalogue).
  using TemplateLoader = std::function<engine::Task<std::optional<std::string>>(const std::string& address)>;
  static void SetTemplateLoader(TemplateLoader loader);

 private:
  void DestroyZudad();
  int serial_ = 0;  // grows with each route shown; a late load of an older route is dropped
  engine::RoutineHandle zudadRoutine_;
  std::shared_ptr<engine::GameObject> zudadObject_;
};

// A page's view of the route preview: draws the minimap IndexMapCtrl shows into its rect.
class MiniMapView : public engine::Component, public engine::render::Paintable {
 public:
  void OnPaint(engine::render::Painter& painter, engine::Rect box) override;
};

}  // namespace quorin
