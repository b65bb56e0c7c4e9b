// The drag-level pop-up: under the root object for the whole run, it watches the trainers that
// report a drag level (models 84, 268, 576, 577) and shows the level for a second and a half
// whenever it changes by 2 or more. The first reading of a device is a silent baseline taken
// 8 s after the device is seen. What it shows depends on where the rider is: the drag level at
// home, the target power in a workout, the gear in a free ride.
//
//   auto* popup = ShowDeviceDataUI::Create(rootObject);   // starts watching
//   popup->shouDataGO->activeSelf();                       // shown while a change is on
//
// Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/GameObject.h"
#include "engine/Task.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "shell/RideTypes.h"

namespace quorin {

class ShowDeviceDataUI : public engine::Component {
 public:
  static ShowDeviceDataUI* instance;
  engine::GameObject* shouDataGO = nullptr;
  engine::ui::Button* clickBtn = nullptr;
  std::array<std::string, 3> bgSprites{"drag_bg_home", "drag_bg_power", "drag_bg_gear"};
  engine::ui::Image* bg = nullptr;
  std::array<std::string, 2> progressImageSprites{"drag_fill_0", "drag_fill_1"};
  engine::ui::Image* progressImage = nullptr;
  engine::ui::Text *nameText = nullptr, *outputText = nullptr;
  uint32_t curData = 1;
  bool fristCheck = false;

  // What a drag level shows where the rider is.
  struct Shown {
    std::string nameKey, output;
    float fill = 0;
    int background = 0, fillPicture = 0;
  };
  // The pop-up's content for `level` in the scene with `buildIndex` during `mode`.
  static Shown ForLevel(uint32_t level, int buildIndex, MatchType mode);
  // True for the models whose drag level is watched.
  static bool Watched(int modelId);

  // The pop-up under `parent` (once; later calls return the first). Starts its watching routine.
  static ShowDeviceDataUI* Create(engine::GameObject* parent);

  void Awake() override;
  void OnDestroy() override;

 private:
  void Apply(const Shown& s);
  engine::Task<void> Watch();
};

}  // namespace quorin
