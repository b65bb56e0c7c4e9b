/*
 * Runs the UI helpers on real engine objects under a test loop that advances frames and game time
 * on demand. Each test gets a fresh root object as the parent of its rows and widgets. Checks made
 * before a frame runs cover immediate effects; those after it cover deferred destruction and timed
 * routines.
 */
#include "foundation/UtilUi.h"

#include <gtest/gtest.h>

#include <map>

#include "foundation/DialogKit.h"
#include "foundation/UtilColor.h"
#include "testing/EngineTest.h"

namespace quorin {
namespace {

// Records what the render callback wrote, and serves as a plain component to host a coroutine.
struct Row : engine::Component {
  std::string shown;
  int index = -1;
};

class UtilUiTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    root = engine::GameObject::Create("List");
  }
  std::shared_ptr<engine::GameObject> root;
};

TEST_F(UtilUiTest, RenderItemListReusesRowsInChildOrder) {
  std::function<Row*(engine::GameObject*)> make = [](engine::GameObject* parent) {
    return engine::GameObject::Create("row", parent)->AddComponent<Row>();
  };
  std::vector<Row*> firstRows;
  for (int i = 0; i < 5; ++i) firstRows.push_back(make(root.get()));
  root->Child(4)->SetActive(false);
  // A weak handle lets the test watch the surplus row without keeping it alive.
  std::weak_ptr<engine::GameObject> surplus = root->Child(3)->Handle();
  std::vector<std::string> data = {"a", "b", "c"};
  Util::RenderItemListCallback<Row*, const std::string&> fill = [](Row* r, const std::string& d, int i) {
    r->shown = d;
    r->index = i;
  };
  Util::RenderItemList<Row, std::string>(root.get(), data, make, fill);
  ASSERT_EQ(root->ChildCount(), 3);
  for (int i = 0; i < 3; ++i) {
    // Comparing pointers proves that the first three rows were reused in place, not rebuilt with
    // the same content.
    EXPECT_EQ(root->Child(i)->GetComponent<Row>(), firstRows[static_cast<size_t>(i)]);
    EXPECT_EQ(firstRows[static_cast<size_t>(i)]->shown, data[static_cast<size_t>(i)]);
  }
  // The row has left the list and is inactive, but it exists until the frame ends, so the handle
  // can still be locked here.
  EXPECT_FALSE(surplus.lock()->activeSelf());
  loop().RunFrame();
  EXPECT_TRUE(surplus.expired() || surplus.lock()->destroyed());

  // Growing from three to five reuses three rows and has `make` build the other two.
  data = {"x", "y", "z", "w", "v"};
  Util::RenderItemList<Row, std::string>(root.get(), data, make, fill);
  ASSERT_EQ(root->ChildCount(), 5);
  EXPECT_EQ(root->Child(4)->GetComponent<Row>()->shown, "v");
  EXPECT_TRUE(root->Child(4)->activeSelf());
  // A start index past the last child removes nothing.
  Util::DeleteChildren(root.get(), 9);
  EXPECT_EQ(root->ChildCount(), 5);
  Util::DeleteChildren(root.get());
  EXPECT_EQ(root->ChildCount(), 0);
}

TEST_F(UtilUiTest, ColoursStatesAndSafeAccess) {
  std::vector<engine::ui::Image*> marks;
  for (int i = 0; i < 5; ++i) marks.push_back(DialogKit::MakeImage(root.get(), "mark", {}, {10, 10}));
  Util::SetDifficultIcon(marks, 3);
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(Util::ColorToHex(marks[static_cast<size_t>(i)]->color), i < 3 ? "#FFDB14" : "#989DA3") << i;
  // Difficulty 0 lights no mark, so the first one returns to the unlit colour.
  Util::SetDifficultIcon(marks, 0);
  EXPECT_EQ(Util::ColorToHex(marks[0]->color), "#989DA3");
  Util::SetColor(marks[0], true);
  EXPECT_FLOAT_EQ(marks[0]->color.a, 0.05f);
  Util::SetColor(marks[0], false);
  EXPECT_FLOAT_EQ(marks[0]->color.a, 0.0f);

  auto* group = root->AddComponent<engine::ui::CanvasGroup>();
  Util::SetCanvasGroupState(false, group);
  EXPECT_FLOAT_EQ(group->alpha, 0);
  EXPECT_FALSE(group->interactable);
  EXPECT_FALSE(group->blocksRaycasts);
  Util::SetCanvasGroupState(true, group);
  EXPECT_TRUE(group->interactable && group->blocksRaycasts);

  EXPECT_EQ(Util::GetItemFromList(std::vector<int>{4, 5}, 1), 5);
  std::map<int, float> byId = {{2, 0.5f}, {1, 0.25f}};
  auto entries = IEnumerableExtension::ToList(byId);
  ASSERT_EQ(entries.size(), 2u);
  // A std::map enumerates by key, so key 1 comes first although it was inserted second.
  EXPECT_EQ(entries[0].first, 1);
  engine::Log::StartCapture();
  // Index 2 equals the size, the first value out of range; the result is a default float plus the
  // warning.
  EXPECT_EQ(Util::GetItemFromList(std::vector<float>{4, 5}, 2), 0.0f);
  EXPECT_TRUE(engine::Log::CapturedContains("Error Index"));
  engine::Log::StopCapture();

  // Switching the own flag under an inactive parent changes nothing.
  auto child = engine::GameObject::Create("child", root.get());
  root->SetActive(false);
  SceneObjectExtension::SetActiveFast(child.get(), true);
  EXPECT_TRUE(child->activeSelf());
  EXPECT_FALSE(child->activeInHierarchy());
}

TEST_F(UtilUiTest, RefreshButtonAfterOneSecond) {
  auto [button, label] = DialogKit::MakeButton(root.get(), "start", {}, {100, 40}, "GO");
  button->SetInteractable(false);
  auto* host = root->AddComponent<Row>();
  host->StartCoroutine(Util::RefreshButtonInteractable(button, label));
  // Stops short of the one-second wait; the next run brings the total to 1.1 s and passes it.
  loop().RunFor(0.9);
  EXPECT_FALSE(button->interactable());
  loop().RunFor(0.2);
  EXPECT_TRUE(button->interactable());
  EXPECT_EQ(Util::ColorToHex(label->color), "#000000");

  auto [gone, goneLabel] = DialogKit::MakeButton(root.get(), "gone", {}, {100, 40}, "GO");
  engine::StartDetached(Util::RefreshButtonInteractable(gone, goneLabel));
  // The button goes away while the routine is still waiting. Nothing hosts the routine, so it
  // resumes regardless and must find out through its handle that the button is gone.
  engine::GameObject::Destroy(gone->gameObject());
  loop().RunFor(1.2);  // no crash touching the destroyed button
}

}  // namespace
}  // namespace quorin
