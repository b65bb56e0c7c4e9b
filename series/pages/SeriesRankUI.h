// The ranks page of the series page: the points table of the whole series (kind 3) or the
// table of one leg (kind 4), with an individual tab and, for a series that enrols teams, a team
// tab. Both lists fetch one server page at a time when the rider scrolls to their last row; the
// rider's own row stays pinned below; a team row expands in place into its riders.
//
//   rank->SetType(3); rank->gameObject()->SetActive(true);   // page 1 of both tables
//   rank->ScrollTo(rank->RowCount());                          // the next page
//   rank->TeamRow(0)->showBtn->Click();                        // the team's riders below it
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "series/SeriesRecords.h"
#include "shell/MessageHub.h"

namespace quorin {

// One row of the team list: a team, or one of its riders (`teamIndex` links them: the team's
// position among all teams received since the list was reset).
struct SeriesTeamRankItemData4UI {
  bool isTeam = false;
  int teamIndex = 0;
  bool isShow = false;
  std::string team_name;
  int teamIntegral = 0;
  std::string created_time;
  int teamRank = 0;
  double teamScore = 0;
  std::string username;
  int rank = 0;
  double score = 0, NP = 0, WKG = 0;
  int limit = 0;
  double heartrate = 0;
  std::string key;
  int ability = 0;
  double weight = 0, cal = 0, finish_at = 0, start_at = 0;
  int uid = 0, integral = 0, original_score = 0;
};

class SeriesRankRowView : public engine::Component {
 public:
  engine::ui::Image* bg = nullptr;
  engine::GameObject *normalObj = nullptr, *integralObj = nullptr;
  engine::ui::Text *rankText = nullptr, *nameText = nullptr, *tiemText = nullptr, *wkgText = nullptr,
                   *weightText = nullptr, *integralText = nullptr, *seriesNameText = nullptr,
                   *seriesIntegralText = nullptr;
  engine::ui::Button* clickButton = nullptr;
  bool self = false, isLight = false;
  void Make(float width);
  void Layout(bool points);
};

// A row of the individual list, also the pinned own row.
class SeriesRankItem : public SeriesRankRowView {
 public:
  std::optional<SeriesRankInfo> data;
  std::optional<SeriesTeamRank> teamData;
  void SetContent(const SeriesRankInfo& info, bool isHaveIntegral, int pageType, bool myself,
                  std::function<void()> callback);
  void SetTeamRankInfo(const std::optional<SeriesTeamRank>& team, bool isHaveIntegral, int pageType, bool myself);
  int Uid() const { return data ? data->uid : -1; }
};

// A row of the team list.
class SeriesTeamRankItem : public SeriesRankRowView {
 public:
  engine::ui::Text *teamNameText = nullptr, *teamRankText = nullptr, *memberRankTxt = nullptr, *memberNameTxt = nullptr;
  engine::ui::Button *showBtn = nullptr, *hideBtn = nullptr;
  engine::GameObject *memberObj = nullptr, *rankObj = nullptr;
  int teamIndex = -1;
  SeriesTeamRankItemData4UI* data = nullptr;  // the page's row (the expanded state is written back)
  void SetContent(SeriesTeamRankItemData4UI* row, bool isHaveIntegral, int pageType, bool myself,
                  std::function<void()> callback);
  void ShowTeamInfo();
  void HideTeamInfo();
  int Uid() const { return data && !data->isTeam ? data->uid : -1; }
};

class SeriesRankUI : public engine::Component {
 public:
  static constexpr int kRows = 10;
  static inline int selectItemUid = -1;

  engine::GameObject *bg = nullptr, *contentGo = nullptr, *contentTeamGo = nullptr, *noRankdataObj = nullptr,
                     *integralRankObj = nullptr, *normalRankObj = nullptr, *normalTopIntegral = nullptr,
                     *teamRankTitleObj = nullptr, *superScrollView = nullptr, *superScrollViewTeam = nullptr;
  SeriesRankItem* selfItem = nullptr;
  engine::ui::Toggle *noTeamToggle = nullptr, *teamToggle = nullptr;
  engine::ui::Text *usernameTxt = nullptr, *usernameTxt1 = nullptr;
  bool requestData = false, requestTeamData = false;
  int pageType = 3;
  std::vector<SeriesTeamRankItemData4UI> teamDatas, teamUserDatas;
  int firstIndex = 0, firstTeamIndex = 0;
  // The uid whose user record the model beside the list shows last.
  int modelUid = -1;

  static SeriesRankUI* Build(engine::GameObject* parent);
  void OnEnable() override;
  void OnDestroy() override;
  void Update() override;

  void SetType(int type) { pageType = type; }
  void GetRankData(bool add);
  void RequestRankData();
  void GetTeamRankData(bool add);
  void RequestTeamRankData();
  void OnTeamDataBack();
  void OnShowTargetTeamUserRank(int teamIndex);
  void OnHideTargetTeamUserRank(int teamIndex);
  void SetContentState(bool isNoRank, bool isTeam);
  // Scrolls the lists so that row `index` is first; reaching the last row asks for more.
  void ScrollTo(int index);
  void ScrollTeamTo(int index);
  // Refills the team rows in view (after a change of `teamDatas`).
  void RefreshTeamList();
  SeriesRankItem* Row(int slot) const;
  SeriesTeamRankItem* TeamRow(int slot) const;
  int RowCount() const;

 private:
  void OnIndividualToggle();
  void OnTeamToggle();
  void RefreshRows();
  void ShowRider(int uid);
  std::vector<SeriesRankItem*> rows_;
  std::vector<SeriesTeamRankItem*> teamRows_;
  std::vector<SubscriptionToken> tokens_;
  int teamCount_ = 0;      // teams received since the team list was reset
  bool teamEnd_ = false;   // an empty team page came back: no more until the next show
  uint64_t show_ = 0;      // the current show; replies of an earlier one are dropped
};

}  // namespace quorin
