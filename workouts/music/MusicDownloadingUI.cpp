/*
 * Builds the page from child objects, then works from two inputs. Progress reports set the text
 * and a target for the bar, while the per-frame Update eases the bar toward that target, reveals
 * the cancel button and refreshes the remaining time. SetUIStatus joins them: going from hidden to
 * shown starts the cancel countdown, and hiding clears the progress. Until Bind has given the page
 * a manager, Update skips the remaining time and a cancel has no effect.
 */
#include "workouts/music/MusicDownloadingUI.h"

#include <cmath>
#include <cstdio>

#include "engine/MainLoop.h"
#include "engine/text/Texts.h"
#include "engine/ui/RectTransform.h"
#include "foundation/InfoConfirmAlert.h"
#include "foundation/UtilText.h"
#include "shell/GameController.h"
#include "shell/I18N.h"
#include "workouts/music/MusicDownloadManager.h"

namespace quorin {
namespace {

constexpr double kCancelDelay = 30;

// Divides by 1024 twice and keeps one decimal: 786432 bytes are 0.75 and print as 0.8.
std::string Megabytes(float bytes) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(bytes) / 1024.0 / 1024.0);
  return buf;
}

template <typename T>
T* Child(engine::GameObject* parent, const char* name) {
  auto go = engine::GameObject::Create(name, parent);
  go->AddComponent<engine::ui::RectTransform>();
  return go->AddComponent<T>();
}

}  // namespace

MusicDownloadingUI* MusicDownloadingUI::Create(engine::GameObject* parent) {
  auto go = engine::GameObject::Create("MusicDownloadingUI", parent);
  go->AddComponent<engine::ui::RectTransform>();
  auto* ui = go->AddComponent<MusicDownloadingUI>();
  ui->showText = Child<engine::ui::Text>(go.get(), "showText");
  ui->slider = Child<engine::ui::Slider>(go.get(), "slider");
  ui->cancelBtn = Child<engine::ui::Button>(go.get(), "cancelBtn");
  ui->downloadText = Child<engine::ui::Text>(go.get(), "downloadText");
  ui->cancelBtn->onClick.AddListener([ui] { ui->CancelBtnOnClick(); });
  go->SetActive(false);
  return ui;
}

void MusicDownloadingUI::Bind(MusicDownloadManager& manager) {
  manager_ = &manager;
  manager.setPageStatus = [this](bool show) { SetUIStatus(show); };
  manager.showPageProgress = [this](float d, float t) { ShowWithText(d, t); };
}

void MusicDownloadingUI::EmptyData() {
  slider->SetValueWithoutNotify(0);
  // ShowWithText ignores a ratio below the target, so without this reset the next download would
  // show no progress until it passed the last one.
  targetValue = 0;
  className.clear();
  curMatchTypeName.clear();
}

void MusicDownloadingUI::SetUIStatus(bool show) {
  if (!show) {
    EmptyData();
    gameObject()->SetActive(false);
    return;
  }
  // Does nothing while the page is already visible. ShowWithText calls this on each report, and
  // restarting the countdown there would keep pushing the cancel button back.
  if (!gameObject()->activeSelf()) {
    cancelBtn->gameObject()->SetActive(false);
    cancelShownAt_ = engine::Time::unscaledTime() + kCancelDelay;
    firstRemain_ = true;
    gameObject()->SetActive(true);
  }
}

void MusicDownloadingUI::ShowWithText(float downloaded, float total) {
  // An unknown or zero total counts as complete, which also avoids dividing by zero.
  const float ratio = total > 0 ? downloaded / total : 1.f;
  if (ratio >= targetValue) {
    targetValue = std::min(ratio, 1.f);
    showText->SetText(Megabytes(downloaded) + "MB/" + Megabytes(total) + "MB");
    // Easing covers only a fraction of the gap each frame, so at the end the bar is set to full
    // directly.
    if (downloaded == total) {
      slider->SetValueWithoutNotify(1);
      targetValue = 1;
    }
  }
  SetUIStatus(true);
}

void MusicDownloadingUI::Update() {
  const float v = slider->value();
  if (v != targetValue) slider->SetValueWithoutNotify(v + (targetValue - v) * 0.05f);
  if (!cancelBtn->gameObject()->activeSelf() && engine::Time::unscaledTime() >= cancelShownAt_)
    cancelBtn->gameObject()->SetActive(true);
  timer -= static_cast<float>(engine::Time::unscaledDeltaTime());
  // firstRemain_ is set when the page opens, so the time is written on the next Update whatever is
  // left on the timer from an earlier showing.
  if (manager_ && (firstRemain_ || timer <= 0)) {
    firstRemain_ = false;
    timer = 3;
    downloadText->SetText(Tr("The course download is expected to be completed in {0}",
                             Util::GetI18NTimeStr(static_cast<int>(manager_->remainTime))));
  }
}

void MusicDownloadingUI::CancelBtnOnClick() {
  auto* gc = GameController::manager;
  auto cancel = [this] {
    if (manager_) manager_->CancelDownloading({});
  };
  // With no dialog to ask through, the press cancels at once.
  if (!gc || !gc->infoConfirmAlert) {
    cancel();
    return;
  }
  gc->infoConfirmAlert->ShowWithText("Tips", Tr("After cancellation, re-enter will download again"), cancel,
                                     {}, Tr("Cancel Download"), Tr("Keep Waiting"));
}

}  // namespace quorin
