// The data page of the cycling finish page: the activity's name, this ride's result time, the
// best time and rank (or the not-finished tip), the points won and the ride's totals; on its
// first start it may offer the rider a new FTP (after an FTP test workout or a ride whose best
// 8 minutes show a rise) and, after the 20-minute test, a new threshold heart rate. The result
// replies fill it through the setters before it first shows; it keeps the result's rank and
// score for the ride summary.
//
//   dataUI->SetFinishTipString(false, "", -1);
//   dataUI->gameObject()->SetActive(true);   // Start: FTP check, then the texts
//
// Main thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/GameObject.h"
#include "engine/ui/Text.h"

namespace quorin {

class GameResultDataUI : public engine::Component {
 public:
  // What the page reads of other owners' parts; unset hooks mean "none".
  struct Hooks {
    // The rider's stored rank and time on the free-ride route, before this ride.
    std::function<std::optional<std::pair<int, double>>()> routeRank;
    // The selected FTP test workout's id when the rider rode one without skipping.
    std::function<std::optional<int>()> ftpTestWorkout;
    // The test's mean heart rate (the 20-minute test).
    std::function<float()> testHeartRate;
    // The rider's row in the race's rank list: rank and seconds (default: the event replies').
    std::function<std::optional<std::pair<int, double>>()> raceRank;
    // Sends a profile change (JSON text); the default is the account's profile update.
    std::function<void(const std::string& body)> sendAttrInfo;
  };
  static Hooks hooks;

  engine::ui::Text *gameNameText = nullptr, *resultTimeText = nullptr, *ifText = nullptr,
                   *bestResultTimeText = nullptr, *bestResultIconText = nullptr, *bestRankText = nullptr,
                   *integralText = nullptr;
  engine::GameObject *isCountry = nullptr, *newRecordImage = nullptr, *newRankImage = nullptr;
  engine::ui::Text *distanceText = nullptr, *climbText = nullptr, *tssText = nullptr, *kcalText = nullptr,
                   *totalTimeText = nullptr, *wkgText = nullptr, *npText = nullptr, *apText = nullptr;
  engine::GameObject *resultGo = nullptr, *bestResultGo = nullptr, *bestRankGo = nullptr, *integralGo = nullptr,
                     *noFinishGo = nullptr;
  engine::ui::Text* noFinishText = nullptr;

  std::string finishTipStr;
  bool canRank = true;
  bool limit = false;
  int notAtListReason = -1;
  std::optional<std::string> msg;
  int integral = -1;
  int bestRank = -1;
  double bestTime = -1;
  double nowScore = -1;
  bool isNewRecord = false;
  int rankRec = 0;
  double timeRec = 0;
  // The FTP offered on the first start (0: none) and the heart rate offered after it.
  int offeredFtp = 0;
  int offeredHeartRate = 0;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  void SetFinishTipString(bool limit, const std::string& tipMsg, int notListReason);
  void SetBestTime(int bestRank, double bestTime);
  void SetScore(double nowScore, double bestTime, bool isNewRecord);
  void SetIntegral(int v) { integral = v; }
  void SetMsg(const std::string& m) { msg = m; }
  void SetResultInfo(int rank, double time);
  // Fills the texts from the ride and the stored result values.
  void Fill();
  // Race modes: the totals of the race's saved summary ("matchResultData" of the event
  // "curMatchResultIndex"); a summary of another event is deleted.
  void UpdateUIWithMatchResult();
  // Runs the FTP check of the first start.
  void CheckFTP();
  // Offers `ftp` to the rider (the invalid-value dialog outside the profile bounds).
  void OfferFTP(int ftp);

 private:
  void SetFinishStatus(bool finished);
  void UpdateFinishTip(const std::string& tip);
  void CheckThresholdHeartRate();
  void Toast(const std::string& text, bool fullScreen);
  int ftpTestId_ = 0;
};

}  // namespace quorin
