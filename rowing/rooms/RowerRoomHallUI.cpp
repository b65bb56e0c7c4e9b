#include "rowing/rooms/RowerRoomHallUI.h"

#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/Image.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/Tweens.h"
#include "engine/ui/ToggleGroup.h"
#include "foundation/DialogKit.h"
#include "foundation/UtilDelay.h"
#include "foundation/WarningAlert.h"
#include "net/api/RoomMessages.h"
#include "net/pictures/ImageCache.h"
#include "net/realtime/NetManager.h"
#include "shell/GameController.h"
#include "shell/I18N.h"
#include "shell/UIManager.h"

namespace quorin {

int64_t RowerRoomHallUI::NowS() { return RowerRoomManager::NowS(); }

void RowerRoomHallItem::SetContent(const HallItemData& item) {
  _item = item;
  typeInfo->SetText(std::string(item.type == 1 ? "个人" : "组队") + "竞速赛｜" + std::to_string(item.distance) + "m");
  coverUrl = item.img;
  // The picture is fetched on the root, so it lands even when the list is redrawn meanwhile.
  if (coverImage && !item.img.empty()) {
    auto* gc = GameController::manager;
    engine::StartRoutine(ImageCache::DownloadImage(item.img, ImageTarget::Of(coverImage)),
                         gc ? gc->gameObject()->Handle() : std::weak_ptr<engine::GameObject>{});
  }
  watchImage->SetActive(item.watch == 2);
  openImage->SetActive(item.open == 2);
  roomName->SetText(item.name);
  ownerName->SetText(item.ownername);
  const bool waiting = item.status == 1;
  if (waiting) peopleNumber->SetText(std::to_string(item.num) + "/" + std::to_string(item.limit));
  numberInfo->SetActive(waiting);
  stateInfo->SetActive(!waiting);
}

bool RowerRoomHallItem::IsEqual(const HallItemData& item) const { return _item && _item->no == item.no; }

void RowerRoomHallItem::Tap() {
  if (!_item) return;
  RowerRoomManager* rooms = RowerRoomManager::Instance();
  if (!rooms) return;
  const int64_t s = RowerRoomHallUI::NowS();
  if (rooms->clickRoomId == _item->no && s - clickTimestamp <= 1) return;  // the same room within a second
  clickTimestamp = s;
  rooms->clickRoomId = _item->no;
  rooms->ClickRoomHall(_item->no);
}

RowerRoomHallUI* RowerRoomHallUI::Build(engine::GameObject* parent) {
  auto go = engine::GameObject::Create("RowerRoomHallUI", parent);
  auto* g = go.get();
  auto* p = g->AddComponent<RowerRoomHallUI>();
  p->title = DialogKit::MakeText(g, "title", {0, -500}, {600, 60});
  p->createRoomButton = DialogKit::MakeButton(g, "createRoomButton", {700, -500}, {200, 60}, "").first;
  p->back = DialogKit::MakeButton(g, "back", {-880, -500}, {100, 60}, "").first;
  p->home = DialogKit::MakeButton(g, "home", {-760, -500}, {100, 60}, "").first;
  p->ask = DialogKit::MakeButton(g, "ask", {560, -500}, {60, 60}, "").first;
  p->askAlert = DialogKit::MakeRect(g, "askAlert", {0, 0}, {900, 600});
  p->closeAsk = DialogKit::MakeButton(p->askAlert, "closeAsk", {400, -260}, {60, 60}, "").first;
  p->askAlert->SetActive(false);
  p->ask->onClick.AddListener([p] { p->askAlert->SetActive(true); });
  p->closeAsk->onClick.AddListener([p] { p->askAlert->SetActive(false); });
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
  p->switchAnim = groupGo->AddComponent<RowerRoomHallSwitchAnim>();
  p->switchAnim->toggleBg = DialogKit::MakeRect(groupGo, "toggleBg", {-200, 0}, {180, 50});
  p->switchAnim->targetToggles = p->tabs;
  for (auto* tab : p->tabs)
    p->switchAnim->targetTexts.push_back(DialogKit::MakeText(tab->gameObject(), "label", {0, 0}, {180, 40}));
  p->switchAnim->targetTextStartColor = engine::Color{0.6f, 0.62f, 0.64f, 1};
  p->switchAnim->InitUI();
  p->refresh->onClick.AddListener([p] {
    p->refreshDis->SetActive(true);
    p->refresh->gameObject()->SetActive(false);
    p->RequestRoomListData();
    if (auto* gc = GameController::manager; gc && gc->fullScreenWarningAlert)
      gc->fullScreenWarningAlert->Show(I18N::GetText("RowerRoomHallRefresh"), {}, 16);
    auto handle = p->gameObject()->Handle();
    Util::DelayExecuteWithSecond(2.0f, [p, handle] {
      if (handle.expired()) return;
      p->refresh->gameObject()->SetActive(true);
      p->refreshDis->SetActive(false);
    });
  });
  p->createRoomButton->onClick.AddListener([p] {
    RowerRoomManager* rooms = RowerRoomManager::Instance();
    if (!rooms) return;
    rooms->CleanData();
    rooms->roomShowType = RoomShowType::CreateRoom;
    if (UIManager::instance) UIManager::instance->ShowPage(UIPageType::RowerRoomUI);
    p->StopUpdateRoomStatus();
  });
  p->back->onClick.AddListener([] {
    RowerRoomManager* rooms = RowerRoomManager::Instance();
    const bool fromHome = rooms && rooms->isEnterRoomFromHomePage;
    if (rooms) rooms->isEnterRoomFromHomePage = false;
    if (!UIManager::instance) return;
    UIManager::instance->DestoryPage(UIPageType::RowerRoomHallUI);
    if (fromHome) UIManager::instance->ShowPage(UIPageType::HomePage);
  });
  p->home->onClick.AddListener([] {
    if (RowerRoomManager* rooms = RowerRoomManager::Instance()) rooms->isEnterRoomFromHomePage = false;
    if (!UIManager::instance) return;
    UIManager::instance->DestoryPage(UIPageType::RowerRoomHallUI);
    UIManager::instance->ShowPage(UIPageType::HomePage, true);
  });
  p->built_ = true;
  if (g->activeInHierarchy()) p->OnEnable();
  return p;
}

void RowerRoomHallUI::Awake() {
  instance = this;
  auto* gc = GameController::manager;
  if (!gc) return;
  subs_.push_back(gc->tinyMsgHub.Subscribe<RowerRoomHallStatus>([this](const auto&) { StartUpdateRoomStatus(); }));
  subs_.push_back(gc->tinyMsgHub.Subscribe<RowerRoomHallStatusClose>([this](const auto&) { StopUpdateRoomStatus(); }));
}

void RowerRoomHallUI::OnEnable() {
  if (!built_) return;
  RowerRoomManager* rooms = RowerRoomManager::Instance();
  const std::string name = rooms ? rooms->roomHallEntryName : "";
  title->SetText(name.find_first_not_of(" \t") == std::string::npos ? I18N::GetText("Room") : name);
  refresh->gameObject()->SetActive(true);
  refreshDis->SetActive(false);
  StartUpdateRoomStatus();
}

void RowerRoomHallUI::OnDisable() { StopUpdateRoomStatus(); }

void RowerRoomHallUI::OnDestroy() {
  StopUpdateRoomStatus();
  if (auto* gc = GameController::manager)
    for (auto& t : subs_) gc->tinyMsgHub.Unsubscribe(t);
  subs_.clear();
  if (instance == this) instance = nullptr;
}

void RowerRoomHallUI::StartUpdateRoomStatus() {
  StopUpdateRoomStatus();
  poll_ = engine::StartRoutine(UpdateRoomStatus(), gameObject()->Handle());
}

void RowerRoomHallUI::StopUpdateRoomStatus() {
  if (poll_) poll_.Stop();
  poll_ = engine::RoutineHandle{};
}

bool RowerRoomHallUI::Polling() const { return poll_ && poll_.IsRunning(); }

engine::Task<void> RowerRoomHallUI::UpdateRoomStatus() {
  while (true) {
    RequestRoomListData();
    co_await engine::WaitSeconds(10.0);
  }
}

void RowerRoomHallUI::RequestRoomListData() { engine::StartRoutine(FetchAndDraw(), gameObject()->Handle()); }

engine::Task<void> RowerRoomHallUI::FetchAndDraw() {
  RowerRoomManager* rooms = RowerRoomManager::Instance();
  if (!rooms) co_return;
  const bool ok = co_await rooms->RequestHallData();
  Draw(ok);
}

void RowerRoomHallUI::Draw(bool ok) {
  RowerRoomManager* rooms = RowerRoomManager::Instance();
  std::vector<HallItemData> shown;
  if (!ok) {
    while (!rows_.empty()) {
      engine::GameObject::Destroy(rows_.back()->gameObject());
      rows_.pop_back();
    }
    noContent->SetActive(true);
    return;
  }
  if (rooms)
    for (const auto& item : rooms->hallItemList)
      if (requestType == 0 || item.open == requestType) shown.push_back(item);
  noContent->SetActive(shown.empty());
  while (rows_.size() > shown.size()) {
    engine::GameObject::Destroy(rows_.back()->gameObject());
    rows_.pop_back();
  }
  while (rows_.size() < shown.size()) {
    const float y = -350.0f + 110.0f * static_cast<float>(rows_.size());
    auto* row = DialogKit::MakeRect(hallTransform, "RowerRoomHallItem" + std::to_string(rows_.size()), {0, y}, {1500, 100});
    auto* item = row->AddComponent<RowerRoomHallItem>();
    item->typeInfo = DialogKit::MakeText(row, "typeInfo", {-600, 0}, {174, 40});
    item->coverImage = DialogKit::MakeImage(row, "coverImage", {-700, 0}, {160, 90});
    item->coverImage->sprite = "Cover/Placeholder";  // until the room's picture is here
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

std::vector<std::string> RowerRoomHallUI::RowTexts() const {
  std::vector<std::string> out;
  for (auto* r : rows_)
    out.push_back(r->typeInfo->text + "|" + r->roomName->text + "|" + r->ownerName->text + "|" +
                  (r->numberInfo->activeSelf() ? r->peopleNumber->text : std::string("racing")));
  return out;
}

}  // namespace quorin

namespace quorin {

void RowerRoomHallSwitchAnim::InitUI() {
  for (size_t i = 0; i < targetToggles.size(); ++i) {
    const bool on = targetToggles[i]->isOn();
    if (on) {
      activeToggleIndex = preActiveToggleIndex = static_cast<int>(i);
      activeTogglePos = targetToggles[i]->gameObject()->transform().localPosition;
      if (toggleBg) toggleBg->transform().localPosition = activeTogglePos;
    }
    if (i < targetTexts.size()) targetTexts[i]->color = on ? targetTextEndColor : targetTextStartColor;
    if (i < targetImages.size()) targetImages[i]->color = on ? targetImageEndColor : targetImageStartColor;
  }
}

int RowerRoomHallSwitchAnim::FirstOnNotActive() const {
  for (size_t i = 0; i < targetToggles.size(); ++i)
    if (targetToggles[i]->isOn() && static_cast<int>(i) != activeToggleIndex) return static_cast<int>(i);
  return -1;
}

void RowerRoomHallSwitchAnim::Slide(int to, bool corners) {
  preActiveToggleIndex = activeToggleIndex;
  activeToggleIndex = to;
  activeTogglePos = targetToggles[static_cast<size_t>(to)]->gameObject()->transform().localPosition;
  ++slides;
  if (toggleBg) engine::ui::LocalMoveTo(toggleBg, activeTogglePos, animTime);
  const auto now = static_cast<size_t>(to), before = static_cast<size_t>(preActiveToggleIndex);
  if (now < targetTexts.size()) engine::ui::ColorTo(targetTexts[now], targetTextEndColor, animTime);
  if (before < targetTexts.size()) engine::ui::ColorTo(targetTexts[before], targetTextStartColor, animTime);
  if (now < targetImages.size()) engine::ui::ColorTo(targetImages[now], targetImageEndColor, animTime);
  if (before < targetImages.size()) engine::ui::ColorTo(targetImages[before], targetImageStartColor, animTime);
  if (!corners) return;
  if (to == 0) cornerRadii = {4, 0, 0, 4};
  else if (now + 1 == targetToggles.size()) cornerRadii = {0, 4, 4, 0};
  else cornerRadii = {0, 0, 0, 0};
}

void RowerRoomHallSwitchAnim::Update() {
  if (animPlayMode != 0 || targetToggles.empty()) return;
  if (isDraging && toggleBg) toggleBg->transform().localPosition = activeTogglePos;
  if (int to = FirstOnNotActive(); to >= 0) Slide(to, true);
}

void RowerRoomHallSwitchAnim::PlayAnim() {
  if (animPlayMode != 1) return;
  if (int to = FirstOnNotActive(); to >= 0) Slide(to, false);
}

void RowerRoomHallSwitchAnim::OnDisable() {
  for (auto* t : targetToggles)
    if (t->isOn()) {
      if (toggleBg) toggleBg->transform().localPosition = t->gameObject()->transform().localPosition;
      break;
    }
}

}  // namespace quorin
