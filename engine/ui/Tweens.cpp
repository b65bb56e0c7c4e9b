/*
 * Builds each tween from a getter and setter that capture the target's raw pointer, then links it
 * to the owning object. The captures own nothing, so the link is what stops the setters from
 * running once that object is destroyed. The start value comes from the getter when the tween
 * starts, not when these functions are called.
 */
#include "engine/ui/Tweens.h"

namespace quorin::engine::ui {

TweenPtr FadeTo(Graphic* g, float alpha, double d) {
  // A caller that chains settings onto the result must pass a non-null target.
  if (!g) return nullptr;
  return Tween::To([g] { return g->color.a; }, [g](float v) { g->color.a = v; }, alpha, d)->SetLink(g->gameObject());
}

TweenPtr FadeTo(CanvasGroup* g, float alpha, double d) {
  if (!g) return nullptr;
  return Tween::To([g] { return g->alpha; }, [g](float v) { g->alpha = v; }, alpha, d)->SetLink(g->gameObject());
}

// Writes alpha too, so it competes with a FadeTo running on the same graphic.
TweenPtr ColorTo(Graphic* g, Color c, double d) {
  if (!g) return nullptr;
  return Tween::To([g] { return g->color; }, [g](Color v) { g->color = v; }, c, d)->SetLink(g->gameObject());
}

TweenPtr MoveTo(RectTransform* rt, Vector2 p, double d) {
  if (!rt) return nullptr;
  return Tween::To([rt] { return rt->anchoredPosition(); }, [rt](Vector2 v) { rt->SetAnchoredPosition(v); }, p, d)
      ->SetLink(rt->gameObject());
}

TweenPtr MoveXTo(RectTransform* rt, float x, double d) {
  if (!rt) return nullptr;
  return Tween::To([rt] { return rt->anchoredPosition().x; },
                   [rt](float v) { rt->SetAnchoredPosition({v, rt->anchoredPosition().y}); }, x, d)
      ->SetLink(rt->gameObject());
}

TweenPtr MoveYTo(RectTransform* rt, float y, double d) {
  if (!rt) return nullptr;
  return Tween::To([rt] { return rt->anchoredPosition().y; },
                   [rt](float v) { rt->SetAnchoredPosition({rt->anchoredPosition().x, v}); }, y, d)
      ->SetLink(rt->gameObject());
}

TweenPtr LocalMoveTo(GameObject* go, Vector3 p, double d) {
  if (!go) return nullptr;
  return Tween::To([go] { return go->transform().localPosition(); }, [go](Vector3 v) { go->transform().SetLocalPosition(v); },
                   p, d)
      ->SetLink(go);
}

TweenPtr ScaleTo(GameObject* go, Vector3 s, double d) {
  if (!go) return nullptr;
  return Tween::To([go] { return go->transform().localScale(); }, [go](Vector3 v) { go->transform().SetLocalScale(v); }, s, d)
      ->SetLink(go);
}

// Sets z as well; the null check and link come from the overload it calls.
TweenPtr ScaleTo(GameObject* go, float s, double d) { return ScaleTo(go, Vector3{s, s, s}, d); }

TweenPtr FillTo(Image* img, float amount, double d) {
  if (!img) return nullptr;
  // Eased values reach SetFillAmount unclamped: a linear run from 0 to 2 over 1 s shows a full
  // image from 0.5 s on.
  return Tween::To([img] { return img->fillAmount(); }, [img](float v) { img->SetFillAmount(v); }, amount, d)
      ->SetLink(img->gameObject());
}

}  // namespace quorin::engine::ui
