#include "engine/ui/RectPair.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiTestSupport.h"

namespace quorin::engine::ui::test {
namespace {

class RectPairTest : public UiTest {};

// The pair's rectangles are the very rectangles WorldRectOf gives, to the bit, for a child with
// and without a RectTransform, a child that is a root canvas of its own, a nested canvas and a
// scaled chain, and for an object that is not the child (then it is asked on its own).
TEST_F(RectPairTest, SameRectanglesAsAskedOneByOne) {
  GameObject* page = MakeCanvas("Page");
  GameObject* panel = MakeRect(page, "Panel", {13.5f, -7.25f}, {333, 211});
  panel->transform().SetLocalScale({1.3f, 0.7f, 1});
  GameObject* inner = MakeRect(panel, "Inner", {-3.3f, 9.1f}, {120.7f, 80.3f});
  inner->AddComponent<Canvas>();  // nested: not a root canvas
  RectTransform::Of(inner)->anchorMin = {0.1f, 0.2f};
  RectTransform::Of(inner)->anchorMax = {0.9f, 0.7f};
  RectTransform::Of(inner)->pivot = {0.3f, 0.8f};
  GameObject* content = MakeRect(inner, "Content", {4.4f, -55.5f}, {100.1f, 900.9f});
  auto plain = GameObject::Create("Plain", inner);
  plain->transform().SetLocalPosition({2.2f, 3.3f, 0});
  auto overlay = GameObject::Create("Overlay", inner);
  overlay->AddComponent<Canvas>();
  auto loose = GameObject::Create("Loose");
  loose->transform().SetLocalPosition({40, 30, 0});
  auto screen = GameObject::Create("Screen", loose.get());  // the first canvas up its chain
  screen->AddComponent<Canvas>();

  struct Case {
    const char* what;
    GameObject* view;
    GameObject* child;
  };
  const Case cases[] = {
      {"content under a nested canvas", inner, content},
      {"child without a rectangle", inner, plain.get()},
      {"child with its own canvas", inner, overlay.get()},
      {"view is the root canvas", page, panel},
      {"not a child", panel, content},
      {"child that is a root canvas", loose.get(), screen.get()},
      {"no parent, not a child", loose.get(), content},
  };
  for (const Case& c : cases) {
    Rect child;
    Rect view = detail::WorldRectWithChild(c.view, c.child, &child);
    EXPECT_EQ(view, RectTransform::WorldRectOf(c.view)) << c.what;
    EXPECT_EQ(child, RectTransform::WorldRectOf(c.child)) << c.what;
  }
}

}  // namespace
}  // namespace quorin::engine::ui::test
