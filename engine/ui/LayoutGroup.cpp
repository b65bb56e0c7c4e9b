/*
 * Computes where a group's children go and how big the group wants to be, for rows, columns and
 * grids, and resizes objects to their own content. Placement goes through SetChild, which writes
 * the rectangle and reports a change only if something differs. The measuring methods feed outer
 * groups and fitters through LayoutUtility, so nested groups are sized from the inside out. At the
 * end of a frame the topmost layout component starts the rebuild, and those below it are reached
 * by that walk.
 */
#include "engine/ui/LayoutGroup.h"

#include <algorithm>
#include <cmath>

namespace quorin::engine::ui {
namespace {
// True when a layout controller or fitter sits on an ancestor (it lays this one out too).
bool HasLayoutAbove(const GameObject* go) {
  // Starts at the parent, so a group and a fitter on the same object don't count as above each
  // other; when nothing lies above, each starts a rebuild of its own.
  for (const GameObject* p = go->parent(); p; p = p->parent())
    for (auto& c : p->components())
      if ((dynamic_cast<const ILayoutController*>(c.get()) || dynamic_cast<const ILayoutSelfController*>(c.get())) &&
          c->IsActiveAndEnabled())
        return true;
  return false;
}
// The unscaled size of `go` inside a parent of size `parent` (a child without a rectangle fills it).
float RectSizeOf(const GameObject* go, int axis, Vector2 parent) {
  // Worked out from anchors and sizeDelta, so scale plays no part. A child stretched over a 400
  // wide parent (anchors 0 to 1) with a sizeDelta of -20 is 380 wide.
  const RectTransform* rt = RectTransform::Find(go);
  if (!rt) return axis == 0 ? parent.x : parent.y;
  return axis == 0 ? parent.x * (rt->anchorMax.x - rt->anchorMin.x) + rt->sizeDelta.x
                   : parent.y * (rt->anchorMax.y - rt->anchorMin.y) + rt->sizeDelta.y;
}
}  // namespace

void LayoutGroup::LateUpdate() {
  if (!HasLayoutAbove(gameObject())) LayoutRebuilder::ForceRebuildLayoutImmediate(gameObject());
}

std::vector<GameObject*> LayoutGroup::RectChildren() const {
  std::vector<GameObject*> out;
  for (auto& ch : gameObject()->children())
    if (!ch->destroyed() && LayoutUtility::TakesPartInLayout(ch.get())) out.push_back(ch.get());
  return out;
}

Vector2 LayoutGroup::OwnSize() const {
  const RectTransform* rt = RectTransform::Find(gameObject());
  Rect r = rt ? rt->rect() : RectTransform::WorldRectOf(gameObject());
  return {r.width, r.height};
}

Vector2 LayoutGroup::InnerSize() const {
  Vector2 s = OwnSize();
  // Goes negative when the padding is larger than the rectangle; callers clamp where that matters.
  return {s.x - padding.horizontal(), s.y - padding.vertical()};
}

// Turns a top-left position into the pivot position that an anchored rectangle needs. With padding
// left 10 and top 5, a 50 by 30 child at (58, 0) and a centred pivot, the result is x = 10 + 58 +
// 25 = 93 and y = -5 - 15 = -20.
void LayoutGroup::SetChild(GameObject* child, float x, float y, float w, float h) const {
  auto* rt = RectTransform::Of(child);
  Vector2 pos{padding.left + x + w * rt->pivot.x, -(padding.top + y) - h * (1 - rt->pivot.y)};
  Vector2 corner{0, 1}, size{w, h};
  // Returning early for an unchanged child matters: marking it would cost the rebuilder a second
  // pass each time.
  if (rt->anchorMin == corner && rt->anchorMax == corner && rt->sizeDelta == size && rt->anchoredPosition() == pos)
    return;
  // With both anchors on one corner, sizeDelta is the full size. A child that was stretched loses
  // its stretch here, and from then on an uncontrolled one keeps the size it had at this moment.
  rt->anchorMin = rt->anchorMax = corner;
  rt->sizeDelta = size;
  rt->SetAnchoredPosition(pos);
  LayoutRebuilder::MarkChanged();
}

// The result is the share of the free room that goes before the content: 0, a half or all of it.
float LayoutGroup::AlignX(TextAnchor a) {
  switch (a) {
    case TextAnchor::UpperCenter: case TextAnchor::MiddleCenter: case TextAnchor::LowerCenter: return 0.5f;
    case TextAnchor::UpperRight: case TextAnchor::MiddleRight: case TextAnchor::LowerRight: return 1;
    default: return 0;
  }
}

float LayoutGroup::AlignY(TextAnchor a) {
  switch (a) {
    case TextAnchor::MiddleLeft: case TextAnchor::MiddleCenter: case TextAnchor::MiddleRight: return 0.5f;
    case TextAnchor::LowerLeft: case TextAnchor::LowerCenter: case TextAnchor::LowerRight: return 1;
    default: return 0;
  }
}

// --- rows and columns ------------------------------------------------------------------------

float HorizontalOrVerticalLayoutGroup::ChildSize(GameObject* c, int axis, int kind, Vector2 own) const {
  // Without control the kind is ignored, so minimum and preferred are both the current size and
  // the child can't be shrunk.
  bool control = axis == 0 ? childControlWidth : childControlHeight;
  if (!control) return RectSizeOf(c, axis, own);
  if (axis == 0) return kind == 0 ? LayoutUtility::GetMinWidth(c) : LayoutUtility::GetPreferredWidth(c);
  return kind == 0 ? LayoutUtility::GetMinHeight(c) : LayoutUtility::GetPreferredHeight(c);
}

float HorizontalOrVerticalLayoutGroup::Measure(int axis, int kind) const {
  auto children = RectChildren();
  // True when the measured axis is the one the children are lined up on. There sizes and gaps add
  // up; across it the largest child decides.
  bool along = (axis == 1) == vertical_;
  float total = 0;
  Vector2 own = OwnSize();
  for (GameObject* c : children) {
    float s = ChildSize(c, axis, kind, own);
    total = along ? total + s : std::max(total, s);
  }
  if (along && children.size() > 1) total += spacing * static_cast<float>(children.size() - 1);
  return total + (axis == 0 ? padding.horizontal() : padding.vertical());
}

// Both layout calls run this whole method. Sizes along the main axis are read before any child is
// changed, so a height that depends on a width set here is picked up by the next call.
void HorizontalOrVerticalLayoutGroup::Layout() {
  auto children = RectChildren();
  if (reverseArrangement) std::reverse(children.begin(), children.end());
  if (children.empty()) return;
  Vector2 own = OwnSize();
  Vector2 inner{own.x - padding.horizontal(), own.y - padding.vertical()};
  int main = vertical_ ? 1 : 0, cross = 1 - main;
  float innerMain = main == 0 ? inner.x : inner.y;
  float innerCross = cross == 0 ? inner.x : inner.y;
  bool controlMain = main == 0 ? childControlWidth : childControlHeight;
  bool controlCross = cross == 0 ? childControlWidth : childControlHeight;
  bool expandMain = main == 0 ? childForceExpandWidth : childForceExpandHeight;
  bool expandCross = cross == 0 ? childForceExpandWidth : childForceExpandHeight;

  size_t n = children.size();
  std::vector<float> size(n), minS(n), flex(n);
  float sumPref = 0, sumMin = 0, sumFlex = 0;
  for (size_t i = 0; i < n; ++i) {
    size[i] = ChildSize(children[i], main, 1, own);
    minS[i] = ChildSize(children[i], main, 0, own);
    float f = main == 0 ? LayoutUtility::GetFlexibleWidth(children[i]) : LayoutUtility::GetFlexibleHeight(children[i]);
    // Forced expansion gives a child at least weight 1, so children that ask for no flexible room
    // still get a share.
    flex[i] = expandMain ? std::max(f, 1.0f) : f;
    sumPref += size[i];
    sumMin += minS[i];
    sumFlex += flex[i];
  }
  float gaps = spacing * static_cast<float>(n - 1);
  float spare = innerMain - sumPref - gaps;
  // A slot is the stretch of the line reserved for a child. It differs from the child's size only
  // when children are spread out without being resized.
  std::vector<float> slot = size;
  if (controlMain) {
    if (spare > 0 && sumFlex > 0) {
      // With 300 of room, preferred widths 100 and 50 and weights 1 and 2, the spare 150 splits
      // into 50 and 100, so both end up 150 wide.
      for (size_t i = 0; i < n; ++i) size[i] += spare * flex[i] / sumFlex;
      slot = size;
      spare = 0;
    } else if (spare < 0 && sumPref > sumMin) {
      // Shrinks all children by the same fraction between preferred and minimum. With 200 of room,
      // preferred 150 and 100 and minimum 50 each, t is 100 / 150 and the sizes become about 116.7
      // and 83.3. At t = 0 they stay at their minimum and run over the end. The check on sumPref
      // above keeps the divisor from being zero.
      float t = std::clamp((innerMain - sumMin - gaps) / (sumPref - sumMin), 0.0f, 1.0f);
      for (size_t i = 0; i < n; ++i) size[i] = minS[i] + (size[i] - minS[i]) * t;
      slot = size;
      spare = 0;
    }
  } else if (expandMain && spare > 0) {
    // Two children 50 wide in 300 of room without spacing get slots of 150 and keep their width;
    // alignment then places each inside its slot.
    for (size_t i = 0; i < n; ++i) slot[i] += spare / static_cast<float>(n);
    spare = 0;
  }
  float alignMain = main == 0 ? AlignX(childAlignment) : AlignY(childAlignment);
  float alignCross = cross == 0 ? AlignX(childAlignment) : AlignY(childAlignment);
  // Room nobody took moves the whole line. Negative spare counts as 0, so an overfull line begins
  // at the inner edge whatever the alignment.
  float pos = std::max(0.0f, spare) * alignMain;
  for (size_t i = 0; i < n; ++i) {
    GameObject* c = children[i];
    float s = size[i];
    float offsetInSlot = (slot[i] - s) * alignMain;
    float cs;
    if (controlCross) {
      float fc = cross == 0 ? LayoutUtility::GetFlexibleWidth(c) : LayoutUtility::GetFlexibleHeight(c);
      cs = (expandCross || fc > 0) ? innerCross : ChildSize(c, cross, 1, own);
    } else {
      cs = RectSizeOf(c, cross, own);
    }
    // Not clamped, unlike the main axis: a child of 60 centred in 40 starts at -10 and sticks out
    // equally on both sides.
    float crossPos = (innerCross - cs) * alignCross;
    float mainPos = pos + offsetInSlot;
    if (main == 0) SetChild(c, mainPos, crossPos, s, cs);
    else SetChild(c, crossPos, mainPos, cs, s);
    pos += slot[i] + spacing;
  }
}

// --- grid ------------------------------------------------------------------------------------

void GridLayoutGroup::CellCounts(int count, int& columns, int& rows) const {
  count = std::max(count, 0);
  Vector2 inner = InnerSize();
  auto fit = [](float room, float cell, float gap) {
    // n cells need n * cell + (n - 1) * gap, hence the extra gap added to the room: 295 of room
    // with cells of 100 and gaps of 10 gives 305 / 110, so 2. The small addition keeps an exact
    // fit from being lost to rounding, and at least one cell is used however narrow the room.
    return std::max(1, static_cast<int>(std::floor((room + gap + 1e-3f) / (cell + gap))));
  };
  auto ceilDiv = [](int a, int b) { return b <= 0 ? 0 : (a + b - 1) / b; };
  switch (constraint) {
    case Constraint::FixedColumnCount:
      columns = std::max(1, constraintCount);
      rows = ceilDiv(count, columns);
      break;
    case Constraint::FixedRowCount:
      rows = std::max(1, constraintCount);
      columns = ceilDiv(count, rows);
      break;
    default:
      if (startAxis == Axis::Horizontal) {
        columns = fit(inner.x, cellSize.x, spacing.x);
        rows = ceilDiv(count, columns);
      } else {
        rows = fit(inner.y, cellSize.y, spacing.y);
        columns = ceilDiv(count, rows);
      }
  }
}

float GridLayoutGroup::preferredWidth() const {
  int cols = 0, rows = 0;
  CellCounts(static_cast<int>(RectChildren().size()), cols, rows);
  // In the flexible case the column count comes from the current width, so three children where
  // five would fit ask for three columns. A fixed column count reserves all its columns even if
  // some stay empty.
  int used = std::min(cols, static_cast<int>(RectChildren().size()));
  if (constraint == Constraint::FixedColumnCount) used = cols;
  return padding.horizontal() + used * cellSize.x + std::max(0, used - 1) * spacing.x;
}

float GridLayoutGroup::preferredHeight() const {
  int cols = 0, rows = 0;
  CellCounts(static_cast<int>(RectChildren().size()), cols, rows);
  return padding.vertical() + rows * cellSize.y + std::max(0, rows - 1) * spacing.y;
}

void GridLayoutGroup::Layout() {
  auto children = RectChildren();
  int n = static_cast<int>(children.size());
  if (n == 0) return;
  int cols = 0, rows = 0;
  CellCounts(n, cols, rows);
  // A single unfinished row is aligned by the cells it really has, not by the number that would
  // fit.
  int usedCols = startAxis == Axis::Horizontal ? std::min(cols, n) : cols;
  int usedRows = startAxis == Axis::Vertical ? std::min(rows, n) : rows;
  Vector2 inner = InnerSize();
  float blockW = usedCols * cellSize.x + (usedCols - 1) * spacing.x;
  float blockH = usedRows * cellSize.y + (usedRows - 1) * spacing.y;
  float ox = std::max(0.0f, inner.x - blockW) * AlignX(childAlignment);
  float oy = std::max(0.0f, inner.y - blockH) * AlignY(childAlignment);
  for (int i = 0; i < n; ++i) {
    // Filling by rows, child 6 of a grid with 2 columns lands in column 0, row 3. Filling by
    // columns divides by the row count instead.
    int cx = startAxis == Axis::Horizontal ? i % cols : i / rows;
    int cy = startAxis == Axis::Horizontal ? i / cols : i % rows;
    SetChild(children[static_cast<size_t>(i)], ox + cx * (cellSize.x + spacing.x), oy + cy * (cellSize.y + spacing.y),
             cellSize.x, cellSize.y);
  }
}

// --- fitter ----------------------------------------------------------------------------------

void ContentSizeFitter::SetLayoutSelf() {
  auto* rt = RectTransform::Of(gameObject());
  Vector2 before = rt->sizeDelta;
  if (horizontalFit != FitMode::Unconstrained)
    rt->SetWidth(horizontalFit == FitMode::MinSize ? LayoutUtility::GetMinWidth(gameObject())
                                                   : LayoutUtility::GetPreferredWidth(gameObject()));
  if (verticalFit != FitMode::Unconstrained)
    rt->SetHeight(verticalFit == FitMode::MinSize ? LayoutUtility::GetMinHeight(gameObject())
                                                  : LayoutUtility::GetPreferredHeight(gameObject()));
  if (!(rt->sizeDelta == before)) LayoutRebuilder::MarkChanged();
}

void ContentSizeFitter::LateUpdate() {
  // Lets a fitter work on an object with no group on it or above it.
  if (!HasLayoutAbove(gameObject())) LayoutRebuilder::ForceRebuildLayoutImmediate(gameObject());
}

}  // namespace quorin::engine::ui
