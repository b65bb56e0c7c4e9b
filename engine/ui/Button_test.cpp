#include "engine/ui/Button.h"

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTestSupport.h"

namespace quorin::engine::ui::test {
namespace {

class ButtonTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    canvas = MakeCanvas("Page");
    buttonGo = MakeRect(canvas, "Ok", {0, -200}, {200, 80});
    buttonGo->AddComponent<Image>();
    button = buttonGo->AddComponent<Button>();
    button->onClick.AddListener([this] { ++clicks; });
  }
  GameObject* canvas = nullptr;
  GameObject* buttonGo = nullptr;
  Button* button = nullptr;
  int clicks = 0;
};

TEST_F(ButtonTest, ClickRunsListenersInOrderAndRemovedOnesStayQuiet) {
  std::string order;
  int id = button->onClick.AddListener([&] { order += "a"; });
  button->onClick.AddListener([&] { order += "b"; });
  EXPECT_TRUE(button->Click());
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(order, "ab");
  button->onClick.RemoveListener(id);
  EXPECT_TRUE(button->Click());
  EXPECT_EQ(order, "abb");
  EXPECT_EQ(clicks, 2);
}

TEST_F(ButtonTest, DisabledHiddenOrGroupLockedButtonIgnoresClicks) {
  button->SetInteractable(false);
  EXPECT_FALSE(button->Click());
  EXPECT_EQ(button->currentSelectionState(), SelectionState::Disabled);
  EXPECT_FLOAT_EQ(button->DisplayedColor().a, 0.502f);  // the disabled tint greys it out
  EXPECT_EQ(EventSystem::WhyNotClickable(buttonGo), "not interactable");
  button->SetInteractable(true);

  auto* group = canvas->AddComponent<CanvasGroup>();
  group->interactable = false;
  EXPECT_FALSE(button->IsInteractable());
  EXPECT_FALSE(button->Click());
  group->interactable = true;

  buttonGo->SetActive(false);
  EXPECT_FALSE(button->Click());
  buttonGo->SetActive(true);

  button->SetEnabled(false);
  EXPECT_FALSE(button->Click());
  button->SetEnabled(true);

  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(EventSystem::WhyNotClickable(buttonGo), "");
  EXPECT_TRUE(button->Click());
  EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonTest, ModalAboveBlocksTheClickUntilItGoes) {
  // A dialog on a canvas with a higher order: its dimmed background catches the tap.
  GameObject* dialog = MakeCanvas("Dialog", 10);
  GameObject* dim = MakeBlocker(dialog, "Dim");
  EXPECT_FALSE(button->Click());
  EXPECT_EQ(EventSystem::Raycast(EventSystem::CenterOf(buttonGo)), dim);
  EXPECT_EQ(EventSystem::WhyNotClickable(buttonGo), "covered by Dialog/Dim");

  dialog->SetActive(false);
  EXPECT_TRUE(button->Click());

  // The same blocker in the page itself, drawn after the button (a later sibling).
  GameObject* sheet = MakeBlocker(canvas, "Sheet");
  EXPECT_FALSE(button->Click());
  // A graphic that lets taps through, or a group that stops blocking, does not block.
  sheet->GetComponent<Image>()->raycastTarget = false;
  EXPECT_TRUE(button->Click());
  sheet->GetComponent<Image>()->raycastTarget = true;
  sheet->AddComponent<CanvasGroup>()->blocksRaycasts = false;
  EXPECT_TRUE(button->Click());
  // A blocker drawn before the button (earlier sibling) is below it.
  sheet->GetComponent<CanvasGroup>()->blocksRaycasts = true;
  sheet->SetSiblingIndex(0);
  EXPECT_TRUE(button->Click());
  EXPECT_EQ(clicks, 4);
}

TEST_F(ButtonTest, LowerCanvasOrderIsBelowEvenWhenCreatedLater) {
  GameObject* background = MakeCanvas("Background", -5);
  MakeBlocker(background, "Wallpaper");
  EXPECT_TRUE(button->Click());
  EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonTest, TapOnTheLabelReachesTheButtonAndMissesElsewhere) {
  GameObject* label = MakeRect(buttonGo, "Label", {0, 0}, {180, 60});
  label->AddComponent<Text>()->text = "OK";
  EXPECT_TRUE(EventSystem::Click(label));
  EXPECT_EQ(clicks, 1);
  // A tap on empty canvas hits nothing.
  EXPECT_EQ(EventSystem::ClickAt({5, 5}), nullptr);
  EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonTest, ReleaseOutsideThePressedButtonIsNoClick) {
  Vector2 c = EventSystem::CenterOf(buttonGo);
  EventSystem::PointerDown(c);
  EXPECT_EQ(button->currentSelectionState(), SelectionState::Pressed);
  EventSystem::PointerUp({c.x + 500, c.y});
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(button->currentSelectionState(), SelectionState::Selected);
}

TEST_F(ButtonTest, ListenerDestroyingTheButtonIsSafe) {
  button->onClick.AddListener([this] { GameObject::DestroyImmediate(buttonGo); });
  EXPECT_FALSE(button->Click());  // the button is gone; nothing reads it afterwards
  EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace quorin::engine::ui::test
