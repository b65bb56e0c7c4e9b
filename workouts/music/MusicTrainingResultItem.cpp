#include "workouts/music/MusicTrainingResultItem.h"

#include <cstdio>

#include "engine/Log.h"
#include "engine/ui/RectTransform.h"
#include "foundation/UtilText.h"
#include "net/http/RequestUrl.h"
#include "net/http/SmartHTTP.h"
#include "net/session/NetworkController.h"
#include "ride/hud/CountDownAnim.h"
#include "shell/GameController.h"
#include "shell/I18N.h"
#include "workouts/model/TrainingMan.h"
#include "workouts/music/MusicFreeRideManager.h"
#include "workouts/music/ScoreManager.h"

namespace quorin {
namespace {

std::string Text(const std::string& key) {
  std::string t = I18N::GetText(key);
  return t.empty() ? key : t;
}

std::string Kcal(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(v));
  return buf;
}

std::string Number(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.0f", static_cast<double>(v));
  return buf;
}

engine::ui::Text* Label(engine::GameObject* parent, const char* name) {
  auto go = engine::GameObject::Create(name, parent);
  go->AddComponent<engine::ui::RectTransform>();
  return go->AddComponent<engine::ui::Text>();
}

std::string PlayerPicture() {
  auto* gc = GameController::manager;
  const int sex = gc ? (gc->userInfo.sex & 0xF) : 1;
  return sex == 1 ? "Image/ResultMale" : "Image/ResultFemale";
}

}  // namespace

std::string GetMusicTrainingEvaluation(int s) {
  if (s >= 100) return Text("Exerllent! Congratulations on your perfect performance!");
  if (s >= 90) return Text("Wonderful! You did an outstanding job.");
  if (s >= 80) return Text("Bravo! You did a great job.");
  if (s >= 71)
    return Text(
        "You have finished the training but you can do better.Please focus on improving the "
        "integrity, consistency and cadence stability next time.");
  return Text(
      "It’s so pity you did not reach the required Training Completion Rate.Please focus on "
      "improving the integrity, consistency and cadence stability next time.");
}

std::string GetPostureStepString(int posture) {
  static const char* names[] = {"All Seated", "More Seated", "Half seated and Half standing",
                                "More Standing", "All Standing"};
  if (posture < 1 || posture > 5) return "";
  return Text(names[posture - 1]);
}

std::string GetPostureString(int posture) { return CountDownAnim::GetPostureString(posture); }

MusicTrainingResultItem* MusicTrainingResultItem::Create(engine::GameObject* parent) {
  auto go = engine::GameObject::Create("MusicTrainingResultItem", parent);
  go->AddComponent<engine::ui::RectTransform>();
  auto* row = go->AddComponent<MusicTrainingResultItem>();
  row->totalScoreText = Label(go.get(), "totalScoreText");
  row->powerScoreText = Label(go.get(), "powerScoreText");
  row->heartScoreText = Label(go.get(), "heartScoreText");
  row->cadenceScoreText = Label(go.get(), "cadenceScoreText");
  row->cadenceHoldText = Label(go.get(), "cadenceHoldText");
  row->completionText = Label(go.get(), "completionText");
  auto ring = engine::GameObject::Create("completionImg", go.get());
  ring->AddComponent<engine::ui::RectTransform>();
  row->completionImg = ring->AddComponent<engine::ui::Image>();
  row->completionImg->type = engine::ui::ImageType::Filled;
  row->completionImg->sprite = "Icon/Dot";
  row->completionImg->color = {0.75f, 1, 0.21f, 1};
  row->timeText = Label(go.get(), "timeText");
  row->kcalText = Label(go.get(), "kcalText");
  auto rank = engine::GameObject::Create("rankGO", go.get());
  rank->AddComponent<engine::ui::RectTransform>();
  row->rankGO = rank.get();
  row->rankText = Label(row->rankGO, "rankText");
  row->evaluateText = Label(go.get(), "evaluateText");
  row->evaluateText->resizeTextForBestFit = true;  // the verdict shrinks rather than breaking a word
  row->evaluateText->resizeTextMinSize = 8;
  row->evaluateText->resizeTextMaxSize = row->evaluateText->fontSize;
  return row;
}

void MusicTrainingResultItem::SetCompletion(int completion) {
  completionText->SetText(std::to_string(completion) + "%");
  completionImg->SetFillAmount(static_cast<float>(completion) / 100.0f);
}

void MusicTrainingResultItem::SetMusicWorkoutContent(ScoreManager& score, double seconds,
                                                     float calories, bool camp, bool showRank) {
  playerImage = PlayerPicture();
  rankGO->SetActive(showRank);
  totalScoreText->SetText(std::to_string(score.GetTotalScore()));
  powerScoreText->SetText(std::to_string(score.powerScore));
  heartScoreText->SetText(std::to_string(score.heartScore));
  cadenceScoreText->SetText(std::to_string(score.GetCadenceScore()));
  cadenceHoldText->SetText(std::to_string(score.GetMaxStableCount()));
  const int completion = score.GetCompletion();
  SetCompletion(completion);
  timeText->SetText(Util::SecondToStringWithFormat(seconds, "h:m:s"));
  kcalText->SetText(Kcal(calories));
  evaluateText->SetText(camp && !score.GetCampIsFinish()
                            ? Text("Unfortunately, the training in this class is not up to "
                                   "standard. Please ride again")
                            : GetMusicTrainingEvaluation(completion));
  rankText->SetText("--");
}

void MusicTrainingResultItem::RequestRank(int classId) {
  std::string path(RequestUrl::getMusicRankUrl);
  path.replace(path.find("{0}"), 3, std::to_string(classId));
  auto* gc = GameController::manager;
  std::weak_ptr<engine::GameObject> alive = gameObject()->weak_from_this();
  auto started = SmartHTTP::GET(
      NetworkController::HttpReqUrl() + path, gc ? gc->serverToken : "",
      [this, alive](const nlohmann::json& data) {
        if (alive.expired()) return;
        TrainingMan* tm = TrainingMan::Instance();
        if (!tm || tm->ParseMusicRank(data) != 0) {
          engine::Log::Warning("[Music] the class rank cannot be read");
          return;
        }
        const int r = tm->musicSelfRank.rank;
        rankText->SetText(r < 1 ? "--" : std::to_string(r));
        if (onRank) onRank(r);
      },
      [alive](int64_t code) { engine::Log::Warning("code : ", code); });
  if (!started) engine::Log::Warning("[Music] the class rank was not asked for");
}

void MusicTrainingResultItem::SetMusicFreeRideContent(const MusicFreeRideInfo& info) {
  playerImage = PlayerPicture();
  totalScoreText->SetText(Number(info.totalScore));
  powerScoreText->SetText(Number(info.powerScore));
  heartScoreText->SetText(Number(info.heartScore));
  cadenceScoreText->SetText(Number(info.cadenceScore));
  cadenceHoldText->SetText(Number(info.cadenceHold));
  SetCompletion(static_cast<int>(info.completion));
  timeText->SetText(Util::SecondToStringWithFormat(info.time, "h:m:s"));
  rankText->SetText("--");
  kcalText->SetText(Kcal(info.kcal));
  evaluateText->SetText(info.evaluate);
}

void MusicTrainingResultItem::SetData(const MusicTrainingRecord& r) {
  playerImage = PlayerPicture();
  auto part = [&](size_t i) {
    return i < r.scores.size() ? std::to_string(r.scores[i]) : std::string("--");
  };
  totalScoreText->SetText(std::to_string(r.totalScore));
  cadenceScoreText->SetText(part(0));
  powerScoreText->SetText(part(1));
  heartScoreText->SetText(part(2));
  cadenceHoldText->SetText(std::to_string(r.cadenceHits));
  SetCompletion(r.completionDegree);
  timeText->SetText(Util::SecondToStringWithFormat(r.time, "h:m:s"));
  rankText->SetText(r.rank < 1 ? "--" : std::to_string(r.rank));
  kcalText->SetText(Kcal(r.calorie));
  evaluateText->SetText(GetMusicTrainingEvaluation(r.completionDegree));
}

}  // namespace quorin
