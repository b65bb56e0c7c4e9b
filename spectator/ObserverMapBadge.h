// The world-space canvas of a rider's badge on the top-down map: the avatar badge
// (ObserverBikeMapIcon) below it is drawn lying flat in the world, seen by every camera that
// draws the canvas's layer: a disc in the badge's ring colour with the rider's avatar inside,
// centred on the badge, as wide as the badge's rectangle times its scale (one unit a metre).
//
//   auto badge = engine::GameObject::Create("Badge", mapIcon);
//   badge->AddComponent<ObserverMapBadge>();       // the badge below is now in the picture
//
// Main thread only.
#pragma once

#include <optional>

#include "engine/GameObject.h"
#include "engine/Math.h"

namespace quorin {

namespace engine::render {
class CairoPainter;
class Camera;
}  // namespace engine::render

class ObserverMapBadge : public engine::Component {
 public:
  // Share of the disc's width the avatar square takes.
  static constexpr float kAvatarShare = 0.7f;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // Draws the badge when `camera` draws its layer (nothing without a badge below).
  void Draw(engine::render::CairoPainter& painter, const engine::render::Camera& camera, engine::Rect screen) const;
  // The badge's width in metres (0 without a badge).
  float WorldWidth() const;

 private:
  std::optional<int> layer_;
};

}  // namespace quorin
