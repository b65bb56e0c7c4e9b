// The rower room hall (page RowerRoomHallUI, 35): one row per rower room (race kind and
// distance, cover, name, owner, watching closed, password needed, seats taken or racing now),
// polled every 10 s while shown, filtered by tabs named by their filter value (0 all, 1 open,
// 2 password rooms), refreshed by hand (locked 2000 ms), with create, back, home and the
// explanation panel; a tap on a row hands the room to the join flow (the same room at most
// once a second).
//
//   auto* hall = RowerRoomHallUI::Build(canvas);
//   hall->Rows()[0]->Tap();
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <array>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Task.h"
#include "net/api/RoomMessages.h"
#include "rooms/RoomHallPage.h"
#include "rowing/rooms/RowerRoomManager.h"

namespace quorin {

namespace engine::ui {
class Button;
class Image;
class Text;
class Toggle;
}  // namespace engine::ui

// The highlight that slides under the active filter tab, turning the tabs' labels and icons
// from the start colour (inactive) to the end colour (active).
class RowerRoomHallSwitchAnim : public engine::Component {
 public:
  int animPlayMode = 0;  // 0: follows the tabs every frame; 1: moves on PlayAnim only
  std::vector<engine::ui::Toggle*> targetToggles;
  bool isDraging = false;
  engine::GameObject* toggleBg = nullptr;
  std::vector<engine::ui::Text*> targetTexts;
  std::vector<engine::ui::Image*> targetImages;
  engine::Color targetTextStartColor = engine::Color::White(), targetTextEndColor = engine::Color::White(),
                targetImageStartColor = engine::Color::White(), targetImageEndColor = engine::Color::White();
  float animTime = 0.2f;
  int activeToggleIndex = 0, preActiveToggleIndex = 0;
  engine::Vector3 activeTogglePos;
  // The highlight's corner radii (top-left, top-right, bottom-right, bottom-left).
  std::array<float, 4> cornerRadii{4, 0, 0, 4};
  int slides = 0;  // slides started

  void InitUI();
  void Update() override;
  void PlayAnim();
  void OnDisable() override;

 private:
  int FirstOnNotActive() const;
  void Slide(int to, bool corners);
};

// One row of the hall.
class RowerRoomHallItem : public engine::Component {
 public:
  std::optional<HallItemData> _item;
  engine::ui::Text* typeInfo = nullptr;
  std::string coverUrl;                       // the cover picture's address
  engine::ui::Image* coverImage = nullptr;    // the cover picture, downloaded
  engine::GameObject* watchImage = nullptr;  // watching closed
  engine::GameObject* openImage = nullptr;   // password needed
  engine::ui::Text* roomName = nullptr;
  engine::ui::Text* ownerName = nullptr;
  engine::ui::Text* peopleNumber = nullptr;
  engine::GameObject* numberInfo = nullptr;
  engine::GameObject* stateInfo = nullptr;  // riding now
  engine::ui::Button* button = nullptr;
  int64_t clickTimestamp = 0;

  void SetContent(const HallItemData& item);
  // The rider's tap on the row.
  void Tap();
  // Whether the row shows `item`'s room.
  bool IsEqual(const HallItemData& item) const;
};

// Two further rows of the same look and behaviour; no page fills them, so a tap does nothing.
class TaskChildAwardItem : public RowerRoomHallItem {};
class TaskProgressItem : public RowerRoomHallItem {};

class RowerRoomHallUI : public RoomHallOf<RowerRoomHallUI, RowerRoomManager, HallItemData, RowerRoomHallItem,
                                          RowerRoomHallStatus, RowerRoomHallStatusClose> {
 public:
  static RowerRoomHallUI* Build(engine::GameObject* parent);

  engine::ui::Button* home = nullptr;
  RowerRoomHallSwitchAnim* switchAnim = nullptr;

  static int64_t NowS();
  // The rows' texts, for tests: "kind|name|owner|seats" ("racing" for a running race).
  std::vector<std::string> RowTexts() const;

 private:
  RowerRoomHallItem* MakeRow(size_t index, float y) override;
};

}  // namespace quorin
