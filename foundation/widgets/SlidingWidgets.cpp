/*
 * Moves over-long texts and objects inside their boxes, by coroutine, by per-frame steps or by
 * tween. The sliding components subtract the child's width from the box's to get the room, let
 * FitsOrAnchor settle whether anything has to move, then keep delta between the room and 0; the
 * two text variants share SignedSlide for that. The marquee is a coroutine that SetText restarts,
 * while the strip is handed to a tween and Update only begins the next pass. Template anchors and
 * pivots must be noted before the first FitsOrAnchor, which overwrites them.
 */
#include "foundation/widgets/SlidingWidgets.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/Tweens.h"
#include "foundation/DialogKit.h"

namespace quorin {

using engine::ui::RectTransform;

namespace {
float WidthOf(RectTransform* rt) { return rt ? rt->rect().width : 0; }
void SetX(RectTransform* rt, float x) {
  if (!rt) return;
  auto p = rt->anchoredPosition();
  rt->SetAnchoredPosition({x, p.y});
}

// A child that fits goes back to its template place (true); an over-long one is anchored at the
// box's left middle to slide (false).
template <typename T>
bool FitsOrAnchor(T& s, float room) {
  // Room is box width minus child width: a box of 100 with a child of 80 leaves 20 and fits, with
  // a child of 160 it leaves -60 and slides. An exact fit, 0, takes the sliding branch with
  // nowhere to go.
  if (room > 0) {
    s.nameTransform->pivot = s.originPivot;
    s.nameTransform->anchorMin = s.originMinAnchor;
    s.nameTransform->anchorMax = s.originMaxAnchor;
    SetX(s.nameTransform, 0);
    // Slide and pause restart from zero, so a child that later grows too long begins with its
    // start showing.
    s.delta = 0;
    s.stayTimer = 0;
    return true;
  }
  // With pivot and anchors at the left middle, x is the child's left edge measured from the box's:
  // 0 shows the start, `room` shows the end.
  s.nameTransform->anchorMin = s.nameTransform->anchorMax = s.nameTransform->pivot = {0, 0.5f};
  return false;
}

// One step between `room` (left end, negative) and 0, the direction in the sign of
// slideDistance, pausing stayDuration at each end.
template <typename T>
void SignedSlide(T& s, float room, float step, float dt) {
  s.stayTimer -= dt;
  if (s.stayTimer > 0) {
    // The room can change during a pause, for instance through a new text, so delta is kept inside
    // it. std::clamp needs room <= 0, which FitsOrAnchor's false result ensures.
    s.delta = std::clamp(s.delta, room, 0.0f);
  } else {
    s.delta += step;
    // The end is chosen by the sign of slideDistance, so step must carry the same sign. With room
    // -60, delta 0 and slideDistance 10 the first step reaches 10, is put back to 0 and turns the
    // direction to -10; later steps run to -60 and turn again.
    if ((s.slideDistance < 0 && s.delta <= room) || (s.slideDistance > 0 && s.delta >= 0)) {
      s.delta = s.slideDistance < 0 ? room : 0;
      s.slideDistance = -s.slideDistance;
      s.stayTimer = s.stayDuration;
    }
  }
  SetX(s.nameTransform, s.delta);
}

// Finds the text among the box's children and notes its template place.
template <typename T>
bool FindTextOf(T& s, engine::GameObject* box) {
  if (!s.nameText) s.nameText = box->GetComponentInChildren<engine::ui::Text>(true);
  if (s.nameText && !s.nameTransform) {
    // Taken once, together with the transform, because FitsOrAnchor later writes to these same
    // fields.
    s.nameTransform = RectTransform::Of(s.nameText->gameObject());
    s.originPivot = s.nameTransform->pivot;
    s.originMinAnchor = s.nameTransform->anchorMin;
    s.originMaxAnchor = s.nameTransform->anchorMax;
  }
  return s.nameText != nullptr;
}

// Moves the text 2 units per wait of 0.01 s. The handle is tested after each wait before self is
// touched, since the component can go with its object meanwhile.
engine::Task<void> Marquee(SlideLeftText* self, std::weak_ptr<engine::GameObject> alive) {
  while (!alive.expired()) {
    engine::Log::Debug("OnTextMove");
    auto* rt = self->childRectTransform;
    if (!rt) co_return;
    float x = rt->anchoredPosition().x;
    // A text 300 wide runs down to -300, jumps to 300 and is set to 298 in the same step.
    if (x <= -self->childWidth) x = self->childWidth;  // re-enters from the right
    SetX(rt, x - 2);
    co_await engine::WaitSeconds(0.01);
  }
}
}  // namespace

SlideLeftText* SlideLeftText::Create(engine::GameObject* parent, const std::string& name, engine::Vector2 pos,
                                     engine::Vector2 size, int fontSize) {
  engine::GameObject* box = DialogKit::MakeRect(parent, name, pos, size);
  auto* picture = box->AddComponent<engine::ui::Image>();
  picture->color = {1, 1, 1, 0};
  picture->raycastTarget = false;
  box->AddComponent<engine::ui::Mask>()->showMaskGraphic = false;
  engine::ui::Text* text = DialogKit::MakeText(box, "Text", {0, 0}, size, "", fontSize);
  text->alignment = engine::ui::TextAnchor::MiddleCenter;
  text->wrap = false;
  // Added last, so that the child "Text" exists by the time Awake looks for it.
  return box->AddComponent<SlideLeftText>();
}

void SlideLeftText::Awake() {
  if (!childText) {
    if (auto* t = gameObject()->Find("Text")) childText = t->GetComponent<engine::ui::Text>();
    if (!childText) childText = gameObject()->GetComponentInChildren<engine::ui::Text>(true);
  }
  if (childText) childRectTransform = RectTransform::Of(childText->gameObject());
  selfWidth = WidthOf(RectTransform::Of(gameObject()));
}

void SlideLeftText::SetText(const std::string& content) {
  // The old marquee moves the same transform, so it ends before the new text is measured and
  // placed.
  marquee_.Stop();
  if (!childText) Awake();
  if (!childText) return;
  childText->text = content;
  childWidth = childText->PreferredWidth();
  childRectTransform->SetWidth(childWidth);
  if (childWidth <= selfWidth) {
    childRectTransform->SetAnchoredPosition({0, 0});
    return;
  }
  // The text is placed by its centre: 300 wide in a box of 200 it starts at 50, so its left edge
  // is at 50 - 150 = -100, the box's own left edge.
  childRectTransform->SetAnchoredPosition({(childWidth - selfWidth) * 0.5f, 0});
  marquee_ = StartCoroutine(Marquee(this, gameObject()->Handle()));
}

void SlideLeftText::OnDisable() { marquee_.Stop(); }

void SlideObject::Start() {
  selfTransform = RectTransform::Of(gameObject());
  if (gameObject()->ChildCount() > 0) nameTransform = RectTransform::Of(gameObject()->Child(0));
  if (nameTransform) {
    originPivot = nameTransform->pivot;
    originMinAnchor = nameTransform->anchorMin;
    originMaxAnchor = nameTransform->anchorMax;
  }
}

void SlideObject::Update() {
  if (!nameTransform || !selfTransform) return;
  // Box 100 and child 130 give -30: with slideDistance 10 and no pause, delta goes -10, -20, -30
  // and then turns.
  float width = WidthOf(selfTransform) - WidthOf(nameTransform);
  if (FitsOrAnchor(*this, width)) return;
  // The pause counts in seconds, the step below in frames. Unlike in SignedSlide the direction
  // lies in leftMove, and slideDistance keeps its sign.
  stayTimer -= static_cast<float>(engine::Time::deltaTime());
  if (stayTimer > 0) {
    delta = std::clamp(delta, width, 0.0f);
  } else if (leftMove) {
    delta -= slideDistance;
    if (delta <= width) {
      delta = width;
      leftMove = false;
      stayTimer = stayDuration;
    }
  } else {
    delta += slideDistance;
    if (delta >= 0) {
      delta = 0;
      leftMove = true;
      stayTimer = stayDuration;
    }
  }
  SetX(nameTransform, delta);
}

bool SlideText::FindText() { return FindTextOf(*this, gameObject()); }

void SlideText::Start() {
  selfTransform = RectTransform::Of(gameObject());
  FindText();
  started_ = true;
}

void SlideText::SetText(const std::string& t) {
  // Works before Start too, as the text is looked up on demand; Update stays idle until
  // selfTransform is set.
  if (!FindText()) return;
  imageWidth = WidthOf(RectTransform::Of(gameObject()));
  nameText->text = t;
}

void SlideText::SetColor(engine::Color c) {
  if (FindText()) nameText->color = c;
}

void SlideText::Update() {
  if (!nameTransform || !selfTransform || !nameText) return;
  float width = WidthOf(selfTransform) - nameText->PreferredWidth();
  if (FitsOrAnchor(*this, width)) return;
  SignedSlide(*this, width, slideDistance, static_cast<float>(engine::Time::deltaTime()));
}

bool SlideTextWithSpeed::FindText() { return FindTextOf(*this, gameObject()); }

void SlideTextWithSpeed::Start() {
  selfTransform = RectTransform::Of(gameObject());
  FindText();
  started_ = true;
}

void SlideTextWithSpeed::SetText(const std::string& t) {
  if (FindText()) nameText->text = t;
}

void SlideTextWithSpeed::SetColor(engine::Color c) {
  if (FindText()) nameText->color = c;
}

void SlideTextWithSpeed::Update() {
  if (!nameTransform || !selfTransform || !nameText) return;
  range = WidthOf(selfTransform) - nameText->PreferredWidth();
  if (FitsOrAnchor(*this, range)) return;
  auto dt = static_cast<float>(engine::Time::deltaTime());
  // slideDistance -10 at speed 4 and a frame of 0.05 s gives a step of -2. Speed must be positive,
  // or the step would run against the sign SignedSlide tests.
  SignedSlide(*this, range, slideDistance * speed * dt, dt);
}

void TextScroll::Update() {
  // `running` lets one tween at a time move the strip; its completion clears the flag and a later
  // Update starts the next pass.
  if (running || !parent || !scrollObj) return;
  float stripWidth = WidthOf(scrollObj);
  if (stripWidth <= WidthOf(parent)) return;
  running = true;
  float x = scrollObj->anchoredPosition().x;
  // The distance is from the present x to -stripWidth: x 200, strip 300 and 50 units a second take
  // 10 s. A strip already beyond that point would give a negative time, hence the max below.
  double duration = time > 0 ? (x + stripWidth) / time : 0;
  tween_ = engine::ui::MoveTo(scrollObj, {-stripWidth, 0}, std::max(0.0, duration));
  tween_->OnComplete([this] {
    scrollObj->SetAnchoredPosition({WidthOf(parent), 0});
    running = false;
  });
}

void TextScroll::Reset() {
  if (tween_) tween_->Kill();
  tween_.reset();
  // Update returns early while this is set, so without clearing it no new pass could begin.
  running = false;
}

void ScrollImageTool::ScrollEvent(float axis, engine::Vector2 pointer) {
  auto* rt = RectTransform::Of(gameObject());
  engine::Vector3 scale = transform().localScale();
  engine::Rect world = rt->WorldRect();
  // The pivot's place on screen, taken before scaling; scaling about the pivot leaves it there, so
  // it still holds further down.
  engine::Vector2 at{world.x + rt->pivot.x * world.width, world.y + rt->pivot.y * world.height};
  float width = rt->rect().width, height = rt->rect().height;
  if (axis > 0) scale = {scale.x + 0.1f, scale.y + 0.1f, scale.z + 0.1f};
  if (axis < 0) scale = {scale.x - 0.1f, scale.y - 0.1f, scale.z - 0.1f};
  const bool over = scale.x > maxScall, under = !over && scale.x < minScall;
  if (over) scale = {maxScall, maxScall, 1};
  if (under) scale = {1, 1, 1};
  transform().SetLocalScale(scale);
  // Moves the pivot under the pointer for the next step. Dividing by the scale turns screen
  // distance into a share of the unscaled size: 80 units right at width 400 and scale 2 is 0.1, so
  // pivot 0.5 becomes 0.6. At a limit the pivot stays.
  if (!over && !under && width > 0 && height > 0 && scale.x != 0 && scale.y != 0) {
    // A picture without size keeps its pivot: there is nothing to divide by.
    rt->pivot = {rt->pivot.x + (pointer.x - at.x) / width / scale.x, rt->pivot.y + (pointer.y - at.y) / height / scale.y};
    // Shifting the position by the same distance cancels the jump that a pivot change alone would
    // cause.
    auto p = rt->anchoredPosition();
    rt->SetAnchoredPosition({p.x + pointer.x - at.x, p.y + pointer.y - at.y});
  }
}

void ScrollImageTool::OnBeginDrag(engine::ui::PointerEventData& e) {
  auto p = RectTransform::Of(gameObject())->anchoredPosition();
  arragedPos = {e.position.x, e.position.y, 0};
  // Keeps the grab distance: picture at 30 and pointer at 100 give -70, so a pointer at 140 puts
  // the picture at 70.
  offPos = {p.x - e.position.x, p.y - e.position.y, 0};
}

void ScrollImageTool::OnDrag(engine::ui::PointerEventData& e) {
  RectTransform::Of(gameObject())->SetAnchoredPosition({offPos.x + e.position.x, offPos.y + e.position.y});
}

void ScrollImageTool::OnEndDrag(engine::ui::PointerEventData&) {
  RectTransform::Of(gameObject())->SetAnchoredPosition({0, 0});
}

std::mt19937& RandomStartAnim::Random() {
  // One generator with a fixed seed serves all instances, so the delays depend on the order of the
  // draws and repeat from run to run.
  static std::mt19937 gen(7u);
  return gen;
}

void RandomStartAnim::Start() {
  startDelay = std::uniform_real_distribution<double>(0.0, 2.0)(Random());
  auto alive = gameObject()->Handle();
  engine::ui::Tween::DelayedCall(startDelay, [this, alive] {
    // The handle is checked before `this` is used, as the object may be gone when the delay ends.
    if (!alive.expired()) ShowAnim();
  })->SetLink(gameObject());
}

void RandomStartAnim::ShowAnim() {
  if (anim) anim->SetEnabled(true);
}

}  // namespace quorin
