/*
 * Builds small object trees, runs the rebuilder on them and compares the resulting rectangles with
 * sizes worked out by hand. Most tests call ForceRebuildLayoutImmediate directly, while the fitter
 * list runs a frame to cover the LateUpdate route. Positions are read back through world
 * rectangles, so they check what the anchors and pivots produce rather than the values the groups
 * wrote.
 */
#include "engine/ui/LayoutGroup.h"

#include "engine/ui/UiTestSupport.h"

namespace quorin::engine::ui::test {
namespace {

class LayoutTest : public UiTest {
 protected:
  GameObject* Parent(Vector2 size) {
    canvas = MakeCanvas("Page");
    return MakeRect(canvas, "Group", {0, 0}, size);
  }
  // The children's positions don't matter, since the group overwrites them; their size does
  // wherever the group leaves it uncontrolled.
  std::vector<GameObject*> Children(GameObject* parent, int n, Vector2 size) {
    std::vector<GameObject*> out;
    for (int i = 0; i < n; ++i) out.push_back(MakeRect(parent, "C" + std::to_string(i), {}, size));
    return out;
  }
  // Top-left corner of a child relative to the parent's top-left corner (y down).
  Vector2 TopLeft(GameObject* child) {
    Rect p = RectTransform::WorldRectOf(child->parent());
    Rect r = RectTransform::WorldRectOf(child);
    // World y grows upwards, so the top edge is y + height, and subtracting the child's from the
    // parent's gives a distance downwards.
    return {r.x - p.x, (p.y + p.height) - (r.y + r.height)};
  }
  GameObject* canvas = nullptr;
};

TEST_F(LayoutTest, HorizontalRowWithPaddingSpacingAndAlignment) {
  GameObject* g = Parent({400, 100});
  auto* row = g->AddComponent<HorizontalLayoutGroup>();
  row->padding = {10, 10, 5, 5};
  row->spacing = 8;
  auto kids = Children(g, 3, {50, 30});
  kids[1]->SetActive(false);  // inactive children take no room
  LayoutRebuilder::ForceRebuildLayoutImmediate(g);
  EXPECT_EQ(TopLeft(kids[0]), (Vector2{10, 5}));
  // 10 of padding, 50 for the first child and one gap of 8; the hidden child adds neither width
  // nor a gap.
  EXPECT_EQ(TopLeft(kids[2]), (Vector2{68, 5}));
  EXPECT_FLOAT_EQ(row->preferredWidth(), 10 + 50 + 8 + 50 + 10);

  row->childAlignment = TextAnchor::MiddleRight;
  LayoutRebuilder::ForceRebuildLayoutImmediate(g);
  // The inner room is 380 by 90. The line takes 108, so it shifts right by the spare 272 and its
  // last child ends at the right padding. Vertically it is 5 + (90 - 30) / 2 = 35.
  EXPECT_EQ(TopLeft(kids[2]), (Vector2{400 - 10 - 50, 35}));
}

TEST_F(LayoutTest, ControlledChildrenShareSpareRoomByFlexibleWidth) {
  GameObject* g = Parent({300, 50});
  auto* row = g->AddComponent<HorizontalLayoutGroup>();
  // With control on, the children's own 10 by 10 is ignored and only their layout elements count.
  row->childControlWidth = row->childControlHeight = true;
  auto kids = Children(g, 2, {10, 10});
  auto* a = kids[0]->AddComponent<LayoutElement>();
  a->preferredWidthValue = 100;
  a->flexibleWidthValue = 1;
  auto* b = kids[1]->AddComponent<LayoutElement>();
  b->preferredWidthValue = 50;
  b->flexibleWidthValue = 2;
  b->preferredHeightValue = 20;
  LayoutRebuilder::ForceRebuildLayoutImmediate(g);
  EXPECT_FLOAT_EQ(RectTransform::WorldRectOf(kids[0]).width, 150);  // 100 + 150/3
  EXPECT_FLOAT_EQ(RectTransform::WorldRectOf(kids[1]).width, 150);  // 50 + 2*150/3
  EXPECT_FLOAT_EQ(RectTransform::WorldRectOf(kids[1]).height, 20);
  EXPECT_EQ(TopLeft(kids[1]), (Vector2{150, 0}));
}

TEST_F(LayoutTest, VerticalListGrowsItsContentWithAFitter) {
  GameObject* g = Parent({300, 100});
  auto* rt = RectTransform::Of(g);
  // Anchored and pivoted at its top edge, the list grows downwards when the fitter makes it
  // taller.
  rt->anchorMin = rt->anchorMax = rt->pivot = {0.5f, 1};
  auto* col = g->AddComponent<VerticalLayoutGroup>();
  col->spacing = 10;
  col->padding.top = 20;
  // The fitter reads its height from the column group on the same object, which adds up its
  // children, gaps and padding.
  g->AddComponent<ContentSizeFitter>()->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
  auto kids = Children(g, 4, {300, 60});
  loop().RunFrame();  // layout runs at the end of the frame
  EXPECT_FLOAT_EQ(RectTransform::WorldRectOf(g).height, 20 + 4 * 60 + 3 * 10);
  EXPECT_EQ(TopLeft(kids[3]), (Vector2{0, 20 + 3 * 70}));
}

TEST_F(LayoutTest, GridFillsRowsThenWraps) {
  GameObject* g = Parent({300, 400});
  auto* grid = g->AddComponent<GridLayoutGroup>();
  grid->cellSize = {100, 50};
  grid->spacing = {10, 20};
  grid->padding.left = 5;
  auto kids = Children(g, 7, {1, 1});
  LayoutRebuilder::ForceRebuildLayoutImmediate(g);
  int cols = 0, rows = 0;
  grid->CellCounts(7, cols, rows);
  EXPECT_EQ(cols, 2);  // 295 of room: a third cell would need 320
  EXPECT_EQ(rows, 4);
  EXPECT_EQ(TopLeft(kids[1]), (Vector2{115, 0}));
  // The seventh child starts the fourth row: three steps of 50 + 20 down, and only the left
  // padding across.
  EXPECT_EQ(TopLeft(kids[6]), (Vector2{5, 3 * 70}));
  EXPECT_FLOAT_EQ(RectTransform::WorldRectOf(kids[6]).width, 100);

  grid->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
  grid->constraintCount = 3;
  LayoutRebuilder::ForceRebuildLayoutImmediate(g);
  // Three columns need 320 and overrun the 295 available, so the block starts at the padding
  // without any shift. Child 4 is in column 1, row 1.
  EXPECT_EQ(TopLeft(kids[4]), (Vector2{115, 70}));
  EXPECT_FLOAT_EQ(grid->preferredHeight(), 3 * 50 + 2 * 20);
}

TEST_F(LayoutTest, TextFitterTakesThePreferredWidth) {
  GameObject* g = Parent({10, 30});
  auto* text = g->AddComponent<Text>();
  text->fontSize = 20;
  text->text = "骑行 ok";  // 40 + 10 + 20
  // No group is involved: the Text on the same object is the source of the width.
  g->AddComponent<ContentSizeFitter>()->horizontalFit = ContentSizeFitter::FitMode::PreferredSize;
  LayoutRebuilder::ForceRebuildLayoutImmediate(g);
  EXPECT_FLOAT_EQ(RectTransform::WorldRectOf(g).width, 70);
}

TEST_F(LayoutTest, TextHeightFollowsTheWidthTheGroupGivesIt) {
  GameObject* g = Parent({200, 300});
  auto* col = g->AddComponent<VerticalLayoutGroup>();
  col->childControlWidth = col->childControlHeight = true;
  col->childForceExpandWidth = true;
  GameObject* label = MakeRect(g, "Label", {}, {100, 10});  // starts 100 wide: two lines
  auto* text = label->AddComponent<Text>();
  text->fontSize = 20;
  text->text = "fifteen letters";  // 150 wide
  // The first layout call measures the label while it is still 100 wide and then widens it to 200.
  // The height is right only because a later call measures again, so this fails if the group lays
  // out just once.
  LayoutRebuilder::ForceRebuildLayoutImmediate(g);
  EXPECT_FLOAT_EQ(RectTransform::WorldRectOf(label).width, 200);
  EXPECT_FLOAT_EQ(RectTransform::WorldRectOf(label).height, 24);  // one line at the new width
}

}  // namespace
}  // namespace quorin::engine::ui::test
