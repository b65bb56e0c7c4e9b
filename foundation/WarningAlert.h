// The global toast: texts are queued and shown one after another for 2 s each; each entry's
// optional callback runs when its 2 s are over, and the toast hides 2 s after the last one.
// The text box is fitted to each text (wrapping past its maximum width). The toast stands on a
// plate of its own, on a canvas of its own above every page, list and dialog, in a band of the
// screen where it covers no control a rider can reach nor another toast (the top band under the
// pages' header first, as the app's other short messages stand, then the bottom one, then bands
// nearer the middle), so a message never hides the button a rider taps next nor the page's title.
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
#include "engine/ui/Image.h"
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

  // The toast's sorting order: above every page, drop-down list and dialog.
  static constexpr int kSortingOrder = 31000;
  // The drawing scale of the toast's box: its sizes are the template's units (a 16-unit text in
  // a box of at most 266), drawn twice as large on the screen's canvas.
  static constexpr float kScale = 2;
  // The plate's margin around the text box, in the template's units.
  static constexpr float kPadX = 16, kPadY = 10;
  // The plate's colour: lighter than the pages' and the kit's buttons, so a message reads as
  // standing on them.
  static constexpr engine::Color kPlate{0.3f, 0.33f, 0.4f, 1};

  engine::ui::Text* warningText = nullptr;
  // Whether the toast moves to a band clear of the controls (off: it stays where it was put).
  bool keepClear = true;
  engine::ui::Image* ground = nullptr;  // the plate under the text, fitted to its box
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
  // The margin of the bottom band to the screen's edge, in the screen's units.
  static constexpr float kEdgeMargin = 24;
  // The pages' header (the back button, the title) from the screen's top edge, in the screen's
  // units: the top band starts under it.
  static constexpr float kHeaderBand = 112;
  // Moves the toast (anchored at its parent's middle) to the first band of the screen (top,
  // bottom, then nearer the middle) whose rectangle covers no control drawn on top there and no
  // other toast; where each covers some, the band covering the fewest. Returns the number of
  // them the toast covers where it now stands.
  int Place();
  // Keeps the plate fitted to the text box and the toast clear of the controls.
  void LateUpdate() override;

 private:
  engine::Task<void> RunQueue(uint64_t generation);
  uint64_t generation_ = 0;
  std::string placedText_;
  engine::Vector2 placedSize_{};
};

}  // namespace quorin
