#include "ride/hud/GamePauseUI.h"

#include "engine/MainLoop.h"
#include "engine/ui/Button.h"

namespace quorin {

void ProgressButton::Press() {
  holding_ = true;
  held_ = 0;
}

void ProgressButton::Release() {
  holding_ = false;
  held_ = 0;
}

void ProgressButton::Update() {
  if (!holding_) return;
  held_ += static_cast<float>(engine::MainLoop::Get().UnscaledDeltaTime());
  if (held_ < holdSeconds) return;
  holding_ = false;
  held_ = 0;
  if (finishCallback) finishCallback();
}

void GamePauseUI::Awake() {
  if (!playBtn) playBtn = engine::GameObject::Create("PlayBtn", gameObject())->AddComponent<engine::ui::Button>();
  if (!stopBtn) stopBtn = engine::GameObject::Create("StopBtn", gameObject())->AddComponent<ProgressButton>();
}

void GamePauseUI::SetPlayBtn(std::function<void()> callback) { playBtn->onClick.AddListener(std::move(callback)); }

void GamePauseUI::SetStopBtn(std::function<void()> callback) { stopBtn->finishCallback = std::move(callback); }

}  // namespace quorin
