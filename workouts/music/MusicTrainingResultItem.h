// MusicTrainingResultItem: one result row of a music class: total score and its cadence,
// power and heart parts, the longest in-target streak, the completion with its ring, the
// time, calories, the rank among the class's riders and the evaluation sentence. Filled from
// the class just ridden, from one goal class of a music free ride, or from a history record.
// Also the evaluation and posture texts of the music classes.
//
//   auto* row = MusicTrainingResultItem::Create(list);
//   row->SetMusicWorkoutContent(*ScoreManager::Current(), ridingSeconds, calories, cls.id);
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace quorin {

class ScoreManager;
struct MusicFreeRideInfo;

// What a music class record of the activity history holds for its row.
struct MusicTrainingRecord {
  int type = 0;  // 19/119 music class, 40/140 live music class
  std::string name;
  int totalScore = 0;
  std::vector<int> scores;  // cadence, power, heart
  int cadenceHits = 0;
  int completionDegree = 0;
  double time = 0;  // s
  int rank = 0;
  float calorie = 0;
};

class MusicTrainingResultItem : public engine::Component {
 public:
  static MusicTrainingResultItem* Create(engine::GameObject* parent);

  engine::ui::Text *totalScoreText = nullptr, *powerScoreText = nullptr, *heartScoreText = nullptr,
                   *cadenceScoreText = nullptr, *cadenceHoldText = nullptr,
                   *completionText = nullptr;
  engine::ui::Image* completionImg = nullptr;  // the ring, filled by completion / 100
  engine::ui::Text *timeText = nullptr, *kcalText = nullptr, *rankText = nullptr,
                   *evaluateText = nullptr;
  engine::GameObject* rankGO = nullptr;
  engine::ui::Text* rankCaption = nullptr;  // "Rank", or "Rank of 57" once the class's board is known
  // Under the cadence score of the class just ridden: the points of the ride (the score its ring
  // showed) and those of riding without a stop, which the class adds at its end.
  engine::ui::Text* cadenceSplitText = nullptr;
  std::string playerImage;  // the rider picture by sex
  engine::ui::RawImage* player = nullptr;  // the rendered 3D rider
  // The rank reply's rank, for the result data page (none: nothing more).
  std::function<void(int rank)> onRank;

  // The class just ridden (`seconds` of riding); `showRank` false hides the rank block (live
  // classes); a camp class that misses the camp rule gets the camp sentence.
  void SetMusicWorkoutContent(ScoreManager& score, double seconds, float calories, bool camp,
                              bool showRank);
  void SetMusicFreeRideContent(const MusicFreeRideInfo& info);
  void SetData(const MusicTrainingRecord& record);
  // Asks the server for the rider's rank in class `classId`; "--" until (and unless) it comes.
  void RequestRank(int classId);
  // On a finish page that draws the rider large itself, the row leaves its own rider picture
  // out, so the rider is drawn once; elsewhere (a history page, a sponsor's page) it shows it.
  void LateUpdate() override;

 private:
  void SetCompletion(int completion);
};

// The evaluation sentence of a completion score.
std::string GetMusicTrainingEvaluation(int score);
// The mix of hand positions of a class by its posture code 1..5 ("" for another code).
std::string GetPostureStepString(int posture);
// The hand position of a step by its posture code 1..5 ("" for another code).
std::string GetPostureString(int posture);

}  // namespace quorin
