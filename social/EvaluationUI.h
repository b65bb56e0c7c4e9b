// The evaluation screens over the working evaluation: the page with one card per dimension
// (stars, satisfied or not, a graded scale), reason chips under the cards, a remark and the
// submit button, and its read-only result state; the short result alert; the invitation card
// of the finish page that asks the first question; and the stored-ride evaluation button.
//
//   EvaluationUI::instance->gameObject()->SetActive(true);  EvaluationUI::instance->Show(1, false);
//   invite->SetContent(0, em->dimensions[0], false);
//   btn->Show(recordKey, evaluation);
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
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "shell/MessageHub.h"
#include "social/EvaluationManager.h"

namespace quorin {

struct EvaluationSelectPos : HubMessage {
  int index = 0, pos = 0;
};
struct SelectComment : HubMessage {
  int commentId = 0;
};

// The answer key of position p in a dimension of `type` ("" for an unknown type).
std::string EvaluationKey(int type, int p);
// The chosen position c of `dimension` for a row of `count` toggles, or -1 with no answer.
int EvaluationChosenPos(const Dimension& dimension, int count);
// A reason chip's preferred width: 16 units a character plus 12.
float ChipWidth(const std::string& comment);

// The toggles of one dimension kind, shared by the page card and the invitation card.
struct EvaluationToggles {
  engine::GameObject *scoreGroup = nullptr, *satisfiedGroup = nullptr, *sensorGroup = nullptr;
  std::vector<engine::ui::Toggle*> stars, satisfied, sensors;
  engine::ui::ToggleGroup *satisfiedToggles = nullptr, *sensorToggles = nullptr;
  std::string starSprites[2] = {"img_star_empty", "img_star_full"};

  void Build(engine::GameObject* parent, int starCount = 5, int sensorCount = 5);
  void Reset(int type);
  // Fills stars 0..p and empties the others.
  void FillStars(int p);
};

class EvaluationDimensionItem : public engine::Component {
 public:
  int index = 0;
  bool showResult = false;
  Dimension item;
  engine::ui::Text* questionText = nullptr;
  EvaluationToggles toggles;
  engine::GameObject *satisfiedResult = nullptr, *sensorResult = nullptr;
  engine::ui::Image* satisfiedResultImg = nullptr;
  engine::ui::Text *satisfiedResultText = nullptr, *sensorResultText = nullptr;
  std::string satisfiedSprites[2] = {"img_good", "img_bad"};

  static EvaluationDimensionItem* Build(engine::GameObject* parent);
  void SetContent(int index, const Dimension& dimension, bool showResult);
  void ClickPositonInDimension(int type, int p);
};

class EvaluationRemarkItem : public engine::Component {
 public:
  Comment comment;
  int dimensionIndex = 0;
  bool showResult = false;
  engine::ui::Text* text = nullptr;
  engine::ui::Image* marker = nullptr;
  engine::ui::Button* button = nullptr;
  float preferredWidth = 0;
  engine::Color textColors[2], markerColors[2];

  static EvaluationRemarkItem* Build(engine::GameObject* parent);
  void SetContent(const Comment& c, int dimension, bool result);
  void Refresh();
};

class EvaluationAlert : public engine::Component {
 public:
  engine::ui::Text* text = nullptr;
  engine::ui::Image* image = nullptr;
  std::string sprites[2] = {"img_eval_fail", "img_eval_ok"};
  static EvaluationAlert* Build(engine::GameObject* parent);
  engine::Task<bool> ShowMessage(bool isSuccess);
  void Hide();

 private:
  int showing_ = 0;
};

class EvaluationUI : public engine::Component {
 public:
  static EvaluationUI* instance;
  // The network is reachable (default: yes).
  static inline std::function<bool()> networkReachable;

  bool showEvaluationResult = false;
  engine::ui::Button *backBtn = nullptr, *submitBtn = nullptr;
  engine::ui::Text *submitText = nullptr, *remarkTitle = nullptr, *resultRemarkText = nullptr;
  engine::ui::Image* submitImg = nullptr;
  engine::GameObject *titleGroup = nullptr, *successGroup = nullptr, *reasonArea = nullptr, *dimensionList = nullptr,
                     *separator = nullptr, *inputArea = nullptr, *resultRemark = nullptr;
  engine::ui::InputField* remarkInput = nullptr;
  EvaluationAlert* alert = nullptr;
  std::string submitSprites[2] = {"img_submit_off", "img_submit_on"};
  engine::Color submitBg[2], submitFg[2];
  float contentSpacing = 10, inputHeight = 96, reasonHeight = 0;
  bool submitReady = false;
  int submits = 0;  // submits finished (either way)

  static EvaluationUI* Build(engine::GameObject* parent);
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  void Show(int from, bool result);
  void EvaluationResultShow();
  void Dismiss();
  void PageShow(bool result);
  void DimensionShow(bool result);
  void RemarkShow(bool result);
  void RefreshSubmitButton();
  void OnSubmit();
  engine::Task<void> Submit();
  std::vector<EvaluationDimensionItem*> Cards() const;
  std::vector<EvaluationRemarkItem*> Chips() const;

 private:
  void Subscribe();
  SubscriptionToken selectToken_, commentToken_;
  bool built_ = false;
};

class EvaluationInvite : public engine::Component {
 public:
  int index = 0;
  Dimension item;
  engine::ui::Text* questionText = nullptr;
  EvaluationToggles toggles;
  engine::GameObject *normalContainer = nullptr, *sensorContainer = nullptr;
  engine::ui::Button* closeBtn = nullptr;
  float width = 292;

  static EvaluationInvite* Build(engine::GameObject* card);
  void SetContent(int index, const Dimension& dimension, bool resize);
  void ClickPositonInDimension(int type, int p);
};

class EvaluationBtn : public engine::Component {
 public:
  engine::ui::Button* button = nullptr;
  engine::ui::Text* text = nullptr;
  bool ShowEvaluation = false, evaluationSuccess = false;
  bool isShow() const { return ShowEvaluation; }

  static EvaluationBtn* Build(engine::GameObject* parent);
  void Start() override;
  void OnDestroy() override;
  // `isShowFlag`: the record's evaluation switch (is_show) when it has one.
  void Show(const std::string& key, std::optional<int> isShowFlag);
  engine::Task<void> EvaluationShow(int sportType, std::string key);

 private:
  SubscriptionToken token_;
};

}  // namespace quorin
