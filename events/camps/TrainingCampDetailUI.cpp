/*
 * Shows one camp: its weeks in a recycled list, the chosen week's courses and calendar beside it,
 * and the rider's own progress. SetLoadingUI covers the view until SetContent brings the records;
 * the weeks themselves are read from TrainingCampManager's CampScheduleList, which rows refer to
 * by index and address. After filling the list, SetContent scrolls to the current week and presses
 * its row, so the first selection takes the same path as a tap, through SelectWeek. A tap on a
 * course goes to OnCourse, which checks the camp, the lock and the rider's set-up before it hands
 * the ride to JoinEventManager.
 */
#include "events/camps/TrainingCampDetailUI.h"
#include "foundation/Shown.h"

#include "devices/bridge/BLEBridge.h"
#include "devices/pages/CheckDeviceBeforeEnter.h"
#include "engine/Log.h"
#include "engine/text/Texts.h"
#include "engine/ui/RectTransform.h"
#include "events/camps/TrainingCampManager.h"
#include "foundation/DialogKit.h"
#include "foundation/UtilColor.h"
#include "foundation/UtilDelay.h"
#include "foundation/UtilUi.h"
#include "foundation/WarningAlert.h"
#include "ride/hud/panels/PanelKit.h"
#include "shell/GameController.h"
#include "shell/I18N.h"
#include "shell/UIManager.h"
#include "workouts/launch/JoinEventManager.h"
#include "workouts/library/SportsAbilityUI.h"
#include "workouts/model/TrainingMan.h"
#include "workouts/music/MusicDownloadManager.h"

namespace quorin {

using DialogKit::MakeButton;
using DialogKit::MakeImage;
using DialogKit::MakeRect;
using DialogKit::MakeText;

namespace {

// The records carry their states as plain numbers, and the enums do not share a numbering: 1 is
// ongoing for a camp but not yet open for a week or a course. Compare a status only with the
// constant of its own kind.
constexpr int32_t kWeekOnGoing = static_cast<int32_t>(CampScheduleInfoStatus::onGoing);
constexpr int32_t kCourseWillOpen = static_cast<int32_t>(CampWorkoutInfoStatus::willOpen);
constexpr int32_t kCourseOver = static_cast<int32_t>(CampWorkoutInfoStatus::eventEnd);
constexpr int32_t kCampOver = static_cast<int32_t>(CampEntranceInfoStatus::eventEnd);

// Returns the content object, which is where rows belong, and hands out the scroll area through
// scrollOut when that is not null. The content hangs from the top edge at full width, so added
// height extends it downwards. Its height is not set here; whoever fills the list has to see to
// it.
engine::GameObject* MakeList(engine::GameObject* parent, const char* name, engine::Vector2 pos, engine::Vector2 size,
                             engine::ui::ScrollRect** scrollOut) {
  auto* view = MakeRect(parent, name, pos, size);
  auto* content = engine::GameObject::Create("Content", view).get();
  auto* crt = engine::ui::RectTransform::Of(content);
  crt->anchorMin = {0, 1};
  crt->anchorMax = {1, 1};
  crt->pivot = {0.5f, 1};
  auto* scroll = view->AddComponent<engine::ui::ScrollRect>();
  scroll->content = crt;
  scroll->horizontal = false;
  if (scrollOut) *scrollOut = scroll;
  return content;
}

// Takes the untranslated key. Without a game controller or its alert, the key goes to the log, so
// the refusal still leaves a trace.
void Toast(const std::string& key) {
  auto* gc = GameController::manager;
  if (gc && gc->fullScreenWarningAlert) gc->fullScreenWarningAlert->Show(Tr(key), {}, 14);
  else engine::Log::Warning("[Camp] ", key);
}

// Collects the components in child order. Destroyed children are passed over, so rows that were
// just cleared do not turn up among the new ones, and a null parent gives an empty list.
template <typename T>
std::vector<T*> Components(engine::GameObject* parent) {
  std::vector<T*> out;
  if (!parent) return out;
  for (auto& c : parent->children())
    if (!c->destroyed())
      if (auto* r = c->GetComponent<T>()) out.push_back(r);
  return out;
}

}  // namespace

// --- week row ---

CampWeekItem* CampWeekItem::Build(engine::GameObject* parent) {
  auto* go = MakeRect(parent, "CampWeekItem", {0, 0}, {300, 110});
  auto* row = go->AddComponent<CampWeekItem>();
  row->bg = MakeImage(go, "bg", {0, 0}, {300, 110}, row->normalColor);
  row->bg->type = engine::ui::ImageType::Sliced;  // the chosen week's frame keeps its corners
  // The week's name and time on the left, its state on the right.
  row->nameText = MakeText(go, "nameText", {-50, 20}, {180, 40}, "", 22);
  row->timeText = MakeText(go, "timeText", {-50, -25}, {180, 30}, "", 16);
  row->statusText = MakeText(go, "statusText", {90, 0}, {100, 30}, "", 16);
  row->clickButton = go->AddComponent<engine::ui::Button>();
  return row;
}

void CampWeekItem::SetContent(const CampScheduleInfo& info, Util::NoneParamFunction callback) {
  // Keeps the address of the record, not a copy: RefreshWeekItemUIState finds a week's row by
  // comparing it with the element in CampScheduleList. It therefore holds only while that list is
  // not rebuilt, and rows have to be filled again after a change.
  _info = &info;
  nameText->SetText(info.title);
  auto md = [](int64_t t) {
    return CampDate(t, "M") + "." + CampDate(t, "d");
  };
  timeText->SetText(Tr("{0}～{1}", md(info.start_at), md(info.end_at)));
  statusText->color = info.status == kWeekOnGoing ? jinxingzhongColor : noJinxingzhongColor;
  switch (static_cast<CampScheduleInfoStatus>(info.status)) {
    case CampScheduleInfoStatus::onGoing: statusText->SetText(Tr("Ongoing")); break;
    case CampScheduleInfoStatus::willOpen: statusText->SetText(Tr("unaccomplished")); break;
    case CampScheduleInfoStatus::eventEnd: statusText->SetText(Tr("Completed")); break;
    default: statusText->SetText(""); break;
  }
  // Rows are recycled, so this one may have shown another week. If the old listener stayed, one
  // press would select both weeks.
  clickButton->onClick.RemoveAllListeners();
  clickButton->onClick.AddListener([callback] {
    if (callback) callback();
  });
}

// Paints this row only; the choice itself lives in the view's selectedWeek_, from which recycled
// rows are repainted. White leaves the frame sprite in its own colours, while an unselected row
// has no sprite and is filled with normalColor.
void CampWeekItem::SetSelected(bool isSelected) {
  selected = isSelected;
  const engine::Color grey = Util::GetColorFromString("#989DA3");
  bg->sprite = isSelected ? selectedSp : "";
  bg->color = isSelected ? engine::Color::White() : normalColor;
  nameText->color = isSelected ? engine::Color::White() : grey;
  timeText->color = isSelected ? engine::Color::White() : grey;
}

// --- course rows ---

CampCourseItem* CampCourseItem::Build(engine::GameObject* parent) {
  auto* go = MakeRect(parent, "CampCourseItem", {0, 0}, {900, 110});
  auto* row = go->AddComponent<CampCourseItem>();
  row->bg = MakeImage(go, "bg", {0, 0}, {900, 110}, row->normalColor);
  row->nameText = MakeText(go, "nameText", {-200, 20}, {400, 40}, "", 22);
  row->timeText = MakeText(go, "timeText", {-300, -25}, {200, 30}, "", 16);
  row->calText = MakeText(go, "calText", {-80, -25}, {200, 30}, "", 16);
  row->statusImage = MakeImage(go, "statusImage", {380, 0}, {48, 48});
  row->clickButton = go->AddComponent<engine::ui::Button>();
  return row;
}

std::string CampCourseItem::Duration(int32_t seconds) { return Shown::MinutesSeconds(seconds); }

// Tells only finished courses from the rest: a locked course looks the same as an open one, and
// the rider learns of the lock from OnCourse when pressing it.
void CampCourseItem::SetContent(const CampWorkoutInfo& info, Util::NoneParamFunction callback) {
  const bool over = info.status == kCourseOver;
  statusImage->sprite = over ? finishSp : noFinishSp;
  bg->sprite = over ? finishbgSp : "";
  bg->color = over ? engine::Color{1, 1, 1, 0.5f} : normalColor;
  nameText->SetText(info.title);
  timeText->SetText(Duration(info.duration));
  calText->SetText(Shown::With(panels::Fixed(info.cal, 1), Tr("KCAL")));
  clickButton->onClick.RemoveAllListeners();
  clickButton->onClick.AddListener([callback] {
    if (callback) callback();
  });
}

CampCourseItemPC* CampCourseItemPC::Build(engine::GameObject* parent) {
  auto* go = MakeRect(parent, "CampCourseItemPC", {0, 0}, {900, 110});
  auto* row = go->AddComponent<CampCourseItemPC>();
  row->bg = MakeImage(go, "bg", {0, 0}, {900, 110}, row->normalColor);
  row->nameText = MakeText(go, "nameText", {-200, 20}, {400, 40}, "", 22);
  row->timeIcon = MakeImage(go, "timeIcon", {-420, -25}, {24, 24});
  row->timeIcon->sprite = "Icon/Clock";
  row->timeText = MakeText(go, "timeText", {-300, -25}, {200, 30}, "", 16);
  row->calIcon = MakeImage(go, "calIcon", {-190, -25}, {24, 24});
  row->calText = MakeText(go, "calText", {-80, -25}, {200, 30}, "", 16);
  row->statusImage = MakeImage(go, "statusImage", {380, 0}, {48, 48});
  row->clickButton = go->AddComponent<engine::ui::Button>();
  return row;
}

void CampCourseItemPC::SetContent(const CampWorkoutInfo& info, Util::NoneParamFunction callback) {
  CampCourseItem::SetContent(info, std::move(callback));
  // A copy, because the pointer handlers run later and need the status to choose their look.
  tempInfo = info;
  const engine::Color c = info.status == kCourseOver ? finishColor : noFinishColor;
  timeIcon->color = c;
  calIcon->color = c;
  nameText->color = c;
  timeText->color = c;
  calText->color = c;
}

void CampCourseItemPC::OnPointerEnter(engine::ui::PointerEventData&) {
  // A finished row changes its sprite and goes from 0.5 to 0.6 opacity under the pointer; any
  // other row has no sprite and just gets a lighter fill.
  if (tempInfo.status == kCourseOver) {
    bg->sprite = finishPointBgSp;
    bg->color = {1, 1, 1, 0.6f};
  } else {
    bg->color = {1, 1, 1, 0.04f};
  }
}

void CampCourseItemPC::OnPointerExit(engine::ui::PointerEventData&) {
  // Puts the resting look back. The values for a finished row repeat those in
  // CampCourseItem::SetContent, so a change there has to be made here too, or the row would look
  // different after the first hover.
  if (tempInfo.status == kCourseOver) {
    bg->sprite = finishbgSp;
    bg->color = {1, 1, 1, 0.5f};
  } else {
    bg->color = {1, 1, 1, 0.02f};
  }
}

// --- calendar cell ---

CalendarItem* CalendarItem::Build(engine::GameObject* parent) {
  auto* go = MakeRect(parent, "CalendarItem", {0, 0}, {110, 130});
  auto* cell = go->AddComponent<CalendarItem>();
  cell->weekText = MakeText(go, "weekText", {0, 40}, {110, 30}, "", 16);
  cell->dayText = MakeText(go, "dayText", {0, 5}, {110, 40}, "", 24);
  auto* status = MakeImage(go, "statusImage", {0, -45}, {20, 20});
  status->sprite = "Icon/Dot";
  cell->statusImage = status->gameObject();
  cell->todayImage = MakeImage(go, "todayImage", {0, 0}, {100, 120}, {1, 1, 1, 0.1f})->gameObject();
  return cell;
}

void CalendarItem::SetContent(const CampDayInfo& info) {
  statusImage->SetActive(info.ride);
  // The check keeps the index inside weekdays, where 0 is Sunday. With a value outside 0 to 6 the
  // label stays as it was, which in a newly built cell is blank.
  if (info.week >= 0 && info.week <= 6) weekText->SetText(Tr(weekdays[static_cast<size_t>(info.week)]));
  dayText->SetText(std::to_string(CampDayOfMonth(info.date)));
  dayText->color = info.today ? todayColor : normalColor;
  weekText->color = info.today ? todayColor : normalColor;
  todayImage->SetActive(info.today);
}

// --- the view ---

TrainingCampDetailUI* TrainingCampDetailUI::Build(engine::GameObject* parent) {
  auto* go = MakeRect(parent, "TrainingCampDetailUI", {0, -90}, {1600, 860});  // under the tabs
  auto* ui = go->AddComponent<TrainingCampDetailUI>();
  ui->contentPanel = MakeRect(go, "contentPanel", {0, 0}, {1600, 860});
  ui->loadPanel = MakeImage(go, "loadPanel", {0, 0}, {1600, 900}, {0, 0, 0, 0.6f})->gameObject();
  MakeText(ui->loadPanel, "loadingText", {0, 0}, {400, 60}, Tr("Loading"), 24);
  ui->loadPanel->SetActive(false);
  auto* cp = ui->contentPanel;
  // Own progress, each figure under what it is.
  MakeText(cp, "rankCaption", {-650, -362}, {240, 28}, Tr("My rank"), 16)->color = {0.6f, 0.62f, 0.66f, 1};
  MakeText(cp, "curCaption", {-260, -362}, {200, 28}, Tr("Courses done"), 16)->color = {0.6f, 0.62f, 0.66f, 1};
  ui->rankText = MakeText(cp, "rankText", {-650, -400}, {240, 50}, "", 26);
  // "3/8": the courses done against the camp's, side by side.
  ui->curText = MakeText(cp, "curText", {-300, -400}, {80, 50}, "", 26);
  ui->curText->alignment = engine::ui::TextAnchor::MiddleRight;
  ui->allText = MakeText(cp, "allText", {-220, -400}, {80, 50}, "", 20);
  ui->allText->alignment = engine::ui::TextAnchor::MiddleLeft;
  // The share of the camp ridden: a track and its fill (a read-out, not a control).
  auto* sliderGo = MakeRect(cp, "slider", {100, -400}, {500, 16});
  MakeImage(sliderGo, "Background", {0, 0}, {500, 16}, {0.3f, 0.33f, 0.38f, 1});
  auto* fill = MakeImage(sliderGo, "Fill", {0, 0}, {500, 16}, {0.27f, 0.8f, 0.47f, 1});
  ui->slider = sliderGo->AddComponent<engine::ui::Slider>();
  ui->slider->fillRect = engine::ui::RectTransform::Of(fill->gameObject());
  ui->slider->fillRect->sizeDelta = {0, 0};  // the fill spans the bar from its start to the value
  ui->slider->SetInteractable(false);
  ui->slider->SetRange(0, 1);
  ui->aniPlaybutton = MakeButton(cp, "aniPlaybutton", {650, -400}, {200, 56}, Tr("Certificate")).first;
  // Weeks.
  engine::ui::ScrollRect* weekScroll = nullptr;
  ui->weekContent = MakeList(cp, "weekScroll", {-640, 60}, {300, 760}, &weekScroll);
  // The pattern row for the list. It sits under the view and not in weekContent, and it is
  // inactive, so it is never seen as a week.
  ui->weekItem = CampWeekItem::Build(go)->gameObject();
  ui->weekItem->SetActive(false);
  ui->superScrollView = weekScroll->gameObject()->AddComponent<RecyclingScrollView>();
  ui->superScrollView->itemPrefab = ui->weekItem;
  ui->superScrollView->space = 10;
  // New rows are built in code by the same Build as the pattern, so both have the same children
  // and component pointers.
  ui->superScrollView->rowBuilder = [](engine::GameObject* p) { return CampWeekItem::Build(p)->gameObject(); };
  // Courses and calendar.
  ui->courseContent = MakeList(cp, "courseScrollview", {160, 160}, {1000, 560}, &ui->courseScrollview);
  // Made by SetContentRightCourse, together with the course rows, on each fill.
  ui->freeCourseItem = nullptr;
  ui->calendarContent = MakeRect(cp, "calendarContent", {160, -200}, {1000, 140});
  // A stand-by filler without a camp, for rows updated before SetContent installs the one that
  // knows the camp. With a null camp, OnCourse skips its check for a camp that is over.
  ui->superScrollView->SetUpdateItemFunc([ui](engine::GameObject* row, int index) { ui->UpdateItemMethod(row, index, nullptr); });
  return ui;
}

void TrainingCampDetailUI::OnDisable() {
  // Leaves the week list at its top for the next showing. The null checks cover a disable before
  // the list has been built.
  if (superScrollView && superScrollView->GetScrollRect()) superScrollView->GetScrollRect()->SetVerticalNormalizedPosition(1);
}

void TrainingCampDetailUI::SetLoadingUI() {
  // Blocks for three seconds at most: either SetContent or the timer below clears the flag. The
  // timer does not hide the panel, which stays until the content arrives.
  loadPanelBlocks = true;
  contentPanel->SetActive(false);
  loadPanel->SetActive(true);
  // Each call gets its own number, so an older timer cannot end a newer wait. With calls at 0 and
  // 2 seconds, the first timer fires at 3, finds a newer number and does nothing; the flag is
  // cleared at 5.
  const int generation = ++loadGeneration_;
  std::weak_ptr<engine::GameObject> alive = gameObject()->Handle();
  Util::DelayExecuteWithSecond(3.0f, [this, alive, generation] {
    if (!alive.expired() && generation == loadGeneration_) loadPanelBlocks = false;
  });
}

void TrainingCampDetailUI::SetContent(const CampUserPtr& user, const CampRankPtr& rank, const CampEntrancePtr& camp) {
  // All three records are needed. If one is missing nothing changes, so a loading panel that is up
  // stays up.
  if (!user || !rank || !camp) return;
  contentPanel->SetActive(true);
  loadPanel->SetActive(false);
  loadPanelBlocks = false;
  // Installed before the list is filled, so the rows filled from here on pass this camp to their
  // click, and through it to OnCourse.
  superScrollView->SetUpdateItemFunc([this, camp](engine::GameObject* row, int index) { UpdateItemMethod(row, index, camp); });
  SetContentLeftWeek();
  SetContentRankStatus(*rank, *camp);
  // The view is reused for other camps; a listener left from an earlier one would play that camp's
  // certificate as well.
  aniPlaybutton->onClick.RemoveAllListeners();
  aniPlaybutton->onClick.AddListener([user, rank, camp] {
    // Cleared before publishing. The message shares this user record, so its receivers already see
    // the flag as false.
    user->animState.end_video_play = false;
    if (auto* gc = GameController::manager)
      gc->tinyMsgHub.Publish(ShowCampAnimation(
          user->animState.is_finished ? CampAnimationType::Graduation : CampAnimationType::Finish, user, rank, camp));
  });
}

// Gives the index of the last ongoing week: states 3, 2, 1 give 1. With no ongoing week the answer
// is 0, and so it is for an empty list, which is why the caller has to test for that first.
int TrainingCampDetailUI::CurrentWeek(const std::vector<CampScheduleInfo>& weeks) {
  int current = 0;
  for (size_t i = 0; i < weeks.size(); ++i)
    if (weeks[i].status == kWeekOnGoing) current = static_cast<int>(i);
  return current;
}

void TrainingCampDetailUI::SetContentLeftWeek() {
  TrainingCampManager* store = TrainingCampManager::Instance();
  if (!store) return;
  // No index equals -1, so rows filled from now on are drawn unselected until SelectWeek runs. It
  // is reset before the list is filled, or the previous camp's choice would be highlighted.
  selectedWeek_ = -1;
  superScrollView->InitScrollViewData(static_cast<int>(store->CampScheduleList.size()));
  if (store->CampScheduleList.empty()) {
    // Without weeks there is nothing to press, so the right side is refilled here: the free ride
    // row alone, and an empty calendar.
    SetContentRightCourse(nullptr, {});
    SetContentRightCalendar({});
    return;
  }
  const int current = CurrentWeek(store->CampScheduleList);
  std::weak_ptr<engine::GameObject> alive = gameObject()->Handle();
  // The selection waits for the end of the scroll, because a recycled list need not hold a row for
  // a distant week before that. The view may be gone by then, hence the handle.
  superScrollView->TopOnIndex(current, false, [this, alive, current] {
    if (!alive.expired()) RefreshWeekItemUIState(current);
  });
}

void TrainingCampDetailUI::RefreshWeekItemUIState(int jumpIndex) {
  // The row that shows the week, wherever the recycled list has put it.
  CampWeekItem* target = nullptr;
  TrainingCampManager* store = TrainingCampManager::Instance();
  const CampScheduleInfo* week =
      store && jumpIndex >= 0 && jumpIndex < static_cast<int>(store->CampScheduleList.size())
          ? &store->CampScheduleList[static_cast<size_t>(jumpIndex)]
          : nullptr;
  // Rows are matched by the address of their record, as a row's place in the recycled list says
  // nothing about its week. An index out of range leaves week null, and then no row matches.
  for (auto* row : WeekRows())
    if (week && row->_info == week) target = row;
  if (target) {
    // Pressing the button runs the listener set by UpdateItemMethod, so the highlight, courses and
    // calendar change just as they do on a tap.
    target->clickButton->Press();
  } else {
    for (auto* row : WeekRows()) row->SetSelected(false);
  }
}

// The list calls this whenever it gives a row to an index, and the same row can come back for
// another week. An index past the store's list is ignored, as the list can have changed since the
// rows were set up.
void TrainingCampDetailUI::UpdateItemMethod(engine::GameObject* row, int index, const CampEntrancePtr& camp) {
  auto* item = row ? row->GetComponent<CampWeekItem>() : nullptr;
  TrainingCampManager* store = TrainingCampManager::Instance();
  if (!item || !store || index < 0 || index >= static_cast<int>(store->CampScheduleList.size())) return;
  const CampScheduleInfo& week = store->CampScheduleList[static_cast<size_t>(index)];
  // The click carries the index and not the week, so SelectWeek reads the store at the time of the
  // press and checks the range again.
  item->SetContent(week, [this, item, index, camp] { SelectWeek(item, index, camp); });
  // A reused row may still wear the highlight of the week it showed before.
  item->SetSelected(index == selectedWeek_);
}

void TrainingCampDetailUI::SelectWeek(CampWeekItem* row, int index, const CampEntrancePtr& camp) {
  TrainingCampManager* store = TrainingCampManager::Instance();
  if (!store || index < 0 || index >= static_cast<int>(store->CampScheduleList.size())) return;
  // Clears the rows that exist at the moment. Weeks scrolled out of view have no row to clear and
  // get their look from selectedWeek_ when they return.
  for (auto* r : WeekRows()) r->SetSelected(false);
  row->SetSelected(true);
  selectedWeek_ = index;
  const CampScheduleInfo& week = store->CampScheduleList[static_cast<size_t>(index)];
  SetContentRightCourse(camp, week.workoutList);
  SetContentRightCalendar(week.dayList);
}

// Rank 0 stands for no rank and shows dashes. With 3 of 8 courses done the bar is set to 3 / 8 =
// 0.375, and the two texts read "3" and "/8".
void TrainingCampDetailUI::SetContentRankStatus(const CampRankInfo& info, const CampEntranceInfo& camp) {
  rankText->SetText(info.rank != 0 ? Tr("rank", info.rank) : "--");
  // A camp without courses shows no progress (nothing to divide by).
  slider->SetValue(info.total > 0 ? static_cast<float>(info.finish) / static_cast<float>(info.total) : 0.0f);
  curText->SetText(std::to_string(info.finish));
  allText->SetText("/" + std::to_string(info.total));
  // The certificate button is offered only once the camp itself is over.
  aniPlaybutton->gameObject()->SetActive(camp.status == kCampOver);
}

void TrainingCampDetailUI::SetContentRightCourse(const CampEntrancePtr& camp, const std::vector<CampWorkoutInfo>& courses) {
  // A newly chosen week starts at its first course, wherever the previous one had been scrolled
  // to.
  if (courseScrollview) courseScrollview->SetVerticalNormalizedPosition(1);
  Util::DeleteChildren(courseContent);
  float y = 0;
  for (const CampWorkoutInfo& course : courses) {
    // Both kinds of row are filled the same way; the PC one also reacts to the pointer.
    CampCourseItem* row = pointerRows ? CampCourseItemPC::Build(courseContent) : CampCourseItem::Build(courseContent);
    // One under the other down the middle of the list (the place is the row's top centre).
    panels::Place(row->gameObject(), {0.5f, 0}, {0, y}, {900, 110});
    // The row height of 110 plus a gap of 10, so the rows start at 0, 120, 240 and so on.
    y += 120;
    // Camp and course are captured by value, since the press comes after this loop and perhaps
    // after the store's list has been replaced.
    row->SetContent(course, [this, camp, course] { OnCourse(camp, course); });
  }
  // The extra row: the quick-play page for a ride beside the plan.
  freeCourseItem = MakeRect(courseContent, "freeCourseItem", {0, 0}, {900, 110});
  // Follows the last course, or stands first when there is none. With two courses it starts at
  // 240, and the content becomes 240 + 110 = 350 high.
  panels::Place(freeCourseItem, {0.5f, 0}, {0, y}, {900, 110});
  engine::ui::RectTransform::Of(courseContent)->sizeDelta = {0, y + 110};  // scrolls over every row
  auto [btn, label] = MakeButton(freeCourseItem, "freeCourseButton", {0, 0}, {900, 110}, Tr("Free ride"));
  (void)label;
  btn->onClick.AddListener([] {
    if (UIManager::instance) UIManager::instance->ShowPage(UIPageType::QuickPlayUI, false);
  });
}

void TrainingCampDetailUI::SetContentRightCalendar(const std::vector<CampDayInfo>& days) {
  Util::DeleteChildren(calendarContent);
  float x = 0;
  for (const CampDayInfo& day : days) {
    CalendarItem* cell = CalendarItem::Build(calendarContent);
    panels::Place(cell->gameObject(), {0, 0}, {x, 0}, {110, 130});
    // A cell of 110 and a gap of 20. Seven days end at 6 * 130 + 110 = 890, within the strip's
    // width of 1000.
    x += 130;
    cell->SetContent(day);
  }
}

void TrainingCampDetailUI::OnCourse(const CampEntrancePtr& camp, const CampWorkoutInfo& course) {
  // Tested before the lock, so in a camp that is over each course gives this message. In a running
  // camp a finished course passes both tests and can be ridden again.
  if (camp && camp->status == kCampOver) return Toast("The training camp is over. Please choose another course for training");
  if (course.status == kCourseWillOpen) return Toast("This course has not been unlocked");
  auto* gc = GameController::manager;
  if (!gc) return;
  auto workout = std::make_shared<Workout>();
  workout->cid = course.cid;
  workout->id = course.wid;
  gc->CurMatchType(MatchType::MusicWorkout);
  TrainingMan* tm = TrainingMan::Instance();
  if (tm)
    if (auto it = tm->musicWorkoutDict.find(course.wid); it != tm->musicWorkoutDict.end())
      tm->selectedMusicWorkout = it->second;
  // A rider on a spinning bike whose ability is still 0 is sent to the ability page instead. This
  // press ends there and no ride is started.
  if (gc->userInfo.spinAbility == 0 && BLEBridge::manager &&
      BLEBridge::manager->connectMode() == ConnectMode::SpinningBike) {
    if (auto* ability = SportsAbilityUI::Ensure()) ability->Show(0, {});
    return;
  }
  // Handed to the device check at the end as its continuation. It captures by value because it may
  // run after OnCourse has returned, when references to its parameters would no longer hold.
  auto ride = [workout, course] {
    JoinEventManager* launcher = JoinEventManager::Instance();
    if (!launcher) return engine::Log::Error("[Camp] no ride launcher");
    if (hooks.prepareDownloadPage) hooks.prepareDownloadPage();
    launcher->JoinMusicWorkout(
        workout, {},
        [course] {
          // The managers and the class are looked up again, because joining may take a while and
          // they can have changed since the press.
          JoinEventManager* l = JoinEventManager::Instance();
          TrainingMan* t = TrainingMan::Instance();
          // Without a TrainingMan the iterator is merely a default one; the test below checks for
          // null before comparing it, so it is not used.
          auto it = t ? t->musicWorkoutDict.find(course.wid) : decltype(t->musicWorkoutDict.end()){};
          if (!l || !t || it == t->musicWorkoutDict.end())
            return engine::Log::Error("[Camp] the class ", course.wid, " of the course is not held");
          MusicWorkoutPtr cls = it->second;
          // The held class is given the course's numbers before entry, so the room is entered with
          // the ids of the course that was pressed.
          cls->cid = course.cid;
          cls->id = course.wid;
          l->EnterMusicWorkout(
              cls, 0,
              [] {
                if (auto* m = MusicDownloadManager::Instance(); m && m->setPageStatus) m->setPageStatus(false);
              },
              // Only an entered room makes the ride a camp course (a refused entry would make the
              // next ride count as one).
              [course] {
                // The mark and the course are set together, so a ride counted as a camp course has
                // its record in the store.
                if (auto* root = GameController::manager) root->isCamp = true;
                if (TrainingCampManager* store = TrainingCampManager::Instance()) store->selectedCampWorkout = course;
              },
              MatchType::MusicWorkout);
        },
        MatchType::MusicWorkout);
  };
  // The ride starts only through this check; when there is none, the press ends here.
  if (auto* check = CheckDeviceBeforeEnter::Ensure()) check->CheckTipConnectTargetDevice(MatchType::MusicWorkout, ride, [] {});
}

// Gives the rows the recycled list currently holds, which may be fewer than the weeks and in
// another order. Use _info, not the position, to tell which week a row shows.
std::vector<CampWeekItem*> TrainingCampDetailUI::WeekRows() const {
  std::vector<CampWeekItem*> rows;
  for (auto* go : superScrollView->itemList)
    if (go)
      if (auto* r = go->GetComponent<CampWeekItem>()) rows.push_back(r);
  return rows;
}

// The free ride row has no CampCourseItem, so it is not among the results.
std::vector<CampCourseItem*> TrainingCampDetailUI::CourseRows() const { return Components<CampCourseItem>(courseContent); }

std::vector<CalendarItem*> TrainingCampDetailUI::CalendarCells() const { return Components<CalendarItem>(calendarContent); }

}  // namespace quorin
