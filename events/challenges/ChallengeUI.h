// The challenge page (page 12): the page shell with its three panels, the list panel with one
// card per challenge, and the cards. Opening a card (or a challenge named by `SelectedCid`)
// shows the task pages above the list (ChallengeTaskListPanel).
//
//   UIManager::instance->ShowPage(UIPageType::Challenge);          // the list loads and fills
//   ChallengeUI::instance->SelectedCid = 12;                        // opens 12 once listed
//   ChallengeUI::instance->challengeListPanel->Cards()[1]->itemButton->Click();
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "events/challenges/ChallengeManager.h"

namespace quorin {

class ChallengeTaskListPanel;
class ChallengeRewardPanel;

// One challenge card.
class ChallengeListItem : public engine::Component {
 public:
  engine::ui::Button* itemButton = nullptr;
  engine::ui::Image* bgImage = nullptr;
  engine::GameObject* goingObj = nullptr;
  engine::ui::Text* titleText = nullptr;
  engine::GameObject *bottomBarObj = nullptr, *bottomBarStarGo = nullptr, *bottomBarEquipGo = nullptr,
                     *bottomBarHeaderGo = nullptr;
  engine::ui::Text *bottomBarStarText = nullptr, *bottomBarEquipText = nullptr, *bottomBarHeaderText = nullptr;
  engine::GameObject* unlockObj = nullptr;
  engine::ui::Text* unlockText = nullptr;
  ChallengeItemBean _bean;

  static ChallengeListItem* Build(engine::GameObject* parent);
  // Fills the card; taps on a locked card (status 0) are ignored.
  void SetContent(const ChallengeItemBean& bean, std::function<void(const ChallengeItemBean&)> clickAction);
};

// The list of challenges.
class ChallengeListPanel : public engine::Component {
 public:
  engine::ui::Button* backButton = nullptr;
  engine::GameObject* itemParent = nullptr;
  std::function<void()> OnJumpTaskPage;
  std::vector<ChallengeListItem*> challengeListItems;

  static ChallengeListPanel* Build(engine::GameObject* parent);
  void OnEnable() override;
  void OnDisable() override;

  // Empties the store and the cards, asks for the list again and rebuilds the cards.
  void OnRefreshList();
  // Shows the spinning-bike competition `id` on its own page.
  static void OpenCompetition(int32_t id);
  // Asks for the list, opens its first challenge's tasks, then shows the list panel. An empty
  // list opens nothing.
  void SetData();
  // The live cards in order.
  const std::vector<ChallengeListItem*>& Cards() const { return challengeListItems; }

 private:
  enum class Mode { Show, Refresh, SetData };
  void Clear();
  void Request(Mode mode);
  void BuildCards(bool consultSelected);
  uint64_t serial_ = 0;  // only the reply of the newest request builds cards
  bool built_ = false;
  bool backWired_ = false;
};

// The page shell.
class ChallengeUI : public engine::Component {
 public:
  static ChallengeUI* instance;
  ChallengeListPanel* challengeListPanel = nullptr;
  ChallengeTaskListPanel* challengeTaskListPanel = nullptr;
  ChallengeRewardPanel* challengeRewardPanel = nullptr;
  int32_t SelectedCid = 0;

  // Builds the page with its panels under `parent`; a second live page destroys itself (and
  // nullptr is returned).
  static ChallengeUI* Build(engine::GameObject* parent);
  // Shown again: the open task pages show the server's state again (the list reloads itself).
  void OnEnable() override;
  void OnDestroy() override;

  // Shows the task pages and loads the tasks of the current challenge.
  void OnJumpTaskPage();
  // Hides the list panel, then asks for the list and opens its first challenge.
  void StartNoviceTutorial(const std::string& cid, const std::string& wid);
};

}  // namespace quorin
