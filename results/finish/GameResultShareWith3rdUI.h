// The outside-platform bar of the finish page: sends the ride just uploaded to Strava (the
// server passes it on; the bar polls the state every 3 s, at most five times) and shows the
// Merach and Decathlon entries. With Strava bound and automatic upload on, the server passes the
// record by itself and the bar only polls.
//
//   bar->Show(false);              // bottom bar, wired
//   bar->SetUploadKey("rec-key");  // the record key of the summary reply
//   bar->stravaBtn->Click();       // UPLOAD / REUPLOAD: the transfer
//
// Main thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "net/api/records/ProfileRecords.h"
#include "shell/MessageHub.h"
#include "shell/RideTypes.h"

namespace quorin {

class ResultUIAnim;

// The shared upload-control state of the outside-platform uploads.
enum class StravaBtnState { WAIT_UPLOAD = 0, UPLOAD = 1, UPLOAD_ANI = 2, UPLOADING = 3, UPLOADED = 4, REUPLOAD = 5 };

// The outside-platform page asks for one record to be passed to Strava.
struct UploadRecordToStravaMsg : HubMessage {
  std::string key;
};

class GameResultShareWith3rdUI : public engine::Component {
 public:
  // What the bar reads and calls outside the page; defaults use the session's profile calls,
  // the held riding profile and the full-screen toast.
  struct Hooks {
    std::function<std::optional<api::UserProfile>()> profile;
    std::function<void(const std::string& key, std::function<void()> ok, std::function<void(int64_t)> fail)> transfer;
    std::function<void(const std::string& key, std::function<void(int)> ok, std::function<void(int64_t)> fail,
                       std::function<void(int64_t)> noResp)>
        poll;
    std::function<void(const std::string& text)> toast;
    std::function<bool()> platformPageShown;  // the outside-platform page is open
    // Opens the outside-platform page for a record ("" none) / the Strava binding flow.
    std::function<void(const std::string& key)> openPlatformPage;
    std::function<void(std::function<void()> closed, const std::string& key)> connectStrava;
    std::function<bool()> hasMerachFirstRecord;
    std::function<bool()> exitWithin500;
    std::function<bool()> rower;
  };
  static Hooks hooks;

  engine::GameObject *stravaObj = nullptr, *merachObj = nullptr, *decathlonObj = nullptr;
  engine::ui::Button *stravaBtn = nullptr, *merachBtn = nullptr;
  engine::ui::Image* uploadSuccessImg = nullptr;
  engine::GameObject* uploadingBg = nullptr;
  engine::ui::Image* reloadImg = nullptr;
  std::string uploadKey;
  int uploadStatus = 0;
  int tryTime = 0;
  StravaBtnState curUploadState = StravaBtnState::UPLOAD;
  bool uploadFailed = false;
  bool duringShare = false;
  engine::ui::CanvasGroup* cg = nullptr;
  ResultUIAnim* pager = nullptr;  // the finish page's pager (the Strava entry on its first page)
  bool shown = false;
  bool isTop = false;
  int polls = 0;  // state polls sent

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  void Show(bool top, MatchType mode);
  void SetUploadKey(const std::string& key);
  void HideForShare(bool visible);
  void ChangeBtnState(StravaBtnState state);
  void AutoCheck();
  void TryUploadRecord();
  void StravaConnectToThisPage();

 private:
  void OnStravaClick();
  void StartPolling();
  void TryAgain();
  void Toast(const std::string& key);
  std::optional<api::UserProfile> Profile() const;
  engine::ui::Image* StravaImage() const;
  SubscriptionToken token_;
  int generation_ = 0;  // a new start ends the polling routine of the previous one
};

}  // namespace quorin
