// The follows page (UIPageType::MyPageUI): the riders and organisers the rider follows on one
// tab, the rider's fans on the other. Each row shows avatar, gender, name, online state and a
// follow button with three looks (follow, following, following each other); following back or
// unfollowing (after a confirm) refreshes the other list; a tap on a name opens that rider's
// page or the organiser's page.
//
//   UserPageStore::myPageSelectedIndex = 1;  UIManager::instance->ShowPage(UIPageType::MyPageUI);
//   HomeKit::Publish(UpdateFollowListMessage{{this}, false, true});   // the fans list only
//
// Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "net/api/records/SocialRecords.h"
#include "shell/MessageHub.h"

namespace quorin {

// A follow changed: refresh the follows list, the fans list, or (neither flag) both.
struct UpdateFollowListMessage : HubMessage {
  bool OnlyUpdateFollow = false;
  bool OnlyUpdateFans = false;
};

class MyPageItem : public engine::Component {
 public:
  static constexpr int kUnwatched = 0, kWatched = 1, kDoubleWatched = 2;
  engine::ui::Image *avatarImg = nullptr, *genderImg = nullptr, *badge = nullptr;
  engine::ui::Text *nameText = nullptr, *onlineText = nullptr, *typeText = nullptr;
  engine::ui::Button *avatarBtn = nullptr, *nameBtn = nullptr;
  engine::ui::Button *unwatched = nullptr, *watched = nullptr, *doublewatched = nullptr;
  int watchType = 0;  // 0 follows list, 1 fans list
  api::FollowInfo followInfo, fansInfo;
  int followFlag = 1, fansFlag = 0;
  // Whether avatars are fetched while filling (a benchmark refills without pictures).
  static inline bool loadAvatars = true;

  static MyPageItem* Build(engine::GameObject* parent);
  void SetFollow(const api::FollowInfo& info);
  void SetFans(const api::FollowInfo& info);
  void ShowFlag(int flag);
  int Flag() const { return watchType == 0 ? followFlag : fansFlag; }
  void OnFollowButton();
  void OnOpenUser();

 private:
  void FillCommon(const api::FollowInfo& info);
  void SendFollow(bool cancel);
};

class MyPageUI : public engine::Component {
 public:
  static MyPageUI* instance;
  engine::ui::Button *followTab = nullptr, *fansTab = nullptr, *homeBtn = nullptr, *backBtn = nullptr;
  engine::GameObject *followTabBg = nullptr, *fansTabBg = nullptr;
  engine::ui::Text *followTabText = nullptr, *fansTabText = nullptr, *countText = nullptr;
  engine::GameObject *followSide = nullptr, *fansSide = nullptr, *followContent = nullptr, *fansContent = nullptr,
                     *followBlank = nullptr, *fansBlank = nullptr;
  int pageIndex = 0;
  int followFills = 0, fansFills = 0;  // lists filled since creation
  SubscriptionToken listUpdateToken;

  static MyPageUI* Build(engine::GameObject* parent);
  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDestroy() override;

  void SelectTab(int index);
  void ShowTab();
  void RequestFollow();
  void RequestFans();
  // Fills `content` with one row per record (rows reused, extra rows destroyed).
  static void FillRows(engine::GameObject* content, const std::vector<api::FollowInfo>& list, bool fans);
  std::vector<MyPageItem*> Rows(bool fans) const;

 private:
  bool built_ = false;
};

}  // namespace quorin
