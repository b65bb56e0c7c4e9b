/*
 * Shows the notice by activating its own object and hides it again from the confirm button's
 * listener, attached in Awake.
 */
#include "ride/hud/LimitUI.h"

#include "engine/ui/Button.h"

namespace quorin {

void LimitUI::Awake() {
  if (!confirmButton)
    confirmButton = engine::GameObject::Create("ConfirmButton", gameObject())->AddComponent<engine::ui::Button>();
  confirmButton->onClick.AddListener([this] { gameObject()->SetActive(false); });
}

void LimitUI::Show() { gameObject()->SetActive(true); }

}  // namespace quorin
