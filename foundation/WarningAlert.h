// The global toast: texts are queued and shown one after another for 2 s each; each entry's
// optional callback runs when its 2 s are over, and the toast hides 2 s after the last one.
// The text box is fitted to each text (wrapping past its maximum width).
//
//   auto* toast = WarningAlert::Create(canvas);
//   toast->Show(I18N::GetText("NetworkError"));
//   toast->Show(I18N::GetText("Saved"), [] { Close(); });
//   toast->Hide();                         // drops everything queued, callbacks included
//
// Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "engine/GameObject.h"
#include "engine/Task.h"
#include "engine/ui/Text.h"
#include "foundation/UtilCallbacks.h"

namespace quorin {

class WarningAlert : public engine::Component {
 public:
  struct WarningAlertInfo {
    std::string text;
    float time = 2;
    Util::NoneParamFunction callback;
  };

  // Builds the toast's page template (hidden) under `parent`.
  static WarningAlert* Create(engine::GameObject* parent, const std::string& name = "WarningAlert");

  engine::ui::Text* warningText = nullptr;
  engine::RoutineHandle warningCor;
  int32_t textSizeMinWidth = 56;
  int32_t textSizeMaxWidth = 266;
  std::deque<WarningAlertInfo> queue;

  // Queues a toast of `text` for 2 s; `callback` runs after its 2 s. `fontSize` is accepted and
  // not used (the toast keeps its own size).
  void Show(const std::string& text, Util::NoneParamFunction callback = {}, int fontSize = 16);
  // Stops the toast in progress, drops the queue (no callbacks run), hides and empties it.
  void Hide();
  // Sets the text and fits its box: the preferred width up to textSizeMaxWidth, beyond that
  // the maximum width and the wrapped height (rounded up).
  void SetTextSize(engine::ui::Text* targetText, const std::string& contentStr);
  // True while the toast is on screen.
  bool IsShown() const;

 private:
  engine::Task<void> RunQueue(uint64_t generation);
  uint64_t generation_ = 0;
};

}  // namespace quorin
