// The click pass-through of the guide's darkened background: the background leaves a circular
// or rectangular hole (its material's "_Center_x", "_Center_y", "_Radius", "_Width",
// "_Height", "_IsCircle", in layout units of an 812 x 375 reference screen, relative to the
// screen centre). A click inside the hole goes to the first button under the pointer; a view
// whose picture catches clicks stops it; a click outside the hole is swallowed.
//
//   bg->AddComponent<EventPermeate>();     // on the background's image object
//   EventPermeate::InsideHole({1624, 750}, {299 + 812, 39 + 375}, hole);   // true
//
// Main thread only.
#pragma once

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/ui/EventSystem.h"

namespace quorin {

class EventPermeate : public engine::Component, public engine::ui::IPointerClickHandler {
 public:
  struct Hole {
    engine::Vector2 center;
    float radius = 0, height = 0, width = 0;
    bool isCircle = false;
  };
  Hole hole;
  int passedOn = 0, swallowed = 0;  // clicks handed to a button / stopped

  // Whether the click at `p` (screen pixels) on a screen of `screen` pixels is inside the hole.
  static bool InsideHole(engine::Vector2 screen, engine::Vector2 p, const Hole& hole);

  void Update() override;
  void OnPointerClick(engine::ui::PointerEventData& e) override;

 private:
  void ReadMaterial();
};

}  // namespace quorin
