// The hub messages of spectator mode: `ObserverUIMsg` with its 13 kinds, through which the
// spectator panels tell each other of changes, and the messages of the mini-map, the close
// button and the rider card.
//
//   hub.Publish(ObserverUIMsg(ObserverUIMessageType::NEAR_BY_UPDATE));
//   auto t = hub.Subscribe<ObserverUIMsg>([](const ObserverUIMsg& m) { if (m.index == 6) ...; });
//
// Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/Math.h"
#include "shell/MessageHub.h"

namespace quorin {

class OtherBikeMapIcon;

enum class ObserverUIMessageType : int32_t {
  GROUP_UPDATE = 0,
  COMEPARE_USER_START = 1,
  UI_VISABLE_SHOW = 2,
  UI_VISABLE_HIDE = 3,
  COMPARE_USER_OVER = 4,
  JUMP_2_TARGET_USER = 5,
  NEAR_BY_UPDATE = 6,
  NEAR_BY_SELECT_GROUP = 7,
  NEAR_BY_SELECT_USER = 8,
  CLEAR_SEARCH_DATA = 9,
  SELECT_SAME_GROUP_COMPARE_USER = 10,
  ON_GROUP_MEMBER_SELECT = 11,
  CANCLE_SELECT_SAME_GROUP_COMPARE_USER = 12,
};

// A change of the spectator state or of a spectator panel.
struct ObserverUIMsg : HubMessage {
  ObserverUIMsg() = default;
  explicit ObserverUIMsg(ObserverUIMessageType type) : index(static_cast<int32_t>(type)) {}
  int32_t index = 0;
  ObserverUIMessageType Type() const { return static_cast<ObserverUIMessageType>(index); }
};

// The race information panel opened the spectator mini-map: the close button shows.
struct ShowOBCloseMiniMapButtonMessage : HubMessage {};
// The close button of the mini-map: the mini-map and the top-down view close.
struct CloseOBMiniMapMessage : HubMessage {};
// A line through world positions on the spectator mini-map.
struct ShowOBLineMessage : HubMessage {
  std::vector<engine::Vector3> linePositionList;
};
// Icons for the listed riders that have a bike.
struct ShowOBPlayersByMiniMapMessage : HubMessage {
  std::vector<uint32_t> uidList;
};
// One mini-map icon goes back to its pool.
struct RecyleUnusedObserverIconMessage : HubMessage {
  OtherBikeMapIcon* otherBikeMapIcon = nullptr;
};
// Asks for a rider's card.
struct ChangeShowUserMsg : HubMessage {
  ChangeShowUserMsg() = default;
  explicit ChangeShowUserMsg(int32_t id) : uid(id) {}
  int32_t uid = -1;
};
// The series page shows (true) or hides its detail area; the spectator screen follows.
struct ObElevationShowSeresdetailUI : HubMessage {
  bool isShow = false;
};

}  // namespace quorin
