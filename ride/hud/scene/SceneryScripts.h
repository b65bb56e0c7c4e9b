// Small scene components that keep the ride's world light and alive: rider meshes by camera
// distance (`DistanceLodSwitcher`), riders hidden in front of a spectator's camera
// (`DistanceBasedVisibility`), particles that grow and shrink with their object's scale, an
// aeroplane on a circuit, a blinking light, a camera's blur image effect, a sky object placed
// before a target and the advert switch of partner events.
//
//   auto* lod = model->AddComponent<DistanceLodSwitcher>();
//   lod->distances = {10, 30};  lod->lodMeshes = {"near", "mid", "far"};
//   lod->Evaluate(cameraPosition);        // the level by distance, 3 m of hysteresis
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/ParticleSystem.h"
#include "engine/render/ImageEffect.h"
#include "engine/Task.h"
#include "ride/hud/scene/SceneryMotion.h"

namespace quorin {

class MBike;

class DistanceLodSwitcher : public engine::Component {
 public:
  int fixedLODLevel = -1;
  std::vector<std::string> lodMeshes;  // the mesh of each level
  std::vector<float> distances;        // switching distances, nearest first
  int lodLevel = 0;
  float buffer = 3;
  std::string mesh;  // the mesh shown
  // The camera's position this frame (none: the ride's main camera).
  std::function<engine::Vector3()> cameraPosition;

  // The level is looked at on the frames whose count plus the offset falls on the interval
  // (none when the interval is not positive); between them the switcher rests.
  int frameOffset() const { return frameOffset_; }
  int frameInterval() const { return frameInterval_; }
  void SetFrameOffset(int offset);
  void SetFrameInterval(int interval);

  void Start() override;
  void Update() override;
  // Holds the model at `level` when it is inside the distance list.
  void SetFixedLOD(int level);
  // The level for a camera distance, from the current level.
  int LevelFor(float distance) const;
  // Computes the level against `camera` and shows its mesh.
  void Evaluate(engine::Vector3 camera);

 private:
  // Its object's world place, as far as a distance from it goes.
  engine::Vector3 PlaceForDistance() const;
  // Takes `level` and shows its mesh (out of line: the frame's usual look keeps its level).
  [[gnu::noinline]] void Show(int level);
  int frameOffset_ = 0;
  int frameInterval_ = 10;
  // The offset or interval was set since the look began (the look may set them).
  bool framesSet_ = false;
  // The frame the switcher last rested until and the offset and interval it was counted with:
  // that frame plus the offset is a multiple of the interval, so a look on it under the same
  // figures needs no division to know it is on the interval.
  int64_t dueFrame_ = INT64_MIN;
  int dueOffset_ = 0, dueInterval_ = 0;
};

class DistanceBasedVisibility : public engine::Component {
 public:
  std::vector<engine::GameObject*> visibleChilds;
  float visibleDistance = -1;
  float minCheckInterval = 0.01f, maxCheckInterval = 2;
  engine::Transform* mainCamera = nullptr;
  float checkInterval = 0, timeDiff = 0;
  MBike* mBike = nullptr;
  bool headCar = false;  // the bike is the lead car of the event or room
  bool isMain = false;
  float distance = 0;
  float lastCameraSpeed = 0, lastMySpeed = 0;
  float timeSinceLastUpdate = 0;

  // What the rule reads of the ride (each frame).
  struct Facts {
    bool observerMode = false, observerHasTarget = false;
    uint32_t ownUserId = 0;
    MBike* focus = nullptr;
    engine::Transform* camera = nullptr;
    int view = 0;
    // Poses of this frame (filled by `Capture`, so that bikes need not walk the parents).
    engine::Vector3 cameraPosition{}, focusPosition{};
    float focusSpeed = 0;
    bool captured = false;
    void Capture();
  };
  // The frame's facts (shared by every bike of the ride).
  std::function<const Facts&()> facts;

  void Update() override;
  void Step(float dt);
  // The next interval from a distance, the threshold and the relative speed.
  static float NextInterval(float d, float threshold, float relativeSpeed, float lo, float hi);

 private:
  void ShowAll(bool show);
};

// Scales the particle systems of its object and its children with the object's scale: their
// start sizes and their renderers' length and velocity scales, as they were when it was made,
// times the length of the local scale (about 1.732 at the unit scale).
class ParticleScale : public engine::Component {
 public:
  engine::Vector3 lastScale{1, 1, 1};
  // In order, per particle system: its start size, then its renderer's length and velocity
  // scales when it has a renderer.
  std::vector<float> initialSizes;
  // Looked at only for pictures (CatchUp), not every frame.
  bool movesForPictures = false;
  void Awake() override;
  void Update() override;
  // Follows a change of scale now (nothing unless `movesForPictures`).
  void CatchUp();

 private:
  void FollowScale();
  struct Scaled {
    std::weak_ptr<engine::GameObject> owner;  // the system's object (its components go with it)
    engine::ParticleSystem* system;
    engine::ParticleSystemRenderer* renderer;
  };
  std::vector<Scaled> scaled_;
};

class AirPlaneCruse : public engine::Component {
 public:
  std::vector<engine::Vector3> wayPoints;
  float speed = 30;
  engine::Transform* target = nullptr;
  int nextIdx = 1;
  // Flown only for pictures (CatchUp), not every frame (see PictureFrames).
  bool movesForPictures = false;
  void Start() override;
  void OnEnable() override { pictureFrames_.Reset(); }
  void Update() override;
  void Step(float dt);
  // The flight of the frames since its last picture (none unless `movesForPictures`).
  void CatchUp();

 private:
  // The forward axis of the turn the last step left the plane with: the next step starts from
  // it while the plane's turn stands to the bit.
  engine::Quaternion keptTurn_;
  engine::Vector3 keptForward_;
  bool kept_ = false;
  PictureFrames pictureFrames_;
};

// The glow around a light (what a blinking light switches on and off).
class Halo : public engine::Component {
 public:
  float size = 6;  // metres across
};

class BlinkLight : public engine::Component {
 public:
  float blinkDuration = 2;
  engine::Component* halo = nullptr;  // none: the object's Halo
  void Start() override;

 private:
  engine::Task<void> Blink();
};

// A camera's blur: the frame at 1 / 2^`downSample` of its size, blurred `iteration` times up
// and down then across by `BlurRadius`, drawn back over the frame. Without a material the frame
// passes as it was.
class GaussianBlurCtrl : public engine::render::ImageEffect {
 public:
  float BlurRadius = 1;
  int downSample = 2;
  int iteration = 1;
  std::shared_ptr<engine::render::EffectMaterial> material;
  bool OnRenderImage(engine::render::ImageEffectStage& stage, engine::render::EffectPicture* from,
                     engine::render::EffectPicture* to) override;
};

class ActiveSpace : public engine::Component {
 public:
  engine::Transform* target = nullptr;
  void OnEnable() override;
};

class AdvertiseControl : public engine::Component {
 public:
  std::vector<engine::GameObject*> AdvertiseList_751;
  // A Match ride whose event comes from a partner (match_from 2).
  std::function<bool()> partnerMatch;
  void Start() override;
};

}  // namespace quorin
