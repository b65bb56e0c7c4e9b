// MusicTrainingResultUI: the music section of the finish page: one row for the class just
// ridden (modes 7 and 9, its rank asked of the server) or one row per goal class of a music
// free ride. MusicTrainingResultUIForRec shows the row of a music class record of the history.
//
//   auto* section = MusicTrainingResultUI::Create(finishPage->musicResultUI);
//   section->Show(MatchType::MusicWorkout);
//
// Main thread only.
#pragma once

#include <functional>
#include <vector>

#include "engine/GameObject.h"
#include "engine/ui/Text.h"
#include "shell/RideTypes.h"
#include "workouts/music/MusicTrainingResultItem.h"

namespace quorin {

class MusicTrainingResultUI : public engine::Component {
 public:
  static MusicTrainingResultUI* Create(engine::GameObject* parent);
  std::vector<MusicTrainingResultItem*> musicTrainingResultItems;
  engine::GameObject* itemParent = nullptr;
  engine::ui::Text* musicName = nullptr;

  // What the ride gives the rows (none: 0).
  std::function<double()> ridingSeconds;
  std::function<float()> calories;
  std::function<bool()> camp;
  // The rows are handed to the finish page's pager; the rank reply goes to its data page.
  std::function<void(const std::vector<engine::GameObject*>& rows)> setPagerRows;
  std::function<void(int rank, int totalScore)> setResultInfo;

  // Fills the section for a ride in `mode`.
  void Show(MatchType mode);

 private:
  void Clear();
};

class MusicTrainingResultUIForRec : public engine::Component {
 public:
  static MusicTrainingResultUIForRec* Create(engine::GameObject* parent);
  std::vector<MusicTrainingResultItem*> musicTrainingResultItems;
  engine::GameObject* itemParent = nullptr;
  engine::ui::Text* dataName = nullptr;
  // One row for a music class or live music class record (types 19, 119, 40, 140); none else.
  void ShowData(const MusicTrainingRecord& record);
};

}  // namespace quorin
