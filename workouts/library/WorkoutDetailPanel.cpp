/*
 * Shows one class of the library: its plan of weeks and workouts on the left, and on the right
 * either the description or the tabs of the chosen workout. SetContent stores the class and builds
 * the plan a moment later; the plan then presses its remembered entry, so restoring a choice takes
 * the same path as a rider's press. An entry press selects the tabs for the machine and kind of
 * class, fills the training view from TrainingMan, and requests the steps and the ranking. Plan
 * rows are addressed by a pair in which row 0 is the description and row 1 onwards are the weeks.
 * A generation number, raised by SetContent and on hiding, makes late timers and replies for an
 * earlier class drop out.
 */
#include "workouts/library/WorkoutDetailPanel.h"
#include "foundation/Shown.h"

#include <chrono>

#include "engine/Log.h"
#include "engine/text/Texts.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ToggleGroup.h"
#include "foundation/UtilDelay.h"
#include "foundation/UtilText.h"
#include "net/pictures/PictureHolder.h"
#include "workouts/library/LibraryKit.h"
#include "workouts/library/LibraryRules.h"
#include "workouts/library/WorkoutCatalogPanel.h"
#include "workouts/library/WorkoutTrainingViews.h"
#include "workouts/model/TrainingMan.h"
#include "workouts/page/PageStyle.h"
#include "foundation/UtilColor.h"

namespace quorin {

using engine::ui::RectTransform;

namespace {

// Entries and week headers share this height, so the vertical offsets of the plan can be summed
// from one value.
constexpr float kRow = WorkoutClassDetailItem::kHeight;

// Takes y as a distance downwards and negates it for the engine: Place(go, 0, 52) puts the object
// at (0, -52).
void Place(engine::GameObject* go, float x, float y) { RectTransform::Of(go)->SetAnchoredPosition({x, -y}); }

bool Rower() { return library::Machine() == ConnectMode::Rower; }

}  // namespace

// --- step rows -----------------------------------------------------------------------------

WorkoutStageItem* WorkoutStageItem::Create(engine::GameObject* parent, bool rower) {
  // A row carries both label sets in the same place, the plain one and the music one, and
  // SetContent shows one of them. The rower row differs in its music columns, where the position
  // column is 360 wide instead of 200.
  auto* go = library::Rect(parent, rower ? "RowerWorkoutStageItem" : "WorkoutStageItem", 0, 0, 1000, 52);
  auto* r = go->AddComponent<WorkoutStageItem>();
  r->numText = library::Label(go, "numText", 0, 0, 80, 52, 18);
  r->normalStageText = library::Label(go, "normalStageText", 100, 0, 300, 52, 18);
  r->normalTimeText = library::Label(go, "normalTimeText", 420, 0, 200, 52, 18);
  r->normalFTPText = library::Label(go, "normalFTPText", 640, 0, 300, 52, 18);
  if (rower) {
    r->musicStageText = library::Label(go, "musicStageText", 100, 0, 200, 52, 18);
    r->musicTimeText = library::Label(go, "musicTimeText", 310, 0, 120, 52, 18);
    r->musicPositionText = library::Label(go, "musicPositionText", 440, 0, 360, 52, 18);
    r->musicCadanceText = library::Label(go, "musicCadanceText", 820, 0, 140, 52, 18);
    return r;
  }
  r->musicStageText = library::Label(go, "musicStageText", 100, 0, 240, 52, 18);
  r->musicTimeText = library::Label(go, "musicTimeText", 360, 0, 160, 52, 18);
  r->musicPositionText = library::Label(go, "musicPositionText", 540, 0, 200, 52, 18);
  r->musicCadanceText = library::Label(go, "musicCadanceText", 760, 0, 160, 52, 18);
  return r;
}

void WorkoutStageItem::SetContent(int index, bool isMusic, const WorkoutStep& step) {
  // The index counts from 0, the number on screen from 1.
  numText->text = std::to_string(index + 1);
  for (auto* t : {normalStageText, normalTimeText, normalFTPText}) t->gameObject()->SetActive(!isMusic);
  for (auto* t : {musicStageText, musicTimeText, musicPositionText, musicCadanceText})
    t->gameObject()->SetActive(isMusic);
  std::string time = Util::SecondToStringWithFormat(step.duration, "m:s");
  if (isMusic) {
    musicStageText->text = Tr(step.nameKey);
    musicTimeText->text = time;
    // A posture below 3 reads as seated, so 2 is seated and 3 is standing. On a rower the value
    // goes through the rower's own posture names instead.
    musicPositionText->text =
        Rower() ? library::GetRowerPostureString(step.posture) : (step.posture < 3 ? Tr("Seated") : Tr("Standing"));
    musicCadanceText->text = page::FormatNumber(step.targetCadence);
    return;
  }
  normalStageText->text = Tr(step.nameKey);
  normalTimeText->text = time;
  // A percent target of 0 or less shows two dashes, a target of 85 shows 85 with the %FTP ending,
  // and a watt target shows its number with W. For another unit the label keeps its text.
  if (step.unit == "%")
    normalFTPText->text = step.targetPower <= 0 ? "--" : page::FormatNumber(step.targetPower) + Tr("%FTP");
  else if (step.unit == "w")
    normalFTPText->text = Shown::With(page::FormatNumber(step.targetPower), "W");
}

WorkoutDetailsView* WorkoutDetailsView::Build(engine::GameObject* parent) {
  auto* go = library::Rect(parent, "WorkoutDetailsView", 0, 80, 1100, 720);
  auto* v = go->AddComponent<WorkoutDetailsView>();
  v->normalTopBar = library::Rect(go, "normalTopBar", 40, 0, 1000, 40);
  v->musicTopBar = library::Rect(go, "musicTopBar", 40, 0, 1000, 40);
  v->rowerMusicTopBar = library::Rect(go, "rowerMusicTopBar", 40, 0, 1000, 40);
  v->scrollRect = library::Rect(go, "scrollRect", 40, 50, 1000, 560);
  v->scroll = v->scrollRect->AddComponent<engine::ui::ScrollRect>();
  v->scroll->horizontal = false;
  v->itemParent = library::Rect(v->scrollRect, "Content", 0, 0, 1000, 0);
  v->scroll->content = RectTransform::Of(v->itemParent);
  v->scroll->viewport = RectTransform::Of(v->scrollRect);
  library::Rect(v->itemParent, "Fixed0", 0, 0, 1000, 0);
  library::Rect(v->itemParent, "Fixed1", 0, 0, 1000, 0);
  // The view starts hidden and is switched on by the listener of the tab that owns it.
  go->SetActive(false);
  return v;
}

void WorkoutDetailsView::SetData(int w, bool isMusic) {
  const bool rower = Rower();
  // Exactly one of the three column headings is shown, and the rower's wins over the kind of
  // class.
  rowerMusicTopBar->SetActive(rower);
  normalTopBar->SetActive(!rower && !isMusic);
  musicTopBar->SetActive(!rower && isMusic);
  TrainingMan* tm = TrainingMan::Instance();
  // The old rows go before the new workout is looked up, so an unknown id leaves an empty list and
  // not the steps of the workout shown before.
  for (auto* r : rows) engine::GameObject::DestroyImmediate(r->gameObject());
  rows.clear();
  if (!tm) return;
  WorkoutPtr workout;
  // On a rower every class is read from the music dictionary, whatever its kind. The same rule
  // chooses the dictionary in SetDetailPanelData, and the two have to agree.
  if (isMusic || rower) {
    if (auto it = tm->musicWorkoutDict.find(w); it != tm->musicWorkoutDict.end()) workout = it->second;
  } else if (auto it = tm->workoutDict.find(w); it != tm->workoutDict.end()) {
    workout = it->second;
  }
  if (!workout) return;
  float y = 0;
  for (size_t i = 0; i < workout->stepList.size(); ++i) {
    auto* row = WorkoutStageItem::Create(itemParent, rower);
    Place(row->gameObject(), 0, y);
    // Rows are 52 high: ten steps make the content 520, which fits the 560 of the scroll area, and
    // eleven make 572 and scroll.
    y += 52;
    row->SetContent(static_cast<int>(i), isMusic || rower, *workout->stepList[i]);
    rows.push_back(row);
  }
  RectTransform::Of(itemParent)->sizeDelta = {1000, y};
  // 1 is the top of the list, so a new workout starts at its first step.
  scroll->SetVerticalNormalizedPosition(1);
  bottomOffset = rower ? 46.f : 0.f;
}

// --- plan entries --------------------------------------------------------------------------

WorkoutClassDetailItem* WorkoutClassDetailItem::Create(engine::GameObject* parent) {
  auto* go = library::Rect(parent, "WorkoutClassDetailItem", 0, 0, 600, kRow);
  auto* e = go->AddComponent<WorkoutClassDetailItem>();
  auto* bg = go->AddComponent<engine::ui::Image>();
  // A shade lighter than the list under it, so that each entry reads as a row to tap.
  bg->color = library::Colour("#272B38");
  e->button = go->AddComponent<engine::ui::Button>();
  e->button->targetGraphic = bg;
  // Created before the name so that the accent plate lies under the text.
  e->selectBg = library::Box(go, "selectBg", 0, 0, 600, kRow, Util::AccentHex())->gameObject();
  // A line of the list's own ground between one entry and the next.
  library::Box(go, "separator", 0, kRow - 2, 600, 2, "#1D202B")->raycastTarget = false;
  e->nameText = library::Label(go, "nameText", 20, 0, 380, kRow, 20);
  e->nameText->alignment = engine::ui::TextAnchor::MiddleLeft;
  e->_lastWorkoutTagGoImage = library::Box(go, "lastWorkoutTagGo", 410, 12, 180, 38, "#FFFFFF");
  e->lastWorkoutTagGo = e->_lastWorkoutTagGoImage->gameObject();
  e->lastWorkoutTagText = library::Label(e->lastWorkoutTagGo, "lastWorkoutTagText", 6, 0, 170, 24, 14);
  e->lastWorkoutTagImageGo = library::Box(e->lastWorkoutTagGo, "bar", 6, 28, 168, 6, "#4C5462")->gameObject();
  e->lastWorkoutTagImage = library::Box(e->lastWorkoutTagImageGo, "fill", 0, 0, 168, 6, "#11B664");
  // SetContent turns the tag and its bar on but not off again. That is enough because BuildPlan
  // creates new entries for each plan.
  e->lastWorkoutTagGo->SetActive(false);
  e->lastWorkoutTagImageGo->SetActive(false);
  return e;
}

void WorkoutClassDetailItem::SetContent(int r, int i, const WorkoutPtr& bean, ClickCallback itemClickCallback,
                                        const LastWorkout* lastWorkout, bool select) {
  // The position and the workout are kept as members because the press listener reads them when it
  // fires and passes them on.
  rIndex = r;
  index = i;
  dataBean = bean;
  button->onClick.RemoveAllListeners();
  button->onClick.AddListener([this, itemClickCallback] {
    if (itemClickCallback) itemClickCallback(rIndex, index, dataBean);
  });
  // A null workout marks the description entry, the first row of the plan.
  nameText->text = bean ? bean->name : Tr("Course Description");
  SetSelect(select);
  // A wid of 0 means that no workout was ridden last. The description has no workout and so cannot
  // carry the tag.
  if (lastWorkout && bean && lastWorkout->wid != 0 && lastWorkout->wid == bean->id) {
    // The `now` function replaces the system clock when it is set. Both sides of the subtraction
    // below are in seconds: with the clock at 1000000 and train_at at 996400, LastTrainedTag gets
    // 3600.
    long long t = now ? now()
                      : std::chrono::duration_cast<std::chrono::seconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    library::ElapsedTag tag = library::LastTrainedTag(t - lastWorkout->train_at);
    lastWorkoutTagText->text = library::Format(tag.key, std::to_string(tag.n));
    lastWorkoutTagGo->SetActive(true);
    lastWorkoutTagImageGo->SetActive(true);
    // The progress is a percentage: 50 becomes 0.5 and fills 84 of the bar's 168 units.
    progressScale = static_cast<float>(lastWorkout->process) * 0.01f;
    RectTransform::Of(lastWorkoutTagImage->gameObject())->sizeDelta = {168 * progressScale, 6};
  }
}

// The tag's plate changes with the row, dark on the accent plate and light on the plain one, so
// that it stands out from both.
void WorkoutClassDetailItem::SetSelect(bool select) {
  _lastWorkoutTagGoImage->color = select ? library::Colour("#000000", 0.3f) : library::Colour("#FFFFFF", 0.15f);
  // The chosen row's name on its accent plate in the ink that reads on it as a row's text must.
  nameText->color = select ? Util::ReadableOn(library::Colour("#FFFFFF"), Util::AccentColor(), Util::kRowContrast)
                           : library::Colour("#989DA3");
  selectBg->SetActive(select);
}

// --- week headers --------------------------------------------------------------------------

WorkoutClassDetailRootItem* WorkoutClassDetailRootItem::Create(engine::GameObject* parent) {
  auto* go = library::Rect(parent, "WorkoutClassDetailRootItem", 0, 0, 600, kRow);
  auto* h = go->AddComponent<WorkoutClassDetailRootItem>();
  auto* bg = library::Box(go, "button", 0, 0, 600, kRow, "#2A2F3A");
  h->button = bg->gameObject()->AddComponent<engine::ui::Button>();
  h->button->targetGraphic = bg;
  h->selectBg = library::Box(go, "selectBg", 0, 0, 6, kRow, Util::AccentHex())->gameObject();
  h->nameText = library::Label(go, "nameText", 20, 0, 400, kRow, 22);
  h->lastWorkoutGo = library::Box(go, "lastWorkoutGo", 440, 20, 22, 22, Util::AccentHex())->gameObject();
  h->arrowImageOn = library::Box(go, "arrowImageOn", 560, 20, 22, 22, "#FFFFFF")->gameObject();
  h->arrowImageOff = library::Box(go, "arrowImageOff", 560, 20, 22, 22, "#989DA3")->gameObject();
  // The week's entries hang one row height below the header's top, directly under its button, and
  // their own positions count from there.
  h->contentRectTransform = library::Rect(go, "content", 0, kRow, 600, 0);
  // Both fields name the same object: one is used to size the block, the other to fill it and to
  // open or close it.
  h->itemParent = h->contentRectTransform;
  h->lastWorkoutGo->SetActive(false);
  h->selectBg->SetActive(false);
  h->itemParent->SetActive(false);
  return h;
}

void WorkoutClassDetailRootItem::SetData(int index, const WorkoutList& bean, std::function<void(int)> callback) {
  // Just the address is kept, so the list has to outlive the header. BuildPlan passes lists that
  // belong to the class held in _preWorkout.
  dataBean = &bean;
  // The header counts as one more row: a week of four workouts is 5 * kRow high in total, and 4 *
  // kRow of that is the block of entries.
  const float n = static_cast<float>(bean.listDetails.size());
  height = (n + 1) * kRow;
  childHeight = n * kRow;
  RectTransform::Of(gameObject())->sizeDelta = {600, height};
  RectTransform::Of(contentRectTransform)->sizeDelta = {600, childHeight};
  nameText->text = Tr("WEEK {0}", index);
  auto weak = gameObject()->weak_from_this();
  button->onClick.RemoveAllListeners();
  // The number passed back is the week number counted from 1, which is also the week's row in the
  // panel's plan. The weak reference keeps a press quiet once the header is gone.
  button->onClick.AddListener([weak, callback, index] {
    if (!weak.expired() && callback) callback(index);
  });
}

// Opens or closes the week together with its marking but leaves isOn as it was. The arrows are set
// from isOn here and follow the real state of the block at the next Update.
void WorkoutClassDetailRootItem::SetSelect(bool select) {
  nameText->color = library::Colour(select ? "#FFFFFF" : "#989DA3");
  selectBg->SetActive(select);
  itemParent->SetActive(select);
  arrowImageOn->SetActive(isOn);
  arrowImageOff->SetActive(!isOn);
}

// False does not mean close: it flips the block, so an open week closes and a closed one opens.
// True opens it whatever its state.
void WorkoutClassDetailRootItem::SetChildStatusOn(bool status) {
  if (status) {
    itemParent->SetActive(true);
    isOn = true;
  } else if (itemParent->activeSelf()) {
    itemParent->SetActive(false);
    isOn = false;
  } else {
    itemParent->SetActive(true);
    isOn = true;
  }
  arrowImageOn->SetActive(isOn);
  arrowImageOff->SetActive(!isOn);
}

void WorkoutClassDetailRootItem::SetLastWorkout() { lastWorkoutGo->SetActive(true); }

void WorkoutClassDetailRootItem::Update() {
  // The open state is changed from several places, some without touching isOn, so the arrows are
  // taken from the block itself in each frame.
  bool open = itemParent->activeSelf();
  arrowImageOn->SetActive(open);
  arrowImageOff->SetActive(!open);
}

// --- panel ---------------------------------------------------------------------------------

WorkoutDetailPanel* WorkoutDetailPanel::Build(engine::GameObject* parent) {
  auto* go = library::Rect(parent, "WorkoutDetailPanel", 0, 100, 1920, 980);
  // Inactive before the component is added, because OnEnable uses the tabs and the highlight,
  // which do not exist yet at that point.
  go->SetActive(false);
  auto* p = go->AddComponent<WorkoutDetailPanel>();
  auto* plan = library::Rect(go, "PlanList", 60, 0, 600, 960);
  p->scrollRect = plan->AddComponent<engine::ui::ScrollRect>();
  p->scrollRect->horizontal = false;
  p->workoutClassDetailItemParent = library::Rect(plan, "Content", 0, 0, 600, 0);
  p->scrollRect->content = RectTransform::Of(p->workoutClassDetailItemParent);
  p->scrollRect->viewport = RectTransform::Of(plan);
  // The description view.
  p->descGObj = library::Rect(go, "descGObj", 720, 0, 1100, 900);
  p->descTitleText = library::Label(p->descGObj, "descTitleText", 40, 20, 900, 44, 30);
  p->descTypeText = library::Label(p->descGObj, "descTypeText", 40, 76, 400, 30, 20);
  p->descDiffImagesGroup = library::Rect(p->descGObj, "descDiffImagesGroup", 460, 80, 200, 24);
  for (int i = 0; i < 5; ++i)
    p->descDiffImages.push_back(
        library::Box(p->descDiffImagesGroup, "diff" + std::to_string(i), 28.f * i, 0, 20, 20, "#4C5462"));
  // What the class needs: a trainer (the symbol of one), beside its difficulty.
  auto* need = library::Box(p->descGObj, "descNeedImage", 680, 76, 32, 32, "#FFFFFF");
  need->sprite = "type_trainer";
  p->descNeedImage = need->gameObject();
  p->descDetailText = library::Label(p->descGObj, "descDetailText", 40, 130, 1000, 300, 18);
  p->coachGo = library::Rect(p->descGObj, "coachGo", 40, 460, 1000, 160);
  p->coachHeader = library::Box(p->coachGo, "coachHeader", 0, 0, 120, 120, "#FFFFFF");
  p->coachButton = p->coachHeader->gameObject()->AddComponent<engine::ui::Button>();
  p->coachnameText = library::Label(p->coachGo, "coachnameText", 140, 0, 600, 36, 22);
  p->coachDescText = library::Label(p->coachGo, "coachDescText", 140, 44, 840, 100, 16);
  p->videoTagGo = library::Box(p->descGObj, "videoTagGo", 960, 20, 80, 32, "#00A8D3")->gameObject();
  p->lookDetailUI = library::Box(go, "lookDetailUI", 0, 0, 1920, 980, "#000000")->gameObject();
  p->lookDetailImage = library::Box(p->lookDetailUI, "lookDetailImage", 660, 190, 600, 600, "#FFFFFF");
  p->closeLookDetailButton = library::Press(p->lookDetailUI, "closeLookDetailButton", 1280, 190, 64, 64, Util::AccentHex());
  p->lookDetailUI->SetActive(false);
  // The workout view: seven tabs over the four views.
  p->detailGObj = library::Rect(go, "detailGObj", 720, 0, 1100, 900);
  p->toggleBg = library::Box(p->detailGObj, "toggleBg", 0, 0, 200, 64, Util::AccentHex());
  auto* tabs = p->detailGObj->AddComponent<engine::ui::ToggleGroup>();
  // SwitchTab turns single tabs off and OnDisable turns off all seven. A group that insists on one
  // active tab would not allow that.
  tabs->allowSwitchOff = true;
  // Tabs 0 to 2 belong to a music class, 3 and 4 to a plain class, 5 and 6 to the rower.
  // SetContent shows one of these sets and OnEnable picks its first tab, so the numbers must stay
  // in step.
  static const char* names[] = {"TRAINING", "INTRODUCTION", "RANKING", "TRAINING", "INTRODUCTION", "INTRODUCTION",
                                "RANKING"};
  for (int t = 0; t < 7; ++t) {
    // Sets share places because they are not shown together: tabs 0, 3 and 6 stand at x 0, tabs 1
    // and 4 at 210, tabs 2 and 5 at 420.
    auto* img = library::Box(p->detailGObj, "tab" + std::to_string(t), 210.f * static_cast<float>(t % 3), 0, 200, 64,
                             "#2A2F3A");
    auto* toggle = img->gameObject()->AddComponent<engine::ui::Toggle>();
    toggle->targetGraphic = img;
    toggle->SetGroup(tabs);
    // The tab that is on takes the highlight's colour (the highlight itself lies under the tabs).
    toggle->onValueChanged.AddListener([img](bool on) { img->color = library::Colour(on ? Util::AccentHex() : "#2A2F3A"); });
    auto* label = library::Label(img->gameObject(), "Label", 0, 0, 200, 64, 20);
    label->text = Tr(names[t]);
    label->alignment = engine::ui::TextAnchor::MiddleCenter;
    p->detailTopToggles[static_cast<size_t>(t)] = toggle;
  }
  p->workoutMusicTrainingView = WorkoutMusicTrainingView::Build(p->detailGObj);
  p->workoutDetailsView = WorkoutDetailsView::Build(p->detailGObj);
  p->workoutMusicRankingView = WorkoutMusicRankingView::Build(p->detailGObj);
  p->workoutNormalTrainingView = WorkoutNormalTrainingView::Build(p->detailGObj);
  // The position in this array is the tab number. The steps view serves tabs 1, 4 and 5 and the
  // ranking serves 2 and 6, while within one set each tab has a view of its own.
  engine::GameObject* views[] = {p->workoutMusicTrainingView->gameObject(), p->workoutDetailsView->gameObject(),
                                 p->workoutMusicRankingView->gameObject(), p->workoutNormalTrainingView->gameObject(),
                                 p->workoutDetailsView->gameObject(),      p->workoutDetailsView->gameObject(),
                                 p->workoutMusicRankingView->gameObject()};
  for (int t = 0; t < 7; ++t) {
    engine::GameObject* view = views[t];
    // Turning a tab off hides its view even if another tab with the same view is on. Code that
    // switches tabs has to stay within one set or turn the wanted tab on last.
    p->detailTopToggles[static_cast<size_t>(t)]->onValueChanged.AddListener([view](bool on) { view->SetActive(on); });
  }
  p->coachButton->onClick.AddListener([p] {
    // The downloaded photo is held by its image: the enlarged one holds it too.
    if (auto photo = PictureHolder::SpriteOf(p->coachHeader)) PictureHolder::Show(p->lookDetailImage, photo);
    else p->lookDetailImage->sprite = p->coachHeader->sprite;
    p->lookDetailUI->SetActive(true);
  });
  p->closeLookDetailButton->onClick.AddListener([p] { p->lookDetailUI->SetActive(false); });
  p->descGObj->SetActive(false);
  p->detailGObj->SetActive(false);
  return p;
}

bool WorkoutDetailPanel::IsMusicClass() const { return _preWorkout && _preWorkout->isMusic; }

// The listeners are called by hand and the state is then set silently. They therefore run exactly
// once, also when the toggle already has that state but its view was hidden in between.
void WorkoutDetailPanel::SwitchTab(int tab, bool on) {
  auto* t = detailTopToggles[static_cast<size_t>(tab)];
  t->onValueChanged.Invoke(on);
  t->SetIsOnWithoutNotify(on);
}

void WorkoutDetailPanel::ShowDescription(bool description) {
  descGObj->SetActive(description);
  detailGObj->SetActive(!description);
}

void WorkoutDetailPanel::OnEnable() {
  // The first tab of the set that SetContent shows: 5 on a rower, 0 for a music class, 3
  // otherwise, also when no class is set. The highlight is laid over that tab's place.
  int first = Rower() ? 5 : IsMusicClass() ? 0 : 3;
  auto* rt = RectTransform::Of(detailTopToggles[static_cast<size_t>(first)]->gameObject());
  auto* bg = RectTransform::Of(toggleBg->gameObject());
  bg->sizeDelta = rt->sizeDelta;
  bg->SetAnchoredPosition(rt->anchoredPosition());
}

void WorkoutDetailPanel::OnDisable() {
  ++generation_;  // step and rank replies of the class shown so far are dropped
  // The remembered choice is dropped too, so the next plan opens on its description.
  _rIndex = _index = 0;
  scrollRect->SetVerticalNormalizedPosition(1);
  for (int t = 0; t < 7; ++t) SwitchTab(t, false);
  ClearPlan();
  workoutNormalTrainingView->gameObject()->SetActive(false);
  workoutMusicTrainingView->gameObject()->SetActive(false);
  workoutDetailsView->gameObject()->SetActive(false);
  workoutMusicRankingView->gameObject()->SetActive(false);
}

void WorkoutDetailPanel::ClearPlan() {
  // These lists point at objects that are destroyed below, so they are emptied first and nothing
  // can reach a dead row through them.
  _workoutClassDetailRootItems.clear();
  _workoutClassDetailItems.clear();
  planBuilt = false;
  // The loop works on a copy of the child list, because destroying a child changes the parent's
  // own list.
  auto children = workoutClassDetailItemParent->children();
  for (auto& c : children) engine::GameObject::DestroyImmediate(c.get());
}

void WorkoutDetailPanel::SetContent(const PreWorkoutPtr& pw) {
  TrainingMan* tm = TrainingMan::Instance();
  if (!tm || !pw) return;
  auto it = tm->preWorkoutDict.find(pw->classid);
  // The class stored under this id is preferred to the one passed in, which may be a catalogue
  // entry without its plan. An id that is not stored falls back to the argument.
  _preWorkout = it != tm->preWorkoutDict.end() ? it->second : pw;
  const bool rower = Rower(), music = _preWorkout->isMusic;
  for (int t = 0; t < 7; ++t) {
    // A rower shows tabs 5 and 6, a music class 0 to 2, a plain class 3 and 4.
    bool shown = rower ? t >= 5 : (music ? t <= 2 : (t == 3 || t == 4));
    detailTopToggles[static_cast<size_t>(t)]->gameObject()->SetActive(shown);
  }
  ClearPlan();
  // Raising the number cancels what still runs for the previous class. If one call takes 5 and a
  // second takes 6 within 0.1 seconds, the first timer finds 6, gives up, and the plan is built
  // once.
  const int generation = ++generation_;
  // A timer that ends with the panel object (the panel may still be hidden when it starts).
  auto weak = gameObject()->weak_from_this();
  Util::DelayExecuteWithSecond(0.1f, [this, weak, generation] {
    if (weak.expired() || generation != generation_) return;
    BuildPlan();
    FillDescription();
  });
  // On a rower the class is shown through the step list and the ranking; the start button of
  // the (invisible) music training view moves under the step list.
  workoutMusicTrainingView->canvasGroup->alpha = rower ? 0.f : 1.f;
  startInIntroduction = rower;
  if (rower) workoutMusicTrainingView->gameObject()->SetActive(true);
  // Both views take the same place, so the button keeps its place on screen.
  engine::GameObject* startHome =
      rower ? workoutDetailsView->gameObject() : workoutMusicTrainingView->gameObject();
  auto* start = workoutMusicTrainingView->startButton->gameObject();
  // The button is moved when its home differs from the current one, so it returns to the music
  // view after a class was shown on a rower.
  if (start->parent() != startHome) start->SetParent(startHome);
  const CoachData& coach = _preWorkout->coachData;
  // The placeholder replaces the previous coach's picture at once; FillDescription asks for the
  // real photo later.
  coachHeader->sprite = "Image/defaultAvatar";
  bool photo = coach.header.find_first_not_of(" \t") != std::string::npos;
  coachHeader->gameObject()->SetActive(photo);
  coachnameText->text = coach.name;
  coachDescText->text = coach.desc;
  // The block stays as long as there is a photo, a name or a text; a name alone is enough.
  coachGo->SetActive(photo || !coach.name.empty() || !coach.desc.empty());
  videoTagGo->SetActive(_preWorkout->is_video);
}

void WorkoutDetailPanel::BuildPlan() {
  ClearPlan();
  const PreWorkout& pw = *_preWorkout;
  auto click = [this](int r, int i, const WorkoutPtr& bean) { OnClassDetailItemClickCallback(r, i, bean); };
  const LastWorkout* last = &pw.lastWorkout;
  auto* desc = WorkoutClassDetailItem::Create(workoutClassDetailItemParent);
  // The description is entry 0 of row 0 and starts out selected. Its null workout is what tells it
  // apart from the workouts.
  desc->SetContent(0, 0, nullptr, click, last, true);
  _workoutClassDetailItems.push_back({desc});
  float y = kRow;
  // A plan with a single list has no week headers: its workouts lie directly under the description
  // as row 1. Any other number of lists takes the header form, and no lists at all leave just the
  // description.
  if (pw.workoutLists.size() == 1) {
    const WorkoutList& list = pw.workoutLists[0];
    // Row 1 would have no entry to press, so the choice goes back to the description.
    if (list.listDetails.empty()) _rIndex = 0;
    std::vector<WorkoutClassDetailItem*> row;
    for (size_t j = 0; j < list.listDetails.size(); ++j) {
      auto* e = WorkoutClassDetailItem::Create(workoutClassDetailItemParent);
      Place(e->gameObject(), 0, y);
      y += kRow;
      e->SetContent(1, static_cast<int>(j), list.listDetails[j], click, last, false);
      row.push_back(e);
    }
    _workoutClassDetailItems.push_back(row);
  } else {
    for (size_t i = 0; i < pw.workoutLists.size(); ++i) {
      const WorkoutList& list = pw.workoutLists[i];
      auto* header = WorkoutClassDetailRootItem::Create(workoutClassDetailItemParent);
      Place(header->gameObject(), 0, y);
      y += kRow;
      // Weeks are numbered from 1 here, which leaves row 0 to the description; header r therefore
      // sits at position r - 1 in its list.
      header->SetData(static_cast<int>(i) + 1, list, [this](int r) { OnClassDetailRootItemClickCallback(r); });
      std::vector<WorkoutClassDetailItem*> row;
      for (size_t j = 0; j < list.listDetails.size(); ++j) {
        auto* e = WorkoutClassDetailItem::Create(header->itemParent);
        // Entries are children of the header's block, so their offsets start again at 0 in each
        // week.
        Place(e->gameObject(), 0, kRow * static_cast<float>(j));
        e->SetContent(static_cast<int>(i) + 1, static_cast<int>(j), list.listDetails[j], click, last, false);
        // Marks the week that holds the workout ridden last, so that it can be found while the
        // week is closed.
        if (pw.lastWorkout.wid != 0 && list.listDetails[j]->id == pw.lastWorkout.wid) header->SetLastWorkout();
        row.push_back(e);
      }
      _workoutClassDetailRootItems.push_back(header);
      _workoutClassDetailItems.push_back(row);
    }
  }
  RectTransform::Of(workoutClassDetailItemParent)->sizeDelta = {600, y};
  planBuilt = true;
  // The remembered entry; a row or entry that does not exist selects the description.
  if (_workoutClassDetailRootItems.empty()) {
    // Both parts of the remembered choice are checked against the new plan. With row 1 and entry 2
    // remembered and five workouts in the list, the third workout is pressed; with two workouts
    // the description is taken.
    if (_rIndex >= 0 && static_cast<size_t>(_rIndex) < _workoutClassDetailItems.size() &&
        _index >= 0 && static_cast<size_t>(_index) < _workoutClassDetailItems[static_cast<size_t>(_rIndex)].size()) {
      _workoutClassDetailItems[static_cast<size_t>(_rIndex)][static_cast<size_t>(_index)]->button->Press();
    } else {
      engine::Log::Info("[Library] plan rows: ", _workoutClassDetailItems.size());
      _rIndex = _index = 0;
      desc->button->Press();
    }
  } else {
    // Copied before the call because the callback writes _rIndex.
    int r = _rIndex;
    OnClassDetailRootItemClickCallback(r);
    // The call above is made with the week that is already remembered, which takes the flipping
    // branch of SetChildStatusOn and leaves the entries closed. The week is opened here so that
    // the restored entry can be seen.
    if (r >= 1 && static_cast<size_t>(r) <= _workoutClassDetailRootItems.size())
      _workoutClassDetailRootItems[static_cast<size_t>(r - 1)]->SetChildStatusOn(true);
  }
}

void WorkoutDetailPanel::FillDescription() {
  const PreWorkout& pw = *_preWorkout;
  // The coach photo loads once the description is up (a download ends when its view hides).
  const std::string& header = pw.coachData.header;
  if (header.find_first_not_of(" \t") != std::string::npos) library::ShowPicture(header, coachHeader);
  // A class with id 0 is shown without the difficulty marks and the trainer symbol.
  bool own = pw.classid == 0;
  descDiffImagesGroup->SetActive(!own);
  descNeedImage->SetActive(!own);
  descTitleText->text = pw.classname;
  descTypeText->text = pw.type;
  descDetailText->text = pw.intro;
  for (size_t i = 0; i < descDiffImages.size(); ++i)
    descDiffImages[i]->color =
        library::Colour(library::DifficultyColour(static_cast<int>(i), pw.difficulty, library::kRowBaseColour));
}

void WorkoutDetailPanel::OnClassDetailRootItemClickCallback(int r) {
  if (!_workoutClassDetailRootItems.empty()) {
    // Deselecting also closes the blocks, so at most one week is open after a header press.
    for (auto* h : _workoutClassDetailRootItems) h->SetSelect(false);
    if (r > 0 && static_cast<size_t>(r) <= _workoutClassDetailRootItems.size())
      _workoutClassDetailRootItems[static_cast<size_t>(r - 1)]->SetSelect(true);
  }
  // The current week keeps its chosen entry, another week starts at its first. With week 2 and
  // entry 3 remembered, a press on week 2 presses entry 3 and a press on week 4 presses entry 0.
  int i = r == _rIndex ? _index : 0;
  if (r >= 0 && static_cast<size_t>(r) < _workoutClassDetailItems.size()) {
    const auto& row = _workoutClassDetailItems[static_cast<size_t>(r)];
    if (i < 0 || static_cast<size_t>(i) >= row.size()) i = 0;
    // The press runs OnClassDetailItemClickCallback, which loads the workout and marks the entry.
    // A week without entries skips it, and the view is then chosen by the next line alone.
    if (!row.empty()) row[static_cast<size_t>(i)]->button->Press();
  }
  ShowDescription(r == 0);
  // For another week the argument is true and its block is opened. This needs the old value of
  // _rIndex, which is why the new week is stored after it.
  if (r > 0 && static_cast<size_t>(r) <= _workoutClassDetailRootItems.size())
    _workoutClassDetailRootItems[static_cast<size_t>(r - 1)]->SetChildStatusOn(_rIndex != r);
  _rIndex = r;
}

void WorkoutDetailPanel::OnClassDetailItemClickCallback(int r, int i, const WorkoutPtr& /*bean*/) {
  // An entry that is not in the plan (a stale press) changes nothing.
  if (r < 0 || i < 0 || static_cast<size_t>(r) >= _workoutClassDetailItems.size() ||
      static_cast<size_t>(i) >= _workoutClassDetailItems[static_cast<size_t>(r)].size()) {
    engine::Log::Info("[Library] no plan entry ", r, "/", i);
    return;
  }
  // For a week, _rIndex is left alone here: the header callback still compares it with the pressed
  // week after this call and then stores the new one itself.
  if (r == 0) _rIndex = 0;
  _index = i;
  ShowDescription(r == 0);
  // All entries are repainted, so exactly one stays marked whichever week the last choice was in.
  for (size_t rr = 0; rr < _workoutClassDetailItems.size(); ++rr)
    for (size_t k = 0; k < _workoutClassDetailItems[rr].size(); ++k)
      _workoutClassDetailItems[rr][k]->SetSelect(static_cast<int>(rr) == r && static_cast<int>(k) == i);
  if (r != 0) {
    const WorkoutPtr& entry = _workoutClassDetailItems[static_cast<size_t>(r)][static_cast<size_t>(i)]->dataBean;
    // An entry without a workout is marked but starts no request.
    if (!entry) return;
    int w = entry->id;
    if (Rower()) {
      // The views count weeks from 0, the plan from 1: row 2 is passed on as week 1. On a rower
      // the tab that opens is the step list, not the training view.
      SetDetailPanelData(w, r - 1, i);
      SwitchTab(5, true);
      SwitchTab(6, false);
    } else if (IsMusicClass()) {
      // The training tab opens again for each workout chosen, even if the rider was looking at the
      // ranking of the last one.
      SwitchTab(0, true);
      SwitchTab(1, false);
      SwitchTab(2, false);
      SetDetailPanelData(w, r - 1, i);
    } else {
      SwitchTab(3, true);
      SwitchTab(4, false);
      SetDetailPanelData(w, r - 1, i);
    }
    return;
  }
  // Back on the description no week stays marked or open, and clearing isOn makes the headers
  // match that.
  for (auto* h : _workoutClassDetailRootItems) {
    h->SetSelect(false);
    h->isOn = false;
  }
  if (!_workoutClassDetailItems.empty() && !_workoutClassDetailItems[0].empty())
    _workoutClassDetailItems[0][0]->SetSelect(true);
}

void WorkoutDetailPanel::SetDetailPanelData(int w, int weekNum, int stepNum) {
  TrainingMan* tm = TrainingMan::Instance();
  if (!tm) return;
  const bool music = IsMusicClass() || Rower();
  WorkoutPtr workout;
  if (music) {
    auto it = tm->musicWorkoutDict.find(w);
    // An unknown id ends here, before any view is filled or any request is sent.
    if (it == tm->musicWorkoutDict.end()) return;
    workout = it->second;
    workoutMusicTrainingView->SetContent(_preWorkout, workout, weekNum, stepNum);
  } else {
    auto it = tm->workoutDict.find(w);
    if (it == tm->workoutDict.end()) return;
    workout = it->second;
    workoutNormalTrainingView->SetData(_preWorkout, workout, weekNum, stepNum);
  }
  // The training view has been filled from the stored record by now, so it shows something while
  // the steps and the ranking are still on their way.
  GetStepData(w, workout, music);
  GetRankData(w, music);
}

void WorkoutDetailPanel::GetStepData(int w, const WorkoutPtr& workout, bool isMusic) {
  if (!workout) return;
  // The machine decides before the kind: SetDetailPanelData passes isMusic as true on a rower, so
  // testing it first would choose the wrong address.
  std::string path = Rower()   ? "/api/v2/match/workout/boatmusic/"
                     : isMusic ? "/api/v2/match/workout/music/"
                               : "/api/v2/match/workout/";
  // The value at sending time is captured. A reply that finds another value belongs to a class
  // that was replaced or hidden and is dropped.
  const int generation = generation_;
  library::Get(
      path + std::to_string(workout->id), gameObject()->weak_from_this(),
      [this, generation, w, workout, isMusic](const nlohmann::json& data) {
        if (generation != generation_) return;  // the panel was hidden meanwhile
        TrainingMan* tm = TrainingMan::Instance();
        if (!tm) return;
        if (isMusic) {
          // The cast gives null if the record is not of the expected kind, and the reply is then
          // ignored.
          auto m = std::dynamic_pointer_cast<MusicWorkout>(workout);
          if (!m || tm->ParseOneMusicWorkout(m, data) != 0) return;
          workoutMusicTrainingView->SetChartText(m);
          workoutMusicTrainingView->SetVideoShow(m);
        } else {
          auto n = std::dynamic_pointer_cast<NormalWorkout>(workout);
          if (!n || tm->ParseOneNormalWorkout(data, n) != 0) return;
          workoutNormalTrainingView->SetVideoShow(n);
        }
        // Comes after the parsing, because SetData reads the step list from the record in
        // TrainingMan's dictionary.
        workoutDetailsView->SetData(w, IsMusicClass());
      },
      {});
}

void WorkoutDetailPanel::GetRankData(int w, bool isMusic) {
  // Plain classes have no ranking tab, so no ranking is requested for them. On a rower the caller
  // passes true.
  if (!isMusic) return;
  TrainingMan* tm = TrainingMan::Instance();
  if (!tm) return;
  auto it = tm->musicWorkoutDict.find(w);
  if (it == tm->musicWorkoutDict.end()) return;
  // For a music workout with id 12 this gives /api/v2/match/workout/music/12/rank.
  std::string path = std::string(Rower() ? "/api/v2/match/workout/boatmusic/" : "/api/v2/match/workout/music/") +
                     std::to_string(it->second->id) + "/rank";
  const int generation = generation_;
  library::Get(
      path, gameObject()->weak_from_this(),
      [this, generation](const nlohmann::json& data) {
        if (generation != generation_) return;
        TrainingMan* t = TrainingMan::Instance();
        if (!t || t->ParseMusicRank(data) != 0) return;
        // The view takes no argument: the parsed ranking is held by TrainingMan, so parsing has to
        // succeed before the view is refreshed.
        workoutMusicRankingView->SetContent();
      },
      {});
}

void WorkoutDetailPanel::GetDetailData(Util::NoneParamFunction succeed, const PreWorkoutPtr& preworkout,
                                       Util::NoneParamFunction fail) {
  // A null class means the one already held; with none held either, fail is the outcome and
  // nothing is sent.
  if (preworkout) _preWorkout = preworkout;
  if (!_preWorkout) {
    if (fail) fail();
    return;
  }
  library::Busy(true);
  // The kind is copied now, because _preWorkout may name another class by the time the reply is
  // parsed.
  bool music = _preWorkout->isMusic;
  auto weak = gameObject()->weak_from_this();
  // Sent for the root: the class is stored even when the panel went away.
  bool sent = library::Get(
      WorkoutClassItem::ClassPath(*_preWorkout), {},
      [this, weak, music, succeed, fail](const nlohmann::json& data) {
        library::Busy(false);
        TrainingMan* tm = TrainingMan::Instance();
        // The reply itself names the class to show. A missing or non-integer classid gives -1, and
        // the lookup below then normally ends in fail.
        int classid = data.is_object() && data.contains("classid") && data["classid"].is_number_integer()
                          ? data["classid"].get<int>()
                          : -1;
        // Parsing stores the class, so it has to come before the lookup.
        if (!tm || (music ? tm->ParseMusicWorkoutList(data) : tm->ParseNormalWorkoutList(data)) != 0) {
          if (fail) fail();
          return;
        }
        auto it = tm->preWorkoutDict.find(classid);
        // If the panel has been destroyed, the caller gets fail although the class was stored. No
        // member is touched before this test.
        if (weak.expired() || it == tm->preWorkoutDict.end()) {
          if (fail) fail();
          return;
        }
        // SetContent builds the plan on a timer, so succeed runs before the plan exists. A caller
        // that needs the entries has to wait for planBuilt.
        SetContent(it->second);
        if (succeed) succeed();
      },
      [fail](int64_t) {
        library::Busy(false);
        if (fail) fail();
      });
  // With nothing sent no handler will run, so the busy state and the caller's fail are dealt with
  // here.
  if (!sent) {
    library::Busy(false);
    if (fail) fail();
  }
}

WorkoutClassDetailItem* WorkoutDetailPanel::GetDetaiItem(int pid) const {
  // Starts at row 1 because row 0 is the description, which has no workout. If an id appears in
  // several weeks, the earliest one is returned.
  for (size_t r = 1; r < _workoutClassDetailItems.size(); ++r)
    for (auto* e : _workoutClassDetailItems[r])
      if (e->dataBean && e->dataBean->id == pid) return e;
  return nullptr;
}

WorkoutClassDetailRootItem* WorkoutDetailPanel::GetDetaiRootItem(int pid) const {
  // Searches the weeks' data, not the entry objects. A plan with a single list has no headers, so
  // the result there is null even for a workout it contains.
  for (auto* h : _workoutClassDetailRootItems)
    if (h->dataBean)
      for (const auto& w : h->dataBean->listDetails)
        if (w && w->id == pid) return h;
  return nullptr;
}

void WorkoutDetailPanel::ResetAllRootItems() {
  for (auto* h : _workoutClassDetailRootItems) {
    h->itemParent->SetActive(false);
    // Cleared before SetSelect, which draws the arrows from it.
    h->isOn = false;
    h->SetSelect(false);
  }
}

int WorkoutDetailPanel::GetDetailCount(int rIndex) const {
  // -1 says that the row does not exist, while 0 is a week without workouts. SetScrollRate relies
  // on the difference and leaves the scroll position alone for -1.
  if (rIndex < 0 || static_cast<size_t>(rIndex) >= _workoutClassDetailItems.size()) return -1;
  return static_cast<int>(_workoutClassDetailItems[static_cast<size_t>(rIndex)].size());
}

void WorkoutDetailPanel::SetScrollRate(const WorkoutClassDetailItem& item) {
  int count = GetDetailCount(item.rIndex);
  if (count < 0) return;
  float rate = library::ScrollRate(item.rIndex, item.index, count, GetRootCount());
  // The rate counts from the top, whereas the scroll view has 1 at the top and 0 at the bottom: a
  // rate of 0.25 becomes 0.75.
  scrollRect->SetVerticalNormalizedPosition(1 - rate);
}

}  // namespace quorin
