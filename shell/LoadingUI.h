// The global busy overlay, shown while the app waits (usually for an HTTP reply): a light cover
// over the screen, the busy indicator turning in its middle (a sprite animation) and a line of
// text under it; and the progress bar of the loading scenes.
//
//   GameController::manager->loadingUI->ShowWithText("", 0);
//   ... on reply: GameController::manager->loadingUI->Hide();
//
// Main thread only.
#pragma once

#include <functional>
#include <string>

#include "engine/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace quorin {

class LoadingUI : public engine::Component {
 public:
  engine::ui::Text* showText = nullptr;
  // The busy indicator: its image, and the sprite renderer its animation plays on.
  engine::GameObject* busyIndicator = nullptr;
  bool show = false;
  // While set (the home page opening), requests to show are ignored.
  bool ctrlByHP = false;

  // The frames of the busy indicator, in the order played, and how many a second.
  static constexpr int kBusyFrames = 8;
  static constexpr float kBusyFramesPerSecond = 12;
  // Called with each busy indicator made (the composition shows the animation in its image).
  static inline std::function<void(engine::GameObject* indicator)> indicatorMade;

  // Creates the overlay object (hidden) under `parent`: its cover, the busy indicator and the
  // text line under it.
  static LoadingUI* Create(engine::GameObject* parent);

  // Shows the overlay with `text` unless already shown or ctrlByHP; with `seconds` > 0 it hides
  // itself after that long.
  void ShowWithText(const std::string& text, float seconds = 0);
  void Hide();
  bool Visible() const { return gameObject()->activeSelf(); }

 private:
  engine::RoutineHandle hideCor_;
};

class LoadingProgress : public engine::Component {
 public:
  engine::ui::RectTransform* progressImg = nullptr;
  float maxWidth = 772;
  // Fill width = percent / 100 * maxWidth (no clamping).
  void SetProgress(float percent);
};

}  // namespace quorin
