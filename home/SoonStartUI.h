// The soon-start strip of the home page: the races and group practices the rider enrolled in,
// each with its name and the time to its start ("started" once it began), from the home data
// store's soon-start list. Rows are reused between fills.
//
//   strip->FreshUI();   rows[0]->text == "Evening race  30:00"
//
// Main thread only.
#pragma once

#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/ui/Text.h"

namespace quorin {

class SoonStartUI : public engine::Component {
 public:
  std::vector<engine::ui::Text*> rows;
  static SoonStartUI* Create(engine::GameObject* page);
  void OnEnable() override;
  // Refills from the store; hides the strip when the list is empty.
  void FreshUI();
  // "MM:SS" (or "H:MM:SS") until the start; "started" below 1 s.
  static std::string StartsIn(int64_t seconds);
};

}  // namespace quorin
