// Full-screen effects after a camera has drawn the 3D world: the enabled ImageEffect components
// on the camera's object, in the order added, each read the frame drawn so far and write the
// frame the next one reads, through the pictures and passes the renderer's effect stage lends
// them (the GL renderer's; a world drawn without GL runs none).
//
//   class Soften : public render::ImageEffect {
//     bool OnRenderImage(render::ImageEffectStage& stage, render::EffectPicture* from,
//                        render::EffectPicture* to) override {
//       stage.Blit(from, to, &material);   // a pass of the material's program
//       return true;
//     }
//     render::EffectMaterial material{render::EffectMaterial::kGaussianBlur};
//   };
//
// Main thread only.
#pragma once

#include <map>
#include <string>

#include "engine/GameObject.h"

namespace quorin::engine::render {

// A pass's program and its vector properties ("_offsets" and the like).
class EffectMaterial {
 public:
  // The programs the effect stage has: a copy, and a Gaussian blur of 7 taps a pass along
  // "_offsets" (x, y in pixels of the picture read).
  static constexpr const char* kCopy = "Hidden/Copy";
  static constexpr const char* kGaussianBlur = "Hidden/GaussianBlur";
  struct Vector4 {
    float x = 0, y = 0, z = 0, w = 0;
  };
  std::string shader = kCopy;
  EffectMaterial() = default;
  explicit EffectMaterial(std::string s) : shader(std::move(s)) {}
  void SetVector(const std::string& name, Vector4 v) { vectors_[name] = v; }
  // The property, or (0, 0, 0, 0) when never set.
  Vector4 GetVector(const std::string& name) const {
    auto it = vectors_.find(name);
    return it == vectors_.end() ? Vector4{} : it->second;
  }

 private:
  std::map<std::string, Vector4> vectors_;
};

// A picture of the effect stage (the frame, or one it lent).
struct EffectPicture;

// What an effect may do while it runs: borrow pictures, draw one into another.
class ImageEffectStage {
 public:
  virtual ~ImageEffectStage() = default;
  // A picture of that size (at least 1 x 1), in the frame's format, until released.
  virtual EffectPicture* GetTemporary(int width, int height) = 0;
  virtual void ReleaseTemporary(EffectPicture* picture) = 0;
  // Draws `from` over the whole of `to` (scaled, filtered) with the material's program (none:
  // a copy).
  virtual void Blit(EffectPicture* from, EffectPicture* to, const EffectMaterial* material = nullptr) = 0;
  virtual int Width(const EffectPicture* picture) const = 0;
  virtual int Height(const EffectPicture* picture) const = 0;
  // Passes drawn so far in this stage's life (for tests and the profiler).
  virtual int Passes() const = 0;
};

class ImageEffect : public Component {
 public:
  // Writes the frame after this effect into `to` from the frame in `from`; false when it did
  // nothing (the frame passes on as it was).
  virtual bool OnRenderImage(ImageEffectStage& stage, EffectPicture* from, EffectPicture* to) = 0;
};

}  // namespace quorin::engine::render
