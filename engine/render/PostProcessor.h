// The post-processing of a camera: which effects it applies while the engine's post-processing
// is on for the main camera. The renderer draws the vignette; the other effects are recorded.
//
//   auto* post = cameraObject->AddComponent<render::PostProcessor>();
//   post->settings.VignetteEnabled = false;
//
// Main thread only.
#pragma once

#include "engine/GameObject.h"

namespace quorin::engine::render {

class PostProcessor final : public Component {
 public:
  struct Settings {
    bool VignetteEnabled = true;
    bool BlurEnabled = false;
    bool ColorGradingEnabled = true;
    bool LUTEnabled = false;
    bool ChromaticAbberationEnabled = false;
  };
  Settings settings;
};

}  // namespace quorin::engine::render
