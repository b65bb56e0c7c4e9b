// The plain summary a mode panel shows while the mode's own owner (rowing, rower room race,
// explore, music class, music race) has not filled it: the ride's name over a grid of its
// totals (distance, riding time, average power, calories; strokes on a rower).
//
//   ModePanelSummary::Fill(panel, MatchType::FreeRow);   // the panel was just shown
//
// Main thread only.
#pragma once

#include "engine/GameObject.h"
#include "shell/RideTypes.h"

namespace quorin::ModePanelSummary {

// Fills `panel` (once; later calls refresh the values) from the ride that ended.
void Fill(engine::GameObject* panel, MatchType mode);

}  // namespace quorin::ModePanelSummary
