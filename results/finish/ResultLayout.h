// Where the finish page's parts stand and how they look when drawn: the dimmed backdrop over
// the ride, the result card of 812 x 600 units in the middle of the screen with its swipe
// pages clipped to it, the page indicator, the leave and share buttons under it, the
// outside-platform bars, the energy panels beside it; inside each page its title, blocks,
// totals grid, charts and best-power bar. The pages call their part once their objects exist.
//
//   ResultLayout::FinishPage(*page);    // at the end of GameResultUI::Build
//   ResultLayout::DataPage(*dataUI);    // at the end of GameResultDataUI::Awake
//
// Positions are written from the top-left with y down (as the in-ride panels are), in the
// canvas's units. Main thread only.
#pragma once

#include <string>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/ui/Text.h"

namespace quorin {

class GameResultUI;
class GameResultDataUI;
class GameResultChartUI;
class GameResultAnalysisUI;
class GameResultShareWith3rdUI;
class ElectricResultAnim;

namespace ResultLayout {

// The result card's size; the pager moves the pages one card width apart.
inline constexpr float kCardWidth = 812;
inline constexpr float kCardHeight = 600;
// The card's centre below the screen's centre.
inline constexpr float kCardOffsetY = -20;
// The bottom upload bar: as wide as the SHARE and FINISH buttons with the gap between them.
inline constexpr float kShareRowWidth = 500;

void FinishPage(GameResultUI& page);
// Sizes the page indicator for two dots or three (with the analysis page).
void Indicator(GameResultUI& page, bool analysis);
// The page's buttons in their row, just above the bottom upload bar where it stands now.
void ButtonRow(GameResultUI& page);
void DataPage(GameResultDataUI& page);
// The data page's time, best and rank blocks that are shown share their row (one shown block
// takes the whole row); called after each filling.
void ResultBlocks(GameResultDataUI& page);
void EnergyAnim(ElectricResultAnim& anim);
void ChartPage(GameResultChartUI& page);
void AnalysisPage(GameResultAnalysisUI& page);
void ShareBar(GameResultShareWith3rdUI& bar);

// Styles a text widget (size, colour "#RRGGBB", alignment, bold; no wrapping).
void Style(engine::ui::Text* t, int size, const std::string& color,
           engine::ui::TextAnchor align = engine::ui::TextAnchor::MiddleLeft, bool bold = false);
// A fixed caption in a new child at `pos` with `size`.
engine::ui::Text* Caption(engine::GameObject* parent, const std::string& name, const std::string& text,
                          engine::Vector2 pos, engine::Vector2 size, int fontSize = 16,
                          engine::ui::TextAnchor align = engine::ui::TextAnchor::MiddleLeft);

}  // namespace ResultLayout

}  // namespace quorin
