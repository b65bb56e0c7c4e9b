// A picture a camera draws into instead of the screen. It is a texture registered under its
// name, so a raw image whose `texture` is that name shows what the camera saw at the last
// frame the renderer drew; without a renderer (headless runs) it stays clear.
//
//   auto target = std::make_shared<render::RenderTexture>("MiniMapCamera", 812, 375);
//   camera->targetTexture = target;            // the camera leaves the screen for the picture
//   rawImage->texture = target->name();         // the UI shows it
//
// Main thread only.
#pragma once

#include <memory>
#include <string>

#include "engine/image/Texture2D.h"
#include "engine/render/RenderQuality.h"

namespace quorin::engine::render {

class Camera;
class WorldView;

class RenderTexture {
 public:
  // A clear picture of `width` x `height` pixels (at least 1 x 1), shown under `name`.
  RenderTexture(std::string name, int width, int height);
  ~RenderTexture();
  RenderTexture(const RenderTexture&) = delete;
  RenderTexture& operator=(const RenderTexture&) = delete;

  const std::string& name() const { return name_; }
  int width() const { return texture_->width(); }
  int height() const { return texture_->height(); }
  const std::shared_ptr<Texture2D>& texture() const { return texture_; }
  // Times a camera drew into it.
  int renders() const { return renders_; }

  // Draws `world` as `camera` sees it into the camera's target texture (nothing when it has none).
  static void Render(const Camera& camera, const WorldView& world, const RenderQuality& quality = {});

 private:
  std::string name_;
  std::shared_ptr<Texture2D> texture_;
  int renders_ = 0;
};

}  // namespace quorin::engine::render
