// The world view drawn in 3D: a sky backdrop, terrain as a height field that follows the roads'
// elevation (open water and banks on a rowing course), trees, houses and spectators beside the
// roads (trees and spectators at the graphics level's density), the roads as ribbons with edge and
// lane marks, lines (guide lines) lying on them, the boxes of the world's box sources (gates,
// arches, marks) with their pictures, and every rider as a model (a bike
// with turning wheels and a rider pedalling in the jersey and helmet colours, or a rower in a
// boat) on a blob shadow, the own rider in a bright ring; fog from the far plane. It draws the
// same WorldRoad / WorldRider data as the 2D view into the renderer's frame, leaving out what
// lies beyond the camera's cull distance of its layer; the camera's image effects then run over
// the frame; name tags, lines and layers are then drawn over it by the 2D view's overlay.
//
//   gl::WorldRenderer3D world3d;                       // needs GlContext::Shared()
//   world3d.Draw(view, camera, quality, frameArgb, width, height, stride);
//
// Main thread only. Every GL object it makes goes with it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/RenderQuality.h"
#include "engine/render/WorldView.h"
#include "engine/render/gl/GlScene.h"
#include "engine/render/gl/ImageEffects.h"
#include "engine/render/gl/InstancedMesh.h"
#include "engine/render/gl/RiderDrawer.h"
#include "engine/render/gl/SceneryDrawer.h"
#include "engine/render/gl/TexturedQuads.h"
#include "engine/render/gl/WorldTiles.h"

namespace quorin::engine::render::gl {

class FrameBuffer;

class WorldRenderer3D {
 public:
  WorldRenderer3D();
  ~WorldRenderer3D();
  WorldRenderer3D(const WorldRenderer3D&) = delete;
  WorldRenderer3D& operator=(const WorldRenderer3D&) = delete;

  // Draws `view` through `camera` (perspective or orthographic) into `argb` (width x height, native ARGB
  // words, `stride` bytes a row), for a screen of `aspect`; false when GL cannot draw (the
  // frame is left as it was). `riders`: the frame's riders when the caller has them (nullptr:
  // asked of the view). `meanwhile` runs on this thread while the picture is being drawn,
  // before it is read back (not at all when GL cannot draw).
  bool Draw(const WorldView& view, const Camera& camera, const RenderQuality& q, uint8_t* argb, int width,
            int height, int stride, float aspect, const std::vector<WorldRider>* riders = nullptr,
            const std::function<void()>& meanwhile = {});
  // Draws `view` straight into `framebuffer` of the current context (0: the window's own), of
  // width x height pixels with a depth buffer; nothing is read back. False when GL cannot draw.
  bool DrawInto(const WorldView& view, const Camera& camera, const RenderQuality& q, unsigned framebuffer, int width,
                int height, float aspect, const std::vector<WorldRider>* riders = nullptr);

  // The riders drawn last frame (by detail) and the vertices of their models.
  const RiderDrawer* riders() const { return riders_.get(); }
  int ridersAt(Detail d) const { return drawn_[static_cast<size_t>(d)]; }
  // Of the far ones, those too small or too far aside for any pixel to show them, left out.
  int ridersUnseen() const { return unseen_; }
  // The ground's tiles: all of them, and those uploaded around the eye now.
  int terrainTiles() const { return terrain_ ? terrain_->tiles() : 0; }
  int terrainTilesLoaded() const { return terrain_ ? terrain_->loaded() : 0; }
  // The trees of the world and those drawn last frame.
  int trees() const { return scenery_ ? scenery_->trees() : 0; }
  int treesDrawn() const { return treesDrawn_; }
  // The houses and spectators beside the roads, and those drawn last frame.
  const SceneryDrawer* scenery() const { return scenery_.get(); }
  // The pictures of the boxes (banners) uploaded now.
  int picturesUploaded() const { return pictures_ ? pictures_->textures() : 0; }
  // The passes the cameras' image effects drew so far.
  int effectPasses() const { return effects_ ? effects_->Passes() : 0; }

 private:
  void BuildWorld(const WorldView& view);
  // The world into the bound framebuffer (its viewport set).
  void DrawScene(const WorldView& view, const Camera& camera, const RenderQuality& q, float aspect, int width,
                 int height, const std::vector<WorldRider>* riders, bool asArgb = false);
  // The camera's image effects over `framebuffer` (made on first use).
  void RunEffects(const Camera& camera, unsigned framebuffer, int width, int height);

  std::map<std::pair<int, int>, std::unique_ptr<FrameBuffer>> frames_;
  std::unique_ptr<SceneShader> shader_;
  std::unique_ptr<InstancedShader> instanced_;
  std::unique_ptr<Mesh> ring_, sky_;
  std::unique_ptr<RiderDrawer> riders_;
  std::unique_ptr<InstancedMesh> box_, glowBox_;
  std::vector<WorldBox> boxes_;
  std::array<int, 4> drawn_{};
  int unseen_ = 0;
  std::unique_ptr<WorldTiles> terrain_, roads_, marks_;
  std::unique_ptr<SceneryDrawer> scenery_;
  std::unique_ptr<TexturedQuads> pictures_;
  std::unique_ptr<ImageEffects> effects_;
  MeshData lines_;
  std::unique_ptr<Mesh> lineMesh_;
  int treesDrawn_ = 0;
  std::unique_ptr<Mesh> ground_;
  uint64_t roadsHash_ = 0;
  float groundY_ = 0;
  glm::vec3 skyTop_{0}, skyHaze_{0};
  float skyBottom_ = -1;
  // The height field's extent on the ground (x, z); empty without roads.
  glm::vec2 fieldLo_{1e30f}, fieldHi_{-1e30f};
  bool built_ = false;
};

}  // namespace quorin::engine::render::gl
