/*
 * Exercises the scroll view through simulated drags, wheel steps and clicks, and checks the
 * content's anchored y. In this fixture y is 0 at the top of the list and 600 at the bottom, the
 * 1000 of content less the 400 of view. Tests that need time to pass run the loop themselves.
 */
#include "engine/ui/ScrollRect.h"

#include "engine/ui/Button.h"
#include "engine/ui/Mask.h"
#include "engine/ui/UiTestSupport.h"

namespace quorin::engine::ui::test {
namespace {

// A 300 x 400 view (x 810..1110, y 340..740) over a 300 x 1000 list anchored at its top.
class ScrollRectTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    canvas = MakeCanvas("Records");
    view = MakeRect(canvas, "Scroll", {0, 0}, {300, 400});
    view->AddComponent<Image>();
    scroll = view->AddComponent<ScrollRect>();
    scroll->horizontal = false;
    GameObject* contentGo = GameObject::Create("Content", view).get();
    auto* rt = RectTransform::Of(contentGo);
    // Anchored across the parent's top edge with the pivot there too: the width is the view's 300
    // plus a delta of 0, and a positive y moves the list up.
    rt->anchorMin = {0, 1};
    rt->anchorMax = {1, 1};
    rt->pivot = {0.5f, 1};
    rt->sizeDelta = {0, 1000};
    scroll->content = rt;
    // Records one entry for each notification, so the tests can count moves as well as read the
    // last position.
    scroll->onValueChanged.AddListener([this](Vector2 p) { positions.push_back(p.y); });
  }
  GameObject* canvas = nullptr;
  GameObject* view = nullptr;
  ScrollRect* scroll = nullptr;
  std::vector<float> positions;
};

TEST_F(ScrollRectTest, NormalizedPositionFollowsTheContent) {
  EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1);  // at the top
  scroll->SetVerticalNormalizedPosition(0);
  EXPECT_FLOAT_EQ(scroll->content->anchoredPosition().y, 600);
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0, 1e-5);
  scroll->SetVerticalNormalizedPosition(0.5f);
  EXPECT_FLOAT_EQ(scroll->content->anchoredPosition().y, 300);
  // One notification for each of the two setter calls.
  EXPECT_EQ(positions.size(), 2u);
  EXPECT_NEAR(positions.back(), 0.5f, 1e-5);
}

TEST_F(ScrollRectTest, DragScrollsAndClampedEdgesHold) {
  scroll->movementType = MovementType::Clamped;
  scroll->inertia = false;
  EXPECT_TRUE(EventSystem::DragBy(view, {40, 200}));
  EXPECT_FLOAT_EQ(scroll->content->anchoredPosition().y, 200);
  EXPECT_FLOAT_EQ(scroll->content->anchoredPosition().x, 0);  // horizontal is off
  // 200 + 900 would be 1100 and is held at 600; the next drag would reach -1400 and is held at 0.
  EventSystem::DragBy(view, {0, 900});
  EXPECT_FLOAT_EQ(scroll->content->anchoredPosition().y, 600);
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0, 1e-5);
  EventSystem::DragBy(view, {0, -2000});
  EXPECT_FLOAT_EQ(scroll->content->anchoredPosition().y, 0);
}

TEST_F(ScrollRectTest, ElasticEdgeSpringsBackAndFlickCoastsToAStop) {
  scroll->inertia = false;
  EventSystem::DragBy(view, {0, -200});  // pulled down past the top
  float pulled = scroll->content->anchoredPosition().y;
  EXPECT_LT(pulled, 0);
  EXPECT_GT(pulled, -200);  // rubber band: less than the finger moved
  // Five times the default elasticity of 0.1 seconds, and the final snap lands the content on the
  // edge.
  loop().RunFor(0.5);
  EXPECT_NEAR(scroll->content->anchoredPosition().y, 0, 1e-3);

  scroll->inertia = true;
  EventSystem::DragBy(view, {0, 100}, 10);
  float released = scroll->content->anchoredPosition().y;
  EXPECT_GT(scroll->velocity().y, 0);
  loop().RunFor(0.2);
  EXPECT_GT(scroll->content->anchoredPosition().y, released);
  // The content is away from both edges here, so with the speed gone nothing else moves it.
  scroll->StopMovement();
  float stopped = scroll->content->anchoredPosition().y;
  loop().RunFor(0.2);
  EXPECT_FLOAT_EQ(scroll->content->anchoredPosition().y, stopped);
}

TEST_F(ScrollRectTest, DragStartingOnAButtonScrollsWithoutClicking) {
  GameObject* row = MakeRect(scroll->content->gameObject(), "Row", {0, -100}, {300, 80});
  // With both anchors on the content's top edge, the row's y of -100 counts from there and the row
  // scrolls with the list.
  RectTransform::Of(row)->anchorMin = RectTransform::Of(row)->anchorMax = {0.5f, 1};
  row->AddComponent<Image>();
  int clicks = 0;
  row->AddComponent<Button>()->onClick.AddListener([&] { ++clicks; });
  scroll->inertia = false;
  EXPECT_TRUE(EventSystem::Drag(view, EventSystem::CenterOf(row), EventSystem::CenterOf(row) + Vector2{0, 150}));
  EXPECT_EQ(clicks, 0);
  EXPECT_FLOAT_EQ(scroll->content->anchoredPosition().y, 150);
  // The row's centre is now at 740 - 100 + 150 = 790, above the view's top at 740. This view has
  // no mask, so the click still arrives.
  EXPECT_TRUE(row->GetComponent<Button>()->Click());
  EXPECT_EQ(clicks, 1);
}

TEST_F(ScrollRectTest, RowsScrolledOutOfTheMaskedViewTakeNoTaps) {
  view->AddComponent<RectMask2D>();
  GameObject* header = MakeRect(canvas, "Header", {0, 260}, {300, 100});  // just above the view
  // The header takes no raycasts, so it cannot be what stops the second click; that leaves the
  // mask.
  header->AddComponent<Image>()->raycastTarget = false;
  GameObject* row = MakeRect(scroll->content->gameObject(), "Row", {0, -50}, {300, 80});
  RectTransform::Of(row)->anchorMin = RectTransform::Of(row)->anchorMax = {0.5f, 1};  // centre 50 below the top
  row->AddComponent<Image>();
  int clicks = 0;
  auto* button = row->AddComponent<Button>();
  button->onClick.AddListener([&] { ++clicks; });
  EXPECT_TRUE(button->Click());
  // 0.9 leaves a tenth of the hidden 600 below the top, and the row's centre goes from 690 to 750,
  // past the view's top at 740.
  scroll->SetVerticalNormalizedPosition(0.9f);  // content up by 60: the row's centre leaves the view
  EXPECT_FALSE(button->Click());
  EXPECT_EQ(clicks, 1);
}

TEST_F(ScrollRectTest, ViewWithoutAGraphicStillTakesDrags) {
  view->DestroyComponent(view->GetComponent<Image>());
  loop().RunFrame();
  // With the Image still there the drag below would prove nothing, so the test stops here.
  ASSERT_EQ(view->GetComponent<Image>(), nullptr);
  scroll->inertia = false;
  EXPECT_TRUE(EventSystem::DragBy(view, {0, 100}));
  EXPECT_FLOAT_EQ(scroll->content->anchoredPosition().y, 100);
}

TEST_F(ScrollRectTest, WheelScrollsAndStopsAtTheEdges) {
  scroll->scrollSensitivity = 50;
  EventSystem::Scroll(EventSystem::CenterOf(view), {0, -3});  // wheel down: further into the list
  EXPECT_FLOAT_EQ(scroll->content->anchoredPosition().y, 150);
  // Ten steps of 50 would take the content from 150 to -350. The view is elastic by default, yet
  // the wheel gets the full edge correction and stops at 0.
  EventSystem::Scroll(EventSystem::CenterOf(view), {0, 10});
  EXPECT_FLOAT_EQ(scroll->content->anchoredPosition().y, 0);
  EXPECT_EQ(positions.size(), 2u);
}

}  // namespace
}  // namespace quorin::engine::ui::test
