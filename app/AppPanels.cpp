/*
 * Attaches the HudPanels component to the object it is given.
 */
#include "app/AppPanels.h"

#include "engine/GameObject.h"
#include "ride/hud/panels/HudPanels.h"

namespace quorin::app {

void InstallRidePanels(engine::GameObject* holder) {
  // A null holder or a repeated call adds nothing.
  if (holder && !holder->GetComponent<HudPanels>()) holder->AddComponent<HudPanels>();
}

}  // namespace quorin::app
