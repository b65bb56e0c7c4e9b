// Small components that move and adapt the world's scenery: objects turning about an axis
// (always, only while a camera sees them, in a staggered sweep, or by a drag over a picture),
// flags and bobbing objects given their own wave values, textures that scroll, sprite
// animations shown in the UI, boards that face the camera and blob shadows switched by the
// graphics level; and the markers and records scene set-up reads.
//
//   auto* spin = mill->AddComponent<Rotateobject>();
//   spin->speed = 30;                                  // degrees a second about its own y axis
//   auto* scroll = river->AddComponent<UVScroll>();    // its MeshRenderer's "_MainTex" moves
//
// Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/render/WorldMaterial.h"
#include "engine/ui/EventSystem.h"

namespace quorin {

// The random numbers of the scenery (a fixed seed in tests).
std::mt19937& SceneryRandom();
// The yaw of a rotation in degrees, in [-180, 180).
float YawDegrees(engine::Quaternion q);
// Whether YawDegrees(q) lies, beyond doubt, within `within` degrees of `from`
// (|YawDegrees(q) - from| <= within) without the yaw worked out: true only at least a degree
// inside, away from the turn at 180 degrees; false when in doubt. `near` keeps the sine and
// cosine of the last `from` and `within` asked.
struct YawNear {
  float from = 0, within = -1;
  double sin = 0, cos = 0, least = 2;
};
bool YawSurelyWithin(engine::Quaternion q, float from, float within, YawNear& near);

// The frames a piece of scenery that only pictures show has to catch up on: such scenery moves
// when a picture is made of it (WorldScenery::Boxes) rather than every frame, the frames run
// since its last move all at once, each as long as their mean (at a steady frame rate, each
// frame's own length); a ride that makes no picture never moves it.
class PictureFrames {
 public:
  // Counts from the frame now running: the frames after it are to be caught up on.
  void Reset();
  // The frames run since the last Reset or Take and their mean length in scaled seconds
  // (`meanSeconds`); counts from now on.
  int64_t Take(double* meanSeconds);

 private:
  int64_t frame_ = 0;
  double time_ = 0;
};

// For a component's Update: true, with the component put to rest for good, when it moves only
// for pictures (its pictures' CatchUp moves it); false when it moves every frame.
inline bool LeftToPictures(engine::Component& c, bool movesForPictures) {
  if (movesForPictures) c.Rest();
  return movesForPictures;
}

// Quaternion::Euler of a frame's angles, kept for the angles it was made for: at a steady frame
// rate a turning object's turn is the same every frame.
class KeptTurn {
 public:
  // Euler(euler.x, euler.y, euler.z), made again only when `euler` differs in its bits.
  const engine::Quaternion& For(engine::Vector3 euler);

 private:
  engine::Vector3 for_;
  engine::Quaternion turn_;
  bool made_ = false;
};

class Rotateobject : public engine::Component {
 public:
  float speed = 0;  // degrees a second
  // Turned only for pictures (CatchUp), not every frame (see PictureFrames).
  bool movesForPictures = false;
  void Start() override;
  void OnEnable() override { pictureFrames_.Reset(); }
  void Update() override;
  // The turns of the frames since its last picture (none unless `movesForPictures`).
  void CatchUp();

 private:
  KeptTurn turn_;
  PictureFrames pictureFrames_;
};

class Rotation_ : public engine::Component {
 public:
  float f_Speed = 100;
  int m_Axis = 0;  // 0 x, 1 y, 2 z
  engine::Vector3 rotate;
  bool isInCamera = false;
  // Turned only for pictures (CatchUp), not every frame (see PictureFrames).
  bool movesForPictures = false;
  // Whether a camera sees the object at a world point (none: the main camera's picture).
  static inline std::function<bool(engine::Vector3 at)> seenAt;
  void Start() override;
  void OnEnable() override { pictureFrames_.Reset(); }
  void Update() override;
  // Seen now: the turns of the frames since its last picture (none unless `movesForPictures`).
  void CatchUp();
  void OnBecameVisible() { isInCamera = true; }
  void OnBecameInvisible() { isInCamera = false; }

 private:
  // Looks whether a camera sees it now (the visibility events).
  void LookSeen();
  KeptTurn turn_;
  PictureFrames pictureFrames_;
};

class Rotation_HXS : public engine::Component {
 public:
  float speed = 0.001f;
  float startAngle = -10;
  std::array<engine::Transform*, 3> hxsTransforms{};
  engine::Vector3 rotate;
  std::array<bool, 3> hasMove{};
  std::array<float, 3> oldAngles{-10, -10, -10};
  // Swept only for pictures (CatchUp), not every frame (see PictureFrames).
  bool movesForPictures = false;
  void Start() override;
  void OnEnable() override { pictureFrames_.Reset(); }
  void Update() override;
  // The sweeps of the frames since its last picture (none unless `movesForPictures`).
  void CatchUp();

  // How many more frames arm `k` is sure to stay within its limit without looking (0: none).
  int FreeFrames(size_t k) const { return free_[k].frames; }

 private:
  // An arm turning about y alone by the frame's turn about y alone moves its angle by that turn
  // each frame: from an angle well inside its limit it stays inside for as many frames as the
  // room left holds turns (with a margin for the rounding), while nothing else moves it, its
  // limit and the angle it jumped at stay and the turn stays the same.
  struct FreeRun {
    int frames = 0;
    const engine::Transform* arm = nullptr;
    engine::Quaternion set;  // the arm's rotation as this sweep last set it
    uint32_t turnCount = 0;  // the frame's turn the run was counted for (its count)
    float from = 0;
    bool moved = false;  // `hasMove` of the arm when the run was counted (it sets the limit)
  };
  // Whether arm `k` (not null, in no other slot) is on a free run that still holds.
  bool OnFreeRun(size_t k) const;
  // Starts a run for arm `k` at rotation `q` and angle `yaw` (none when not surely worth it).
  void StartFreeRun(size_t k, const engine::Transform* arm, engine::Quaternion q, float yaw, float limit);
  // One frame's sweep of the three arms.
  void Sweep();
  PictureFrames pictureFrames_;
  std::array<YawNear, 3> near_{};  // each arm's look at its angle from the last it jumped at
  std::array<FreeRun, 3> free_{};
  engine::Vector3 stepFor_{0, 0, 0};  // the frame's turn stepTurn_ was made for
  engine::Quaternion stepTurn_ = engine::Quaternion::Identity();
  uint32_t stepTurnCount_ = 0;  // how many times stepTurn_ was made anew
  double stepDegrees_ = -1;  // the size of stepTurn_ in degrees (-1: not yet worked out)
};

// Turns `camera` by a drag over `image` (a showroom's turntable).
class Rotation_Image : public engine::Component, public engine::ui::IDragHandler, public engine::ui::IPointerDownHandler {
 public:
  float f_Speed = 100;
  engine::GameObject* image = nullptr;
  engine::Transform* camera = nullptr;
  int m_Axis = 1;
  engine::Vector3 rotate;
  void Start() override;
  void OnDrag(engine::ui::PointerEventData& e) override;
  void OnPointerDown(engine::ui::PointerEventData&) override {}

 private:
  std::weak_ptr<engine::GameObject> turned_;  // `camera`'s object as Start found it
};

class FlagRandom : public engine::Component {
 public:
  std::vector<engine::GameObject*> flags;
  void Start() override;
};

class VertUpDownInstanceSetup : public engine::Component {
 public:
  float range = 1, ratioRot = 1, ratioMov = 1, offset = 0;
  void Start() override;
};

class UVScroll : public engine::Component {
 public:
  float scrollSpeed = 1;
  bool keyOn = true;
  bool direction = true;
  engine::MeshRenderer* renderer = nullptr;
  float offset = 0;
  // Scrolled only for pictures (CatchUp), not every frame.
  bool movesForPictures = false;
  void Start() override;
  void Update() override;
  // Takes the offset of the loop's time now (nothing unless `movesForPictures`).
  void CatchUp();

 private:
  void Scroll();
  double startedAt_ = 0;
  // `renderer`'s own copy of its material (which a renderer makes once and keeps) and the
  // renderer it was asked of: asked again only when `renderer` is another.
  const engine::MeshRenderer* ownOf_ = nullptr;
  std::shared_ptr<engine::WorldMaterial> own_;
};

class SequenceFrameAnim : public engine::Component {
 public:
  engine::SpriteRenderer* spriteRenderer = nullptr;
  engine::Component* selfImage = nullptr;  // the UI image (engine::ui::Image)
  void Start() override;
  void Update() override;
};

class BillBoard : public engine::Component {
 public:
  // The main camera's rotation (none: the engine's main camera).
  static inline std::function<bool(engine::Quaternion* rotation)> mainCameraRotation;
  // Turned to the camera only for pictures (CatchUp), not every frame.
  bool movesForPictures = false;
  void Update() override;
  // Takes the main camera's turn now (nothing unless `movesForPictures`).
  void CatchUp();

 private:
  void FaceCamera();
};

// A blob shadow shown exactly when the graphics level asks for low shadows.
class LowDeviceShadow : public engine::Component {
 public:
  // Whether the current level's record asks for low shadows (none: no).
  static inline std::function<bool()> lowShadow;
  void Start() override;
  void OnDestroy() override;
  void Init();
  // Init on every such component (the graphics level changed).
  static void InitAll();
  // The listed shadows in the order they started (good until the next one goes: read it again).
  static const std::vector<LowDeviceShadow*>& All();

 private:
  // Closes up the places of those gone, keeping the order.
  static void CloseUp();
  bool listed_ = false;  // in All() (a crowd's riders each have one: no search for it)
  size_t listedAt_ = 0;  // its place in the list while listed
};

// Scatter data of a scene's set-up: a template repeated `count` times with random turns.
class TerrainRand : public engine::Component {
 public:
  engine::GameObject* templateObject = nullptr;
  int count = 1000;
  bool randomRotationX = false, randomRotationY = false, randomRotationZ = false;
};

// Marks a camera point of view that the scene handles itself.
class HandledCameraPOV : public engine::Component {};

struct Highlight {
  std::string logo, bgi;
};

}  // namespace quorin
