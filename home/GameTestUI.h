// The questionnaire after the first riding class (page 0 of the guide result page): a
// difficulty and a tag are chosen (two groups of choices); the answers go to the server, whose
// recommended classes the guide result page then shows (its page 1). A failed submission asks
// the rider to submit again or to give up (back to the home page).
//
//   page->toggles1[0]->Click();  page->toggles2[2]->Click();  page->commitBtn->Click();
//
// Main thread only.
#pragma once

#include <functional>
#include <vector>

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"

namespace quorin {

class GameTestUI : public engine::Component {
 public:
  // GameGuideResultUI.Show(page) of the guide result page; default: logged.
  static inline std::function<void(int page)> showGuideResult;

  std::vector<engine::ui::Toggle*> toggles1, toggles2;
  engine::ui::ToggleGroup *tg1 = nullptr, *tg2 = nullptr;
  engine::ui::Button* commitBtn = nullptr;
  int difficultIndex = 0, effectIndex = 0;
  int type = 0;
  int submissions = 0;
  bool shownRecommendations = false;

  void Awake() override;
  void Start() override;
  void Update() override;
  // Sends the answers (and the click report).
  void Submit();
};

}  // namespace quorin
