// The full-height confirm dialog for long texts: a scrolling body, a two-button row and a
// separate single-button row; no id, no queue, no deferral.
//
//   auto* max = MaxConfirmAlert::Create(canvas);
//   max->ShowAlert("Tips", terms, [] { Accept(); }, {}, "YES", "NO", ConfirmAlertType::Single, 20, 190, true);
//
// Main thread only.
#pragma once

#include <string>

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "foundation/ConfirmAlertType.h"
#include "foundation/UtilCallbacks.h"

namespace quorin {

class MaxConfirmAlert : public engine::Component {
 public:
  // Builds the dialog's page template (hidden) under `parent`.
  static MaxConfirmAlert* Create(engine::GameObject* parent, const std::string& name = "MaxConfirmAlert");

  engine::ui::Text* titleText = nullptr;
  engine::ui::Text* contentText = nullptr;
  engine::ui::Button* closeBtn = nullptr;
  engine::ui::Button* confirmBtn = nullptr;
  engine::ui::Button* cancleBtn = nullptr;
  engine::ui::Text* confirmText = nullptr;
  engine::ui::Text* cancleText = nullptr;
  engine::GameObject* singleObj = nullptr;
  engine::ui::Text* singleConfirmText = nullptr;
  engine::ui::Button* singleConfirmBtn = nullptr;
  engine::GameObject* doubleObj = nullptr;
  engine::ui::RectTransform* bottom = nullptr;
  Util::NoneParamFunction success, fail;

  // Shows the dialog scrolled to the top. The two-button row's confirm button shows only for
  // Double with a `success`; the close button only for Single; `showSing` picks the
  // single-button row; the button area takes `bottomHeight`.
  void ShowAlert(const std::string& title = "Tips", const std::string& content = "", Util::NoneParamFunction success = {},
                 Util::NoneParamFunction fail = {}, const std::string& confirmText = "YES",
                 const std::string& cancelText = "NO", ConfirmAlertType type = ConfirmAlertType::Double,
                 int titleTextFont = 20, float bottomHeight = 210, bool showSing = false);
  void ConfirmButtonOnClick();
  void CancleButtonOnClick();
  void CloseButtonOnClick();
  bool IsShown() const;
};

}  // namespace quorin
