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
#include "net/api/RoomMessages.h"
#include "rooms/RoomHallPage.h"
#include "rooms/RoomManager.h"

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

class RoomHallUI : public RoomHallOf<RoomHallUI, RoomManager, BasicHallItemData, RoomHallItem, RoomHallStatus,
                                     RoomHallStatusClose> {
 public:
  static RoomHallUI* Build(engine::GameObject* parent);

  // Opens the open-room keypad (a room by its four-digit number).
  engine::ui::Button* openRoomButton = nullptr;
  RoomHallSwitchAnim* switchAnim = nullptr;
  float describleScrollPosition = 1;  // vertical position of the help text (1: its top)

  static int64_t NowS();

 private:
  RoomHallItem* MakeRow(size_t index, float y) override;
};

}  // namespace quorin
