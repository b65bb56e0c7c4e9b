/*
 * Builds and updates one compact row for a workout step. Create makes the widgets with the bar and
 * video button hidden, SetContent binds a step and works out its band colour, and SetSelected then
 * reuses that colour as the background. UpdateProgress derives the countdown and the bar from the
 * step's end time and the shared workout clock. A click on the video goes through the playVideo
 * callback that TrainingStepItem holds for both kinds of row.
 */
#include "workouts/page/TrainingShortStepItem.h"
#include "workouts/page/TrainingStepItem.h"

#include <algorithm>
#include <cctype>

#include "engine/ui/RectTransform.h"
#include "foundation/UtilText.h"
#include "workouts/page/PageStyle.h"
#include "workouts/page/RowSupport.h"

namespace quorin {

TrainingShortStepItem* TrainingShortStepItem::Create(engine::GameObject* parent, int index) {
  // Rows are stacked with a gap of 2 units: index 3 starts at 3 * (32.4 + 2) = 103.2 from the top.
  auto* go = page::MakeRect(parent, "TrainingShortStepItem" + std::to_string(index), {0, index * (kHeight + 2)},
                            {kWidth, kHeight});
  auto* row = go->AddComponent<TrainingShortStepItem>();
  row->backgroundImage = page::MakeImage(go, "backgroundImage", {0, 0}, {kWidth, kHeight}, {0, 0, 0, 0.8f});
  row->fillColor = page::MakeImage(go, "fillColor", {0, 0}, {6, kHeight}, {0, 0, 0, 0.6f});
  row->ftpColorImage = page::MakeImage(go, "ftpColorImage", {0, 0}, {6, kHeight}, page::Hex("#9E9E9E"));
  row->durationText = page::MakeText(go, "durationText", {14, 5}, {70, 22}, 16);
  auto* bar = page::MakeRect(go, "slider", {0, kHeight - 4}, {kWidth, 4});
  row->slider = bar->AddComponent<engine::ui::Slider>();
  row->slider->fillRect =
      engine::ui::RectTransform::Of(page::MakeImage(bar, "Fill", {0, 0}, {kWidth, 4}, page::Hex("#1D202B99"))->gameObject());
  // The bar only displays progress, so the rider must not be able to drag it.
  row->slider->SetInteractable(false);
  bar->SetActive(false);
  auto* video = page::MakeRect(go, "videoButton", {kWidth - 24, 5}, {20, 20});
  row->videoImage = video->AddComponent<engine::ui::Image>();
  row->videoButton = video->AddComponent<engine::ui::Button>();
  video->SetActive(false);
  return row;
}

void TrainingShortStepItem::SetContent(const WorkoutStepPtr& step, std::function<void()> resetVideo) {
  // A null step is stored too, which turns UpdateProgress into a no-op; the widgets keep what they
  // showed before.
  selfStep = step;
  if (!step) return;
  const float ftp = page::Ftp();
  // Both units end up as a fraction of FTP: 90 "%" gives 0.9, and 180 "w" with an FTP of 200 also
  // gives 0.9. An unknown FTP of 0 yields fraction 0 instead of a division by zero. With other
  // units the colours stay as they were.
  if (step->unit == "%") {
    ftpColorImage->color = page::FtpColor(step->targetPower / 100);
    fillColor->color = ftpColorImage->color;
  } else if (step->unit == "w") {
    ftpColorImage->color = page::FtpColor(ftp > 0 ? step->targetPower / ftp : 0);
    fillColor->color = {0, 0, 0, 0.6f};
  }
  durationText->SetText(Util::SecondToStringWithFormat(step->duration, "m:s"));
  const MatchType mode = page::Mode();
  const std::string& id = step->videoData.VideoId;
  // An empty id counts as blank as well, because all_of is true for an empty range.
  const bool blank = std::all_of(id.begin(), id.end(), [](unsigned char c) { return std::isspace(c) != 0; });
  videoButton->gameObject()->SetActive((mode == MatchType::Workout || mode == MatchType::MusicWorkout) && !blank);
  // A row can be filled again; without this, each refill would add one more handler and a single
  // click would run them all.
  videoButton->onClick.RemoveAllListeners();
  videoButton->onClick.AddListener([this, resetVideo] {
    if (!selfStep || selfStep->videoData.VideoId.empty()) return;
    // The reset runs before this row is marked, so it cannot wipe out the new mark.
    if (resetVideo) resetVideo();
    SetVideoSelected(true);
    if (TrainingStepItem::playVideo) TrainingStepItem::playVideo(selfStep->videoData.VideoId);
  });
}

void TrainingShortStepItem::SetSelected(bool on) {
  selected = on;
  slider->gameObject()->SetActive(on);
  // The background takes the band colour set by SetContent, so the content has to be set before
  // the row is selected.
  backgroundImage->color = on ? ftpColorImage->color : engine::Color{0, 0, 0, 0.8f};
  durationText->color = on ? page::Hex("#000000") : page::Hex("#FFFFFF");
  SetVideoSelected(on);
}

void TrainingShortStepItem::SetVideoSelected(bool select) {
  // The mark needs the autoplay setting even after a click, unlike in the full row, which can
  // force it.
  videoImage->color = select && page::VideoAutoPlay() ? selectedColor : engine::Color::White();
}

void TrainingShortStepItem::UpdateProgress() {
  if (!selfStep) return;
  // endTime is compared with the workout clock. With a duration of 60, an end at 300 and the clock
  // at 255, 45 s remain and the bar stands at 0.25. Past the end, the remainder stays at 0.
  float remaining = std::max(static_cast<float>(selfStep->endTime) - page::WorkoutClock(), 0.0f);
  durationText->SetText(Util::SecondToStringWithFormat(remaining, "m:s"));
  float d = static_cast<float>(selfStep->duration);
  // A step without duration shows a full bar instead of dividing by zero. Setting the value
  // without notifying keeps this update from calling the slider's change listeners.
  slider->SetValueWithoutNotify(d > 0 ? std::clamp((d - remaining) / d, 0.0f, 1.0f) : 1.0f);
}

// Changes only the text; the bar keeps its value, and the next UpdateProgress overwrites the text.
void TrainingShortStepItem::ResetDuration(int seconds) {
  durationText->SetText(Util::SecondToStringWithFormat(seconds, "m:s"));
}

}  // namespace quorin
