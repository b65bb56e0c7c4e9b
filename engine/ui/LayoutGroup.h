// Layout groups: place the active children of their object in a row (horizontal), a column
// (vertical) or a grid, from padding, spacing, alignment and the children's layout sizes,
// and report the size they need (for a ContentSizeFitter or an outer group).
//
//   auto* row = bar->AddComponent<ui::HorizontalLayoutGroup>();
//   row->padding = {10, 10, 5, 5}; row->spacing = 8;
//   ui::LayoutRebuilder::ForceRebuildLayoutImmediate(bar);   // or wait for the frame's end
//
// Main thread only. Children are anchored at the group's top-left corner; y grows downwards
// from there (negative anchored y).
#pragma once

#include <vector>

#include "engine/ui/LayoutElement.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace quorin::engine::ui {

struct RectOffset {
  float left = 0, right = 0, top = 0, bottom = 0;
  float horizontal() const { return left + right; }
  float vertical() const { return top + bottom; }
};

class LayoutGroup : public Component, public ILayoutElement, public ILayoutController {
 public:
  RectOffset padding;
  TextAnchor childAlignment = TextAnchor::UpperLeft;

  // Lays the tree out at the end of each frame when no layout sits above this group.
  void LateUpdate() override;
  // The children the group places, in order.
  std::vector<GameObject*> RectChildren() const;

 protected:
  // The own rectangle's unscaled size, and that less the padding.
  Vector2 OwnSize() const;
  Vector2 InnerSize() const;
  // Puts `child` at (x, y) from the top-left inner corner with the size (w, h); marks a change
  // for the rebuilder when anything moved.
  void SetChild(GameObject* child, float x, float y, float w, float h) const;
  static float AlignX(TextAnchor a);
  static float AlignY(TextAnchor a);
};

// A row (horizontal) or column (vertical) of children.
class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
 public:
  float spacing = 0;
  // True: the group sets the children's size from their layout sizes; false: keeps it.
  bool childControlWidth = false;
  bool childControlHeight = false;
  // True: children share the spare room (with control) or are spread over it (without).
  bool childForceExpandWidth = false;
  bool childForceExpandHeight = false;
  bool reverseArrangement = false;

  void SetLayoutHorizontal() override { Layout(); }
  void SetLayoutVertical() override { Layout(); }
  float minWidth() const override { return Measure(0, 0); }
  float preferredWidth() const override { return Measure(0, 1); }
  float minHeight() const override { return Measure(1, 0); }
  float preferredHeight() const override { return Measure(1, 1); }

 protected:
  explicit HorizontalOrVerticalLayoutGroup(bool vertical) : vertical_(vertical) {}

 private:
  // Size along `axis` (0 x, 1 y) of kind 0 min, 1 preferred.
  float Measure(int axis, int kind) const;
  float ChildSize(GameObject* c, int axis, int kind, Vector2 own) const;
  void Layout();
  bool vertical_;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(false) {}
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(true) {}
};

// Cells of one size in rows (start axis horizontal) or columns, from the top-left corner.
class GridLayoutGroup : public LayoutGroup {
 public:
  enum class Axis { Horizontal, Vertical };
  enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };
  Vector2 cellSize{100, 100};
  Vector2 spacing{0, 0};
  Axis startAxis = Axis::Horizontal;
  Constraint constraint = Constraint::Flexible;
  int constraintCount = 2;

  // Columns and rows used for `count` children at the current size.
  void CellCounts(int count, int& columns, int& rows) const;
  void SetLayoutHorizontal() override { Layout(); }
  void SetLayoutVertical() override { Layout(); }
  float minWidth() const override { return preferredWidth(); }
  float preferredWidth() const override;
  float minHeight() const override { return preferredHeight(); }
  float preferredHeight() const override;

 private:
  void Layout();
};

// Sizes its own object to its layout sizes (a list's content growing with its items).
class ContentSizeFitter : public Component, public ILayoutSelfController {
 public:
  enum class FitMode { Unconstrained, MinSize, PreferredSize };
  FitMode horizontalFit = FitMode::Unconstrained;
  FitMode verticalFit = FitMode::Unconstrained;

  void SetLayoutSelf() override;
  void LateUpdate() override;
};

}  // namespace quorin::engine::ui
