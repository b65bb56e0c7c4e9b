// Scroll views that report drags and drag ends at their edges, a flow layout that wraps chips
// into rows, pointer helpers (actions per pointer event, a forwarder to the result pager, "is
// this over the UI", closing a pop-up on a tap outside it, hover panels), two motion effects
// and the per-line vertex range of the letter-spacing effect.
//
//   auto* list = go->AddComponent<ScrollRectEx>();
//   list->SetEndDragEventType(DragEvent::Down);
//   list->callback = [&] { LoadNextPage(); };      // released at or past the end
//   go->AddComponent<PointerEvent>()->SetDownEvent([&] { Hold(); })->SetUpEvent([&] { Let(); });
//
// Main thread only. Links to pages above the foundation (the result pager, the root object's
// description panel) are hooks the app installs.
#pragma once

#include <functional>
#include <random>
#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Tween.h"
#include "foundation/UtilCallbacks.h"
#include "foundation/widgets/RecyclingScrollView.h"

namespace quorin {

class ScrollRectEx : public engine::ui::ScrollRect {
 public:
  using dragEndCallBack = std::function<void()>;
  dragEndCallBack callback;
  DragEvent mDragEventType = DragEvent::None;
  Util::NoneParamFunction onDragCallback;

  void SetEndDragEventType(DragEvent e) { mDragEventType = e; }
  void SetOnDragEventCallback(Util::NoneParamFunction cb) { onDragCallback = std::move(cb); }
  void OnBeginDrag(engine::ui::PointerEventData& e) override { ScrollRect::OnBeginDrag(e); }
  void OnEndDrag(engine::ui::PointerEventData& e) override;
  void OnDrag(engine::ui::PointerEventData& e) override;
};

// Calls its action when a drag ends at or past the list's end.
class DragScrollRect : public engine::ui::ScrollRect {
 public:
  bool isDrag = false;
  std::function<void()> _action;
  void SetAction(std::function<void()> action) { _action = std::move(action); }
  void OnEndDrag(engine::ui::PointerEventData& e) override;
  void OnDrag(engine::ui::PointerEventData& e) override;
};

// Calls its action at the end of every drag.
class ProgressScrollRect : public engine::ui::ScrollRect {
 public:
  bool isDrag = false;
  std::function<void()> _action;
  void SetAction(std::function<void()> action) { _action = std::move(action); }
  void OnEndDrag(engine::ui::PointerEventData& e) override;
  void OnDrag(engine::ui::PointerEventData& e) override;
};

// Places children with a layout element left to right, wrapping into rows.
class AutoFlowLayout : public engine::Component, public engine::ui::ILayoutController {
 public:
  float _paddingX = 0;
  float _paddingY = 0;
  float _itemSpacing = 0;
  engine::ui::RectTransform* RectTransform() const { return engine::ui::RectTransform::Of(gameObject()); }
  void SetLayoutHorizontal() override { SetHorizontalAndVerticalLayout(); }
  void SetLayoutVertical() override { SetHorizontalAndVerticalLayout(); }
  void SetHorizontalAndVerticalLayout();
};

// Turns pointer events into optional actions; a press that leaves delivers its exit at release.
class PointerEvent : public engine::Component,
                     public engine::ui::IPointerEnterHandler,
                     public engine::ui::IPointerUpHandler,
                     public engine::ui::IPointerDownHandler,
                     public engine::ui::IPointerExitHandler {
 public:
  std::function<void()> _enterAction, _exitAction, _downAction, _upAction;
  bool _isDown = false;
  bool _isEnter = false;
  PointerEvent* SetEnterEvent(std::function<void()> a) { _enterAction = std::move(a); return this; }
  PointerEvent* SetExitEvent(std::function<void()> a) { _exitAction = std::move(a); return this; }
  PointerEvent* SetDownEvent(std::function<void()> a) { _downAction = std::move(a); return this; }
  PointerEvent* SetUpEvent(std::function<void()> a) { _upAction = std::move(a); return this; }
  void OnPointerEnter(engine::ui::PointerEventData& e) override;
  void OnPointerUp(engine::ui::PointerEventData& e) override;
  void OnPointerDown(engine::ui::PointerEventData& e) override;
  void OnPointerExit(engine::ui::PointerEventData& e) override;
};

// Passes pointer down and up on to the result page's swipe pager while a ride display exists.
class PassMouseEvent : public engine::Component,
                       public engine::ui::IPointerDownHandler,
                       public engine::ui::IPointerUpHandler {
 public:
  // The result pager's handlers; empty outside the ride scenes (the ride display installs them).
  static std::function<void(engine::ui::PointerEventData&)> resultPagerDown;
  static std::function<void(engine::ui::PointerEventData&)> resultPagerUp;
  void OnPointerDown(engine::ui::PointerEventData& e) override;
  void OnPointerUp(engine::ui::PointerEventData& e) override;
};

class ClickIsOverUI {
 public:
  static ClickIsOverUI& Instance();
  bool IsPointerOverUIObject(int fingerID) const;
  bool IsPointerOverUIObject(engine::Vector2 screenPosition) const;
  bool IsPointerOverUIObject(const engine::ui::Canvas* canvas, engine::Vector2 screenPosition) const;
};

// Closes a pop-up when the rider taps anywhere outside it.
class ClickToInvisible : public engine::Component,
                         public engine::ui::IPointerEnterHandler,
                         public engine::ui::IPointerExitHandler {
 public:
  bool isPointerInside = false;
  std::vector<engine::ui::Image*> clickHideImgs;
  std::vector<engine::ui::Image*> outShowImgs;
  engine::GameObject* hideObj = nullptr;
  void OnPointerEnter(engine::ui::PointerEventData& e) override { isPointerInside = true; }
  void OnPointerExit(engine::ui::PointerEventData& e) override { isPointerInside = false; }
  void Update() override;
};

// The root object's TSS description panel; the app points it at the root object.
struct TssDescription {
  static std::function<void(bool show)> changeStatus;
};

class HoverOperationButtonUI : public engine::Component {
 public:
  void Start() override;
  void OnPointerClick();
};

class HoverOperationUI : public engine::Component, public engine::ui::IPointerClickHandler {
 public:
  void OnPointerClick(engine::ui::PointerEventData& e) override;
};

class OnPointShowImage : public engine::Component,
                         public engine::ui::IPointerEnterHandler,
                         public engine::ui::IPointerExitHandler {
 public:
  engine::ui::Image* codeImage = nullptr;
  void OnPointerEnter(engine::ui::PointerEventData& e) override;
  void OnPointerExit(engine::ui::PointerEventData& e) override;
};

// The profile page's slide-in of two panels.
class InfoAnim : public engine::Component {
 public:
  engine::GameObject* targetInfo = nullptr;
  engine::GameObject* targetCat = nullptr;
  float infoStartPos = 0, infoEndPos = 0, catStartPos = 0, catEndPos = 0;
  float infoTargetX = -343;
  float catTargetX = -108;
  float moveTime = 0.2f;
  bool isInit = false;
  void InitAnim();
  void GetStartEndPos();
  void ResetStartPos();
  void PlayAnim();
  void ResetState() { isInit = false; }
  void OnEnable() override;

 private:
  std::vector<engine::ui::TweenPtr> tweens_;
};

// Gentle bobbing between range-1 and range+1 units above the start, with a random phase.
class UpDown : public engine::Component {
 public:
  // Seeded once for the run; tests may reseed.
  static std::mt19937& Random();
  engine::Vector3 startPos;
  float range = 0;
  float time = 0;
  engine::Vector3 delta;
  float PI2 = 6.2831855f;
  void Start() override;
  void Update() override;
};

// A range of vertices of one text line: six a character.
class Line {
 public:
  Line(int startVertexIndex, int length)
      : _startVertexIndex(startVertexIndex), _endVertexIndex(startVertexIndex + 6 * length - 1), _vertexCount(6 * length) {}
  int StartVertexIndex() const { return _startVertexIndex; }
  int EndVertexIndex() const { return _endVertexIndex; }
  int VertexCount() const { return _vertexCount; }

 private:
  int _startVertexIndex;
  int _endVertexIndex;
  int _vertexCount;
};

}  // namespace quorin
