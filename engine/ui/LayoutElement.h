// Layout sizes: what an object asks of the layout groups around it (minimum, preferred and
// flexible width and height), from a LayoutElement, a text, an image or a nested group, and
// the interfaces that layout controllers implement.
//
//   auto* le = chip->AddComponent<ui::LayoutElement>();
//   le->preferredWidth = 100; le->flexibleWidth = 1;
//   float w = ui::LayoutUtility::GetPreferredWidth(chip);    // 100
//
// Main thread only.
#pragma once

#include "engine/GameObject.h"

namespace quorin::engine::ui {

// A source of layout sizes; a value < 0 means "no opinion".
class ILayoutElement {
 public:
  virtual ~ILayoutElement() = default;
  virtual float minWidth() const { return -1; }
  virtual float preferredWidth() const { return -1; }
  virtual float flexibleWidth() const { return -1; }
  virtual float minHeight() const { return -1; }
  virtual float preferredHeight() const { return -1; }
  virtual float flexibleHeight() const { return -1; }
  // Among sources on one object the highest priority with an opinion wins (then the largest).
  virtual int layoutPriority() const { return 0; }
};

// Places the children of its object (layout groups, flow layouts).
class ILayoutController {
 public:
  virtual ~ILayoutController() = default;
  virtual void SetLayoutHorizontal() = 0;
  virtual void SetLayoutVertical() = 0;
};

// Sizes its own object (content size fitters); runs before the controllers of its parent.
class ILayoutSelfController {
 public:
  virtual ~ILayoutSelfController() = default;
  virtual void SetLayoutSelf() = 0;
};

class LayoutElement : public Component, public ILayoutElement {
 public:
  bool ignoreLayout = false;  // layout groups skip the object
  float minWidthValue = -1, preferredWidthValue = -1, flexibleWidthValue = -1;
  float minHeightValue = -1, preferredHeightValue = -1, flexibleHeightValue = -1;
  int priority = 1;

  void SetPreferredSize(float w, float h) {
    preferredWidthValue = w;
    preferredHeightValue = h;
  }
  float minWidth() const override { return minWidthValue; }
  float preferredWidth() const override { return preferredWidthValue; }
  float flexibleWidth() const override { return flexibleWidthValue; }
  float minHeight() const override { return minHeightValue; }
  float preferredHeight() const override { return preferredHeightValue; }
  float flexibleHeight() const override { return flexibleHeightValue; }
  int layoutPriority() const override { return priority; }
};

namespace LayoutUtility {
// The sizes of `go` from its enabled layout sources (0 when none has an opinion). The
// preferred size is at least the minimum.
float GetMinWidth(const GameObject* go);
float GetPreferredWidth(const GameObject* go);
float GetFlexibleWidth(const GameObject* go);
float GetMinHeight(const GameObject* go);
float GetPreferredHeight(const GameObject* go);
float GetFlexibleHeight(const GameObject* go);
// True when `go` has an enabled layout source (layout element, text, image, group).
bool HasLayoutElement(const GameObject* go);
// True when layout groups place `go`: active and not marked ignoreLayout.
bool TakesPartInLayout(const GameObject* go);
}  // namespace LayoutUtility

namespace LayoutRebuilder {
// Runs every size fitter (children first) and every layout controller (parents first) in
// the subtree of `root`; once more when that moved something, so that sizes depending on
// each other settle.
void ForceRebuildLayoutImmediate(GameObject* root);
// Controllers and fitters call it when they changed a rectangle (custom controllers should
// too, or the settling pass is skipped).
void MarkChanged();
}  // namespace LayoutRebuilder

}  // namespace quorin::engine::ui
