// The guide's step files as the app carries them ("Guide/Steps/China/..."), written for the
// fixture world: every in-ride step starts with a timed tip ("tip2"/"tip3") whose start and end
// are readings of the ride clock the ride mode uses.
//
//   RegisterGuideStepFiles();
//   auto text = Resources::LoadText(GuideFilePath::bikeFreeRide);
//
// Main thread only.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quorin {

// One timed step of a built-in step file.
struct GuideTimedStep {
  float startTime = 0, endTime = 0;
  std::string content;
  std::optional<int> toIndex;  // none: the next step, or -1 after the last
};

// The step file text of `steps`: step k follows on to k + 1 unless it names its own
// `toIndex`; the last one ends the guide (-1).
std::string GuideStepFileText(const std::vector<GuideTimedStep>& steps);
// Sets the eleven step files and the demo race as the app's text resources.
void RegisterGuideStepFiles();

}  // namespace quorin
