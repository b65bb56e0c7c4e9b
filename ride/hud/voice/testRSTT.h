// A two-button test panel for speech-to-text recording: `mai` starts a recording, `yang` stops
// it, each flipping its own picture pair; the panel polls the voice service every frame.
//
//   auto* panel = go->AddComponent<testRSTT>();
//   panel->mai->Click();   // recording
//
// Main thread only.
#pragma once

#include <string>

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

namespace quorin {

class testRSTT : public engine::Component {
 public:
  engine::ui::Button* mai = nullptr;
  engine::ui::Button* yang = nullptr;
  std::string sprites1[2] = {"mic_on", "mic_off"};
  std::string sprites2[2] = {"stop_on", "stop_off"};
  bool openV = true;
  bool openC = true;

  void Awake() override;
  void Start() override;
  void Update() override;
};

}  // namespace quorin
