#include "services/FPSShow.h"

#include <cstdio>

#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/Screen.h"
#include "services/GameHelper.h"

namespace quorin {

void FPSShow::Start() {
  engine::Screen::sleepTimeout = engine::Screen::kNeverSleep;
  // The label sits deep in its template; it moves up under the fourth object above it (the
  // page's root), so that it stays on top of the page it belongs to.
  engine::GameObject* up = gameObject();
  for (int i = 0; i < 4 && up; ++i) up = up->parent();
  if (up) gameObject()->SetParent(up);
  engine::GameObject* root = gameObject();
  while (root->parent()) root = root->parent();
  root->DontDestroyOnLoad();
}

void FPSShow::Update() {
  if (time >= 1 && frameCount >= 1) {
    fps = frameCount / time;
    time = 0;
    frameCount = 0;
    if (GameHelper::ConsoleAllowed()) engine::Log::Warning("FPS: ", fps);
  }
  if (FPSTex) {
    FPSTex->color = fps >= 20 ? engine::Color::White()
                    : fps > 15 ? engine::Color{1, 0.92f, 0.016f, 1}
                               : engine::Color{1, 0, 0, 1};
    char text[32];
    std::snprintf(text, sizeof text, "FPS:%.2f", static_cast<double>(fps));
    FPSTex->SetText(text);
  }
  time += static_cast<float>(engine::MainLoop::Get().UnscaledDeltaTime());
  frameCount += 1;
}

void ShowFPSEvent::Start() {
  if (showFpsBut) showFpsBut->onClick.AddListener([this] { OnClick(); });
}

void ShowFPSEvent::OnClick() {
  if (!GameHelper::ConsoleAllowed()) return;
  isShow = !isShow;
  if (auto label = fpsText.lock()) label->SetActive(isShow);
}

}  // namespace quorin
