// The drafting animation of the live-data strip: Play pulses the own power figure three times,
// moves the strip's other items down and out, then enlarges the figure while the drafting fill
// rises; Rewind plays it back. Screens with their own power figure hear WindBreakUIMessage
// (Close when it plays, Show once it has rewound). Nothing in the ride triggers it yet.
//
//   anim->PlayWindBreakerAnim([] { ... });
//   loop.RunFor(2);               // 8 steps of 0.2 s
//   anim->windBreakType;          // Play
//
// Main thread only.
#pragma once

#include <functional>
#include <vector>

#include "engine/GameObject.h"
#include "engine/ui/Image.h"

namespace quorin {

class WindBreakerAnim : public engine::Component {
 public:
  enum class WindBreakType { Play = 0, Rewind = 1 };
  std::vector<engine::GameObject*> moveDownItems;
  engine::GameObject* selfPowerData = nullptr;
  engine::GameObject* moveUpItem = nullptr;
  engine::ui::Image* windBreakerImage = nullptr;
  float startMagnifyScale = 1.1f, endMagnifyScale = 1.4f;
  float moveDownOffset = 100, moveUpOffset = 100;
  float animTime = 0.2f;
  bool isPlaying = false, isRewinding = false, active = false;
  WindBreakType windBreakType = WindBreakType::Rewind;
  float lineIsStop = 1;  // "_IsStop" of the bottom line's material
  bool bottomLineShown = false;

  void Start() override;
  void Update() override;
  void PlayWindBreakerAnim(std::function<void()> callback = nullptr);
  void RewindWindBreakerAnim(std::function<void()> callback = nullptr);
  void SetStartPos();
  void StartScrollLineAnim() { bottomLineShown = true; }
  void StopScrollLineAnim() { bottomLineShown = false; }

 private:
  struct Step {
    std::function<void(float f)> apply;  // f from 0 to 1 over the step
  };
  std::vector<Step> steps_;
  size_t step_ = 0;
  float elapsed_ = 0;
  std::function<void()> done_;
  std::vector<engine::Vector3> downStart_, downEnd_;
  engine::Vector3 upStart_, upEnd_;
  void Run(std::vector<Step> steps, std::function<void()> done);
  void Fade(float alpha);
};

}  // namespace quorin
