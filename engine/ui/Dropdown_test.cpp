/*
 * Drives the drop-down with simulated taps and checks picking, closing from outside, clamping and
 * destruction while open. Each test starts from three options with the first one chosen, and
 * `picked` records the notifications that follow.
 */
#include "engine/ui/Dropdown.h"

#include "engine/ui/Button.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiTestSupport.h"

namespace quorin::engine::ui::test {
namespace {

class DropdownTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    canvas = MakeCanvas("Settings");
    go = MakeRect(canvas, "Region", {0, 200}, {300, 40});
    go->AddComponent<Image>();
    drop = go->AddComponent<Dropdown>();
    GameObject* label = MakeRect(go, "Label");
    drop->captionText = label->AddComponent<Text>();
    // Keeps the label out of raycasts, so taps land on the drop-down's own image.
    drop->captionText->raycastTarget = false;
    drop->AddOptions(std::vector<std::string>{"Europe", "Asia", "Americas"});
    drop->onValueChanged.AddListener([this](int v) { picked.push_back(v); });
  }
  GameObject* canvas = nullptr;
  GameObject* go = nullptr;
  Dropdown* drop = nullptr;
  std::vector<int> picked;
};

TEST_F(DropdownTest, RiderOpensTheListAndPicksAnEntry) {
  EXPECT_EQ(drop->captionText->text, "Europe");
  EXPECT_TRUE(drop->Click());
  ASSERT_NE(drop->ListObject(), nullptr);
  // One entry per option, framed so that the list stands out from the page under it.
  EXPECT_EQ(drop->ListObject()->GetComponentsInChildren<Toggle>().size(), 3u);
  EXPECT_NE(drop->ListObject()->Find("Edge"), nullptr);
  EXPECT_TRUE(drop->ListObject()->Child(0)->GetComponent<Toggle>()->isOn());
  EXPECT_TRUE(drop->PickOption(2));
  EXPECT_EQ(drop->value(), 2);
  EXPECT_EQ(drop->captionText->text, "Americas");
  EXPECT_FALSE(drop->IsExpanded());
  EXPECT_EQ(picked, std::vector<int>{2});
  // Tapping the chosen entry closes the list without a change.
  drop->Click();
  // Entries are created before the frame, so child 2 is the third entry.
  EXPECT_TRUE(EventSystem::Click(drop->ListObject()->Child(2)));
  EXPECT_FALSE(drop->IsExpanded());
  EXPECT_EQ(drop->value(), 2);
  // Still the one notification from the first pick.
  EXPECT_EQ(picked.size(), 1u);
}

TEST_F(DropdownTest, OpenListBlocksThePageAndATapOutsideClosesIt) {
  GameObject* okGo = MakeRect(canvas, "Ok", {0, -300}, {200, 80});
  okGo->AddComponent<Image>();
  int clicks = 0;
  auto* ok = okGo->AddComponent<Button>();
  ok->onClick.AddListener([&] { ++clicks; });
  drop->Click();
  // The blocker takes this tap, so the button reports failure, but the same tap closes the list.
  // The next tap gets through without a frame in between because Hide deactivates the blocker at
  // once.
  EXPECT_FALSE(ok->Click());
  EXPECT_FALSE(drop->IsExpanded());
  EXPECT_TRUE(ok->Click());
  EXPECT_EQ(clicks, 1);
  // Gives the pending destruction a frame to finish before the lookup by name.
  loop().RunFrame();
  EXPECT_EQ(GameObject::FindObject("Blocker"), nullptr);
}

TEST_F(DropdownTest, ValuesClampAndDestroyingWhileOpenLeavesNothingBehind) {
  drop->SetValue(7);
  EXPECT_EQ(drop->value(), 2);
  drop->SetValueWithoutNotify(-1);
  EXPECT_EQ(drop->value(), 0);
  // 7 was clamped to 2 and notified; -1 was clamped to 0 silently.
  EXPECT_EQ(picked, std::vector<int>{2});
  drop->Click();
  // Only the list is a child of `go`; the blocker goes because the drop-down hides itself on the
  // way out.
  GameObject::Destroy(go);
  loop().RunFrame();
  loop().RunFrame();
  EXPECT_EQ(GameObject::FindObject("Blocker"), nullptr);
  // A full-screen blocker left behind would be hit here.
  EXPECT_FALSE(EventSystem::IsPointerOverUI({960, 540}));
}

}  // namespace
}  // namespace quorin::engine::ui::test
