// The GL renderer's effect stage: after the world is drawn into a frame buffer, the camera's
// enabled image effects run over it (render/ImageEffect.h) on pictures of its own (textures with
// their frame buffers, kept for the next frames) with the copy and Gaussian blur programs, and
// the last one's picture goes back into the frame buffer.
//
//   gl::ImageEffects effects;                          // needs a current GL context
//   effects.Run(camera, framebuffer, width, height);   // false: no effect ran, the frame as drawn
//
// Main thread only. Every GL object it makes goes with it.
#pragma once

#include <memory>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/render/ImageEffect.h"

namespace quorin::engine::render {

struct EffectPicture {
  unsigned texture = 0, framebuffer = 0;
  int width = 0, height = 0;
  bool lent = false;
};

namespace gl {

class ImageEffects final : public ImageEffectStage {
 public:
  ImageEffects();
  ~ImageEffects() override;
  ImageEffects(const ImageEffects&) = delete;
  ImageEffects& operator=(const ImageEffects&) = delete;

  // The camera's enabled image effects, in the order added.
  static std::vector<ImageEffect*> Of(const Camera& camera);
  // Runs them over `framebuffer` (of width x height, bound or not); true when one changed it.
  bool Run(const Camera& camera, unsigned framebuffer, int width, int height);

  EffectPicture* GetTemporary(int width, int height) override;
  void ReleaseTemporary(EffectPicture* picture) override;
  void Blit(EffectPicture* from, EffectPicture* to, const EffectMaterial* material = nullptr) override;
  int Width(const EffectPicture* picture) const override { return picture ? picture->width : 0; }
  int Height(const EffectPicture* picture) const override { return picture ? picture->height : 0; }
  int Passes() const override { return passes_; }

 private:
  struct Program {
    unsigned id = 0;
    int texel = -1, offsets = -1, picture = -1;
  };
  std::vector<std::unique_ptr<EffectPicture>> pictures_;
  Program copy_, blur_;
  unsigned vertexArray_ = 0;
  int passes_ = 0;
};

}  // namespace gl
}  // namespace quorin::engine::render
