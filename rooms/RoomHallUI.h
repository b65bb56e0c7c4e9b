// The room hall (page RoomHallUI): one row per online room (race or training, name, owner,
// watching closed, password needed, seats taken or riding now), polled every 10 s while shown,
// filtered by tabs named by their filter value (0 all, 1 open, 2 password rooms), refreshed by
// hand (locked 2000 ms), with create and back; a tap on a row hands the room to the join flow
// (the same room at most once per whole second).
//
//   auto* hall = RoomHallUI::Build(canvas);
//   hall->Rows()[0]->Tap();
//
// Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Task.h"
#include "foundation/widgets/ToggleWidgets.h"
#include "rooms/RoomManager.h"
#include "shell/MessageHub.h"

namespace quorin {

namespace engine::ui {
class Button;
class Text;
class Toggle;
}  // namespace engine::ui

// One row of the hall.
class RoomHallItem : public engine::Component {
 public:
  std::optional<BasicHallItemData> _item;
  engine::ui::Text* typeInfo = nullptr;
  engine::GameObject* watchImage = nullptr;  // watching closed
  engine::GameObject* openImage = nullptr;   // password needed
  engine::ui::Text* roomName = nullptr;
  engine::ui::Text* ownerName = nullptr;
  engine::ui::Text* peopleNumber = nullptr;
  engine::GameObject* numberInfo = nullptr;
  engine::GameObject* stateInfo = nullptr;  // riding now
  engine::ui::Button* button = nullptr;
  int64_t clickTimestamp = 0;

  void SetContent(const BasicHallItemData& item);
  // The rider's tap on the row.
  void Tap();
};

// The hall's tab highlight: slides behind the chosen tab and rounds its outer corners on the
// first and last tab (corner order: top-left, top-right, bottom-right, bottom-left).
class RoomHallSwitchAnim : public ToggleSwitchAnim {
 public:
  std::array<float, 4> cornerRadii{4, 0, 0, 4};
  void Update() override;

 private:
  int shownIndex_ = -1;
};

class RoomHallUI : public engine::Component {
 public:
  static RoomHallUI* Build(engine::GameObject* parent);
  static inline RoomHallUI* instance = nullptr;

  engine::ui::Text* title = nullptr;
  engine::ui::Button* createRoomButton = nullptr;
  // Opens the open-room keypad (a room by its four-digit number).
  engine::ui::Button* openRoomButton = nullptr;
  engine::ui::Button* back = nullptr;
  engine::ui::Button* refresh = nullptr;
  engine::GameObject* refreshDis = nullptr;
  engine::GameObject* noContent = nullptr;
  engine::GameObject* hallTransform = nullptr;
  std::vector<engine::ui::Toggle*> tabs;  // named "0", "1", "2"
  RoomHallSwitchAnim* switchAnim = nullptr;
  // The help panel and its buttons.
  engine::ui::Button *ask = nullptr, *closeAsk = nullptr;
  engine::GameObject* askAlert = nullptr;
  float describleScrollPosition = 1;  // vertical position of the help text (1: its top)
  int32_t requestType = 0;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  void StartUpdateRoomStatus();
  void StopUpdateRoomStatus();
  bool Polling() const;
  // One fetch and redraw (started, not awaited).
  void RequestRoomListData();
  const std::vector<RoomHallItem*>& Rows() const { return rows_; }
  static int64_t NowS();

 private:
  engine::Task<void> UpdateRoomStatus();
  engine::Task<void> FetchAndDraw();
  void Draw(bool ok);

  bool built_ = false;
  engine::RoutineHandle poll_;
  std::vector<RoomHallItem*> rows_;
  std::vector<SubscriptionToken> subs_;
};

}  // namespace quorin
