/*
 * Builds and runs three panels of the rower room: the settings form, the four-digit password
 * keypad and the bot chooser. The widgets write the user's choices into the shared
 * RowerRoomManager or into panel fields, and the buttons start requests on that manager. The
 * settings form loads the offered maps and distances before it can be saved, and roomShowType
 * decides whether it creates a room or changes one. Toggles carry their value as their object
 * name, so building, selecting and reading them all depend on those names being decimal numbers.
 */
#include "rowing/rooms/RowerRoomPanels.h"

#include <charconv>

#include "engine/Log.h"
#include "engine/Reachability.h"
#include "engine/text/Texts.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "foundation/DialogKit.h"
#include "foundation/WarningAlert.h"
#include "net/api/RoomMessages.h"
#include "rowing/rooms/RowerRoomManager.h"
#include "shell/GameController.h"
#include "shell/I18N.h"
#include "shell/UIManager.h"

namespace quorin {

namespace {

// Shows the translated text in the app's alert. When the controller or its alert does not exist,
// the text goes to the log instead.
void Toast(const std::string& key) {
  auto* gc = GameController::manager;
  const std::string text = Tr(key);
  if (gc && gc->fullScreenWarningAlert) gc->fullScreenWarningAlert->Show(text, {}, 16);
  else engine::Log::Warning("[RowerRoom] ", text);
}

// A name that is not a number yields 0, so a caller that must tell it from a real 0 has to pass
// ok. A name such as "2x" returns 2 with ok false.
int NameValue(const engine::GameObject* go, bool* ok = nullptr) {
  const std::string& n = go->name();
  int v = 0;
  auto [p, ec] = std::from_chars(n.data(), n.data() + n.size(), v);
  if (ok) *ok = ec == std::errc() && p == n.data() + n.size();
  return v;
}

template <typename T>
void Publish() {
  // Sends a default-constructed message, so it suits messages that carry no data. Without a
  // controller nothing is sent.
  if (GameController::manager) GameController::manager->tinyMsgHub.Publish(T{});
}

engine::GameObject* MakeGroup(engine::GameObject* parent, const std::string& name, const std::vector<int>& values,
                              float y) {
  auto* g = DialogKit::MakeRect(parent, name, {0, y}, {800, 60});
  auto* group = g->AddComponent<engine::ui::ToggleGroup>();
  // Lets the group stand with no toggle on. The settings form needs that when the room has a value
  // that is not offered.
  group->allowSwitchOff = true;
  for (size_t i = 0; i < values.size(); ++i) {
    // The object name is the toggle's value and is read back by NameValue, so it must stay plain
    // decimal. Toggles are spaced 150 apart from -300: the values 1 and 2 sit at -300 and -150.
    auto* t = DialogKit::MakeRect(g, std::to_string(values[i]), {-300.0f + 150.0f * static_cast<float>(i), 0}, {120, 50})
                  ->AddComponent<engine::ui::Toggle>();
    t->SetGroup(group);
  }
  return g;
}

}  // namespace

// --- the rows --------------------------------------------------------------------------------

void RowerRoomSettingMap::SetContent(const MapItem& item) {
  _item = item;
  emptyObject->SetActive(item.blank);
  titleText->SetText(item.blank ? "" : item.name);
  coverImage = item.blank ? "" : item.list_img;
}

// The id is stored even for a placeholder, so the highlight follows the tap; the toast then
// explains that no map is available, worded for the mode.
void RowerRoomSettingMap::Click() {
  RowerRoomManager* rooms = RowerRoomManager::Instance();
  if (!rooms) return;
  rooms->settingBefore.map_id = _item.id;
  if (_item.blank)
    Toast(rooms->roomShowType == RoomShowType::CreateRoom ? "RowerRoomSettingMapBlank" : "RowerRoomSettingMapBlankModify");
}

// The highlight is derived from the pending settings on every update, so a card needs no word when
// another is chosen or when the form sets a default.
void RowerRoomSettingMap::Update() {
  RowerRoomManager* rooms = RowerRoomManager::Instance();
  if (rooms && borderImage) borderImage->SetActive(rooms->settingBefore.map_id == _item.id);
}

void RowerRoomSettingToggle::SetContent(const DistanceItem& item) {
  _item = item;
  distanceText->SetText(item.Name());
}

void RowerRoomSettingToggle::Click() {
  if (RowerRoomManager* rooms = RowerRoomManager::Instance()) rooms->settingBefore.did = _item.id;
}

// Works like the map card's highlight: 1 marks the distance whose id is pending, 0 the others.
void RowerRoomSettingToggle::Update() {
  RowerRoomManager* rooms = RowerRoomManager::Instance();
  if (rooms) image = rooms->settingBefore.did == _item.id ? 1 : 0;
}

// --- the settings panel ------------------------------------------------------------------------

RowerRoomSettingUI* RowerRoomSettingUI::Build(engine::GameObject* parent) {
  auto go = engine::GameObject::Create("RowerRoomSettingUI", parent);
  auto* g = go.get();
  auto* p = g->AddComponent<RowerRoomSettingUI>();
  p->backBtn = DialogKit::MakeButton(g, "backBtn", {-880, -500}, {100, 60}, "").first;
  p->saveBtn = DialogKit::MakeButton(g, "saveBtn", {0, 480}, {240, 70}, "").first;
  p->unUseBtn = DialogKit::MakeRect(g, "unUseBtn", {0, 480}, {240, 70});
  p->title = DialogKit::MakeText(g, "title", {0, -500}, {800, 60});
  p->groupToggle = DialogKit::MakeRect(g, "groupToggle", {600, -400}, {120, 50})->AddComponent<engine::ui::Toggle>();
  // This toggle changes no setting; switching it either way only shows the notice.
  p->groupToggle->onValueChanged.AddListener([](bool) { Toast("Temporarily not opened"); });
  p->mapTransform = DialogKit::MakeRect(g, "mapTransform", {0, -250}, {1600, 200});
  p->distanceTransform = DialogKit::MakeRect(g, "distanceTransform", {0, -50}, {1600, 80});
  p->roomTypeToggleGroup = MakeGroup(g, "roomTypeToggleGroup", {1, 2}, 80);
  p->watchTypeToggleGroup = MakeGroup(g, "watchTypeToggleGroup", {1, 2}, 180);
  p->peopleNumberToggleGroup =
      MakeGroup(g, "peopleNumberToggleGroup", std::vector<int>(std::begin(kLimits), std::end(kLimits)), 280);
  p->saveBtn->onClick.AddListener([p] { p->OnSaveClick(); });
  p->backBtn->onClick.AddListener([p] { p->OnBackClick(); });
  // Set once all children exist. OnEnable does nothing before that, because loading would reach
  // widgets that are still null.
  p->built = true;
  // Makes up for an enable that came before the panel was built. An inactive panel waits for its
  // next OnEnable.
  if (g->activeInHierarchy()) p->OnEnable();
  return p;
}

void RowerRoomSettingUI::OnEnable() {
  if (built) initServerSettingPage();
}

void RowerRoomSettingUI::initServerSettingPage() { engine::StartRoutine(Load(), gameObject()->Handle()); }

// Sets the title at once from what is known, then waits for the offered settings and fills the
// form. A failed request leaves the form as it was.
engine::Task<void> RowerRoomSettingUI::Load() {
  RowerRoomManager* rooms = RowerRoomManager::Instance();
  if (!rooms) co_return;
  if (rooms->roomShowType == RoomShowType::CreateRoom) {
    std::string format = Tr("RowerRoomSettingTitleCreate");
    const std::string nick = GameController::manager ? GameController::manager->userInfo.nickname : "";
    // Only the first "{0}" is replaced, and a translation without it is shown unchanged.
    if (auto at = format.find("{0}"); at != std::string::npos) format.replace(at, 3, nick);
    title->SetText(format);
  } else {
    title->SetText(rooms->roomSettingInfo.Name());
  }
  const bool ok = co_await rooms->RequestSettingData();
  // The manager may have been replaced during the wait, so the pointer is compared with the
  // current instance before the form is filled.
  if (ok && RowerRoomManager::Instance() == rooms) ShowSettingParse();
}

std::vector<engine::ui::Toggle*> RowerRoomSettingUI::Toggles(engine::GameObject* group) const {
  std::vector<engine::ui::Toggle*> out;
  for (int i = 0; i < group->ChildCount(); ++i)
    if (auto* t = group->Child(i)->GetComponent<engine::ui::Toggle>()) out.push_back(t);
  return out;
}

engine::ui::Toggle* RowerRoomSettingUI::ToggleOf(engine::GameObject* group, int value) {
  for (int i = 0; i < group->ChildCount(); ++i) {
    bool ok = false;
    // The ok test keeps a child whose name is not a number from matching a search for 0.
    if (NameValue(group->Child(i), &ok) == value && ok) return group->Child(i)->GetComponent<engine::ui::Toggle>();
  }
  return nullptr;
}

// Rebuilds the choices from the loaded offer, then brings the pending settings in line with it.
// The order matters: the toggles and the offered ids must be known before a pending value can be
// kept or replaced.
void RowerRoomSettingUI::ShowSettingParse() {
  RowerRoomManager* rooms = RowerRoomManager::Instance();
  if (!rooms) return;
  // With no offer at all, saving is blocked: the save button gives way to the unUseBtn object at
  // the same position.
  if (!rooms->rowerRoomSettingParse) {
    saveBtn->gameObject()->SetActive(false);
    unUseBtn->SetActive(true);
    return;
  }
  const RowerRoomSettingParse& parse = *rooms->rowerRoomSettingParse;
  bool complete = true;
  // Distances: the rows reused in order.
  auto rows = DistanceChoices();
  if (parse.distance.empty()) complete = false;
  for (size_t i = 0; i < parse.distance.size(); ++i) {
    // Existing rows are refilled before new ones are made. With 3 rows and 5 distances, rows 0 to
    // 2 are reused and 3 and 4 are built, row 3 at x = -600 + 600 = 0.
    RowerRoomSettingToggle* row = i < rows.size() ? rows[i] : nullptr;
    if (!row) {
      auto* go = DialogKit::MakeRect(distanceTransform, "distance" + std::to_string(i),
                                     {-600.0f + 200.0f * static_cast<float>(i), 0}, {180, 60});
      row = go->AddComponent<RowerRoomSettingToggle>();
      row->distanceText = DialogKit::MakeText(go, "distanceText", {0, 0}, {180, 40});
      go->AddComponent<engine::ui::Button>()->onClick.AddListener([row] { row->Click(); });
    }
    row->SetContent(parse.distance[i]);
  }
  // Removes surplus rows: with 5 rows and 2 distances, rows 2 to 4 go. The list was taken before
  // any were added, so new rows are not touched.
  for (size_t i = parse.distance.size(); i < rows.size(); ++i) engine::GameObject::DestroyImmediate(rows[i]->gameObject());
  // Maps, or two placeholders.
  std::vector<MapItem> maps = parse.map;
  // The placeholders have different negative ids so that only one is highlighted at a time. They
  // also keep the list non-empty for the default map below, while complete stays false.
  if (maps.empty()) {
    complete = false;
    MapItem a, b;
    a.id = -1, a.blank = true;
    b.id = -2, b.blank = true;
    maps = {a, b};
  }
  // Cards are rebuilt rather than reused. Maps returns its own list, so destroying children does
  // not disturb the loop.
  for (auto* card : Maps()) engine::GameObject::DestroyImmediate(card->gameObject());
  for (size_t i = 0; i < maps.size(); ++i) {
    auto* go = DialogKit::MakeRect(mapTransform, "map" + std::to_string(i), {-600.0f + 320.0f * static_cast<float>(i), 0},
                                   {300, 180});
    auto* card = go->AddComponent<RowerRoomSettingMap>();
    card->titleText = DialogKit::MakeText(go, "titleText", {0, 60}, {280, 40});
    card->borderImage = DialogKit::MakeRect(go, "borderImage", {0, 0}, {300, 180});
    card->emptyObject = DialogKit::MakeRect(go, "emptyObject", {0, 0}, {300, 180});
    go->AddComponent<engine::ui::Button>()->onClick.AddListener([card] { card->Click(); });
    card->SetContent(maps[i]);
  }
  // The pending settings: kept when still offered, else the first offered.
  RoomSettingBefore& s = rooms->settingBefore;
  s.type = 1;
  auto offeredDistance = [&](int id) {
    for (const auto& d : parse.distance)
      if (d.id == id) return true;
    return false;
  };
  auto offeredMap = [&](int id) {
    for (const auto& m : maps)
      if (m.id == id) return true;
    return false;
  };
  // Without distances there is no front element to take, so the pending id becomes 0. Otherwise a
  // pending id that is still offered survives a reload.
  if (parse.distance.empty()) s.did = 0;
  else if (!offeredDistance(s.did)) s.did = parse.distance.front().id;
  // Taking the front is valid here because an empty offer was already replaced by two
  // placeholders.
  if (!offeredMap(s.map_id)) s.map_id = maps.front().id;
  // These three start from fixed defaults on each load, unlike map and distance, which keep a
  // pending choice.
  s.open = 1;
  s.watch = 1;
  s.limit = 4;
  // When changing a room, its present settings replace the defaults, but a map or distance that is
  // no longer offered is skipped and the choice made above stands.
  if (rooms->roomShowType == RoomShowType::ModifySetting) {
    const RoomSettingInfo& now = rooms->roomSettingInfo;
    if (offeredDistance(now.did)) s.did = now.did;
    if (offeredMap(now.map_id)) s.map_id = now.map_id;
    // The call does more than test: it selects the toggle and installs its listeners, so it must
    // run even where the result seems known.
    if (ToggleValueChecked(roomTypeToggleGroup, now.open, 1)) s.open = now.open;
    if (ToggleValueChecked(watchTypeToggleGroup, now.watch, 2)) s.watch = now.watch;
    // A number of rowers the panel does not offer stays as the room has it.
    if (ToggleValueChecked(peopleNumberToggleGroup, now.limit, 3) || now.limit > 0) s.limit = now.limit;
  } else {
    ToggleValueChecked(roomTypeToggleGroup, s.open, 1);
    ToggleValueChecked(watchTypeToggleGroup, s.watch, 2);
    ToggleValueChecked(peopleNumberToggleGroup, s.limit, 3);
  }
  // Exactly one of the two shows. A missing map list or distance list is enough to hide the save
  // button.
  saveBtn->gameObject()->SetActive(complete);
  unUseBtn->SetActive(!complete);
}

// Selects the toggle named by value and connects the group to a pending setting: type 1 is open, 2
// is watch, any other the limit. Returns whether the value is offered; if not, every toggle ends
// up off.
bool RowerRoomSettingUI::ToggleValueChecked(engine::GameObject* group, int value, int type) {
  RowerRoomManager* rooms = RowerRoomManager::Instance();
  // Once the room has a race id, the room type and watching can no longer be changed here; the
  // number of rowers still can.
  const bool locked = rooms && rooms->Eid() != 0 && (type == 1 || type == 2);
  bool matched = false;
  for (auto* t : Toggles(group)) {
    const int v = NameValue(t->gameObject());
    // The form is filled again after each load, so old listeners are removed first; otherwise they
    // would pile up.
    t->onValueChanged.RemoveAllListeners();
    // Selecting without notification keeps the fill itself from running listeners as if the user
    // had tapped.
    t->SetIsOnWithoutNotify(v == value);
    matched = matched || v == value;
    t->SetInteractable(!locked);
    if (locked) continue;
    t->onValueChanged.AddListener([v, type](bool on) {
      RowerRoomManager* r = RowerRoomManager::Instance();
      // Changing from 1 to 2 turns one toggle off and another on; only the one going on may write,
      // so the result does not depend on their order.
      if (!on || !r) return;
      if (type == 1) r->settingBefore.open = v;
      else if (type == 2) r->settingBefore.watch = v;
      else r->settingBefore.limit = v;
    });
  }
  return matched;
}

void RowerRoomSettingUI::OnSaveClick() {
  RowerRoomManager* rooms = RowerRoomManager::Instance();
  if (!rooms) return;
  // Checked before the time lock, so a tap while offline does not delay the next attempt.
  if (!engine::Reachability::Reachable()) {
    Toast("RowerRoomCreateErrorNet");
    return;
  }
  const int64_t now = RowerRoomManager::NowS();
  // Stamps are whole seconds: after a save at 100, a tap at 101 is dropped and one at 102 goes
  // through. A dropped tap does not extend the wait.
  if (now - clickCreateTimestamp < 2) return;
  clickCreateTimestamp = now;
  // The mode is read at the tap and passed along, so a later change of roomShowType cannot turn a
  // create into a modify.
  engine::StartRoutine(Save(rooms->roomShowType == RoomShowType::CreateRoom), gameObject()->Handle());
}

engine::Task<void> RowerRoomSettingUI::Save(bool create) {
  RowerRoomManager* rooms = RowerRoomManager::Instance();
  if (!rooms) co_return;
  const int64_t code = create ? co_await rooms->RequestCreateRoom() : co_await rooms->RequestModifyRoomSetting();
  // Nothing more happens when the manager changed during the request or when the request failed;
  // the form stays open with its choices.
  if (RowerRoomManager::Instance() != rooms || code == -1) co_return;
  if (code == 200) {
    // The mode is reset and the panel hidden before the message goes out, so its receivers find
    // the form already closed.
    rooms->roomShowType = RoomShowType::HomePage;
    gameObject()->SetActive(false);
    if (create) Publish<ShowRowerRoomRoomMsg>();
    else Publish<UpdateRowerRoomRoomMsg>();
    co_return;
  }
  // The same number means different things in the two modes: 422 is a full server answer for
  // create but a settings error for modify, so the branches must stay apart.
  if (create) {
    if (code == 422) Toast("RowerRoomCreateFull");
    else if (code == 423) {
      Toast("RowerRoomCreateError");
      // Loads the offer again, so choices that are no longer offered are replaced before the next
      // try.
      initServerSettingPage();
    } else {
      Toast("Error on the server side. Please try again later.");
    }
    co_return;
  }
  // The room is gone, so the form closes and the room page is told to close too. The other modify
  // errors leave the form open.
  if (code == 420) {
    Toast("RowerRoomDissolved");
    gameObject()->SetActive(false);
    Publish<CloseRowerRoomRoomMsg>();
  } else if (code == 421) {
    Toast("RowerRoomModifyOwner");
  } else if (code == 422) {
    Toast("RowerRoomModifyError");
    initServerSettingPage();
  } else {
    Toast("Error on the server side. Please try again later.");
  }
}

void RowerRoomSettingUI::OnBackClick() {
  RowerRoomManager* rooms = RowerRoomManager::Instance();
  if (!rooms) return;
  // Backing out of a creation leaves no room to return to: the pending settings are cleared, the
  // page is hidden and the hall is told. Backing out of a change only hides the form.
  if (rooms->roomShowType == RoomShowType::CreateRoom) {
    rooms->settingBefore.Reset();
    rooms->roomShowType = RoomShowType::HomePage;
    if (UIManager::instance) UIManager::instance->HidePage(UIPageType::RowerRoomUI);
    Publish<RowerRoomHallStatus>();
    return;
  }
  rooms->roomShowType = RoomShowType::HomePage;
  gameObject()->SetActive(false);
}

// Reads the cards from the object tree in child order instead of keeping a list, which is why
// removed cards must be destroyed immediately.
std::vector<RowerRoomSettingMap*> RowerRoomSettingUI::Maps() const {
  std::vector<RowerRoomSettingMap*> out;
  for (int i = 0; i < mapTransform->ChildCount(); ++i)
    if (auto* c = mapTransform->Child(i)->GetComponent<RowerRoomSettingMap>())
      out.push_back(c);
  return out;
}

std::vector<RowerRoomSettingToggle*> RowerRoomSettingUI::DistanceChoices() const {
  std::vector<RowerRoomSettingToggle*> out;
  for (int i = 0; i < distanceTransform->ChildCount(); ++i)
    if (auto* c = distanceTransform->Child(i)->GetComponent<RowerRoomSettingToggle>())
      out.push_back(c);
  return out;
}

// --- the keypad ----------------------------------------------------------------------------------

RowerRoomPasswordUI* RowerRoomPasswordUI::Build(engine::GameObject* parent) {
  auto* pad = DialogKit::MakeRect(parent, "RowerRoomPasswordUI", {0, 0}, {800, 900});
  auto* k = pad->AddComponent<RowerRoomPasswordUI>();
  for (int i = 0; i < 10; ++i) {
    auto* b =
        DialogKit::MakeButton(pad, "num" + std::to_string(i), {-300.0f + 70.0f * i, 100}, {60, 60}, std::to_string(i))
            .first;
    // The digit is captured by value, so each button keeps its own number after the loop ends.
    b->onClick.AddListener([k, i] { k->InputNum(i); });
    k->numButs.push_back(b);
  }
  // The number of fields also limits the input, and Join expects exactly 4 digits, so the two have
  // to change together.
  for (int i = 0; i < 4; ++i)
    k->showTexts.push_back(DialogKit::MakeText(pad, "show" + std::to_string(i), {-150.0f + 100.0f * i, -100}, {80, 80}));
  k->closeBtn = DialogKit::MakeButton(pad, "closeBtn", {350, -400}, {60, 60}, "").first;
  k->delBtn = DialogKit::MakeButton(pad, "delBtn", {-200, 250}, {120, 60}, "").first;
  k->cleanBtn = DialogKit::MakeButton(pad, "cleanBtn", {0, 250}, {120, 60}, "").first;
  k->createRoomBtn = DialogKit::MakeButton(pad, "createRoomBtn", {-200, 350}, {120, 60}, "").first;
  k->joinRoomBtn = DialogKit::MakeButton(pad, "joinRoomBtn", {200, 250}, {120, 60}, "").first;
  // Closing the keypad goes through the manager, which closes the page and brings back the hall.
  k->closeBtn->onClick.AddListener([] {
    if (RowerRoomManager* rooms = RowerRoomManager::Instance()) rooms->DissolveRoom();
  });
  k->delBtn->onClick.AddListener([k] { k->DelNum(); });
  k->cleanBtn->onClick.AddListener([k] { k->CleanAll(); });
  k->joinRoomBtn->onClick.AddListener([k] { k->Join(); });
  return k;
}

// Each showing starts empty. Should this run before Build has added the fields, UpdateUI simply
// has none to fill.
void RowerRoomPasswordUI::OnEnable() { CleanAll(); }

void RowerRoomPasswordUI::InputNum(int digit) {
  // A fifth digit is ignored; the first four stay.
  if (showNumStack.size() < showTexts.size()) showNumStack.push_back(digit);
  UpdateUI();
}

void RowerRoomPasswordUI::DelNum() {
  if (!showNumStack.empty()) showNumStack.pop_back();
  UpdateUI();
}

void RowerRoomPasswordUI::CleanAll() {
  showNumStack.clear();
  UpdateUI();
}

// Every field is rewritten, so deleted digits disappear: with 4 and 3 typed, the fields show "4",
// "3" and two blanks.
void RowerRoomPasswordUI::UpdateUI() {
  for (size_t k = 0; k < showTexts.size(); ++k)
    showTexts[k]->SetText(k < showNumStack.size() ? std::to_string(showNumStack[k]) : "");
}

// The password is built as text to keep leading zeros: 0, 0, 4, 2 gives "0042", where a number
// would give 42.
std::string RowerRoomPasswordUI::GetNum() const {
  std::string out;
  for (int d : showNumStack) out += static_cast<char>('0' + d);
  return out;
}

void RowerRoomPasswordUI::Join() {
  RowerRoomManager* rooms = RowerRoomManager::Instance();
  if (!rooms) return;
  if (showNumStack.size() != 4) {
    Toast("RowerRoomPasswordInput");
    return;
  }
  // The room is the one remembered in clickRoomId, not something the keypad holds, so that id must
  // be set before the keypad is used.
  rooms->ClickRoomInputPassword(rooms->clickRoomId, GetNum());
}

// --- the bot panel ---------------------------------------------------------------------------------

RowerRoomMachineUI* RowerRoomMachineUI::Build(engine::GameObject* parent) {
  auto* go = DialogKit::MakeRect(parent, "RowerRoomMachineUI", {0, 0}, {700, 500});
  auto* p = go->AddComponent<RowerRoomMachineUI>();
  Wire(p, go);
  return p;
}

RoomMachineUI* RoomMachineUI::Build(engine::GameObject* parent) {
  auto* go = DialogKit::MakeRect(parent, "RoomMachineUI", {0, 0}, {700, 500});
  auto* p = go->AddComponent<RoomMachineUI>();
  Wire(p, go);
  return p;
}

// Shared set-up for both bot panels, which differ only in their type and object name. Listeners
// capture the panel itself and act on its fields.
void RowerRoomMachineUI::Wire(RowerRoomMachineUI* p, engine::GameObject* go) {
  p->cancelButton = DialogKit::MakeButton(go, "cancelButton", {-150, 200}, {160, 60}, "").first;
  p->addButton = DialogKit::MakeButton(go, "addButton", {150, 200}, {160, 60}, "").first;
  p->toggleGroup = MakeGroup(go, "toggleGroup", std::vector<int>(std::begin(kLevels), std::end(kLevels)), 0);
  for (int i = 0; i < p->toggleGroup->ChildCount(); ++i) {
    engine::GameObject* t = p->toggleGroup->Child(i);
    const int level = NameValue(t);
    // Only a toggle going on sets the level; the one going off at the same time must not overwrite
    // it.
    t->GetComponent<engine::ui::Toggle>()->onValueChanged.AddListener([p, level](bool on) {
      if (on) p->addRebotLevel = level;
    });
  }
  p->cancelButton->onClick.AddListener([p] {
    // Resetting before hiding means the next showing starts from the first level instead of the
    // abandoned choice.
    p->ResetToggle();
    p->gameObject()->SetActive(false);
  });
  p->addButton->onClick.AddListener([p] {
    const int64_t now = RowerRoomManager::NowS();
    // The same two-second lock as the settings form, but counted per panel. The stamp is set
    // before the request starts, so a quick second tap cannot add another bot.
    if (now - p->clickCreateTimestamp < 2) return;
    p->clickCreateTimestamp = now;
    engine::StartRoutine(p->Add(), p->gameObject()->Handle());
  });
  // Runs last because it needs the toggles, and gives the panel its starting selection.
  p->ResetToggle();
}

engine::Task<void> RowerRoomMachineUI::Add() {
  RowerRoomManager* rooms = RowerRoomManager::Instance();
  if (!rooms) co_return;
  const bool ok = co_await rooms->RequestAddRebot(addRebotLevel);
  if (!ok) co_return;  // the request has shown why; the choice stays
  ResetToggle();
  gameObject()->SetActive(false);
}

// Selects the first toggle and clears the others. No listener is notified, so addRebotLevel has to
// be set by hand at the end.
void RowerRoomMachineUI::ResetToggle() {
  if (toggleGroup->ChildCount() > 0)
    if (auto* first = toggleGroup->Child(0)->GetComponent<engine::ui::Toggle>()) first->SetIsOnWithoutNotify(true);
  for (int i = 1; i < toggleGroup->ChildCount(); ++i)
    if (auto* t = toggleGroup->Child(i)->GetComponent<engine::ui::Toggle>()) t->SetIsOnWithoutNotify(false);
  addRebotLevel = 0;
}

// Finds the toggle by its name through the settings form's helper; the result is null for a level
// that has none.
engine::ui::Toggle* RowerRoomMachineUI::LevelToggle(int level) const {
  return RowerRoomSettingUI::ToggleOf(toggleGroup, level);
}

}  // namespace quorin
