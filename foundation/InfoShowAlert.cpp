/*
 * Builds a hidden two-line panel that Show refills and reveals, with one countdown, held in
 * warningCor, that hides it and then runs the callback.
 */
#include "foundation/InfoShowAlert.h"

#include "foundation/DialogKit.h"

namespace quorin {

InfoShowAlert* InfoShowAlert::Create(engine::GameObject* parent, const std::string& name) {
  using namespace DialogKit;
  auto* panel = MakeRect(parent, name, {0, 200}, {800, 200});
  panel->SetActive(false);
  auto* a = panel->AddComponent<InfoShowAlert>();
  a->warningText = MakeText(panel, "warningText", {0, 30}, {800, 90}, "", 70);
  a->showText = MakeText(panel, "showText", {0, -60}, {800, 40}, "", 24);
  return a;
}

void InfoShowAlert::Show(const std::string& text, float time, const std::string& _showText,
                         Util::NoneParamFunction _callback, int fontSize) {
  showText->SetText(_showText);
  engine::SetActiveFast(showText->gameObject(), !_showText.empty());
  gameObject()->SetActive(true);
  warningText->SetText(text);
  warningText->fontSize = fontSize;
  warningCor.Stop();
  // The values go in as parameters because a coroutine keeps its own copies of those, while
  // captures would vanish with the temporary lambda.
  warningCor = StartCoroutine([](InfoShowAlert* self, float wait, Util::NoneParamFunction cb) -> engine::Task<void> {
    co_await engine::WaitSeconds(wait);
    self->warningCor = {};
    self->gameObject()->SetActive(false);
    // Runs last, so a callback that calls Show again does not have its new notice hidden.
    if (cb) cb();
  }(this, time, std::move(_callback)));
}

bool InfoShowAlert::IsShown() const { return gameObject() && gameObject()->activeSelf(); }

}  // namespace quorin
