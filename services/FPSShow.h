// Frame-rate probes for testers: a label showing the frame rate of the last second, coloured by
// how smooth it is, and a button that shows or hides such a label (not in a release build on a
// production server).
//
//   label->AddComponent<FPSShow>()->FPSTex = text;
//   button->AddComponent<ShowFPSEvent>()->fpsText = label;
//
// Main thread only.
#pragma once

#include <memory>

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace quorin {

class FPSShow : public engine::Component {
 public:
  engine::ui::Text* FPSTex = nullptr;
  // Shared by every label.
  static inline float time = 0, frameCount = 0, fps = 0;
  void Start() override;
  void Update() override;
};

class ShowFPSEvent : public engine::Component {
 public:
  engine::ui::Button* showFpsBut = nullptr;
  bool isShow = false;
  std::weak_ptr<engine::GameObject> fpsText;
  void Start() override;
  // What a click does.
  void OnClick();
};

}  // namespace quorin
