/*
 * Checks how a slider clamps, rounds and notifies, and how dragging moves its value and fill. The
 * fixture puts a slider on a rectangle 400 wide and logs each notified value in order, so a test
 * can tell which calls counted as a change. Drags go through the event system at screen positions.
 */
#include "engine/ui/Slider.h"

#include "engine/ui/UiTestSupport.h"

namespace quorin::engine::ui::test {
namespace {

class SliderTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    canvas = MakeCanvas("Settings");
    go = MakeRect(canvas, "Volume", {0, 0}, {400, 40});  // spans x 760 .. 1160
    go->AddComponent<Image>();
    slider = go->AddComponent<Slider>();
    slider->onValueChanged.AddListener([this](float v) { values.push_back(v); });
  }
  GameObject* canvas = nullptr;
  GameObject* go = nullptr;
  Slider* slider = nullptr;
  std::vector<float> values;
};

TEST_F(SliderTest, ValuesAreClampedAndRounded) {
  slider->SetRange(0, 10);
  slider->SetValue(12);
  EXPECT_FLOAT_EQ(slider->value(), 10);
  slider->SetValue(-3);
  EXPECT_FLOAT_EQ(slider->value(), 0);
  slider->SetWholeNumbers(true);
  slider->SetValue(3.6f);
  EXPECT_FLOAT_EQ(slider->value(), 4);
  EXPECT_FLOAT_EQ(slider->normalizedValue(), 0.4f);
  slider->SetValue(4.2f);  // rounds to the same value: no change
  // SetRange and SetWholeNumbers left no entry either: the value was 0 before and after both.
  EXPECT_EQ(values, (std::vector<float>{10, 0, 4}));
  // Narrowing the range pulls the value in.
  slider->SetMaxValue(2);
  EXPECT_FLOAT_EQ(slider->value(), 2);
  EXPECT_EQ(values.back(), 2);
}

TEST_F(SliderTest, DraggingMovesTheValueAndTheFill) {
  GameObject* fill = MakeRect(go, "Fill");
  slider->fillRect = RectTransform::Of(fill);
  slider->SetRange(0, 100);
  slider->SetWholeNumbers(true);
  // The 400 units stand for 0 to 100, so the press at 100 gives 25 and the release at 300 gives
  // 75.
  EXPECT_TRUE(EventSystem::Drag(go, {760 + 100, 540}, {760 + 300, 540}));
  EXPECT_FLOAT_EQ(slider->value(), 75);
  EXPECT_FLOAT_EQ(slider->fillRect->anchorMax.x, 0.75f);
  EXPECT_FLOAT_EQ(values.front(), 25);  // the press itself jumps to the pointer
  // Past the end it stops at the maximum.
  EventSystem::Drag(go, {760 + 300, 540}, {2000, 540});
  EXPECT_FLOAT_EQ(slider->value(), 100);
  slider->SetInteractable(false);
  // On an interactable slider these points would give 10 and 35.
  EventSystem::Drag(go, {800, 540}, {900, 540});
  EXPECT_FLOAT_EQ(slider->value(), 100);
}

}  // namespace
}  // namespace quorin::engine::ui::test
