#include "foundation/ScrollAlert.h"

#include "engine/Log.h"
#include "foundation/DialogKit.h"

namespace quorin {

ScrollAlert* ScrollAlert::Create(engine::GameObject* parent, const std::string& name) {
  using namespace DialogKit;
  auto* panel = MakeRect(parent, name, {0, 250}, {700, 50});
  panel->SetActive(false);
  auto* a = panel->AddComponent<ScrollAlert>();
  a->desText = MakeText(panel, "desText", {0, 0}, {680, 50}, "", 20);
  return a;
}

void ScrollAlert::ShowWithText(const std::string& str, float duration) {
  engine::Log::Info("[UI] ScrollAlert ", str, " ", duration);
  gameObject()->SetActive(true);
  desText->SetText(str);
  showRoutine.Stop();
  showRoutine = StartCoroutine([](ScrollAlert* self, float wait) -> engine::Task<void> {
    co_await engine::WaitSeconds(wait);
    self->showRoutine = {};
    self->gameObject()->SetActive(false);
  }(this, duration));
}

bool ScrollAlert::IsShown() const { return gameObject() && gameObject()->activeSelf(); }

}  // namespace quorin
