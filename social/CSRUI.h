// The ride satisfaction survey dialog: a prompt (satisfied or not) that closes itself after a
// 10 s countdown in real time, the unsatisfied view with the server's options two to a row and
// a free-text field, and the success view. Each answer is sent at once; a failed send keeps
// the record on the device for the home page to send later.
//
//   CSRUI::Create(canvas);
//   CSRUI::instance->Show();          // only while the survey is on and not rowing
//   CSRUI::instance->satisfiedBtns[0]->Click();
//
// Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Task.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"

namespace quorin {

class CSRSurveyItem : public engine::Component {
 public:
  engine::ui::Button *leftBtn = nullptr, *rightBtn = nullptr;
  engine::ui::Text *leftText = nullptr, *rightText = nullptr;
  bool leftOn = false, rightOn = false;
  std::function<void(CSRSurveyItem*)> changed;

  static CSRSurveyItem* Build(engine::GameObject* parent);
  void SetContent(const std::string& left, const std::string* right);
  void ApplyLook();
  void OnDisable() override;
};

class CSRUI : public engine::Component {
 public:
  static CSRUI* instance;
  // The sport is rowing (default: the device bridge's mode) / the answer is sent (default: the
  // session's survey call).
  static inline std::function<bool()> isRowing;
  static inline std::function<void(std::function<void()> ok, std::function<void()> fail)> send;

  engine::GameObject *promptView = nullptr, *buttonPanel = nullptr, *topRight = nullptr, *unsatisfiedView = nullptr,
                     *optionList = nullptr;
  engine::ui::Image* successImg = nullptr;
  engine::ui::Text *topTitle = nullptr, *bottomTitle = nullptr, *countdownText = nullptr, *submitText = nullptr;
  engine::ui::Button *satisfiedBtns[2] = {}, *unsatisfiedBtns[2] = {}, *closeBtn = nullptr, *closeBtn2 = nullptr,
                     *submitBtn = nullptr;
  engine::ui::InputField* input = nullptr;
  std::vector<std::string> chosen;
  bool optionChosen = false, textTyped = false, submitUsable = false;
  int sends = 0;  // answers handed to the server (either outcome)
  std::string satisfiedSprites[2] = {"img_csr_good", "img_csr_good_on"}, unsatisfiedSprites[2] = {"img_csr_bad", "img_csr_bad_on"};

  static CSRUI* Create(engine::GameObject* parent);
  void OnDestroy() override;
  void Show();
  void Hide();
  void SwitchUI(int view);
  void SaveAndSendUserSubmitInfo();
  void RefreshSubmit();
  std::vector<CSRSurveyItem*> Rows() const;

 private:
  void Build();
  engine::Task<void> Countdown(int run);
  engine::Task<void> CloseAfterSuccess(int run);
  int countdownRun_ = 0;
};

}  // namespace quorin
