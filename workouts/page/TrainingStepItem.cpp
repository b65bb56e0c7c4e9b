/*
 * Builds and updates one full row of the step list. SetContent converts the step's target between
 * watts and percent and stores the band colour in ftpColorImage, from which SetSelected later
 * paints the whole row. UpdateProgress then counts down against the shared workout clock.
 * Selection and video clicks both end in SetVideoSelected, and playback is handed to the static
 * playVideo callback, which may be unset.
 */
#include "workouts/page/TrainingStepItem.h"
#include "foundation/Shown.h"

#include <algorithm>
#include <cctype>

#include "engine/ui/RectTransform.h"
#include "foundation/UtilText.h"
#include "workouts/page/PageStyle.h"
#include "workouts/page/RowSupport.h"

namespace quorin {
namespace {

// True for an empty text as well as for one of whitespace only. The unsigned char parameter
// matters because isspace is undefined for negative char values.
bool Blank(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

// The bar comes back hidden and not draggable; SetSelected shows it while its row is the selected
// one.
engine::ui::Slider* MakeBar(engine::GameObject* parent, engine::Vector2 pos, engine::Vector2 size) {
  auto* go = page::MakeRect(parent, "slider", pos, size);
  auto* bar = go->AddComponent<engine::ui::Slider>();
  auto* fill = page::MakeImage(go, "Fill", {0, 0}, size, page::Hex("#1D202B99"));
  bar->fillRect = engine::ui::RectTransform::Of(fill->gameObject());
  bar->SetInteractable(false);
  go->SetActive(false);
  return bar;
}

}  // namespace

TrainingStepItem* TrainingStepItem::Create(engine::GameObject* parent, int index) {
  auto* go = page::MakeRect(parent, "TrainingStepItem" + std::to_string(index), {0, index * (kHeight + 2)},
                            {kWidth, kHeight});
  auto* row = go->AddComponent<TrainingStepItem>();
  row->backgroundImage = page::MakeImage(go, "backgroundImage", {0, 0}, {kWidth, kHeight}, {0, 0, 0, 0.6f});
  row->fillColor = page::MakeImage(go, "fillColor", {0, 0}, {kWidth, kHeight}, {0, 0, 0, 0.6f});
  row->ftpColorImage = page::MakeImage(go, "ftpColorImage", {0, 0}, {6, kHeight}, page::Hex("#9E9E9E"));
  row->iconImage = page::MakeImage(go, "iconImage", {12, 9}, {12, 12}, engine::Color::White());
  row->iconImage->sprite = "Icon/Dot";
  row->durationText = page::MakeText(go, "durationText", {30, 5}, {70, 22}, 16);
  row->powerText = page::MakeText(go, "powerText", {105, 5}, {80, 22}, 16);
  row->percentText = page::MakeText(go, "percentText", {185, 5}, {90, 22}, 16);
  row->slider = MakeBar(go, {0, kHeight - 4}, {kWidth, 4});
  auto* video = page::MakeRect(go, "videoButton", {kWidth - 24, 5}, {20, 20});
  row->videoImage = video->AddComponent<engine::ui::Image>();
  row->videoButton = video->AddComponent<engine::ui::Button>();
  video->SetActive(false);
  return row;
}

void TrainingStepItem::SetContent(const WorkoutStepPtr& step, int index, std::function<void()> resetVideo) {
  // The step is kept even when null, so the progress update and the video click can test it; the
  // old texts and colours then stay.
  selfStep = step;
  if (!step) return;
  const ConnectMode machine = page::Machine();
  const float ftp = page::Ftp();
  // Percent targets turn into watts against spinAbility on any machine other than a bicycle, and
  // against FTP on a bicycle. Watt targets below are compared with FTP in either case.
  const float reference = machine != ConnectMode::Bicycle ? static_cast<float>(page::SpinAbility()) : ftp;
  const float target = step->targetPower;
  if (step->unit == "%") {
    percentText->SetText(target > 0 ? page::FormatNumber(target) + "% FTP" : "--");
    // A target of 90 % with a reference of 200 shows 180 watts. Without a target or a reference
    // there is nothing to compute, so dashes appear.
    powerText->SetText(target > 0 && reference > 0 ? Shown::With(page::FormatNumber(std::round(target / 100 * reference)), "W")
                                                   : "--");
    ftpColorImage->color = page::FtpColor(target / 100);
  } else if (step->unit == "w") {
    // A target of 180 w with an FTP of 240 shows "75% FTP". A missing FTP gives dashes here and
    // band fraction 0 below, which avoids dividing by zero.
    percentText->SetText(target > 0 && ftp > 0 ? page::FormatNumber(std::round(target / ftp * 100)) + "% FTP" : "--");
    powerText->SetText(Shown::With(page::FormatNumber(target), "W"));
    ftpColorImage->color = page::FtpColor(ftp > 0 ? target / ftp : 0);
  }
  durationText->SetText(Util::SecondToStringWithFormat(step->duration, "m:s"));
  const MatchType mode = page::Mode();
  const bool offer = (mode == MatchType::Workout || mode == MatchType::MusicWorkout) && !Blank(step->videoData.VideoId);
  videoButton->gameObject()->SetActive(offer);
  // Filling a row again must replace its handler; otherwise old callbacks would still run on each
  // click.
  videoButton->onClick.RemoveAllListeners();
  videoButton->onClick.AddListener([this, resetVideo] {
    if (!selfStep || Blank(selfStep->videoData.VideoId)) return;
    // The callback goes first so that clearing marks there cannot remove the one set on the next
    // line.
    if (resetVideo) resetVideo();
    // A click is an explicit choice, so the mark is forced even when autoplay is off.
    SetVideoSelected(true, true);
    if (playVideo) playVideo(selfStep->videoData.VideoId);
  });
  (void)index;
}

void TrainingStepItem::SetSelected(bool on) {
  selected = on;
  slider->gameObject()->SetActive(on);
  const engine::Color text = on ? page::Hex("#000000") : page::Hex("#FFFFFF");
  durationText->color = powerText->color = percentText->color = text;
  iconImage->color = on ? page::Hex("#1D202B") : page::Hex("#FFFFFF");
  if (on) {
    // Selection tints the full-width fill, not the background, with the band colour, so SetContent
    // must have run for this step before. Dark text and icon keep contrast with the tint.
    fillColor->color = ftpColorImage->color;
  } else {
    backgroundImage->color = {0, 0, 0, 0.6f};
    fillColor->color = {0, 0, 0, 0.6f};
  }
  // Selecting a row is not a click, so the video icon is marked only if autoplay is on.
  // Deselecting turns it white, which also removes a mark forced by a click.
  SetVideoSelected(on, false);
}

void TrainingStepItem::SetVideoSelected(bool select, bool forceShow) {
  videoImage->color = select && (forceShow || page::VideoAutoPlay()) ? selectedColor : engine::Color::White();
}

void TrainingStepItem::UpdateProgress() {
  if (!selfStep) return;
  // With a duration of 120, an end at 500 and the clock at 470, 30 s remain and the bar stands at
  // 90 / 120 = 0.75. Once the clock passes the end, the row stays at zero seconds.
  float remaining = std::max(static_cast<float>(selfStep->endTime) - page::WorkoutClock(), 0.0f);
  durationText->SetText(Util::SecondToStringWithFormat(remaining, "m:s"));
  float d = static_cast<float>(selfStep->duration);
  // The clamp holds the bar at 0 while the clock is still before the step's start, when more time
  // remains than the step lasts.
  slider->SetValueWithoutNotify(d > 0 ? std::clamp((d - remaining) / d, 0.0f, 1.0f) : 1.0f);
}

void TrainingStepItem::ResetDuration(int seconds) {
  // Writes the text without touching the step or the bar, so a later UpdateProgress replaces it.
  durationText->SetText(Util::SecondToStringWithFormat(seconds, "m:s"));
}

}  // namespace quorin
