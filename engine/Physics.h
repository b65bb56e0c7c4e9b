// Trigger colliders: boxes and spheres on scene objects, and the overlap step that the main loop
// runs after each fixed step. A trigger that starts touching another collider tells the
// components of both objects (`OnTriggerEnter` with the other collider); when the touch ends,
// or either collider is switched off or destroyed, they hear `OnTriggerExit`. Only pairs with
// a trigger are looked at: two solid colliders neither touch nor push each other here.
//
//   auto* zone = camera->AddComponent<engine::SphereCollider>();
//   zone->SetTrigger(true);
//   zone->SetRadius(1.2f);                // the camera's components now hear the bikes it meets
//   auto* body = bike->AddComponent<engine::BoxCollider>();
//   body->SetCenter({0, 0.9f, 0});
//   body->SetSize({0.6f, 1.8f, 1.8f});
//
// Main thread only.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Math.h"

namespace quorin::engine {

namespace Physics {
void Step();
}

class Collider : public Component {
 public:
  // A trigger reports its touches; a solid collider is only touched.
  bool isTrigger() const { return isTrigger_; }
  void SetTrigger(bool trigger) {
    if (trigger == isTrigger_) return;
    isTrigger_ = trigger;
    ++shapeChanges_;
    Reshaped();
  }
  // The shape's centre in the object's own space.
  const Vector3& center() const { return center_; }
  void SetCenter(Vector3 center) { Change(center_, center); }
  // Changes of any collider's kind, centre, size or radius so far (each setter counts one only
  // when the value differs in its bits). Main thread.
  static uint64_t ShapeChanges() { return shapeChanges_; }

  ~Collider() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // The shape's centre in the world.
  Vector3 WorldCenter() const;
  bool IsSphere() const { return shape_ == Shape::Sphere; }

 protected:
  friend bool Overlap(const Collider& a, const Collider& b);
  enum class Shape { Box, Sphere };
  explicit Collider(Shape shape) : shape_(shape) {}
  template <typename T>
  void Change(T& field, const T& value) {
    if (std::memcmp(&field, &value, sizeof(T)) == 0) return;
    field = value;
    ++shapeChanges_;
    Reshaped();
  }
  // Tells the step's kept index that this collider's kind or shape changed.
  void Reshaped();
  Shape shape_;
  bool isTrigger_ = false;
  Vector3 center_{0, 0, 0};
  static inline uint64_t shapeChanges_ = 0;
  bool registered_ = false;
  // The step's mark of a collider touching the trigger it looks at now.
  uint64_t touchMark_ = 0;
  // The step's kept index (engine/Physics.cpp): the collider's place in the list of those
  // switched on, the next one on its object, its place in the index and whether it is to be
  // looked at again before the next step's walk.
  uint32_t slot_ = 0;
  bool stale_ = false;
  bool listedTrigger_ = false;
  Collider* nextOnObject_ = nullptr;
  void* group_ = nullptr;
  uint64_t cell_ = 0;
  uint32_t cellPlace_ = 0;
  std::vector<Collider*>* cellList_ = nullptr;  // its cell's list in the index
  // The low x and z edges of its cell while that is one on the grid (the cell spans 8 m on
  // each), so that a collider moved within its cell is known to stay there without the cell's
  // number worked out again.
  float cellLowX_ = 0, cellLowZ_ = 0;
  float cellHighX_ = 0, cellHighZ_ = 0;  // the low edges plus the cell's side
  bool cellInside_ = false;  // the cell lies within the grid's end
  // Filed in a cell inside the grid's end with its shape's reach known: a move within the cell's
  // edges under the same parent at the same scale keeps it there.
  bool inCell_ = false;
  // Its shape's reach at its object's local scale `shapeScale_` (while `shapeKnown_`).
  bool shapeKnown_ = false;
  float shapeReach_ = 0;
  Vector3 shapeScale_{0, 0, 0};
  friend void Physics::Step();
  friend struct ColliderIndex;
};

// A box of `size` (in the object's own space, turned and scaled with it).
class BoxCollider : public Collider {
 public:
  BoxCollider() : Collider(Shape::Box) {}
  const Vector3& size() const { return size_; }
  void SetSize(Vector3 size) { Change(size_, size); }

 private:
  Vector3 size_{1, 1, 1};
};

// A ball of `radius` (scaled by the object's largest scale).
class SphereCollider : public Collider {
 public:
  SphereCollider() : Collider(Shape::Sphere) {}
  float radius() const { return radius_; }
  void SetRadius(float radius) { Change(radius_, radius); }

 private:
  float radius_ = 0.5f;
};

// True when the two shapes overlap now (touching counts).
bool Overlap(const Collider& a, const Collider& b);

namespace Physics {
// Finds the touches that began and ended since the last step and tells both objects of each;
// no shape is looked at while no trigger is on. The main loop runs it after each fixed step.
void Step();
// The triggers and colliders switched on now.
int TriggerCount();
int ColliderCount();
// A step after which no object's world place changed (Transform::ChangeCount), no collider was
// switched on or off or freed, and no collider's kind, centre, size or radius changed
// (Collider::ShapeChanges) finds the touches of the step before and is passed over (on by
// default; off to compare).
void SetSkipUnchanged(bool skip);
// The steps passed over so far.
uint64_t SkippedSteps();
// The walk looks only at the colliders that may touch a trigger, from an index of them kept
// from step to step (brought up to date for those moved, reshaped, switched on or off since
// the last step); the same touches, told in the same order, as looking at every collider (on
// by default; off to compare).
void SetKeptIndex(bool kept);
// With the kept index and few colliders (up to 16) on, a step in which the one trigger (a ride's
// camera ball) touches nothing and is clear of every collider as the walk tests them is over at
// once: the walk would tell nothing (on by default; off to compare).
void SetQuietSteps(bool quiet);
// The steps so ended so far.
uint64_t QuietSteps();
}  // namespace Physics

}  // namespace quorin::engine
