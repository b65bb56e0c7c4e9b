// Colours from hex texts ("#RRGGBB" or "#RRGGBBAA", either case, cached per text), the fixed
// colours of rows, ranks and difficulty marks, and a step toward a target value.
//
//   engine::Color c = Util::GetColorFromString("#FF6849");        // alpha 1
//   engine::Color faded = Util::GetColorFromString("#FF6849", 0.5f);
//   auto bad = Util::TryGetColorFromString("#12");                 // nullopt
//
// Main thread only (the caches are plain maps).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Math.h"

namespace quorin::Util {

// The colour of a text: red, green, blue from characters 1-6 (the first character is skipped
// unchecked), alpha from 7-8 when present and hex, else 1. nullopt for a text shorter than 7
// characters or bad colour digits. Cached by exact text.
std::optional<engine::Color> TryGetColorFromString(std::string_view text);
// The same; a bad text logs an error and gives opaque white (not cached).
engine::Color GetColorFromString(std::string_view text);
// Red, green, blue from the text and the given alpha; cached by (alpha * 100, truncated) and
// text, so within one hundredth the first alpha asked for is the one returned.
engine::Color GetColorFromString(std::string_view text, float alpha);

// The app's accent, the one orange of selected tabs and marks, main buttons and highlights:
// white text on it reads at 3.3:1. Every page takes it from here.
inline constexpr uint32_t kAccentRgb = 0xEB6043;
// The accent as a colour text, "#EB6043" (for rich-text colour tags and colour tables).
const std::string& AccentHex();
// The accent as a colour with the given alpha.
engine::Color AccentColor(float alpha = 1);
// The text colour of a row's words on the accent (a chosen tab, a badge): near black, 5.7:1.
engine::Color OnAccentTextColor();

// The accent when selected, else "#C1C4C9" (text colour of quick-play rows).
engine::Color GetColorQuickPlay(bool selected);
// Rank colour of a rate: >= 2 (255, 216, 54), >= 1 (255, 75, 95), >= 0.8 (255, 116, 54), else
// (42, 229, 117).
engine::Color GetColorForOrder(float rate);
// Difficulty colour texts by level 0-5 (0 = unlit "#989DA3"); levels above 5 use level 5.
std::string DifficultyColorText(int level);
// `current` moved toward `target` by at most `change`, never past it.
float LerpToTarget(float current, float target, float change);

// The ink a text needs on a plate of `ground`: the pages' dark ink (#12141B) or white, whichever
// stands out more (the contrast ratio of their relative luminances).
engine::Color InkOn(const engine::Color& ground);
// The contrast ratio of two colours (1 .. 21, alpha ignored).
double ContrastRatio(const engine::Color& a, const engine::Color& b);
// The contrast a list row's text needs against its row (a page's texts need 3:1).
constexpr double kRowContrast = 4.5;
// `ink` where it contrasts `ratio` or better with `ground` (a designed colour kept), else InkOn.
engine::Color ReadableOn(const engine::Color& ink, const engine::Color& ground, double ratio = 3.0);

// Colour text "#RRGGBB" (or "#RRGGBBAA" with `withAlpha`) of a colour, upper-case hex.
std::string ColorToHex(const engine::Color& color, bool withAlpha = false);

}  // namespace quorin::Util
