/*
 * Shows a ride's totals as captioned values on a mode panel. Fill reads the figures through
 * optional callbacks in ResultSources, and a missing figure source gives zero instead of dropping
 * its cell. No state is held here: texts are found again by name under the panel, so the first
 * call builds them and later calls only write new values.
 */
#include "results/finish/ModePanelSummary.h"
#include "engine/text/Texts.h"

#include <string>

#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "foundation/UtilColor.h"
#include "foundation/UtilText.h"
#include "results/finish/ResultLayout.h"
#include "results/finish/ResultSources.h"
#include "results/finish/ResultText.h"
#include "ride/hud/panels/PanelKit.h"
#include "shell/I18N.h"
#include "shell/RideModeUtil.h"

namespace quorin::ModePanelSummary {

namespace {

std::string LanguageText(const std::string& key) { return I18N::GetText(key); }

// The value text named `name` under `panel`, made (with its caption) on first use.
engine::ui::Text* Value(engine::GameObject* panel, const std::string& name, const std::string& caption, int column,
                        int row) {
  // An existing text is returned as it stands, so caption, column and row matter only on the call
  // that creates it.
  if (engine::GameObject* go = panel->Find(name)) return go->GetComponent<engine::ui::Text>();
  // Column 2, row 1 starts at x 32 + 508 = 540, y 240; the 254 step leaves 14 between cells 240
  // wide.
  engine::Vector2 origin{32.0f + 254.0f * static_cast<float>(column), 120.0f + 120.0f * static_cast<float>(row)};
  auto* value = ResultLayout::Caption(panel, name, "", origin, {240, 56}, 40);
  value->fontStyle = engine::ui::FontStyle::Bold;
  // Fill looks this name up to hide the strokes caption, so the suffix must match there.
  ResultLayout::Caption(panel, name + "Caption", caption, {origin.x, origin.y + 60}, {240, 26}, 16)->color =
      Util::GetColorFromString("#989DA3");
  return value;
}

}  // namespace

void Fill(engine::GameObject* panel, MatchType mode) {
  if (!panel) return;
  // A panel that already has an Image keeps its own colour.
  if (!panel->GetComponent<engine::ui::Image>()) {
    auto* bg = panel->AddComponent<engine::ui::Image>();
    bg->color = Util::GetColorFromString("#1E2126");
    bg->raycastTarget = false;
  }
  auto& src = ResultSources::Get();
  const RidingStatusData* stats = src.stats ? src.stats() : nullptr;
  bool rower = src.connectMode && src.connectMode() == ConnectMode::Rower;
  engine::ui::Text* title = nullptr;
  if (engine::GameObject* go = panel->Find("SummaryTitle")) title = go->GetComponent<engine::ui::Text>();
  else title = ResultLayout::Caption(panel, "SummaryTitle", "", {32, 24}, {748, 48}, 28);
  title->fontStyle = engine::ui::FontStyle::Bold;
  std::string name = ResultText::GameName(mode);
  // The title falls back from the game name to the mode's name, then to a generic word.
  if (name.empty()) name = Util::GetCurMatchTypeName(mode, LanguageText);
  title->SetText(name.empty() ? Tr("RESULT") : name);

  float distance = src.distance ? src.distance() : 0;
  float time = src.totalRidingTime ? src.totalRidingTime() : 0;
  float power = stats ? const_cast<RidingStatusData*>(stats)->AvgPower(false) : 0;
  // The caption is in km, so a distance of 5250 is shown as 5.25.
  Value(panel, "SummaryDistance", Tr("DISTANCE (km)"), 0, 0)
      ->SetText(ResultText::Format(distance / 1000.0, 2));
  Value(panel, "SummaryTime", Tr("TIME"), 1, 0)->SetText(Util::SecondToStringWithFormat(time, "m:s:c"));
  Value(panel, "SummaryPower", Tr("AVG POWER (W)"), 2, 0)->SetText(ResultText::Format(power, 0));
  Value(panel, "SummaryCalories", Tr("CALORIES (kcal)"), 0, 1)
      ->SetText(ResultText::Format(stats ? stats->calorie : 0, 1));
  engine::ui::Text* strokes = Value(panel, "SummaryStrokes", Tr("STROKES"), 1, 1);
  strokes->SetText(ResultText::Format(stats ? stats->GetStrokeCount() : 0, 0));
  // Value and caption are siblings under the panel, so each is switched separately, on every call.
  strokes->gameObject()->SetActive(rower);
  if (engine::GameObject* c = panel->Find("SummaryStrokesCaption")) c->SetActive(rower);
}

}  // namespace quorin::ModePanelSummary
