// Sponsored tips of a race: the sponsor's title banner and, for two seconds each, a tip
// picture 30 minutes before the race closes, at half distance, with 1020 m to go, before each
// long climb (100 m of climbing within 5000 m) and before each steep stretch (more than 5 %
// over 100 m). The climb and steep points are worked out on one worker thread from copies of
// the route and handed to the main thread as finished lists.
//
//   auto points = AdSpceTip::CalculateClimb(roads, startDistance);   // ride distances, ascending
//   tip->StartRide();                                                 // once the display starts
//
// Main thread, except the static point computations (any thread, plain values).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/image/Texture2D.h"
#include "engine/ui/Image.h"
#include "shell/RideTypes.h"

namespace quorin {

// One road of a race's route as the tips read it: its per-metre samples in the road's own
// direction and whether the race rides it forwards.
struct TipRoad {
  std::vector<float> elevations;  // m, one a metre
  std::vector<float> slopes;      // %, one a metre
  bool forward = true;
};

class AdSpceTip : public engine::Component {
 public:
  static constexpr int CLIMB_CAL = 100;
  static constexpr int STEEP_CAL = 100;

  struct TipInfo {
    int32_t type = 0;  // 0 30 minutes left, 1 halfway, 2 last 1000 m, 3 climb, 4 steep
    std::string imageUrl;
  };

  // What the tips read of the ride; set by the display's owner (tests set their own).
  struct Hooks {
    std::function<MatchType()> mode;
    // The race distance (m) with its close time (ms since 1970) and, for a series race, its
    // allowed riding time (s); none outside a race.
    struct Race {
      float distance = 0;
      int64_t endTimeMs = 0;
      float closeTime = 0;
    };
    std::function<std::optional<Race>()> race;
    std::function<float()> ridden;           // the rider's accumulated distance (m)
    std::function<int64_t()> startRidingMs;  // 0 before the start
    std::function<int64_t()> serverNowMs;
    std::function<float()> lastRacingTime;   // s of a restored series ride
    std::function<bool()> sceneLoaded;
    // The sponsor's picture address of a tip type and of the banner ("" for none).
    std::function<std::string(int type)> tipUrl;
    std::function<std::string()> naming;
    // The route the points come from (copied for the worker): the roads of a race with its
    // start distance, or the series route's distances, elevations and slopes.
    std::function<std::vector<TipRoad>()> roads;
    std::function<int()> startDistance;
    struct SeriesRoute {
      std::vector<float> distances, elevations, slopes;
    };
    std::function<SeriesRoute()> seriesRoute;
    // Downloads a picture: the sprite, or nullptr on any failure.
    std::function<void(const std::string& url, std::function<void(std::shared_ptr<engine::Sprite>)>)> loadPicture;
  };
  Hooks hooks;

  std::array<std::shared_ptr<engine::Sprite>, 5> tipSprites;
  engine::ui::Image* topImage = nullptr;
  engine::ui::Image* tipImage = nullptr;
  engine::GameObject* topPanel = nullptr;
  float timeCount = 0;
  int64_t eventEndTime = 0;
  float closeTime = 0;
  bool showHalfHourTip = false, showHalfTip = false, showLast1000 = false;
  std::deque<int32_t> climbDotsQueue, slopeDotsQueue, climbDotsCompetitionQueue, slopeDotsCompetitionQueue;
  bool actived = false;
  std::deque<TipInfo> tipInfoQueue;
  std::optional<TipInfo> currentTipInfo;
  // The worker has handed its lists over.
  bool pointsReady = false;

  // The banner and tip pictures under `parent` (the in-ride display).
  static AdSpceTip* Build(engine::GameObject* parent);
  void OnDestroy() override;
  void Update() override;

  bool NeedCheck() const;
  // The race distance; also takes the close times (main thread).
  float GetDistance();
  bool IsNeedCalculateClimb();
  bool IsNeedCalculateSteepSlope() const { return NeedCheck(); }
  void ShowTopImage(bool vis);
  void ShowTipImage(int32_t type, const std::string& imageUrl);
  void ShowTipImageQueueMeassage(std::deque<int32_t>& queue, int distanceDiff, int32_t type, const std::string& imageUrl);
  void CheckTipInfoQueue();
  // The start of the ride display: flags, banner, the worker's points.
  void StartRide();
  // The once-a-second check.
  void CheckOnce();

  // The points of a race's roads (ride distances: less the start distance `sd`).
  static std::vector<int32_t> CalculateClimb(const std::vector<TipRoad>& roads, int sd);
  static std::vector<int32_t> CalculateSteepSlope(const std::vector<TipRoad>& roads, int sd);
  // The points of a series route (metres from its start).
  static std::vector<int32_t> CalculateClimbCompetition(const std::vector<float>& distances,
                                                        const std::vector<float>& elevations);
  static std::vector<int32_t> CalculateSlopeCompetition(const std::vector<float>& distances,
                                                        const std::vector<float>& slopes);

 private:
  std::string TipUrl(int type) const { return hooks.tipUrl ? hooks.tipUrl(type) : std::string(); }
  void EndTip();
  std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);
};

}  // namespace quorin
