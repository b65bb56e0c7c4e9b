/*
 * Turns pointer positions into hits on the object tree and into handler calls for hovering,
 * pressing, clicking, dragging, scrolling and selection. The calls share one static State:
 * PointerDown records the press and drag targets, moves while pressed may start a drag, and
 * PointerUp delivers the click or the drag's end and clears the targets. Targets kept between
 * calls are held weakly and locked again, because handlers may destroy objects. ClickAt, Click,
 * PressOn and Drag simulate a user by going through the same path, so covered objects do not get
 * the tap.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <set>

#include "engine/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Input.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"

namespace quorin::engine::ui {
namespace {

struct State {
  std::vector<std::weak_ptr<GameObject>> hovered;  // hit object and its ancestors
  std::weak_ptr<GameObject> selected;
  PointerEventData pointer;
  std::weak_ptr<GameObject> press, drag;
  bool pressed = false;
  State() { pointer.position = {-100000, -100000}; }  // no pointer seen yet
};
State& S() {
  static State s;
  return s;
}

GameObject* Lock(const std::weak_ptr<GameObject>& w) {
  auto sp = w.lock();
  return sp && !sp->destroyed() ? sp.get() : nullptr;
}

std::weak_ptr<GameObject> Weak(GameObject* go) { return go ? go->Handle() : std::weak_ptr<GameObject>{}; }

// Decides whether the object itself can be hit. Graphics have the first say: an object whose
// graphics are all disabled or not raycast targets lets the pointer through even if it carries a
// Selectable.
bool IsTarget(const GameObject* go) {
  bool hasGraphic = false;
  for (auto& c : go->components()) {
    if (auto* g = dynamic_cast<const Graphic*>(c.get())) {
      hasGraphic = true;
      if (g->enabled() && g->raycastTarget) return true;
    }
  }
  if (hasGraphic) return false;
  // A widget without a graphic of its own still takes taps and drags over its rectangle.
  for (auto& c : go->components())
    if ((dynamic_cast<const Selectable*>(c.get()) || dynamic_cast<const ScrollRect*>(c.get())) && c->enabled())
      return true;
  return false;
}

struct Hit {
  GameObject* go;
  int order;
  int index;
};

// Walks the tree depth first, parents before children. `order` and `blocks` are passed by value,
// so a canvas or group changes them only for its own subtree, while `index` is shared and keeps
// counting across the whole walk. A later object gets a higher index and so counts as lying on
// top.
void Collect(GameObject* go, int order, bool blocks, Vector2 pos, int& index, std::vector<Hit>& out) {
  if (!go->activeInHierarchy()) return;
  if (auto* canvas = go->GetComponent<Canvas>()) {
    if (!canvas->enabled()) return;  // a disabled canvas draws nothing
    order = canvas->SortingCanvas()->sortingOrder;
  }
  for (auto& c : go->components())
    if (auto* g = dynamic_cast<const CanvasGroup*>(c.get()); g && g->enabled()) {
      // Drops what the groups above decided; the next line then applies this group's own flag.
      if (g->ignoreParentGroups) blocks = true;
      blocks = blocks && g->blocksRaycasts;
    }
  int mine = index++;
  Rect rect = RectTransform::WorldRectOf(go);
  bool inside = rect.Contains(pos);
  // A miss here does not end the walk, since children may reach beyond their parent's rectangle.
  if (blocks && inside && IsTarget(go)) out.push_back({go, order, mine});
  // A mask clips its subtree: outside its rectangle nothing below it is hit.
  bool clips = false;
  for (auto& c : go->components())
    if ((dynamic_cast<const RectMask2D*>(c.get()) || dynamic_cast<const Mask*>(c.get())) && c->enabled()) clips = true;
  if (clips && !inside) return;
  for (auto& ch : go->children()) Collect(ch.get(), order, blocks, pos, index, out);
}

std::vector<GameObject*> Chain(GameObject* go) {
  std::vector<GameObject*> v;
  for (GameObject* g = go; g; g = g->parent()) v.push_back(g);
  return v;
}

// Refreshes the shared event for a new position. The delta has to be taken before the old position
// is overwritten, and the first hit is the topmost one.
PointerEventData& Pointer(Vector2 pos) {
  auto& p = S().pointer;
  p.delta = pos - p.position;
  p.position = pos;
  p.used = false;
  auto hits = EventSystem::RaycastAll(pos);
  p.pointerCurrentRaycast = hits.empty() ? RaycastResult{} : hits.front();
  p.pointerEnter = p.pointerCurrentRaycast.gameObject;
  return p;
}

}  // namespace

namespace {
std::vector<RaycastResult> Sorted(std::vector<Hit> hits) {
  // The canvas order decides first, the position in the tree only on a tie. A hit with order 30000
  // and index 5 comes before one with order 0 and index 90.
  std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
    if (a.order != b.order) return a.order > b.order;
    return a.index > b.index;
  });
  std::vector<RaycastResult> out;
  out.reserve(hits.size());
  for (auto& h : hits) out.push_back({h.go, h.order, h.index});
  return out;
}
}  // namespace

std::vector<RaycastResult> EventSystem::RaycastAll(Vector2 pos) {
  std::vector<Hit> hits;
  int index = 0;
  // The persistent scene is walked second with the same running index, so at equal order its
  // objects lie over those of the active scene.
  Scene* scenes[2] = {&SceneManager::ActiveScene(), &SceneManager::PersistentScene()};
  for (int s = 0; s < 2; ++s) {
    // Walking one scene twice would report its hits twice.
    if (s == 1 && scenes[1] == scenes[0]) break;
    auto roots = scenes[s]->rootObjects();  // copy: handlers below must not invalidate it
    for (auto& root : roots)
      if (!root->destroyed()) Collect(root.get(), 0, true, pos, index, hits);
  }
  return Sorted(std::move(hits));
}

std::vector<RaycastResult> EventSystem::RaycastAll(Vector2 pos, const Canvas* canvas) {
  if (!canvas || !canvas->IsActiveAndEnabled()) return {};
  std::vector<Hit> hits;
  int index = 0;
  GameObject* go = canvas->gameObject();
  // The walk starts in the middle of the tree, so the groups above the canvas have to be brought
  // in here.
  bool blocks = CanvasGroup::EffectiveBlocksRaycasts(go->parent());
  Collect(go, canvas->SortingCanvas()->sortingOrder, go->parent() ? blocks : true, pos, index, hits);
  return Sorted(std::move(hits));
}

bool EventSystem::IsPointerOverGameObject(int) { return IsPointerOverUI(S().pointer.position); }

GameObject* EventSystem::Raycast(Vector2 pos) {
  auto all = RaycastAll(pos);
  return all.empty() ? nullptr : all.front().gameObject;
}

void EventSystem::PointerMove(Vector2 pos) {
  Input::MouseMove(pos);
  auto& p = Pointer(pos);
  std::vector<GameObject*> now = Chain(p.pointerEnter);
  std::vector<GameObject*> before;
  for (auto& w : S().hovered)
    if (GameObject* g = Lock(w)) before.push_back(g);
  std::set<GameObject*> nowSet(now.begin(), now.end()), beforeSet(before.begin(), before.end());
  // The new chain is stored before any handler runs, so a handler that moves the pointer again
  // compares against the current state.
  S().hovered.clear();
  for (GameObject* g : now) S().hovered.push_back(Weak(g));
  // Exits run from the innermost object outwards and enters from the root inwards. Ancestors found
  // in both chains hear nothing: moving between two buttons of one panel does not make the panel
  // exit and enter again.
  for (GameObject* g : before)
    if (!nowSet.count(g)) Execute<IPointerExitHandler>(g, [&](auto& h) { h.OnPointerExit(p); });
  for (auto it = now.rbegin(); it != now.rend(); ++it)
    if (!beforeSet.count(*it)) Execute<IPointerEnterHandler>(*it, [&](auto& h) { h.OnPointerEnter(p); });
}

void EventSystem::PointerDown(Vector2 pos) {
  // Brings the hover state and the raycast up to date first; the targets below are derived from
  // them.
  PointerMove(pos);
  Input::MouseDown(0, pos);
  S().pressed = true;
  auto& p = S().pointer;
  p.pressPosition = pos;
  p.pointerPressRaycast = p.pointerCurrentRaycast;
  p.dragging = false;
  p.eligibleForClick = true;
  GameObject* hit = p.pointerEnter;
  GameObject* downTarget = GetHandler<IPointerDownHandler>(hit);
  GameObject* clickTarget = GetHandler<IPointerClickHandler>(hit);
  // Tapping outside the focused object takes its focus away (as tapping on empty space does).
  if (GameObject* sel = currentSelectedGameObject(); sel && sel != downTarget) {
    bool inside = false;
    // A hit on a descendant of the selected object counts as inside and keeps the focus.
    for (GameObject* g = hit; g; g = g->parent()) inside = inside || g == sel;
    if (!inside) SetSelectedGameObject(nullptr);
  }
  if (downTarget) Execute<IPointerDownHandler>(downTarget, [&](auto& h) { h.OnPointerDown(p); });
  // An object that handles clicks but not presses still becomes the press target, or PointerUp
  // would have nothing to match the click against.
  p.pointerPress = downTarget ? downTarget : clickTarget;
  p.pointerDrag = GetHandler<IDragHandler>(hit);
  S().press = Weak(p.pointerPress);
  S().drag = Weak(p.pointerDrag);
}

namespace {
void MoveWhilePressed(Vector2 pos) {
  EventSystem::PointerMove(pos);
  auto& p = S().pointer;
  GameObject* drag = Lock(S().drag);
  p.pointerDrag = drag;
  if (!drag) return;
  // Measured from where the press began, not from the last move, so many small moves add up to a
  // drag. Starting one rules out the click, and the same move then also delivers the first OnDrag.
  if (!p.dragging && (pos - p.pressPosition).Magnitude() >= EventSystem::kDragThreshold) {
    p.dragging = true;
    p.eligibleForClick = false;
    EventSystem::Execute<IBeginDragHandler>(drag, [&](auto& h) { h.OnBeginDrag(p); });
  }
  if (p.dragging) EventSystem::Execute<IDragHandler>(drag, [&](auto& h) { h.OnDrag(p); });
}
}  // namespace

void EventSystem::PointerHeldMove(Vector2 pos) {
  if (S().pressed) MoveWhilePressed(pos);
  else PointerMove(pos);
}

void EventSystem::PointerUp(Vector2 pos) {
  // A release elsewhere first counts as a move, so it can still start a drag and cancel the click.
  // Without a change of position no new raycast is made.
  if (!(pos == S().pointer.position)) MoveWhilePressed(pos);
  Input::MouseUp(0, pos);
  auto& p = S().pointer;
  GameObject* press = Lock(S().press);
  p.pointerPress = press;
  // Goes to the object that was pressed, even if the pointer has since left it.
  if (press) Execute<IPointerUpHandler>(press, [&](auto& h) { h.OnPointerUp(p); });
  GameObject* clickTarget = GetHandler<IPointerClickHandler>(p.pointerEnter);
  // The release must be over the same click handler as the press. The second test covers a press
  // target that only handles presses and whose click handler is an ancestor. Pressing one button
  // and releasing over its neighbour clicks neither.
  if (press && p.eligibleForClick && clickTarget && (clickTarget == press || GetHandler<IPointerClickHandler>(press) == clickTarget)) {
    ++p.clickCount;
    Execute<IPointerClickHandler>(clickTarget, [&](auto& h) { h.OnPointerClick(p); });
  }
  if (GameObject* drag = Lock(S().drag); drag && p.dragging)
    Execute<IEndDragHandler>(drag, [&](auto& h) { h.OnEndDrag(p); });
  p.dragging = false;
  p.eligibleForClick = false;
  p.pointerPress = p.pointerDrag = nullptr;
  S().press.reset();
  S().drag.reset();
  S().pressed = false;
}

void EventSystem::Scroll(Vector2 pos, Vector2 delta) {
  PointerMove(pos);
  auto& p = S().pointer;
  p.scrollDelta = delta;
  if (GameObject* target = GetHandler<IScrollHandler>(p.pointerEnter))
    Execute<IScrollHandler>(target, [&](auto& h) { h.OnScroll(p); });
  // The delta is valid only during the scroll call, so later events do not carry it.
  p.scrollDelta = {};
}

GameObject* EventSystem::ClickAt(Vector2 pos) {
  // The count grows only when a click is delivered, so comparing it afterwards tells whether the
  // tap became one.
  int before = S().pointer.clickCount;
  PointerDown(pos);
  GameObject* target = GetHandler<IPointerClickHandler>(S().pointer.pointerEnter);
  PointerUp(pos);
  return S().pointer.clickCount > before ? target : nullptr;
}

bool EventSystem::PressOn(GameObject* go) {
  if (!go || go->destroyed() || !go->activeInHierarchy()) return false;
  // The press is sent even when something covers `go`; the result only says whether it reached the
  // expected handler. The pointer stays down until Release or PointerUp.
  GameObject* expected = GetHandler<IPointerDownHandler>(go);
  PointerDown(CenterOf(go));
  return expected && Lock(S().press) == expected;
}

void EventSystem::Release() {
  if (!S().pressed) return;
  PointerUp(S().pointer.position);
}

void EventSystem::HoverOn(GameObject* go) {
  if (go) PointerMove(CenterOf(go));
}

void EventSystem::HoverOff() { PointerMove({-100000, -100000}); }

bool EventSystem::IsPressed() { return S().pressed; }

Vector2 EventSystem::CenterOf(const GameObject* go) {
  Rect r = RectTransform::WorldRectOf(go);
  return {r.x + r.width / 2, r.y + r.height / 2};
}

bool EventSystem::Click(GameObject* go) {
  if (!go || go->destroyed() || !go->activeInHierarchy()) return false;
  GameObject* expected = GetHandler<IPointerClickHandler>(go);
  if (!expected) return false;
  // The tap's handlers may destroy the target, so the comparison uses a handle taken beforehand
  // and does not look into the returned pointer.
  auto handle = expected->Handle();
  GameObject* got = ClickAt(CenterOf(go));
  return got && got == Lock(handle);
}

std::string EventSystem::WhyNotClickable(GameObject* go) {
  if (!go || go->destroyed() || !go->activeInHierarchy()) return "inactive";
  GameObject* expected = GetHandler<IPointerClickHandler>(go);
  if (!expected) return "no click handler";
  if (auto* sel = expected->GetComponent<Selectable>(); sel && !sel->IsInteractable()) return "not interactable";
  // Only raycasts and sends no events. Handlers are compared rather than hit objects, so a label
  // inside a button does not count as covering it.
  GameObject* hit = Raycast(CenterOf(go));
  if (!hit) return "covered by nothing (no raycast target under its centre)";
  if (GetHandler<IPointerClickHandler>(hit) != expected) return "covered by " + hit->Path();
  return "";
}

bool EventSystem::Drag(GameObject* go, Vector2 from, Vector2 to, int steps) {
  if (!go || go->destroyed() || !go->activeInHierarchy()) return false;
  GameObject* expected = GetHandler<IDragHandler>(go);
  // At least one step, as the loop divides by this number.
  if (steps < 1) steps = 1;
  PointerDown(from);
  bool ours = expected && Lock(S().drag) == expected;
  for (int i = 1; i <= steps; ++i) {
    float t = static_cast<float>(i) / static_cast<float>(steps);
    // From 0 to 100 in four steps the moves go to 25, 50, 75 and 100. The last one uses `to`
    // itself, so rounding cannot make PointerUp see yet another position.
    MoveWhilePressed(i == steps ? to : from + (to - from) * t);
  }
  // Read before the release, which resets the flag.
  bool dragged = S().pointer.dragging;
  PointerUp(to);
  return ours && dragged;
}

bool EventSystem::DragBy(GameObject* go, Vector2 delta, int steps) {
  if (!go) return false;
  Vector2 c = CenterOf(go);
  return Drag(go, c, c + delta, steps);
}

void EventSystem::SetSelectedGameObject(GameObject* go) {
  GameObject* old = Lock(S().selected);
  if (old == go) return;
  // Stored before the handlers run, so they already see the new selection.
  S().selected = Weak(go);
  BaseEventData e;
  if (old) Execute<IDeselectHandler>(old, [&](auto& h) { h.OnDeselect(e); });
  // The deselect handler may have selected something else; then `go` no longer holds the focus and
  // must not be told that it does.
  if (go && Lock(S().selected) == go) Execute<ISelectHandler>(go, [&](auto& h) { h.OnSelect(e); });
}

GameObject* EventSystem::currentSelectedGameObject() { return Lock(S().selected); }

void EventSystem::Cancel() {
  BaseEventData e;
  if (GameObject* g = currentSelectedGameObject()) Execute<ICancelHandler>(g, [&](auto& h) { h.OnCancel(e); });
}

void EventSystem::Submit() {
  BaseEventData e;
  if (GameObject* g = currentSelectedGameObject()) Execute<ISubmitHandler>(g, [&](auto& h) { h.OnSubmit(e); });
}

const PointerEventData& EventSystem::LastPointer() { return S().pointer; }

void EventSystem::Reset() {
  // Drops the press, hover and selection without calling the up, exit or deselect handlers.
  S() = State{};
  Input::Reset();
}

}  // namespace quorin::engine::ui
