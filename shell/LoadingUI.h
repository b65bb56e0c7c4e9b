// The global busy overlay, shown while the app waits (usually for an HTTP reply), and the
// progress bar of the loading scenes.
//
//   GameController::manager->loadingUI->ShowWithText("", 0);
//   ... on reply: GameController::manager->loadingUI->Hide();
//
// Main thread only.
#pragma once

#include <string>

#include "engine/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace quorin {

class LoadingUI : public engine::Component {
 public:
  engine::ui::Text* showText = nullptr;
  bool show = false;
  // While set (the home page opening), requests to show are ignored.
  bool ctrlByHP = false;

  // Creates the overlay object (hidden) under `parent` with its text line.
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
