/*
 * Drives the pointer and selection entry points of EventSystem against two recording widgets and
 * compares the exact order of delivered events. Each recorder appends to one shared log, so the
 * string shows how events on A and B interleave. Pointer position carries over between calls
 * within a test, so a later log may lack an enter event, and a test clears the log when it wants
 * only the next gesture.
 */
#include "engine/ui/EventSystem.h"

#include "engine/ui/InputField.h"
#include "engine/ui/UiTestSupport.h"

namespace quorin::engine::ui::test {
namespace {

// Writes every pointer event it gets into a shared log.
class Recorder : public Component,
                 public IPointerEnterHandler,
                 public IPointerExitHandler,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler,
                 public IBeginDragHandler,
                 public IDragHandler,
                 public IEndDragHandler {
 public:
  explicit Recorder(std::string* log) : log_(log) {}
  void OnPointerEnter(PointerEventData&) override { Add("enter"); }
  void OnPointerExit(PointerEventData&) override { Add("exit"); }
  void OnPointerDown(PointerEventData&) override { Add("down"); }
  void OnPointerUp(PointerEventData&) override { Add("up"); }
  void OnPointerClick(PointerEventData&) override { Add("click"); }
  void OnBeginDrag(PointerEventData&) override { Add("begin"); }
  void OnDrag(PointerEventData&) override { Add("drag"); }
  void OnEndDrag(PointerEventData&) override { Add("end"); }

 private:
  // An entry looks like "A:enter " with its trailing space, so every expected log ends in a space
  // too.
  void Add(const char* what) { *log_ += gameObject()->name() + ":" + what + " "; }
  // Borrowed, not owned: the string must outlive the component.
  std::string* log_;
};

// A and B are 100 units wide with centres 400 apart, so they never overlap and a point on one
// cannot hit the other.
class EventSystemTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    canvas = MakeCanvas("Page");
    a = MakeRect(canvas, "A", {-200, 0}, {100, 100});
    // The Image makes the object a raycast target; a Recorder alone would not be hit.
    a->AddComponent<Image>();
    a->AddComponent<Recorder>(&log);
    b = MakeRect(canvas, "B", {200, 0}, {100, 100});
    b->AddComponent<Image>();
    b->AddComponent<Recorder>(&log);
  }
  GameObject* canvas = nullptr;
  GameObject* a = nullptr;
  GameObject* b = nullptr;
  std::string log;
};

TEST_F(EventSystemTest, TapDeliversEnterDownUpClickInOrder) {
  EXPECT_EQ(EventSystem::ClickAt(EventSystem::CenterOf(a)), a);
  EXPECT_EQ(log, "A:enter A:down A:up A:click ");
  log.clear();
  // The tap left the pointer over A, so this move has an exit to deliver before B's enter.
  EventSystem::PointerMove(EventSystem::CenterOf(b));
  EXPECT_EQ(log, "A:exit B:enter ");
}

TEST_F(EventSystemTest, PressThatLeavesAndReleasesElsewhereIsNoClick) {
  EventSystem::PointerDown(EventSystem::CenterOf(a));
  EventSystem::PointerUp(EventSystem::CenterOf(b));
  // The release first moves the pointer to B, which is past the drag threshold, so A gets begin
  // and drag. Up and end still go to A, the pressed object, with up before end.
  EXPECT_EQ(log, "A:enter A:down A:exit B:enter A:begin A:drag A:up A:end ");
}

TEST_F(EventSystemTest, SmallMovesStayATapAndLongMovesDrag) {
  Vector2 c = EventSystem::CenterOf(a);
  EXPECT_FALSE(EventSystem::Drag(a, c, c + Vector2{5, 0}));  // under the drag threshold
  EXPECT_NE(log.find("A:click"), std::string::npos);
  log.clear();
  EXPECT_TRUE(EventSystem::Drag(a, c, c + Vector2{30, 0}, 3));
  // Three moves of 10 units each: the first already reaches the threshold of 10, giving begin and
  // the first of three drags. No enter, as the pointer was already over A, and no click although
  // the release lands on A.
  EXPECT_EQ(log, "A:down A:begin A:drag A:drag A:drag A:up A:end ");
  EXPECT_FALSE(EventSystem::Drag(b, c, c + Vector2{30, 0}));  // it went to A, not B
}

TEST_F(EventSystemTest, RaycastOrderAndWhatCountsAsATarget) {
  GameObject* over = MakeRect(a, "Badge", {0, 0}, {20, 20});
  over->AddComponent<Image>();
  Vector2 c = EventSystem::CenterOf(a);
  auto hits = EventSystem::RaycastAll(c);
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].gameObject, over);  // children draw above their parent
  EXPECT_EQ(hits[1].gameObject, a);
  over->GetComponent<Image>()->SetEnabled(false);
  EXPECT_EQ(EventSystem::Raycast(c), a);
  // One canvas only: a dialog canvas above does not count.
  GameObject* dialog = MakeCanvas("Dialog", 5);
  MakeBlocker(dialog, "Dim");
  EXPECT_EQ(EventSystem::RaycastAll(c, canvas->GetComponent<Canvas>()).front().gameObject, a);
  // Raycasts only query; they leave the pointer's own position unset.
  EXPECT_FALSE(EventSystem::IsPointerOverGameObject());  // no pointer yet
  EventSystem::HoverOn(a);
  // Holds even though the dialog's blocker lies above A: any UI target under the pointer counts.
  EXPECT_TRUE(EventSystem::IsPointerOverGameObject());
  GameObject::DestroyImmediate(dialog);
  canvas->GetComponent<Canvas>()->SetEnabled(false);
  EXPECT_FALSE(EventSystem::IsPointerOverUI(c));
}

TEST_F(EventSystemTest, SelectionMovesBetweenInputs) {
  GameObject* f1 = MakeRect(canvas, "F1", {0, 200}, {200, 40});
  GameObject* f2 = MakeRect(canvas, "F2", {0, 100}, {200, 40});
  auto* in1 = f1->AddComponent<InputField>();
  auto* in2 = f2->AddComponent<InputField>();
  std::string ended;
  in1->onEndEdit.AddListener([&](const std::string& s) { ended += "1:" + s; });
  // Typing selects the field, which the next check relies on.
  in1->Type("x");
  EXPECT_EQ(EventSystem::currentSelectedGameObject(), f1);
  EXPECT_TRUE(in2->Click());  // a field without a graphic still takes taps
  EXPECT_EQ(EventSystem::currentSelectedGameObject(), f2);
  EXPECT_FALSE(in1->isFocused());
  // Losing the selection ends the edit, and the exact match shows the listener ran once.
  EXPECT_EQ(ended, "1:x");
  f2->SetActive(false);
  EXPECT_EQ(EventSystem::currentSelectedGameObject(), nullptr);
}

TEST_F(EventSystemTest, HeldPressThatLeavesGetsItsExitAndUpButNoClick) {
  EXPECT_TRUE(EventSystem::PressOn(a));
  EXPECT_TRUE(EventSystem::IsPressed());
  // Moving off every object delivers the exit but no drag events, and A stays the pressed object
  // that gets the up.
  EventSystem::HoverOff();
  EventSystem::Release();
  EXPECT_EQ(log, "A:enter A:down A:exit A:up ");
  EXPECT_FALSE(EventSystem::IsPressed());
}

TEST_F(EventSystemTest, ScaledPopupCatchesTapsOnlyWhereItIsDrawn) {
  GameObject* popup = MakeRect(canvas, "Popup", {0, 0}, {1000, 400});
  popup->AddComponent<Image>();
  // A zero scale leaves no area to hit, so A below still gets the ray.
  popup->transform().SetLocalScale({0, 0, 1});  // before its opening animation
  EXPECT_EQ(EventSystem::Raycast(EventSystem::CenterOf(a)), a);
  popup->transform().SetLocalScale({0.3f, 0.3f, 1});  // x 810 .. 1110; a's centre is at 760
  EXPECT_EQ(EventSystem::Raycast(EventSystem::CenterOf(a)), a);
  popup->transform().SetLocalScale({1, 1, 1});
  // At full size the popup spans x 460 to 1460, covering A's centre at 760, and as the later
  // sibling it is on top.
  EXPECT_EQ(EventSystem::Raycast(EventSystem::CenterOf(a)), popup);
  // Children scale with it.
  GameObject* close = MakeRect(popup, "Close", {400, 0}, {100, 100});
  popup->transform().SetLocalScale({0.5f, 0.5f, 1});
  Rect r = RectTransform::WorldRectOf(close);
  // The offset of 400 halves to 200 and the width of 100 to 50, so the left edge is 960 + 200 - 25
  // = 1135.
  EXPECT_FLOAT_EQ(r.x, 960 + 200 - 25);
  EXPECT_FLOAT_EQ(r.width, 50);
}

}  // namespace
}  // namespace quorin::engine::ui::test
