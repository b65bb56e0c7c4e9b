// The goal dialog of the music free ride: its length selector offers 20, 30 and 45 minutes with
// the first shown, the rider's presses on its arrows move the choice, and confirm hands over
// the chosen goal's index.
#include <gtest/gtest.h>

#include "engine/MainLoop.h"
#include "foundation/widgets/InputWidgets.h"
#include "testing/EngineTest.h"
#include "workouts/music/MusicFreeRideUI.h"

namespace quorin {
namespace {

class GoalAlertTest : public testing::EngineTest {};

TEST_F(GoalAlertTest, TheLengthSelectorMovesTheChoiceThatConfirmHandsOver) {
  auto root = engine::GameObject::Create("Page");
  GoalAlert* alert = GoalAlert::Create(root.get());
  std::vector<int> confirmed;
  alert->onConfirm = [&](int i) { confirmed.push_back(i); };
  alert->gameObject()->SetActive(true);
  loop().RunFrames(2);
  ASSERT_NE(alert->timeSelect, nullptr);
  EXPECT_EQ(alert->timeSelect->optionsList, (std::vector<std::string>{"20 min", "30 min", "45 min"}));
  EXPECT_EQ(alert->timeSelect->showText->text, "20 min");
  alert->confirmBtn->onClick.Invoke();
  alert->timeSelect->rightBtn->onClick.Invoke();
  EXPECT_EQ(alert->timeSelect->showText->text, "30 min");
  alert->confirmBtn->onClick.Invoke();
  alert->timeSelect->rightBtn->onClick.Invoke();
  alert->confirmBtn->onClick.Invoke();
  alert->timeSelect->leftBtn->onClick.Invoke();
  alert->timeSelect->leftBtn->onClick.Invoke();
  EXPECT_EQ(alert->timeSelect->showText->text, "20 min");
  alert->confirmBtn->onClick.Invoke();
  EXPECT_EQ(confirmed, (std::vector<int>{0, 1, 2, 0}));
}

}  // namespace
}  // namespace quorin
