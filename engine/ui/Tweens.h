// Ready-made tweens of UI objects: fades, colours, moves of the anchored or local position,
// scale and fill amount. Each is linked to the object it moves, so it dies with that object.
//
//   ui::FadeTo(group, 0, 0.2)->OnComplete([=] { panel->SetActive(false); });
//   ui::MoveTo(ui::RectTransform::Of(card), {0, -120}, 0.3)->SetEase(ui::Ease::OutBack);
//   ui::FillTo(ring, 1, 2.0)->SetEase(ui::Ease::Linear);
//
// Main thread only. A nullptr target gives nullptr.
#pragma once

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Tween.h"

namespace quorin::engine::ui {

// Alpha of a graphic's colour (Image, Text, RawImage) or of a canvas group.
TweenPtr FadeTo(Graphic* g, float alpha, double duration);
TweenPtr FadeTo(CanvasGroup* g, float alpha, double duration);
// The whole colour of a graphic.
TweenPtr ColorTo(Graphic* g, Color c, double duration);
// The anchored position, or one axis of it.
TweenPtr MoveTo(RectTransform* rt, Vector2 anchored, double duration);
TweenPtr MoveXTo(RectTransform* rt, float x, double duration);
TweenPtr MoveYTo(RectTransform* rt, float y, double duration);
// The local position of any object.
TweenPtr LocalMoveTo(GameObject* go, Vector3 local, double duration);
// The local scale (uniform or per axis).
TweenPtr ScaleTo(GameObject* go, Vector3 scale, double duration);
TweenPtr ScaleTo(GameObject* go, float scale, double duration);
// The fill amount of an image.
TweenPtr FillTo(Image* img, float amount, double duration);

}  // namespace quorin::engine::ui
