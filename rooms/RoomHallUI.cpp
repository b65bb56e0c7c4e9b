#include "rooms/RoomHallUI.h"

#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "foundation/DialogKit.h"
#include "foundation/UtilDelay.h"
#include "foundation/WarningAlert.h"
#include "net/api/RoomMessages.h"
#include "net/realtime/NetManager.h"
#include "shell/GameController.h"
#include "shell/I18N.h"
#include "shell/UIManager.h"

namespace quorin {

int64_t RoomHallUI::NowS() { return RoomManager::NowMs() / 1000; }

void RoomHallItem::SetContent(const BasicHallItemData& item) {
  _item = item;
  typeInfo->SetText(std::string(item.type == RoomType::Single ? "竞速赛" : "训练") + "｜" + item.title);
  watchImage->SetActive(item.watch == 2);
  openImage->SetActive(item.open == 2);
  roomName->SetText(item.name);
  ownerName->SetText(item.ownername);
  const bool waiting = item.status == 1;
  if (waiting) peopleNumber->SetText(std::to_string(item.num) + "/" + std::to_string(item.limit));
  numberInfo->SetActive(waiting);
  stateInfo->SetActive(!waiting);
}

void RoomHallItem::Tap() {
  if (!_item) return;
  RoomManager* rooms = RoomManager::Instance();
  if (!rooms) return;
  const int64_t s = RoomHallUI::NowS();
  if (rooms->clickRoomId == _item->no && s - clickTimestamp < 1) return;  // the same room within a second
  clickTimestamp = s;
  rooms->clickRoomId = _item->no;
  rooms->ClickRoomHall(_item->no);
}

RoomHallUI* RoomHallUI::Build(engine::GameObject* parent) {
  auto go = engine::GameObject::Create("RoomHallUI", parent);
  auto* g = go.get();
  auto* p = g->AddComponent<RoomHallUI>();
  p->title = DialogKit::MakeText(g, "title", {0, -500}, {600, 60});
  p->createRoomButton = DialogKit::MakeButton(g, "createRoomButton", {630, -500}, {200, 60}, "").first;
  p->openRoomButton = DialogKit::MakeButton(g, "openRoomButton", {420, -500}, {200, 60}, "").first;
  p->openRoomButton->onClick.AddListener([] {
    if (UIManager::instance) UIManager::instance->ShowPage(UIPageType::DateRidingUI);
  });
  p->back = DialogKit::MakeButton(g, "back", {-880, -500}, {100, 60}, "").first;
  p->refresh = DialogKit::MakeButton(g, "refresh", {880, -500}, {80, 60}, "").first;
  p->refreshDis = DialogKit::MakeRect(g, "refreshDis", {880, -500}, {80, 60});
  p->refreshDis->SetActive(false);
  p->noContent = DialogKit::MakeRect(g, "noContent", {0, 0}, {600, 200});
  p->hallTransform = DialogKit::MakeRect(g, "hallTransform", {0, 50}, {1600, 800});
  auto* groupGo = DialogKit::MakeRect(g, "group", {-400, -420}, {600, 50});
  auto* group = groupGo->AddComponent<engine::ui::ToggleGroup>();
  for (int v : {0, 1, 2}) {
    auto* tab = DialogKit::MakeRect(groupGo, std::to_string(v), {-200.0f + 200.0f * v, 0}, {180, 50});
    auto* t = tab->AddComponent<engine::ui::Toggle>();
    t->SetIsOnWithoutNotify(v == 0);
    t->SetGroup(group);
    t->onValueChanged.AddListener([p, v](bool on) {
      if (!on) return;
      if (v != p->requestType) {
        p->requestType = v;
        p->RequestRoomListData();
      }
    });
    p->tabs.push_back(t);
  }
  // The tab highlight behind the active tab.
  p->switchAnim = groupGo->AddComponent<RoomHallSwitchAnim>();
  p->switchAnim->targetToggles = p->tabs;
  p->switchAnim->toggleBg = DialogKit::MakeImage(groupGo, "toggleBg", {-200, 0}, {180, 50});
  p->switchAnim->toggleBg->gameObject()->SetSiblingIndex(0);  // drawn under the tabs' captions
  p->switchAnim->InitUI();
  // Help.
  p->ask = DialogKit::MakeButton(g, "ask", {780, -500}, {80, 60}, "?").first;
  p->askAlert = DialogKit::MakeRect(g, "askAlert", {0, 0}, {900, 700});
  DialogKit::MakeText(p->askAlert, "describle", {0, 0}, {800, 560}, "RoomHallHelp");
  p->closeAsk = DialogKit::MakeButton(p->askAlert, "closeAsk", {420, -320}, {60, 60}, "").first;
  p->askAlert->SetActive(false);
  p->ask->onClick.AddListener([p] {
    p->askAlert->SetActive(true);
    p->describleScrollPosition = 1;
  });
  p->closeAsk->onClick.AddListener([p] { p->askAlert->SetActive(false); });
  p->refresh->onClick.AddListener([p] {
    p->refreshDis->SetActive(true);
    p->refresh->gameObject()->SetActive(false);
    p->RequestRoomListData();
    if (auto* gc = GameController::manager; gc && gc->fullScreenWarningAlert)
      gc->fullScreenWarningAlert->Show(I18N::GetText("RoomHallRefresh"));
    auto handle = p->gameObject()->Handle();
    Util::DelayExecuteWithSecond(2.0f, [p, handle] {
      if (handle.expired()) return;
      p->refresh->gameObject()->SetActive(true);
      p->refreshDis->SetActive(false);
    });
  });
  p->createRoomButton->onClick.AddListener([p] {
    RoomManager* rooms = RoomManager::Instance();
    if (!rooms) return;
    rooms->CleanData();
    rooms->roomShowType = RoomShowType::CreateRoom;
    if (UIManager::instance) UIManager::instance->ShowPage(UIPageType::RoomUI);
    p->StopUpdateRoomStatus();
  });
  p->back->onClick.AddListener([] {
    if (RoomManager* rooms = RoomManager::Instance()) rooms->isEnterRoomFromHomePage = false;
    if (UIManager::instance) UIManager::instance->DestoryPage(UIPageType::RoomHallUI);
  });
  p->built_ = true;
  if (g->activeInHierarchy()) p->OnEnable();
  return p;
}

void RoomHallUI::Awake() {
  instance = this;
  auto* gc = GameController::manager;
  if (!gc) return;
  subs_.push_back(gc->tinyMsgHub.Subscribe<RoomHallStatus>([this](const auto&) { StartUpdateRoomStatus(); }));
  subs_.push_back(gc->tinyMsgHub.Subscribe<RoomHallStatusClose>([this](const auto&) { StopUpdateRoomStatus(); }));
}

void RoomHallUI::OnEnable() {
  if (!built_) return;
  RoomManager* rooms = RoomManager::Instance();
  const std::string name = rooms ? rooms->roomHallEntryName : "";
  title->SetText(name.find_first_not_of(" \t") == std::string::npos ? I18N::GetText("Room") : name);
  refresh->gameObject()->SetActive(true);
  refreshDis->SetActive(false);
  StartUpdateRoomStatus();
}

void RoomHallUI::OnDisable() { StopUpdateRoomStatus(); }

void RoomHallUI::OnDestroy() {
  StopUpdateRoomStatus();
  if (auto* gc = GameController::manager)
    for (auto& t : subs_) gc->tinyMsgHub.Unsubscribe(t);
  subs_.clear();
  if (instance == this) instance = nullptr;
}

void RoomHallUI::StartUpdateRoomStatus() {
  StopUpdateRoomStatus();
  poll_ = engine::StartRoutine(UpdateRoomStatus(), gameObject()->Handle());
}

void RoomHallUI::StopUpdateRoomStatus() {
  if (poll_) poll_.Stop();
  poll_ = engine::RoutineHandle{};
}

bool RoomHallUI::Polling() const { return poll_ && poll_.IsRunning(); }

engine::Task<void> RoomHallUI::UpdateRoomStatus() {
  while (true) {
    RequestRoomListData();
    co_await engine::WaitSeconds(10.0);
  }
}

void RoomHallUI::RequestRoomListData() { engine::StartRoutine(FetchAndDraw(), gameObject()->Handle()); }

engine::Task<void> RoomHallUI::FetchAndDraw() {
  RoomManager* rooms = RoomManager::Instance();
  if (!rooms) co_return;
  const bool ok = co_await rooms->RequestHallData();
  Draw(ok);
}

void RoomHallUI::Draw(bool ok) {
  RoomManager* rooms = RoomManager::Instance();
  std::vector<BasicHallItemData> shown;
  if (ok && rooms)
    for (const auto& item : rooms->hallItemList)
      if (requestType == 0 || item.open == requestType) shown.push_back(item);
  noContent->SetActive(shown.empty());
  while (rows_.size() > shown.size()) {
    engine::GameObject::Destroy(rows_.back()->gameObject());
    rows_.pop_back();
  }
  while (rows_.size() < shown.size()) {
    const float y = -350.0f + 110.0f * static_cast<float>(rows_.size());
    auto* row = DialogKit::MakeRect(hallTransform, "RoomHallItem" + std::to_string(rows_.size()), {0, y}, {1500, 100});
    auto* item = row->AddComponent<RoomHallItem>();
    item->typeInfo = DialogKit::MakeText(row, "typeInfo", {-600, 0}, {174, 40});
    item->watchImage = DialogKit::MakeRect(row, "watchImage", {-400, 0}, {40, 40});
    item->openImage = DialogKit::MakeRect(row, "openImage", {-350, 0}, {40, 40});
    item->roomName = DialogKit::MakeText(row, "roomName", {-100, 0}, {300, 40});
    item->ownerName = DialogKit::MakeText(row, "ownerName", {250, 0}, {300, 40});
    item->numberInfo = DialogKit::MakeRect(row, "numberInfo", {600, 0}, {120, 40});
    item->peopleNumber = DialogKit::MakeText(item->numberInfo, "peopleNumber", {0, 0}, {120, 40});
    item->stateInfo = DialogKit::MakeRect(row, "stateInfo", {600, 0}, {120, 40});
    item->button = row->AddComponent<engine::ui::Button>();
    item->button->onClick.AddListener([item] { item->Tap(); });
    rows_.push_back(item);
  }
  for (size_t k = 0; k < shown.size(); ++k) rows_[k]->SetContent(shown[k]);
}

}  // namespace quorin

namespace quorin {

void RoomHallSwitchAnim::Update() {
  ToggleSwitchAnim::Update();
  if (activeToggleIndex == shownIndex_) return;
  shownIndex_ = activeToggleIndex;
  const int last = static_cast<int>(targetToggles.size()) - 1;
  if (activeToggleIndex == 0) cornerRadii = {4, 0, 0, 4};
  else if (activeToggleIndex == last) cornerRadii = {0, 4, 4, 0};
  else cornerRadii = {0, 0, 0, 0};
}

}  // namespace quorin
