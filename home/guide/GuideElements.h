// The element views of the guide overlay: confirm dialogs, tips, the outline frame, continue and
// skip buttons, the arrow, the image element and the dimmed backdrop whose material carries the
// cut-out that lets taps through to the highlighted control ("_IsCircle", "_Center_x",
// "_Center_y", "_Width", "_Height", "_Radius", read by EventPermeate).
//
//   auto* tip = GuideTipUI::Build(overlayObject, "TipUI1");
//   tip->Show(info);
//
// Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/render/Painter.h"
#include "engine/ui/Text.h"
#include "home/guide/GuideInfo.h"

namespace quorin {

// Moves `view` onto the scene object named `anchor`; false when the anchor is blank or absent.
bool MoveToAnchor(engine::GameObject* view, const std::string& anchor, bool rotate = false);

class GuideConfirmUI : public engine::Component {
 public:
  engine::ui::Text* titleText = nullptr;
  engine::ui::Text* contentText = nullptr;
  engine::ui::Button* leftBtn = nullptr;
  engine::ui::Button* rightBtn = nullptr;
  // Shows the dialog; the buttons run the step's hooks, then `jump` to their step.
  void Show(const GuideConfirmInfo& info, int stepIndex, std::function<void(int)> jump);
  static GuideConfirmUI* Build(engine::GameObject* parent, const std::string& name);
};

class GuideTipUI : public engine::Component {
 public:
  engine::ui::Text* showText = nullptr;
  engine::ui::Image *edge = nullptr, *bubble = nullptr;
  float width = 0, height = 0;
  void Show(const GuideTipInfo& info);
  void Show(const GuideAutoHideTipInfo& info);
  static GuideTipUI* Build(engine::GameObject* parent, const std::string& name);
};

class GuideOutlineUI : public engine::Component {
 public:
  engine::ui::Image* frame = nullptr;
  float width = 0, height = 0;
  void Show(const GuideOutlineInfo& info);
};

class GuideContinueBtnUI : public engine::Component {
 public:
  engine::ui::Button* continueBtn = nullptr;
  void Show(const GuideContinueBtnInfo& info, std::function<void(int)> jump);
};

class GuideSkipBtnUI : public engine::Component {
 public:
  engine::ui::Button* skipBtn = nullptr;
  engine::ui::Text* label = nullptr;
  void Show(const GuideSkipBtnInfo& info, int stepIndex, std::function<void(int)> jump);
};

class GuideArrowUI : public engine::Component {
 public:
  void Show(const GuideArrowInfo& info);
};

class GuideImageUI : public engine::Component {
 public:
  engine::GameObject* btns = nullptr;
  engine::ui::Button* leftBtn = nullptr;
  engine::ui::Button* rightBtn = nullptr;
  std::vector<std::string> spritesEn, spritesSim;  // one picture per step number
  engine::ui::Image* selfImage = nullptr;
  void Show(const GuideImageInfo& info, int stepIndex, bool canChoose,
            std::function<void(int)> jump);
};

class GuideBackgroundUI : public engine::Component {
 public:
  engine::ui::Image* backgroundImage = nullptr;
  // Sets the cut-out over the anchor of `info` when `canHandle`, else none.
  void SetRectState(const GuideOutlineInfo& info, bool canHandle);
  // No cut-out; alpha 0.5 while the device guide runs, else 0.1.
  void ResetState();
  engine::ui::Material& mat();
};

// The backdrop as drawn: its image's colour over the whole overlay except the cut-out its
// material names, placed as the click pass-through reads it (EventPermeate::InsideHole), so
// the rider sees the control that a tap reaches.
class GuideBackdropPaint : public engine::Component, public engine::render::Paintable {
 public:
  engine::ui::Image* image = nullptr;
  bool ReplacesGraphic() const override { return true; }
  void OnPaint(engine::render::Painter& painter, engine::Rect box) override;
  // The cut-out in the painter's units (y down) inside the backdrop's `box`; empty: none.
  engine::Rect Hole(engine::Rect box) const;
};

// Builds the image element that the template "Guide/TipImgBg" instantiates.
std::shared_ptr<engine::GameObject> BuildTipImage(engine::GameObject* parent);

}  // namespace quorin
