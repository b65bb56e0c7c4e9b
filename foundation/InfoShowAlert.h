// A timed notice with a large main text and an optional second line; a new Show replaces the
// notice on screen (its callback is dropped) and restarts the timer.
//
//   auto* notice = InfoShowAlert::Create(canvas);
//   notice->Show(I18N::GetText("Congratulations on completing the route."), 3, time, [] { Next(); });
//
// Main thread only.
#pragma once

#include <string>

#include "engine/GameObject.h"
#include "engine/Task.h"
#include "engine/ui/Text.h"
#include "foundation/UtilCallbacks.h"

namespace quorin {

class InfoShowAlert : public engine::Component {
 public:
  static InfoShowAlert* Create(engine::GameObject* parent, const std::string& name = "InfoShowAlert");

  engine::ui::Text* showText = nullptr;
  float timer = 0;
  engine::ui::Text* warningText = nullptr;
  engine::RoutineHandle warningCor;

  // Shows `text` at `fontSize` with `_showText` as the second line (hidden when empty), hides
  // after `time` seconds and then runs `_callback`.
  void Show(const std::string& text, float time = 3, const std::string& _showText = "",
            Util::NoneParamFunction _callback = {}, int fontSize = 70);
  bool IsShown() const;
};

}  // namespace quorin
