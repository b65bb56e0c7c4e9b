// The guide overlay: the page that walks a new rider through the app. The guide steps decide
// what it shows; the root decides when it may show at all (its show condition).
//
//   auto* guide = gc->guideUI->GetComponent<GuideUI>();
//   if (guide->CanShow()) guide->gameObject()->SetActive(true);
//
// Main thread only.
#pragma once

#include <functional>

#include "engine/GameObject.h"

namespace quorin {

class GuideUI : public engine::Component {
 public:
  // Set by the start-up bootstrap; an overlay without one may always show.
  std::function<bool()> showCondition;
  bool CanShow() const { return !showCondition || showCondition(); }
};

}  // namespace quorin
