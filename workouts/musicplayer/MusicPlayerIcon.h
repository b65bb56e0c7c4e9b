// MusicPlayerIcon: the music button that opens and closes the rider's own music player on
// the ride display; its icon is lit ("#C0FF35") while the player is shown and white
// ("#FFFFFF") otherwise, however the player was closed.
//
//   auto* icon = MusicPlayerIcon::Attach(nearbyPanel, [] { return display->musicPlayerUI; });
//   icon->musicBtn->Click();      // the player shows, the icon lights up
//
// Main thread only.
#pragma once

#include <functional>

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

namespace quorin {

class MusicPlayerIcon : public engine::Component {
 public:
  static constexpr const char* kShownColor = "#C0FF35";
  static constexpr const char* kHiddenColor = "#FFFFFF";

  engine::ui::Button* musicBtn = nullptr;
  engine::ui::Image* musicIcon = nullptr;
  // The player's object (none, or nullptr: the button does nothing).
  std::function<engine::GameObject*()> player;

  // A music button in a new child "MusicBtn" of `parent`, toggling `player`.
  static MusicPlayerIcon* Attach(engine::GameObject* parent, std::function<engine::GameObject*()> player);
  // Shows the player when it is hidden, hides it when it is shown.
  void Toggle();
  void Update() override;

 private:
  void Paint(bool shown);
};

}  // namespace quorin
