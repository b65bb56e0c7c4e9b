#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <typeinfo>

#include "engine/detail/ComponentsGeneration.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ExactType.h"
#include "engine/ui/RectPair.h"

namespace quorin::engine::ui {

namespace {
bool keepLevels = true;  // off: every query looks at every level afresh
}  // namespace

RectTransform* RectTransform::PlainFind(const GameObject* go) {
  // Exact type checks: the classes are final, and this runs for every rectangle query.
  for (auto& c : go->components()) {
    if (detail::IsExactly<RectTransform>(*c)) {
      auto* rt = static_cast<RectTransform*>(c.get());
      if (!rt->removed_) return rt;
    }
  }
  return nullptr;
}

RectTransform* RectTransform::Find(const GameObject* go) {
  if (!go) return nullptr;
  if (!keepLevels) return PlainFind(go);
  // The answer is kept for the objects lately asked about: it changes only with the object's
  // own components (ComponentsGeneration; a rectangle is marked taken off just before the count
  // moves on, with nothing run between), and an object freed moves the count on too, so no
  // other object can meet a kept answer at the same address.
  struct Kept {
    const GameObject* go = nullptr;
    uint64_t generation = 0;
    RectTransform* rt = nullptr;
  };
  constexpr unsigned kSlots = 128;
  thread_local Kept kept[kSlots];
  const uint64_t generation = engine::detail::ComponentsGeneration();
  const auto key = reinterpret_cast<std::uintptr_t>(go);
  Kept& k = kept[((key >> 4) ^ (key >> 11)) % kSlots];
  if (k.go != go || k.generation != generation) k = {go, generation, PlainFind(go)};
  return k.rt;
}

RectTransform* RectTransform::Of(GameObject* go) {
  if (!go) return nullptr;
  if (auto* rt = Find(go)) return rt;
  return go->AddComponent<RectTransform>();
}

namespace {
// An object's rectangle in its own coordinates and the mapping of those to the screen
// (screen = origin + scale * local).
struct Frame {
  Vector2 origin;
  Vector2 scale{1, 1};
  Rect local;
};

Frame ScreenFrame() { return {{0, 0}, {1, 1}, Canvas::ScreenRect()}; }

// The parts of `go` a frame depends on: its rectangle, and whether it is a root canvas (which
// fills the screen whatever lies above it).
struct Level {
  const RectTransform* rt = nullptr;
  bool fillsScreen = false;
};

// What a component is to the rectangle queries: its complete type's answer, remembered by the
// address of its type record as detail::IsExactly does, one look for both kinds.
enum class Kind : uint8_t { kOther, kRect, kCanvas };
Kind KindOf(const Component& c) {
  struct Slot {
    const std::type_info* type = nullptr;
    Kind kind = Kind::kOther;
  };
  constexpr unsigned kSlots = 128;
  thread_local Slot slots[kSlots];
  const std::type_info* t = &typeid(c);
  Slot& s = slots[(reinterpret_cast<std::uintptr_t>(t) >> 3) % kSlots];
  if (s.type != t) {
    s.type = t;
    s.kind = *t == typeid(RectTransform) ? Kind::kRect : *t == typeid(Canvas) ? Kind::kCanvas : Kind::kOther;
  }
  return s.kind;
}

Level PlainLevelOf(const GameObject* go) {
  const RectTransform* rt = nullptr;
  const Canvas* canvas = nullptr;
  bool looked = false;  // the object's own rectangle (its first one not taken off) is found once
  for (auto& c : go->components()) {
    switch (KindOf(*c)) {
      case Kind::kRect:
        if (!looked) {
          rt = RectTransform::Find(go);
          looked = true;
        }
        break;
      case Kind::kCanvas: canvas = static_cast<const Canvas*>(c.get()); break;
      case Kind::kOther: break;
    }
  }
  return {rt, canvas && canvas->isRootCanvas()};
}

// The same, kept for the objects lately asked about: an object's level changes only with its
// own components and the chain above it (ComponentsGeneration), and a scroll view's frame asks
// for the same eight or so levels every frame.
Level LevelOf(const GameObject* go) {
  if (!keepLevels) return PlainLevelOf(go);
  struct Kept {
    const GameObject* go = nullptr;
    uint64_t generation = 0;
    Level level;
  };
  constexpr unsigned kSlots = 256;
  thread_local Kept kept[kSlots];
  const uint64_t generation = engine::detail::ComponentsGeneration();
  const auto key = reinterpret_cast<std::uintptr_t>(go);
  Kept& k = kept[((key >> 4) ^ (key >> 12)) % kSlots];
  if (k.go != go || k.generation != generation) k = {go, generation, PlainLevelOf(go)};
  return k.level;
}

// The frame of `go` inside its parent's frame `p`.
[[gnu::always_inline]] inline Frame Compose(const GameObject* go, const RectTransform* rt, const Frame& p) {
  const Vector3& lp = go->transform().localPosition();
  const Vector3& ls = go->transform().localScale();
  Vector2 pivotPos{lp.x, lp.y};
  Rect local = p.local;
  if (rt) {
    const Rect& pr = p.local;
    float aminX = pr.x + pr.width * rt->anchorMin.x, aminY = pr.y + pr.height * rt->anchorMin.y;
    float amaxX = pr.x + pr.width * rt->anchorMax.x, amaxY = pr.y + pr.height * rt->anchorMax.y;
    float w = amaxX - aminX + rt->sizeDelta.x;
    float h = amaxY - aminY + rt->sizeDelta.y;
    pivotPos = {Lerp(aminX, amaxX, rt->pivot.x) + lp.x, Lerp(aminY, amaxY, rt->pivot.y) + lp.y};
    local = {-w * rt->pivot.x, -h * rt->pivot.y, w, h};
  }
  Frame f;
  f.origin = {p.origin.x + p.scale.x * pivotPos.x, p.origin.y + p.scale.y * pivotPos.y};
  f.scale = {p.scale.x * ls.x, p.scale.y * ls.y};
  f.local = local;
  return f;
}

Frame PlainFrameOf(const GameObject* go) {
  if (!go) return ScreenFrame();
  Level level = LevelOf(go);
  if (level.fillsScreen) return ScreenFrame();
  Frame p = go->parent() ? PlainFrameOf(go->parent()) : ScreenFrame();
  return Compose(go, level.rt, p);
}

// The objects a frame is composed of, from the highest one under the screen's frame (a root,
// or the child of the first level up that fills the screen) down to the object asked about,
// with their rectangles. The chain changes only with the objects' components and parents
// (ComponentsGeneration), so it is kept for the objects lately asked about: a scroll view asks
// for the same eight or so levels every frame.
struct Chain {
  static constexpr int kMax = 16;
  const GameObject* go = nullptr;
  uint64_t generation = 0;
  int n = 0;
  const GameObject* objects[kMax];
  const RectTransform* rects[kMax];
};

// Fills `c` with the chain of `go`; false when it is longer than a chain holds.
bool MakeChain(const GameObject* go, Chain& c) {
  const GameObject* up[Chain::kMax];
  const RectTransform* rects[Chain::kMax];
  int n = 0;
  for (const GameObject* g = go; g; g = g->parent()) {
    const Level level = LevelOf(g);
    if (level.fillsScreen) break;
    if (n == Chain::kMax) return false;
    up[n] = g;
    rects[n] = level.rt;
    ++n;
  }
  c.n = n;
  for (int i = 0; i < n; ++i) {
    c.objects[i] = up[n - 1 - i];
    c.rects[i] = rects[n - 1 - i];
  }
  return true;
}

// The kept chain of `go` (made when missing or out of date); nullptr when it is longer than a
// chain holds. Valid until the next query.
const Chain* ChainOf(const GameObject* go) {
  constexpr unsigned kSlots = 16;
  thread_local Chain chains[kSlots];
  const uint64_t generation = engine::detail::ComponentsGeneration();
  const auto key = reinterpret_cast<std::uintptr_t>(go);
  Chain& c = chains[((key >> 4) ^ (key >> 9)) % kSlots];
  if (c.go != go || c.generation != generation) {
    c.go = nullptr;
    if (!MakeChain(go, c)) return nullptr;
    c.go = go;
    c.generation = generation;
  }
  return &c;
}

// PlainFrameOf's frame: the same compositions in the same order, from the screen's frame down.
Frame FrameOf(const GameObject* go) {
  if (!go) return ScreenFrame();
  if (!keepLevels) return PlainFrameOf(go);
  const Chain* c = ChainOf(go);
  if (!c) return PlainFrameOf(go);
  Frame f = ScreenFrame();
  for (int i = 0; i < c->n; ++i) f = Compose(c->objects[i], c->rects[i], f);
  return f;
}

// FrameOf(child) for a child of the object whose frame is `parentFrame`.
Frame ChildFrame(const GameObject* child, const Frame& parentFrame) {
  Level level = LevelOf(child);
  if (level.fillsScreen) return ScreenFrame();
  return Compose(child, level.rt, parentFrame);
}

Rect ToScreen(const Frame& f) {
  float x0 = f.origin.x + f.scale.x * f.local.x, x1 = f.origin.x + f.scale.x * (f.local.x + f.local.width);
  float y0 = f.origin.y + f.scale.y * f.local.y, y1 = f.origin.y + f.scale.y * (f.local.y + f.local.height);
  return {std::min(x0, x1), std::min(y0, y1), std::fabs(x1 - x0), std::fabs(y1 - y0)};
}
}  // namespace

Rect RectTransform::WorldRectOf(const GameObject* go) { return ToScreen(FrameOf(go)); }

Vector2 RectTransform::WorldScaleOf(const GameObject* go) { return FrameOf(go).scale; }

void detail::KeepRectLevels(bool keep) { keepLevels = keep; }

namespace {
// What Compose reads of one level, by its bits: the rectangle's anchors, pivot and size (zero
// without one) and the object's local place and scale in x and y.
struct LevelInputs {
  uint64_t words[6];
};

[[gnu::always_inline]] inline LevelInputs InputsOf(const GameObject* go, const RectTransform* rt) {
  LevelInputs in{};
  if (rt) {
    std::memcpy(&in.words[0], &rt->anchorMin, 8);
    std::memcpy(&in.words[1], &rt->anchorMax, 8);
    std::memcpy(&in.words[2], &rt->pivot, 8);
    std::memcpy(&in.words[3], &rt->sizeDelta, 8);
  }
  std::memcpy(&in.words[4], &go->transform().localPosition().x, 8);
  std::memcpy(&in.words[5], &go->transform().localScale().x, 8);
  return in;
}

[[gnu::always_inline]] inline bool SameInputs(const LevelInputs& a, const LevelInputs& b) {
  return ((a.words[0] ^ b.words[0]) | (a.words[1] ^ b.words[1]) | (a.words[2] ^ b.words[2]) |
          (a.words[3] ^ b.words[3]) | (a.words[4] ^ b.words[4]) | (a.words[5] ^ b.words[5])) == 0;
}

// The pair of rectangles a scroll view asks for every frame, with everything they were made
// of: the screen's rectangle and, level by level down the view's chain and then the child,
// the inputs of each composition. The chain's objects and rectangles stand while the count of
// component and parent changes does (an object freed moves it on too), so equal inputs to the
// bit give the same compositions and the same rectangles.
struct KeptPair {
  static constexpr int kMax = Chain::kMax + 1;
  const GameObject* go = nullptr;
  const GameObject* child = nullptr;
  uint64_t generation = 0;
  Rect screen;
  int n = 0;
  const GameObject* objects[kMax];
  const RectTransform* rects[kMax];
  LevelInputs inputs[kMax];
  Rect view, childRect;
};

bool keepPairs = true;  // off: the pair is composed afresh at every query

// WorldRectWithChild for a child of `go`, when the kept levels are on; false for a child that
// is a root canvas or a chain longer than a chain holds (nothing is written then).
bool KeptPairRects(const GameObject* go, const GameObject* child, Rect* view, Rect* childRect) {
  constexpr unsigned kSlots = 8;
  thread_local KeptPair pairs[kSlots];
  const uint64_t generation = engine::detail::ComponentsGeneration();
  const Rect screen = Canvas::ScreenRect();
  const auto key = reinterpret_cast<std::uintptr_t>(go) ^ (reinterpret_cast<std::uintptr_t>(child) >> 3);
  KeptPair& k = pairs[((key >> 4) ^ (key >> 10)) % kSlots];
  if (keepPairs && k.go == go && k.child == child && k.generation == generation &&
      std::memcmp(&k.screen, &screen, sizeof screen) == 0) {
    bool same = true;
    for (int i = 0; i < k.n && same; ++i) same = SameInputs(k.inputs[i], InputsOf(k.objects[i], k.rects[i]));
    if (same) {
      *view = k.view;
      *childRect = k.childRect;
      return true;
    }
  }
  const Level level = LevelOf(child);
  if (level.fillsScreen) return false;  // its rectangle is the screen's, whatever is above it
  const Chain* c = ChainOf(go);
  if (!c) return false;
  k.go = nullptr;
  Frame f = ScreenFrame();
  for (int i = 0; i < c->n; ++i) {
    k.objects[i] = c->objects[i];
    k.rects[i] = c->rects[i];
    k.inputs[i] = InputsOf(c->objects[i], c->rects[i]);
    f = Compose(c->objects[i], c->rects[i], f);
  }
  k.objects[c->n] = child;
  k.rects[c->n] = level.rt;
  k.inputs[c->n] = InputsOf(child, level.rt);
  k.n = c->n + 1;
  k.view = ToScreen(f);
  k.childRect = ToScreen(Compose(child, level.rt, f));
  k.go = go;
  k.child = child;
  k.generation = generation;
  k.screen = screen;
  *view = k.view;
  *childRect = k.childRect;
  return true;
}
}  // namespace

void detail::KeepRectPairs(bool keep) { keepPairs = keep; }

Rect detail::WorldRectWithChild(const GameObject* go, const GameObject* child, Rect* childRect) {
  if (keepLevels && child && child->parent() == go) {
    Rect view;
    if (KeptPairRects(go, child, &view, childRect)) return view;
  }
  Frame f = FrameOf(go);
  *childRect = child && child->parent() == go ? ToScreen(ChildFrame(child, f)) : RectTransform::WorldRectOf(child);
  return ToScreen(f);
}

Vector2 RectTransform::anchoredPosition() const {
  const auto& p = gameObject()->transform().localPosition();
  return {p.x, p.y};
}

void RectTransform::SetAnchoredPosition(Vector2 p) {
  Transform& t = gameObject()->transform();
  Vector3 lp = t.localPosition();
  lp.x = p.x;
  lp.y = p.y;
  t.SetLocalPosition(lp);
}

Vector2 RectTransform::ParentSize() const {
  Rect pr = gameObject()->parent() ? FrameOf(gameObject()->parent()).local : Canvas::ScreenRect();
  return {pr.width, pr.height};
}

Rect RectTransform::rect() const { return FrameOf(gameObject()).local; }

void RectTransform::SetWidth(float width) {
  sizeDelta.x = width - ParentSize().x * (anchorMax.x - anchorMin.x);
}

void RectTransform::SetHeight(float height) {
  sizeDelta.y = height - ParentSize().y * (anchorMax.y - anchorMin.y);
}

void RectTransform::SetStretch() {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  sizeDelta = {0, 0};
  SetAnchoredPosition({0, 0});
}

void RectTransform::SetTopLeft() {
  anchorMin = anchorMax = pivot = {0, 1};
}

}  // namespace quorin::engine::ui
