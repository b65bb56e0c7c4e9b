// The large confirm dialog with an extra back button; no queue. Requests made while the ride
// loading scene is up are shown once it has gone.
//
//   auto* large = LargeInfoConfirmAlert::Create(canvas);
//   int id = large->ShowWithText("Tips", text, [] { Go(); }, [] { Stay(); }, "YES", "NO",
//                                ConfirmAlertType::Double, 20, [] { Back(); });
//
// Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "foundation/ConfirmAlertType.h"
#include "foundation/UtilCallbacks.h"

namespace quorin {

class LargeInfoConfirmAlert : public engine::Component {
 public:
  // Builds the dialog's page template (hidden) under `parent`.
  static LargeInfoConfirmAlert* Create(engine::GameObject* parent, const std::string& name = "LargeInfoConfirmAlert");

  engine::ui::Button* backBtn = nullptr;
  engine::ui::Text* titleText = nullptr;
  engine::ui::Text* contentText = nullptr;
  engine::ui::Button* cancelBtn = nullptr;
  engine::ui::Button* confirmBtn = nullptr;
  engine::ui::Text* confirmText = nullptr;
  engine::ui::Text* cancelText = nullptr;
  Util::NoneParamFunction success, fail, back;
  int32_t dialogID = 0;

  // Shows the request at once and returns its id (wrapping at 25535), or defers it while the
  // loading scene is up (replayed with font 20 and no back callback) and returns 0. The cancel
  // button shows only for Double with a `fail` callback.
  int32_t ShowWithText(const std::string& title = "Tips", const std::string& content = "",
                       Util::NoneParamFunction success = {}, Util::NoneParamFunction fail = {},
                       const std::string& confirmText = "YES", const std::string& cancelText = "NO",
                       ConfirmAlertType type = ConfirmAlertType::Double, int32_t titleTextFont = 20,
                       Util::NoneParamFunction back = {});
  // Hides the dialog when `id` is the shown request's id.
  void Close(int32_t id);
  std::string GetI18NText(const std::string& normalText, const std::string& showText) const;
  void ConfirmButtonOnClick();
  void CancelButtonOnClick();
  void BackButtonOnClick();
  bool IsShown() const;
};

}  // namespace quorin
