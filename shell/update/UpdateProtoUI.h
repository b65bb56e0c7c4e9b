// The privacy consent page of the login page: the first-launch or the changed-policy panel with
// the global or the China server's documents, in the chosen language. Agreeing stores the
// accepted policy version and marks the root's consent; refusing stores the refusal and quits.
//
//   auto* page = UpdateProtoUI::Create(loginPage);
//   page->onAgreed = [] { GameController::manager->CheckInitAPM(); };
//   page->ShowPage();
//
// Keys: "firstLaunch" ("1" agreed, "0" first-launch refused), "lastProtoVersion".
// Main thread only.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace quorin {

class UpdateProtoUI : public engine::Component {
 public:
  // Opens an address in the system browser (the shell's link service installs it).
  static inline std::function<void(const std::string&)> openUrl;
  // True while "firstLaunch" holds "0" (its default).
  static bool FirstLaunch();

  engine::ui::Button* refuseBtn = nullptr;
  engine::ui::Button* agreeBtn = nullptr;
  // The two buttons' captions, in the shown panel's language.
  engine::ui::Text* refuseText = nullptr;
  engine::ui::Text* agreeText = nullptr;
  engine::GameObject* enStartPanel = nullptr;
  engine::GameObject* cnStartPanel = nullptr;
  engine::GameObject* enUpdatePanel = nullptr;
  engine::GameObject* cnUpdatePanel = nullptr;
  engine::ui::Button* privacyPolicyStartEnBtn = nullptr;
  engine::ui::Button* privacyPolicyStartCnBtn = nullptr;
  engine::ui::Button* privacyPolicyUpdateEnBtn = nullptr;
  engine::ui::Button* privacyPolicyUpdateCnBtn = nullptr;
  engine::ui::Button* termServiceStartEnBtn = nullptr;
  engine::ui::Button* termServiceStartCnBtn = nullptr;
  bool bUpdate = false;
  // Runs after an agreement has been stored and the page hidden.
  std::function<void()> onAgreed;

  // Builds the page (hidden) with its panels and buttons connected.
  static UpdateProtoUI* Create(engine::GameObject* parent);
  // Shows the page with the panel for the server and the launch state.
  void ShowPage();
  void Hide();
  bool IsShown() const;
  void Agree();
  void Refuse();

 private:
  // The panels' titles and links with their words, set as the page shows.
  using Words = std::function<std::string()>;
  std::vector<std::pair<engine::ui::Text*, Words>> captions_;
};

}  // namespace quorin
