#include "engine/ui/Toggle.h"

#include "engine/ui/ToggleGroup.h"
#include "engine/ui/UiTestSupport.h"

namespace quorin::engine::ui::test {
namespace {

class ToggleTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    canvas = MakeCanvas("Tabs");
    group = canvas->AddComponent<ToggleGroup>();
    for (int i = 0; i < 3; ++i) {
      GameObject* go = MakeRect(canvas, "Tab" + std::to_string(i), {-300.0f + 300.0f * i, 0}, {200, 80});
      go->AddComponent<Image>();
      auto* t = go->AddComponent<Toggle>();
      t->SetGroup(group);
      t->onValueChanged.AddListener([this, i](bool on) { log += std::to_string(i) + (on ? "+" : "-"); });
      tabs.push_back(t);
    }
  }
  GameObject* canvas = nullptr;
  ToggleGroup* group = nullptr;
  std::vector<Toggle*> tabs;
  std::string log;
};

TEST_F(ToggleTest, GroupKeepsExactlyOneOn) {
  loop().RunFrame();  // the group's start turns the first toggle on
  EXPECT_TRUE(tabs[0]->isOn());
  EXPECT_EQ(log, "0+");

  EXPECT_TRUE(tabs[2]->Click());
  EXPECT_EQ(group->ActiveToggles(), std::vector<Toggle*>{tabs[2]});
  EXPECT_EQ(log, "0+0-2+");

  // Tapping the toggle that is on leaves it on.
  EXPECT_TRUE(tabs[2]->Click());
  EXPECT_TRUE(tabs[2]->isOn());
  EXPECT_EQ(log, "0+0-2+");

  // From code the same rule holds, and without notify nobody hears of it.
  tabs[1]->SetIsOnWithoutNotify(true);
  EXPECT_EQ(group->GetFirstActiveToggle(), tabs[1]);
  EXPECT_FALSE(tabs[2]->isOn());
  EXPECT_EQ(log, "0+0-2+");
}

TEST_F(ToggleTest, AllowSwitchOffLetsTheOnToggleGoOff) {
  group->allowSwitchOff = true;
  loop().RunFrame();
  EXPECT_FALSE(group->AnyTogglesOn());
  tabs[1]->Click();
  tabs[1]->Click();
  EXPECT_FALSE(group->AnyTogglesOn());
  EXPECT_EQ(log, "1+1-");
}

TEST_F(ToggleTest, DisabledToggleAndLeavingTheGroup) {
  loop().RunFrame();
  tabs[1]->SetInteractable(false);
  EXPECT_FALSE(tabs[1]->Click());
  EXPECT_TRUE(tabs[0]->isOn());

  // A toggle that leaves the group no longer turns the others off; a destroyed toggle leaves.
  tabs[2]->SetGroup(nullptr);
  tabs[2]->SetIsOn(true);
  EXPECT_TRUE(tabs[0]->isOn());
  GameObject::DestroyImmediate(tabs[0]->gameObject());
  EXPECT_EQ(group->toggles().size(), 1u);
  group->SetAllTogglesOff();
  EXPECT_FALSE(tabs[1]->isOn());
}

}  // namespace
}  // namespace quorin::engine::ui::test
