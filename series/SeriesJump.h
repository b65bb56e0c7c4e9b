// Series links: a link names a series and one of its legs; the series and the leg are selected
// in the series store, then the detail opens for a rider not enrolled, or the running leg is
// entered (access check, event race or competition). Only the newest link acts: a link that
// arrives while an earlier one waits for its replies takes over, and the earlier one stops.
//
//   SeriesJump::Handle(21, 2101);
//
// Main thread only.
#pragma once

#include <functional>
#include <string>

namespace quorin {

namespace SeriesJump {

struct Hooks {
  // A short message over everything (a toast).
  std::function<void(const std::string& text)> toast;
  // Opens the series page on the selected series' detail.
  std::function<void()> openDetail;
};
inline Hooks hooks;

// Handles a link to leg `meid` of series `mid`.
void Handle(int mid, int meid);

}  // namespace SeriesJump

}  // namespace quorin
