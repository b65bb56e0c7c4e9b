// The workout library pages' rules, kept apart from the widgets so that they can be read and
// tested as plain values: the catalogue type of a machine, tab widths, the tab bar's snap, the
// difficulty colours, the last-trained tag, the plan list's scroll rate, the class chart's
// cadence labels, the rowing posture names, the ability input's bounds and the ranking's
// pinned-row check.
//
//   int type = library::CatalogueType(ConnectMode::SpinningBike, DeviceFlywheel::LiveFly, 0);  // 2
//   float x = library::SnapDistance(430, 210, 1500, 1000);                                      // 420
//
// Pure functions; any thread.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "devices/DeviceTypes.h"

namespace quorin::library {

// The catalogue type asked of the server: 0 bicycle, 1 dead flywheel, 2 live flywheel, 4 rower;
// a spinning bike whose flywheel is not chosen keeps `previous`.
int CatalogueType(ConnectMode machine, DeviceFlywheel flywheel, int previous);

// A tab's width: 366 units when there are exactly two categories, else 200.
float TabWidth(size_t categories);

// Where a released tab bar comes to rest: the nearer multiple of `unit` to |position|, held to
// the end of the tab layout (`layoutWidth` - `viewWidth`) when that is positive and nearer.
float SnapDistance(float position, float unit, float layoutWidth, float viewWidth);

// The difficulty colours: index 0 for marks beyond the level, 1..5 for the level itself; the
// catalogue rows use base "#4C5462", the training views "#989DA3".
inline constexpr const char* kRowBaseColour = "#4C5462";
inline constexpr const char* kViewBaseColour = "#989DA3";
// The colour of mark `i` (from 0) of a class of `difficulty`; a level outside 0..5 counts as
// its nearer bound.
std::string DifficultyColour(int i, int difficulty, const char* base);
int ClampDifficulty(int difficulty);

// The last-trained tag `s` seconds after the training: the language key ("minutes ago",
// "hours ago", "day ago", "days ago" or "days +") and the number it is formatted with.
struct ElapsedTag {
  std::string key;
  int n = 0;
};
ElapsedTag LastTrainedTag(long long s);

// The plan list's vertical scroll rate of entry `index` in row `rIndex` of `count` entries
// under `roots` week headers (0: a flat list).
float ScrollRate(int rIndex, int index, int count, int roots);

// The chart's cadence labels from the steps' target cadences: label j = a - (a / 5) x j for the
// first `labels` - 1 labels, a the highest target cut to a whole number.
std::vector<std::string> ChartLabels(const std::vector<float>& targetCadences, int labels);

// The ability input after editing: bounded to 30..180; none when the text is not a whole number
// (the field is then cleared).
inline constexpr int kMinSpinAbility = 30, kMaxSpinAbility = 180;
std::optional<std::string> ClampAbility(const std::string& text);

// Whether the rider's own row at `selfIndex` (-1 absent) lies inside a viewport of `viewport`
// units with rows of `rowHeight` and 4 units between them (then the pinned row hides).
bool OwnRowInView(int selfIndex, float viewport, float rowHeight);

// The rowing posture a rowing step asks for (codes 1..5), as its name; "" for any other code.
std::string GetRowerPostureString(int posture);

// A figure as "0.00".
std::string TwoDecimals(double v);

}  // namespace quorin::library
