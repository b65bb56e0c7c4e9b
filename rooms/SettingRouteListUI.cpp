/*
 * Fills a list panel with two pages, routes and workouts, from the catalogue held by the room
 * manager, and shows the one that fits the room type being edited. A page rebuilds its rows when
 * it is enabled and marks the room's current id; a tap only moves the page's own selection. The
 * panel polls the visible page every frame to decide whether saving is allowed. Saving hands the
 * chosen record to the callback given to Build, then publishes RoomUpdateMap and hides the panel.
 */
#include "rooms/SettingRouteListUI.h"

#include "engine/Log.h"
#include "engine/text/Texts.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "foundation/DialogKit.h"
#include "foundation/WarningAlert.h"
#include "net/http/Telemetry.h"
#include "shell/GameController.h"
#include "shell/I18N.h"

namespace quorin {

namespace {

// Without a game controller or its alert the text goes to the log instead.
void ListToast(const std::string& text) {
  if (auto* gc = GameController::manager; gc && gc->fullScreenWarningAlert) gc->fullScreenWarningAlert->Show(text);
  else engine::Log::Warning("[Room] ", text);
}

// Points into the room manager's own catalogue, or is null when there is no manager or no
// catalogue. Callers fetch it anew on each use instead of keeping it.
const RoomSettingParse* Catalogue() {
  RoomManager* rooms = RoomManager::Instance();
  return rooms && rooms->roomSettingParse ? &*rooms->roomSettingParse : nullptr;
}

// The id the room has now, which is the baseline a selection is compared with; 0 without a room
// manager.
int32_t CurrentId() {
  RoomManager* rooms = RoomManager::Instance();
  return rooms ? rooms->settingBefore.id : 0;
}

}  // namespace

// --- shared rows ------------------------------------------------------------------------------

void RoomListPage::Rebuild(const std::vector<std::pair<int32_t, std::string>>& items) {
  for (auto& r : rows_) engine::GameObject::Destroy(r.go);
  rows_.clear();
  // The selection belongs to the old rows. Unless it is cleared, an id from the previous list
  // could still count as a change and be saved.
  selected_.reset();
  for (size_t i = 0; i < items.size(); ++i) {
    RoomListRow row;
    row.go = DialogKit::MakeRect(itemParent, "item" + std::to_string(i), {0, -300.0f + 40.0f * static_cast<float>(i % 16)},
                                 {900, 36});
    row.button = DialogKit::MakeButton(row.go, "chooseBtn", {0, 0}, {900, 36}, "").first;
    row.nameText = DialogKit::MakeText(row.go, "nameText", {-100, 0}, {600, 34}, items[i].second);
    row.selectedGO = DialogKit::MakeRect(row.go, "selected", {-440, 0}, {20, 20});
    row.id = items[i].first;
    // The listener outlives this loop's row, so it takes its own copy of the id.
    const int32_t id = row.id;
    row.button->onClick.AddListener([this, id] { Select(id); });
    rows_.push_back(row);
  }
  // Marks the room's present choice. If this list lacks that id, nothing is selected and the page
  // reports no change until the rider taps a row.
  Select(CurrentId());
}

// An id without a row clears every mark but leaves selected_ as it was; right after Rebuild's
// reset that means no selection.
void RoomListPage::Select(int32_t id) {
  bool found = false;
  for (auto& r : rows_) {
    r.selectedGO->SetActive(r.id == id);
    found = found || r.id == id;
  }
  if (found) selected_ = id;
}

// --- routes -----------------------------------------------------------------------------------

void RoomSettingMatchUI::OnEnable() {
  const RoomSettingParse* p = Catalogue();
  // Build sets built last, once the callbacks and widgets are in place, so an earlier enable does
  // nothing.
  if (!built || !p) return;
  std::vector<std::pair<int32_t, std::string>> items;
  for (const auto& l : p->lines) items.emplace_back(l.id, l.name);
  Rebuild(items);
  if (items.empty()) ListToast(Tr("骑行内容不存在，无法提交"));
}

// With the room on route 1, tapping route 2 makes this true and tapping route 1 again makes it
// false.
bool RoomSettingMatchUI::IsAnythingChanged() { return !rows_.empty() && selected_ && *selected_ != CurrentId(); }

void RoomSettingMatchUI::SaveSettings(std::function<void()> succeed) {
  const RoomSettingParse* p = Catalogue();
  // With no catalogue or no selection, succeed is not called either, so the panel stays open.
  if (!p || !selected_) return;
  for (const auto& l : p->lines)
    if (l.id == *selected_ && choose) choose(l);  // the card follows the id
  if (succeed) succeed();
}

// --- workouts ---------------------------------------------------------------------------------

void RoomSettingWorkoutUI::OnEnable() {
  const RoomSettingParse* p = Catalogue();
  if (!built || !p) return;
  SetFormalContent();
  if (p->workouts.empty()) ListToast(Tr("骑行内容不存在，无法提交"));
}

// Shows the catalogue's workouts. ownView has to match the rows on screen, because SaveSettings
// looks up the id in the list it names.
void RoomSettingWorkoutUI::SetFormalContent() {
  const RoomSettingParse* p = Catalogue();
  ownView = false;
  top->SetActive(false);
  myWorkoutBtn->gameObject()->SetActive(true);
  otmText->SetActive(false);
  std::vector<std::pair<int32_t, std::string>> items;
  if (p)
    for (const auto& w : p->workouts) items.emplace_back(w.id, w.name);
  Rebuild(items);
}

// Shows otm_workouts with the way back on top. If that list is empty or there is no catalogue, the
// note appears, and the rebuild leaves no selection, which keeps saving off.
void RoomSettingWorkoutUI::SetOTMContent() {
  const RoomSettingParse* p = Catalogue();
  ownView = true;
  top->SetActive(true);
  myWorkoutBtn->gameObject()->SetActive(false);
  otmText->SetActive(!p || p->otm_workouts.empty());
  std::vector<std::pair<int32_t, std::string>> items;
  if (p)
    for (const auto& w : p->otm_workouts) items.emplace_back(w.id, w.name);
  Rebuild(items);
}

bool RoomSettingWorkoutUI::IsAnythingChanged() {
  const RoomSettingParse* p = Catalogue();
  if (!p || (p->workouts.empty() && p->otm_workouts.empty())) return false;
  return selected_ && *selected_ != CurrentId();
}

void RoomSettingWorkoutUI::SaveSettings(std::function<void()> succeed) {
  const RoomSettingParse* p = Catalogue();
  if (!p || !selected_) return;
  // Searches only the list on screen, so an equal id in the other list is not taken.
  const auto& list = ownView ? p->otm_workouts : p->workouts;
  for (const auto& w : list)
    if (w.id == *selected_ && choose) choose(w);
  if (succeed) succeed();
}

// --- the panel --------------------------------------------------------------------------------

SettingRouteListUI* SettingRouteListUI::Build(engine::GameObject* parent,
                                              std::function<void(const BasicMatchInfo&)> chooseRoute,
                                              std::function<void(const BasicWorkoutsInfo&)> chooseWorkout) {
  auto* go = DialogKit::MakeRect(parent, "SettingRouteListUI", {0, 0}, {1200, 900});
  go->SetActive(false);
  auto* s = go->AddComponent<SettingRouteListUI>();
  s->backBtn = DialogKit::MakeButton(go, "backBtn", {-550, -420}, {100, 60}, "").first;
  s->titleText = DialogKit::MakeText(go, "titleText", {0, -420}, {600, 60});
  s->saveBtn = DialogKit::MakeButton(go, "saveBtn", {500, 420}, {160, 60}, "").first;
  auto* routes = DialogKit::MakeRect(go, "RoomSettingMatchUI", {0, 0}, {1000, 700});
  s->matchUI = routes->AddComponent<RoomSettingMatchUI>();
  s->matchUI->itemParent = DialogKit::MakeRect(routes, "itemParent", {0, 0}, {1000, 700});
  s->matchUI->choose = std::move(chooseRoute);
  auto* workouts = DialogKit::MakeRect(go, "RoomSettingWorkoutUI", {0, 0}, {1000, 700});
  auto* w = workouts->AddComponent<RoomSettingWorkoutUI>();
  w->top = DialogKit::MakeRect(workouts, "top", {0, -360}, {1000, 40});
  w->backBtn = DialogKit::MakeButton(w->top, "backBtn", {-450, 0}, {80, 40}, "").first;
  w->myWorkoutBtn = DialogKit::MakeButton(workouts, "myWorkoutBtn", {400, -360}, {160, 40}, "").first;
  w->otmText = DialogKit::MakeRect(workouts, "otmText", {0, 0}, {600, 60});
  w->itemParent = DialogKit::MakeRect(workouts, "itemParent", {0, 20}, {1000, 640});
  w->choose = std::move(chooseWorkout);
  w->backBtn->onClick.AddListener([w] { w->SetFormalContent(); });
  w->myWorkoutBtn->onClick.AddListener([w] { w->SetOTMContent(); });
  s->workoutUI = w;
  // Both vectors share the index from GetCurRoomTypeIndex: 0 for routes, 1 for workouts. Keep
  // their order the same.
  s->pagesList = {routes, workouts};
  s->interfacesList = {s->matchUI, w};
  s->matchUI->built = w->built = true;
  s->saveBtn->SetInteractable(false);
  s->backBtn->onClick.AddListener([s] {
    // The callback holds the panel weakly and does nothing if the panel is gone by then.
    std::weak_ptr<engine::GameObject> host = s->gameObject()->Handle();
    s->CheckDataChanged([host] {
      if (auto g = host.lock()) g->SetActive(false);
    });
  });
  s->saveBtn->onClick.AddListener([s] { s->OnSave(); });
  for (size_t i = 0; i < s->pagesList.size(); ++i) s->pagesList[i]->SetActive(i == GetCurRoomTypeIndex());
  return s;
}

size_t SettingRouteListUI::GetCurRoomTypeIndex() {
  RoomManager* rooms = RoomManager::Instance();
  // Training rooms list workouts; race and PK rooms (and anything else) list routes.
  return rooms && rooms->settingBefore.type == RoomType::Group ? 1 : 0;
}

void SettingRouteListUI::Show() {
  // Off until Update has looked at the page, so a state left from the last visit cannot be
  // clicked.
  saveBtn->SetInteractable(false);
  gameObject()->SetActive(true);
  const size_t index = GetCurRoomTypeIndex();
  for (size_t i = 0; i < pagesList.size(); ++i) pagesList[i]->SetActive(i == index);
  RoomManager* rooms = RoomManager::Instance();
  if (rooms && rooms->settingBefore.type == RoomType::Group) titleText->SetText(Tr("Select Training"));
  else if (rooms && rooms->settingBefore.type == RoomType::Single) titleText->SetText(Tr("Select Route"));
}

// Recomputed each frame, so row taps and page switches need not tell the button; a tap takes
// effect on it at the next update.
void SettingRouteListUI::Update() {
  const size_t index = GetCurRoomTypeIndex();
  SettingInterface* page = index < interfacesList.size() ? interfacesList[index] : nullptr;
  saveBtn->SetInteractable(page && page->IsAnythingChanged() && page->IsCorrectInput());
}

void SettingRouteListUI::OnSave() {
  const size_t index = GetCurRoomTypeIndex();
  if (index >= interfacesList.size()) return;
  std::weak_ptr<engine::GameObject> host = gameObject()->Handle();
  // Runs after the page's choose callback, so subscribers to RoomUpdateMap see the new choice. The
  // panel is looked up only after publishing, in case a subscriber has destroyed it.
  interfacesList[index]->SaveSettings([host] {
    if (GameController::manager) GameController::manager->tinyMsgHub.Publish(RoomUpdateMap{});
    if (auto g = host.lock()) g->SetActive(false);
  });
  RoomManager* rooms = RoomManager::Instance();
  const int type = rooms ? static_cast<int>(rooms->settingBefore.type) : 11;
  // Reports the type counted from 11: a race gives "0/Save", a training room (12) gives "1/Save".
  Telemetry::SentRidingSettingClickMsg(std::to_string(type - 11) + "/Save", "SettingRouteListUI", "", "");
}

void SettingRouteListUI::CheckDataChanged(std::function<void()> callback) {
  saveBtn->SetInteractable(false);
  if (callback) callback();
}

}  // namespace quorin
