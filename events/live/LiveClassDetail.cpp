/*
 * Builds the node trees of the two class detail panels in code and fills them from an event and
 * the workout library. Build makes the nodes once, with BuildCommon laying out the part both
 * panels share. SetContent can then run again for another event, because it clears the pictures
 * and rows before it fills them. It calls FillCommon first and then looks the workout up by the id
 * in regimentInfo; without a match the panel shows no rows. The music panel also starts a
 * pre-download and gives the ride mode back when that ends or the panel is disabled.
 */
#include "events/live/LiveClassDetail.h"

#include <algorithm>
#include <cmath>

#include "devices/bridge/BLEBridge.h"
#include "engine/Log.h"
#include "engine/text/Texts.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/ToggleGroup.h"
#include "events/store/EventManager.h"
#include "foundation/DateUtils.h"
#include "foundation/UiUtils.h"
#include "foundation/UtilColor.h"
#include "foundation/UtilText.h"
#include "net/pictures/ImageCache.h"
#include "ride/hud/panels/PanelKit.h"
#include "shell/GameController.h"
#include "shell/I18N.h"
#include "workouts/launch/JoinEventManager.h"
#include "workouts/library/SportsAbilityUI.h"
#include "workouts/model/TrainingMan.h"
#include "workouts/music/MusicDownloadManager.h"

namespace quorin {

namespace LiveClassText {

// The clamp protects only the table lookup; the comparison uses the raw value. Difficulty 3 gives
// images 0 to 2 "#FFDB14" and images 3 and 4 the base colour. Difficulty 7 reads entry 5 and
// colours all five images, while 0 or less leaves them all at the base.
std::string DiffColor(int i, int difficulty) {
  const int level = std::clamp(difficulty, 0, 5);
  return i < difficulty ? kDiffColors[static_cast<size_t>(level)] : kDiffColors[0];
}

// With a limit of 20, 0 gives a plain "0/20", 5 colours only the "5", and 20 puts the whole
// "20/20" in the accent colour. Zero is tested first, so a limit of 0 with nobody enrolled reads
// as plain text and not as full.
std::string OrderText(int n, int limit, const std::string& previous) {
  const std::string of = "/" + std::to_string(limit);
  if (n == 0) return std::to_string(n) + of;
  if (n > 0 && n < limit) return "<color=#C0FF35>" + std::to_string(n) + "</color>" + of;
  if (n == limit) return "<color=" + Util::AccentHex() + ">" + std::to_string(n) + of + "</color>";
  return previous;
}

// The event stores seconds while the date helper takes milliseconds, hence the factor of 1000,
// worked out in 64 bits.
std::string StartTime(int64_t startAt) {
  return DateTime::FromUnixMillisecondsLocal(startAt * 1000).ToString("MM.dd-HH:mm");
}

}  // namespace LiveClassText

namespace {

engine::ui::Text* Label(engine::GameObject* parent, const std::string& name, engine::Vector2 pos,
                        engine::Vector2 size, int font = 18) {
  return panels::MakeText(parent, name, pos, size, font, engine::ui::TextAnchor::MiddleLeft);
}

engine::ui::Toggle* MakeToggle(engine::GameObject* parent, const std::string& name, engine::Vector2 pos,
                               const std::string& caption) {
  auto* go = panels::MakeBox(parent, name, pos, {160, 40}, Util::GetColorFromString("#252935"));
  // The toggle is clicked through this box, so its image has to take part in pointer hits.
  go->GetComponent<engine::ui::Image>()->raycastTarget = true;
  panels::MakeText(go, "Label", {0, 0}, {160, 40}, 18)->text = caption;
  return go->AddComponent<engine::ui::Toggle>();
}

// Both SetContent methods fetch the library through here, so the adoption comes before they search
// the dictionaries. Returns null when there is no TrainingMan; the callers check for that.
TrainingMan* Library() {
  TrainingMan* tm = TrainingMan::Instance();
  if (tm) tm->AdoptRaceData();  // the workouts the event answer brought
  return tm;
}

}  // namespace

// --- rows --------------------------------------------------------------------------------------

WorkoutIntervalItem* WorkoutIntervalItem::Build(engine::GameObject* parent) {
  auto* go = panels::MakeNode(parent, "WorkoutIntervalItem", {0, 0}, {0, 0}, {520, 36});
  auto* row = go->AddComponent<WorkoutIntervalItem>();
  row->numText = Label(go, "numText", {0, 0}, {40, 36});
  row->normalStageText = Label(go, "normalStageText", {50, 0}, {200, 36});
  row->normalTimeText = Label(go, "normalTimeText", {260, 0}, {100, 36});
  row->normalFTPText = Label(go, "normalFTPText", {370, 0}, {150, 36});
  // Stays on the row for a step without a unit, and also for a unit that is neither "%" nor "w".
  row->normalFTPText->text = "--";
  return row;
}

// Power is rounded to the nearest whole number, so 74.6 shows as 75. A target of zero or less
// reads "--" in percent, whereas in watts a zero is written out as "0w".
void WorkoutIntervalItem::SetContent(int index, const WorkoutStep& step) {
  numText->text = std::to_string(index + 1);
  normalStageText->text = Tr(step.nameKey);
  normalTimeText->text = Util::SecondToStringWithFormat(step.duration, "m:s");
  if (!step.unit) return;  // no power target: the template's text stays
  const std::string power = std::to_string(static_cast<int>(std::lround(step.targetPower)));
  if (*step.unit == "%")
    normalFTPText->text = step.targetPower <= 0 ? "--" : power + Tr("%FTP");
  else if (*step.unit == "w")
    normalFTPText->text = power + "w";
}

MusicTeamIntervalItem* MusicTeamIntervalItem::Build(engine::GameObject* parent) {
  auto* go = panels::MakeBox(parent, "MusicTeamIntervalItem", {0, 0}, {520, 36}, {1, 1, 1, 0.01f});
  auto* row = go->AddComponent<MusicTeamIntervalItem>();
  row->bgImage = go->GetComponent<engine::ui::Image>();
  row->musicNoText = Label(go, "musicNoText", {0, 0}, {40, 36});
  row->musicStageText = Label(go, "musicStageText", {50, 0}, {160, 36});
  row->musicTimeText = Label(go, "musicTimeText", {220, 0}, {90, 36});
  row->musicPositionText = Label(go, "musicPositionText", {320, 0}, {110, 36});
  row->musicCadenceText = Label(go, "musicCadenceText", {440, 0}, {80, 36});
  row->contentTexts = {row->musicNoText, row->musicStageText, row->musicTimeText, row->musicPositionText,
                       row->musicCadenceText};
  // Sets the idle colours through the same method the pointer uses, so they are defined once. It
  // needs bgImage and contentTexts, so it has to come after both are filled.
  row->OnPointerExit();
  return row;
}

// `number` is already counted from 1, unlike the index that WorkoutIntervalItem::SetContent takes.
// The cadence is cut to a whole number, not rounded: 89.9 shows as 89.
void MusicTeamIntervalItem::SetContent(int number, const WorkoutStep& step) {
  musicNoText->text = std::to_string(number);
  musicStageText->text = Tr(step.nameKey);
  musicTimeText->text = Util::SecondToStringWithFormat(step.duration, "m:s");
  musicPositionText->text = (step.posture < 3 ? Tr("Seated") : Tr("Standing"));
  musicCadenceText->text = std::to_string(static_cast<int>(step.targetCadence));
}

void MusicTeamIntervalItem::OnPointerEnter() {
  bgImage->color = {1, 1, 1, 0.8f};
  for (auto* t : contentTexts) t->color = Util::GetColorFromString("#313340");
}

void MusicTeamIntervalItem::OnPointerExit() {
  bgImage->color = {1, 1, 1, 0.01f};
  for (auto* t : contentTexts) t->color = Util::GetColorFromString("#989DA3");
}

// --- the shared part ---------------------------------------------------------------------------

void LiveClassDetailBase::BuildCommon(engine::GameObject* go, const std::string& headName) {
  panels::Place(go, {0, 0}, {0, 0}, {560, 560});
  startTimeText = Label(go, "startTimeText", {0, 0}, {200, 30});
  enrollnumText = Label(go, "enrollnumText", {220, 0}, {200, 30});
  nameText = Label(go, "nameText", {0, 36}, {400, 36}, 24);
  trainingToggle = MakeToggle(go, "trainingToggle", {0, 80}, Tr("Training"));
  detailsToggle = MakeToggle(go, "detailsToggle", {170, 80}, Tr("Details"));
  // The tabs take turns: one is on at a time.
  tabs_ = go->AddComponent<engine::ui::ToggleGroup>();
  trainingToggle->SetGroup(tabs_);
  detailsToggle->SetGroup(tabs_);
  // Only the toggle that goes on acts. The one the group switches off in the same change is
  // ignored, otherwise it could swap the areas back.
  trainingToggle->onValueChanged.AddListener([this](bool on) {
    if (on) ShowTraining(true);
  });
  detailsToggle->onValueChanged.AddListener([this](bool on) {
    if (on) ShowTraining(false);
  });
  trainingGO = panels::MakeNode(go, "trainingGO", {0, 0}, {0, 130}, {560, 430});
  detailsGO = panels::MakeNode(go, "detailsGO", {0, 0}, {0, 130}, {560, 430});
  // Five marks for the five levels above the base colour, 18 wide at a step of 22, so they start
  // at x = 0, 22, 44, 66 and 88.
  for (int i = 0; i < 5; ++i) {
    auto* mark = panels::MakeBox(trainingGO, "diff" + std::to_string(i), {i * 22.0f, 0}, {18, 18},
                                 Util::GetColorFromString(diffColors[0]));
    diffImages.push_back(mark->GetComponent<engine::ui::Image>());
  }
  typeText = Label(trainingGO, "typeText", {130, 0}, {150, 24});
  timeText = Label(trainingGO, "timeText", {290, 0}, {200, 24});
  powerImage = panels::MakeBox(trainingGO, "powerImage", {0, 30}, {520, 120}, {1, 1, 1, 1})
                   ->GetComponent<engine::ui::Image>();
  // Holds nothing but step rows. ClearRows relies on that, since it destroys every child of this
  // node.
  itemParent = panels::MakeNode(trainingGO, "itemParent", {0, 0}, {0, 160}, {520, 260});
  introduceText = Label(detailsGO, "introduceText", {0, 0}, {520, 300});
  auto* head = panels::MakeBox(go, headName, {480, 0}, {60, 60}, {1, 1, 1, 1});
  headImage = head->GetComponent<engine::ui::Image>();
  headImage->raycastTarget = true;
  headButton = head->AddComponent<engine::ui::Button>();
  headButton->onClick.AddListener([this] {
    // The id is read at the moment of the click, so the button follows whichever event FillCommon
    // showed last. It is set before the jump so that the page opens with it already in place.
    UiUtils::setRuzoRId(organiserId_);
    UiUtils::jumpToRuzoRMainPage();
  });
}

void LiveClassDetailBase::ShowTraining(bool training) {
  trainingGO->SetActive(training);
  detailsGO->SetActive(!training);
}

// The count comes from EventManager's selected event and not from the event handed to SetContent,
// so the selection has to be made before the panel is filled. Handing in the current text as
// `previous` keeps the label unchanged when the count is out of range.
void LiveClassDetailBase::SetOrderStatus() {
  EventManager* em = EventManager::Instance();
  if (!em || !em->selectedInfo) return;
  enrollnumText->text =
      LiveClassText::OrderText(em->selectedInfo->enroll_num, em->selectedInfo->userLimit, enrollnumText->text);
}

void LiveClassDetailBase::FillCommon(const EventInfo& e) {
  ShowTraining(true);
  // ShowTraining has already switched the areas, so the toggles are only brought into line,
  // without running their listeners.
  trainingToggle->SetIsOnWithoutNotify(true);
  detailsToggle->SetIsOnWithoutNotify(false);
  startTimeText->text = LiveClassText::StartTime(e.start_at);
  SetOrderStatus();
  nameText->text = e.name;
  // An event without regimentInfo counts as difficulty 0, which puts every mark in the base
  // colour.
  const int difficulty = e.regimentInfo ? e.regimentInfo->difficulty : 0;
  for (size_t i = 0; i < diffImages.size(); ++i)
    diffImages[i]->color = Util::GetColorFromString(LiveClassText::DiffColor(static_cast<int>(i), difficulty));
  typeText->text = e.regimentInfo ? e.regimentInfo->type : "";
  timeText->text = Util::GetI18NTimeStr(static_cast<int>(e.time));
  introduceText->text = e.intro;
  // The organiser's avatar.
  headImage->sprite.clear();
  // The sprite was emptied just before, so the previous organiser's avatar does not stay up while
  // the new one loads or when the event has no logo. The routine is bound to this panel's object.
  if (!e.logo.empty()) engine::StartRoutine(ImageCache::DownloadImage(e.logo, ImageTarget::Of(headImage)), gameObject()->Handle());
  organiserId_ = e.organiser_id;
  UiUtils::setRuzoRId(e.organiser_id);
}

// The loop ends only because DestroyImmediate takes the child out at once. A deferred destroy
// would leave ChildCount unchanged and the loop would never finish.
void LiveClassDetailBase::ClearRows() {
  while (itemParent->ChildCount() > 0) engine::GameObject::DestroyImmediate(itemParent->Child(0));
}

// --- the live group workout class ------------------------------------------------------------

TeamWorkoutDetailUI* TeamWorkoutDetailUI::Build(engine::GameObject* parent) {
  auto go = engine::GameObject::Create("TeamWorkoutDetailUI", parent);
  auto* p = go->AddComponent<TeamWorkoutDetailUI>();
  p->BuildCommon(go.get(), "headTeamWork");
  // Sharing the group makes this tab take turns with the two common ones. BuildCommon creates
  // tabs_, so it has to run first.
  p->rankToggle = MakeToggle(go.get(), "rankToggle", {340, 80}, Tr("Rank"));
  p->rankToggle->SetGroup(p->tabs_);
  return p;
}

void TeamWorkoutDetailUI::SetContent(const EventInfo& e) {
  FillCommon(e);
  const std::string chart = e.regimentInfo ? e.regimentInfo->chartUrl : "";
  powerImage->sprite.clear();
  if (!chart.empty()) engine::StartRoutine(ImageCache::DownloadImage(chart, ImageTarget::Of(powerImage)), gameObject()->Handle());
  // Cleared before the early returns below, so an event whose workout is not found does not keep
  // the rows of the one before.
  ClearRows();
  TrainingMan* tm = Library();
  if (!tm || !e.regimentInfo) return;
  auto it = tm->workoutDict.find(e.regimentInfo->wid);
  if (it == tm->workoutDict.end() || !it->second) {
    // The workout is not in the library (yet): the panel shows no rows.
    engine::Log::Warning("[Class] the group workout ", e.regimentInfo->wid, " is not in the library");
    return;
  }
  // Counts the rows built, not the positions in stepList. For the steps A, null, B the rows sit at
  // y = 0 and 36 and are numbered 1 and 2, without a gap.
  int i = 0;
  for (const auto& step : it->second->stepList) {
    if (!step) continue;
    auto* row = WorkoutIntervalItem::Build(itemParent);
    // Uses i before the next line raises it; swapping the two would move every row down by one.
    panels::Place(row->gameObject(), {0, 0}, {0, i * 36.0f}, {520, 36});
    row->SetContent(i++, *step);
  }
}

// Read from the node tree instead of a kept list, so the answer stays right after ClearRows. The
// pointers are good only until the next SetContent.
std::vector<WorkoutIntervalItem*> TeamWorkoutDetailUI::Rows() const {
  std::vector<WorkoutIntervalItem*> out;
  for (int i = 0; i < itemParent->ChildCount(); ++i)
    if (auto* r = itemParent->Child(i)->GetComponent<WorkoutIntervalItem>()) out.push_back(r);
  return out;
}

// --- the live music class ----------------------------------------------------------------------

MusicTeamDetailUI* MusicTeamDetailUI::Build(engine::GameObject* parent) {
  auto go = engine::GameObject::Create("MusicTeamDetailUI", parent);
  auto* p = go->AddComponent<MusicTeamDetailUI>();
  p->BuildCommon(go.get(), "headMusicTeam");
  for (int j = 0; j < 6; ++j) {
    auto* t = Label(p->powerImage->gameObject(), "chartText" + std::to_string(j), {0, j * 20.0f}, {40, 20}, 12);
    // The sixth label keeps this "0" as the foot of the axis, because SetChartText writes only the
    // labels before the last.
    t->text = "0";
    p->chartTexts.push_back(t);
  }
  auto* btn = panels::MakeNode(go.get(), "downloadBtn", {0, 0}, {340, 36}, {200, 30});
  // An almost invisible image that gives the button an area to be clicked on.
  btn->AddComponent<engine::ui::Image>()->color = {0, 0, 0, 0.01f};
  p->downloadBtn = btn->AddComponent<engine::ui::Button>();
  // The label over its underline: a column whose underline takes its preferred height.
  auto* column = btn->AddComponent<engine::ui::VerticalLayoutGroup>();
  column->childControlHeight = true;
  column->spacing = 1;
  p->downloadText = btn->AddComponent<UnderLineText>();
  p->downloadText->showText = Label(btn, "downloadText", {0, 0}, {200, 26});
  // The column controls its children's heights, so the label states the 26 it needs to keep the
  // size it was made with.
  p->downloadText->showText->gameObject()->AddComponent<engine::ui::LayoutElement>()->preferredHeightValue = 26;
  p->downloadText->underLineImage =
      panels::MakeBox(btn, "underline", {0, 27}, {200, 2}, {1, 1, 1, 1})->GetComponent<engine::ui::Image>();
  p->downloadText->SetUnderLineContent(engine::Color::White(), 2);
  p->downloadBtn->onClick.AddListener([p] { p->OnDownloadClick(); });
  return p;
}

// Build adds the component before BuildCommon makes the areas, so an enable that early finds
// trainingGO still null and must do nothing.
void MusicTeamDetailUI::OnEnable() {
  if (trainingGO) ShowTraining(true);
}

// Leaving the panel during a pre-download gives the rider's mode back at once; the later end of
// the download then finds nothing to restore.
void MusicTeamDetailUI::OnDisable() { RestoreMode(); }

void MusicTeamDetailUI::SetContent(const EventInfo& e) {
  FillCommon(e);
  powerImage->sprite.clear();
  if (e.regimentInfo && !e.regimentInfo->chartUrl.empty())
    engine::StartRoutine(ImageCache::DownloadImage(e.regimentInfo->chartUrl, ImageTarget::Of(powerImage)),
                         gameObject()->Handle());
  // An empty workout stands in first, so the pointer is never null when the chart, the download
  // state and the row loop dereference it, even if the lookup fails.
  musicWorkout = std::make_shared<MusicWorkout>();
  if (TrainingMan* tm = Library(); tm && e.regimentInfo) {
    auto it = tm->musicWorkoutDict.find(e.regimentInfo->mwid);
    if (it != tm->musicWorkoutDict.end() && it->second)
      musicWorkout = it->second;
    else
      engine::Log::Warning("[Class] the music class ", e.regimentInfo->mwid, " is not in the library");
  }
  SetChartText(*musicWorkout);
  // The button can be pressed only while the class still has music to fetch.
  SetDownloadState(!Downloaded());
  ClearRows();
  int i = 0;
  for (const auto& step : musicWorkout->stepList) {
    if (!step) continue;
    auto* row = MusicTeamIntervalItem::Build(itemParent);
    panels::Place(row->gameObject(), {0, 0}, {0, i * 36.0f}, {520, 36});
    // The row was placed with the old i, and the increment then gives its number: the first row
    // sits at y = 0 and reads 1.
    row->SetContent(++i, *step);
  }
}

// Spreads five labels down from the highest cadence in whole steps of a fifth. A top of 90 gives
// 90, 72, 54, 36 and 18 above the fixed 0. A top of 92 also steps by 18 and ends at 20, since the
// division drops the rest. Without steps all labels read 0.
void MusicTeamDetailUI::SetChartText(const Workout& w) {
  int a = 0;
  for (const auto& step : w.stepList)
    if (step && step->targetCadence > a) a = static_cast<int>(step->targetCadence);
  const int s = a / 5;
  for (size_t j = 0; j + 1 < chartTexts.size(); ++j) chartTexts[j]->text = std::to_string(a - s * static_cast<int>(j));
}

// `interactable` means that the music is still to be fetched. It picks the caption, the colour and
// whether the underline shows, so the label looks like a link only while it can be clicked.
void MusicTeamDetailUI::SetDownloadState(bool interactable) {
  downloadBtn->SetInteractable(interactable);
  downloadText->SetText((interactable ? Tr("Pre-downloading Music") : Tr("Music downloaded")));
  const engine::Color c = Util::GetColorFromString(downloadColors[interactable ? 0 : 1]);
  downloadText->showText->color = c;
  downloadText->SetUnderLineContent(c, 2);
  downloadText->underLineImage->gameObject()->SetActive(interactable);
}

// The hook, when set, replaces the check by the download manager. Either way musicWorkout is
// dereferenced, so it must not be null.
bool MusicTeamDetailUI::Downloaded() const {
  if (hooks.isDownloaded) return hooks.isDownloaded(*musicWorkout);
  return MusicDownloadManager::IsMusicDownloaded(*musicWorkout);
}

void MusicTeamDetailUI::OnDownloadClick() {
  // The ability test comes before the download: a rider who needs it gets the dialog and the click
  // ends there, with the ride mode untouched.
  bool needTest = false;
  if (hooks.needsAbilityTest) {
    needTest = hooks.needsAbilityTest();
  } else {
    auto* gc = GameController::manager;
    // An ability of 0 counts as not measured. Without a controller or a device bridge no test is
    // asked for.
    needTest = gc && gc->userInfo.spinAbility == 0 && BLEBridge::manager &&
               BLEBridge::manager->connectMode() == ConnectMode::SpinningBike;
  }
  if (needTest) {
    if (hooks.showAbilityTest) return hooks.showAbilityTest();
    if (auto* dialog = SportsAbilityUI::Ensure()) dialog->Show(SportsAbilityUI::SportsTestWarn, {});
    return;
  }
  // The download runs in the class's mode; the page keeps the mode it had.
  if (auto* gc = GameController::manager; gc && !modeBefore_) modeBefore_ = gc->CurMatchType();
  // The download can outlast the panel. `done` holds a raw `this`, so it checks this weak handle
  // before it touches any member.
  std::weak_ptr<engine::GameObject> alive = gameObject()->Handle();
  auto done = [this, alive] {
    if (alive.expired()) return;
    // The mode goes back first. The button is then set from what is really on the device, so it
    // stays clickable if the music is still incomplete.
    RestoreMode();
    SetDownloadState(!Downloaded());
    if (hooks.hideDownloadPage) {
      hooks.hideDownloadPage();
    } else if (auto* m = MusicDownloadManager::Instance(); m && m->setPageStatus) {
      m->setPageStatus(false);
    }
  };
  // The mode is passed along with the workout, and both routes get the same `done`, which ends the
  // page and the borrowed mode.
  if (hooks.download) return hooks.download(musicWorkout, done, MatchType::MusicWorkout);
  if (auto* launcher = JoinEventManager::Instance())
    launcher->JoinMusicWorkout(musicWorkout, {}, done, MatchType::MusicWorkout);
}

// Can be called twice, by the end of the download and by OnDisable. The reset makes the second
// call do nothing, so it cannot overwrite a mode set in the meantime. The click stores a mode only
// while modeBefore_ is empty, so a second click during a download keeps the rider's own mode.
void MusicTeamDetailUI::RestoreMode() {
  if (!modeBefore_) return;
  if (auto* gc = GameController::manager) gc->SetCurMatchTypeDirectly(*modeBefore_);
  modeBefore_.reset();
}

std::vector<MusicTeamIntervalItem*> MusicTeamDetailUI::Rows() const {
  std::vector<MusicTeamIntervalItem*> out;
  for (int i = 0; i < itemParent->ChildCount(); ++i)
    if (auto* r = itemParent->Child(i)->GetComponent<MusicTeamIntervalItem>()) out.push_back(r);
  return out;
}

}  // namespace quorin
