// The sponsor spaces the 3D ride world stands where the rider starts: the ground print lying
// across the road ahead of the start and a roll banner on each side of the road before it.
// Each shows the main texture ("_MainTex") of its space's material as it is at that frame (the
// default picture, or the sponsor's once it has arrived); a space whose picture was cleared
// shows no print and plain banners.
//
//   auto* spaces = world->AddComponent<AdWorldSpaces>();
//   spaces->driver = ride.driver;
//   spaces->ground = groundMaterial;  spaces->roll = rollMaterial;
//   loop.RunFrames(1);                // placed once the own bike is on its road: spaces->placed
//
// Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/render/WorldMaterial.h"
#include "engine/render/WorldView.h"

namespace quorin {

class BikeManager;

class AdWorldSpaces : public engine::Component {
 public:
  static constexpr float kPrintAhead = 25;    // m along the road from the start
  static constexpr float kBannersAhead = 15;  // m along the road from the start

  BikeManager* driver = nullptr;
  std::shared_ptr<engine::WorldMaterial> ground, roll;

  // Where they stand, in map terms, once placed: the print's middle and the way along the road
  // there, the banners' feet and the way along the road at them.
  bool placed = false;
  float roadWidth = 0;
  engine::Vector3 printAt, printAlong, bannersAt, bannersAlong;

  void Start() override;
  void Update() override;
  void OnDestroy() override;

  // The boxes of the spaces standing at the places above shifted by `offset` (the floating
  // origin), with the pictures given.
  void AddBoxes(engine::Vector3 offset, std::shared_ptr<const engine::Texture2D> print,
                std::shared_ptr<const engine::Texture2D> banner,
                std::vector<engine::render::WorldBox>& out) const;

 private:
  void TryPlace();
  std::optional<int> source_;
};

}  // namespace quorin
