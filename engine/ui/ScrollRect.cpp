/*
 * Moves a content rectangle inside a view and holds it to the edges. Drags, the wheel, the
 * normalised setters and LateUpdate each work out a wanted anchored position and pass it to
 * SetContentPosition, which stores it and reports a move once through NotifyIfMoved.
 * CalculateOffset supplies the edge correction for drags, wheel and LateUpdate. While dragging_ is
 * set the pointer alone drives the content; after release LateUpdate goes on with the velocity_
 * left by the last OnDrag.
 */
#include "engine/ui/ScrollRect.h"

#include <cmath>

#include "engine/MainLoop.h"
#include "engine/ui/RectPair.h"

namespace quorin::engine::ui {
namespace {
float Axis(Vector2 v, int a) { return a == 0 ? v.x : v.y; }
void SetAxis(Vector2& v, int a, float x) { (a == 0 ? v.x : v.y) = x; }
float RectMin(const Rect& r, int a) { return a == 0 ? r.x : r.y; }
float RectSize(const Rect& r, int a) { return a == 0 ? r.width : r.height; }
// Rubber-band: the further past the edge, the less the content follows.
float RubberDelta(float overStretching, float viewSize) {
  if (viewSize <= 0) return 0;
  // Grows with the overshoot but stays below viewSize: 200 past the edge of a 400 view gives (1 -
  // 1 / 1.275) * 400, about 86.
  return (1 - (1 / ((std::fabs(overStretching) * 0.55f / viewSize) + 1))) * viewSize * (overStretching < 0 ? -1.0f : 1.0f);
}
}  // namespace

Rect ScrollRect::ViewRect() const {
  return viewport ? viewport->WorldRect() : RectTransform::WorldRectOf(gameObject());
}

// Tests the content as if it had already moved by delta, so callers can correct a position before
// setting it.
Vector2 ScrollRect::CalculateOffset(Vector2 delta) const {
  Vector2 offset;
  if (!content || movementType == MovementType::Unrestricted) return offset;
  // The content is mostly the view's child: both rectangles in one walk up the chain.
  Rect c;
  Rect view = detail::WorldRectWithChild(viewport ? viewport->gameObject() : gameObject(), content->gameObject(), &c);
  for (int a = 0; a < 2; ++a) {
    if (!(a == 0 ? horizontal : vertical)) continue;
    float cmin = RectMin(c, a) + Axis(delta, a);
    float cmax = cmin + RectSize(c, a);
    float excess = RectSize(view, a) - RectSize(c, a);
    // The content is widened to the view's size around its pivot. With a view of 400, content of
    // 300 and pivot 1, cmin drops by 100 and cmax stays, so the content's top is held at the
    // view's top.
    if (excess > 0) {  // content smaller than the view: keep it where its pivot puts it
      float pv = Axis(content->pivot, a);
      cmin -= excess * pv;
      cmax += excess * (1 - pv);
    }
    float vmin = RectMin(view, a), vmax = vmin + RectSize(view, a);
    // Content is at least as large as the view by now, so only one edge can have a gap. The
    // tolerance keeps rounding errors from counting as one.
    if (cmin > vmin + 1e-3f) SetAxis(offset, a, vmin - cmin);
    else if (cmax < vmax - 1e-3f) SetAxis(offset, a, vmax - cmax);
  }
  return offset;
}

float ScrollRect::NormalizedOnAxis(int a) const {
  if (!content) return 0;
  Rect view = ViewRect();
  Rect c = content->WorldRect();
  float hidden = RectSize(c, a) - RectSize(view, a);
  // Content that fits has no hidden length to divide by, so the answer is just one end or the
  // other.
  if (hidden <= 0) return RectMin(view, a) > RectMin(c, a) + 1e-3f ? 1.0f : 0.0f;
  return (RectMin(view, a) - RectMin(c, a)) / hidden;
}

void ScrollRect::SetNormalizedOnAxis(int a, float v) {
  if (!content) return;
  if (movementType == MovementType::Clamped) v = Clamp01(v);
  Rect view = ViewRect();
  Rect c = content->WorldRect();
  float hidden = RectSize(c, a) - RectSize(view, a);
  // With 600 hidden and the view's lower edge at 340, v = 0.5 puts the content's lower edge at 40.
  float targetMin = RectMin(view, a) - v * hidden;
  float shift = targetMin - RectMin(c, a);
  if (std::fabs(shift) < 1e-4f) return;
  Vector2 p = ContentPosition();
  SetAxis(p, a, Axis(p, a) + shift);
  SetContentPosition(p);
}

// The axes move one after the other, so listeners can be called twice, first with the old y.
void ScrollRect::SetNormalizedPosition(Vector2 p) {
  SetNormalizedOnAxis(0, p.x);
  SetNormalizedOnAxis(1, p.y);
}

void ScrollRect::SetContentPosition(Vector2 p) {
  if (!content) return;
  // The first move needs its starting point recorded here; otherwise NotifyIfMoved would take the
  // new position as its baseline and report nothing.
  if (!hasPrev_) {
    hasPrev_ = true;
    prevPosition_ = ContentPosition();
  }
  content->SetAnchoredPosition(p);
  NotifyIfMoved();
}

void ScrollRect::NotifyIfMoved() {
  Vector2 now = ContentPosition();
  if (!hasPrev_) {
    hasPrev_ = true;
    prevPosition_ = now;
    return;
  }
  if (now == prevPosition_) return;
  // Stored before the listeners run, so one that moves the content again is compared with this
  // position and not the older one.
  prevPosition_ = now;
  onValueChanged.Invoke(normalizedPosition());
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
  if (!content || !IsActiveAndEnabled()) return;
  NotifyIfMoved();
  velocity_ = {};
  dragging_ = true;
  pointerStart_ = e.pressPosition;  // the content follows the finger from where it went down
  contentStart_ = ContentPosition();
}

void ScrollRect::OnDrag(PointerEventData& e) {
  if (!dragging_ || !content) return;
  Vector2 before = ContentPosition();
  // Counted from the start of the drag, not added to the last position, so rubber-banding does not
  // build up from event to event.
  Vector2 pos = contentStart_ + (e.position - pointerStart_);
  if (!horizontal) pos.x = before.x;
  if (!vertical) pos.y = before.y;
  Vector2 offset = CalculateOffset(pos - before);
  if (movementType != MovementType::Unrestricted) {
    pos = pos + offset;
    // The offset has put the content on the edge; this lets it back out by the damped amount.
    // Pulled 200 past the top of a 400 view, it goes from -200 to 0 and then to about -86.
    if (movementType == MovementType::Elastic) {
      Rect view = ViewRect();
      if (offset.x != 0) pos.x -= RubberDelta(offset.x, view.width);
      if (offset.y != 0) pos.y -= RubberDelta(offset.y, view.height);
    }
  }
  SetContentPosition(pos);
  // Speed of the last move, for the flick after release.
  double dt = MainLoop::Get().FrameInterval();
  // Uses the position really reached, so a drag held by a clamped edge leaves no speed.
  Vector2 moved = ContentPosition() - before;
  velocity_ = moved * static_cast<float>(1.0 / dt);
}

void ScrollRect::OnScroll(PointerEventData& e) {
  if (!content || !IsActiveAndEnabled()) return;
  Vector2 delta = e.scrollDelta;
  delta.y = -delta.y;  // a wheel step up shows what is above: the content moves down
  // A view that scrolls on one axis also takes the wheel's other axis when that one is stronger.
  if (vertical && !horizontal && std::fabs(delta.x) > std::fabs(delta.y)) delta.y = delta.x;
  if (horizontal && !vertical && std::fabs(delta.y) > std::fabs(delta.x)) delta.x = delta.y;
  if (!horizontal) delta.x = 0;
  if (!vertical) delta.y = 0;
  Vector2 pos = ContentPosition() + delta * scrollSensitivity;
  if (movementType != MovementType::Unrestricted) pos = pos + CalculateOffset(pos - ContentPosition());
  velocity_ = {};
  SetContentPosition(pos);
}

void ScrollRect::OnEndDrag(PointerEventData&) {
  dragging_ = false;
  if (!inertia) velocity_ = {};
}

void ScrollRect::LateUpdate() {
  if (!content) return;
  float dt = static_cast<float>(MainLoop::Get().UnscaledDeltaTime());
  if (dragging_ || dt <= 0) {
    NotifyIfMoved();
    return;
  }
  Vector2 pos = ContentPosition();
  Vector2 offset = CalculateOffset({});
  for (int a = 0; a < 2; ++a) {
    float off = Axis(offset, a);
    float v = Axis(velocity_, a);
    // Settling wins over inertia and clears the speed, so a flick that runs past the edge is drawn
    // back.
    if (movementType == MovementType::Elastic && off != 0) {
      // Settle back inside: close most of the gap within `elasticity` seconds.
      float k = elasticity > 0 ? std::exp(-dt * 4.6f / elasticity) : 0;
      float remaining = off * k;
      SetAxis(pos, a, Axis(pos, a) + off - remaining);
      // The exponential alone would never arrive, so the last half unit is closed in one step.
      if (std::fabs(remaining) < 0.5f) SetAxis(pos, a, Axis(pos, a) + remaining);
      SetAxis(velocity_, a, 0);
    } else if (inertia && v != 0) {
      // The power of dt makes the slowdown independent of frame rate: at 0.135, a speed of 1000 is
      // 135 after one second.
      v *= std::pow(decelerationRate, dt);
      if (std::fabs(v) < 1) v = 0;
      SetAxis(velocity_, a, v);
      SetAxis(pos, a, Axis(pos, a) + v * dt);
    } else {
      SetAxis(velocity_, a, 0);
    }
  }
  if (movementType == MovementType::Clamped) pos = pos + CalculateOffset(pos - ContentPosition());
  if (!(pos == ContentPosition())) SetContentPosition(pos);
  else NotifyIfMoved();
}

// A drag cut off here stays dead: OnDrag does nothing until the next OnBeginDrag.
void ScrollRect::OnDisable() {
  dragging_ = false;
  velocity_ = {};
}

}  // namespace quorin::engine::ui
