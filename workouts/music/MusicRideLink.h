// MusicRideLink: a music class ride's music: on its first frame the class steps and its music
// are placed at the ride's riding time (a resumed ride plays its own step's track), and at each
// step end the next step starts with its track.
//
//   ride->AddComponent<MusicRideLink>()->driver = bikeManager;
//
// Main thread only.
#pragma once

#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/media/AudioSource.h"
#include "workouts/music/MusicManager.h"

namespace quorin {

class BikeManager;

class MusicRideLink : public engine::Component {
 public:
  BikeManager* driver = nullptr;
  MusicManager music;
  engine::AudioSource* source = nullptr;
  // Every track started, in order (what the ride's listener heard).
  std::vector<std::string> played;

  void Update() override;

 private:
  void PlayCurrent();
  bool placed_ = false;
};

}  // namespace quorin
