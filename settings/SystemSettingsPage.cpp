// The settings page's template: one row per setting, named as the page's fields.
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ToggleGroup.h"
#include "engine/text/Texts.h"
#include "foundation/DialogKit.h"
#include "settings/SettingsDialogs.h"
#include "settings/SystemSettingsUI.h"
#include "foundation/UtilColor.h"

namespace quorin {
namespace {

using engine::GameObject;

// The page's rows from the top down, below the container's tab bar (its foot at 465) and close
// enough that the longest page (in a ride, every row and the actions with the quit-riding button)
// ends above the screen's foot.
struct Rows {
  // Both pointers are borrowed from Build and must outlive this helper, which lives only as long
  // as that call.
  GameObject* parent;
  SystemSettingsUI* ui;
  // Every row is made at {0, 0} and entered in ui->rows with its height, in call order. Build
  // therefore sets the page's order by the order of its Next calls, and positions come later, when
  // it calls StackRows.
  GameObject* Next(const std::string& name, float height = 56) {
    auto* row = DialogKit::MakeRect(parent, name, {0, 0}, {900, height});
    ui->rows.push_back({row, height});
    return row;
  }
};

// The words a row's title shows for the control it holds (the control's own name when it has
// none here).
std::string RowTitle(const std::string& name) {
  // The table holds untranslated keys. Tr runs at each lookup, so a title takes the language in
  // force when the page is built and not that of the first call.
  static const std::pair<const char*, const char*> titles[] = {
      {"graphicsQualitySelect", "GRAPHICS QUALITY"}, {"powerModeSelect", "POWER MODE"},
      {"ergSelect", "ERG MODE"},                     {"powerCurveSelect", "POWER CURVE"},
      {"envirVolumeSlider", "GAME SOUND"},           {"volumeSlider", "MUSIC"},
      {"tipVolumeSlider", "TIPS"},                   {"voiceSlider", "COACH VOICE"},
      {"videoVoiceSlider", "VIDEO SOUND"},           {"roadIntensionSlider", "ROAD FEEL"},
      {"subModel", "SIMPLE RIDER MODELS"},           {"dualPower", "DUAL POWER"},
      {"roadTurn", "ROAD TURNS"},                    {"videoAutoPlay", "VIDEO AUTOPLAY"},
  };
  for (auto& [key, title] : titles)
    if (name == key) return Tr(title);
  // An unlisted name comes back as it is, without going through Tr.
  return name;
}

// What the "?" of a switch row explains.
std::string RowTip(const std::string& name) {
  // Only the rows built with a "?" button have a text here; videoAutoPlay is built without one and
  // so has no entry.
  if (name == "subModel") return Tr("Simple rider models draw faster on a slow computer");
  if (name == "dualPower") return Tr("Two power sources: the trainer steers, the power meter counts");
  if (name == "roadTurn") return Tr("The trainer lets you feel the road's surface");
  return name;
}

// Builds the title on the row and the selector on a child named as the field. The arrows, text and
// blocks hang under that child. The options are not set here: InitOption adds them each time the
// page is shown, and UpdataUI then picks the index.
HorizontalSelect* MakeSelect(GameObject* row, const std::string& name) {
  DialogKit::MakeText(row, "Title", {-300, 0}, {280, 40}, RowTitle(name));
  auto* go = DialogKit::MakeRect(row, name, {150, 0}, {420, 56});
  auto* select = go->AddComponent<HorizontalSelect>();
  select->leftBtn = DialogKit::MakeButton(go, "leftBtn", {-180, 0}, {50, 50}, "<").first;
  select->rightBtn = DialogKit::MakeButton(go, "rightBtn", {180, 0}, {50, 50}, ">").first;
  select->showText = DialogKit::MakeText(go, "showText", {0, 6}, {260, 40});
  // Three marks under the text, at x = -60, 0 and 60.
  for (int i = 0; i < 3; ++i)
    select->bottomBlocks.push_back(DialogKit::MakeImage(
        go, "block" + std::to_string(i), {-60.0f + 60.0f * static_cast<float>(i), -22}, {50, 6}));
  return select;
}

// S is the slider class to attach: the volumes use the plain slider, while the road feel needs
// MySlider for its drag-start hook. The value text is handed back through label, which must not be
// null, and sits on the row so that it does not move with the slider.
template <typename S>
S* MakeSlider(GameObject* row, const std::string& name, engine::ui::Text** label) {
  DialogKit::MakeText(row, "Title", {-300, 0}, {280, 40}, RowTitle(name));
  auto* go = DialogKit::MakeRect(row, name, {120, 0}, {400, 30});
  DialogKit::MakeImage(go, "Background", {0, 0}, {400, 8}, engine::Color{0.3f, 0.33f, 0.38f, 1});
  auto* fill =
      DialogKit::MakeImage(go, "Fill", {0, 0}, {400, 8}, Util::AccentColor());
  auto* slider = go->AddComponent<S>();
  // The slider stretches its fill from the bar's start to the value: the fill adds nothing to
  // that width and keeps the bar's 8 of the row's 30.
  slider->fillRect = engine::ui::RectTransform::Of(fill->gameObject());
  slider->fillRect->sizeDelta = {0, -22};
  // The knob at the value, over the bar's end of the fill.
  auto* handleArea = DialogKit::MakeRect(go, "Handle Slide Area", {0, 0}, {400, 30});
  // The knob hangs under its own full-size area and not under the fill, so the fill's changing
  // width does not stretch it.
  auto* knob = DialogKit::MakeImage(handleArea, "Handle", {0, 0}, {24, 24}, engine::Color{0.9f, 0.91f, 0.93f, 1});
  slider->handleRect = engine::ui::RectTransform::Of(knob->gameObject());
  slider->handleRect->sizeDelta = {24, -6};  // the slider anchors it to its whole height: 24 of the 30
  // Sliders hold a fraction, not a percentage. SystemSettingsUI multiplies by 100 for the label,
  // so 0.35 reads "35".
  slider->SetRange(0, 1);
  *label = DialogKit::MakeText(row, name + "Value", {380, 0}, {80, 40});
  return slider;
}

// Builds an ON and an OFF toggle for one yes/no setting. The name only picks the title and the
// tip; the toggles are called onToggle and offToggle in every such row, so those names are unique
// only within a row.
void MakePair(GameObject* row, const std::string& name, engine::ui::Toggle** on,
              engine::ui::Toggle** off, engine::ui::Button** what = nullptr,
              GameObject** tip = nullptr) {
  DialogKit::MakeText(row, "Title", {-300, 0}, {280, 40}, RowTitle(name));
  // The group sits on the row itself, so each row's two toggles share a group apart from the other
  // rows.
  auto* group = row->AddComponent<engine::ui::ToggleGroup>();
  auto make = [&](const std::string& n, float x, const std::string& label) {
    auto* go = DialogKit::MakeRect(row, n, {x, 0}, {120, 50});
    DialogKit::MakeImage(go, "Background", {0, 0}, {120, 50}, engine::Color{0.3f, 0.33f, 0.38f, 1});
    // The accent-coloured plate covers the whole background and becomes the toggle's graphic,
    // which marks the chosen side.
    auto* check =
        DialogKit::MakeImage(go, "Checkmark", {0, 0}, {120, 50}, Util::AccentColor());
    DialogKit::MakeText(go, "Label", {0, 0}, {120, 40}, label);
    auto* t = go->AddComponent<engine::ui::Toggle>();
    t->graphic = check;
    t->SetGroup(group);
    return t;
  };
  *on = make("onToggle", 60, Tr("ON"));
  *off = make("offToggle", 200, Tr("OFF"));
  // The "?" button and its tip come together or not at all: with either pointer null neither is
  // made.
  if (what && tip) {
    *what = DialogKit::MakeButton(row, "whatBtn", {-120, 0}, {40, 40}, "?").first;
    *tip = DialogKit::MakeRect(row, "tip", {0, 50}, {500, 60});
    // The tip is 60 high and centred 50 above the row, so it lies over the row before it. It
    // starts hidden, and ToggleTip shows it on a press.
    DialogKit::MakeText(*tip, "Text", {0, 0}, {500, 60}, RowTip(name));
    (*tip)->SetActive(false);
  }
}

// The position is only a starting slot, because FlowActions moves the visible buttons together
// whenever the page is shown.
engine::ui::Button* MakeAction(GameObject* parent, const std::string& name, float x, float y,
                               const std::string& label) {
  return DialogKit::MakeButton(parent, name, {x, y}, {200, 50}, label).first;
}

}  // namespace

// Builds the whole page under parent and returns its component as a plain pointer, which gives the
// caller no ownership. The layout decides which controls exist. SystemSettingsUI checks the
// optional ones for null before using them.
SystemSettingsUI* SystemSettingsUI::Build(GameObject* parent, const Layout& layout) {
  auto page = GameObject::Create("SystemSettingsUI", parent);
  engine::ui::RectTransform::Of(page.get())->SetStretch();
  // Inactive while its rows are made, so that the page wakes with every reference set.
  page->SetActive(false);
  auto* ui = page->AddComponent<SystemSettingsUI>();
  Rows rows{page.get(), ui};

  ui->languageParent = rows.Next("languageParent");
  DialogKit::MakeText(ui->languageParent, "Title", {-300, 0}, {280, 40}, Tr("LANGUAGE"));
  auto* dd = DialogKit::MakeRect(ui->languageParent, "languageDropdown", {150, 0}, {420, 56});
  DialogKit::MakeImage(dd, "Background", {0, 0}, {420, 56}, engine::Color{0.3f, 0.33f, 0.38f, 1});
  ui->languageDropdown = dd->AddComponent<engine::ui::Dropdown>();
  // GetCurrentInfo finds the chosen language by looking this caption up in lanMap, so the caption
  // must show the bare language name with nothing added.
  ui->languageDropdown->captionText = DialogKit::MakeText(dd, "Label", {0, 0}, {380, 40});
  ui->languageDropdown->captionImage = DialogKit::MakeImage(dd, "Flag", {-180, 0}, {40, 30});

  ui->graphicsQualityGo = rows.Next("graphicsQualityGo");
  ui->graphicsQualitySelect = MakeSelect(ui->graphicsQualityGo, "graphicsQualitySelect");
  // No field keeps this row, since nothing in InitVolume or InitOption shows or hides it by ride
  // mode.
  ui->powerModeSelect = MakeSelect(rows.Next("powerModeGo"), "powerModeSelect");
  if (layout.ergRow) {
    ui->ergSelectModeGo = rows.Next("ergSelectModeGo");
    ui->ergSelect = MakeSelect(ui->ergSelectModeGo, "ergSelect");
  }
  if (layout.chartRow) {
    ui->powerCurveGo = rows.Next("powerCurveGo");
    ui->powerCurveSelect = MakeSelect(ui->powerCurveGo, "powerCurveSelect");
  }
  ui->envirVolumeGo = rows.Next("envirVolumeGo");
  ui->envirVolumeSlider =
      MakeSlider<engine::ui::Slider>(ui->envirVolumeGo, "envirVolumeSlider", &ui->envirVolumeValue);
  // This row and the next three volume rows are made even when the layout leaves out their slider.
  // The row then has no child, which is how the loop at the end recognises it.
  ui->bgVolumeGo = rows.Next("bgVolumeGo");
  if (layout.musicSlider)
    ui->volumeSlider =
        MakeSlider<engine::ui::Slider>(ui->bgVolumeGo, "volumeSlider", &ui->volumeValue);
  ui->tipVolumeGo = rows.Next("tipVolumeGo");
  if (layout.tipSlider)
    ui->tipVolumeSlider =
        MakeSlider<engine::ui::Slider>(ui->tipVolumeGo, "tipVolumeSlider", &ui->tipVolumeValue);
  ui->coachVoiceGo = rows.Next("coachVoiceGo");
  if (layout.voiceSlider)
    ui->voiceSlider =
        MakeSlider<engine::ui::Slider>(ui->coachVoiceGo, "voiceSlider", &ui->voiceValue);
  ui->videoVoiceGo = rows.Next("videoVoiceGo");
  if (layout.videoSlider)
    ui->videoVoiceSlider =
        MakeSlider<engine::ui::Slider>(ui->videoVoiceGo, "videoVoiceSlider", &ui->videoVoiceValue);
  if (layout.roadSlider) {
    // Row and slider are made together here, so without roadSlider there is no empty row left to
    // hide.
    ui->roadIntensionGo = rows.Next("roadIntensionGo");
    ui->roadIntensionSlider =
        MakeSlider<MySlider>(ui->roadIntensionGo, "roadIntensionSlider", &ui->roadIntensionValue);
  }
  if (layout.toggles) {
    MakePair(rows.Next("subModelGo"), "subModel", &ui->onToggle, &ui->offToggle, &ui->whatBtn,
             &ui->subModelTip);
    MakePair(rows.Next("dualPowerGo"), "dualPower", &ui->onDualPowerToggle, &ui->offDualPowerToggle,
             &ui->whatDualPowerBtn, &ui->dualPowerTip);
    // The road and autoplay rows are kept in fields because InitVolume switches their visibility;
    // the two rows above are not.
    ui->roadToggleGo = rows.Next("roadToggleGo");
    MakePair(ui->roadToggleGo, "roadTurn", &ui->onVornaToggle, &ui->offVornaToggle,
             &ui->whatRoadBtn, &ui->roadTip);
    ui->autoPlayVideoGo = rows.Next("autoPlayVideoGo");
    MakePair(ui->autoPlayVideoGo, "videoAutoPlay", &ui->onVideoAutoPlayToggle,
             &ui->offVideoAutoPlayToggle);
  }
  // The height of 120 holds two lines of 50-high buttons centred at y = 30 and y = -30. Columns
  // stand 220 apart from x = -330 to 330, which leaves 20 between buttons 200 wide. With no button
  // at all the row is childless and gets hidden below.
  auto* actions = rows.Next("actions", 120);
  if (layout.accountButtons) {
    ui->quitGameBtn = MakeAction(actions, "quitGameBtn", -330, 30, Tr("QUIT GAME"));
    ui->backLoginBtn = MakeAction(actions, "backLoginBtn", -110, 30, Tr("BACK TO LOGIN"));
    // Made directly and not through MakeAction, which drops the title text that the page needs in
    // exportTitleText.
    auto [exportBtn, exportTitle] = DialogKit::MakeButton(actions, "exportAccountBtn", {110, 30},
                                                          {200, 50}, Tr("EXPORT ACCOUNT DATA"));
    ui->exportAccountBtn = exportBtn;
    ui->exportTitleText = exportTitle;
    ui->exportTimeText =
        DialogKit::MakeText(exportBtn->gameObject(), "exportTimeText", {0, -20}, {200, 20});
    ui->deleteAccountBtn = MakeAction(actions, "deleteAccountBtn", 330, 30, Tr("DELETE YOUR ACCOUNT"));
    ui->connectStravaBtn = MakeAction(actions, "connectStravaBtn", -330, -30, Tr("STRAVA"));
    ui->changeSkinBtn = MakeAction(actions, "changeSkinBtn", -110, -30, Tr("SKIN"));
  }
  if (layout.quitRiding)
    ui->quitRidingBtn = MakeAction(actions, "quitRidingBtn", 110, -30, Tr("QUIT RIDING"));
  if (layout.deleteMaps)
    ui->deleteDownloadMapBtn = MakeAction(actions, "deleteDownloadMapBtn", 330, -30, Tr("CLEAR MAPS"));
  if (layout.accountButtons) {
    // The dialogs are children of the page but are not entered in ui->rows, so they do not count
    // as rows.
    ui->confirmEmail = ConfirmEmail::Create(page.get());
    ui->checkEmail = CheckEmail::Create(page.get());
  }

  // A row the layout left without its control (a volume this page does not offer) stays out.
  for (const auto& row : ui->rows)
    if (row.go->ChildCount() == 0) row.go->SetActive(false);
  // Stacking waits until the empty rows are switched off, and comes before the page wakes and
  // OnEnable starts to work on the rows.
  ui->StackRows();
  page->SetActive(true);
  return ui;
}

}  // namespace quorin
