// The effects of outfits: parts that move shader floats between two looks, switch renderers and
// effect objects on and off, or drive a breathing float, all under one controller on the
// outfit model's root that plays or stops them. The idle state runs each part's slow cycle;
// playing holds the play look. Everything runs on the main loop's virtual time.
//
//   auto* fx = EquipEffectController::Build(outfitModel, asset["effects"]);
//   fx->PlayEffect();   // while the rider's effect flag is set
//   fx->StopEffect();   // back to the idle cycles
//
// Main thread only.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/GameObject.h"

namespace quorin {

// The renderer of an effect object: whether it draws and the floats of its own material
// instance.
class EffectRenderer : public engine::Component {
 public:
  bool enabled = true;
  bool skinned = false;
  std::map<std::string, float> floats;
};

class EquipEffectDeployer : public engine::Component {
 public:
  virtual void InitEffect() = 0;
  virtual void PlayEffect() = 0;
  virtual void StopEffect() = 0;
};

class EquipGradualChangeDeployer : public EquipEffectDeployer {
 public:
  struct GradualChangeInfo {
    float endValue = 0, duration = 0, delay = 0;
  };
  struct EquipGradualChange {
    std::string propertyName;
    GradualChangeInfo stopState, playState;
  };
  std::vector<EquipGradualChange> EquipGradualChanges;
  float stopStateDelay = 10, playStateDelay = 10;

  // Finds the renderer and sets each property to its stop value.
  void Setup();
  void InitEffect() override { StopEffect(); }
  void PlayEffect() override;
  void StopEffect() override;
  void Update() override;

 private:
  struct Move {
    std::string prop;
    float from = 0, to = 0;
    double start = 0, duration = 0;
    bool jump = false;  // a delayed set: `to` at start + duration
  };
  void RunState(bool play);
  EffectRenderer* renderer_ = nullptr;
  std::vector<Move> moves_;
  bool cycling_ = false, inPlayPhase_ = false;
  double nextSwitch_ = 0;
};

class EquipTimingDeployer : public EquipEffectDeployer {
 public:
  std::vector<engine::GameObject*> effectObjects;
  float stopStateDelay = 10, playStateDelay = 10;
  bool on = false;

  void Setup();
  void InitEffect() override { StopEffect(); }
  void PlayEffect() override;
  void StopEffect() override;
  void Update() override;

 private:
  void Switch(bool value);
  EffectRenderer* renderer_ = nullptr;
  bool cycling_ = false;
  double nextSwitch_ = 0;
};

class EquipBreathDeployer : public EquipEffectDeployer {
 public:
  std::string shaderProperty = "_Breath";
  float breathSpeed = 1;
  void Setup();
  void InitEffect() override { StopEffect(); }
  void PlayEffect() override;
  void StopEffect() override;

 private:
  EffectRenderer* renderer_ = nullptr;
};

class EquipEffectController : public engine::Component {
 public:
  bool isPlaying = false;
  std::vector<EquipEffectDeployer*> equipEffects;

  // Makes the effect parts described by `effects` (an array of parts, see the outfit assets)
  // as children of `outfit`, then the controller; nullptr when there are none.
  static EquipEffectController* Build(engine::GameObject* outfit, const nlohmann::json& effects);
  // Collects the parts under the controller's object in hierarchy order and starts them idle.
  void Init();
  void PlayEffect();
  void StopEffect();
};

}  // namespace quorin
