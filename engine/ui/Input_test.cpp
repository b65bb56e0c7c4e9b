/*
 * Checks that key, mouse and touch edges last exactly one frame, both inside frames and between
 * them. Watcher counts what a component's Update sees while fixed sequences are played. EdgeModel
 * keeps its own record of each key's last press and compares it with Input over a long random run.
 */
#include "engine/ui/Input.h"

#include <array>
#include <random>

#include "engine/ui/UiTestSupport.h"

namespace quorin::engine::ui::test {
namespace {

// Counts the frames in which Tab went down and the primary button went down.
class Watcher : public Component {
 public:
  // Runs once a frame, so an edge that lasted two frames would be counted twice.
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
  // More frames than the press needs: both counters staying at 1 shows that the key went up by
  // itself after one frame.
  loop().RunFrames(3);
  EXPECT_EQ(watcher->tabs, 1);
  EXPECT_EQ(watcher->held, 1);
  EXPECT_FALSE(Input::GetKey(KeyCode::Tab));

  Input::KeyDown(KeyCode::Tab);
  // A held key has one edge but is held in all four frames, which takes `held` from 1 to 5.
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
  // Asked between frames, the touch already shows the move fed for the coming frame; the delta is
  // 110 - 100 in x.
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, (Vector2{10, 0}));
  // Nothing is fed after this frame, so the held finger turns stationary.
  loop().RunFrame();
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
  Input::TouchEnded(3, {110, 100});
  // An ended touch stays listed until its frame has run, so a component can still see the end.
  EXPECT_EQ(Input::touchCount(), 1);
  loop().RunFrames(2);
  EXPECT_EQ(Input::touchCount(), 0);
  EXPECT_EQ(watcher->touches, 1);
}

// Whether each key went down in the frame being asked about, as every key's last edge tells it,
// checked against what Input answers inside frames and between them.
class EdgeModel : public Component {
 public:
  static constexpr int kKeys = static_cast<int>(KeyCode::Count);
  // Has to be called before the event is fed, since afterwards GetKey would report the key as held
  // and no edge would be recorded.
  void Mark(KeyCode k) {
    if (Input::GetKey(k)) return;  // held: no new edge
    auto& loop = MainLoop::Get();
    // A press after frame 7 is recorded for frame 8. Check works out the same number between
    // frames and inside frame 8, and from then on gets 9, so the edge ends.
    edges[static_cast<size_t>(k)] = {loop.InFrame() ? loop.FrameCount() : loop.FrameCount() + 1, loop.UnscaledTime()};
  }
  void Forget() { edges.fill({}); }
  void Check() {
    auto& loop = MainLoop::Get();
    const int64_t frame = loop.InFrame() ? loop.FrameCount() : loop.FrameCount() + 1;
    for (int k = 0; k < kKeys; ++k) {
      const Edge& e = edges[static_cast<size_t>(k)];
      // The default frame of -1 stands for a key without an edge; the small margin absorbs
      // rounding in the time comparison.
      const bool down = e.frame == frame && e.stamp <= loop.UnscaledTime() + 1e-9;
      ++asked;
      if (Input::GetKeyDown(static_cast<KeyCode>(k)) != down) ++wrong;
      // Checked one way only: KeysMayBeDown may say true with no key down, but not false while one
      // is.
      if (down && !Input::KeysMayBeDown()) ++wrong;  // "no key went down" must hold for each key
      downs += down;
    }
    quiet += !Input::KeysMayBeDown();
  }
  void Update() override { Check(); }
  struct Edge {
    int64_t frame = -1;
    double stamp = -1;
  };
  std::array<Edge, kKeys> edges{};
  int asked = 0, wrong = 0, downs = 0, quiet = 0;
};

TEST_F(InputTest, KeyDownAnswersAsEachKeysLastEdgeOverRandomPresses) {
  auto* model = GameObject::Create("Model")->AddComponent<EdgeModel>();
  // The fixed seed makes every run play the same presses, so a failure can be repeated.
  std::mt19937 random(134);
  auto key = [&] { return static_cast<KeyCode>(random() % EdgeModel::kKeys); };
  for (int step = 0; step < 3000; ++step) {
    switch (random() % 8) {
      case 0: case 1: {
        KeyCode k = key();
        model->Mark(k);
        Input::KeyDown(k);
        break;
      }
      case 2: {
        KeyCode k = key();
        model->Mark(k);
        Input::PressKey(k);
        break;
      }
      case 3:
        Input::KeyUp(key());
        break;
      case 4:
        // Reached in about one step of 320, some nine times in the run. The model has to forget
        // its edges together with Input.
        if (random() % 40 == 0) {
          Input::Reset();
          model->Forget();
        }
        break;
      // Three of the eight draws run frames, where the model's Update checks from inside.
      default:
        loop().RunFrames(1 + static_cast<int>(random() % 3));
        break;
    }
    // This check runs between frames, where a fresh press must already count for the next one.
    model->Check();
  }
  EXPECT_EQ(model->wrong, 0) << "of " << model->asked;
  // Without these two bounds a run with hardly any presses, or hardly any quiet moments, would
  // pass while testing little.
  EXPECT_GT(model->downs, 500);  // the edges were there to be found
  EXPECT_GT(model->quiet, 500);  // and so were frames without any
}

}  // namespace
}  // namespace quorin::engine::ui::test
