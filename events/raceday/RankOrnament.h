// A rank text written for the ornament face of the race's strips, drawn as it is meant: in
// "A3B" the "A" is the left laurel branch, the "B" the right one and the digits stand between
// them. The component sits on the text's object, keeps the text itself clear and draws the
// branches in gold around the digits in white, so what the strip holds stays the text it was
// given.
//
//   auto* ornament = rankText->gameObject()->AddComponent<RankOrnament>();
//   rankText->text = "A3B";                       // drawn as a laurel, "3", a laurel
//
// Main thread only.
#pragma once

#include <string>

#include "engine/GameObject.h"
#include "engine/render/Painter.h"

namespace quorin {

class RankOrnament : public engine::Component, public engine::render::Paintable {
 public:
  // What an ornament text holds: a branch before and after, and the plain text between.
  struct Parts {
    bool left = false, right = false;
    std::string middle;
  };
  static Parts Split(const std::string& text);

  engine::Color branchColour{0.95f, 0.74f, 0.18f, 1};

  void Awake() override;
  void OnPaint(engine::render::Painter& painter, engine::Rect box) override;
};

}  // namespace quorin
