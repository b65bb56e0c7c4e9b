// Start-up components. BeforeLoginLoad (launcher scene) loads the login scene; GameIniter (login
// scene) creates the root state object from its template once per run.
//
//   launcherRoot->AddComponent<BeforeLoginLoad>();
//   loginRoot->AddComponent<GameIniter>();   // instantiates "Prefabs/GameController" once
//
// Main thread only.
#pragma once

#include <string>

#include "engine/GameObject.h"

namespace quorin {

class BeforeLoginLoad : public engine::Component {
 public:
  static inline bool isStart = true;
  void Awake() override;
  void Start() override;
};

class GameIniter : public engine::Component {
 public:
  // The root's template among the built-in resources.
  std::string gcPrefab = "Prefabs/GameController";
  void Awake() override;
};

}  // namespace quorin
