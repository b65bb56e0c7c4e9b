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
  // What the result replies of the ride left for the page (the setters take them).
  struct Replies {
    std::optional<std::pair<int, double>> best;      // SetBestTime(rank, time)
    std::optional<int> integral;                     // SetIntegral
    std::optional<std::string> msg;                  // SetMsg
    std::optional<std::pair<int, double>> result;    // SetResultInfo(rank, time)
    struct Score {
      double now = -1, best = -1;
      bool newRecord = false;
    };
    std::optional<Score> score;                      // SetScore (imported routes)
  };
  // What decides the series race's "new record" and "new rank" marks.
  struct CompetitionMarkInputs {
    bool speedDeviceUsed = false;       // a speed-only power source fed the ride
    bool speedDeviceAllowed = false;    // the series event allows one
    double duration = 0;                // the event's time limit, seconds
    int64_t endAtS = 0;                 // the event's end, Unix seconds
    int64_t serverNowMs = 0;
    int powerLocks = 0;                 // the power-limit lock count of the ride
    double storedScore = 0;             // the rider's stored time on the event
  };
  // True when a finished series race of `recordRidingTime` seconds shows both marks.
  static bool CompetitionMarks(const CompetitionMarkInputs& in, double recordRidingTime);

  // What the page reads of other owners' parts; unset hooks mean "none".
  struct Hooks {
    // The rider's stored rank and time on the free-ride route, before this ride.
    std::function<std::optional<std::pair<int, double>>()> routeRank;
    // The selected FTP test workout's id when the rider rode one without skipping.
    std::function<std::optional<int>()> ftpTestWorkout;
    // The test's mean heart rate (the 20-minute test).
    std::function<float()> testHeartRate;
    // The rider's row in the race's rank list: the rank as the rank store shows it and the
    // seconds (default: the event replies' own row).
    std::function<std::optional<std::pair<std::string, double>>()> raceRank;
    // The result replies that arrived for this ride.
    std::function<Replies()> replies;
    // The selected event (races) or series event (series races) is a national one.
    std::function<bool()> nationalEvent;
    // The series race's mark inputs (none: the marks stay hidden).
    std::function<std::optional<CompetitionMarkInputs>()> competitionMarks;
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
  // Stores what the result replies left (hooks.replies) through the setters.
  void TakeReplies();
  // Sets the result info this mode holds before the page first shows (the workouts' riding
  // time, the race replies' rank and time, the imported route's time, a route's rank once the
  // server gave it), for the ride summary.
  void PrepareResultInfo();
  // Race modes: the totals of the race's saved summary ("matchResultData" of the event
  // "curMatchResultIndex"); a summary of another event is deleted.
  void UpdateUIWithMatchResult();
  // Runs the FTP check of the first start.
  void CheckFTP();
  // Offers `ftp` to the rider (the invalid-value dialog outside the profile bounds).
  void OfferFTP(int ftp);

 private:
  void SetFinishStatus(bool finished);
  // A free ride that closed no line: its own time, the rider's stored best on the route when
  // there is one, and a tip only when the server or the checks gave a reason.
  void SetOpenRideStatus(double recordRidingTime);
  void UpdateFinishTip(const std::string& tip);
  void CheckThresholdHeartRate();
  void Toast(const std::string& text, bool fullScreen);
  int ftpTestId_ = 0;
};

}  // namespace quorin
