// One minimap: the traces of every road of a map, a start and an end icon, and the
// orthographic camera that sees it from above. It draws itself through the engine's Painter
// (lit traces and the icons), inside a page or into a preview picture.
//
//   auto* map = go->AddComponent<RouteMinMap>();
//   map->Reset();                                   // every trace hidden, icons off
//   map->SetStart(map->GetRoadById(3), true);
//   engine::Image png = map->RenderPicture(512, 512);
//
// Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/GameObject.h"
#include "engine/image/Image.h"
#include "engine/render/Painter.h"
#include "engine/render/RenderTexture.h"
#include "home/previews/RouteMinTrace.h"

namespace quorin {

// The orthographic camera of a minimap: it looks straight down at its object's x and z;
// `orthographicSize` is half the height it sees, in minimap units.
// With a target texture it draws what it sees (`scene`) into that texture after a frame's
// updates, as the pages that copy its picture expect; a frame in which the scene would draw
// the same as the picture already holds leaves the picture as it is.
class PreviewCamera : public engine::Component {
 public:
  float orthographicSize = 50;
  engine::Color background{0.09f, 0.11f, 0.14f, 1};
  std::shared_ptr<engine::render::RenderTexture> targetTexture;
  std::function<void(engine::render::Painter&, engine::Rect box)> scene;

  void LateUpdate() override;

 private:
  // What the picture holds: the target and its pixels drawn, its draw count after the drawing,
  // and the digest of the drawing.
  const engine::render::RenderTexture* drawnTarget_ = nullptr;
  const void* drawnPixels_ = nullptr;
  int drawnRenders_ = -1;
  uint64_t drawnDigest_ = 0;
};

class RouteMinMap : public engine::Component, public engine::render::Paintable {
 public:
  std::vector<RouteMinTrace*> traces;
  engine::GameObject* startIcon = nullptr;
  engine::GameObject* endIcon = nullptr;
  PreviewCamera* mapCamera = nullptr;
  float orthographicSize = 0;

  void Start() override;

  // The line of the first trace whose roadId is `id`, or nullptr.
  MinTraceLine* GetRoadById(int id);
  // Hides both icons, every trace point at height -20, the camera back at its remembered size.
  void Reset();
  void ResetIcon();
  void ResetCamera();
  // The start icon at the line's first point (last when ridden backwards), height 40, facing
  // the next point in riding direction.
  void SetStart(const MinTraceLine* line, bool forward);
  // The end icon at the line's last point (first when ridden backwards), height 50.
  void SetEnd(const MinTraceLine* line, bool forward);
  engine::GameObject* GetStartIcon() const { return startIcon; }

  // Draws what the camera sees into `box`: the stretches of traces whose points are raised, the
  // end icon and the start icon with its heading.
  void OnPaint(engine::render::Painter& painter, engine::Rect box) override;
  // The same drawing as a width x height picture.
  engine::Image RenderPicture(int width, int height);
  // The same drawing as PNG bytes.
  std::string RenderPng(int width, int height);

  // Colours of the icons as drawn.
  static constexpr engine::Color kStartColor{0.20f, 0.85f, 0.35f, 1};
  static constexpr engine::Color kEndColor{0.95f, 0.25f, 0.25f, 1};
  // The screen point of a minimap point as the camera sees it in `box`.
  engine::Vector2 ToBox(engine::Vector3 p, engine::Rect box) const;

 private:
  bool sizeRemembered_ = false;
};

}  // namespace quorin
