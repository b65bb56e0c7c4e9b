#include "shell/LoadingUI.h"

#include <cmath>

#include "engine/Task.h"

namespace quorin {

LoadingUI* LoadingUI::Create(engine::GameObject* parent) {
  auto go = engine::GameObject::Create("LoadingUI", parent);
  go->AddComponent<engine::ui::RectTransform>();
  auto text = engine::GameObject::Create("showText", go.get());
  text->AddComponent<engine::ui::RectTransform>();
  auto* ui = go->AddComponent<LoadingUI>();
  ui->showText = text->AddComponent<engine::ui::Text>();
  go->SetActive(false);
  return ui;
}

void LoadingUI::ShowWithText(const std::string& text, float seconds) {
  if (show || ctrlByHP) return;
  show = true;
  if (showText) showText->SetText(text);
  gameObject()->SetActive(true);
  if (std::fabs(seconds) > 1e-4f) {
    hideCor_.Stop();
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

void LoadingProgress::SetProgress(float percent) {
  if (progressImg) progressImg->SetWidth(percent / 100.0f * maxWidth);
}

}  // namespace quorin
