/*
 * Builds a hidden tip banner whose curType remembers the priority on screen: ShowWithText raises
 * or keeps it, and the timer and Hide set it back to None.
 */
#include "foundation/ShowTipUI.h"

#include "foundation/DialogKit.h"

namespace quorin {

ShowTipUI* ShowTipUI::Create(engine::GameObject* parent, const std::string& name) {
  using namespace DialogKit;
  auto* panel = MakeRect(parent, name, {0, 300}, {600, 60});
  panel->SetActive(false);
  auto* t = panel->AddComponent<ShowTipUI>();
  t->redBg = MakeImage(panel, "redBg", {0, 0}, {600, 60}, {0.9f, 0.2f, 0.2f, 0.8f})->gameObject();
  t->topText = MakeText(panel, "topText", {0, 40}, {600, 24}, "", 16);
  t->showText = MakeText(panel, "showText", {0, 0}, {580, 50}, "", 20);
  return t;
}

void ShowTipUI::ShowWithText(const std::string& text, float time, TipType type) {
  // Equal priority passes, so a tip can replace another of its own kind and restart the timer.
  if (static_cast<int>(type) < static_cast<int>(curType)) return;
  showText->SetText(text);
  gameObject()->SetActive(true);
  curType = type;
  engine::SetActiveFast(redBg, curType == TipType::First);
  showText->fontSize = curType == TipType::First ? 16 : 20;
  // Stops the earlier countdown, which would cut the new tip short.
  warningCor.Stop();
  warningCor = StartCoroutine([](ShowTipUI* self, float wait) -> engine::Task<void> {
    co_await engine::WaitSeconds(wait);
    self->warningCor = {};
    self->gameObject()->SetActive(false);
    // Without this the expired tip would go on blocking those of lower priority.
    self->curType = TipType::None;
  }(this, time));
}

void ShowTipUI::Hide(TipType type) {
  if (type != curType) return;
  gameObject()->SetActive(false);
  curType = TipType::None;
}

bool ShowTipUI::IsShown() const { return gameObject() && gameObject()->activeSelf(); }

}  // namespace quorin
