// What the online and the rower room halls share: the page's life (the title from the hall's
// entry name, polling every 10 s while shown, stopped and started by the hall's messages), the
// filter tabs named by their filter value (0 all, 1 open, 2 password rooms), the refresh button
// locked for 2000 ms, the rows kept in step with the rooms shown, and a row's shared texts and
// its tap (the same room at most once within `tapGapS`). A hall names its manager, messages,
// rows and texts.
//
//   class RoomHallUI : public RoomHallOf<RoomHallUI, RoomManager, BasicHallItemData, RoomHallItem,
//                                        RoomHallStatus, RoomHallStatusClose> {
//     RoomHallItem* MakeRow(size_t index, float y) override;
//   };
//   BuildHallTabs(groupGo, p);  WireHallRefresh(p, [] { /* the refresh notice */ });
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Task.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "foundation/DialogKit.h"
#include "foundation/UtilColor.h"
#include "shell/GameController.h"
#include "shell/MessageHub.h"

namespace quorin {

namespace engine::ui {
class Toggle;
}  // namespace engine::ui

class RoomHallPage : public engine::Component {
 public:
  engine::ui::Text* title = nullptr;
  engine::ui::Button* createRoomButton = nullptr;
  engine::ui::Button* back = nullptr;
  engine::ui::Button* refresh = nullptr;
  engine::GameObject* refreshDis = nullptr;
  engine::GameObject* noContent = nullptr;
  engine::GameObject* hallTransform = nullptr;
  std::vector<engine::ui::Toggle*> tabs;  // named "0", "1", "2"
  std::vector<engine::ui::Text*> tabLabels;  // the tabs' captions, in the tabs' order
  // The help panel and its buttons.
  engine::ui::Button *ask = nullptr, *closeAsk = nullptr;
  engine::GameObject* askAlert = nullptr;
  int32_t requestType = 0;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  void StartUpdateRoomStatus();
  void StopUpdateRoomStatus();
  bool Polling() const;
  // One fetch and redraw (started, not awaited).
  void RequestRoomListData();

 protected:
  // The hall's entry name ("" or blanks: the title is the text of "Room").
  virtual std::string EntryName() const = 0;
  // Asks the hall's manager for the rooms; false: none came; nothing: no manager (nothing drawn).
  virtual engine::Task<std::optional<bool>> FetchHall() = 0;
  virtual void Draw(bool ok) = 0;

  // Polling starts on `StartMsg` and stops on `CloseMsg`, messages on the game's hub.
  template <class StartMsg, class CloseMsg>
  void SubscribeHall() {
    auto* gc = GameController::manager;
    if (!gc) return;
    subs_.push_back(gc->tinyMsgHub.Subscribe<StartMsg>([this](const auto&) { StartUpdateRoomStatus(); }));
    subs_.push_back(gc->tinyMsgHub.Subscribe<CloseMsg>([this](const auto&) { StopUpdateRoomStatus(); }));
  }
  // Destroys rows past `count` and makes rows up to it with `make(index, y)`.
  template <class Row, class Make>
  static void KeepRows(std::vector<Row*>& rows, size_t count, Make make) {
    while (rows.size() > count) {
      engine::GameObject::Destroy(rows.back()->gameObject());
      rows.pop_back();
    }
    while (rows.size() < count)
      rows.push_back(make(rows.size(), -350.0f + 110.0f * static_cast<float>(rows.size())));
  }

  bool built_ = false;

 private:
  engine::Task<void> UpdateRoomStatus();
  engine::Task<void> FetchAndDraw();

  engine::RoutineHandle poll_;
  std::vector<SubscriptionToken> subs_;
};

// A hall of `Manager`'s rooms shown as `Row`s of `Item`s; polling starts on `StartMsg` and stops
// on `CloseMsg`. `Self` makes its rows (MakeRow) and is the hall's `instance` while it lives.
template <class Self, class Manager, class Item, class Row, class StartMsg, class CloseMsg>
class RoomHallOf : public RoomHallPage {
 public:
  static inline Self* instance = nullptr;

  void Awake() override {
    instance = static_cast<Self*>(this);
    SubscribeHall<StartMsg, CloseMsg>();
  }
  void OnDestroy() override {
    RoomHallPage::OnDestroy();
    if (instance == this) instance = nullptr;
  }
  const std::vector<Row*>& Rows() const { return rows_; }

 protected:
  // A new row, the `index`th, at height `y` of the hall.
  virtual Row* MakeRow(size_t index, float y) = 0;

  std::string EntryName() const override {
    Manager* rooms = Manager::Instance();
    return rooms ? rooms->roomHallEntryName : "";
  }
  engine::Task<std::optional<bool>> FetchHall() override {
    Manager* rooms = Manager::Instance();
    if (!rooms) co_return std::nullopt;
    co_return co_await rooms->RequestHallData();
  }
  // The rooms of the chosen tab (none when the fetch failed).
  void Draw(bool ok) override {
    Manager* rooms = Manager::Instance();
    std::vector<Item> shown;
    if (ok && rooms)
      for (const auto& item : rooms->hallItemList)
        if (requestType == 0 || item.open == requestType) shown.push_back(item);
    noContent->SetActive(shown.empty());
    KeepRows(rows_, shown.size(), [this](size_t n, float y) { return MakeRow(n, y); });
    for (size_t k = 0; k < shown.size(); ++k) rows_[k]->SetContent(shown[k]);
  }

  std::vector<Row*> rows_;
};

// The three filter tabs under `groupGo` (the first on) on a track of their own, each with its
// caption ("All rooms", "Open rooms", "Password rooms"); choosing another refetches the hall.
// The hall's sliding highlight goes right above the track (sibling index 1).
void BuildHallTabs(engine::GameObject* groupGo, RoomHallPage* hall);
// The tabs' caption colours: off on the track, on over the highlight of `kHallTabHighlight`.
inline constexpr engine::Color kHallTabOff{0.76f, 0.77f, 0.79f, 1};
inline constexpr engine::Color kHallTabOn{18 / 255.f, 20 / 255.f, 27 / 255.f, 1};
inline constexpr engine::Color kHallTabHighlight{((Util::kAccentRgb >> 16) & 0xFF) / 255.f, ((Util::kAccentRgb >> 8) & 0xFF) / 255.f,
                                                 (Util::kAccentRgb & 0xFF) / 255.f, 1};  // the app's accent
// The refresh button: refetches, shows `notice` and is locked for 2 s.
void WireHallRefresh(RoomHallPage* hall, std::function<void()> notice);

// A row's texts and marks shared by the halls: watching closed, password needed, name, owner,
// and the seats taken while the room waits (else: riding now).
template <class Row, class Item>
void ShowHallRow(Row& row, const Item& item) {
  row.watchImage->SetActive(item.watch == 2);
  row.openImage->SetActive(item.open == 2);
  row.roomName->SetText(item.name);
  row.ownerName->SetText(item.ownername);
  const bool waiting = item.status == 1;
  if (waiting) row.peopleNumber->SetText(std::to_string(item.num) + "/" + std::to_string(item.limit));
  row.numberInfo->SetActive(waiting);
  row.stateInfo->SetActive(!waiting);
}

// A row under `parent` named `name` at height `y`; `cover` adds what a hall shows beside the kind.
template <class Row>
Row* MakeHallRow(engine::GameObject* parent, const std::string& name, float y,
                 const std::function<void(engine::GameObject*, Row*)>& cover = {}) {
  auto* row = DialogKit::MakeRect(parent, name, {0, y}, {1500, 100});
  auto* item = row->AddComponent<Row>();
  item->typeInfo = DialogKit::MakeText(row, "typeInfo", {-600, 0}, {174, 40});
  item->typeInfo->resizeTextForBestFit = true;  // a long kind ("个人竞速赛｜500m") shrinks to its line
  item->typeInfo->resizeTextMinSize = 12;
  item->typeInfo->resizeTextMaxSize = 20;
  if (cover) cover(row, item);
  item->watchImage = DialogKit::MakeRect(row, "watchImage", {-400, 0}, {40, 40});
  item->openImage = DialogKit::MakeRect(row, "openImage", {-350, 0}, {40, 40});
  item->roomName = DialogKit::MakeText(row, "roomName", {-100, 0}, {300, 40});
  item->ownerName = DialogKit::MakeText(row, "ownerName", {250, 0}, {300, 40});
  item->numberInfo = DialogKit::MakeRect(row, "numberInfo", {600, 0}, {120, 40});
  item->peopleNumber = DialogKit::MakeText(item->numberInfo, "peopleNumber", {0, 0}, {120, 40});
  item->stateInfo = DialogKit::MakeRect(row, "stateInfo", {600, 0}, {120, 40});
  item->button = row->AddComponent<engine::ui::Button>();
  item->button->onClick.AddListener([item] { item->Tap(); });
  return item;
}

// The rider's tap on a row: hands the room to `rooms`' join flow unless the same room was tapped
// within `gapS` whole seconds (`nowS`: the hall's clock).
template <class Row, class Manager>
void TapHallRow(Row& row, Manager* rooms, int64_t nowS, int64_t gapS) {
  if (!row._item || !rooms) return;
  if (rooms->clickRoomId == row._item->no && nowS - row.clickTimestamp < gapS) return;
  row.clickTimestamp = nowS;
  rooms->clickRoomId = row._item->no;
  rooms->ClickRoomHall(row._item->no);
}

}  // namespace quorin
