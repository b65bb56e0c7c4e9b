// The sports-ability dialog: a warning that the rider has no spinning ability score yet (its
// button leads to the ability questionnaire) and the score input (30..180) of the body-data
// page; and the confirm button of the training-stress explanation panel.
//
//   SportsAbilityUI::Ensure()->Show(SportsAbilityUI::SportsInputTip, [&] { field = dlg->GetAbility(); });
//
// One dialog on the root object. Main thread only.
#pragma once

#include <functional>
#include <string>

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "foundation/UtilCallbacks.h"

namespace quorin {

class SportsAbilityUI : public engine::Component {
 public:
  enum SportsAbilityPageType : int { SportsTestWarn = 0, SportsInputTip = 1 };

  static SportsAbilityUI* instance;
  // Opens the ability questionnaire (the social pages install it; absent: logged).
  static inline std::function<void()> showQuestionUI;

  engine::GameObject* sportsTestWarn = nullptr;
  engine::ui::Button* testWarnButton = nullptr;
  engine::GameObject* sportsInputTip = nullptr;
  engine::ui::InputField* sportsAbilityInput = nullptr;
  engine::ui::Button *inputCancelBtn = nullptr, *inputConfirmBtn = nullptr;
  Util::NoneParamFunction confirmCallback;

  // The dialog on the root object (made the first time); null without a root.
  static SportsAbilityUI* Ensure();
  static SportsAbilityUI* Build(engine::GameObject* parent);

  void Show(int type, Util::NoneParamFunction confirm);
  void Hide();
  bool IsShown() const;
  // Puts the bounded score of `text` into the input.
  void SetAbility(const std::string& text);
  std::string GetAbility() const;
  // "30".."180" for a whole number (bounded); "" for any other text, which clears the field.
  static std::string GetClampAbilityString(const std::string& text);

  void Update() override;
  void OnDestroy() override;

 private:
  void ToQuestionnaire();
};

class TSSDataAlert : public engine::Component {
 public:
  engine::ui::Button* confirmBtn = nullptr;
  // The explanation panel on the root (`GameController.tssDescriptionGo`, made the first time).
  static TSSDataAlert* Ensure();
};

}  // namespace quorin
