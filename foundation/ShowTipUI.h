// The in-ride tip banner with a priority: a tip of lower priority than the one on screen is
// ignored; First tips get a red background and font size 16, others 20.
//
//   tips->ShowWithText(I18N::GetText("Cadence too low"), 3, TipType::Second);
//   tips->Hide(TipType::Second);           // only when that tip is the one shown
//
// Main thread only.
#pragma once

#include <string>

#include "engine/GameObject.h"
#include "engine/Task.h"
#include "engine/ui/Text.h"
#include "foundation/ToastTypes.h"

namespace quorin {

class ShowTipUI : public engine::Component {
 public:
  static ShowTipUI* Create(engine::GameObject* parent, const std::string& name = "ShowTipUI");

  engine::ui::Text* topText = nullptr;
  engine::ui::Text* showText = nullptr;
  engine::GameObject* redBg = nullptr;
  TipType curType = TipType::None;
  engine::RoutineHandle warningCor;

  // Shows `text` for `time` seconds unless a tip of higher priority is on screen.
  void ShowWithText(const std::string& text, float time, TipType type);
  // Hides the banner only when the tip on screen has this priority.
  void Hide(TipType type);
  bool IsShown() const;
};

}  // namespace quorin
