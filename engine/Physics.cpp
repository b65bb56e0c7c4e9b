#include "engine/Physics.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quorin::engine {

// The colliders switched on, by parent and by cell of their local places (x and z), kept from
// step to step: a collider is put in again only after its object's local place or scale or
// parent, or its own kind or shape, changed (its object's transform tells the first collider
// on it, which passes it on along the object's others). A trigger's walk looks at the cells
// its ball may reach under each parent and at the colliders it touches; every other collider
// is one the walk over all would pass over as clear of it (see Clear below).
struct ColliderIndex {
  struct Group {
    const GameObject* parent = nullptr;
    // A cell emptied stays (with its room) until a sweep once they outnumber the others.
    std::unordered_map<uint64_t, std::vector<Collider*>> cells;
    size_t members = 0, emptyCells = 0;
    // At least the largest shape reach (Clear's `shape`) and place (|p| summed) of the members
    // in cells on the grid (never lowered while the group lives).
    float shapeMost = 0, placeMost = 0;
  };
  std::unordered_map<const GameObject*, std::unique_ptr<Group>> groups;
  // To be put in again before the next walk, in the order they were marked (the first `staleCount`
  // of `staleItems`; grown out of line, so that the mark of a moved collider, a few stores, keeps
  // no registers of its own).
  std::unique_ptr<Collider*[]> staleItems;
  uint32_t staleCount = 0, staleRoom = 0;
  std::vector<Collider*> triggers;  // the triggers switched on (in no order)
  bool kept = true;

  static constexpr double kCell = 8;  // metres of the parent's space (a power of two)
  static constexpr double kGridEnd = 1e6;  // places beyond it are looked at by every walk
  static constexpr int64_t kOffset = int64_t{1} << 20;
  static constexpr uint64_t kOffGrid = ~uint64_t{0};  // the cell of those off the grid

  static uint64_t Key(int64_t ix, int64_t iz) {
    return (static_cast<uint64_t>(ix + kOffset) << 32) | static_cast<uint64_t>(iz + kOffset);
  }
  // The cell's number along one axis, floor(v / kCell), for |v| <= kGridEnd.
  static int64_t CellOf(float v) {
    const double q = static_cast<double>(v) / kCell;
    const auto i = static_cast<int64_t>(q);
    return q < static_cast<double>(i) ? i - 1 : i;
  }

  void Stale(Collider* c) {
    if (c->stale_) return;
    c->stale_ = true;
    if (staleCount == staleRoom) [[unlikely]] GrowStale();
    staleItems[staleCount++] = c;
  }
  [[gnu::noinline]] void GrowStale() {
    const uint32_t room = staleRoom ? 2 * staleRoom : 64;
    auto items = std::make_unique<Collider*[]>(room);
    std::copy(staleItems.get(), staleItems.get() + staleCount, items.get());
    staleItems = std::move(items);
    staleRoom = room;
  }
  static void Followed(void* first);
  // Marks the colliders of a moved object from `c` on, the list grown where it is full.
  [[gnu::noinline]] static void StaleFrom(ColliderIndex& index, Collider* c);
  static inline ColliderIndex* followedBy = nullptr;  // the registry's (Followed's own)

  void Join(Collider* c) {
    c->shapeKnown_ = false;
    c->inCell_ = false;
    Transform& t = c->transform();
    c->nextOnObject_ = static_cast<Collider*>(t.follower());
    t.SetFollower(c);
    Transform::onFollowedMove = &ColliderIndex::Followed;
    followedBy = this;
    ListTrigger(c);
    Stale(c);
  }

  void Leave(Collider* c) {
    Transform& t = c->transform();
    if (t.follower() == c) {
      t.SetFollower(c->nextOnObject_);
    } else {
      for (Collider* o = static_cast<Collider*>(t.follower()); o; o = o->nextOnObject_)
        if (o->nextOnObject_ == c) {
          o->nextOnObject_ = c->nextOnObject_;
          break;
        }
    }
    c->nextOnObject_ = nullptr;
    if (c->stale_) {
      c->stale_ = false;
      Collider** const end = staleItems.get() + staleCount;
      Collider** const at = std::find(staleItems.get(), end, c);
      if (at != end) {
        std::copy(at + 1, end, at);
        --staleCount;
      }
    }
    if (c->listedTrigger_) {
      c->listedTrigger_ = false;
      std::erase(triggers, c);
    }
    Unplace(c);
  }

  void ListTrigger(Collider* c) {
    const bool listed = c->registered_ && c->isTrigger_;
    if (listed == c->listedTrigger_) return;
    c->listedTrigger_ = listed;
    if (listed) triggers.push_back(c);
    else std::erase(triggers, c);
  }

  void Unplace(Collider* c) {
    Group* g = static_cast<Group*>(c->group_);
    if (!g) return;
    // Its cell's list stands where it was while it holds a collider (a map's entries stay where
    // they are until erased, and only empty cells are).
    std::vector<Collider*>& cell = *c->cellList_;
    Collider* last = cell.back();
    cell[c->cellPlace_] = last;
    last->cellPlace_ = c->cellPlace_;
    cell.pop_back();
    c->group_ = nullptr;
    c->inCell_ = false;
    if (--g->members == 0) {
      groups.erase(g->parent);
      return;
    }
    if (!cell.empty()) return;
    if (++g->emptyCells > 64 && g->emptyCells > 2 * (g->cells.size() - g->emptyCells)) {
      std::erase_if(g->cells, [](const auto& entry) { return entry.second.empty(); });
      g->emptyCells = 0;
    }
  }

  void Place(Collider* c);
  // Place's outcome for a collider that stays in its cell of the grid under the same parent at
  // the same scale, with its shape known (most moves stay within the cell): the group's reaches
  // taken up to it; false, with nothing done, for any other.
  static bool StaysPut(Collider* c) {
    // Filed (in a group) in a cell of the grid with its shape known.
    if (!c->inCell_) return false;
    Group* g = static_cast<Group*>(c->group_);
    const GameObject* object = c->gameObject();
    const Transform& t = object->transform();
    // (The figures are read where they stand, without copies.)
    const Vector3& p = t.localPosition();
    // floor(v / kCell) is the cell's number exactly while v lies from its low edge on and short
    // of the next one (the edges are whole floats on the grid; such a v is finite, and as the
    // cell lies inside the grid's end, so does v).
    if (!(p.x >= c->cellLowX_ && p.x < c->cellHighX_ && p.z >= c->cellLowZ_ && p.z < c->cellHighZ_)) return false;
    if (g->parent != object->parent() || std::memcmp(&t.localScale(), &c->shapeScale_, sizeof(Vector3)) != 0)
      return false;
    const float place = std::fabs(p.x) + std::fabs(p.y) + std::fabs(p.z);
    if (!std::isfinite(place)) return false;
    // The shape's reach is the one it was filed in a cell of the grid with (at this scale), so it
    // is finite and the group's largest already holds it.
    g->placeMost = std::max(g->placeMost, place);
    return true;
  }

  // Takes a collider out of the list of those switched on (the later ones move up a place).
  static void Unlist(std::vector<Collider*>& list, Collider* c) {
    // Its slot is its place in the list (kept as the later ones move up).
    auto it = c->slot_ < list.size() && list[c->slot_] == c ? list.begin() + c->slot_
                                                            : std::find(list.begin(), list.end(), c);
    if (it == list.end()) return;
    it = list.erase(it);
    for (; it != list.end(); ++it) --(*it)->slot_;
  }

  // Empties a collider's entry where its slot says it stands (its slot, or UINT32_MAX when it
  // does not stand there).
  static uint32_t LeaveHole(std::vector<Collider*>& list, Collider* c) {
    if (c->slot_ >= list.size() || list[c->slot_] != c) return UINT32_MAX;
    list[c->slot_] = nullptr;
    return c->slot_;
  }
  // Closes up the empty entries from `from` on, the others keeping their order and learning
  // their new places.
  static void CloseHoles(std::vector<Collider*>& list, size_t from) {
    size_t out = from;
    for (size_t i = from; i < list.size(); ++i) {
      Collider* c = list[i];
      if (!c) continue;
      c->slot_ = static_cast<uint32_t>(out);
      list[out++] = c;
    }
    list.resize(out);
  }

  // Brings the index up to the colliders as they are now.
  void Refresh() {
    // (Place marks none: the list stands while it is walked.)
    Collider* const* const items = staleItems.get();
    const uint32_t count = staleCount;
    for (uint32_t k = 0; k < count; ++k) {
      Collider* c = items[k];
      c->stale_ = false;
      if (!StaysPut(c)) Place(c);
    }
    staleCount = 0;
  }
};

namespace {

struct Registry {
  // In the order they were switched on. One switched off leaves its entry empty (a crowd's
  // riders leave a dozen a frame from a list of thousands); the list is closed up, in its order,
  // before it is next read, as if each had been taken out at once.
  std::vector<Collider*> colliders;
  uint32_t holes = 0;
  uint32_t firstHole = 0;
  // The touching pairs, the lower address first.
  std::set<std::pair<const Collider*, const Collider*>> touching;
  // Colliders switched on or off or freed so far.
  uint64_t changes = 0;
  ColliderIndex index;
};

Registry& Reg() {
  static Registry r;
  return r;
}

void CloseHoles(Registry& r) {
  ColliderIndex::CloseHoles(r.colliders, r.firstHole);
  r.holes = 0;
}

// Takes a collider out of the list, leaving its entry empty.
void Unlist(Registry& r, Collider* c) {
  const uint32_t at = ColliderIndex::LeaveHole(r.colliders, c);
  if (at == UINT32_MAX) {  // not where it is kept: taken out as the plain list would be
    if (r.holes) CloseHoles(r);
    ColliderIndex::Unlist(r.colliders, c);
    return;
  }
  if (r.holes == 0 || at < r.firstHole) r.firstHole = at;
  ++r.holes;
  if (r.holes >= 64 && r.holes * 2 >= r.colliders.size()) CloseHoles(r);
}


std::pair<const Collider*, const Collider*> Key(const Collider* a, const Collider* b) {
  return a < b ? std::make_pair(a, b) : std::make_pair(b, a);
}

// The object's scale in the world with its signs (its own times its parents', nearest first;
// the way into its space divides by it), as its transform keeps it.
const Vector3& SignedWorldScale(const GameObject* go) { return go->transform().WorldScale(); }

Vector3 WorldScale(const GameObject* go) {
  const Vector3& s = SignedWorldScale(go);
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

// The length of v, worked out in double and rounded up past the float's rounding (a bound, never
// short of the length).
float Length(const Vector3& v) {
  const double x = v.x, y = v.y, z = v.z;
  const double length = std::sqrt(x * x + y * y + z * z) * (1 + 0x1p-20);
  // (Not a number stays one; past the float's range, endless.)
  return length > std::numeric_limits<float>::max() ? std::numeric_limits<float>::infinity()
                                                    : static_cast<float>(length);
}

// How far a collider's shape reaches from its centre in its object's own space, before the
// object's scale: a box's half diagonal, a ball's radius.
float ExtentOf(const Collider& c) {
  if (c.IsSphere()) return std::fabs(static_cast<const SphereCollider&>(c).radius());
  const Vector3& size = static_cast<const BoxCollider&>(c).size();
  return Length(size) / 2;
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
  if (rot.x == 0 && rot.y == 0 && rot.z == 0 && rot.w == 1 && scale.x == 1 && scale.y == 1 && scale.z == 1) {
    // An unturned parent of scale one (the bikes' holder): the turn and the division by one give
    // the difference itself, but for the sign of a zero, which none of the uses below sees (they
    // take squares, magnitudes and sums with a positive reach), and where the difference is not
    // finite, which leaves the frame unusable either way.
    f.ball = reach.centre - at;
  } else {
    const Quaternion inv{-rot.x, -rot.y, -rot.z, rot.w};
    const Vector3 d = inv * (reach.centre - at);
    f.ball = {d.x / scale.x, d.y / scale.y, d.z / scale.z};
  }
  f.slack = 0.01f + 1e-4f * (L1(reach.centre) + L1(at) + f.maxScale * L1(f.ball));
  f.usable = std::isfinite(L1(f.ball)) && std::isfinite(f.slack) && std::isfinite(reach.radius);
  if (f.usable) {
    f.base = (reach.radius + f.slack) / f.minScale;
    f.perShape = f.maxScale / f.minScale;
    f.perPlace = 1e-4f * f.maxScale / f.minScale;
  }
  return f;
}

// How far `b`'s shape reaches from its object's local place, in its parent's space.
float ShapeReach(const Collider& b, const Transform& t) {
  const Vector3 s = t.localScale();
  const float grow = std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
  return grow * (Length(b.center()) + ExtentOf(b));
}

// True when `b` (under the frame's parent) surely does not touch the trigger's ball; false:
// look.
// (A figure that is not finite fails the comparison, or makes the reach endless.)
// `known` is the shape's reach as the index keeps it (NaN: not kept at the object's scale now).
[[gnu::always_inline]] inline bool Clear(const Collider& b, const GameObject& object, const ParentFrame& frame,
                                        float known) {
  const Transform& t = object.transform();
  const Vector3 p = t.localPosition();
  const Vector3 d = p - frame.ball;
  const float d2 = d.x * d.x + d.y * d.y + d.z * d.z;
  const float shape = std::isnan(known) ? ShapeReach(b, t) : known;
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
  // The object's components as they stand now (a handler may add or remove some), kept on the
  // stack for the usual few and in one allocation of the right size for more.
  constexpr size_t kFew = 16;
  const auto& all = go->components();
  const size_t n = all.size();
  Component* few[kFew];
  std::vector<Component*> many;
  Component** comps = few;
  if (n > kFew) {
    many.resize(n);
    comps = many.data();
  }
  for (size_t k = 0; k < n; ++k) comps[k] = all[k].get();
  for (size_t k = 0; k < n; ++k) {
    Component* c = comps[k];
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

void ColliderIndex::StaleFrom(ColliderIndex& index, Collider* c) {
  for (; c; c = c->nextOnObject_) index.Stale(c);
}

// Called at every move of an object with colliders (a crowd's bikes move every frame): the list's
// growth is left to StaleFrom, so that the usual mark keeps no registers of its own.
void ColliderIndex::Followed(void* first) {
  ColliderIndex& index = *followedBy;
  for (Collider* c = static_cast<Collider*>(first); c; c = c->nextOnObject_) {
    if (c->stale_) continue;
    if (index.staleCount == index.staleRoom) [[unlikely]] return StaleFrom(index, c);
    c->stale_ = true;
    index.staleItems[index.staleCount++] = c;
  }
}

// Puts a collider (in or out of the index) where its figures now place it.
void ColliderIndex::Place(Collider* c) {
  const GameObject* object = c->gameObject();
  const Transform& t = object->transform();
  const GameObject* parent = object->parent();
  const Vector3 p = t.localPosition();
  const Vector3 scale = t.localScale();
  if (!c->shapeKnown_ || std::memcmp(&scale, &c->shapeScale_, sizeof scale) != 0) {
    c->shapeReach_ = ShapeReach(*c, t);
    c->shapeScale_ = scale;
    c->shapeKnown_ = true;
  }
  const float shape = c->shapeReach_;
  const float place = L1(p);
  const bool onGrid = std::isfinite(shape) && std::isfinite(place) && std::fabs(p.x) <= kGridEnd &&
                      std::fabs(p.z) <= kGridEnd;
  const int64_t ix = onGrid ? CellOf(p.x) : 0, iz = onGrid ? CellOf(p.z) : 0;
  const uint64_t key = onGrid ? Key(ix, iz) : kOffGrid;
  Group* g = static_cast<Group*>(c->group_);
  if (!g || g->parent != parent || c->cell_ != key) {
    if (g && g->parent == parent && g->members > 1) {
      Unplace(c);  // to another cell of its group, which stays
    } else {
      Unplace(c);
      std::unique_ptr<Group>& slot = groups[parent];
      if (!slot) {
        slot = std::make_unique<Group>();
        slot->parent = parent;
      }
      g = slot.get();
    }
    std::vector<Collider*>& cell = g->cells[key];
    if (cell.empty() && g->emptyCells > 0 && cell.capacity() > 0) --g->emptyCells;
    c->group_ = g;
    c->cell_ = key;
    if (onGrid) {
      constexpr float kSide = static_cast<float>(kCell);
      c->cellLowX_ = static_cast<float>(static_cast<double>(ix) * kCell);
      c->cellLowZ_ = static_cast<float>(static_cast<double>(iz) * kCell);
      c->cellHighX_ = c->cellLowX_ + kSide;
      c->cellHighZ_ = c->cellLowZ_ + kSide;
      // The edges (whole figures) within the end: -kGridEnd <= 8 i and 8 i + 8 <= kGridEnd.
      constexpr int64_t kCells = static_cast<int64_t>(kGridEnd / kCell);
      static_assert(kCells * static_cast<int64_t>(kCell) == static_cast<int64_t>(kGridEnd));
      c->cellInside_ = ix >= -kCells && ix < kCells && iz >= -kCells && iz < kCells;
    }
    c->cellPlace_ = static_cast<uint32_t>(cell.size());
    c->cellList_ = &cell;
    cell.push_back(c);
    ++g->members;
  }
  // Its cell (the one it was filed in on the grid, which it stays in) within the grid's end:
  // StaysPut needs no look at the end.
  c->inCell_ = onGrid && c->cellInside_;
  if (onGrid) {
    g->shapeMost = std::max(g->shapeMost, shape);
    g->placeMost = std::max(g->placeMost, place);
  }
}

void Collider::Reshaped() {
  shapeKnown_ = false;
  inCell_ = false;
  if (!registered_) return;
  ColliderIndex& index = Reg().index;
  index.ListTrigger(this);
  index.Stale(this);
}

Vector3 Collider::WorldCenter() const { return transform().TransformPoint(center_); }

void Collider::OnEnable() {
  if (registered_) return;
  registered_ = true;
  Registry& r = Reg();
  slot_ = static_cast<uint32_t>(r.colliders.size());
  r.colliders.push_back(this);
  ++r.changes;
  r.index.Join(this);
}

void Collider::OnDisable() {
  if (!registered_) return;
  Registry& r = Reg();
  registered_ = false;
  Unlist(r, this);
  r.index.Leave(this);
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
  registered_ = false;
  Unlist(r, this);
  r.index.Leave(this);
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

int TriggerCount() { return static_cast<int>(Reg().index.triggers.size()); }
int ColliderCount() { return static_cast<int>(Reg().colliders.size() - Reg().holes); }

namespace {

// Up to this many colliders switched on, the step looks at them all without the kept index.
constexpr size_t kFewColliders = 4;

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

// Up to this many colliders switched on, a step whose one trigger touches nothing first asks
// whether the walk would find it still clear of them all (Step).
constexpr size_t kQuietMost = 16;

struct Quiet {
  bool on = true;
  uint64_t steps = 0;
};

Quiet& QuietState() {
  static Quiet quiet;
  return quiet;
}

}  // namespace

void SetSkipUnchanged(bool skip) {
  Last().skip = skip;
  Last().valid = false;
}

uint64_t SkippedSteps() { return Last().skipped; }

void SetKeptIndex(bool kept) { Reg().index.kept = kept; }

void SetQuietSteps(bool quiet) { QuietState().on = quiet; }

uint64_t QuietSteps() { return QuietState().steps; }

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
  if (r.holes) CloseHoles(r);
  // The one trigger (the camera's ball) clear of the few bikes about it, touching nothing (nearly
  // every step of a ride): the walk would look at no shape and tell nothing. What is asked is the
  // walk's own test of each collider (Clear, with the frames of their parents it would take),
  // without its setting up (the kept index brought up to date, its cells found, the list to look
  // at): the walk looks at these colliders or fewer (the kept index's cells), never at others,
  // and passes over one clear of the trigger wherever it stands in the list. The kept index's
  // colliders moved meanwhile are put in again when a walk asks it.
  // The one trigger's reach as the look below took it (none: not taken), for the walk when the
  // look found a collider not clear of it: nothing moves in between.
  const Collider* reached = nullptr;
  Reach lookedReach;
  // The frame of `parent` among those met this step (`last`, the one met before, first: most
  // colliders share a parent or two, the bikes' holder), made and kept when it is new.
  auto FrameFor = [](std::vector<ParentFrame>& frames, const ParentFrame* last, const GameObject* parent,
                     const Reach& reach) -> const ParentFrame* {
    if (last && last->parent == parent) return last;
    for (const ParentFrame& f : frames)
      if (f.parent == parent) return &f;
    frames.push_back(FrameOf(parent, reach));
    return &frames.back();
  };
  // The reach the index keeps for `b`'s shape at its scale, as ShapeReach gives it; NaN for one
  // filed in a cell at another scale. Worked out once and kept for the steps after (a few
  // colliders' walk never files them): Place takes the same figure for the same scale. One
  // filed in a cell keeps the scale it was filed at, which tells StaysPut whether it may stay.
  auto KeptReach = [](Collider& b, const GameObject& object) {
    const Vector3& scale = object.transform().localScale();
    float known = b.shapeKnown_ && std::memcmp(&scale, &b.shapeScale_, sizeof scale) == 0
                      ? b.shapeReach_
                      : std::numeric_limits<float>::quiet_NaN();
    if (std::isnan(known) && !b.inCell_) {
      known = ShapeReach(b, object.transform());
      b.shapeReach_ = known;
      b.shapeScale_ = scale;
      b.shapeKnown_ = true;
    }
    return known;
  };
  auto nothingTouches = [&r, &reached, &lookedReach, &FrameFor, &KeptReach]() {
    ColliderIndex& index = r.index;
    if (!index.kept || r.colliders.size() > kQuietMost || index.triggers.size() != 1 || !r.touching.empty())
      return false;
    Collider* const a = index.triggers[0];
    if (!a->isTrigger() || !Live(a)) return false;
    const Reach reach = ReachOf(*a);
    reached = a;
    lookedReach = reach;
    const GameObject* const own = a->gameObject();
    const size_t i = a->slot_;
    // The frames of the parents met, in the order met (most colliders share one), kept with
    // their room from step to step.
    static std::vector<ParentFrame> frames;
    frames.clear();
    const ParentFrame* frame = nullptr;
    Collider* const* const items = r.colliders.data();
    const size_t n = r.colliders.size();
    for (size_t j = 0; j < n; ++j) {
      Collider* b = items[j];
      if (j == i || (b->isTrigger() && j < i)) continue;
      const GameObject* const object = b->gameObject();
      if (object == own) continue;
      frame = FrameFor(frames, frame, object->parent(), reach);
      if (!Clear(*b, *object, *frame, KeptReach(*b, *object))) return false;
    }
    return true;
  };
  if (QuietState().on && nothingTouches()) {
    ++QuietState().steps;
    return;
  }
  struct Change {
    Collider *a, *b;
    bool enter;
  };
  std::vector<Change> changes;
  ColliderIndex& index = r.index;
  const bool kept = index.kept;
  // A few colliders (a ride's camera ball and its own bike) are all looked at, in the list's
  // order, as the walk over all does: the kept index is brought up to date only when it is
  // asked again, and its colliders moved meanwhile are still to be put in again then.
  const bool few = kept && r.colliders.size() <= kFewColliders;
  const bool indexed = kept && !few;
  // The step's own copy of the list for the walk over all (a handler told afterwards may change
  // the registry), kept with its room from step to step; the kept index's walk reads the
  // registry's, which nothing changes before the handlers are told.
  static std::vector<Collider*> list;
  if (indexed) index.Refresh();
  else if (!kept) list.assign(r.colliders.begin(), r.colliders.end());
  static std::vector<ParentFrame> frames;
  static std::vector<uint32_t> looked;  // the places in the list to look at, in order
  static std::vector<Collider*> triggers;
  static uint64_t mark = 0;
  // The list's figures in locals: the marks written below could otherwise be its own.
  Collider* const* const items = kept ? r.colliders.data() : list.data();
  const size_t n = kept ? r.colliders.size() : list.size();
  // The kept index's places to look at as bits of their places, each once, read off in order (all
  // clear between the walks).
  static std::vector<uint64_t> seen;
  if (indexed && seen.size() < n / 64 + 1) seen.resize(n / 64 + 1, 0);
  uint64_t* const bits = seen.data();
  auto look = [bits](uint32_t at) { bits[at >> 6] |= uint64_t{1} << (at & 63); };
  // The triggers in the list's order (the walk over all meets them so).
  if (kept) {
    if (index.triggers.size() == 1) {  // the ride's one (its camera's ball)
      triggers.resize(1);
      triggers[0] = index.triggers[0];
    } else {
      triggers.assign(index.triggers.begin(), index.triggers.end());
      std::sort(triggers.begin(), triggers.end(), [](const Collider* x, const Collider* y) { return x->slot_ < y->slot_; });
    }
  } else {
    triggers.clear();
    for (size_t i = 0; i < n; ++i)
      if (items[i]->isTrigger()) triggers.push_back(items[i]);
  }
  for (Collider* a : triggers) {
    if (!a->isTrigger() || !Live(a)) continue;
    const size_t i = kept ? a->slot_ : static_cast<size_t>(std::find(items, items + n, a) - items);
    const GameObject* const own = a->gameObject();
    const Reach reach = a == reached ? lookedReach : ReachOf(*a);
    frames.clear();
    const ParentFrame* frame = nullptr;  // the last collider's parent's
    // Those it touches now (a few) are marked: a collider out of reach and unmarked is passed
    // over.
    ++mark;
    looked.clear();
    for (const auto& pair : r.touching)
      if (pair.first == a || pair.second == a) {
        Collider* other = const_cast<Collider*>(pair.first == a ? pair.second : pair.first);
        other->touchMark_ = mark;
        if (indexed) look(other->slot_);
      }
    if (indexed) {
      // Under each parent, the cells within the reach of the trigger's ball for the largest
      // shape and place there (with room for the rounding of Clear's figures many times over),
      // and those off the grid; all of them where the frame gives no reach.
      for (const auto& [parent, group] : index.groups) {
        // A parent whose only collider is the trigger's own (a camera's ball under its rig) has
        // nothing for it to touch, and no collider looked at below asks for its frame.
        if (group->members == 1 && a->group_ == group.get()) continue;
        // Kept for the look at the colliders below: nothing moves before the handlers are told.
        frames.push_back(FrameOf(parent, reach));
        const ParentFrame f = frames.back();
        auto all = [&, &group = group] {
          for (const auto& [key, cell] : group->cells)
            for (const Collider* c : cell) look(c->slot_);
        };
        const double q = (static_cast<double>(f.base) + static_cast<double>(f.perShape) * group->shapeMost +
                          static_cast<double>(f.perPlace) * group->placeMost) * 1.001 + 1e-3;
        const double bx = f.ball.x, bz = f.ball.z;
        if (!f.usable || !std::isfinite(q) || !(std::fabs(bx) <= 2 * ColliderIndex::kGridEnd) ||
            !(std::fabs(bz) <= 2 * ColliderIndex::kGridEnd) || q > ColliderIndex::kGridEnd) {
          all();
          continue;
        }
        const auto x0 = static_cast<int64_t>(std::floor((bx - q) / ColliderIndex::kCell));
        const auto x1 = static_cast<int64_t>(std::floor((bx + q) / ColliderIndex::kCell));
        const auto z0 = static_cast<int64_t>(std::floor((bz - q) / ColliderIndex::kCell));
        const auto z1 = static_cast<int64_t>(std::floor((bz + q) / ColliderIndex::kCell));
        auto offGrid = group->cells.find(ColliderIndex::kOffGrid);
        if (offGrid != group->cells.end())
          for (const Collider* c : offGrid->second) look(c->slot_);
        if (static_cast<double>(x1 - x0 + 1) * static_cast<double>(z1 - z0 + 1) <= static_cast<double>(group->cells.size())) {
          for (int64_t x = x0; x <= x1; ++x)
            for (int64_t z = z0; z <= z1; ++z) {
              auto it = group->cells.find(ColliderIndex::Key(x, z));
              if (it != group->cells.end())
                for (const Collider* c : it->second) look(c->slot_);
            }
        } else {
          for (const auto& [key, cell] : group->cells) {
            if (key == ColliderIndex::kOffGrid) continue;
            const int64_t x = static_cast<int64_t>(key >> 32) - ColliderIndex::kOffset;
            const int64_t z = static_cast<int64_t>(key & 0xffffffffu) - ColliderIndex::kOffset;
            if (x < x0 || x > x1 || z < z0 || z > z1) continue;
            for (const Collider* c : cell) look(c->slot_);
          }
        }
      }
      for (size_t w = 0, words = n / 64 + 1; w < words; ++w) {
        for (uint64_t word = bits[w]; word; word &= word - 1)
          looked.push_back(static_cast<uint32_t>(w * 64 + static_cast<unsigned>(std::countr_zero(word))));
        bits[w] = 0;
      }
    } else {
      looked.resize(n);
      for (size_t j = 0; j < n; ++j) looked[j] = static_cast<uint32_t>(j);
    }
    for (const uint32_t at : looked) {
      const size_t j = at;
      Collider* b = items[j];
      // Two triggers are one pair, looked at once; an object does not touch itself.
      if (j == i || (b->isTrigger() && j < i)) continue;
      const GameObject* const object = b->gameObject();
      if (object == own) continue;
      // Most colliders share a parent or two (the bikes' holder).
      frame = FrameFor(frames, frame, object->parent(), reach);
      // Out of reach and not touching before: nothing to look at.
      const bool clear = Clear(*b, *object, *frame, KeptReach(*b, *object));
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
