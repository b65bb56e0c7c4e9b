// Another rider's (or the rider's own) public page: nickname, gender, avatar, the follow, fan
// and like counts, the riding totals and the medal wall, with the follow button and the like
// button whose 300 s lock outlives the page. `UserMainPage` is the older variant with its own
// requests and a 30 s lock; `AchivemrntRankItem` is a row of the achievement ranks with the
// same buttons; `ShowDetailImage` is the home page's full-screen picture viewer.
//
//   UserPageUI::Create(canvas);           // once; UiUtils::jumpToUserMainPage(id) shows it
//   UserPageUI::instance->followBtn->Click();
//
// Main thread only.
#pragma once

#include <functional>
#include <string>

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Sequence.h"
#include "engine/ui/Tween.h"
#include "net/api/records/SocialRecords.h"
#include "shell/MessageHub.h"

namespace quorin {

class MedalInfoUI;

// What the user pages need of their neighbours (unset members are skipped).
struct UserPageHooks {
  // Resets the home scene's camera rotation.
  std::function<void()> resetHomeCamera;
  // The home page's rider display, back from the older page (turned to 23 degrees, dressed).
  std::function<void()> restoreHomeRider;
};

// The like count after a like: +1 unless it holds "w" (any case) or is no whole number.
std::string LikeCountAfterLike(const std::string& shown);
// The fans count after a follow change (+1 now following, -1 not); unreadable counts stay.
std::string FansCountAfterFollow(const std::string& shown, bool following);

class UserPageUI : public engine::Component {
 public:
  static UserPageUI* instance;
  static inline UserPageHooks hooks;
  static constexpr const char* kUnlockedBg = "#516089";
  static constexpr const char* kUnlockedFg = "#FFFFFF";
  static constexpr const char* kLockedBg = "#4C5462";
  static constexpr const char* kLockedFg = "#FFDB14";

  engine::ui::Text *titleText = nullptr, *nameText = nullptr, *watchNumText = nullptr, *fansNumText = nullptr,
                   *supportNumText = nullptr, *followText = nullptr, *supportText = nullptr, *timeText = nullptr,
                   *calText = nullptr, *distanceText = nullptr, *elevationText = nullptr;
  engine::ui::Image *genderImg = nullptr, *avatarImg = nullptr, *followMark = nullptr, *supportBg = nullptr,
                    *supportIcon = nullptr;
  engine::ui::Button *followBtn = nullptr, *supportBtn = nullptr, *backBtn = nullptr, *homeBtn = nullptr;
  engine::GameObject *emptyMedalTip = nullptr, *supportTip = nullptr, *medalParent = nullptr;
  MedalInfoUI* medalWall = nullptr;
  std::string genderSprites[2] = {"img_female", "img_male"};

  int currentUserId = 0;
  api::MatchUserInfo userMatchInfo;
  bool isFollow = false, srcFollowState = false, isCanSupport = true;
  float timer = 0;
  int SUPPORT_TIME_RATE = 300;
  int profilesShown = 0;  // profiles filled since creation

  // Builds the page (hidden) under `parent` and makes it the instance.
  static UserPageUI* Create(engine::GameObject* parent);
  // Shows the page of `userId` (what UiUtils::jumpToUserMainPage does).
  static void Open(int userId);

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void OnDestroy() override;

  void FillContent();
  void SetSupportColour(bool unlocked);
  void OnFollow();
  void OnSupport();
  void OnBack();
  void OnHome();

 private:
  void Build();
  void RefreshFollowButton();
  engine::ui::TweenPtr likeAnim_;
};

// The older user page: the rider beside the profile numbers, its own requests, a 30 s lock.
class UserMainPage : public engine::Component {
 public:
  static UserMainPage* instance;
  engine::ui::Text *nameText = nullptr, *genderText = nullptr, *ageText = nullptr, *ftpText = nullptr,
                   *wkgText = nullptr, *followNumText = nullptr, *socialNumText = nullptr, *distanceText = nullptr;
  engine::ui::Image* avatarImg = nullptr;
  engine::ui::Button *followBtn = nullptr, *unfollowBtn = nullptr, *supportBtn = nullptr, *backBtn = nullptr;
  engine::GameObject *selfMark = nullptr, *followTip = nullptr, *supportTip = nullptr;
  int currentUserId = 0;
  api::MatchUserInfo userMatchInfo;
  bool isFollow = false, isCanSupport = true;
  float timer = 0;
  static constexpr int kSupportTimeRate = 30;

  static UserMainPage* Create(engine::GameObject* parent);
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void OnDestroy() override;
  void RequestProfile();
  void FillContent();
  void ResetTexts();
};

// A row of the achievement ranks with follow and like buttons.
class AchivemrntRankItem : public engine::Component {
 public:
  engine::ui::Text *rankText = nullptr, *nicknameText = nullptr, *achievementText = nullptr;
  engine::ui::Button *followBtn = nullptr, *supportBtn = nullptr;
  bool isFollow = false, isCanSupport = true;
  int SUPPORT_TIME_RATE = 300;
  int currentUserId = 0;
  api::MatchUserInfo userMatchInfo;

  static AchivemrntRankItem* Build(engine::GameObject* parent);
  void SetData(int rank, const std::string& name, int score);
  void OnFollow();
  void OnSupport();
};

// The home page's picture viewer.
class ShowDetailImage : public engine::Component {
 public:
  std::string url;
  engine::ui::Image* img = nullptr;
  engine::ui::Button *closeBtn = nullptr, *bgBtn = nullptr;
  float aspectRatio = 0;  // the aspect-ratio fitter's width / height (0 before a picture)
  bool downloading = false;

  static ShowDetailImage* Build(engine::GameObject* parent);
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace quorin
