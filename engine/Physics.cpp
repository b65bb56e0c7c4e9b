#include "engine/Physics.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <set>
#include <utility>
#include <vector>

namespace quorin::engine {

namespace {

struct Registry {
  std::vector<Collider*> colliders;
  // The touching pairs, the lower address first.
  std::set<std::pair<const Collider*, const Collider*>> touching;
};

Registry& Reg() {
  static Registry r;
  return r;
}

std::pair<const Collider*, const Collider*> Key(const Collider* a, const Collider* b) {
  return a < b ? std::make_pair(a, b) : std::make_pair(b, a);
}

// The object's scale in the world (its own times its parents').
Vector3 WorldScale(const GameObject* go) {
  Vector3 s = Vector3::One();
  for (; go; go = go->parent()) s = Vector3::Scale(s, go->transform().localScale);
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
  return std::fabs(s.radius) * std::max({scale.x, scale.y, scale.z});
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

// |x| + |y| + |z|: no less than the length.
float Spread(const Vector3& v) { return std::fabs(v.x) + std::fabs(v.y) + std::fabs(v.z); }
// A turn that keeps lengths (to a ten-thousandth), as the rough places below take it to.
bool Unit(const Quaternion& q) { return std::fabs(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w - 1) < 1e-4f; }

struct Placed;

// A parent of colliders for one step: its world place and turn when it and every object above
// it keep scale one (its children's rough places are then their local positions, in its frame),
// and the last trigger's rough place in that frame.
struct ParentPose {
  const GameObject* parent = nullptr;
  bool plain = true;
  Vector3 at;
  Quaternion rot;
  const Placed* trigger = nullptr;
  Vector3 triggerHere;
  float triggerSlack = 0;
};
std::deque<ParentPose> g_parents;  // stays where it is while the step adds to it

ParentPose* PoseOf(const GameObject* parent) {
  for (ParentPose& p : g_parents)
    if (p.parent == parent) return &p;
  ParentPose p;
  p.parent = parent;
  for (const GameObject* g = parent; g && p.plain; g = g->parent()) p.plain = g->transform().localScale == Vector3::One();
  if (p.plain) parent->transform().Pose(p.at, p.rot);
  p.plain = p.plain && Unit(p.rot);
  g_parents.push_back(p);
  return &g_parents.back();
}

// A collider's shape in the world for one step of the scan: a ball's radius or a box's half
// sizes, a rough place within `slack` of its centre (its object's origin in its parent's frame,
// `frame`, or in the world where `frame` is null, with the centre's offset and the rounding
// allowed for), and its exact centre and a box's axes found only when a pair comes near enough
// to need them. `reach` bounds the shape from its centre (a box's half diagonal).
struct Placed {
  bool known = false, sphere = false, centred = false, axes = false, inWorld = false;
  const ParentPose* frame = nullptr;
  Vector3 near, world;
  float slack = 0;
  float radius = 0, reach = 0;
  Box box;

  void Find(const Collider& col) {
    known = true;
    const GameObject* go = col.gameObject();
    const Transform& t = go->transform();
    const GameObject* parent = go->parent();
    const ParentPose* pose = parent ? PoseOf(parent) : nullptr;
    // Under parents of scale one the world scale is the object's own (WorldScale's figure).
    const bool plain = (!pose || pose->plain) && Unit(t.localRotation);
    const Vector3 scale = plain ? Vector3{std::fabs(t.localScale.x), std::fabs(t.localScale.y), std::fabs(t.localScale.z)}
                                : WorldScale(go);
    if (col.IsSphere()) {
      sphere = true;
      // Radius's figure, in its order of operations.
      radius = std::fabs(static_cast<const SphereCollider&>(col).radius) * std::max({scale.x, scale.y, scale.z});
      reach = radius;
    } else {
      // BoxOf's half sizes, in its order of operations.
      const Vector3& size = static_cast<const BoxCollider&>(col).size;
      box.half[0] = std::fabs(size.x * scale.x) / 2;
      box.half[1] = std::fabs(size.y * scale.y) / 2;
      box.half[2] = std::fabs(size.z * scale.z) / 2;
      reach = std::sqrt(box.half[0] * box.half[0] + box.half[1] * box.half[1] + box.half[2] * box.half[2]);
    }
    if (!plain) {  // in the world, exactly
      near = world = Centre(col);
      inWorld = true;
      return;
    }
    frame = pose;
    near = t.localPosition;
    // The centre lies its scaled offset from the origin, turned; a ten-thousandth of the figures
    // covers the rounding of the exact walk many times over.
    const float offset = Spread(Vector3::Scale(scale, col.center));
    slack = offset + 1e-4f * (Spread(near) + (pose ? Spread(pose->at) : 0) + offset + 1);
  }
  // The rough place in the world.
  const Vector3& World() {
    if (!inWorld) {
      inWorld = true;
      world = frame ? frame->at + frame->rot * near : near;
    }
    return world;
  }
  const Vector3& Centre(const Collider& col) {
    if (!centred) {
      centred = true;
      box.c = col.WorldCenter();
    }
    return box.c;
  }
  const Box& Turned(const Collider& col) {
    Centre(col);
    if (!axes) {
      axes = true;
      Vector3 at;
      Quaternion rot;
      col.transform().Pose(at, rot);
      box.axis[0] = rot * Vector3{1, 0, 0};
      box.axis[1] = rot * Vector3{0, 1, 0};
      box.axis[2] = rot * Vector3{0, 0, 1};
    }
    return box;
  }
};

// Two reaches' bounds clearly apart: by a thousandth and more, far beyond the rounding of the
// exact tests, so that those would find no touch either.
bool Apart(const Vector3& a, const Vector3& b, float reach) {
  return (a - b).SqrMagnitude() > reach * reach * 1.002f + 1e-6f;
}

// The trigger's rough place and slack in the frame of `b` (turning keeps distances).
bool RoughlyApart(Placed& trigger, Placed& b) {
  const float reach = trigger.reach + b.reach + trigger.slack + b.slack;
  if (trigger.frame == b.frame) return Apart(trigger.near, b.near, reach);
  if (!b.frame) return Apart(trigger.World(), b.near, reach);
  ParentPose& f = *const_cast<ParentPose*>(b.frame);
  if (f.trigger != &trigger) {
    const Vector3 w = trigger.World();
    const Quaternion& r = f.rot;
    f.trigger = &trigger;
    f.triggerHere = Quaternion{-r.x, -r.y, -r.z, r.w} * (w - f.at);
    f.triggerSlack = 1e-4f * (Spread(w) + Spread(f.at) + 1);
  }
  return Apart(f.triggerHere, b.near, reach + f.triggerSlack);
}

// Overlap over the step's shapes: pairs whose rough places, then whose centres, lie clearly
// apart do not touch and are passed without the exact tests. `sa` is the trigger.
bool Overlap(Placed& sa, const Collider& a, Placed& sb, const Collider& b) {
  if (RoughlyApart(sa, sb)) return false;
  const Vector3& ca = sa.Centre(a);
  const Vector3& cb = sb.Centre(b);
  if (Apart(ca, cb, sa.reach + sb.reach)) return false;
  if (sa.sphere && sb.sphere) {
    const float r = sa.radius + sb.radius;
    return (ca - cb).SqrMagnitude() <= r * r;
  }
  if (sa.sphere) return SphereBox(ca, sa.radius, sb.Turned(b));
  if (sb.sphere) return SphereBox(cb, sb.radius, sa.Turned(a));
  return BoxBox(sa.Turned(a), sb.Turned(b));
}

}  // namespace

Vector3 Collider::WorldCenter() const { return transform().TransformPoint(center); }

void Collider::OnEnable() {
  if (registered_) return;
  registered_ = true;
  Reg().colliders.push_back(this);
}

void Collider::OnDisable() {
  if (!registered_) return;
  Registry& r = Reg();
  registered_ = false;
  std::erase(r.colliders, this);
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
                     BoxOf(b, static_cast<const BoxCollider&>(b).size));
  if (b.shape_ == S::Sphere) return Overlap(b, a);
  return BoxBox(BoxOf(a, static_cast<const BoxCollider&>(a).size), BoxOf(b, static_cast<const BoxCollider&>(b).size));
}

namespace Physics {

int TriggerCount() {
  int n = 0;
  for (const Collider* c : Reg().colliders) n += c->isTrigger ? 1 : 0;
  return n;
}
int ColliderCount() { return static_cast<int>(Reg().colliders.size()); }

void Step() {
  Registry& r = Reg();
  if (r.touching.empty() && TriggerCount() == 0) return;
  struct Change {
    Collider *a, *b;
    bool enter;
  };
  // The scan runs no handler (the touches are told after it): the list stays as it is, nothing
  // moves, and each collider's shape in the world is found once a step, the first time a pair
  // needs it, with the same operations as Overlap, so every pair Overlap would find touching is
  // found so here.
  std::vector<Change> changes;
  const std::vector<Collider*>& list = r.colliders;
  static std::vector<Placed> shapes;
  shapes.assign(list.size(), Placed{});
  g_parents.clear();
  auto shapeOf = [&](size_t k) -> Placed& {
    Placed& s = shapes[k];
    if (!s.known) s.Find(*list[k]);
    return s;
  };
  // The colliders in a touch as the step begins: a pair of which one is not among them was not
  // touching (each pair is looked at once a step), and its lookup is left out. A long list is
  // not searched.
  static std::vector<const Collider*> inTouch;
  inTouch.clear();
  for (const auto& [x, y] : r.touching) {
    inTouch.push_back(x);
    inTouch.push_back(y);
  }
  const bool fewTouches = inTouch.size() <= 16;
  auto mayTouch = [&](const Collider* c) {
    return !fewTouches || std::find(inTouch.begin(), inTouch.end(), c) != inTouch.end();
  };
  for (size_t i = 0; i < list.size(); ++i) {
    Collider* a = list[i];
    if (!a->isTrigger || !Live(a)) continue;
    const bool aTouches = mayTouch(a);
    for (size_t j = 0; j < list.size(); ++j) {
      Collider* b = list[j];
      // Two triggers are one pair, looked at once; an object does not touch itself.
      if (j == i || (b->isTrigger && j < i) || !Live(b) || b->gameObject() == a->gameObject()) continue;
      const bool now = Overlap(shapeOf(i), *a, shapeOf(j), *b);
      const bool may = aTouches && mayTouch(b);
      if (!now && !may) continue;
      const auto key = Key(a, b);
      const bool was = may && r.touching.count(key) > 0;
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
