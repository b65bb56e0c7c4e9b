// A terrain of the 3D scene: the ground around its object with grass tufts (detail objects) and
// hills on the horizon. Its detail density and heightmap pixel error are what the graphics
// level changes: fewer tufts and a coarser hill line cost less to draw.
//
//   auto* terrain = engine::GameObject::Create("Terrain")->AddComponent<render::Terrain>();
//   terrain->detailObjectDensity = 0.5f;   // half the grass
//   terrain->heightmapPixelError = 20;     // hill line sampled every 20 pixels
//
// Main thread only.
#pragma once

#include <vector>

#include "engine/GameObject.h"
#include "engine/Math.h"

namespace quorin::engine::render {

class Terrain final : public Component {
 public:
  Terrain();
  ~Terrain() override;

  float detailObjectDensity = 1;   // 0..1: share of the grass tufts drawn
  float heightmapPixelError = 5;   // 1..200: screen pixels between samples of the hill line
  float treeDistance = 50;         // metres up to which trees are drawn
  float detailDistance = 90;       // metres around the camera where grass grows
  float hillHeight = 40;           // metres of the highest hill on the horizon
  Color grass{0.26f, 0.45f, 0.2f, 1};
  Color hills{0.3f, 0.47f, 0.28f, 1};

  // The active and enabled terrains of the loaded scenes, in creation order.
  static std::vector<Terrain*> All();
};

}  // namespace quorin::engine::render
