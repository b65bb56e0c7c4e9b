#include "engine/ui/Input.h"

#include "engine/ui/UiTestSupport.h"

namespace quorin::engine::ui::test {
namespace {

// Counts the frames in which Tab went down and the primary button went down.
class Watcher : public Component {
 public:
  void Update() override {
    if (Input::GetKeyDown(KeyCode::Tab)) ++tabs;
    if (Input::GetKey(KeyCode::Tab)) ++held;
    if (Input::GetMouseButtonDown(0)) ++taps;
    if (Input::touchCount() > 0 && Input::GetTouch(0).phase == TouchPhase::Began) ++touches;
  }
  int tabs = 0, held = 0, taps = 0, touches = 0;
};

class InputTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    watcher = GameObject::Create("Watcher")->AddComponent<Watcher>();
  }
  Watcher* watcher = nullptr;
};

TEST_F(InputTest, KeyEdgesLastOneFrame) {
  Input::PressKey(KeyCode::Tab);
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Tab));  // belongs to the coming frame
  loop().RunFrames(3);
  EXPECT_EQ(watcher->tabs, 1);
  EXPECT_EQ(watcher->held, 1);
  EXPECT_FALSE(Input::GetKey(KeyCode::Tab));

  Input::KeyDown(KeyCode::Tab);
  loop().RunFrames(4);
  EXPECT_EQ(watcher->tabs, 2);
  EXPECT_EQ(watcher->held, 5);
  Input::KeyUp(KeyCode::Tab);
  loop().RunFrame();
  EXPECT_EQ(watcher->held, 5);
}

TEST_F(InputTest, TapsFeedThePrimaryButtonAndTouchesHavePhases) {
  EventSystem::ClickAt({10, 10});
  loop().RunFrames(2);
  EXPECT_EQ(watcher->taps, 1);
  EXPECT_EQ(Input::mousePosition(), (Vector2{10, 10}));

  Input::TouchBegan(3, {100, 100});
  loop().RunFrame();
  Input::TouchMoved(3, {110, 100});
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, (Vector2{10, 0}));
  loop().RunFrame();
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
  Input::TouchEnded(3, {110, 100});
  EXPECT_EQ(Input::touchCount(), 1);
  loop().RunFrames(2);
  EXPECT_EQ(Input::touchCount(), 0);
  EXPECT_EQ(watcher->touches, 1);
}

}  // namespace
}  // namespace quorin::engine::ui::test
