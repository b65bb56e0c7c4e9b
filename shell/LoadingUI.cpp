/*
 * Builds the busy overlay as a small tree of objects, shows and hides it by switching its root
 * object on and off, and sizes the loading bar. The `show` flag decides whether a request to show
 * is taken, and a coroutine calls Hide when a time was given.
 */
#include "shell/LoadingUI.h"

#include <cmath>

#include "engine/Task.h"
#include "engine/render/WorldMaterial.h"
#include "engine/ui/Image.h"
#include "engine/ui/SpriteAnimation.h"

namespace quorin {

LoadingUI* LoadingUI::Create(engine::GameObject* parent) {
  auto go = engine::GameObject::Create("LoadingUI", parent);
  go->AddComponent<engine::ui::RectTransform>()->SetStretch();
  // A light cover: the page under it stays readable and takes its taps as before.
  auto cover = engine::GameObject::Create("Cover", go.get());
  cover->AddComponent<engine::ui::RectTransform>()->SetStretch();
  auto* shade = cover->AddComponent<engine::ui::Image>();
  shade->color = {0, 0, 0, 0.35f};
  // Neither the cover nor the indicator catches rays, or the page below would lose its taps.
  shade->raycastTarget = false;
  auto indicator = engine::GameObject::Create("BusyIndicator", go.get());
  indicator->AddComponent<engine::ui::RectTransform>()->sizeDelta = {72, 72};
  indicator->AddComponent<engine::ui::Image>()->raycastTarget = false;
  indicator->AddComponent<engine::SpriteRenderer>();
  auto* spin = indicator->AddComponent<engine::ui::SpriteAnimation>();
  for (int i = 0; i < kBusyFrames; ++i) spin->frames.push_back("Busy/Spin_" + std::to_string(i));
  spin->framesPerSecond = kBusyFramesPerSecond;
  auto text = engine::GameObject::Create("showText", go.get());
  auto* line = text->AddComponent<engine::ui::RectTransform>();
  line->sizeDelta = {900, 40};
  line->SetAnchoredPosition({0, -70});
  auto* ui = go->AddComponent<LoadingUI>();
  ui->showText = text->AddComponent<engine::ui::Text>();
  ui->showText->alignment = engine::ui::TextAnchor::MiddleCenter;
  ui->showText->fontSize = 24;
  ui->showText->raycastTarget = false;
  ui->busyIndicator = indicator.get();
  if (indicatorMade) indicatorMade(indicator.get());
  go->SetActive(false);
  return ui;
}

// A call while the overlay is up changes nothing, neither its text nor its time; Hide has to come
// first.
void LoadingUI::ShowWithText(const std::string& text, float seconds) {
  if (show || ctrlByHP) return;
  show = true;
  if (showText) showText->SetText(text);
  gameObject()->SetActive(true);
  // A time within 0.0001 of zero counts as none, and the overlay then waits for Hide.
  if (std::fabs(seconds) > 1e-4f) {
    hideCor_.Stop();
    // The lambda captures nothing and takes its values as parameters, which are copied into the
    // coroutine's frame; captures would be gone with the temporary lambda at the first wait.
    hideCor_ = StartCoroutine([](LoadingUI* self, float s) -> engine::Task<void> {
      co_await engine::WaitSeconds(s);
      self->Hide();
    }(this, seconds));
  }
}

void LoadingUI::Hide() {
  show = false;
  gameObject()->SetActive(false);
}

// 25 percent of the default 772 gives a width of 193; without a bar image the call does nothing.
void LoadingProgress::SetProgress(float percent) {
  if (progressImg) progressImg->SetWidth(percent / 100.0f * maxWidth);
}

}  // namespace quorin
