// The avatar page: the catalogue as rows (owned first, the defaults on top, then the locked
// ones), a header with the avatar in focus, and one of three states for it: in use, owned with
// a save button, or locked with its unlock condition. Saving wears the avatar, stores it under
// "QRNavatar" and completes the new-rider guide's avatar task; an unsaved choice is dropped
// when the page hides.
//
//   UIManager::instance->ShowPage(UIPageType::Avatar);
//
// Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "foundation/widgets/ChoiceItems.h"

namespace quorin {

class AvatarUI : public engine::Component {
 public:
  static constexpr const char* kSelectedFrame = "Avatar/Selected";
  // The server calls (default: the session's avatar requests).
  struct Hooks {
    std::function<void(std::function<void()> parsed)> requestList;
    std::function<void(const std::string& aid, const std::string& type, std::function<void()> success)> change;
    // The guide's avatar task was reported done (the app refreshes an open challenge page).
    std::function<void()> challengeTaskReported;
  };
  static inline Hooks hooks;

  engine::ui::Button* backHomeBtn = nullptr;
  engine::ui::ScrollRect* scroll = nullptr;
  engine::GameObject* content = nullptr;
  engine::ui::Image* curAvatarIamge = nullptr;
  engine::ui::Text* curAvatarName = nullptr;
  engine::ui::Button* saveBtn = nullptr;
  engine::ui::Text* usingText = nullptr;
  engine::GameObject* usingPlate = nullptr;  // the plate under "In use"
  engine::ui::Text* introduceText = nullptr;
  MultipleChoiceItemManager avatarItemManager;
  // The rows in shown order, with the catalogue id of each.
  std::vector<MultipleChoiceItem*> rows;

  static AvatarUI* Build(engine::GameObject* parent);

  void OnEnable() override;
  void OnDisable() override;

  // Rebuilds the rows from the catalogue.
  void BuildRows();
  // The row of `aid`, or nullptr.
  MultipleChoiceItem* RowOf(const std::string& aid) const;
  // The row action after the choice widget picked `row`.
  void OnRowChosen(MultipleChoiceItem* row);
  void OnSave();
  void OnBack();

 private:
  void ShowState(bool save, bool inUse, bool condition);
  void ShowHeader(const std::string& aid);
};

}  // namespace quorin
