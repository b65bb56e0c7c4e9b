// The guide engine: the loaded step file, the per-step hooks other code registers, the running
// guide task (challenge id and condition word) and the in-ride set-up that turns steps into
// timed steps on a ride clock. The overlay (GuideOverlay) draws the current step and polls the
// auto-jump pairs of that step every frame.
//
//   auto* gm = GuideManager::Get();
//   gm->StartTask(42, "newguy-free");       // then the ride entry
//   gm->ParseGuideInfos(GuideFilePath::bikeFreeRide);
//   gm->RegisterAutoJumpCallback(3, [] { return done; }, [] { ... });
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "foundation/UtilCallbacks.h"
#include "home/guide/GuideInfo.h"
#include "net/api/records/RaceData.h"
#include "shell/ManagerSlots.h"
#include "shell/RideTypes.h"

namespace quorin {

class GuideManager : public RootManager {
 public:
  using Clock = Util::NoneParamReturnFloatFunction;

  std::vector<GuideInfo> guideInfos;
  std::map<int, Util::NoneParamFunction> leftCallbackDict, rightCallbackDict, additionCallbackDict;
  std::map<int, Util::NoneParamReturnBoolFunction> checkNextCallbackDict;
  std::map<int, Util::NoneParamFunction> skipCallbackDict;
  std::map<int, std::vector<Util::NoneParamReturnBoolFunction>> autoJumpCheckCallbackDict;
  std::map<int, std::vector<Util::NoneParamFunction>> autoJumpRunCallbackDict;
  int32_t newUserChallengeID = -1;
  // The demo free ride's route id ("lid"): its route lives in the free-ride store, which takes
  // it back by this id; empty until the demo route loaded.
  std::string freeRideLid;
  // The demo race, and its start in whole seconds (its "start_at").
  api::EventInfo matchInfo;
  int64_t matchStartAt = 0;
  int32_t curStep = -1;
  bool isInGuide = false;
  int32_t challengeId = -1;
  std::string condition;

  // What the engine reads of the app; defaults read the ride driver, the session and the bridge.
  struct Links {
    std::function<bool()> rideDriverExists;
    std::function<int64_t()> serverTimeMs;
    std::function<ConnectMode()> connectMode;
    std::function<MatchType()> matchType;
    std::function<float()> ridingTime, powerRidingTime, cadenceRidingTime;
    // Remaining race distance in metres.
    std::function<float()> remainingDistance;
    // Posts the finished-task report (machine word, challenge id); `success` runs on its answer.
    std::function<void(const std::string& word, int cid, std::function<void()> success)> reportTask;
    // Shows a step on the overlay / clears it without changing the step.
    std::function<void(int)> showStep;
    std::function<void()> clearUI;
    // The guide bikes of the demo race (state 1 ahead, 2 following) and of the demo team class,
    // and the ride camera's view.
    std::function<void(int state)> makeGuideMatchPlayer;
    std::function<void(std::function<void()> done)> deleteMatchGuideBike;
    std::function<void()> makeGuideMusicWorkoutPlayer;
    std::function<void(int view)> switchCamera;
    // The music free ride's goal dialog: shown, then confirmed with its current choice; the
    // dialog runs `started` once the chosen class has started (the class installs both).
    std::function<void()> showGoalAlert;
    std::function<void(std::function<void()> started)> confirmGoalAlert;
    // Files a demo race in the app's event table (the event list installs it).
    std::function<void(const api::EventInfo&)> fileEvent;
    // Whether the real-time connection is up.
    std::function<bool()> realtimeConnected;
    // Runs `func` once `pre` holds, as a wait owned by the overlay (dropped when it hides).
    std::function<void(Util::NoneParamFunction func, Util::NoneParamReturnBoolFunction pre)>
        delayExecute;
  };
  Links links;

  GuideManager();
  // The root's engine, or nullptr before the root exists.
  static GuideManager* Get();
  // Installs the manager's factory in its root slot.
  static void InstallSlot();

  // --- task ---
  void StartTask(int32_t cid, const std::string& con);
  void EndTask();
  // The machine word of the task report: "boat", "spinning" or "riding".
  static std::string MachineWord(ConnectMode mode);
  // Reports the running task finished (no retry); false when no report could be sent.
  bool ReportTask(std::function<void()> success = {});
  // At the end of a workout or class ridden for a task that the ride itself completes (FTP,
  // ERG, posture and score): reports the task and shows the closing step (-3). False, and
  // nothing done, outside the guide or for any other task.
  bool CheckRideTaskFinish();

  // --- steps and hooks ---
  // Empties the steps and every hook, then loads the step file at `path`. Returns "" when the
  // whole file loaded, else the fault (logged with the path; the steps read before it stay).
  std::string ParseGuideInfos(const std::string& path);
  // The step at position `step`, or nullptr (with the "Error Index" warning).
  const GuideInfo* GetGuideInfo(int32_t step) const;
  void RegisterBtnCallBack(int32_t id, Util::NoneParamFunction leftCallback,
                           Util::NoneParamFunction rightCallback = {});
  void RegisterAdditionCallback(int32_t id, Util::NoneParamFunction callback);
  void RegisterCheckNextCallback(int32_t id, Util::NoneParamReturnBoolFunction callback);
  void RegisterSkipCallback(int32_t id, Util::NoneParamFunction callback);
  void RegisterAutoJumpCallback(int32_t id, Util::NoneParamReturnBoolFunction checkCallback,
                                Util::NoneParamFunction runCallback);
  // Runs every pair of step `id` whose condition is true, in registration order.
  void CheckAutoJump(int32_t id);

  // --- demo data ---
  static constexpr const char* kDemoMatchPath = "Guide/Activity/China/bikeMatch";
  static constexpr const char* kDemoFreeRidePath = "Guide/Activity/China/bikeFreeRide";
  // The course id a guide ride's room entry sends.
  static constexpr int32_t kDemoCid = 8888;
  // The eight demo activity files in loading order: bikeTraining, bikeFTP, bikeErg,
  // spinPosture, spinScore, bikeFreeRide, spinLiveTraining, spinDeadTraining.
  static const std::vector<std::string>& DemoActivityPaths();
  // Reads one demo file's text into the store of its kind; "" or the fault. The workouts,
  // classes and routes live above the guide, so their stores register these by path.
  using DemoLoader = std::function<std::string(const std::string& path, const std::string& text)>;
  static inline std::map<std::string, DemoLoader> demoLoaders;
  // Runs once on each engine the root makes, before `Init` (the app fills links here).
  static inline std::function<void(GuideManager&)> created;
  // Loads the eight demo activities in order, each into new records of its store. A missing
  // or malformed file is logged with its path and the others still load; a file without a
  // registered store is left out. The demo free ride's "lid" is kept in `freeRideLid`.
  // Returns the paths that did not load.
  std::vector<std::string> Init();
  // Loads the demo race and sets its start to server time + 70 s (whole seconds). Returns "" or
  // the fault (logged); on a fault `matchInfo` is left as it was.
  std::string InitMatch();
  // The race control's set-up of a guide race: the overlay restarted, then, once the real-time
  // connection is up, the start set again and the steps timed (InitGameGuide).
  void InitMatchGuide();

  // --- in-ride set-up ---
  // Picks the step file of the ride and times its steps; false when the ride has no guide.
  bool InitGameGuide();
  // The step file and timed range of a ride; empty path when the combination has no guide.
  struct GuideChoice {
    std::string path;
    int endIndex = -1;
    enum class ClockKind { None, Riding, Power, Cadence, Race } clock = ClockKind::None;
  };
  static GuideChoice ChooseGameGuide(MatchType mode, ConnectMode machine,
                                     const std::string& condition);
  // Makes `step` a timed step on `timeFunc`; false when the step cannot be timed.
  bool ConfigChangeStep(int32_t step, Clock timeFunc, Util::NoneParamFunction hideCallback = {},
                        Util::NoneParamFunction showCallback = {});
  bool InitGameAndCheckStart(int32_t startIndex, int32_t endIndex, Clock timeFunc,
                             Util::NoneParamFunction addFunc = {});
  void WaitForShowStep(int32_t index, Util::NoneParamReturnBoolFunction judge,
                       Util::NoneParamFunction finishCallback = {});
  // Whole seconds since 61 s before a race that starts at `startAt` (seconds).
  static int64_t RaceClock(int64_t serverMs, int64_t startAt);

 private:
  bool DriverExists() const { return links.rideDriverExists && links.rideDriverExists(); }
  Clock ClockOf(GuideChoice::ClockKind kind);
};

}  // namespace quorin
