// The short row of a workout step in the compact step list: its band colour, its duration
// (counting down while it runs), a progress bar and the video button.
//
//   auto* row = TrainingShortStepItem::Create(miniParent, 3);
//   row->SetContent(step, [] { ResetVideoIcons(); });
//
// Main thread only.
#pragma once

#include <functional>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "workouts/model/WorkoutRecords.h"
#include "workouts/page/TrainingStepItem.h"

namespace quorin {

class TrainingShortStepItem : public engine::Component {
 public:
  static constexpr float kWidth = 120, kHeight = TrainingStepItem::kHeight;  // the same rows as the full list
  engine::ui::Image *fillColor = nullptr, *backgroundImage = nullptr, *ftpColorImage = nullptr;
  engine::ui::Text* durationText = nullptr;
  engine::ui::Slider* slider = nullptr;
  WorkoutStepPtr selfStep;
  engine::ui::Button* videoButton = nullptr;
  engine::ui::Image* videoImage = nullptr;
  engine::Color selectedColor{0, 1, 0, 1};
  engine::Color normalColor{0.898f, 0.898f, 0.898f, 1};
  bool selected = false;

  static TrainingShortStepItem* Create(engine::GameObject* parent, int index);
  void SetContent(const WorkoutStepPtr& step, std::function<void()> resetVideo);
  void SetSelected(bool on);
  void SetVideoSelected(bool select);
  void UpdateProgress();
  void ResetDuration(int seconds);
};

}  // namespace quorin
