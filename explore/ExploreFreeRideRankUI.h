// The stage rank panel of the explore page: a column with the map's overall ranking (stages
// reached) and every stage, the ranking of the chosen entry (pages of 100 as the list is
// scrolled), and a bottom panel with the rider's own entries, pinned while the rider's row in
// the list is out of view.
//
//   panel->SetStageList();              // the overall ranking first
//   panel->SwitchStageRankType(30);     // stage 30's times
//
// Main thread only.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "explore/ExploreFreeRideMgr.h"
#include "shell/MessageHub.h"

namespace quorin {

struct FreshExploreFreeRideRankList : HubMessage {
  int eid = 0;
};
struct FreshSelfRankItemPos : HubMessage {
  float posY = 0;
};

class ExploreFreeRideRankItem : public engine::Component {
 public:
  engine::ui::Text *rankTxt = nullptr, *collectCnt = nullptr, *nickname = nullptr;
  engine::GameObject* roadIcon = nullptr;
  bool isSelf = false;
  int uid = 0;

  void Build();
  void SetContent(const StageRank& data, bool isMain);
  void SetIsSelf(bool self);
  // The result text of an entry: "x" + stages reached on the overall ranking, else the time.
  static std::string ResultText(const StageRank& data, bool isMain);
};

// One tab of the stage column.
class StageNameItem : public engine::Component {
 public:
  engine::ui::Text* nameText = nullptr;
  engine::GameObject* lockImage = nullptr;
  engine::ui::Button* button = nullptr;
  int eid = 0;
  bool selectedTab = false;

  void Build();
  void SetContent(const api::ExploreFreeRideEventStage& stage);
  void OnDestroy() override { token_.reset(); }

 private:
  api::ExploreFreeRideEventStage stage_;
  std::optional<SubscriptionToken> token_;
};

class ExploreFreeRideRankUI : public engine::Component {
 public:
  static constexpr float rankItemHeight = 22;
  engine::GameObject *stageItemParent = nullptr, *rankParent = nullptr, *bottomRankParent = nullptr;
  engine::ui::Text *rankName = nullptr, *noPeopleText = nullptr;
  ExploreFreeRideRankItem* noRankItem = nullptr;
  std::vector<ExploreFreeRideRankItem*> selfItems;
  engine::ui::Button *backButton = nullptr, *homeButton = nullptr;
  bool requestData = false, inChange = false;
  int lastCount = -1;
  int curEid = 0;

  void Build();
  void OnDestroy() override;
  void SetStageList();
  void SwitchStageRankType(int eid);
  void RequestRankData();
  void SetStageRankList();
  void SetBottomRankItems();
  // The pinning threshold: row height × (3 − own entries) + 3.
  float PinThreshold() const;
  std::vector<ExploreFreeRideRankItem*> Rows() const;
  std::vector<StageNameItem*> Tabs() const;

 private:
  bool built_ = false;
  std::optional<SubscriptionToken> switchToken_;
};

}  // namespace quorin
