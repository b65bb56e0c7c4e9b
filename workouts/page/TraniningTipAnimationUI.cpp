/*
 * Slides a tip banner in, holds it and slides it out, driven by one clock. Awake finds or makes
 * the picture and the text, Start records the resting x and parks the banner 500 units to its
 * right. ShowTip sets elapsed_ to 0, and Update then derives position and alpha from it each frame
 * until it sets it back to -1.
 */
#include "workouts/page/TraniningTipAnimationUI.h"

#include <algorithm>

#include "engine/MainLoop.h"
#include "workouts/page/PageStyle.h"

namespace quorin {

void TraniningTipAnimationUI::Awake() {
  rectTrans = engine::ui::RectTransform::Of(gameObject());
  if (!thisImage) thisImage = gameObject()->GetComponent<engine::ui::Image>();
  if (!thisImage) thisImage = gameObject()->AddComponent<engine::ui::Image>();
  if (thisImage->sprite.empty()) thisImage->sprite = "Panel/Tip";  // the white tip reads on a dark plate
  if (!tipText) tipText = page::MakeText(gameObject(), "tipText", {16, 10}, {rectTrans->sizeDelta.x - 32, 40}, 18);
}

void TraniningTipAnimationUI::Start() {
  started_ = true;
  // Read before Place moves the banner, because later positions are offsets from this x.
  localPosX = rectTrans->anchoredPosition().x;
  thisImage->color = {1, 1, 1, imageAlpha};
  Place(localPosX + 500);
}

void TraniningTipAnimationUI::Place(float x) {
  auto p = rectTrans->anchoredPosition();
  rectTrans->SetAnchoredPosition({x, p.y});
}

void TraniningTipAnimationUI::ShowTip(const std::string& text) {
  if (!started_) Start();
  tipText->SetText(text);
  thisImage->color = {1, 1, 1, 0};
  tipText->color = {1, 1, 1, 0};
  Place(localPosX + 500);
  elapsed_ = 0;
}

void TraniningTipAnimationUI::Update() {
  if (elapsed_ < 0) return;
  elapsed_ += static_cast<float>(engine::Time::deltaTime());
  const float slide = time * 0.4f, fade = time * 0.5f, hold = 6;
  float e = elapsed_;
  if (e <= slide + hold) {
    // In: slide over `slide`, fade over `fade`; then hold.
    Place(localPosX + 500 * (1 - std::min(e / slide, 1.0f)));
    float a = std::min(e / fade, 1.0f);
    thisImage->color.a = a;
    tipText->color.a = a;
    return;
  }
  // From here e counts from the start of the exit. With time = 1 that is 6.4 s after ShowTip, and
  // the exit ends 0.5 s later, when the longer fade is done.
  e -= slide + hold;
  Place(localPosX + 500 * std::min(e / slide, 1.0f));
  float a = 1 - std::min(e / fade, 1.0f);
  thisImage->color.a = a;
  tipText->color.a = a;
  if (e >= std::max(slide, fade)) elapsed_ = -1;
}

}  // namespace quorin
