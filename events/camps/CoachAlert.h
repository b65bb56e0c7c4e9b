// CoachAlert: a small dialog that introduces a coach: title, a long description in a scroll
// area, a one-line introduction, the coach's name with a caption, the portrait and a confirm
// button. The caller shows it, then fills it.
//
//   alert->gameObject()->SetActive(true);
//   alert->SetContent("My Coach", desc, nullptr, "I GOT IT! ", intro, name, "/ Coach", url);
//
// Main thread only.
#pragma once

#include <string>

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "foundation/UtilCallbacks.h"

namespace quorin {

class CoachAlert : public engine::Component {
 public:
  static constexpr int kIntroWidth = 291, kNameWidth = 251;
  engine::ui::Text *titleText = nullptr, *descText = nullptr, *oneDescText = nullptr, *coachNameText = nullptr,
                   *coachText = nullptr, *confirmText = nullptr;
  engine::ui::Button* confirmBtn = nullptr;
  engine::ui::Image* headImage = nullptr;
  std::string defaultHeadSp = "Camp/CoachPlaceholder";
  engine::ui::ScrollRect* vertical = nullptr;
  Util::NoneParamFunction success;

  static CoachAlert* Build(engine::GameObject* parent);
  void OnEnable() override;
  // Fills the dialog (it does not show it).
  void SetContent(const std::string& title, const std::string& desc, Util::NoneParamFunction success,
                  const std::string& confirmText, const std::string& oneDesc, const std::string& coachName,
                  const std::string& coachStr, const std::string& CoachAvatar);
  // Hides the dialog, then runs `success` when there is one.
  void ConfirmButtonOnClick();

 private:
  bool wired_ = false;
};

}  // namespace quorin
