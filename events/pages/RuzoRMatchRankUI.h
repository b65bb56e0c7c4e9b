// The rank panel of an ended organiser event: the individual ranks with the rider's pinned own
// row, and for team events the team ranks page by page, where a team row expands to show its
// members below it and collapses again. The team list recycles a window of row views over its
// rows, as a long list would.
//
//   panel->gameObject()->SetActive(true);         // resets to the individual list, team page 1
//   panel->teamToggle->SetIsOn(true);
//   panel->TeamRow(0)->showBtn->Click();          // MatchTeamRankShowMsg: the members appear
//
// Main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "net/api/records/RaceData.h"
#include "shell/MessageHub.h"

namespace quorin {

// One rider of the individual ranks (JSON keys are the member names).
struct RuzoRMatchRankItemData {
  int32_t id = 0;
  std::string username;
  int32_t rank = 0;
  double score = 0;
  int32_t NP = 0;
  double WKG = 0;
  int32_t device = 0, limit = 0;
  double heartrate = 0;
  std::string key, ability;
  double weight = 0;
};
struct RuzoRMatchRankInfo {
  int32_t rank = 0;
  std::vector<RuzoRMatchRankItemData> ranks;
  std::optional<RuzoRMatchRankItemData> currUser;
  // Reads the reply's data; "" or why it cannot be read (then `out` is unchanged).
  static std::string Parse(const nlohmann::json& data, RuzoRMatchRankInfo& out);
};

// One row of the team list: a team or one of its members.
struct RuzoRMatchRankItemTeamData4UI {
  bool isTeam = false;
  int32_t teamIndex = 0;
  std::string teamName;
  double teamScore = 0;
  bool isShow = false;
  int32_t teamRank = 0;
  int32_t id = 0;  // a team row: its position in its page; a member row: the rider
  std::string username;
  int32_t rank = 0;
  double score = 0;
  int32_t NP = 0;
  double WKG = 0;
  int32_t device = 0, limit = 0;
  double heartrate = 0;
  std::string ability;
  double weight = 0;
};

// The texts both row kinds show.
class RankRowTexts : public engine::Component {
 public:
  engine::ui::Button* tapBtn = nullptr;
  engine::ui::Text *rankText = nullptr, *nicknameText = nullptr, *timeText = nullptr,
                   *wText = nullptr, *weightText = nullptr, *heartRateText = nullptr,
                   *deviceText = nullptr;
  void MakeTexts();
  void EmptyContent();
};

// A row of the individual list (also the pinned own row).
class RuzoRMatchRankItem : public RankRowTexts {
 public:
  std::optional<RuzoRMatchRankItemData> info;
  // A tap opens the rider's user page (the own one for a row without data).
  void OnTap();
  void SetContent(const std::optional<RuzoRMatchRankItemData>& data);
  void SetSelfContent(const std::optional<RuzoRMatchRankItemData>& data);
  void SetSelfTeamData(const std::optional<api::OwnTeamRank>& team);
};

// A row view of the team list.
class RuzoRMatchRankItemTeam : public RankRowTexts {
 public:
  std::optional<RuzoRMatchRankItemTeamData4UI> info;
  engine::ui::Button *showBtn = nullptr, *hideBtn = nullptr;
  engine::GameObject *memberObj = nullptr, *rankObj = nullptr;
  engine::ui::Text *memberRankTxt = nullptr, *memberNameTxt = nullptr;
  // Writes the expanded state back into the panel's row (a recycled view shows it right).
  RuzoRMatchRankItemTeamData4UI* row = nullptr;
  void SetContent(RuzoRMatchRankItemTeamData4UI* data);
  void ShowTeamInfo();
  void HideTeamInfo();
};

class RuzoRMatchRankUI : public engine::Component {
 public:
  static constexpr int kVisibleRows = 12;

  RuzoRMatchRankItem* selfItem = nullptr;
  engine::GameObject *routeItemParent = nullptr, *scrollview = nullptr, *superScrollViewTeam = nullptr,
                     *teamTopObj = nullptr;
  engine::ui::Toggle *noTeamToggle = nullptr, *teamToggle = nullptr;
  engine::ui::Text* noRankText = nullptr;
  std::vector<RuzoRMatchRankItemTeamData4UI> teamDatas, teamUserDatas;
  int curTeamDataCnt = 0;
  bool requestTeamData = false;
  int firstVisible = 0;  // the team-list row shown in the first view
  // The individual ranks of the selected event (read by the page).
  std::optional<RuzoRMatchRankInfo> ruzoRMatchRankInfo;

  static RuzoRMatchRankUI* Build(engine::GameObject* parent);
  void OnEnable() override;
  void OnDestroy() override;

  void SetContent();
  void ShowNoRankObj(bool show) { noRankText->gameObject()->SetActive(show); }
  void SetMatchEndState(bool ended);
  void GetTeamRankData(bool append);
  void RequestTeamRankData();
  // Turns the last team page (`page.added`) into rows.
  void OnTeamDataBack(const api::TeamRankList& page);
  void OnShowTargetTeamUserRank(int32_t teamIndex);
  void OnHideTargetTeamUserRank(int32_t teamIndex);
  // Scrolls the team list so that row `index` is first; near the end it asks for more.
  void ScrollTeamTo(int index);
  // The team-list view at `slot` (0 .. kVisibleRows-1) and the individual rows.
  RuzoRMatchRankItemTeam* TeamRow(int slot) const;
  std::vector<RuzoRMatchRankItem*> Rows() const;
  void RefreshTeamList();

 private:
  void OnIndividualToggle();
  void OnTeamToggle();
  bool Ended() const;
  std::vector<RuzoRMatchRankItemTeam*> teamViews_;
  SubscriptionToken showToken_, hideToken_;
  uint64_t teamRequest_ = 0;
};

}  // namespace quorin
