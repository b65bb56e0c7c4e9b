#include "results/finish/ResultLayout.h"
#include "engine/text/Texts.h"

#include <vector>

#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "foundation/UtilColor.h"
#include "results/finish/ElectricResultAnim.h"
#include "results/finish/GameResultAnalysisUI.h"
#include "results/finish/GameResultChartUI.h"
#include "results/finish/GameResultDataUI.h"
#include "results/finish/GameResultShareWith3rdUI.h"
#include "results/finish/GameResultUI.h"
#include "results/finish/ResultUIAnim.h"
#include "ride/hud/panels/PanelKit.h"

namespace quorin::ResultLayout {

namespace {

using engine::Vector2;
using engine::ui::TextAnchor;
using panels::Place;

constexpr const char* kBackdrop = "#0E1013";
constexpr const char* kCard = "#1E2126";
constexpr const char* kBlock = "#272B31";
const char* kAccent() { return Util::AccentHex().c_str(); }
constexpr const char* kMuted = "#989DA3";
constexpr const char* kWhite = "#FFFFFF";

// Above the in-ride panels, under the root's dialogs (the FTP offer shows over the page).
constexpr int kPageSortingOrder = 50;

engine::Color Hex(const char* hex, float alpha = 1) { return Util::GetColorFromString(hex, alpha); }

void Fill(engine::GameObject* go) {
  if (go) engine::ui::RectTransform::Of(go)->SetStretch();
}

void Paint(engine::GameObject* go, const char* hex, float alpha = 1) {
  if (!go) return;
  auto* img = go->GetComponent<engine::ui::Image>();
  if (!img) img = go->AddComponent<engine::ui::Image>();
  img->color = Hex(hex, alpha);
  img->raycastTarget = false;
}

// Places `go` from its parent's top-left corner.
void At(engine::GameObject* go, Vector2 pos, Vector2 size) {
  if (go) Place(go, {0, 0}, pos, size);
}

void AtText(engine::ui::Text* t, Vector2 pos, Vector2 size) {
  if (t) At(t->gameObject(), pos, size);
}

// A button's face: its colour and a centred label in a child "Text".
void Face(engine::ui::Button* b, const char* hex, const std::string& label, int fontSize = 22) {
  if (!b) return;
  engine::GameObject* go = b->gameObject();
  auto* img = go->GetComponent<engine::ui::Image>();
  if (img) {
    img->color = Hex(hex);
    b->targetGraphic = img;
  }
  engine::ui::Text* text = nullptr;
  for (const auto& c : go->children())
    if (c->name() == "Text") text = c->GetComponent<engine::ui::Text>();
  Vector2 size = engine::ui::RectTransform::Of(go)->sizeDelta;
  if (!text) text = Caption(go, "Text", label, {0, 0}, size, fontSize, TextAnchor::MiddleCenter);
  text->SetText(label);
  Style(text, fontSize, kWhite, TextAnchor::MiddleCenter, true);
}

// One page indicator dot: a grey dot, orange while its page shows; a tap on it (anywhere in the
// area around it) turns to its page.
void Dot(engine::ui::Toggle* t, float x) {
  if (!t) return;
  engine::GameObject* go = t->gameObject();
  At(go, {x, 3}, {36, 36});
  Paint(go, kMuted, 0.01f);  // the tap area
  go->GetComponent<engine::ui::Image>()->raycastTarget = true;
  t->transition = engine::ui::Transition::None;
  panels::MakeBox(go, "Dot", {0, 0}, {14, 14}, Hex(kMuted, 0.6f))->GetComponent<engine::ui::Image>()->raycastTarget = false;
  auto* mark = panels::MakeBox(go, "Checkmark", {0, 0}, {14, 14}, Hex(kAccent()));
  t->graphic = mark->GetComponent<engine::ui::Image>();
  t->graphic->SetEnabled(t->isOn());
}

// A block of the data page: a caption above a large value.
void Block(engine::GameObject* block, engine::ui::Text* value, engine::ui::Text* caption, Vector2 pos) {
  At(block, pos, {240, 112});
  Paint(block, kBlock);
  if (caption) {
    AtText(caption, {16, 10}, {208, 26});
    Style(caption, 16, kMuted);
  }
  AtText(value, {16, 40}, {208, 60});
  Style(value, 40, kWhite, TextAnchor::MiddleLeft, true);
}

// A cell of the totals grid: the value over its caption.
void Cell(engine::GameObject* page, engine::ui::Text* value, const std::string& name, const std::string& caption,
          int column, int row) {
  Vector2 origin{32.0f + 254.0f * static_cast<float>(column), 286.0f + 100.0f * static_cast<float>(row)};
  AtText(value, origin, {240, 52});
  Style(value, 36, kWhite, TextAnchor::MiddleLeft, true);
  auto* c = Caption(page, name, caption, {origin.x, origin.y + 54}, {240, 26}, 16);
  c->color = Hex(kMuted);
}

}  // namespace

void Style(engine::ui::Text* t, int size, const std::string& color, TextAnchor align, bool bold) {
  if (!t) return;
  t->fontSize = size;
  t->color = Util::GetColorFromString(color);
  t->alignment = align;
  t->wrap = false;
  t->fontStyle = bold ? engine::ui::FontStyle::Bold : engine::ui::FontStyle::Normal;
  t->raycastTarget = false;
}

engine::ui::Text* Caption(engine::GameObject* parent, const std::string& name, const std::string& text,
                          Vector2 pos, Vector2 size, int fontSize, TextAnchor align) {
  auto* t = panels::MakeText(parent, name, pos, size, fontSize, align);
  t->SetText(text);
  t->color = Hex(kWhite);
  return t;
}

void FinishPage(GameResultUI& p) {
  engine::GameObject* go = p.gameObject();
  Fill(go);
  // The page is a layer of its own over the ride's panels.
  auto* canvas = go->GetComponent<engine::ui::Canvas>();
  if (!canvas) canvas = go->AddComponent<engine::ui::Canvas>();
  canvas->overrideSorting = true;
  canvas->sortingOrder = kPageSortingOrder;
  if (p.gameResultBg) {
    Fill(p.gameResultBg->gameObject());
    p.gameResultBg->color = Hex(kBackdrop, 0.96f);
  }
  for (engine::GameObject* panel : {p.freeRowResultUI, p.unlimitSceneResultUI, p.exploreResultUI, p.musicResultUI,
                                    p.musicMatchResultUI})
    if (panel) Place(panel, {0.5f, 0.5f}, {0, kCardOffsetY}, {kCardWidth, kCardHeight});
  // The explore pages side by side in their window (the people page right of the data page,
  // out of sight until the pager brings it in).
  if (p.exploreDataUI && p.explorePeopleUI) {
    engine::GameObject* window = p.exploreDataUI->parent();
    engine::ui::RectTransform::Of(window)->sizeDelta = {kCardWidth, kCardHeight};
    if (!window->GetComponent<engine::ui::RectMask2D>()) window->AddComponent<engine::ui::RectMask2D>();
    engine::ui::RectTransform::Of(p.exploreDataUI)->SetAnchoredPosition({0, 0});
    engine::ui::RectTransform::Of(p.explorePeopleUI)->SetAnchoredPosition({kCardWidth, 0});
  }
  for (engine::GameObject* page : {p.exploreDataUI, p.explorePeopleUI})
    if (page) engine::ui::RectTransform::Of(page)->sizeDelta = {kCardWidth, kCardHeight};

  // The card: its background (also the shared picture's rectangle) and the clipped pages.
  Place(p.normalResultObj, {0.5f, 0.5f}, {0, kCardOffsetY}, {kCardWidth, kCardHeight});
  Fill(p.normalResultUIBg);
  Paint(p.normalResultUIBg, kCard);
  if (p.resultUIAnim && p.pagesObj) {
    engine::GameObject* pager = p.pagesObj;
    Fill(pager);
    if (!pager->GetComponent<engine::ui::RectMask2D>()) pager->AddComponent<engine::ui::RectMask2D>();
    p.resultUIAnim->itemWidth = kCardWidth;
    for (const auto& page : pager->children()) {
      auto* rt = engine::ui::RectTransform::Of(page.get());
      rt->sizeDelta = {kCardWidth, kCardHeight};
    }
  }
  if (p.showDataToggle) {
    engine::GameObject* indicator = p.showDataToggle->gameObject()->parent();
    Place(indicator, {0.5f, 1}, {0, 30}, {104, 20});
    Dot(p.showDataToggle, 0);
    Dot(p.showChartToggle, 45);
    Dot(p.showAnalysisToggle, 90);
  }

  // The outside-platform bars: the bottom one keeps the anchored position its mode gives it
  // (its bottom edge above the screen's), its entries in the columns of the page's buttons
  // (Strava under SHARE, the next under FINISH); the buttons stand on it (ButtonRow).
  if (p.shareWith3Rd) {
    auto* rt = engine::ui::RectTransform::Of(p.shareWith3Rd->gameObject());
    rt->anchorMin = rt->anchorMax = rt->pivot = {0.5f, 0};
    rt->sizeDelta = {kShareRowWidth, 52};
    rt->SetAnchoredPosition({1, 31});
  }
  ButtonRow(p);

  // Under the card: the highlight video, the picture share and the leave button.
  Vector2 buttonSize{240, 52};
  Face(p.generateRecBtn, kBlock, Tr("GenerateRec"));
  Face(p.shareBtn, kBlock, Tr("Share"));
  Face(p.completeBtn, kAccent(), Tr("Finish"));

  // The course evaluation entry right of the leave button, its state above it; the share group
  // stands where the share button does and opens upwards.
  if (p.evaluationObj) {
    At(p.evaluationBtn->gameObject(), {0, 0}, buttonSize);
    Face(p.evaluationBtn, kBlock, Tr("Evaluation"));
    AtText(p.evaluationText, {0, -24}, {240, 20});
    Style(p.evaluationText, 14, kMuted, TextAnchor::MiddleCenter);
  }
  if (p.shareGroup) {
    Face(p.shareGroup, kBlock, Tr("Share"));
    At(p.shareGroupArrow->gameObject(), {204, 18}, {16, 16});
    p.shareGroupArrow->raycastTarget = false;
    Paint(p.shareExpand, kCard);
    At(p.shareGroupImageButton->gameObject(), {0, 0}, buttonSize);
    Face(p.shareGroupImageButton, kBlock, Tr("SharePicture"));
    At(p.shareGroupRecButton->gameObject(), {0, 60}, buttonSize);
    Face(p.shareGroupRecButton, kBlock, Tr("GenerateRec"));
  }
  if (p.adClickJumpBtn) {
    Place(p.adClickJumpBtn->gameObject(), {1, 0}, {-32, 32}, {200, 48});
    Face(p.adClickJumpBtn, kBlock, Tr("SponsorLink"), 18);
  }

  // The shared picture's marks, over the card's top-right corner while a capture runs.
  for (engine::GameObject* mark : {p.shareImg, p.shareImg2}) {
    if (!mark) continue;
    Place(mark, {0.5f, 0.5f}, {kCardWidth / 2 - 100, kCardOffsetY - kCardHeight / 2 + 30}, {180, 36});
    Paint(mark, kAccent());
    if (mark->children().empty())
      Caption(mark, "Text", "QUORIN", {0, 0}, {180, 36}, 20, TextAnchor::MiddleCenter)->fontStyle =
          engine::ui::FontStyle::Bold;
  }

  // The top bar of outside platforms stands on the card's top edge, 12 above it.
  if (p.shareWith3RdTop)
    Place(p.shareWith3RdTop->gameObject(), {0.5f, 0.5f}, {0, kCardOffsetY - kCardHeight / 2 - 12 - 26}, {kCardWidth, 52});

  // The energy panels, right of the card (placed by their centres from the screen's centre).
  const float side = kCardWidth / 2 + 40 + 200;
  // The rider's picture left of the card, the whole body standing above the invitation.
  if (p.player) Place(p.player, {0.5f, 0.5f}, {-side, kCardOffsetY - 60}, {400, 400});
  if (p.electricEnergyObj) {
    Place(p.electricEnergyObj, {0.5f, 0.5f}, {side, kCardOffsetY}, {400, 420});
    Paint(p.electricEnergyObj, kBlock);
    Caption(p.electricEnergyObj, "Title", Tr("ElectricEnergyTitle"), {24, 20}, {300, 30}, 20)
        ->fontStyle = engine::ui::FontStyle::Bold;
    AtText(p.electricEnergyText, {24, 70}, {352, 64});
    Style(p.electricEnergyText, 44, "#00FF06", TextAnchor::MiddleLeft, true);
    Caption(p.electricEnergyObj, "Co2Caption", Tr("Co2Saved"), {24, 150}, {300, 26}, 16)->color =
        Hex(kMuted);
    AtText(p.co2Text, {24, 178}, {352, 48});
    Style(p.co2Text, 32, kWhite, TextAnchor::MiddleLeft, true);
    AtText(p.treeTextUnit, {24, 240}, {352, 26});
    Style(p.treeTextUnit, 16, kMuted);
    AtText(p.treeText, {24, 268}, {352, 44});
    Style(p.treeText, 28, kWhite, TextAnchor::MiddleLeft, true);
    AtText(p.treeTextUnit2, {24, 314}, {352, 26});
    Style(p.treeTextUnit2, 16, kMuted);
    if (p.closeElectricEnerGyButton) {
      At(p.closeElectricEnerGyButton->gameObject(), {352, 12}, {36, 36});
      Face(p.closeElectricEnerGyButton, kCard, "X", 18);
    }
  }
  if (p.evaluationInvite) {
    Place(p.evaluationInvite, {0.5f, 0.5f}, {-side, kCardOffsetY + 220}, {400, 160});  // left of the card
    Paint(p.evaluationInvite, kBlock);
  }
  if (p.unuesdElectricEnergyObj) {
    Place(p.unuesdElectricEnergyObj, {0.5f, 0.5f}, {side, kCardOffsetY}, {400, 120});
    Paint(p.unuesdElectricEnergyObj, kBlock);
    AtText(p.unusedElectricEnergyText, {24, 20}, {320, 80});
    Style(p.unusedElectricEnergyText, 20, kWhite);
    p.unusedElectricEnergyText->wrap = true;
    if (p.closeUnuedEnergyButton) {
      At(p.closeUnuedEnergyButton->gameObject(), {352, 12}, {36, 36});
      Face(p.closeUnuedEnergyButton, kCard, "X", 18);
    }
  }
}

void Indicator(GameResultUI& p, bool analysis) {
  if (!p.showDataToggle) return;
  // Two or three dots, centred under the card.
  engine::ui::RectTransform::Of(p.showDataToggle->gameObject()->parent())->sizeDelta = {analysis ? 104.0f : 59.0f, 20};
}

void EnergyAnim(ElectricResultAnim& a) {
  engine::GameObject* ag = a.gameObject();
  At(ag, {0, 0}, {400, 420});
  // The timeline's pictures: a thin light line on top, the panel's backdrop, the title's mark
  // and the close mark; the sliding blocks carry no picture of their own.
  struct Part {
    engine::ui::Image* img;
    const char* hex;
    Vector2 pos, size;
  } parts[] = {{a.lightImage, "#00FF06", {0, 0}, {400, 4}},
               {a.bg, kBlock, {0, 0}, {400, 420}},
               {a.closebutton, kCard, {352, 12}, {36, 36}}};
  for (const Part& part : parts) {
    if (!part.img) continue;
    part.img->color = Hex(part.hex, part.img->color.a);
    part.img->raycastTarget = false;
    At(part.img->gameObject(), part.pos, part.size);
  }
  if (a.titleImage) {
    a.titleImage->color = Hex("#00FF06", a.titleImage->color.a);
    a.titleImage->raycastTarget = false;
    auto* rt = engine::ui::RectTransform::Of(a.titleImage->gameObject());
    rt->sizeDelta = {4, 28};
    rt->SetAnchoredPosition({-190, 0});  // at the panel's left edge, beside the title
  }
  // The anim draws under the panel's texts.
  ag->SetSiblingIndex(0);
}

void DataPage(GameResultDataUI& p) {
  engine::GameObject* go = p.gameObject();
  AtText(p.gameNameText, {32, 20}, {620, 44});
  Style(p.gameNameText, 28, kWhite, TextAnchor::MiddleLeft, true);
  At(p.isCountry, {672, 26}, {108, 32});
  Paint(p.isCountry, kAccent());
  if (p.isCountry && p.isCountry->children().empty())
    Caption(p.isCountry, "Text", Tr("NationalEvent"), {0, 0}, {108, 32}, 16, TextAnchor::MiddleCenter);

  // This ride's time, the best time and the best rank side by side.
  auto* timeCaption = Caption(p.resultGo, "Caption", Tr("RESULT TIME"), {0, 0}, {10, 10});
  Block(p.resultGo, p.resultTimeText, timeCaption, {32, 80});
  Block(p.bestResultGo, p.bestResultTimeText, p.bestResultIconText, {286, 80});
  auto* rankCaption = Caption(p.bestRankGo, "Caption", Tr("RANK"), {0, 0}, {10, 10});
  Block(p.bestRankGo, p.bestRankText, rankCaption, {540, 80});
  for (engine::GameObject* mark : {p.newRecordImage, p.newRankImage}) {
    At(mark, {168, 10}, {60, 24});
    Paint(mark, kAccent());
    if (mark && mark->children().empty())
      Caption(mark, "Text", Tr("NEW"), {0, 0}, {60, 24}, 14, TextAnchor::MiddleCenter)->fontStyle =
          engine::ui::FontStyle::Bold;
  }

  ResultBlocks(p);

  // The tip (not finished, not listed) and the points won, on one line under the blocks.
  At(p.noFinishGo, {32, 204}, {600, 40});
  AtText(p.noFinishText, {0, 0}, {600, 40});
  Style(p.noFinishText, 18, kAccent());
  At(p.integralGo, {644, 204}, {136, 40});
  Paint(p.integralGo, kBlock);
  AtText(p.integralText, {0, 0}, {136, 40});
  Style(p.integralText, 22, "#FFC53D", TextAnchor::MiddleCenter, true);

  auto* rule = panels::MakeBox(go, "Rule", {32, 262}, {748, 2}, Hex(kBlock));
  (void)rule;
  Cell(go, p.distanceText, "DistanceCaption", Tr("DISTANCE (km)"), 0, 0);
  Cell(go, p.totalTimeText, "TotalTimeCaption", Tr("TOTAL TIME"), 1, 0);
  Cell(go, p.climbText, "ClimbCaption", Tr("CLIMB (m)"), 2, 0);
  Cell(go, p.apText, "ApCaption", Tr("AVG POWER (W)"), 0, 1);
  Cell(go, p.npText, "NpCaption", "NP (W)", 1, 1);
  Cell(go, p.wkgText, "WkgCaption", "W/kg", 2, 1);
  Cell(go, p.kcalText, "KcalCaption", Tr("CALORIES (kcal)"), 0, 2);
  Cell(go, p.tssText, "TssCaption", "TSS", 1, 2);
  Cell(go, p.ifText, "IfCaption", "IF", 2, 2);
}

void ButtonRow(GameResultUI& p) {
  // Between the card (and its page dots) and the upload bar: 12 above the bar when it shows,
  // else where it would stand.
  float bottom = 31 + 52 + 12;  // from the screen's bottom edge
  if (p.shareWith3Rd && p.shareWith3Rd->gameObject()->activeSelf()) {
    auto* rt = engine::ui::RectTransform::Of(p.shareWith3Rd->gameObject());
    bottom = rt->anchoredPosition().y + rt->sizeDelta.y + 12;
  }
  float height = engine::ui::RectTransform::WorldRectOf(p.gameObject()).height;
  if (height <= 0) height = 1080;
  const float y = height / 2 - bottom - 26;  // the row's centre below the page's
  const Vector2 size{240, 52};
  Place(p.generateRecBtn->gameObject(), {0.5f, 0.5f}, {-400, y}, size);
  Place(p.shareBtn->gameObject(), {0.5f, 0.5f}, {-130, y}, size);
  Place(p.completeBtn->gameObject(), {0.5f, 0.5f}, {130, y}, size);
  if (p.evaluationObj) Place(p.evaluationObj, {0.5f, 0.5f}, {400, y}, size);
  if (p.shareGroup) Place(p.shareGroup->gameObject(), {0.5f, 0.5f}, {-130, y}, size);
  if (p.shareExpand) Place(p.shareExpand, {0.5f, 0.5f}, {-130, y - 118}, {240, 112});
}

void ResultBlocks(GameResultDataUI& p) {
  constexpr float kLeft = 32, kRowWidth = 748, kGap = 14;
  std::vector<engine::GameObject*> shown;
  for (engine::GameObject* block : {p.resultGo, p.bestResultGo, p.bestRankGo})
    if (block && block->activeSelf()) shown.push_back(block);
  if (shown.empty()) return;
  const float n = static_cast<float>(shown.size());
  const float width = (kRowWidth - (n - 1) * kGap) / n;
  float x = kLeft;
  for (engine::GameObject* block : shown) {
    At(block, {x, 80}, {width, 112});
    x += width + kGap;
  }
}

void ChartPage(GameResultChartUI& p) {
  engine::GameObject* go = p.gameObject();
  AtText(p.gameNameText, {32, 20}, {748, 44});
  Style(p.gameNameText, 28, kWhite, TextAnchor::MiddleLeft, true);

  // The chart tabs: one on at a time.
  auto* group = go->GetComponent<engine::ui::ToggleGroup>();
  if (!group) group = go->AddComponent<engine::ui::ToggleGroup>();
  const char* tabs[] = {"POWER", "HEART RATE", "CADENCE"};
  for (size_t i = 0; i < p.chartBtnsList.size() && i < 3; ++i) {
    engine::ui::Toggle* t = p.chartBtnsList[i];
    engine::GameObject* tg = t->gameObject();
    At(tg, {32 + 170.0f * static_cast<float>(i), 76}, {160, 40});
    Paint(tg, kBlock);
    t->targetGraphic = tg->GetComponent<engine::ui::Image>();
    t->targetGraphic->raycastTarget = true;  // the tab takes the taps on it
    if (tg->children().empty()) {
      Caption(tg, "Text", Tr(tabs[i]), {0, 0}, {160, 40}, 16, TextAnchor::MiddleCenter);
      auto* bar = panels::MakeBox(tg, "Selected", {0, 36}, {160, 4}, Hex(kAccent()));
      t->graphic = bar->GetComponent<engine::ui::Image>();
      t->graphic->SetEnabled(t->isOn());
    }
    t->SetGroup(group);
  }
  group->allowSwitchOff = false;

  if (!p.dataCharts.empty()) {
    engine::GameObject* charts = p.dataCharts[0]->parent();
    At(charts, {32, 128}, {748, 300});
    for (size_t i = 0; i < p.dataCharts.size(); ++i) {
      Fill(p.dataCharts[i]);
      if (i < p.chartTitles.size() && p.chartTitles[i]) {
        AtText(p.chartTitles[i], {44, 0}, {400, 20});
        Style(p.chartTitles[i], 14, kMuted);
      }
    }
  }

  // The best powers over the bar: 5 s, 1 min, 5 min and 20 min at the bar's marks.
  const float marks[] = {0.038f, 0.35f, 0.649f, 1.0f};
  engine::ui::Text* values[] = {p.power5SecText, p.power1MinText, p.power5MinText, p.power20MinText};
  const float barX = 52, barW = 708, barY = 520;
  // What the figures are, over their row.
  if (engine::GameObject* row = p.power5SecText ? p.power5SecText->gameObject()->parent() : nullptr;
      row && !row->Find("BestPowerCaption"))
    Caption(row, "BestPowerCaption", Tr("Best power (W)"), {barX, 432}, {300, 22}, 14)->color = Hex(kMuted);
  for (int i = 0; i < 4; ++i) {
    float x = barX + barW * marks[i];
    AtText(values[i], {x - 60, 452}, {120, 44});
    Style(values[i], 30, kWhite, TextAnchor::MiddleCenter, true);
    At(p.nodeImages[i] ? p.nodeImages[i]->gameObject() : nullptr, {x - 8, barY - 5}, {16, 16});
    if (p.nodeImages[i]) p.nodeImages[i]->raycastTarget = false;
    AtText(p.nodeTexts[i], {x - 50, barY + 16}, {100, 28});
    if (p.nodeTexts[i]) {
      engine::Color c = p.nodeTexts[i]->color;
      Style(p.nodeTexts[i], 16, kWhite, TextAnchor::MiddleCenter);
      p.nodeTexts[i]->color = c;
    }
  }
  if (p.powerSlider) {
    engine::GameObject* sg = p.powerSlider->gameObject();
    At(sg, {barX, barY}, {barW, 6});
    Paint(sg, kBlock);
    if (!p.powerSlider->fillRect) {
      auto fill = engine::GameObject::Create("Fill", sg);
      auto* img = fill->AddComponent<engine::ui::Image>();
      img->color = Hex(kAccent());
      img->raycastTarget = false;
      auto* rt = engine::ui::RectTransform::Of(fill.get());
      rt->sizeDelta = {0, 0};
      p.powerSlider->fillRect = rt;
    }
    p.powerSlider->SetInteractable(false);
    // The bar's marks above its fill.
    sg->SetSiblingIndex(0);
  }
}

void AnalysisPage(GameResultAnalysisUI& p) {
  AtText(p.gameNameText, {32, 20}, {680, 44});
  Style(p.gameNameText, 28, kWhite, TextAnchor::MiddleLeft, true);
  if (p.showTipButton) {
    At(p.showTipButton->gameObject(), {736, 24}, {44, 36});
    Face(p.showTipButton, kBlock, "?", 20);
  }
  // The two phase rings with the side's power under each.
  At(p.leftPowerRingChart ? p.leftPowerRingChart->gameObject() : nullptr, {140, 76}, {120, 120});
  At(p.rightPowerRingChart ? p.rightPowerRingChart->gameObject() : nullptr, {552, 76}, {120, 120});
  AtText(p.leftPowerText, {60, 200}, {280, 28});
  Style(p.leftPowerText, 20, kWhite, TextAnchor::MiddleCenter);
  AtText(p.rightPowerText, {472, 200}, {280, 28});
  Style(p.rightPowerText, 20, kWhite, TextAnchor::MiddleCenter);
  Caption(p.gameObject(), "LeftCaption", Tr("LEFT"), {140, 112}, {120, 48}, 18, TextAnchor::MiddleCenter)
      ->color = Hex(kMuted);
  Caption(p.gameObject(), "RightCaption", Tr("RIGHT"), {552, 112}, {120, 48}, 18, TextAnchor::MiddleCenter)
      ->color = Hex(kMuted);
  // The balance and the smoothness over the ride, one above the other.
  if (p.banlanceChart) At(p.banlanceChart->gameObject(), {32, 236}, {748, 170});
  if (p.cadenceChart) At(p.cadenceChart->gameObject(), {32, 416}, {748, 170});
  for (engine::ui::Text* t : {p.balanceTitle, p.smoothTitle}) {
    AtText(t, {44, 0}, {500, 20});
    Style(t, 14, kMuted);
  }
  if (p.tip) {
    At(p.tip, {112, 120}, {588, 360});
    Paint(p.tip, kBlock, 0.98f);
    if (p.hideTipButton) {
      At(p.hideTipButton->gameObject(), {540, 12}, {36, 36});
      Face(p.hideTipButton, kCard, "X", 18);
    }
  }
}

void ShareBar(GameResultShareWith3rdUI& bar) {
  // Strava, then the other makers' entries, left to right, as wide as the page's buttons.
  At(bar.stravaObj, {0, 0}, {240, 52});
  if (bar.stravaBtn) {
    At(bar.stravaBtn->gameObject(), {0, 0}, {240, 52});
    Face(bar.stravaBtn, "#3A3F47", "Strava", 20);
    // The button's colour tells the upload state; the label stays white on it.
    for (const auto& c : bar.stravaBtn->gameObject()->children())
      if (auto* t = c->GetComponent<engine::ui::Text>()) t->color = engine::Color::White();
  }
  At(bar.uploadingBg, {0, 0}, {240, 52});
  Paint(bar.uploadingBg, kAccent(), 0.5f);
  At(bar.uploadSuccessImg ? bar.uploadSuccessImg->gameObject() : nullptr, {206, 14}, {24, 24});
  At(bar.reloadImg ? bar.reloadImg->gameObject() : nullptr, {206, 14}, {24, 24});
  for (engine::ui::Image* img : {bar.uploadSuccessImg, bar.reloadImg})
    if (img) img->raycastTarget = false;
  At(bar.merachObj, {260, 0}, {240, 52});
  if (bar.merachBtn) {
    At(bar.merachBtn->gameObject(), {0, 0}, {240, 52});
    Face(bar.merachBtn, kBlock, "Merach", 20);
  }
  At(bar.decathlonObj, {520, 0}, {240, 52});
  Paint(bar.decathlonObj, kBlock);
  if (bar.decathlonObj && bar.decathlonObj->children().empty())
    Caption(bar.decathlonObj, "Text", "Decathlon", {0, 0}, {240, 52}, 20, TextAnchor::MiddleCenter);
}

}  // namespace quorin::ResultLayout
