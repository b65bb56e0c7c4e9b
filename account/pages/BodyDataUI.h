// The body data page (UIPageType::BodyData): names, height, weight, FTP (the spinning ability on
// a spinning bike or rower) and the heart-rate reference (MHR or LTHR) with its value; the
// birth date is shown, not edited. Ends of editing clamp each value to its bounds; the height
// asks first, since the server allows only a few height changes a year. Saving sends the
// changed attributes through the profile update; a refusal puts the stored values back.
//
//   UIManager::instance->ShowPage(UIPageType::BodyData);
//   page->weightInput->SetText("71.25"); page->weightInput->EndEdit();   // shows "71.3"
//   page->applayBtn->Click();
//
// Main thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "foundation/widgets/InputWidgets.h"
#include "shell/MessageHub.h"
#include "settings/SettingInterface.h"

namespace quorin {

class InputBrithDialogUI;

class BodyDataUI : public engine::Component, public SettingInterface {
 public:
  static BodyDataUI* Build(engine::GameObject* parent);

  engine::ui::Button* backBtn = nullptr;
  engine::ui::Button* applayBtn = nullptr;
  engine::ui::InputField *firstNameInput = nullptr, *lastNameInput = nullptr;
  engine::ui::Button* inputBrithBtn = nullptr;
  engine::ui::Text* inputBrithBtnText = nullptr;
  // The birthday dialog; its button is disabled on this page, so the rider does not reach it.
  InputBrithDialogUI* inputBrithDialog = nullptr;
  engine::ui::InputField *heightInput = nullptr, *weightInput = nullptr, *ftpInput = nullptr;
  engine::ui::Text* ftpText = nullptr;
  HorizontalSelect* heartRateTypeSelect = nullptr;
  engine::ui::InputField* heartRateInput = nullptr;
  std::vector<std::string> heartRateType;
  SubscriptionToken settingsToken;

  // The spinning-ability panel (its page: 0 the input tip with `confirm`, 1 the test warning
  // without); unset, the FTP input keeps the clamped value.
  struct Hooks {
    std::function<void(int page, std::function<void(const std::string& ability)> confirm,
                       const std::string& current)>
        showSportsAbility;
  };
  static inline Hooks hooks;

  // The save body (keys in the server's order) of what the inputs show.
  std::string SaveBody() const;
  // Asks to save unsaved changes, then runs `continuation` (nothing runs while input is
  // incomplete).
  void CheckDataChanged(std::function<void()> continuation);
  void InitUI();
  // Refreshes the FTP input only.
  void UpdateUI();

  void SaveSettings(std::function<void()> continuation) override;
  bool IsAnythingChanged() override;
  bool IsCorrectInput() override;
  void RecoveryData() override { InitUI(); }

  void Awake() override;
  void OnEnable() override;
  void Update() override;
  void OnDestroy() override;

  // Whether the rider's machine is a bicycle (no bridge: a bicycle).
  static bool Bicycle();

 private:
  std::string FtpShown() const;
  void FillSelector();
  void OnHeightEnd(const std::string& text);
  void OnWeightEnd(const std::string& text);
  void OnFtpEnd(const std::string& text);
  void OnHeartRateEnd(const std::string& text);
  void Leave();
  bool subscribed_ = false;
};

}  // namespace quorin
