// The enrolled page of the series page: who is enrolled in the selected series, single riders
// with their bike numbers on one tab and teams with their badges and riders on the other. Both
// tabs fetch pages of 50; the riders list asks for more at its last row, the teams list when the
// rider pulls past its end. The rider's own entry is pinned below; a selected rider is shown
// beside the list with a details button for the rider's info card (public fields only).
//
//   enrolled->gameObject()->SetActive(true);   // page 1 of the riders (or of the teams)
//   enrolled->teamToggle->SetIsOn(true);
//   enrolled->Header(0)->showBtn->Click();     // the team's riders under its header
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

enum class LoadingTipStatus : int { None = 0, WaitContinureDrag = 1, WaitRelease = 2, WaitLoad = 3, Loaded = 4 };

class EnrolledInfoItem : public engine::Component {
 public:
  static inline int lastSelectUid = -1;
  EnrolledInfo4UI data;
  engine::ui::Text *nicknameTxt = nullptr, *noTeamBikeNoTxt = nullptr;
  engine::ui::Button* button = nullptr;
  engine::ui::Image* bg = nullptr;
  int uid = 0;
  void SetInfo(const EnrolledInfo4UI& d);
  void SetSelfInfo(const EnrolledInfo4UI& d);
  void UpdateSelectState(bool isSelect);
  void OnDestroy() override;
  SubscriptionToken selectUpdateToken;
};

class TeamMemberItem : public engine::Component {
 public:
  engine::ui::Text *bikeNoTxt = nullptr, *nicknameTxt = nullptr;
  engine::ui::Button* btn = nullptr;
  EnrolledInfo4UI data;
  void SetInfo(const EnrolledInfo4UI& d, int pos);
};

class TeamMemberHeader : public engine::Component {
 public:
  engine::ui::Text* teamName = nullptr;
  engine::ui::Image* teamLogo = nullptr;
  int mItemDataIndex = -1;
  engine::GameObject* memberParent = nullptr;
  engine::ui::Button *showBtn = nullptr, *hideBtn = nullptr;
  EnrolledInfo4UI* teamData = nullptr;  // the page's header row (its expanded state)
  float height = 28;
  std::string defaultLogo = "DefaultTeamLogo";
  // Told when the header's height changed (the list lays its rows out again).
  std::function<void()> resized;

  void SetInfo(EnrolledInfo4UI* d, int index);
  void SetSelfInfo(const std::string& name, const std::string& logo);
  void OnShowBtnClicked();
  void OnHideBtnClicked();
  void OnExpandBtnClicked();
  // The member rows shown under the header.
  std::vector<TeamMemberItem*> Members() const;

 private:
  void Badge(const std::string& logo);
  std::vector<TeamMemberItem*> members_;
};

class EnrolledInfoUI : public engine::Component {
 public:
  static constexpr int kRows = 10, kHeaders = 8;
  // Show this rider (taps on rider and member rows, and the page after each page of data).
  struct ChangeShowUserMsg : HubMessage {
    ChangeShowUserMsg() = default;
    explicit ChangeShowUserMsg(int id) : uid(id) {}
    int uid = 0;
  };

  engine::ui::Toggle *noTeamToggle = nullptr, *teamToggle = nullptr;
  engine::GameObject *superScrollView = nullptr, *noTeamContent = nullptr, *mLoopListView = nullptr,
                     *teamRankTitleObj = nullptr, *nameRect = nullptr;
  int curReqType = 1;
  std::vector<EnrolledInfo4UI> playerEnrolledInfoList;
  engine::ui::Text *userNameTxt = nullptr, *firstRankTxt = nullptr;
  engine::ui::Button* detailBtn = nullptr;
  EnrolledInfoItem* bottomItem = nullptr;
  TeamMemberHeader* bottomHeaderItem = nullptr;
  LoadingTipStatus mLoadingTipStatus2 = LoadingTipStatus::None;
  bool inReq = false;
  int curUid = -1, dataCnt = 0, firstUid = 0;
  int firstIndex = 0, firstHeader = 0;
  // The rider the model beside the list shows.
  int modelUid = -1;
  bool infoCardShown = false;

  static EnrolledInfoUI* Build(engine::GameObject* parent);
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  void RequestRankData(bool add);
  void OnChangeShowUser(int uid);
  void OnDetailClick();
  // The teams list's drag: `pastEnd` is how far the last header's bottom lies inside the view
  // (>= 10 arms the pull); the release loads the next page when armed.
  void OnDraging(float pastEnd);
  void OnEndDrag();
  // Scrolls the riders list so that row `index` is first; the last row asks for more.
  void ScrollTo(int index);
  void ScrollTeamsTo(int index);
  void RefreshTeams();
  // Places the shown headers one below the other by their heights.
  void LayoutTeams();
  EnrolledInfoItem* Row(int slot) const;
  TeamMemberHeader* Header(int slot) const;

 private:
  void OnRidersBack();
  void OnTeamsBack();
  void OnRidersToggle();
  void OnTeamsToggle();
  void ShowOwnRow();
  void ShowOwnTeam();
  void RefreshRiders();
  std::vector<EnrolledInfoItem*> rows_;
  std::vector<TeamMemberHeader*> headers_;
  std::vector<SubscriptionToken> tokens_;
  int teamCount_ = 0;
  bool ridersEnd_ = false, teamsEnd_ = false;
};

}  // namespace quorin
