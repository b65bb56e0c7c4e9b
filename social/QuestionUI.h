// The exercise-ability questionnaire of the spinning bike: a health confirmation, then the
// server's questions one at a time with lettered options, the answers sent for scoring, and
// the ability value the server computes, stored as the rider's spinning ability on confirm.
//
//   QuestionUI::instance->Open();
//   QuestionUI::instance->noneAppliesBtn->Click();
//
// Main thread only.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "shell/ManagerSlots.h"

namespace quorin {

struct Question {
  std::string title;
  std::vector<std::string> optionList;
};

class QuestionMan : public RootManager {
 public:
  static constexpr int kSlot = 30;
  static QuestionMan* Instance();
  static void Install();
  std::vector<Question> questionList;
  // Replaces the questions by the array's (non-objects and non-text options are skipped).
  void ParseQuestion(const nlohmann::json& data);
};

class AnswerItem : public engine::Component {
 public:
  static inline const char* kPrefixes[8] = {"A. ", "B. ", "C. ", "D. ", "E. ", "F. ", "G. ", "H. "};
  engine::ui::Text* text = nullptr;
  engine::ui::Button* button = nullptr;
  engine::GameObject *outline = nullptr, *check = nullptr;
  bool isSelected = false;
  static AnswerItem* Build(engine::GameObject* parent, int k, const std::string& option);
  void Update() override;
};

class QuestionUI : public engine::Component {
 public:
  static QuestionUI* instance;
  static inline AnswerItem* selectedItem = nullptr;

  int questionNum = 0, selectQuestionNum = 0;
  std::vector<int> answerList;
  engine::GameObject *healthView = nullptr, *questionView = nullptr, *scoreView = nullptr, *optionList = nullptr;
  engine::ui::Text *headingText = nullptr, *questionText = nullptr, *valueText = nullptr;
  engine::ui::Button *nextBtn = nullptr, *closeBtn = nullptr, *confirmBtn = nullptr, *restartBtn = nullptr,
                     *conditionAppliesBtn = nullptr, *noneAppliesBtn = nullptr;
  int scoreValue = 0;

  static QuestionUI* Create(engine::GameObject* parent);
  void OnDestroy() override;
  // Shows the page at the health confirmation.
  void Open();
  void OnEnable() override;
  void Update() override;
  void StartTest();
  void GetQuestionList();
  void Init();
  void SetContent(int i);
  void EnterNextQuestion(int answer);
  void GetQuestionScore();
  std::vector<AnswerItem*> Options() const;

 private:
  void Build();
};

}  // namespace quorin
