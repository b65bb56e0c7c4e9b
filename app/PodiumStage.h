// The podium of a race as the rider sees it: three numbered steps before a backdrop with the
// podium's sponsor picture, on a floor of their own, the first three of the race's results
// standing on them with their bikes and name tags, seen by the podium's camera ("Podium Camera")
// into a picture that fills the race display beneath its rank list and the own result card.
// The component sits on the podium's scene object; the picture shows while the podium and its
// camera are shown, and the display's ride figures beneath it hide meanwhile.
//
//   auto* stage = podium->AddComponent<PodiumStage>();
//   stage->display = raceDisplay;              // where the picture goes
//   podium->SetActive(true);                   // the camera's object shown: the picture shows
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/render/WorldView.h"

namespace quorin::engine::render {
class Camera;
}
namespace quorin::engine::ui {
class RawImage;
}

namespace quorin::app {

// One rider of the race's results: place in the list (1 first), id and name.
struct PodiumPlace {
  int rank = 0;
  uint32_t uid = 0;
  std::string name;
};

class PodiumStage : public engine::Component {
 public:
  static constexpr const char* kCameraName = "Podium Camera";
  // The race's results in rank order (default: the race's rank list).
  std::function<std::vector<PodiumPlace>()> results;
  // The display the picture fills (not owned; none: no picture).
  engine::GameObject* display = nullptr;
  // Objects of the display drawn over the picture (the rank list, the own result card).
  std::function<std::vector<engine::GameObject*>()> over;
  // Other parts of the ride's screen the picture covers wherever they stand (the map, the chat
  // buttons, the rank list's open buttons): hidden while it shows, shown again after it.
  std::function<std::vector<engine::GameObject*>()> covers;

  engine::render::Camera* camera() const { return camera_; }
  engine::ui::RawImage* view() const { return view_; }
  const engine::render::WorldView& world() const { return world_; }

  // The riders standing on a podium at `at`: the first three of `results`, one a step in list
  // order, facing across the steps towards the camera, `self` as the own rider.
  static std::vector<engine::render::WorldRider> Figures(engine::Vector3 at, const std::vector<PodiumPlace>& results,
                                                          uint32_t self);

  void Awake() override;
  void OnDisable() override;
  void OnDestroy() override;
  void LateUpdate() override;

 private:
  void Collect(std::vector<engine::render::WorldRider>& out) const;
  void AddPodiumBoxesHere(std::vector<engine::render::WorldBox>& out) const;
  void PlaceView();
  void ShowView(bool shown);

  engine::render::WorldView world_;
  engine::render::Camera* camera_ = nullptr;
  engine::ui::RawImage* view_ = nullptr;
  std::weak_ptr<engine::GameObject> viewObject_;
  std::vector<std::weak_ptr<engine::GameObject>> covered_;  // hidden beneath the picture
  int boxes_ = -1;
};

}  // namespace quorin::app
