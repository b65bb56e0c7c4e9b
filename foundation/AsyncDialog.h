// A two-button dialog that an asynchronous flow awaits: set the texts, pick the buttons and
// whether a click closes it, then await Show for the button clicked. It translates nothing.
//
//   auto result = co_await dialog->SetContent(title, text, I18N::GetText("OK"), quit)
//                                ->HideConfirm()->SetCloseOnClick(false)->Show();
//   if (result == AsyncDialog::DialogResult::CancelClicked) Quit();
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/GameObject.h"
#include "engine/Task.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace quorin {

class AsyncDialog : public engine::Component {
 public:
  enum class DialogResult : int32_t { ConfirmClicked = 0, CancelClicked = 1, None = 2 };

  // Builds the dialog's page template (hidden) under `parent`.
  static AsyncDialog* Create(engine::GameObject* parent, const std::string& name = "AsyncDialog");

  engine::ui::Text* titleText = nullptr;
  engine::ui::Text* contentText = nullptr;
  engine::ui::Text* confirmText = nullptr;
  engine::ui::Button* confirmBtn = nullptr;
  engine::ui::Text* cancelText = nullptr;
  engine::ui::Button* cancelBtn = nullptr;
  bool closeWhenClickBtn = true;

  // Sets the four texts and shows both buttons.
  AsyncDialog* SetContent(const std::string& title, const std::string& content, const std::string& confirmTextStr,
                          const std::string& cancelTextStr);
  AsyncDialog* SetCloseOnClick(bool s);
  AsyncDialog* HideConfirm();
  AsyncDialog* HideCancel();
  // Shows the dialog, rebinds both buttons (every earlier listener is removed) and completes
  // with the button clicked, hiding the dialog first when close-on-click is set. A later Show,
  // or the dialog's destruction, completes a waiting one with None.
  engine::Task<DialogResult> Show();
  void Hide();
  bool IsShown() const;

  void OnDestroy() override;

 private:
  struct Answer {
    DialogResult result = DialogResult::None;
    bool superseded = false;
  };
  std::shared_ptr<Answer> answer_;
};

}  // namespace quorin
