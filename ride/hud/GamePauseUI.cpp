/*
 * Supplies the pause panel's two buttons where the scene gives none and attaches the caller's
 * actions to them; both setters use the buttons directly, so Awake has to run first.
 */
#include "ride/hud/GamePauseUI.h"

#include "engine/MainLoop.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace quorin {

void GamePauseUI::Awake() {
  if (!playBtn) playBtn = engine::GameObject::Create("PlayBtn", gameObject())->AddComponent<engine::ui::Button>();
  // A stop button given by the scene keeps its own size and image; the ring is built just for a
  // new one.
  if (!stopBtn) {
    auto go = engine::GameObject::Create("StopBtn", gameObject());
    engine::ui::RectTransform::Of(go.get())->sizeDelta = {160, 160};
    auto* ring = go->AddComponent<engine::ui::Image>();
    ring->type = engine::ui::ImageType::Filled;
    ring->fillMethod = engine::ui::FillMethod::Radial360;
    ring->fillOrigin = 2;  // from the top, clockwise
    stopBtn = go->AddComponent<ProgressButton>();
    stopBtn->selfImage = ring;
  }
}

void GamePauseUI::SetPlayBtn(std::function<void()> callback) { playBtn->onClick.AddListener(std::move(callback)); }

void GamePauseUI::SetStopBtn(std::function<void()> callback) { stopBtn->finishCallback = std::move(callback); }

}  // namespace quorin
