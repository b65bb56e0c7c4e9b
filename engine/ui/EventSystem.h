// Pointer and selection events of the UI: raycasts of a screen position against the widgets
// of every canvas, and delivery of enter, exit, down, up, click, drag and select events to the
// components that handle them (the handler is looked up from the hit object upwards).
//
//   class Hover : public engine::Component, public ui::IPointerEnterHandler {
//     void OnPointerEnter(ui::PointerEventData&) override { shown = true; }
//   };
//   GameObject* top = ui::EventSystem::Raycast({960, 540});
//   bool clicked = ui::EventSystem::Click(button);   // as a rider's tap on its centre
//
// Presses and releases also feed mouse button 0 of ui::Input. Main thread only. Screen positions are in canvas units, origin at the lower-left corner.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Math.h"

namespace quorin::engine::ui {

class Canvas;

struct BaseEventData {
  bool used = false;
  void Use() { used = true; }
};

struct RaycastResult {
  GameObject* gameObject = nullptr;
  int sortingOrder = 0;  // of the canvas it draws with
  int depth = 0;         // drawing order within all canvases; higher is on top
};

struct PointerEventData : BaseEventData {
  int pointerId = -1;
  Vector2 position;
  Vector2 pressPosition;
  Vector2 delta;
  Vector2 scrollDelta;  // wheel steps; y > 0 scrolls towards the start
  int clickCount = 0;
  bool dragging = false;
  bool eligibleForClick = false;
  GameObject* pointerEnter = nullptr;   // object under the pointer (the hit)
  GameObject* pointerPress = nullptr;   // object that got the down event
  GameObject* pointerDrag = nullptr;    // object that gets drag events
  RaycastResult pointerCurrentRaycast;
  RaycastResult pointerPressRaycast;
};

// Handler interfaces: a component implements the ones it wants.
struct IPointerEnterHandler { virtual ~IPointerEnterHandler() = default; virtual void OnPointerEnter(PointerEventData& e) = 0; };
struct IPointerExitHandler { virtual ~IPointerExitHandler() = default; virtual void OnPointerExit(PointerEventData& e) = 0; };
struct IPointerDownHandler { virtual ~IPointerDownHandler() = default; virtual void OnPointerDown(PointerEventData& e) = 0; };
struct IPointerUpHandler { virtual ~IPointerUpHandler() = default; virtual void OnPointerUp(PointerEventData& e) = 0; };
struct IPointerClickHandler { virtual ~IPointerClickHandler() = default; virtual void OnPointerClick(PointerEventData& e) = 0; };
struct IBeginDragHandler { virtual ~IBeginDragHandler() = default; virtual void OnBeginDrag(PointerEventData& e) = 0; };
struct IDragHandler { virtual ~IDragHandler() = default; virtual void OnDrag(PointerEventData& e) = 0; };
struct IEndDragHandler { virtual ~IEndDragHandler() = default; virtual void OnEndDrag(PointerEventData& e) = 0; };
struct IScrollHandler { virtual ~IScrollHandler() = default; virtual void OnScroll(PointerEventData& e) = 0; };
struct ISelectHandler { virtual ~ISelectHandler() = default; virtual void OnSelect(BaseEventData& e) = 0; };
struct IDeselectHandler { virtual ~IDeselectHandler() = default; virtual void OnDeselect(BaseEventData& e) = 0; };
struct ICancelHandler { virtual ~ICancelHandler() = default; virtual void OnCancel(BaseEventData& e) = 0; };
struct ISubmitHandler { virtual ~ISubmitHandler() = default; virtual void OnSubmit(BaseEventData& e) = 0; };

class EventSystem {
 public:
  // Distance in canvas units a pressed pointer must move before a drag begins.
  static constexpr float kDragThreshold = 10;

  // Every raycast target under `screenPos`, top-most first: canvases by sort order, then
  // drawing order (later siblings and children above their parents). Targets are active
  // objects with an enabled Graphic whose raycastTarget is set (or a Selectable or ScrollRect
  // with no Graphic), not below a canvas group that stops blocking raycasts, inside every
  // mask above them.
  static std::vector<RaycastResult> RaycastAll(Vector2 screenPos);
  // The same, against the widgets of one canvas (and the canvases nested in it) only.
  static std::vector<RaycastResult> RaycastAll(Vector2 screenPos, const Canvas* canvas);
  // The top-most target under `screenPos`, or nullptr.
  static GameObject* Raycast(Vector2 screenPos);
  // True when some UI target is under `screenPos`.
  static bool IsPointerOverUI(Vector2 screenPos) { return Raycast(screenPos) != nullptr; }
  // True when the pointer's last position is over a UI target (`pointerId` is accepted for
  // touches and mice alike: there is one pointer).
  static bool IsPointerOverGameObject(int pointerId = -1);
  // The object from `go` upwards with an active, enabled component implementing T.
  template <typename T>
  static GameObject* GetHandler(GameObject* go) {
    for (GameObject* g = go; g; g = g->parent())
      if (FirstHandler<T>(g)) return g;
    return nullptr;
  }
  // Calls `fn` on every active, enabled component of `go` implementing T; false when none.
  template <typename T, typename F>
  static bool Execute(GameObject* go, F&& fn) {
    if (!go) return false;
    bool any = false;
    std::vector<T*> handlers;
    for (auto& c : go->components())
      if (auto* h = dynamic_cast<T*>(c.get()); h && c->IsActiveAndEnabled()) handlers.push_back(h);
    auto alive = go->Handle();
    for (T* h : handlers) {
      auto g = alive.lock();
      if (!g || g->destroyed()) break;  // a handler destroyed the object
      fn(*h);
      any = true;
    }
    return any;
  }

  // The pointer moves to `pos`: exit and enter events for what it left and reached.
  static void PointerMove(Vector2 pos);
  // A mouse or finger moving to `pos`: while held, drag events go to the pressed object's drag
  // handler (past the drag threshold); otherwise as PointerMove.
  static void PointerHeldMove(Vector2 pos);
  // Press and release at `pos` (a click when the release lands on the pressed handler).
  static void PointerDown(Vector2 pos);
  static void PointerUp(Vector2 pos);
  // A mouse wheel turned over `pos` by `delta` steps (scroll handlers from the hit upwards).
  static void Scroll(Vector2 pos, Vector2 delta);
  // A tap at `pos`: move, down, up. Returns the object whose click handler ran, or nullptr.
  static GameObject* ClickAt(Vector2 pos);
  // A rider's tap on the centre of `go`'s rectangle. Returns true when the click reached the
  // handler `go` would route to (false when `go` is inactive, has no click handler or
  // something drawn above it caught the tap).
  static bool Click(GameObject* go);
  // Why a tap on `go` would not reach it, for test messages: "" when it would, else "inactive",
  // "no click handler", "not interactable" or "covered by <path of the object hit>".
  static std::string WhyNotClickable(GameObject* go);
  // Presses at `from`, moves to `to` in `steps` moves and releases (screen positions). Returns
  // true when the drag events went to the drag handler of `go`.
  static bool Drag(GameObject* go, Vector2 from, Vector2 to, int steps = 5);
  // Same, from the centre of `go` by `delta`.
  static bool DragBy(GameObject* go, Vector2 delta, int steps = 5);
  // Presses on the centre of `go` and keeps holding; true when the press reached the down
  // handler `go` routes to. Release() lets go where the pointer is.
  static bool PressOn(GameObject* go);
  static void Release();
  // Moves the pointer over the centre of `go` (enter events), or off every object.
  static void HoverOn(GameObject* go);
  static void HoverOff();
  // True while a pointer is held down.
  static bool IsPressed();
  // The centre of `go`'s rectangle in screen units.
  static Vector2 CenterOf(const GameObject* go);

  // Focus: deselects the old object and selects the new one (nullptr clears).
  static void SetSelectedGameObject(GameObject* go);
  static GameObject* currentSelectedGameObject();
  // Cancel or submit key on the selected object.
  static void Cancel();
  static void Submit();
  // The pointer state of the last press (for tests); cleared on Reset. Its object pointers are
  // only safe to use while an event is being delivered.
  static const PointerEventData& LastPointer();
  // Forgets hover, press and selection state and the input states (tests).
  static void Reset();

 private:
  template <typename T>
  static T* FirstHandler(GameObject* g) {
    for (auto& c : g->components())
      if (auto* h = dynamic_cast<T*>(c.get()); h && c->IsActiveAndEnabled()) return h;
    return nullptr;
  }
};

}  // namespace quorin::engine::ui
