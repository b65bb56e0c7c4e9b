#include "ride/hud/CountDownAnim.h"

#include <algorithm>

#include "engine/MainLoop.h"
#include "engine/ui/Text.h"

namespace quorin {

void CountDownAnim::Awake() {
  if (!timeText) timeText = gameObject()->AddComponent<engine::ui::Text>();
}

void CountDownAnim::ShowCountDown(int number, std::function<void()> startSucceed, std::string endText) {
  gameObject()->SetActive(true);
  StartCoroutine(CountDown(number, std::move(startSucceed), std::move(endText)));
}

engine::Task<void> CountDownAnim::ShowTween(std::string text, int audioIndex, std::function<void()> onComplete) {
  if (playClip && audioIndex < audioClips) playClip(audioIndex);
  timeText->SetText(text);
  auto& scale = timeText->gameObject()->transform().localScale;
  scale = engine::Vector3{0, 0, 0};
  double start = engine::MainLoop::Get().Time();
  for (;;) {
    double t = std::min(1.0, engine::MainLoop::Get().Time() - start);
    float s = static_cast<float>(t);
    scale = engine::Vector3{s, s, s};
    if (t >= 1.0) break;
    engine::WaitFrames next{1};
    co_await next;
  }
  if (onComplete) onComplete();
}

engine::Task<void> CountDownAnim::CountDown(int number, std::function<void()> startSucceed, std::string endText) {
  int num = number;
  while (num > 0) {
    isAnimating = true;
    if (playClip && num < audioClips) playClip(num);
    auto done = [this, &num] {
      isAnimating = false;
      timeText->gameObject()->transform().localScale = engine::Vector3{0, 0, 0};
      --num;
    };
    StartCoroutine(ShowTween(std::to_string(num), num, done));
    engine::WaitUntil idle([this] { return !isAnimating; });
    co_await idle;
  }
  if (!endText.empty()) {
    bool finished = false;
    StartCoroutine(ShowTween(endText, 0, [&finished] { finished = true; }));
    engine::WaitUntil shown([&finished] { return finished; });
    co_await shown;
  }
  gameObject()->SetActive(false);
  if (startSucceed) startSucceed();
}

}  // namespace quorin
