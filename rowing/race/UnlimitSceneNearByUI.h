// The lane panel of the rowing race's data panel: a horizontal list with one row per rower in
// lane order (UnlimitNearByItem: avatar, live rank as "1st", "2nd", ..., a progress bar that
// starts at 15 % and fills to the line), the leader's line at the leader's row, the followed
// rower's row in its own colours. Once a second it refreshes the standings and its rows; every
// 3 s it asks for the profiles of rowers it has no user record of.
//
//   auto* lanes = UnlimitSceneNearByUI::Build(dataPanel);
//   lanes->SetContent(RowMessageManager::current->msgByRoadList);
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Task.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/Tween.h"
#include "net/proto/Positions.pb.h"

namespace quorin {

class UnlimitNearByItem : public engine::Component {
 public:
  static constexpr float kWidth = 90;
  engine::ui::Image *headImage = nullptr, *headBgImage = nullptr;
  float slider = 0;  // the progress bar, 0..1
  engine::ui::Image* fillImage = nullptr;
  engine::ui::Text* rankText = nullptr;
  engine::GameObject* line = nullptr;  // where the leader's line stands on this row
  engine::ui::Image* row = nullptr;
  std::vector<std::string> sps{"row_other", "row_followed"};  // the two row backgrounds
  std::string preAvatar;
  proto::MsgUserPositionMessage nearbyMsg;
  engine::Color selfColor{0.753f, 1.0f, 0.208f, 1};
  std::function<void(engine::GameObject* line)> callback;
  engine::ui::TweenPtr moveTween;

  static UnlimitNearByItem* Create(engine::GameObject* parent);
  // Shows one rower (the message's position.x is the live rank, 0 or none: no rank).
  void SetContent(const proto::MsgUserPositionMessage& msg, std::function<void(engine::GameObject* line)> cb);
  // The progress to `endValue`: at once when not above the current, else over 1 s.
  void Move(float endValue);
  bool IsLeader() const { return nearbyMsg.has_position() && nearbyMsg.position().x() == 1; }
};

class UnlimitSceneNearByUI : public engine::Component {
 public:
  engine::GameObject* content = nullptr;
  engine::ui::ScrollRect* scroll = nullptr;
  engine::GameObject* topLine = nullptr;
  float requestProfileTimer = 0;
  std::vector<uint32_t> noInfoUIDList;
  float timer = 1;  // starting at 1 refreshes at once
  bool initScroll = false;
  float horizontalPosition = 0.5f;  // the scroll position last asked for, 0..1

  // What the panel reaches outside (defaults: the standings, the root's user records and the
  // session's profile request).
  struct Hooks {
    std::function<void()> refreshStandings;
    std::function<void(const std::vector<uint32_t>& ids)> requestProfiles;
  };
  Hooks hooks;

  static UnlimitSceneNearByUI* Build(engine::GameObject* parent);
  // One row per message, rows reused in order, surplus rows destroyed.
  void SetContent(const std::vector<proto::MsgUserPositionMessage>& list);
  // Scrolls to the followed rower's row (the middle when no row shows it).
  void SetHorizontal();
  std::vector<UnlimitNearByItem*> Rows() const;
  void Update() override;

 private:
  engine::Task<void> DelayTask();
};

}  // namespace quorin
