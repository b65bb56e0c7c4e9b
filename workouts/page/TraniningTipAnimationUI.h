// The slide-in banner of coach tips: it slides in from 500 units right of its place while its
// picture and text fade in, holds for 6 s, then fades out while sliding back.
//
//   auto* banner = go->AddComponent<TraniningTipAnimationUI>();
//   banner->ShowTip("Spin up to 95 rpm");
//
// Main thread only.
#pragma once

#include <string>

#include "engine/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace quorin {

class TraniningTipAnimationUI : public engine::Component {
 public:
  float time = 1;
  float localPosX = 0;
  float imageAlpha = 0.8f;
  engine::ui::Image* thisImage = nullptr;
  engine::ui::Text* tipText = nullptr;
  engine::ui::RectTransform* rectTrans = nullptr;

  void Awake() override;
  void Start() override;
  void Update() override;
  void ShowTip(const std::string& text);
  // Seconds since the last ShowTip (negative while none runs).
  float Elapsed() const { return elapsed_; }

 private:
  void Place(float x);
  float elapsed_ = -1;
  bool started_ = false;
};

}  // namespace quorin
