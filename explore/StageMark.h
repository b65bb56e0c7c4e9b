// StageMark: a stage gate or a stage icon standing in the 3D world, a scene object that every
// camera drawing its layer shows: a gate is an arch across the road (two posts and a beam), an
// icon a post with a disc on top (in the 3D world boxes, in the 2D view lines and a disc). Both stand at their object's position, face along its forward
// axis and grow with its scale; a gate with its emission on is drawn in its lit colour.
//
//   auto* gate = go->AddComponent<StageMark>();
//   gate->look = ExploreGameUI::StartGateLook();
//   gate->SetEmission(true);                      // the flash as the rider passes
//
// Main thread only.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Math.h"

namespace quorin {

namespace engine::render {
class CairoPainter;
class Camera;
struct WorldBox;
}  // namespace engine::render

// How a mark looks: its shape, its colours and its size in metres at scale 1.
struct StageMarkLook {
  enum class Shape { Gate, Icon };
  Shape shape = Shape::Gate;
  engine::Color color{0.9f, 0.9f, 0.9f, 1};
  engine::Color emission{1, 1, 0.6f, 1};  // the colour while lit
  float width = 10, height = 5, thickness = 0.8f;
};

// The looks the explore screen gives its marks unless told otherwise.
inline const StageMarkLook kStartGateLook{StageMarkLook::Shape::Gate, {0.2f, 0.85f, 0.35f, 1}, {0.75f, 1, 0.3f, 1}, 10, 5, 0.8f};
inline const StageMarkLook kEndGateLook{StageMarkLook::Shape::Gate, {0.9f, 0.25f, 0.2f, 1}, {1, 0.8f, 0.2f, 1}, 10, 5, 0.8f};
inline const StageMarkLook kStageIconLook{StageMarkLook::Shape::Icon, {1, 0.55f, 0.1f, 1}, {1, 0.8f, 0.3f, 1}, 4, 6, 0.5f};

// A line material: its name, colour and main-texture tiling.
struct StageLineMaterial {
  std::string name;
  engine::Color color;
  engine::Vector2 mainTextureScale{1, 1};
};
inline const StageLineMaterial kGuideLineMaterial{"ExploreLine", {0.2f, 0.9f, 1, 1}, {1, 1}};
inline const StageLineMaterial kMiniMapLineMaterial{"ExploreMiniMapLine", {0.2f, 0.9f, 1, 1}, {1, 1}};

class StageMark : public engine::Component {
 public:
  StageMarkLook look;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // Switches the lit colour on or off.
  void SetEmission(bool on) { emission_ = on; }
  bool Emission() const { return emission_; }
  // The colour the mark is drawn in now.
  engine::Color DrawnColor() const { return emission_ ? look.emission : look.color; }
  // Draws the mark as `camera` sees it (nothing when its layer is not the camera's).
  void Draw(engine::render::CairoPainter& painter, const engine::render::Camera& camera, engine::Rect screen) const;
  // The boxes the mark stands in the 3D world as (nothing when its layer is not the camera's).
  void Boxes(const engine::render::Camera& camera, std::vector<engine::render::WorldBox>& out) const;

 private:
  bool emission_ = false;
  std::optional<int> layer_;  // the world view layer while enabled
  std::optional<int> boxes_;  // its boxes in the 3D world while enabled
};

}  // namespace quorin
