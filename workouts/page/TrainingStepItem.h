// The detail row of a workout step in the in-ride step list: the step's power band colour, its
// duration (counting down while it runs), its target in watts and in percent of FTP, a progress
// bar while it is the current step, and the step video's button.
//
//   auto* row = TrainingStepItem::Create(detailParent, 3);
//   row->SetContent(step, 3, [] { ResetVideoIcons(); });
//   row->SetSelected(true);
//
// Main thread only.
#pragma once

#include <functional>
#include <string>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "workouts/model/WorkoutRecords.h"

namespace quorin {

// Plays a step video by id (the video manager installs it; none: the button only marks the row).
using PlayStepVideo = std::function<void(const std::string& videoId)>;

class TrainingStepItem : public engine::Component {
 public:
  // Five rows (and their 2-unit gaps) fill the step list at its greatest height of 172.
  static constexpr float kWidth = 300, kHeight = 32.4f;
  engine::ui::Image *fillColor = nullptr, *backgroundImage = nullptr, *ftpColorImage = nullptr, *iconImage = nullptr;
  engine::ui::Text *durationText = nullptr, *powerText = nullptr, *percentText = nullptr;
  engine::ui::Slider* slider = nullptr;
  WorkoutStepPtr selfStep;
  engine::ui::Button* videoButton = nullptr;
  engine::ui::Image* videoImage = nullptr;
  engine::Color selectedColor{0, 1, 0, 1};
  engine::Color normalColor{0.898f, 0.898f, 0.898f, 1};
  bool selected = false;
  static inline PlayStepVideo playVideo;

  // A row with its widgets under `parent`, placed as row `index`.
  static TrainingStepItem* Create(engine::GameObject* parent, int index);
  void SetContent(const WorkoutStepPtr& step, int index, std::function<void()> resetVideo);
  void SetSelected(bool on);
  void SetVideoSelected(bool select, bool forceShow);
  // The current step's remaining time and bar.
  void UpdateProgress();
  void ResetDuration(int seconds);
};

}  // namespace quorin
