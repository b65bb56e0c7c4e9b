// The finish banner at the end of a ride: shown for 3 s, then the caller's callback runs and
// the banner hides. Every Show schedules its own step (hosted by the root, never cancelled).
//
//   finish->Show([] { OpenResults(); });
//
// Main thread only.
#pragma once

#include <string>

#include "engine/GameObject.h"
#include "foundation/UtilCallbacks.h"

namespace quorin {

class FinishAlert : public engine::Component {
 public:
  static FinishAlert* Create(engine::GameObject* parent, const std::string& name = "FinishAlert");

  void Show(Util::NoneParamFunction callback);
  bool IsShown() const;
};

}  // namespace quorin
