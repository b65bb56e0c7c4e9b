/*
 * Hangs a button with a picture under a parent object and flips the active flag of whatever object
 * a callback returns. The callback is asked again at every click and update, so no pointer to the
 * player is kept, and the picture's colour is derived from the flag itself.
 */
#include "workouts/musicplayer/MusicPlayerIcon.h"

#include "engine/ui/RectTransform.h"
#include "foundation/UtilColor.h"

namespace quorin {

MusicPlayerIcon* MusicPlayerIcon::Attach(engine::GameObject* parent, std::function<engine::GameObject*()> player) {
  auto go = engine::GameObject::Create("MusicBtn", parent);
  auto* rt = go->AddComponent<engine::ui::RectTransform>();
  rt->sizeDelta = {32, 32};
  auto* icon = go->AddComponent<MusicPlayerIcon>();
  icon->musicBtn = go->AddComponent<engine::ui::Button>();
  auto image = engine::GameObject::Create("MusicIcon", go.get());
  image->AddComponent<engine::ui::RectTransform>()->sizeDelta = {24, 24};
  icon->musicIcon = image->AddComponent<engine::ui::Image>();
  icon->musicIcon->sprite = "icon_music";
  icon->player = std::move(player);
  icon->musicBtn->onClick.AddListener([icon] { icon->Toggle(); });
  icon->Paint(false);
  return icon;
}

void MusicPlayerIcon::Toggle() {
  engine::GameObject* go = player ? player() : nullptr;
  if (!go) return;
  go->SetActive(!go->activeSelf());
  // Repaints from the flag as it stands after the change, so the colour need not wait for the next
  // Update.
  Paint(go->activeSelf());
}

void MusicPlayerIcon::Update() {
  engine::GameObject* go = player ? player() : nullptr;
  Paint(go && go->activeSelf());
}

void MusicPlayerIcon::Paint(bool shown) {
  if (musicIcon) musicIcon->color = Util::GetColorFromString(shown ? kShownColor : kHiddenColor);
}

}  // namespace quorin
