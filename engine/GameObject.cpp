#include "engine/GameObject.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/Scene.h"
#include "engine/detail/ActiveFlagsGeneration.h"
#include "engine/detail/ComponentsGeneration.h"
#include "engine/detail/Scheduler.h"

namespace quorin::engine {
namespace {

template <typename Fn>
void Guarded(Component* c, const char* what, Fn&& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    Log::Error(what, " of a component on '", c->gameObject() ? c->gameObject()->name() : "?",
               "' threw: ", e.what());
  }
}

void CallEnable(Component* c) {
  Guarded(c, "OnEnable", [&] { c->OnEnable(); });
  MainLoop::Get().QueueStart(c);
}

}  // namespace

// --- Transform --------------------------------------------------------------------------------

namespace {

// Most parents do not turn (the bikes' holders, the scene roots): under an unturned parent the
// local position and rotation carry over as they are, which is what the products give (but for
// the sign of a zero), without computing them.
// The identity's own bits are looked at first (one compare of the four figures); a zero of the
// other sign takes the figures' compares.
inline bool Unturned(const Quaternion& q) {
  static constexpr Quaternion kIdentity{0, 0, 0, 1};
  if (std::memcmp(&q, &kIdentity, sizeof q) == 0) return true;
  if (q.w != 1) return false;
  return q.x == 0 && q.y == 0 && q.z == 0;
}

// `s == Vector3::One()`: a float equals one only in the bits of one, so the figures' bits are
// compared (in two loads, without the float compares' checks for the unordered).
inline bool IsOne(const Vector3& s) {
  static_assert(sizeof(Vector3) == 3 * sizeof(float));
  constexpr uint32_t kOne = 0x3f800000u;  // 1.0f
  uint64_t xy;
  uint32_t z;
  std::memcpy(&xy, &s.x, sizeof xy);
  std::memcpy(&z, &s.z, sizeof z);
  return ((xy ^ (uint64_t{kOne} << 32 | kOne)) | (z ^ kOne)) == 0;
}

}  // namespace

void Transform::Refresh() const {
  // A root and the usual level (a bike under its holder: the parent up to date, unturned, of
  // scale one throughout) are worked out here without a call, so that they keep no registers; the
  // others are left to the walk below.
  const GameObject* const parent = owner_->parent();
  if (!parent) {
    worldPosition_ = localPosition_;
    worldRotation_ = localRotation_;
    unitChain_ = IsOne(localScale_);
    worldScale_ = unitChain_ ? Vector3::One() : localScale_;
    stale_ = false;
    return;
  }
  const Transform& up = parent->transform();
  if (!up.stale_ && up.unitChain_ && Unturned(up.worldRotation_)) [[likely]] {
    up.childrenStale_ = false;
    worldPosition_ = up.worldPosition_ + localPosition_;
    worldRotation_ = localRotation_;
    unitChain_ = IsOne(localScale_);
    worldScale_ = unitChain_ ? Vector3::One() : localScale_;
    stale_ = false;
    return;
  }
  // A level whose parent is stale, turned or scaled (out of line).
  const auto anyLevel = [](const Transform& t, const GameObject* parent) __attribute__((noinline)) {
    const Transform& up = parent->transform();
    if (up.stale_) up.Refresh();
    up.childrenStale_ = false;
    // One level of the walk from the root: the parent's world point of the local position (its
    // scale one changes nothing to the bit), its rotation times the local one (the parent's turn
    // looked at once for both; each branch reads only the figures it uses, so the usual unturned
    // one loads none of the products').
    if (Unturned(up.worldRotation_)) [[likely]] {
      t.worldPosition_ = up.worldPosition_ + (up.unitChain_ ? t.localPosition_ : Vector3::Scale(up.worldScale_, t.localPosition_));
      t.worldRotation_ = t.localRotation_;
    } else {
      const Vector3 local = up.unitChain_ ? t.localPosition_ : Vector3::Scale(up.worldScale_, t.localPosition_);
      t.worldPosition_ = up.worldPosition_ + up.worldRotation_ * local;
      t.worldRotation_ = up.worldRotation_ * t.localRotation_;
    }
    // The scale is the own one times each parent's, nearest first: a scale of one takes the
    // parent's as it is, and under parents of scale one it is the own one; else the products are
    // taken again in that order.
    const bool own = IsOne(t.localScale_);
    t.unitChain_ = up.unitChain_ && own;
    if (t.unitChain_) t.worldScale_ = Vector3::One();
    else if (own) t.worldScale_ = up.worldScale_;
    else if (up.unitChain_) t.worldScale_ = t.localScale_;
    else {
      Vector3 lossy = t.localScale_;
      for (const GameObject* g = parent; g; g = g->parent()) lossy = Vector3::Scale(lossy, g->transform().localScale_);
      t.worldScale_ = lossy;
    }
    t.stale_ = false;
  };
  anyLevel(*this, parent);
}

Vector3 Transform::TransformPoint(Vector3 local) const {
  if (stale_) Refresh();
  return worldPosition_ + worldRotation_ * Vector3::Scale(worldScale_, local);
}

void Transform::SetPosition(Vector3 world) {
  GameObject* p = owner_->parent();
  if (!p) {
    SetLocalPosition(world);
    return;
  }
  const Transform& up = p->transform();
  if (up.stale_) up.Refresh();
  const Quaternion& r = up.worldRotation_;
  Quaternion inv{-r.x, -r.y, -r.z, r.w};
  const Vector3 s = up.worldScale_;
  Vector3 d = inv * (world - up.worldPosition_);
  SetLocalPosition({s.x != 0 ? d.x / s.x : 0, s.y != 0 ? d.y / s.y : 0, s.z != 0 ? d.z / s.z : 0});
}

void Transform::SetRotation(Quaternion world) {
  GameObject* p = owner_->parent();
  if (!p) {
    SetLocalRotation(world);
    return;
  }
  Quaternion r = p->transform().Rotation();
  SetLocalRotation(Quaternion{-r.x, -r.y, -r.z, r.w} * world);
}

void Transform::MarkChildrenStale() {
  auto down = [](auto& self, const Transform& at) -> void {
    for (const auto& child : at.owner_->children()) {
      const Transform& t = child->transform();
      if (t.stale_) continue;
      t.stale_ = true;
      if (!t.childrenStale_) self(self, t);
    }
    at.childrenStale_ = true;
  };
  down(down, *this);
}

// --- Component --------------------------------------------------------------------------------

Transform& Component::transform() const { return owner_->transform(); }

bool Component::IsActiveAndEnabled() const {
  return enabled_ && !destroyed_ && owner_ && owner_->activeInHierarchy();
}

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  MainLoop::Get().MarkSlots(this, MainLoop::kDisabled, !enabled);
  if (!owner_ || !owner_->activeInHierarchy() || destroyed_) return;
  if (enabled && !enabledCalled_) {
    enabledCalled_ = true;
    CallEnable(this);
  } else if (!enabled && enabledCalled_) {
    enabledCalled_ = false;
    Guarded(this, "OnDisable", [&] { OnDisable(); });
  }
}

void Component::Rest() { MainLoop::Get().Rest(this); }
void Component::RestUntil(double time) { MainLoop::Get().RestUntil(this, time); }
void Component::RestUntilFrame(int64_t frame) { MainLoop::Get().RestUntilFrame(this, frame); }
void Component::Wake() { MainLoop::Get().Wake(this); }

void RestGroup::Rest(Component* c) {
  // Tickets of rests that ended meanwhile are dropped now and then, so that a group that is
  // never woken does not grow without end.
  if (tickets_.size() >= 64 && tickets_.size() == tickets_.capacity()) {
    MainLoop& loop = MainLoop::Get();
    std::erase_if(tickets_, [&](uint64_t t) { return !loop.LiveRest(t); });
  }
  tickets_.push_back(MainLoop::Get().Rest(c));
}

void RestGroup::WakeAll() {
  // A wake runs nothing of the component's (it only lets the frames call it again), so the list
  // stays as it is while it is walked, and keeps its room for the next beat's rests.
  MainLoop& loop = MainLoop::Get();
  for (uint64_t t : tickets_) loop.WakeTicket(t);
  tickets_.clear();
}

RoutineHandle Component::StartCoroutine(Task<void> task) {
  std::erase_if(routines_, [](const RoutineHandle& h) { return !h.IsRunning(); });
  auto h = StartRoutine(std::move(task), owner_->Handle());
  if (h) routines_.push_back(h);
  return h;
}

void Component::StopAllCoroutines() {
  for (auto& h : routines_) h.Stop();
  routines_.clear();
}

// --- GameObject -------------------------------------------------------------------------------

namespace {
// Every object by name, kept as objects are made, renamed and freed, so that a lookup by name
// (the plug-ins' messages find their receiver so) need not walk the scenes.
struct NameIndex {
  std::mutex m;
  std::unordered_map<std::string, std::vector<GameObject*>> byName;
  // The entries of the names met last (a crowd's riders are made of parts of a dozen names), in
  // slots picked from a name's length and its first and last bytes: a name found in its slot
  // needs no hash. A slot names a live entry; one is emptied as its entry is erased.
  struct Recent {
    const std::string* name = nullptr;  // the entry's key
    std::vector<GameObject*>* list = nullptr;
  };
  static constexpr size_t kRecent = 64;
  Recent recent[kRecent];
  static size_t Pick(const std::string& name) {
    const size_t n = name.size();
    uint64_t head = 0, tail = 0;
    if (n >= 8) {
      std::memcpy(&head, name.data(), 8);
      std::memcpy(&tail, name.data() + n - 8, 8);
    } else {
      std::memcpy(&head, name.data(), n);
    }
    const uint64_t mixed = (head * 0x9E3779B97F4A7C15ull) ^ (tail * 0xC2B2AE3D27D4EB4Full) ^ n;
    return static_cast<size_t>(mixed >> 58) % kRecent;
  }
};
NameIndex& Names() {
  static NameIndex* index = std::make_unique<NameIndex>().release();  // outlives objects freed at exit
  return *index;
}
}  // namespace

// Each object knows its place in its name's list, so that freeing one of many of a name (a
// crowd's riders' parts) takes it out without a search; the list ends as the search's swap
// with the last entry left it.
// The object also keeps its name's list itself (the map's entries stay where they are until
// erased, and an entry is erased only once its list is empty), so that taking it out needs no
// hash of its name while others of its name remain.
void GameObject::IndexName() {
  NameIndex& n = Names();
  std::lock_guard lock(n.m);
  NameIndex::Recent& recent = n.recent[NameIndex::Pick(name_)];
  if (!recent.list || *recent.name != name_) {
    auto entry = n.byName.try_emplace(name_).first;
    recent = {&entry->first, &entry->second};
  }
  auto& list = *recent.list;
  nameSlot_ = list.size();
  list.push_back(this);
  nameList_ = &list;
}

void GameObject::UnindexName() {
  NameIndex& n = Names();
  std::lock_guard lock(n.m);
  auto* list = nameList_;
  if (!list) return;
  nameList_ = nullptr;
  auto at = nameSlot_ < list->size() && (*list)[nameSlot_] == this
                ? list->begin() + static_cast<std::ptrdiff_t>(nameSlot_)
                : std::find(list->begin(), list->end(), this);
  if (at != list->end()) {
    *at = list->back();
    (*at)->nameSlot_ = static_cast<size_t>(at - list->begin());
    list->pop_back();
  }
  if (list->empty()) {
    if (NameIndex::Recent& recent = n.recent[NameIndex::Pick(name_)]; recent.list == list) recent = {};
    n.byName.erase(name_);
  }
}

GameObject::GameObject(Made, const std::string& name) : name_(name), transform_(this) { IndexName(); }

void GameObject::SetName(const std::string& name) {
  if (name == name_) return;
  UnindexName();
  name_ = name;
  IndexName();
}

bool GameObject::SearchedByName() const {
  const GameObject* g = this;
  for (; g; g = g->parent_) {
    if (g->destroyed_ || !g->activeInHierarchy_) return false;
    if (!g->parent_) break;
  }
  if (!g || (g->scene_ != &SceneManager::ActiveScene() && g->scene_ != &SceneManager::PersistentScene())) return false;
  const auto& roots = g->scene_->rootObjects();
  return std::any_of(roots.begin(), roots.end(), [g](const auto& r) { return r.get() == g; });
}

std::shared_ptr<GameObject> GameObject::Create(const std::string& name, GameObject* parent) {
  auto go = std::make_shared<GameObject>(Made{}, name);
  if (parent) {
    go->parent_ = parent;
    go->scene_ = parent->scene_;
    go->activeInHierarchy_ = parent->activeInHierarchy_;
    parent->AppendChild(go);
  } else {
    Scene& scene = SceneManager::ActiveScene();
    go->scene_ = &scene;
    scene.roots_.push_back(go);
  }
  return go;
}

GameObject::~GameObject() {
  // Children still held elsewhere outlive this object: from now on they stand on their own, as
  // an object taken out of its parent does, and never read this one's place again.
  for (const auto& child : children_)
    if (child && child->parent_ == this) {
      child->transform_.Moved();
      child->parent_ = nullptr;
    }
  detail::HierarchyChanged();
  detail::ComponentsChanged();
  detail::ActiveFlagsChanged();
  UnindexName();
}

void GameObject::Attach(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  raw->owner_ = this;
  // The smallest block holds three: most objects have one to three components, and a rider's
  // own takes six or seven.
  if (components_.capacity() == 0) components_.reserve(3);
  components_.push_back(std::move(c));
  detail::ComponentsChanged();
  if (!activeInHierarchy_ || destroyed_) return;
  raw->awoken_ = true;
  Guarded(raw, "Awake", [&] { raw->Awake(); });
  if (raw->enabled_ && !raw->destroyed_) {
    raw->enabledCalled_ = true;
    CallEnable(raw);
  }
  MainLoop::Get().RegisterComponent(raw);
}

void GameObject::SetActive(bool active) {
  if (destroyed_) return;
  // Pages set the state they want every frame: when it is the state already, nothing changes
  // (the walk below would stop at once).
  if (activeSelf_ == active && activeInHierarchy_ == ((parent_ ? parent_->activeInHierarchy_ : true) && active)) return;
  if (activeSelf_ != active) detail::ActiveFlagsChanged();
  activeSelf_ = active;
  UpdateActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : true);
}

void GameObject::UpdateActiveInHierarchy(bool parentActive) {
  bool now = parentActive && activeSelf_;
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  detail::HierarchyChanged();
  // Snapshot: handlers may add components.
  std::vector<Component*> comps;
  MainLoop& loop = MainLoop::Get();
  for (auto& c : components_) {
    comps.push_back(c.get());
    loop.MarkSlots(c.get(), MainLoop::kInactive, !now);  // the frame walk passes them by unread
  }
  for (Component* c : comps) {
    if (c->destroyed_) continue;
    if (now) {
      if (!c->awoken_) {
        c->awoken_ = true;
        Guarded(c, "Awake", [&] { c->Awake(); });
        MainLoop::Get().RegisterComponent(c);
      }
      if (c->enabled_ && !c->enabledCalled_) {
        c->enabledCalled_ = true;
        CallEnable(c);
      }
    } else if (c->enabledCalled_) {
      c->enabledCalled_ = false;
      Guarded(c, "OnDisable", [&] { c->OnDisable(); });
    }
    if (!activeInHierarchy_ && now) break;  // a handler deactivated us again
  }
  auto kids = children();
  for (auto& ch : kids) ch->UpdateActiveInHierarchy(activeInHierarchy_);
}

void GameObject::SetParent(GameObject* parent) {
  if (parent == parent_ || parent == this) return;
  for (GameObject* p = parent; p; p = p->parent_)
    if (p == this) return;  // would make a cycle
  std::shared_ptr<GameObject> self = shared_from_this();
  if (parent_) {
    parent_->EraseChild(this);
  } else if (scene_) {
    std::erase(scene_->roots_, self);
  }
  parent_ = parent;
  detail::ComponentsChanged();
  transform_.Moved();
  if (parent) {
    parent->AppendChild(self);
    scene_ = parent->scene_;
  } else {
    if (!scene_) scene_ = &SceneManager::ActiveScene();
    scene_->roots_.push_back(self);
  }
  std::vector<GameObject*> stack{this};
  while (!stack.empty()) {
    GameObject* g = stack.back();
    stack.pop_back();
    g->scene_ = scene_;
    for (auto& ch : g->children()) stack.push_back(ch.get());
  }
  UpdateActiveInHierarchy(parent ? parent->activeInHierarchy_ : true);
}

GameObject* GameObject::Child(int index) const {
  if (index < 0 || index >= ChildCount()) return nullptr;
  return children()[index].get();
}

int GameObject::SiblingIndex() const {
  const auto& list = parent_ ? parent_->children() : (scene_ ? scene_->roots_ : children());
  if (parent_ && siblingSlot_ < list.size() && list[siblingSlot_].get() == this) return static_cast<int>(siblingSlot_);
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == this) return static_cast<int>(i);
  return 0;
}

void GameObject::SetSiblingIndex(int index) {
  auto& list = parent_ ? parent_->children() : scene_->roots_;
  auto& items = const_cast<std::vector<std::shared_ptr<GameObject>>&>(list);
  int cur = SiblingIndex();
  auto self = items[cur];
  items.erase(items.begin() + cur);
  index = std::clamp(index, 0, static_cast<int>(items.size()));
  items.insert(items.begin() + index, self);
  if (parent_) {
    const auto [from, to] = std::minmax(cur, index);
    for (int i = from; i <= to; ++i) items[i]->siblingSlot_ = static_cast<uint32_t>(i);
  }
}

void GameObject::AppendChild(std::shared_ptr<GameObject> child) {
  child->siblingSlot_ = static_cast<uint32_t>(children_.size());
  // Room for four at the first (a rider and its model hold three to five parts each).
  if (children_.capacity() == 0) children_.reserve(4);
  children_.push_back(std::move(child));
}

void GameObject::EraseChild(GameObject* child) {
  if (holes_) CloseHoles();
  size_t at = child->siblingSlot_;
  if (at >= children_.size() || children_[at].get() != child) {
    at = 0;
    while (at < children_.size() && children_[at].get() != child) ++at;
    if (at == children_.size()) return;
  }
  children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(at));
  for (size_t i = at; i < children_.size(); ++i) children_[i]->siblingSlot_ = static_cast<uint32_t>(i);
}

void GameObject::CloseHoles() const {
  size_t out = firstHole_;
  for (size_t i = firstHole_; i < children_.size(); ++i) {
    if (!children_[i]) continue;
    children_[i]->siblingSlot_ = static_cast<uint32_t>(out);
    if (out != i) children_[out] = std::move(children_[i]);
    ++out;
  }
  children_.resize(out);
  holes_ = 0;
}

GameObject* GameObject::Find(const std::string& path) const {
  const GameObject* node = this;
  size_t start = 0;
  while (node && start <= path.size()) {
    size_t slash = path.find('/', start);
    std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (!part.empty()) {
      const GameObject* next = nullptr;
      for (auto& ch : node->children())
        if (!ch->destroyed_ && ch->name_ == part) {
          next = ch.get();
          break;
        }
      node = next;
    }
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return const_cast<GameObject*>(node == this && !path.empty() ? nullptr : node);
}

GameObject* GameObject::FindDeep(const std::string& name) const {
  for (auto& ch : children()) {
    if (ch->destroyed_) continue;
    if (ch->name_ == name) return ch.get();
    if (auto* g = ch->FindDeep(name)) return g;
  }
  return nullptr;
}

std::string GameObject::Path() const {
  return parent_ ? parent_->Path() + "/" + name_ : name_;
}

void GameObject::DestroyComponent(Component* component) {
  if (!component || component->owner_ != this || component->destroyed_) return;
  std::weak_ptr<GameObject> self = weak_from_this();
  MainLoop::Get().QueueDestroy([self, component] {
    auto go = self.lock();
    if (!go) return;
    auto it = std::find_if(go->components_.begin(), go->components_.end(),
                           [&](auto& c) { return c.get() == component; });
    if (it == go->components_.end()) return;
    Component* c = it->get();
    if (c->enabledCalled_) {
      c->enabledCalled_ = false;
      Guarded(c, "OnDisable", [&] { c->OnDisable(); });
    }
    c->destroyed_ = true;
    MainLoop::Get().MarkSlots(c, MainLoop::kDestroyed, true);
    c->StopAllCoroutines();
    if (c->awoken_) Guarded(c, "OnDestroy", [&] { c->OnDestroy(); });
    detail::ComponentsChanged();  // a rectangle taken off is no longer its object's
    MainLoop::Get().UnregisterComponent(c);
    go->components_.erase(std::find_if(go->components_.begin(), go->components_.end(),
                                       [&](auto& x) { return x.get() == component; }));
    detail::ComponentsChanged();
  });
}

void GameObject::DontDestroyOnLoad() {
  GameObject* root = this;
  while (root->parent_) root = root->parent_;
  Scene& persistent = SceneManager::PersistentScene();
  if (root->scene_ == &persistent) return;
  auto self = root->shared_from_this();
  if (root->scene_) std::erase(root->scene_->roots_, self);
  persistent.roots_.push_back(self);
  std::vector<GameObject*> stack{root};
  while (!stack.empty()) {
    GameObject* g = stack.back();
    stack.pop_back();
    g->scene_ = &persistent;
    for (auto& ch : g->children()) stack.push_back(ch.get());
  }
}

bool GameObject::persistent() const { return scene_ == &SceneManager::PersistentScene(); }

Scene* GameObject::scene() const { return scene_; }

void GameObject::Destroy(GameObject* object) {
  if (!object || object->destroyed_ || object->destroyPending_) return;
  object->destroyPending_ = true;
  std::weak_ptr<GameObject> handle = object->weak_from_this();
  MainLoop::Get().QueueDestroy([handle] {
    if (auto go = handle.lock()) DestroyLeavingHole(go.get());
  });
}

// Both take the object out of its parent's list after its destroy calls, the frame end's by
// leaving its entry empty: the frame end runs its destroys one after another, with nothing
// walking the list meanwhile but through children() (which closes it up first), so a dozen
// riders leaving a holder of thousands close it up once, where each moved up the rest.
void GameObject::DestroyImmediate(GameObject* object) {
  if (!object || object->destroyed_) return;
  auto keep = object->shared_from_this();
  object->RunDestroy();
  // An object stands once in its parent's list (or its scene's): the search stops at it, and
  // the later ones move up a place.
  if (object->parent_) {
    object->parent_->EraseChild(object);
  } else if (object->scene_) {
    auto& list = object->scene_->roots_;
    if (auto it = std::find(list.begin(), list.end(), keep); it != list.end()) list.erase(it);
  }
  if (object->parent_) object->transform_.Moved();
  object->parent_ = nullptr;
  detail::ComponentsChanged();
}

void GameObject::DestroyLeavingHole(GameObject* object) {
  if (!object || object->destroyed_) return;
  auto keep = object->shared_from_this();
  object->RunDestroy();
  // The destroy calls may have moved it (or its parent's list): it is looked for where it
  // stands now.
  if (GameObject* parent = object->parent_) {
    const size_t at = object->siblingSlot_;
    if (at < parent->children_.size() && parent->children_[at].get() == object) {
      parent->children_[at].reset();
      if (parent->holes_ == 0 || at < parent->firstHole_) parent->firstHole_ = static_cast<uint32_t>(at);
      ++parent->holes_;
      // A list nobody reads is closed up now and then all the same.
      if (parent->holes_ >= 64 && parent->holes_ * 2 >= parent->children_.size()) parent->CloseHoles();
    } else {
      parent->EraseChild(object);
    }
    object->transform_.Moved();
  } else if (object->scene_) {
    auto& list = object->scene_->roots_;
    if (auto it = std::find(list.begin(), list.end(), keep); it != list.end()) list.erase(it);
  }
  object->parent_ = nullptr;
  detail::ComponentsChanged();
}

void GameObject::RunDestroy() {
  destroyed_ = true;
  detail::ActiveFlagsChanged();
  detail::HierarchyChanged();
  // The children as they are now (destroy calls may change the list), held until all are done
  // and let go of in their order; a few on the stack (a rider's parts), more in a copy.
  const auto& list = children();
  constexpr size_t kFew = 8;
  if (list.empty()) {
  } else if (list.size() <= kFew) {
    using Held = std::shared_ptr<GameObject>;
    alignas(Held) unsigned char room[kFew * sizeof(Held)];
    Held* kids = reinterpret_cast<Held*>(room);
    const size_t n = list.size();
    for (size_t i = 0; i < n; ++i) new (&kids[i]) Held(list[i]);
    for (size_t i = 0; i < n; ++i) kids[i]->RunDestroy();
    for (size_t i = 0; i < n; ++i) kids[i].~Held();
  } else {
    auto kids = list;
    for (auto& ch : kids) ch->RunDestroy();
  }
  for (auto& c : components_) {
    if (c->destroyed_) continue;
    if (c->enabledCalled_) {
      c->enabledCalled_ = false;
      Guarded(c.get(), "OnDisable", [&] { c->OnDisable(); });
    }
    c->destroyed_ = true;
    MainLoop::Get().MarkSlots(c.get(), MainLoop::kDestroyed, true);
    c->StopAllCoroutines();
    if (c->awoken_) Guarded(c.get(), "OnDestroy", [&] { c->OnDestroy(); });
    detail::ComponentsChanged();
    MainLoop::Get().UnregisterComponent(c.get());
  }
  activeInHierarchy_ = false;
  detail::HierarchyChanged();
}

static GameObject* FindActiveIn(const std::vector<std::shared_ptr<GameObject>>& list, const std::string& name) {
  for (auto& g : list) {
    if (g->destroyed() || !g->activeInHierarchy()) continue;
    if (g->name() == name) return g.get();
    if (auto* f = FindActiveIn(g->children(), name)) return f;
  }
  return nullptr;
}

bool GameObject::FoundAlone(const std::string& name) const {
  // A name with a slash is a path to FindObject.
  if (name_ != name || name.find('/') != std::string::npos) return false;
  {
    NameIndex& n = Names();
    std::lock_guard lock(n.m);
    // The list of the objects of its name holds it alone: no other object may be the answer.
    if (!nameList_ || nameList_->size() != 1) return false;
  }
  return SearchedByName();
}

GameObject* GameObject::FindObject(const std::string& nameOrPath) {
  Scene* const scenes[] = {&SceneManager::ActiveScene(), &SceneManager::PersistentScene()};
  if (nameOrPath.find('/') == std::string::npos) {
    // One object the walk would reach is the answer; with several, the walk says which is first.
    GameObject* only = nullptr;
    int reached = 0;
    {
      NameIndex& n = Names();
      std::lock_guard lock(n.m);
      auto it = n.byName.find(nameOrPath);
      if (it == n.byName.end()) return nullptr;
      for (GameObject* g : it->second)
        if (g->SearchedByName()) {
          only = g;
          if (++reached > 1) break;
        }
    }
    if (reached <= 1) return only;
    for (Scene* s : scenes)
      if (auto* g = FindActiveIn(s->rootObjects(), nameOrPath)) return g;
    return nullptr;
  }
  std::string path = nameOrPath[0] == '/' ? nameOrPath.substr(1) : nameOrPath;
  size_t slash = path.find('/');
  std::string rootName = path.substr(0, slash);
  for (Scene* s : scenes)
    for (auto& r : s->rootObjects()) {
      if (r->destroyed() || r->name() != rootName) continue;
      GameObject* g = slash == std::string::npos ? r.get() : r->Find(path.substr(slash + 1));
      if (g && g->activeInHierarchy()) return g;
    }
  return nullptr;
}

}  // namespace quorin::engine
