// Texts longer than their box move instead of being cut: an endless marquee, texts and objects
// that slide left until their end shows and back with pauses, a strip tweened through its
// parent; plus zooming and dragging a picture, and an animation started after a random delay.
//
//   box->AddComponent<SlideLeftText>()->SetText(device.name);   // centred, or a marquee
//   auto* s = nameBox->AddComponent<SlideText>(); s->SetText(riderName); s->stayDuration = 1;
//
// Main thread only. The widths are the texts' preferred widths from the font metrics.
#pragma once

#include <random>
#include <string>

#include "engine/Task.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Tween.h"

namespace quorin {

class SlideLeftText : public engine::Component {
 public:
  // A marquee box of `size` centred at `pos` of the parent: a picture that clips (not drawn
  // itself) and its one text "Text", centred and as wide as its text.
  static SlideLeftText* Create(engine::GameObject* parent, const std::string& name, engine::Vector2 pos,
                               engine::Vector2 size, int fontSize = 20);
  engine::ui::Text* childText = nullptr;
  float time = 5;
  engine::ui::RectTransform* childRectTransform = nullptr;
  float selfWidth = 0;
  float childWidth = 0;
  void Awake() override;
  // Shows `content`: centred when it fits the box, else as a marquee from the box's left edge.
  void SetText(const std::string& content);
  void OnDisable() override;

 private:
  engine::RoutineHandle marquee_;
};

// Slides its first child left until the child's end shows, pauses, slides back, pauses.
class SlideObject : public engine::Component {
 public:
  float rate = 0.05f;
  float stayDuration = 0;
  float slideDistance = 10;  // units a frame
  float delta = 0;
  bool leftMove = true;
  float stayTimer = 0;
  engine::ui::RectTransform* selfTransform = nullptr;
  engine::ui::RectTransform* nameTransform = nullptr;
  engine::Vector2 originPivot, originMinAnchor, originMaxAnchor;
  void Start() override;
  void Update() override;
};

// The same for a text among its children, the direction in the sign of slideDistance.
class SlideText : public engine::Component {
 public:
  float rate = 0.05f;
  float stayDuration = 0;
  float slideDistance = 10;
  float delta = 0;
  bool leftMove = true;
  float stayTimer = 0;
  engine::ui::RectTransform* selfTransform = nullptr;
  engine::ui::RectTransform* nameTransform = nullptr;
  engine::Vector2 originPivot, originMinAnchor, originMaxAnchor;
  engine::ui::Text* nameText = nullptr;
  float imageWidth = 0;
  std::string Text() const { return nameText ? nameText->text : std::string(); }
  void SetText(const std::string& t);
  void SetColor(engine::Color c);
  void Start() override;
  void Update() override;

 protected:
  bool FindText();
  bool started_ = false;
};

// As SlideText, at slideDistance x speed units a second whatever the frame rate.
class SlideTextWithSpeed : public engine::Component {
 public:
  float stayDuration = 0;
  float slideDistance = 10;
  float range = 0;
  engine::ui::Text* nameText = nullptr;
  float delta = 0;
  float stayTimer = 0;
  float speed = 1;
  engine::ui::RectTransform* selfTransform = nullptr;
  engine::ui::RectTransform* nameTransform = nullptr;
  engine::Vector2 originPivot, originMinAnchor, originMaxAnchor;
  void SetText(const std::string& t);
  void SetColor(engine::Color c);
  void Start() override;
  void Update() override;

 private:
  bool FindText();
  bool started_ = false;
};

// Moves a strip wider than its parent through it, pass after pass.
class TextScroll : public engine::Component {
 public:
  engine::ui::RectTransform* parent = nullptr;
  engine::ui::RectTransform* scrollObj = nullptr;
  engine::Vector3 temp{10, 0, 0};
  bool running = false;
  float time = 3;  // units a second
  void Update() override;
  // Stops the pass under way (the strip stays where it is; the next frame starts anew).
  void Reset();

 private:
  engine::ui::TweenPtr tween_;
};

// Zoom a picture with the wheel around the pointer (1x to 3x) and drag it; it snaps back to its
// parent when let go.
class ScrollImageTool : public engine::Component,
                        public engine::ui::IScrollHandler,
                        public engine::ui::IBeginDragHandler,
                        public engine::ui::IDragHandler,
                        public engine::ui::IEndDragHandler {
 public:
  float maxScall = 3;
  float minScall = 1;
  engine::Vector3 offPos;
  engine::Vector3 arragedPos;
  // One zoom step for a wheel turn of `axis` at the pointer `pointer` (screen units).
  void ScrollEvent(float axis, engine::Vector2 pointer);
  void OnScroll(engine::ui::PointerEventData& e) override { ScrollEvent(e.scrollDelta.y, e.position); }
  void OnBeginDrag(engine::ui::PointerEventData& e) override;
  void OnDrag(engine::ui::PointerEventData& e) override;
  void OnEndDrag(engine::ui::PointerEventData& e) override;
};

// Enables `anim` after a random 0..2 s, so that copies of a template do not move in step.
class RandomStartAnim : public engine::Component {
 public:
  static std::mt19937& Random();
  engine::Component* anim = nullptr;
  double startDelay = -1;  // the delay drawn at start
  void Start() override;
  void ShowAnim();
};

}  // namespace quorin
