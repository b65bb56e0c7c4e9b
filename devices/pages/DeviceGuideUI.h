// The first-use device guide: an overlay that walks a new rider through choosing the sport,
// tapping a device slot and picking a found device, following the pages on its own. Leaving the
// slot step (or skipping) reports the new-rider challenge as done for the chosen sport, once.
//
//   auto* guide = DeviceGuideUI::Create(canvas);   // the home page does this for a new rider
//   // ... the rider confirms a sport, taps a slot, picks a device: the guide ends by itself.
//
// Main thread only.
#pragma once

#include <functional>
#include <map>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/ui/Button.h"

namespace quorin {

// What the guide needs of subsystems built after it; absent members fall back as noted.
struct DeviceGuideHooks {
  // The new-rider challenge id (the guide manager's); absent: the boot configuration's.
  std::function<int64_t()> challengeId;
};

class DeviceGuideUI : public engine::Component {
 public:
  static DeviceGuideUI* instance;
  static inline DeviceGuideHooks hooks;
  static inline std::map<uint32_t, bool> shownDict;
  // Whether the current rider was already offered the guide in this run; setting records it.
  static bool shown();
  static void SetShown();

  std::vector<engine::GameObject*> steps;
  int currentstep = 0;
  engine::GameObject* step2Prompt = nullptr;
  engine::ui::Button* skipStepBtn = nullptr;
  engine::GameObject *step3Prompt = nullptr, *step3Searching = nullptr;
  engine::Vector2 posOffset{35, -85};
  // The slot position the slot-step pointer follows (the overview's trainer tile in bicycle mode).
  static constexpr engine::Vector2 kFecItemPos{-296, -24};
  int reports = 0;  // challenge reports sent

  // The overlay with its three steps under `parent`.
  static DeviceGuideUI* Create(engine::GameObject* parent);

  void StartShow();
  void NextStep();
  void MarkAsFinish();
  void End();
  void Skip();
  engine::Vector2 PointerPosition() const;

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void ShowOnly(int index);
  void SetOverviewBack(bool shown);
};

}  // namespace quorin
