#include "engine/Physics.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <utility>
#include <vector>

namespace quorin::engine {

namespace {

struct Registry {
  std::vector<Collider*> colliders;
  // The touching pairs, the lower address first.
  std::set<std::pair<const Collider*, const Collider*>> touching;
  // Colliders switched on or off or freed so far.
  uint64_t changes = 0;
};

Registry& Reg() {
  static Registry r;
  return r;
}

std::pair<const Collider*, const Collider*> Key(const Collider* a, const Collider* b) {
  return a < b ? std::make_pair(a, b) : std::make_pair(b, a);
}

// The object's scale in the world (its own times its parents').
// The object's scale in the world with its signs (the way into its space divides by it).
Vector3 SignedWorldScale(const GameObject* go) {
  Vector3 s = Vector3::One();
  for (; go; go = go->parent()) s = Vector3::Scale(s, go->transform().localScale());
  return s;
}

Vector3 WorldScale(const GameObject* go) {
  const Vector3 s = SignedWorldScale(go);
  return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
}

struct Box {
  Vector3 c;
  Vector3 axis[3];
  float half[3];
};

Box BoxOf(const Collider& col, const Vector3& size) {
  Box b;
  Vector3 at;
  Quaternion rot;
  col.transform().Pose(at, rot);
  b.c = col.WorldCenter();
  const Vector3 scale = WorldScale(col.gameObject());
  b.axis[0] = rot * Vector3{1, 0, 0};
  b.axis[1] = rot * Vector3{0, 1, 0};
  b.axis[2] = rot * Vector3{0, 0, 1};
  b.half[0] = std::fabs(size.x * scale.x) / 2;
  b.half[1] = std::fabs(size.y * scale.y) / 2;
  b.half[2] = std::fabs(size.z * scale.z) / 2;
  return b;
}

float Radius(const SphereCollider& s) {
  const Vector3 scale = WorldScale(s.gameObject());
  return std::fabs(s.radius()) * std::max({scale.x, scale.y, scale.z});
}

bool SphereBox(const Vector3& c, float r, const Box& b) {
  const Vector3 d = c - b.c;
  float sq = 0;
  for (int i = 0; i < 3; ++i) {
    const float along = Vector3::Dot(d, b.axis[i]);
    const float out = std::fabs(along) - b.half[i];
    if (out > 0) sq += out * out;
  }
  return sq <= r * r;
}

// Separating axes of two turned boxes: their 3 + 3 face normals and the 9 edge crossings.
bool BoxBox(const Box& a, const Box& b) {
  const Vector3 t = b.c - a.c;
  auto separated = [&](const Vector3& axis) {
    if (axis.SqrMagnitude() < 1e-10f) return false;  // parallel edges: the faces' axes decide
    float ra = 0, rb = 0;
    for (int i = 0; i < 3; ++i) {
      ra += a.half[i] * std::fabs(Vector3::Dot(a.axis[i], axis));
      rb += b.half[i] * std::fabs(Vector3::Dot(b.axis[i], axis));
    }
    return std::fabs(Vector3::Dot(t, axis)) > ra + rb;
  };
  for (int i = 0; i < 3; ++i)
    if (separated(a.axis[i]) || separated(b.axis[i])) return false;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if (separated(Vector3::Cross(a.axis[i], b.axis[j]))) return false;
  return true;
}

bool Live(const Collider* c) { return c->IsActiveAndEnabled() && !c->destroyed(); }

float L1(const Vector3& v) { return std::fabs(v.x) + std::fabs(v.y) + std::fabs(v.z); }

// How far a collider's shape reaches from its centre in its object's own space, before the
// object's scale: a box's half sides summed, a ball's radius.
float ExtentOf(const Collider& c) {
  if (c.IsSphere()) return std::fabs(static_cast<const SphereCollider&>(c).radius());
  const Vector3& size = static_cast<const BoxCollider&>(c).size();
  return L1(size) / 2;
}

// A ball sure to hold a trigger's shape in the world.
struct Reach {
  Vector3 centre;
  float radius = 0;
};

Reach ReachOf(const Collider& c) {
  if (c.IsSphere()) return {c.WorldCenter(), Radius(static_cast<const SphereCollider&>(c))};
  const Vector3 scale = WorldScale(c.gameObject());
  const Vector3 size = Vector3::Scale(static_cast<const BoxCollider&>(c).size(), scale);
  return {c.WorldCenter(), L1(size) / 2};
}

// The colliders far from a trigger are passed over without their world places and turns (a
// crowd's bikes are metres to kilometres from the camera's ball, and each one's world pose is a
// walk up its parents): for the colliders under one parent, the trigger's ball is taken into
// the parent's space once. Under a parent of world place P, turn R and scale S an object at
// local place p lies at P + R (S p) in the world, so its distance from the ball's centre is at
// least minScale x |p - ball|, and its shape (its centre at the object's scale s times the
// collider's centre, turned) reaches at most maxScale x max|s| x (|centre| + extent) from p.
// The slack covers the rounding of the way into the parent's space many times over; any figure
// that is not finite leaves the pair to the exact test.
struct ParentFrame {
  const GameObject* parent = nullptr;
  bool usable = false;
  Vector3 ball;  // the trigger's ball's centre in the parent's space
  float minScale = 1, maxScale = 1;
  float slack = 0;  // in the world
  // A collider at p whose shape reaches e is clear of the ball farther than
  // base + perShape x e + perPlace x |p| in the parent's space (base endless: look at all).
  float base = std::numeric_limits<float>::infinity(), perShape = 0, perPlace = 0;
};

ParentFrame FrameOf(const GameObject* parent, const Reach& reach) {
  ParentFrame f;
  f.parent = parent;
  Vector3 at{0, 0, 0};
  Quaternion rot = Quaternion::Identity();
  Vector3 scale = Vector3::One();
  if (parent) {
    parent->transform().Pose(at, rot);
    scale = SignedWorldScale(parent);
  }
  f.minScale = std::min({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
  f.maxScale = std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
  if (!(f.minScale > 1e-6f) || !std::isfinite(f.maxScale)) return f;
  const Quaternion inv{-rot.x, -rot.y, -rot.z, rot.w};
  const Vector3 d = inv * (reach.centre - at);
  f.ball = {d.x / scale.x, d.y / scale.y, d.z / scale.z};
  f.slack = 0.01f + 1e-4f * (L1(reach.centre) + L1(at) + f.maxScale * L1(f.ball));
  f.usable = std::isfinite(L1(f.ball)) && std::isfinite(f.slack) && std::isfinite(reach.radius);
  if (f.usable) {
    f.base = (reach.radius + f.slack) / f.minScale;
    f.perShape = f.maxScale / f.minScale;
    f.perPlace = 1e-4f * f.maxScale / f.minScale;
  }
  return f;
}

// True when `b` (under the frame's parent) surely does not touch the trigger's ball; false:
// look.
// (A figure that is not finite fails the comparison, or makes the reach endless.)
bool Clear(const Collider& b, const GameObject& object, const ParentFrame& frame) {
  const Transform& t = object.transform();
  const Vector3 p = t.localPosition();
  const Vector3 d = p - frame.ball;
  const float d2 = d.x * d.x + d.y * d.y + d.z * d.z;
  const Vector3 s = t.localScale();
  const float grow = std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
  const float shape = grow * (L1(b.center()) + ExtentOf(b));
  const float reach = frame.base + frame.perShape * shape + frame.perPlace * L1(p);
  return d2 > reach * reach;
}

// The exact test of a trigger against another collider, with the trigger's ball (its world
// centre and radius, as `reach` holds them for a ball) worked out once for all its pairs.
bool OverlapWith(const Collider& trigger, const Reach& reach, const Collider& b) {
  if (!trigger.IsSphere()) return Overlap(trigger, b);
  if (b.IsSphere()) {
    const float r = reach.radius + Radius(static_cast<const SphereCollider&>(b));
    return (reach.centre - b.WorldCenter()).SqrMagnitude() <= r * r;
  }
  return SphereBox(reach.centre, reach.radius, BoxOf(b, static_cast<const BoxCollider&>(b).size()));
}

void Tell(Collider& on, Collider& other, bool enter) {
  GameObject* go = on.gameObject();
  if (!go || go->destroyed()) return;
  std::vector<Component*> comps;
  for (const auto& c : go->components()) comps.push_back(c.get());
  for (Component* c : comps) {
    if (c->destroyed()) continue;
    if (enter) c->OnTriggerEnter(other);
    else c->OnTriggerExit(other);
  }
}

bool Registered(const Collider* c) {
  const auto& list = Reg().colliders;
  return std::find(list.begin(), list.end(), c) != list.end();
}

}  // namespace

Vector3 Collider::WorldCenter() const { return transform().TransformPoint(center_); }

void Collider::OnEnable() {
  if (registered_) return;
  registered_ = true;
  Reg().colliders.push_back(this);
  ++Reg().changes;
}

void Collider::OnDisable() {
  if (!registered_) return;
  Registry& r = Reg();
  registered_ = false;
  std::erase(r.colliders, this);
  ++r.changes;
  // Its touches end: the others hear it, and so does its own object while it stays.
  std::vector<Collider*> others;
  for (auto it = r.touching.begin(); it != r.touching.end();) {
    if (it->first == this || it->second == this) {
      others.push_back(const_cast<Collider*>(it->first == this ? it->second : it->first));
      it = r.touching.erase(it);
    } else {
      ++it;
    }
  }
  for (Collider* other : others) {
    if (!Registered(other)) continue;
    Tell(*other, *this, false);
    Tell(*this, *other, false);
  }
}

void Collider::OnDestroy() { OnDisable(); }

// Freed without its object's destruction (nobody is told then).
Collider::~Collider() {
  if (!registered_) return;
  Registry& r = Reg();
  std::erase(r.colliders, this);
  ++r.changes;
  std::erase_if(r.touching, [this](const auto& pair) { return pair.first == this || pair.second == this; });
}

bool Overlap(const Collider& a, const Collider& b) {
  using S = Collider::Shape;
  if (a.shape_ == S::Sphere && b.shape_ == S::Sphere) {
    const float r = Radius(static_cast<const SphereCollider&>(a)) + Radius(static_cast<const SphereCollider&>(b));
    return (a.WorldCenter() - b.WorldCenter()).SqrMagnitude() <= r * r;
  }
  if (a.shape_ == S::Sphere)
    return SphereBox(a.WorldCenter(), Radius(static_cast<const SphereCollider&>(a)),
                     BoxOf(b, static_cast<const BoxCollider&>(b).size()));
  if (b.shape_ == S::Sphere) return Overlap(b, a);
  return BoxBox(BoxOf(a, static_cast<const BoxCollider&>(a).size()), BoxOf(b, static_cast<const BoxCollider&>(b).size()));
}

namespace Physics {

int TriggerCount() {
  int n = 0;
  for (const Collider* c : Reg().colliders) n += c->isTrigger() ? 1 : 0;
  return n;
}
int ColliderCount() { return static_cast<int>(Reg().colliders.size()); }

namespace {

// What the last step looked at: a step with the same counts finds the same touches. (A collider
// takes part from its OnEnable to its OnDisable, which the lifecycle calls whenever it or its
// object is switched off or destroyed, so the registry's changes cover whether it takes part.)
struct LastStep {
  bool skip = true;
  bool valid = false;
  uint64_t transforms = 0, colliders = 0, shapes = 0;
  uint64_t skipped = 0;
};

LastStep& Last() {
  static LastStep last;
  return last;
}

}  // namespace

void SetSkipUnchanged(bool skip) {
  Last().skip = skip;
  Last().valid = false;
}

uint64_t SkippedSteps() { return Last().skipped; }

void Step() {
  Registry& r = Reg();
  LastStep& last = Last();
  if (last.skip && last.valid && last.transforms == Transform::ChangeCount() && last.colliders == r.changes &&
      last.shapes == Collider::ShapeChanges()) {
    ++last.skipped;
    return;
  }
  // What this step looks at (a handler's changes below count for the next one).
  last.transforms = Transform::ChangeCount();
  last.colliders = r.changes;
  last.shapes = Collider::ShapeChanges();
  last.valid = last.skip;
  if (r.touching.empty() && TriggerCount() == 0) return;
  struct Change {
    Collider *a, *b;
    bool enter;
  };
  std::vector<Change> changes;
  // The step's own copy of the list (a handler told afterwards may change the registry), kept
  // with its room from step to step.
  static std::vector<Collider*> list;
  list.assign(r.colliders.begin(), r.colliders.end());
  static std::vector<ParentFrame> frames;
  static uint64_t mark = 0;
  // The list's figures in locals: the marks written below could otherwise be its own.
  Collider* const* const items = list.data();
  const size_t n = list.size();
  for (size_t i = 0; i < n; ++i) {
    Collider* a = items[i];
    if (!a->isTrigger() || !Live(a)) continue;
    const GameObject* const own = a->gameObject();
    const Reach reach = ReachOf(*a);
    frames.clear();
    const ParentFrame* frame = nullptr;  // the last collider's parent's
    // Those it touches now (a few) are marked: a collider out of reach and unmarked is passed
    // over.
    ++mark;
    for (const auto& pair : r.touching)
      if (pair.first == a || pair.second == a)
        const_cast<Collider*>(pair.first == a ? pair.second : pair.first)->touchMark_ = mark;
    for (size_t j = 0; j < n; ++j) {
      Collider* b = items[j];
      // Two triggers are one pair, looked at once; an object does not touch itself.
      if (j == i || (b->isTrigger() && j < i)) continue;
      const GameObject* const object = b->gameObject();
      if (object == own) continue;
      // Most colliders share a parent or two (the bikes' holder).
      const GameObject* parent = object->parent();
      if (!frame || frame->parent != parent) {
        frame = nullptr;
        for (const ParentFrame& f : frames)
          if (f.parent == parent) {
            frame = &f;
            break;
          }
        if (!frame) {
          frames.push_back(FrameOf(parent, reach));
          frame = &frames.back();
        }
      }
      // Out of reach and not touching before: nothing to look at.
      const bool clear = Clear(*b, *object, *frame);
      if (clear && b->touchMark_ != mark) continue;
      if (!Live(b)) continue;
      const auto key = Key(a, b);
      const bool was = r.touching.count(key) > 0;
      if (clear && !was) continue;
      const bool now = !clear && OverlapWith(*a, reach, *b);
      if (now == was) continue;
      if (now) r.touching.insert(key);
      else r.touching.erase(key);
      changes.push_back({a, b, now});
    }
  }
  // Told once the scan is over: a handler may move, add or remove colliders.
  for (const Change& c : changes) {
    if (!Registered(c.a) || !Registered(c.b)) continue;
    Tell(*c.a, *c.b, c.enter);
    Tell(*c.b, *c.a, c.enter);
  }
}

}  // namespace Physics

}  // namespace quorin::engine
