/*
 * Builds the route-choice container in code and fills its first tab with rows taken from
 * DateRidingManager. Enabling that tab asks for page 1; the answer is parsed into the manager, and
 * Rebuild then fits the rows to its list and marks the room's current route. A tap moves the mark
 * through Select, and Update enables the save button while the mark differs from the room's route.
 * OnSave sends the marked id and closes the container once the server has accepted it.
 */
#include "rooms/openroom/DateRidingSettingUI.h"

#include "engine/Log.h"
#include "engine/text/Texts.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "foundation/DialogKit.h"
#include "foundation/UtilText.h"
#include "foundation/WarningAlert.h"
#include "net/http/RequestUrl.h"
#include "net/http/Telemetry.h"
#include "net/session/NetworkController.h"
#include "rooms/openroom/DateRidingManager.h"
#include "rooms/openroom/DateRidingUI.h"
#include "shell/GameController.h"
#include "shell/I18N.h"

namespace quorin {

// Defined in DateRidingUI.cpp, outside its unnamed namespace; a change of signature there must be
// made here too.
std::string DateRidingLengthText(float metres);

namespace {

void SettingToast(const std::string& text) {
  if (DateRidingUI::toast) return DateRidingUI::toast(text);
  if (auto* gc = GameController::manager; gc && gc->fullScreenWarningAlert) gc->fullScreenWarningAlert->Show(text);
}

}  // namespace

void DateRidingRouteItem::SetContent(const DateRidingMatchInfo& info) {
  id = info.id;
  nameText->SetText(Util::GetLimitNumString(nameText, info.matchName, 396));
  distanceText->SetText(DateRidingLengthText(info.distance));
  climbText->SetText(DateRidingLengthText(info.climb));
  timeText->SetText(Util::GetI18NTimeStr(static_cast<int>(info.duration)));
  roadTag->SetActive(info.isSteeringFeel);
}

// --- ride-content tab -------------------------------------------------------------------------

void DateRidingSettingMatchUI::OnEnable() {
  // Build sets the flag after itemParent, so an enable before that asks for nothing.
  if (!built) return;
  Request(1, false);
}

void DateRidingSettingMatchUI::Request(int page, bool add) {
  DateRidingManager* m = DateRidingManager::Instance();
  auto* net = NetworkController::manager;
  if (!m || !net) return;
  const std::string url = RequestUrl::Format(RequestUrl::dateRidingGetRideContents, m->size, page);
  std::weak_ptr<engine::GameObject> host = gameObject()->Handle();
  net->DateRidingGetRideContents(
      url, add ? 1 : 0,
      [this, host, add](const nlohmann::json&) {
        // Parsed before the host check: the manager keeps the page even if this tab is gone by
        // now.
        if (DateRidingManager* dm = DateRidingManager::Instance()) dm->ParseMatchListPaging(add);
        if (host.expired()) return;
        requestData = false;
        Rebuild();
      },
      [this, host] {
        if (!host.expired()) requestData = false;  // every failure lets paging go on
      });
}

void DateRidingSettingMatchUI::OnScroll(float verticalPosition) {
  DateRidingManager* m = DateRidingManager::Instance();
  // pageIndex is the next page to ask for: with maxPageNum 3, page 3 is still requested and 4
  // stops. An empty list is left to OnEnable's request.
  if (!m || verticalPosition > 0 || requestData || m->core.routeList.empty() || m->maxPageNum < m->pageIndex) return;
  // Set before the request so that further scroll events at the bottom do not ask for the same
  // page twice.
  requestData = true;
  Request(m->pageIndex, true);
}

void DateRidingSettingMatchUI::Rebuild() {
  DateRidingManager* m = DateRidingManager::Instance();
  if (!m) return;
  const auto infos = m->matchInfos();
  const int32_t current = m->routeInfo().id;
  // Cleared first because Select writes only an id it finds; if the room's route is not among the
  // rows loaded so far, nothing stays selected and saving stays off.
  selected_.reset();
  for (size_t i = 0; i < infos.size(); ++i) {
    if (i == rows_.size()) {
      auto* row = DialogKit::MakeRect(itemParent, "routeItem" + std::to_string(i), {0, -330.0f + 36.0f * static_cast<float>(i % 18)}, {900, 34});
      auto* item = row->AddComponent<DateRidingRouteItem>();
      item->button = DialogKit::MakeButton(row, "chooseBtn", {0, 0}, {900, 34}, "").first;
      item->nameText = DialogKit::MakeText(row, "nameText", {-300, 0}, {396, 40});
      item->distanceText = DialogKit::MakeText(row, "distanceText", {0, 0}, {150, 40});
      item->climbText = DialogKit::MakeText(row, "climbText", {150, 0}, {150, 40});
      item->timeText = DialogKit::MakeText(row, "timeText", {300, 0}, {150, 40});
      item->roadTag = DialogKit::MakeRect(row, "roadTag", {420, 0}, {60, 40});
      item->selectedGO = DialogKit::MakeRect(row, "selected", {-440, 0}, {20, 20});
      // Reads the id at the tap, so a reused row selects the content it shows then.
      item->button->onClick.AddListener([this, item] { Select(item->id); });
      rows_.push_back(row);
    }
    rows_[i]->GetComponent<DateRidingRouteItem>()->SetContent(infos[i]);
  }
  // Going back from two loaded pages to page 1 leaves 36 rows for 18 contents; the last 18 are
  // destroyed here.
  while (rows_.size() > infos.size()) {
    engine::GameObject::Destroy(rows_.back());
    rows_.pop_back();
  }
  Select(current);
}

// Walks all rows so that the old mark goes out as the new one comes on; an id without a row lights
// none and leaves selected_ untouched.
void DateRidingSettingMatchUI::Select(int32_t id) {
  bool found = false;
  for (auto* item : Rows()) {
    const bool on = item->id == id;
    item->selectedGO->SetActive(on);
    found = found || on;
  }
  if (found) selected_ = id;
}

std::vector<DateRidingRouteItem*> DateRidingSettingMatchUI::Rows() const {
  std::vector<DateRidingRouteItem*> out;
  for (auto* row : rows_) out.push_back(row->GetComponent<DateRidingRouteItem>());
  return out;
}

// With route 5 in the room, selecting 5 is no change and selecting 7 is; no selection counts as
// unchanged.
bool DateRidingSettingMatchUI::IsAnythingChanged() {
  DateRidingManager* m = DateRidingManager::Instance();
  return m && selected_ && *selected_ != m->routeInfo().id;
}

void DateRidingSettingMatchUI::SaveSettings(std::function<void()> succeed) {
  DateRidingManager* m = DateRidingManager::Instance();
  auto* net = NetworkController::manager;
  // On these returns succeed is not called, so the container stays open.
  if (!m || !net || !selected_) return;
  net->DateRidingSetRoutes(m->roomID, *selected_, 1, [succeed] {
    if (succeed) succeed();
  });
}

// --- container --------------------------------------------------------------------------------

const char* DateRidingSettingUI::PageTypeName(PageType t) {
  switch (t) {
    case PageType::Match: return "Match";
    case PageType::Workout: return "Workout";
    case PageType::Music: return "Music";
  }
  return "";
}

DateRidingSettingUI* DateRidingSettingUI::Build(engine::GameObject* parent) {
  auto* go = DialogKit::MakeRect(parent, "DateRidingSettingUI", {0, 0}, {1400, 900});
  // Inactive before the component is added, so the tab's OnEnable waits until the container is
  // opened.
  go->SetActive(false);
  auto* s = go->AddComponent<DateRidingSettingUI>();
  s->backBtn = DialogKit::MakeButton(go, "backBtn", {-650, -420}, {100, 60}, "").first;
  s->saveBtn = DialogKit::MakeButton(go, "saveBtn", {600, 420}, {160, 60}, "").first;
  const char* names[] = {"matchToggle", "workoutToggle", "musicToggle"};
  for (int i = 0; i < 3; ++i) {
    auto* t = DialogKit::MakeButton(go, names[i], {-300.0f + 300.0f * i, -420}, {200, 60}, "").first;
    t->onClick.AddListener([s, i] { s->OnToggle(i); });
    s->togglesList.push_back(t);
  }
  auto* matchPage = DialogKit::MakeRect(go, "DateRidingSettingMatchUI", {0, 0}, {1200, 700});
  s->matchUI = matchPage->AddComponent<DateRidingSettingMatchUI>();
  s->matchUI->itemParent = DialogKit::MakeRect(matchPage, "itemParent", {0, 0}, {1200, 700});
  s->matchUI->built = true;
  auto* workoutPage = DialogKit::MakeRect(go, "DateRidingSettingWorkoutUI", {0, 0}, {1200, 700});
  auto* musicPage = DialogKit::MakeRect(go, "DateRidingSettingMusicUI", {0, 0}, {1200, 700});
  // Pages, interfaces and toggles keep the order of PageType, since one number serves as the index
  // into each.
  s->pagesList = {matchPage, workoutPage, musicPage};
  s->interfacesList = {s->matchUI, workoutPage->AddComponent<DateRidingSettingWorkoutUI>(),
                       musicPage->AddComponent<DateRidingSettingMusicUI>()};
  s->saveBtn->SetInteractable(false);
  s->ShowPage(0);
  s->backBtn->onClick.AddListener([s] { s->OnBack(); });
  s->saveBtn->onClick.AddListener([s] { s->OnSave(); });
  return s;
}

void DateRidingSettingUI::ShowPage(int index) {
  pageType = static_cast<PageType>(index);
  for (size_t i = 0; i < pagesList.size(); ++i) pagesList[i]->SetActive(static_cast<int>(i) == index);
}

// The shown tab's own toggle does nothing; 1 or 2 gives the toast and leaves pageType as it was.
void DateRidingSettingUI::OnToggle(int index) {
  if (index == static_cast<int>(pageType)) return;
  if (index != 0) {
    SettingToast(Tr("Temporarily not opened"));
    return;
  }
  saveBtn->SetInteractable(false);
  ShowPage(0);
  Telemetry::SentRidingSettingClickMsg("DateRidingSettingUI", std::string(PageTypeName(pageType)) + "Tab", "", "");
}

void DateRidingSettingUI::OnBack() {
  saveBtn->SetInteractable(false);
  ShowPage(0);
  gameObject()->SetActive(false);
}

void DateRidingSettingUI::OnSave() {
  auto* tab = interfacesList[static_cast<size_t>(pageType)];
  // Only the weak handle goes into the callback, so an answer after the page is destroyed finds
  // nothing to close.
  std::weak_ptr<engine::GameObject> host = gameObject()->Handle();
  tab->SaveSettings([host] {
    if (auto go = host.lock()) go->SetActive(false);
  });
  Telemetry::SentRidingSettingClickMsg("DateRidingSettingUI", std::string(PageTypeName(pageType)) + "Save", "", "");
}

void DateRidingSettingUI::Update() {
  auto* tab = interfacesList.empty() ? nullptr : interfacesList[static_cast<size_t>(pageType)];
  // Asked on every update, so the button goes off again by itself once the room's route equals the
  // selection.
  saveBtn->SetInteractable(tab && tab->IsAnythingChanged() && tab->IsCorrectInput());
}

}  // namespace quorin
