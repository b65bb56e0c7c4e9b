// The rank and watcher panels of a rowing race. The rank panel (UnlimitSceneRankUI, one
// UnlimitRankItem per rower) lists every rower with rank, name, avatar, strokes and finish time:
// live from the race's standings every 2 s on the race screen, or the server's final ranking on
// the result page. The watcher panel (UnlimitSceneWatchUI) shows the race clock, the number of
// watchers and up to three of their avatars from the room's watcher list.
//
//   auto* rank = UnlimitSceneRankUI::Build(panel);      // live unless IsRankUI is cleared
//   rank->FetchRank(eid, [] { /* the server's ranking is shown */ });
//   auto* watch = UnlimitSceneWatchUI::Build(panel2);
//
// Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "net/proto/Positions.pb.h"
#include "rooms/RoomManager.h"  // UnlimitSceneRankInfo

namespace quorin {

// One row of the rank list.
class UnlimitRankItem : public engine::Component {
 public:
  engine::ui::Text *rankText = nullptr, *nameText = nullptr, *timeText = nullptr, *strokeCount = nullptr;
  engine::ui::Image *headImage = nullptr, *headBg = nullptr;
  engine::Color normalColor{1, 1, 1, 1};
  engine::Color normalHeadBgColor{1, 1, 1, 0.3f};
  engine::Color selectColor{0.549f, 0.706f, 0.243f, 1};
  bool selected = false;

  static UnlimitRankItem* Create(engine::GameObject* parent);
  // Fills the row from a final-ranking record (the own row in the select colour).
  void SetContent(const UnlimitSceneRankInfo& info);
  // Fills the row from a rower's position message.
  void SetContent(const proto::MsgUserPositionMessage& message);

 private:
  void Colour(bool own);
};

// The rank list of a race.
class UnlimitSceneRankUI : public engine::Component {
 public:
  static constexpr float kRowHeight = 56;
  engine::ui::Text* gameNameText = nullptr;
  engine::GameObject* content = nullptr;
  engine::ui::Button* quitButton = nullptr;
  bool IsRankUI = true;
  float timer = 0;

  static UnlimitSceneRankUI* Build(engine::GameObject* go);
  void SetName(const std::string& gameName);
  // One row per record, the earlier rows destroyed.
  void SetItemContent(const std::vector<UnlimitSceneRankInfo>& list);
  // One row per message, the existing rows reused in order and the rest destroyed.
  void SetItemContentByNearBY(const std::vector<proto::MsgUserPositionMessage>& list);
  std::vector<UnlimitRankItem*> Rows() const;
  // The server's final ranking of race `eid`, then `callback`; nothing on failure.
  void FetchRank(int eid, std::function<void()> callback);
  // The live list from the standings, in rank order (what a refresh shows).
  static std::vector<proto::MsgUserPositionMessage> LiveList();

  void Start() override;
  void Update() override;
};

// The race clock and the room's watchers.
class UnlimitSceneWatchUI : public engine::Component {
 public:
  static constexpr int kHeads = 3;
  engine::ui::Text *timeText = nullptr, *watchNumText = nullptr;
  std::array<engine::ui::Image*, kHeads> headImages{};
  float requestProfileTimer = 0;
  std::vector<uint32_t> noInfoUIDList;
  float timer = 1;  // the first refresh at once
  // The server clock in ms (default: the network's).
  std::function<int64_t()> serverNow;

  static UnlimitSceneWatchUI* Build(engine::GameObject* go);
  engine::GameObject* HeadImage(int i) const { return headImages[static_cast<size_t>(i)]->gameObject(); }
  void Update() override;
};

}  // namespace quorin
