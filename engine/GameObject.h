// Scene objects and their components: a tree of named objects with an active flag, a transform
// and components that get lifecycle calls from the main loop.
//
//   auto go = engine::GameObject::Create("Bike");
//   auto* ctl = go->AddComponent<BikeControl>();
//   go->SetActive(false);                 // OnDisable on its components
//   engine::GameObject::Destroy(go.get()); // OnDestroy at the end of the frame
//
// Main thread only. Objects own their children; scenes own root objects. Keep a
// std::weak_ptr (Handle()) to an object you do not own.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <cstddef>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/Math.h"
#include "engine/Task.h"

namespace quorin::engine {

class Collider;
class GameObject;
class Scene;

// Position, rotation and scale relative to the parent object. The world place is kept from one
// query to the next and worked out again only after the object's or a parent's local place,
// rotation or scale changed or the object moved to another parent (the same figures to the bit
// as composing the chain from the root down at every query).
class Transform {
 public:
  explicit Transform(GameObject* owner) : owner_(owner) {}
  const Vector3& localPosition() const { return localPosition_; }
  const Quaternion& localRotation() const { return localRotation_; }
  const Vector3& localScale() const { return localScale_; }
  // Each counts a change (ChangeCount) only when the value differs in its bits.
  void SetLocalPosition(Vector3 position) {
    if (SameBits(position, localPosition_)) return;
    localPosition_ = position;
    Moved();
  }
  void SetLocalRotation(Quaternion rotation) {
    if (SameBits(rotation, localRotation_)) return;
    localRotation_ = rotation;
    Moved();
  }
  void SetLocalScale(Vector3 scale) {
    if (SameBits(scale, localScale_)) return;
    localScale_ = scale;
    Moved();
  }
  // Both at once.
  void SetLocalPose(Vector3 position, Quaternion rotation) {
    if (SameBits(position, localPosition_) && SameBits(rotation, localRotation_)) return;
    localPosition_ = position;
    localRotation_ = rotation;
    Moved();
  }

  // World-space position, rotation and scale through the parent chain.
  inline Vector3 Position() const;
  inline Quaternion Rotation() const;
  // Both at once (the same figures as Position() and Rotation()).
  inline void Pose(Vector3& position, Quaternion& rotation) const;
  void SetPosition(Vector3 world);
  void SetRotation(Quaternion world);
  Vector3 Forward() const { return Rotation() * Vector3::Forward(); }
  Vector3 TransformPoint(Vector3 local) const;
  GameObject* gameObject() const { return owner_; }

  // Changes of any object's world place so far (a local place, rotation or scale set to another
  // value, an object given another parent or taken off its parent): equal counts at two times
  // mean no object's world place changed between them. Main thread.
  static uint64_t ChangeCount() { return changes_; }

  // The world scale with its signs (the own one times each parent's, nearest first), kept as
  // the world place is.
  const Vector3& WorldScale() const {
    if (stale_) Refresh();
    return worldScale_;
  }

  // A follower of this object's own changes (its local place, rotation or scale, its parent):
  // while one is set, each change calls `onFollowedMove` with it (the trigger step's kept index
  // of its colliders follows their objects so). A parent's change is not told. Main thread.
  void* follower() const { return follower_; }
  void SetFollower(void* follower) { follower_ = follower; }
  static inline void (*onFollowedMove)(void* follower) = nullptr;

 private:
  friend class GameObject;
  template <typename T>
  static bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
  }
  // A change of this object's world place: its kept world place and those of its descendants
  // are out of date.
  void Moved() {
    ++changes_;
    if (follower_) onFollowedMove(follower_);
    if (stale_) return;  // a stale object's descendants are stale too
    stale_ = true;
    // A moved object whose children nobody asked for their places since its last move (a bike's
    // parts in a ride without pictures) has nothing to mark.
    if (!childrenStale_) MarkChildrenStale();
  }
  // Marks the descendants that are not stale yet stale, and theirs.
  void MarkChildrenStale();
  static inline uint64_t changes_ = 0;
  // Brings the kept world place up to date (and those of the parents first).
  void Refresh() const;

  GameObject* owner_;
  Vector3 localPosition_;
  Quaternion localRotation_;
  Vector3 localScale_ = Vector3::One();
  // The kept world place; while `stale_` is false it is what the walk from the root gives, and
  // so is every parent's (a stale object's descendants are all stale).
  mutable Vector3 worldPosition_;
  mutable Quaternion worldRotation_;
  mutable Vector3 worldScale_ = Vector3::One();  // one when `unitChain_`
  mutable bool unitChain_ = true;  // its scale and every parent's are one
  mutable bool stale_ = true;
  // Every child is stale (so are their descendants): a change has no children to mark. Cleared
  // when a child's kept place is brought up to date; a child that comes in is stale already.
  mutable bool childrenStale_ = false;
  void* follower_ = nullptr;
};

// Base of everything that lives on a scene object and takes part in the frame.
class Component {
 public:
  virtual ~Component() = default;
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void FixedUpdate() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  // A trigger of this object's began (ended) touching `other`, or this object's collider was
  // touched by the trigger `other` (engine/Physics.h).
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  virtual void OnTriggerExit(Collider& /*other*/) {}

  GameObject* gameObject() const { return owner_; }
  // Destroyed (its lifecycle calls are over).
  bool destroyed() const { return destroyed_; }
  Transform& transform() const;
  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // True when enabled and its object is active in the hierarchy.
  bool IsActiveAndEnabled() const;
  // Runs a routine hosted by this component's object.
  RoutineHandle StartCoroutine(Task<void> task);
  // Ends every routine started through StartCoroutine on this component.
  void StopAllCoroutines();
  // Leaves this component's fixed-step, update and late-update calls out of the frames until
  // Wake (RestUntil: also until the loop's Time() reaches `time`), for a component with nothing
  // to do until something it knows of happens; the walk of the frame passes it by without
  // looking at it. Everything else (painting, messages, routines) goes on. A new rest replaces
  // the one under way. Main thread.
  void Rest();
  void RestUntil(double time);
  // Also until the frame whose FrameCount() reaches `frame` (a component with work every n-th
  // frame).
  void RestUntilFrame(int64_t frame);
  void Wake();
  bool resting() const { return restTicket_ != 0; }

 private:
  friend class GameObject;
  friend class MainLoop;
  GameObject* owner_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;  // OnEnable ran and OnDisable has not
  bool destroyed_ = false;
  bool startQueued_ = false;
  size_t loopIndex_ = SIZE_MAX;
  // Places in the main loop's lists of the fixed-step, update and late-update calls (SIZE_MAX:
  // not in that list, as the component keeps the do-nothing call of that phase).
  size_t phaseIndex_[3] = {SIZE_MAX, SIZE_MAX, SIZE_MAX};
  uint64_t restTicket_ = 0;  // the rest under way (0: none)
  std::vector<RoutineHandle> routines_;
};

// Components resting until one event: WakeAll wakes those still resting on it (a component
// woken otherwise, resting anew or destroyed meanwhile is left alone). Main thread.
//
//   static engine::RestGroup beat;
//   beat.Rest(this);     // in Update: nothing to do before the next beat
//   beat.WakeAll();      // at the beat
class RestGroup {
 public:
  void Rest(Component* c);
  void WakeAll();
  size_t size() const { return tickets_.size(); }

 private:
  std::vector<uint64_t> tickets_;
};

namespace detail {
// What a cast of a component of one complete type to T gives: whether it is one, and where.
struct CastSeen {
  const std::type_info* type = nullptr;
  int32_t offset = 0;
  bool castable = false;
};
inline constexpr unsigned kCastSlotBits = 5;
// The types met last for T, in pairs of slots picked by their type's address.
template <typename T>
inline thread_local CastSeen castSlots[1u << kCastSlotBits];

// A type in neither slot of its pair: the types seen so far are kept in a map (the walk of the
// type tree is done once per type); the newest goes into the first slot of the pair, the one it
// held into the other.
template <typename T>
[[gnu::noinline]] const CastSeen& CastMiss(Component* c, const std::type_info* type, size_t at) {
  thread_local std::unordered_map<const std::type_info*, CastSeen> seen;
  auto it = seen.find(type);
  if (it == seen.end()) {
    T* t = dynamic_cast<T*>(c);
    CastSeen s{type, t ? static_cast<int32_t>(reinterpret_cast<char*>(t) - reinterpret_cast<char*>(c)) : 0,
               t != nullptr};
    it = seen.emplace(type, s).first;
  }
  CastSeen* slots = castSlots<T>;
  slots[at ^ 1] = slots[at];
  slots[at] = it->second;
  return slots[at];
}

// dynamic_cast<T*>(c), remembered for each complete type seen: within an object of one complete
// type a base sits at one offset. An object's components are of several types, asked for in
// turn: those met last are found in their slots.
template <typename T>
T* CastTo(Component* c) {
  const std::type_info* type = &typeid(*c);
  const size_t at = static_cast<size_t>((reinterpret_cast<std::uintptr_t>(type) * 0x9E3779B97F4A7C15ull) >>
                                        (64 - kCastSlotBits));
  const CastSeen* slots = castSlots<T>;
  const CastSeen* found = &slots[at];
  if (found->type != type) {
    found = &slots[at ^ 1];
    if (found->type != type) found = &CastMiss<T>(c, type, at);
  }
  return found->castable ? reinterpret_cast<T*>(reinterpret_cast<char*>(c) + found->offset) : nullptr;
}
}  // namespace detail

class GameObject : public std::enable_shared_from_this<GameObject> {
  // Only Create makes objects (the object and its count in one block).
  struct Made {
    explicit Made() = default;
  };

 public:
  // Creates an active object under `parent`, or as a root object of the active scene.
  static std::shared_ptr<GameObject> Create(const std::string& name, GameObject* parent = nullptr);
  GameObject(Made, const std::string& name);
  ~GameObject();

  const std::string& name() const { return name_; }
  void SetName(const std::string& name);
  std::string tag;
  int layer = 0;

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  // Shows or hides the object and its subtree (OnEnable / OnDisable on the components).
  void SetActive(bool active);

  GameObject* parent() const { return parent_; }
  // Moves the object under `parent` (nullptr: root of its scene). The object keeps its local
  // transform.
  void SetParent(GameObject* parent);
  const std::vector<std::shared_ptr<GameObject>>& children() const {
    if (holes_) CloseHoles();
    return children_;
  }
  int ChildCount() const { return static_cast<int>(children().size()); }
  GameObject* Child(int index) const;
  int SiblingIndex() const;
  void SetSiblingIndex(int index);
  // The descendant at a path of child names "a/b/c", active or not; nullptr when missing.
  GameObject* Find(const std::string& path) const;
  // The first descendant (depth first) with this name, active or not.
  GameObject* FindDeep(const std::string& name) const;
  // "Root/child/grandchild".
  std::string Path() const;

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  template <typename T, typename... Args>
  T* AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    Attach(std::move(c));
    return raw;
  }
  template <typename T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (!c->destroyed_)
        if (auto* t = detail::CastTo<T>(c.get())) return t;
    return nullptr;
  }
  template <typename T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (auto& ch : children())
      if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <typename T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren<T>(out, includeInactive);
    return out;
  }
  template <typename T>
  T* GetComponentInParent() const {
    for (const GameObject* g = this; g; g = g->parent_)
      if (auto* t = g->GetComponent<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  // Removes one component at the end of the frame (OnDisable, OnDestroy).
  void DestroyComponent(Component* component);

  // Keeps a root object (and its subtree) alive across scene loads.
  void DontDestroyOnLoad();
  bool persistent() const;
  Scene* scene() const;

  // Destroys the object and its subtree at the end of the current frame. Safe to call twice.
  static void Destroy(GameObject* object);
  // Destroys at once (tests, teardown).
  static void DestroyImmediate(GameObject* object);
  bool destroyed() const { return destroyed_; }
  std::weak_ptr<GameObject> Handle() { return weak_from_this(); }

  // The first active object with this name, or at this path "/A/B" ("A/B"), in any loaded
  // scene; nullptr when none.
  static GameObject* FindObject(const std::string& nameOrPath);
  // True when FindObject(name) answers this object and no other object carries that name: a
  // kept answer of FindObject is still the answer (a look at the object in place of a search).
  bool FoundAlone(const std::string& name) const;

 private:
  friend class MainLoop;
  friend class Scene;
  // True when the walk of FindObject would reach this object: it and its parents live and
  // active, under a root of the active or the persistent scene.
  bool SearchedByName() const;
  void Attach(std::unique_ptr<Component> c);
  // Puts the object in the index by name under its name, or takes it out.
  void IndexName();
  void UnindexName();
  void UpdateActiveInHierarchy(bool parentActive);
  void RunDestroy();
  // The frame end's destroy: the object's entry in its parent's list is left empty (see
  // `holes_`), where DestroyImmediate takes it out at once.
  static void DestroyLeavingHole(GameObject* object);
  // Takes `child` out of children_ (its place there is `child->siblingSlot_`), the later ones
  // moving up a place; appends one.
  void EraseChild(GameObject* child);
  void AppendChild(std::shared_ptr<GameObject> child);
  // Closes up the empty entries of children_, the others keeping their order.
  void CloseHoles() const;
  template <typename T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (auto& c : components_)
      if (!c->destroyed_)
        if (auto* t = detail::CastTo<T>(c.get())) out.push_back(t);
    for (auto& ch : children()) ch->CollectInChildren<T>(out, includeInactive);
  }

  std::string name_;
  size_t nameSlot_ = 0;  // its place in the index's list of the objects of its name
  std::vector<GameObject*>* nameList_ = nullptr;  // that list (the index keeps it in place)
  // Its place in its parent's children_ (kept as the list changes; checked before use).
  uint32_t siblingSlot_ = 0;
  // Entries of children_ left empty by the frame end's destroys (a crowd's holder of thousands
  // loses a dozen riders a frame), and the first of them: the list is closed up, in its order,
  // before it is next read or changed, as if each had been taken out at once.
  mutable uint32_t holes_ = 0;
  mutable uint32_t firstHole_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool destroyed_ = false;
  bool destroyPending_ = false;
  GameObject* parent_ = nullptr;
  Scene* scene_ = nullptr;
  mutable std::vector<std::shared_ptr<GameObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  Transform transform_;
};

inline Vector3 Transform::Position() const {
  if (!owner_->parent()) return localPosition_;  // a root: no chain to compose
  if (stale_) Refresh();
  return worldPosition_;
}

inline Quaternion Transform::Rotation() const {
  if (!owner_->parent()) return localRotation_;
  if (stale_) Refresh();
  return worldRotation_;
}

inline void Transform::Pose(Vector3& position, Quaternion& rotation) const {
  if (!owner_->parent()) {
    position = localPosition_;
    rotation = localRotation_;
    return;
  }
  if (stale_) Refresh();
  position = worldPosition_;
  rotation = worldRotation_;
}

// Shows or hides an object only when its state differs.
inline void SetActiveFast(GameObject* go, bool active) {
  if (go && go->activeSelf() != active) go->SetActive(active);
}

}  // namespace quorin::engine
