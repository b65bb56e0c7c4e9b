#include "foundation/FinishAlert.h"

#include <memory>

#include "foundation/DialogKit.h"
#include "foundation/UtilDelay.h"
#include "foundation/widgets/TextEffects.h"

namespace quorin {

FinishAlert* FinishAlert::Create(engine::GameObject* parent, const std::string& name) {
  using namespace DialogKit;
  // Above the middle of the screen, clear of the rider and the name tag below and of the rider
  // board above, on a dark band.
  auto* panel = MakeRect(parent, name, {0, 220}, {800, 300});
  panel->SetActive(false);
  MakeImage(panel, "band", {0, 0}, {800, 140}, engine::Color{0.06f, 0.07f, 0.1f, 0.8f})->raycastTarget = false;
  // The word set wide, 12 units between its letters, and kept centred.
  MakeText(panel, "finishText", {0, 0}, {800, 120}, "FINISH", 90)->gameObject()->AddComponent<TextSpacing>()->_textSpacing =
      12;
  return panel->AddComponent<FinishAlert>();
}

void FinishAlert::Show(Util::NoneParamFunction callback) {
  gameObject()->SetActive(true);
  std::weak_ptr<engine::GameObject> self = gameObject()->Handle();
  Util::DelayExecuteWithSecond(3.0f, [self, callback = std::move(callback)] {
    if (callback) callback();
    if (auto go = self.lock(); go && !go->destroyed()) go->SetActive(false);
  });
}

bool FinishAlert::IsShown() const { return gameObject() && gameObject()->activeSelf(); }

}  // namespace quorin
