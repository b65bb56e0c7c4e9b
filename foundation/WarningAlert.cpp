#include "foundation/WarningAlert.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/text/Texts.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "foundation/DialogKit.h"
#include "foundation/UtilDelay.h"

namespace quorin {

WarningAlert* WarningAlert::Create(engine::GameObject* parent, const std::string& name) {
  using namespace DialogKit;
  auto* panel = MakeRect(parent, name, {0, 0}, {300, 60});
  panel->SetActive(false);
  panel->transform().localScale = {kScale, kScale, 1};
  auto* canvas = panel->AddComponent<engine::ui::Canvas>();
  canvas->overrideSorting = true;
  canvas->sortingOrder = kSortingOrder;
  auto* a = panel->AddComponent<WarningAlert>();
  a->ground = MakeImage(panel, "ground", {0, 0}, {266 + 2 * kPadX, 30 + 2 * kPadY}, kPlate);
  a->ground->raycastTarget = false;
  a->warningText = MakeText(panel, "warningText", {0, 0}, {266, 30}, "", 16);
  a->warningText->alignment = engine::ui::TextAnchor::MiddleCenter;
  a->warningText->raycastTarget = false;
  return a;
}

void WarningAlert::Show(const std::string& text, Util::NoneParamFunction callback, int /*fontSize*/) {
  queue.push_back(WarningAlertInfo{text, 2.0f, std::move(callback)});
  gameObject()->SetActive(true);
  // A routine that ended without clearing the handle (its object was hidden by someone else)
  // counts as none, so the queue never stalls.
  if (!warningCor.IsRunning()) warningCor = StartCoroutine(RunQueue(generation_));
}

engine::Task<void> WarningAlert::RunQueue(uint64_t generation) {
  for (;;) {
    if (generation != generation_) co_return;
    if (queue.empty()) {
      warningCor = {};
      gameObject()->SetActive(false);
      co_return;
    }
    WarningAlertInfo info = std::move(queue.front());
    queue.pop_front();
    // Queued before the tables came or before a language switch: shown in today's words.
    info.text = engine::texts::Current(info.text);
    warningText->SetText(info.text);
    std::weak_ptr<engine::GameObject> self = gameObject()->Handle();
    Util::DelayExecuteWithFrame(1, [self, text = info.text] {
      auto go = self.lock();
      if (auto* a = go && !go->destroyed() ? go->GetComponent<WarningAlert>() : nullptr)
        a->SetTextSize(a->warningText, text);
    });
    co_await engine::WaitSeconds(info.time);
    if (info.callback) info.callback();
  }
}

void WarningAlert::Hide() {
  ++generation_;
  warningCor.Stop();
  warningCor = {};
  queue.clear();
  gameObject()->SetActive(false);
  warningText->SetText("");
}

void WarningAlert::SetTextSize(engine::ui::Text* targetText, const std::string& contentStr) {
  if (!targetText) return;
  targetText->SetText(contentStr);
  auto* rt = engine::ui::RectTransform::Of(targetText->gameObject());
  float width = targetText->PreferredWidth();
  rt->SetWidth(width);
  if (width <= static_cast<float>(textSizeMinWidth)) return;
  if (width <= static_cast<float>(textSizeMaxWidth)) return;
  rt->SetWidth(static_cast<float>(textSizeMaxWidth));
  rt->SetHeight(std::ceil(targetText->PreferredHeight(static_cast<float>(textSizeMaxWidth))));
}

void WarningAlert::LateUpdate() {
  if (!ground || !warningText) return;
  // As wide as the box and as high as its lines (the box keeps the height a longer toast gave it).
  const engine::Vector2 box = engine::ui::RectTransform::Of(warningText->gameObject())->sizeDelta;
  auto* rt = engine::ui::RectTransform::Of(ground->gameObject());
  const engine::Vector2 want{box.x + 2 * kPadX, std::min(box.y, warningText->PreferredHeight(box.x)) + 2 * kPadY};
  if (rt->sizeDelta.x != want.x || rt->sizeDelta.y != want.y) rt->sizeDelta = want;
  ground->SetEnabled(!warningText->text.empty());
}

bool WarningAlert::IsShown() const { return gameObject() && gameObject()->activeSelf(); }

}  // namespace quorin
