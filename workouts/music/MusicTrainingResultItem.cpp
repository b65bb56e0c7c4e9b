/*
 * Builds the result row of a music class in code and fills it from one of three sources: the
 * scores of the ride just finished, the summary of a free ride, or a stored record. Create has to
 * come first, since the fillers write through the pointers it sets. For a finished class the rank
 * starts as "--" and RequestRank writes the place when the server answers, so the request belongs
 * after SetMusicWorkoutContent. LateUpdate keeps the row's rider picture from showing beside the
 * page's own.
 */
#include "workouts/music/MusicTrainingResultItem.h"

#include <cstdio>

#include "engine/Log.h"
#include "engine/text/Texts.h"
#include "engine/ui/RectTransform.h"
#include "foundation/UtilText.h"
#include "net/http/RequestUrl.h"
#include "net/http/SmartHTTP.h"
#include "net/session/NetworkController.h"
#include "home/previews/IndexPlayer.h"
#include "results/finish/GameResultUI.h"
#include "ride/hud/CountDownAnim.h"
#include "ride/hud/panels/PanelKit.h"
#include "shell/GameController.h"
#include "shell/I18N.h"
#include "workouts/model/TrainingMan.h"
#include "workouts/music/MusicFreeRideManager.h"
#include "workouts/music/ScoreManager.h"

namespace quorin {
namespace {

// Keeps one decimal even for whole values: 98 gives "98.0".
std::string Kcal(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(v));
  return buf;
}

// Rounds to the nearest whole number instead of cutting off the fraction: 86.6 gives "87".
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
  // Only the low four bits of sex count: 0x11 reads as 1 and picks the male picture. Every value
  // but 1 picks the female one, and without a game controller 1 is assumed.
  const int sex = gc ? (gc->userInfo.sex & 0xF) : 1;
  return sex == 1 ? "Image/ResultMale" : "Image/ResultFemale";
}

}  // namespace

// The limits are tested from the top down, so the first match wins: 95 fails the first test and
// stops at the second. The third limit is 71, not 70, so a completion of exactly 70 gets the last
// text.
std::string GetMusicTrainingEvaluation(int s) {
  if (s >= 100) return Tr("Exerllent! Congratulations on your perfect performance!");
  if (s >= 90) return Tr("Wonderful! You did an outstanding job.");
  if (s >= 80) return Tr("Bravo! You did a great job.");
  if (s >= 71)
    return Tr("You have finished the training but you can do better.Please focus on improving the integrity, consistency and cadence stability next time.");
  return Tr("It’s so pity you did not reach the required Training Completion Rate.Please focus on improving the integrity, consistency and cadence stability next time.");
}

std::string GetPostureStepString(int posture) {
  static const char* names[] = {"All Seated", "More Seated", "Half seated and Half standing",
                                "More Standing", "All Standing"};
  // Postures count from 1 while the array counts from 0, so 3 reads names[2], "Half seated and
  // Half standing". Anything outside 1 to 5 leaves here, before it can index past the array.
  if (posture < 1 || posture > 5) return "";
  return Tr(names[posture - 1]);
}

std::string GetPostureString(int posture) { return CountDownAnim::GetPostureString(posture); }

// The row's look on the finish page's card (812 x 520 under the class's name): the completion
// ring with its figure, the total score and the rank beside it, a line of score blocks, the
// time and calories, and the verdict across the bottom. Positions from the row's top-left.
namespace {
const engine::Color kBlockColour{39 / 255.f, 43 / 255.f, 49 / 255.f, 1};
const engine::Color kMutedColour{152 / 255.f, 157 / 255.f, 163 / 255.f, 1};

// Gives a value its box and the common bold white look. It also sets left alignment, so a caller
// that wants another alignment has to set it after this call, as Create does for the ring's
// figure.
void Figure(engine::ui::Text* value, engine::Vector2 pos, engine::Vector2 size, int fontSize) {
  panels::Place(value->gameObject(), {0, 0}, pos, size);
  value->fontSize = fontSize;
  value->fontStyle = engine::ui::FontStyle::Bold;
  value->color = engine::Color::White();
  value->alignment = engine::ui::TextAnchor::MiddleLeft;
  value->wrap = false;
}

// A block: its ground, the caption on top and `value` under it.
void Block(engine::GameObject* row, const char* name, const std::string& caption, engine::ui::Text* value,
           engine::Vector2 pos, engine::Vector2 size) {
  engine::GameObject* ground = panels::MakeBox(row, name, pos, size, kBlockColour);
  ground->SetSiblingIndex(0);  // under the figures
  auto* c = panels::MakeText(row, std::string(name) + "Caption", {pos.x + 14, pos.y + 8}, {size.x - 28, 24}, 16,
                             engine::ui::TextAnchor::MiddleLeft);
  c->SetText(caption);
  c->color = kMutedColour;
  // The caption takes the top and the value the rest, with 8 left at the bottom: a block 176 x 96
  // gives the value a box of 148 x 52, starting 14 in and 36 down.
  Figure(value, {pos.x + 14, pos.y + 36}, {size.x - 28, size.y - 44}, 30);
}
}  // namespace

MusicTrainingResultItem* MusicTrainingResultItem::Create(engine::GameObject* parent) {
  auto go = engine::GameObject::Create("MusicTrainingResultItem", parent);
  go->AddComponent<engine::ui::RectTransform>();
  panels::Place(go.get(), {0, 0}, {0, 0}, {812, 520});
  auto* row = go->AddComponent<MusicTrainingResultItem>();
  // Label makes bare texts with no place or size yet; the layout half of this method positions
  // each of them.
  row->totalScoreText = Label(go.get(), "totalScoreText");
  row->powerScoreText = Label(go.get(), "powerScoreText");
  row->heartScoreText = Label(go.get(), "heartScoreText");
  row->cadenceScoreText = Label(go.get(), "cadenceScoreText");
  row->cadenceHoldText = Label(go.get(), "cadenceHoldText");
  auto ring = engine::GameObject::Create("completionImg", go.get());
  ring->AddComponent<engine::ui::RectTransform>();
  row->completionImg = ring->AddComponent<engine::ui::Image>();
  // The Filled type is what lets SetCompletion show a share of the ring through the fill amount.
  row->completionImg->type = engine::ui::ImageType::Filled;
  row->completionImg->sprite = "Result/CompletionRing";  // the share as a ring, its figure inside
  row->completionImg->color = {0.75f, 1, 0.21f, 1};
  row->completionText = Label(go.get(), "completionText");  // over the ring
  row->timeText = Label(go.get(), "timeText");
  row->kcalText = Label(go.get(), "kcalText");
  auto rank = engine::GameObject::Create("rankGO", go.get());
  rank->AddComponent<engine::ui::RectTransform>();
  row->rankGO = rank.get();
  // The rank's ground, caption and figure are all children of rankGO, so their positions count
  // from its corner and switching rankGO off hides them together.
  row->rankText = Label(row->rankGO, "rankText");
  row->evaluateText = Label(go.get(), "evaluateText");
  auto rider = engine::GameObject::Create("player", go.get());
  rider->AddComponent<engine::ui::RectTransform>();
  row->player = rider->AddComponent<engine::ui::RawImage>();
  row->player->color = engine::Color::Clear();  // nothing until a rider picture comes
  row->player->raycastTarget = false;

  engine::GameObject* r = go.get();
  panels::Place(ring.get(), {0, 0}, {32, 16}, {150, 150});
  Figure(row->completionText, {32, 16}, {150, 150}, 34);
  row->completionText->alignment = engine::ui::TextAnchor::MiddleCenter;
  row->completionText->color = engine::Color::White();  // inside the ring, on the card
  auto* ringCaption = panels::MakeText(r, "completionCaption", {32, 172}, {150, 24}, 16);
  ringCaption->SetText(Tr("Completion"));
  ringCaption->color = kMutedColour;
  auto* totalCaption = panels::MakeText(r, "totalScoreCaption", {220, 24}, {300, 26}, 18, engine::ui::TextAnchor::MiddleLeft);
  totalCaption->SetText(Tr("Total score"));
  totalCaption->color = kMutedColour;
  Figure(row->totalScoreText, {220, 56}, {300, 90}, 64);
  // The rider between the total score and the rank.
  panels::Place(rider.get(), {0, 0}, {404, 6}, {150, 150});
  panels::Place(row->rankGO, {0, 0}, {560, 24}, {220, 122});
  panels::MakeBox(row->rankGO, "rankGround", {0, 0}, {220, 122}, kBlockColour)->SetSiblingIndex(0);
  row->rankCaption = panels::MakeText(row->rankGO, "rankCaption", {14, 8}, {192, 24}, 16, engine::ui::TextAnchor::MiddleLeft);
  row->rankCaption->SetText(Tr("Rank"));
  row->rankCaption->color = kMutedColour;
  Figure(row->rankText, {14, 40}, {192, 70}, 44);
  // Four columns start at 32, 222, 412 and 602, and the last ends at 778 within the row's 812. The
  // two wide blocks below span two columns and the gap, 366 each, so their edges line up with the
  // columns above. They end at 214 + 110 + 96 = 420, which leaves 20 before the verdict at 440.
  const float w = 176, gap = 14, y = 214;
  Block(r, "powerScoreBlock", Tr("Power score"), row->powerScoreText, {32, y}, {w, 96});
  Block(r, "heartScoreBlock", Tr("Heart rate score"), row->heartScoreText, {32 + (w + gap), y}, {w, 96});
  Block(r, "cadenceScoreBlock", Tr("Cadence score"), row->cadenceScoreText, {32 + 2 * (w + gap), y}, {w, 96});
  // The cadence score's figure stands a little higher, its two parts in small letters under it.
  Figure(row->cadenceScoreText, {32 + 2 * (w + gap) + 14, y + 32}, {w - 28, 40}, 30);
  row->cadenceSplitText = panels::MakeText(r, "cadenceSplitText", {32 + 2 * (w + gap) + 14, y + 70}, {w - 28, 20}, 13,
                                           engine::ui::TextAnchor::MiddleLeft);
  row->cadenceSplitText->color = kMutedColour;
  Block(r, "cadenceHoldBlock", Tr("Cadence hold"), row->cadenceHoldText, {32 + 3 * (w + gap), y}, {w, 96});
  Block(r, "timeBlock", Tr("Time"), row->timeText, {32, y + 110}, {2 * w + gap, 96});
  Block(r, "kcalBlock", Tr("Calories (kcal)"), row->kcalText, {32 + 2 * (w + gap), y + 110}, {2 * w + gap, 96});
  panels::Place(row->evaluateText->gameObject(), {0, 0}, {32, 440}, {748, 64});
  row->evaluateText->fontSize = 20;
  row->evaluateText->color = engine::Color::White();
  row->evaluateText->alignment = engine::ui::TextAnchor::MiddleCenter;
  row->evaluateText->wrap = true;
  row->evaluateText->resizeTextForBestFit = true;  // the verdict shrinks rather than breaking a word
  row->evaluateText->resizeTextMinSize = 12;
  row->evaluateText->resizeTextMaxSize = 20;
  return row;
}

// Checked anew on each late update because the page's rider can be switched on or off while the
// row is shown. A row outside a finish page, or under one whose rider is inactive, shows its own
// picture.
void MusicTrainingResultItem::LateUpdate() {
  const auto* page = gameObject()->GetComponentInParent<GameResultUI>();
  const bool pageDrawsRider = page && page->player && page->player->activeInHierarchy();
  engine::SetActiveFast(player->gameObject(), !pageDrawsRider);
}

// Takes whole percent and sets figure and ring together so they cannot disagree: 85 gives "85%"
// and a fill of 0.85.
void MusicTrainingResultItem::SetCompletion(int completion) {
  completionText->SetText(std::to_string(completion) + "%");
  completionImg->SetFillAmount(static_cast<float>(completion) / 100.0f);
}

void MusicTrainingResultItem::SetMusicWorkoutContent(ScoreManager& score, double seconds,
                                                     float calories, bool camp, bool showRank) {
  playerImage = PlayerPicture();
  if (GameResultUI* page = GameResultUI::Current()) page->SetRenderTexture(player);
  rankGO->SetActive(showRank);
  // Keep this call ahead of the cadence split below, which relies on the total having been taken.
  totalScoreText->SetText(std::to_string(score.GetTotalScore()));
  powerScoreText->SetText(std::to_string(score.powerScore));
  heartScoreText->SetText(std::to_string(score.heartScore));
  const int cadence = score.GetCadenceScore();
  cadenceScoreText->SetText(std::to_string(cadence));
  // Once the total is taken the running score holds the whole ride's points; the rest is the
  // score for riding without a stop.
  const int ridden = score.GetCurrentCadenceScore();
  // With a cadence score of 90 and 80 points ridden this reads "80 + 10 for no stops"; when the
  // two are equal there is nothing to split and the line is emptied.
  cadenceSplitText->SetText(cadence != ridden ? Tr("{0} + {1} for no stops", ridden, cadence - ridden) : "");
  cadenceHoldText->SetText(std::to_string(score.GetMaxStableCount()));
  const int completion = score.GetCompletion();
  SetCompletion(completion);
  timeText->SetText(Util::SecondToStringWithFormat(seconds, "h:m:s"));
  kcalText->SetText(Kcal(calories));
  // In a camp class that was not passed the failure text replaces the verdict, however high the
  // completion is.
  evaluateText->SetText(camp && !score.GetCampIsFinish()
                            ? Tr("Unfortunately, the training in this class is not up to standard. Please ride again")
                            : GetMusicTrainingEvaluation(completion));
  // A placeholder until RequestRank's answer arrives; filling the row again afterwards would wipe
  // the received place.
  rankText->SetText("--");
}

void MusicTrainingResultItem::RequestRank(int classId) {
  std::string path(RequestUrl::getMusicRankUrl);
  // The route has to contain "{0}": without it find returns npos and replace throws
  // std::out_of_range.
  path.replace(path.find("{0}"), 3, std::to_string(classId));
  auto* gc = GameController::manager;
  // The answer may come after the row is gone. The callback holds a weak pointer, which does not
  // keep the object alive, and tests it before touching any member through this.
  std::weak_ptr<engine::GameObject> alive = gameObject()->weak_from_this();
  auto started = SmartHTTP::GET(
      NetworkController::HttpReqUrl() + path, gc ? gc->serverToken : "",
      [this, alive](const nlohmann::json& data) {
        if (alive.expired()) return;
        TrainingMan* tm = TrainingMan::Instance();
        // An answer that cannot be parsed leaves "--" and the caption as they were, and onRank is
        // not called.
        if (!tm || tm->ParseMusicRank(data) != 0) {
          engine::Log::Warning("[Music] the class rank cannot be read");
          return;
        }
        const int r = tm->musicSelfRank.rank;
        rankText->SetText(r < 1 ? "--" : std::to_string(r));
        // The place is on the class's whole board (everyone who rode it), which it names.
        const int riders = static_cast<int>(tm->musicRankDic.size());
        // Place 3 on a board of 25 gives "Rank of 25". With no place, or a board shorter than the
        // place, the count would make no sense beside it, so the caption stays plain.
        if (rankCaption) rankCaption->SetText(r >= 1 && riders >= r ? Tr("Rank of {0}", riders) : Tr("Rank"));
        // Called for a rank below 1 too, so the listener has to handle a rider without a place.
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
  // A free ride brings one cadence figure without parts, so a split left by an earlier fill is
  // cleared.
  cadenceSplitText->SetText("");
  cadenceHoldText->SetText(Number(info.cadenceHold));
  // The cast cuts the fraction off, unlike Number above: 99.9 shows as 99%, and 100% appears only
  // when it is really reached.
  SetCompletion(static_cast<int>(info.completion));
  timeText->SetText(Util::SecondToStringWithFormat(info.time, "h:m:s"));
  rankText->SetText("--");
  kcalText->SetText(Kcal(info.kcal));
  evaluateText->SetText(info.evaluate);
}

void MusicTrainingResultItem::SetData(const MusicTrainingRecord& r) {
  // The home rider's camera picture, when the home figure exists.
  IndexPlayer::ShowCameraPicture(player);
  playerImage = PlayerPicture();
  // The record's scores come in the order cadence, power, heart rate. A shorter list shows "--"
  // for the missing parts: with two entries only the heart rate score is blank.
  auto part = [&](size_t i) {
    return i < r.scores.size() ? std::to_string(r.scores[i]) : std::string("--");
  };
  totalScoreText->SetText(std::to_string(r.totalScore));
  cadenceScoreText->SetText(part(0));
  cadenceSplitText->SetText("");
  powerScoreText->SetText(part(1));
  heartScoreText->SetText(part(2));
  cadenceHoldText->SetText(std::to_string(r.cadenceHits));
  SetCompletion(r.completionDegree);
  timeText->SetText(Util::SecondToStringWithFormat(r.time, "h:m:s"));
  // The place comes from the record itself, so no request is needed here; below 1 means none.
  rankText->SetText(r.rank < 1 ? "--" : std::to_string(r.rank));
  kcalText->SetText(Kcal(r.calorie));
  evaluateText->SetText(GetMusicTrainingEvaluation(r.completionDegree));
}

}  // namespace quorin
