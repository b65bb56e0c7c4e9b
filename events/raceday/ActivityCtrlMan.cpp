/*
 * Holds, releases, closes and finishes a ride by stepping a small state machine from coroutines.
 * Init binds the driver and mode, then starts the routine for that mode. The race and group steps
 * fetch the record again through Record and compare its times with the server clock, while the
 * music race asks whether it has started. status_ only moves forward from kWaiting towards
 * kStarted until Init or Clear sets it back. generation_ is the shared stop signal: a coroutine
 * remembers the value it began with and gives up once it differs, so it has to be checked again
 * after each wait.
 */
#include "events/raceday/ActivityCtrlMan.h"

#include <cmath>
#include <limits>

#include "engine/Log.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/text/Texts.h"
#include "events/raceday/MatchRankMan.h"
#include "events/store/EventManager.h"
#include "net/api/ApiCall.h"
#include "net/api/EventApi.h"
#include "net/session/NetworkController.h"
#include "ride/bike/FixRouteControl.h"
#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "ride/hud/GameUIControl.h"
#include "shell/GameController.h"
#include "shell/I18N.h"
#include "shell/RootManagers.h"
#include "workouts/musicrace/MusicMatchManager.h"

namespace quorin {
namespace {

using json = nlohmann::json;

// Selects the step Routine runs. The two race kinds can end the loop themselves by returning
// false; the other two run until the generation, the driver or the bike goes.
enum RoutineKind { kMatch = 0, kRoomMatch = 1, kGroup = 2, kMusicMatch = 3 };

// Calling an empty std::function throws, so optional hooks go through these two helpers, or are
// tested by hand where they take arguments. The fallback is the answer given when nobody installed
// the hook.
bool Hook(const std::function<bool()>& f, bool fallback) { return f ? f() : fallback; }
void Run(const std::function<void()>& f) {
  if (f) f();
}

// The engine's approximate float equality against 0.
bool ApproxZero(float x) { return std::fabs(x) < 8 * std::numeric_limits<float>::denorm_min(); }

// matchInfo and regimentInfo are optional parts of an event. Without them the distances, the least
// time and the coach id stay 0, and the later checks read a least time of 0 as "no closing time"
// and a coach id of 0 as "no coach to join".
RaceRecord FromEvent(const EventInfo& e) {
  RaceRecord r;
  r.eid = e.eid;
  r.start_at = e.start_at;
  r.reConnect = e.reConnect;
  r.directions = e.directions;
  if (e.matchInfo) {
    r.distance = e.matchInfo->distance;
    r.overDistance = e.matchInfo->overDistance;
    r.leastTime = e.matchInfo->leastTime;
  }
  if (e.regimentInfo) r.virtualCoachID = e.regimentInfo->virtualCoachID;
  return r;
}

// Seconds as whole milliseconds (the closing times come as float seconds).
int64_t Ms(float seconds) {
  // Rounding matters because float seconds are rarely exact: 0.7f is slightly below 0.7, so
  // truncating would give 699 ms where rounding gives 700.
  return static_cast<int64_t>(std::llround(static_cast<double>(seconds) * 1000.0));
}

}  // namespace

ActivityCtrlMan* ActivityCtrlMan::Instance() {
  return CurrentRootManager<ActivityCtrlMan>();
}

// The injected clock wins, then the bound driver's clock, then the event store's, so the time
// checks still have a clock after End has dropped the driver.
int64_t ActivityCtrlMan::Now() const {
  if (serverNow) return serverNow();
  return driver_ ? driver_->ServerNow() : EventManager::ServerNow();
}

MBike* ActivityCtrlMan::Bike() const { return driver_ ? driver_->primaryBike : nullptr; }

// The mode decides the source: the two room modes read only the room hook, every other mode reads
// the selected event. The result is a fresh copy, so filling in the driver's grid offset below
// changes neither store. Callers must handle an absent record.
std::optional<RaceRecord> ActivityCtrlMan::Record() const {
  std::optional<RaceRecord> rec;
  if (mode_ == MatchType::DateRidingMatch || mode_ == MatchType::DateRidingWorkout) {
    if (hooks.roomRecord) rec = hooks.roomRecord();
  } else {
    EventManager* em = events ? events : EventManager::Instance();
    if (em && em->selectedInfo) rec = FromEvent(*em->selectedInfo);
  }
  // The grid offset is the driver's: it placed the bike behind the line.
  if (rec && driver_ && rec->overDistance == 0) rec->overDistance = driver_->overDistance;
  return rec;
}

// The order counts here. driver_ and mode_ are set before Record is called, because Record picks
// its source by the mode and takes the grid offset from the driver. The state is reset before a
// coroutine starts, so the first step sees kWaiting.
void ActivityCtrlMan::Init(BikeManager& driver, MatchType mode) {
  auto& kv = engine::KeyValueStore::Get();
  kv.DeleteKey("matchResultData");
  kv.DeleteKey("curMatchResultIndex");
  startDistance = 0;
  driver_ = &driver;
  mode_ = mode;
  status_ = kWaiting;
  releasedAtMs = 0;
  checkFinishBlankDeviceBeforeStart_ = false;
  // Raised before the new routines start: they pick up the new number, while those of an earlier
  // ride find a mismatch at their next check and end.
  ++generation_;
  auto rec = Record();
  // The record holds Unix seconds and the clock gives milliseconds. The event modes keep this
  // value for the whole ride; the room steps refresh it from the record.
  startTimeStamp_ = rec ? rec->start_at * 1000 : 0;
  switch (mode) {
    case MatchType::Match:
    case MatchType::DateRidingMatch: {
      eventInitFinish = false;
      matchClose = false;
      if (mode == MatchType::DateRidingMatch) matchFiveMinClose = matchComplete = false;
      if (MBike* b = Bike()) b->LockSpeed();
      matchStart = false;
      eventInitFinish = true;
      if (mode == MatchType::Match && GameController::manager)
        GameController::manager->isBlankDevice = true;
      driver.StartCoroutine(Routine(0.5, mode == MatchType::Match ? kMatch : kRoomMatch));
      const int64_t eid = rec ? rec->eid : 0;
      if (hooks.fetchInitialRanks) {
        hooks.fetchInitialRanks(eid);
      } else if (eid != 0) {
        // The callbacks capture nothing of this object, so a reply that arrives after the ride has
        // ended touches only the shared rank stores.
        api::ApiCall::Get(
            "/api/v3/event/rank/" + std::to_string(eid),
            [](const json& data) -> std::string {
              engine::Log::Debug("FetchEventRank====Init====", data.dump());
              std::vector<api::EventRankRow> rows;
              const json ranks =
                  data.is_object() && data.contains("ranks") ? data["ranks"] : json::array();
              // Parsing goes into a local list first, so an error returns before either rank store
              // has been changed.
              if (auto err = api::ParseEventRanks(ranks, rows); !err.empty()) return err;
              EventApi::raceData.eventRanks = std::move(rows);
              if (MatchRankMan* store = MatchRankMan::Instance()) store->ParseEventRankInfos(ranks);
              return "";
            },
            [](int64_t code) { engine::Log::Warning("code : ", code); });
      }
      break;
    }
    case MatchType::TeamWorkout:
    case MatchType::DateRidingWorkout:
    case MatchType::MusicTeam:
      findTargetPlayer = false;
      eventInitFinish = true;
      driver.StartCoroutine(Routine(1.0, kGroup));
      break;
    case MatchType::MusicWorkout:
      // The new-rider guide places the rider itself.
      if (Hook(hooks.isInGuide, false)) break;
      findTargetPlayer = false;
      driver.StartCoroutine(FindMusicTrainingLeader());
      break;
    case MatchType::MusicMatch:
      findTargetPlayer = false;
      eventInitFinish = true;
      driver.StartCoroutine(Routine(1.0, kMusicMatch));
      break;
    case MatchType::Competition:
      driver.StartCoroutine(CompetitionLock());
      break;
    case MatchType::RowerRoomMatch:
      if (hooks.rowRoomMatch) hooks.rowRoomMatch(driver);
      break;
    default:
      break;
  }
}

// The comparison guards against a late end: if a new ride has already bound its own driver, the
// old driver's end must not stop the new routines. The flags and the mode are left alone, so only
// checks that need the bike turn false.
void ActivityCtrlMan::End(const BikeManager& driver) {
  if (driver_ != &driver) return;
  driver_ = nullptr;
  ++generation_;
}

void ActivityCtrlMan::Clear() {
  driver_ = nullptr;
  ++generation_;
  mode_ = MatchType::None;
  status_ = kWaiting;
  startTimeStamp_ = 0;
  checkFinishBlankDeviceBeforeStart_ = false;
  findTargetPlayer = matchStart = eventInitFinish = matchClose = matchFiveMinClose = matchComplete = false;
}

// The loop condition is evaluated again after each wait, before driver_ or the bike is used, since
// End, Clear or another Init may have run meanwhile. The wait is in real time.
engine::Task<void> ActivityCtrlMan::Routine(double period, int kind) {
  const int generation = generation_;
  while (generation == generation_ && driver_ && Bike()) {
    const int64_t now = Now();
    if (kind == kMatch) {
      if (!MatchStep(now)) co_return;
    } else if (kind == kRoomMatch) {
      if (!RoomMatchStep(now)) co_return;
    } else if (kind == kMusicMatch) {
      MusicMatchStep();
    } else {
      GroupStep(now);
    }
    co_await engine::WaitSecondsRealtime(period);
  }
}

// With `place` the bike is put back on the start road and its statistics are emptied, then it is
// locked. Reconnecting racers pass false, because a reset would wipe the distance they had already
// ridden.
void ActivityCtrlMan::Lock(const RaceRecord& rec, bool place) {
  MBike* bike = Bike();
  if (!bike) return;
  if (place) {
    if (FixRouteControl* fc = bike->bikeController) {
      if (!rec.directions.empty()) fc->direction = rec.directions.front();
      // Road 1 is used when the driver has no predefined lines.
      const int road = driver_->predefinedLines.empty() ? 1 : driver_->predefinedLines.front();
      fc->ResetPosition(true, road, true);
    }
    driver_->EmptyStatData();
  }
  bike->LockSpeed();
}

// Returning true means "call again", also when the record or bike is missing for the moment. False
// ends the routine for good: in the guide, or once the finish has been reported.
bool ActivityCtrlMan::MatchStep(int64_t now) {
  auto rec = Record();
  MBike* bike = Bike();
  if (!rec || !bike) return true;
  // This branch also catches a rider who arrives late. Joining 10 s after the start gives a
  // difference of -10000, which is below the limit, so the first step locks and places the bike
  // and the next one, half a second later, releases it.
  if (status_ == kWaiting && startTimeStamp_ - now <= kLockAheadMs) {
    status_ = kLocked;
    if (now - startTimeStamp_ < 0 && !checkFinishBlankDeviceBeforeStart_) {
      checkFinishBlankDeviceBeforeStart_ = true;
      Run(hooks.checkBlankDevice);
    }
    Lock(*rec, !rec->reConnect);
    engine::Log::Info("[Race] held on the start road, start in ", startTimeStamp_ - now, " ms");
  } else if (status_ != kStarted && now - startTimeStamp_ >= 0) {
    status_ = kStarted;
    matchStart = true;
    releasedAtMs = now;
    Run(hooks.checkBlankDevice);
    if (!Hook(hooks.inObserverMode, false)) bike->UnlockSpeed();
    // A reconnecting rider keeps the statistics gathered so far and gets no new fit record.
    if (!rec->reConnect) {
      driver_->EmptyStatData();
      driver_->StartFitRecord();
    }
    engine::Log::Info("[Race] started at ", now);
  }
  if (status_ != kStarted) return true;
  if (Hook(hooks.isInGuide, false)) return false;
  // matchClose makes this fire once. Closing does not end the routine, so a rider still on the
  // road can reach the line afterwards and have the result reported.
  if (!matchClose && CloseAt(now)) {
    matchClose = true;
    if (Hook(hooks.isCheat, false))
      Run(hooks.showLimitNotice);
    else
      Run(hooks.openResultDetail);
  }
  if (CheckMatchComplete()) {
    matchComplete = true;
    FinishReport();
    return false;
  }
  return true;
}

// Unlike MatchStep, this keeps running after the finish, because a finished rider must still be
// there for the five-minute warning and the closing. matchComplete therefore guards the report
// against being sent at each later step.
bool ActivityCtrlMan::RoomMatchStep(int64_t now) {
  auto rec = Record();
  MBike* bike = Bike();
  if (!rec || !bike) return true;
  // Read again at each step, so a start time changed in the room is followed while the bike is
  // still held.
  startTimeStamp_ = rec->start_at * 1000;
  if (status_ == kWaiting && startTimeStamp_ - now <= kLockAheadMs) {
    status_ = kLocked;
    Lock(*rec, !rec->reConnect);
  } else if (status_ != kStarted && now - startTimeStamp_ >= 0) {
    status_ = kStarted;
    matchStart = true;
    if (Hook(hooks.isSelfParticipant, true)) bike->UnlockSpeed();
    if (!rec->reConnect) {
      driver_->EmptyStatData();
      driver_->StartFitRecord();
    }
  }
  if (status_ != kStarted) return true;
  if (Hook(hooks.isInGuide, false)) return false;
  if (!matchFiveMinClose && FiveMinutesAt(now)) {
    matchFiveMinClose = true;
    if (hooks.toast)
      hooks.toast(
          Tr("5 minutes before closing time, please save the data as soon as possible"));
  }
  if (!matchClose && CloseAt(now)) {
    matchClose = true;
    // A rider who finished keeps the ride whatever the distance; the others keep it above 500 m.
    if (matchComplete || bike->AccumulateDistance() > 500) {
      auto quit = [] { Run(hooks.forceQuit); };
      if (hooks.fetchRoomRanks)
        hooks.fetchRoomRanks(quit);
      else
        quit();
    } else {
      if (hooks.toast)
        hooks.toast(Tr("The race has closed; rides of 500 m or less are not kept"));
      Run(hooks.discardRideAndExit);
    }
  }
  if (!matchComplete && CheckMatchComplete()) {
    matchComplete = true;
    FinishReport();
  }
  return true;
}

// Has no finish or close: after the release only the coach search remains, and it runs as its own
// coroutine.
void ActivityCtrlMan::GroupStep(int64_t now) {
  auto rec = Record();
  MBike* bike = Bike();
  if (!rec || !bike) return;
  if (mode_ == MatchType::DateRidingWorkout) startTimeStamp_ = rec->start_at * 1000;
  const bool virtualCoach = mode_ == MatchType::DateRidingWorkout
                                ? Hook(hooks.roomIsVirtualCoach, false)
                                : ((events ? events : EventManager::Instance()) &&
                                   (events ? events : EventManager::Instance())->IsVirtualCoach());
  if (status_ == kWaiting && startTimeStamp_ - now <= kLockAheadMs) {
    status_ = kLocked;
    if (!rec->reConnect) {
      if (!virtualCoach) {
        Lock(*rec, true);
      } else {
        driver_->EmptyStatData();
      }
    }
    // Needed for the cases that skip Lock above, a reconnecting rider and a virtual coach: they
    // are held too, but not moved.
    bike->LockSpeed();
  } else if (status_ != kStarted && now - startTimeStamp_ >= 0) {
    status_ = kStarted;
    if (mode_ != MatchType::DateRidingWorkout || Hook(hooks.isSelfParticipant, true))
      bike->UnlockSpeed();
    if (!rec->reConnect) {
      if (FixRouteControl* fc = bike->bikeController) {
        fc->accumulateDistance = 0;
        fc->EmptyTime();
      }
      driver_->statsData.ClearElevation();
      driver_->EmptyStatData();
      driver_->StartFitRecord();
    }
    // The virtual coach rides alone; a music group workout always joins its coach.
    if ((mode_ == MatchType::MusicTeam || !virtualCoach) && rec->virtualCoachID != 0)
      driver_->StartCoroutine(FindPlayerWithID(rec->virtualCoachID));
  }
}

// The start comes from the music race rather than a clock. If it has already begun at the first
// step, the bike goes straight from kWaiting to kStarted without being locked.
void ActivityCtrlMan::MusicMatchStep() {
  MBike* bike = Bike();
  if (!bike) return;
  bool started = false;
  if (hooks.musicMatchStarted) started = hooks.musicMatchStarted();
  else if (MusicMatchManager* m = MusicMatchManager::Instance()) started = m->IsMusicMatchStart();
  if (!started && status_ == kWaiting) {
    status_ = kLocked;
    driver_->EmptyStatData();
    bike->LockSpeed();
  } else if (started && status_ != kStarted) {
    // The race counts from its start: distance, climb, statistics, timers and the record.
    status_ = kStarted;
    bike->UnlockSpeed();
    if (FixRouteControl* fc = bike->bikeController) {
      fc->accumulateDistance = 0;
      fc->EmptyTime();
    }
    driver_->statsData.ClearElevation();
    driver_->EmptyStatData();
    driver_->StartFitRecord();
    engine::Log::Info("[Music race] started");
  }
}

// Waits for the first nearby list, then up to 60 further seconds while the rider is the only one
// in it. An empty list ends the search; otherwise the first entry is followed.
engine::Task<void> ActivityCtrlMan::FindMusicTrainingLeader() {
  const int generation = generation_;
  // The first nearby list of the real-time server names the riders of the class.
  while (generation == generation_ && driver_ && !driver_->nearByDatas)
    co_await engine::WaitSeconds(1.0);
  if (generation != generation_ || !driver_) co_return;
  const uint32_t self = driver_->user.id;
  auto alone = [this, self] {
    const auto& list = driver_->nearByDatas->positions();
    return list.size() == 1 && list.Get(0).id() == self;
  };
  // Up to a minute for a second rider.
  for (int findCount = 0; findCount < 60 && alone(); ++findCount) {
    co_await engine::WaitSeconds(1.0);
    if (generation != generation_ || !driver_ || !driver_->nearByDatas) co_return;
  }
  if (driver_->nearByDatas->positions().empty()) co_return;
  const uint32_t leader = driver_->nearByDatas->positions().Get(0).id();
  engine::Log::Info("[Music class] following rider ", leader);
  co_await FindPlayerWithID(leader);
}

// The mode is copied at the start, so the whole search follows one set of rules. Music modes stop
// at the first sighting; group modes with a real coach also wait for the coach's real-time state,
// because the riding time is taken from it before the move.
engine::Task<void> ActivityCtrlMan::FindPlayerWithID(uint32_t id) {
  const int generation = generation_;
  const MatchType mode = mode_;
  const bool group = mode == MatchType::TeamWorkout || mode == MatchType::DateRidingWorkout;
  while (generation == generation_ && driver_) {
    co_await engine::WaitEndOfFrame{};
    if (generation != generation_ || !driver_) co_return;
    MBike* own = Bike();
    MBike* found = driver_->GetPlayerById(id);
    if (!found) {
      // Until the coach appears the own riding time follows the coach's recorded times.
      if (group && own) {
        const auto& times = driver_->statsData.CoachTimeList();
        own->SetPowerRidingTime(times.empty() ? 0.0f : static_cast<float>(times.back()));
      }
      continue;
    }
    if (mode == MatchType::MusicWorkout || mode == MatchType::MusicTeam) break;
    if (!group) continue;
    const bool virtualCoach =
        mode == MatchType::DateRidingWorkout
            ? Hook(hooks.roomIsVirtualCoach, false)
            : ((events ? events : EventManager::Instance()) &&
               (events ? events : EventManager::Instance())->IsVirtualCoach());
    if (virtualCoach) break;
    // The coach's own riding time, from its latest real-time state.
    if (!found->recentRidingInfo) continue;
    const auto t = found->recentRidingInfo->ridingtime();
    if (own) own->SetPowerRidingTime(static_cast<float>(t));
    driver_->lastRidingTime = static_cast<int>(t);
    break;
  }
  if (generation != generation_ || !driver_) co_return;
  // Set before the move begins, so it tells that the search has ended and not that the bike has
  // arrived.
  findTargetPlayer = true;
  MBike* target = driver_->GetPlayerById(id);
  if (!target) co_return;
  engine::Log::Info("[Group] joining rider ", id);
  co_await driver_->ChangePosToTargetPlayer(target);
  if (generation == generation_ && driver_ && group) startDistance = driver_->activityStartDistance;
}

// The grid offset is added because the bike starts behind the line. With a distance of 10000 m and
// an offset of 12 m, the finish comes at 10012 m ridden.
bool ActivityCtrlMan::CheckMatchComplete() const {
  auto rec = Record();
  MBike* bike = Bike();
  if (!rec || !bike) return false;
  return rec->distance + rec->overDistance - bike->AccumulateDistance() <= 0;
}

bool ActivityCtrlMan::CheckMatchClose() const { return CloseAt(Now()); }
bool ActivityCtrlMan::CheckFiveMinutesToClose() const { return FiveMinutesAt(Now()); }

// The comparison is strict. With a least time of 600 s the race is still open exactly 600000 ms
// after the start and closed one millisecond later.
bool ActivityCtrlMan::CloseAt(int64_t now) const {
  auto rec = Record();
  // A record without a least time (an open room) has no closing time.
  if (!rec || rec->leastTime <= 0) return false;
  return Ms(rec->leastTime) < now - rec->start_at * 1000;
}

// Inclusive, unlike the close: a least time of 600 s gives true from 300000 ms after the start.
// Below 300 s the limit is negative, so the warning is due at the first step after the release.
bool ActivityCtrlMan::FiveMinutesAt(int64_t now) const {
  auto rec = Record();
  if (!rec || rec->leastTime <= 0) return false;
  return Ms(rec->leastTime) - 300'000 <= now - rec->start_at * 1000;
}

// Reads the selected event directly, whatever the mode, and needs no bike. A least time of 3600 s
// gives true from 1800000 ms after the start.
bool ActivityCtrlMan::CheckMatchHalfClose() const {
  EventManager* em = events ? events : EventManager::Instance();
  if (!em || !em->selectedInfo || !em->selectedInfo->matchInfo) return false;
  const int64_t diff = Now() - em->selectedInfo->start_at * 1000;
  const int64_t half = Ms(em->selectedInfo->matchInfo->leastTime) / 2;
  engine::Log::Debug("time", em->selectedInfo->matchInfo->leastTime, " timeDiff", diff);
  return half <= diff;
}

// Solves d = v*t - a*t*t/2 for the time t since the line was crossed, d being the metres past it.
// Without acceleration this is d / v: 5 m at 10 m/s gives T - 500. Whenever no usable time comes
// out, T itself is returned.
int64_t ActivityCtrlMan::ScoreTimeOf(int64_t T, float r, float v, float a) {
  if (r > 0) return T;
  const double d = std::fabs(static_cast<double>(r));
  double t = 0;
  if (ApproxZero(a)) {
    if (ApproxZero(v)) return T;
    t = d / v;
  } else {
    const double disc = static_cast<double>(v) * v - 2.0 * a * d;
    // A negative value means that this speed and acceleration could not have covered d, so there
    // is no crossing to work back to.
    if (disc < 0) return T;
    const double q = std::sqrt(disc);
    const double t1 = (v + q) / a, t2 = (v - q) / a;
    // Picks the most recent crossing. For d = 9.5, v = 10, a = 1 the roots are 19 and 1, and 1 s
    // is taken. When braking, one root is negative: d = 11, v = 10, a = -2 gives -11 and 1, so the
    // larger is right.
    t = a > 0 ? std::min(t1, t2) : std::max(t1, t2);
  }
  // Written as a negation so that a NaN also falls back to T. It keeps the score time from ever
  // lying after T.
  if (!(t > 0)) return T;
  return T - static_cast<int64_t>(t * 1000);
}

// Uses the same remaining distance as CheckMatchComplete, so it is zero or negative once the
// finish is detected. Without a driver the answer is 0; without a bike or record it is the plain
// physics time stamp.
int64_t ActivityCtrlMan::GetScoreTime() const {
  MBike* bike = Bike();
  auto rec = Record();
  if (!driver_ || !bike || !rec) return driver_ ? driver_->bikeServerTimeStamp : 0;
  const float r = rec->distance + rec->overDistance - bike->AccumulateDistance();
  return ScoreTimeOf(driver_->bikeServerTimeStamp, r, bike->Speed(), bike->Acceleration());
}

void ActivityCtrlMan::FinishReport() {
  GameController* gc = GameController::manager;
  NetworkController* net = NetworkController::manager;
  std::string& pending = gc ? gc->MatchResult : pendingResult_;
  // The result text is built only when none is pending. It stays in place until succ clears it, so
  // a failed send still has the text for the retry.
  if (pending.empty()) {
    pending = hooks.generateMatchResult ? hooks.generateMatchResult()
              : net                     ? net->GenerateMatchCompeitionResult()
                                        : std::string();
    Run(hooks.saveMatchDataToLocal);
  }
  if (driver_ && Bike()) driver_->SwitchPlayerView(Bike());
  Run(hooks.storeManifest);
  const std::string result = mode_ == MatchType::Match ? pending : std::string();
  // The finish camera marks a race the rider re-entered after finishing it on the display.
  const bool reEntered = hooks.reEnterMatchFinished
                             ? hooks.reEnterMatchFinished()
                             : GameUIControl::instance && GameUIControl::instance->reEnterMatchFinished;
  const int showType = reEntered ? 0 : 1;
  engine::Log::Info("[Race] finished, score time ", GetScoreTime());
  Util::NoneParamFunction succ = [this] {
    (GameController::manager ? GameController::manager->MatchResult : pendingResult_).clear();
    Run(hooks.storeManifest);
    engine::Log::Info("callback");
  };
  // Hands succ on to the re-upload, so a later success clears the pending text just as a direct
  // one does. Both callbacks use this object, which must outlive the send.
  Util::NoneParamFunction fail = [succ] {
    if (hooks.failSendResult)
      hooks.failSendResult(succ);
    else if (NetworkController::manager)
      NetworkController::manager->FailSendResult(succ, false);
  };
  if (hooks.sendMatchResult)
    hooks.sendMatchResult(succ, fail, result, showType);
  else if (net)
    net->SendMatchResult(succ, fail, result, showType);
}

// Runs once instead of stepping, and leaves status_ and matchStart untouched. Observers return
// after the lock and so stay held. The generation is checked after both waits, because the ride
// may end during the loading or the ten seconds.
engine::Task<void> ActivityCtrlMan::CompetitionLock() {
  const int generation = generation_;
  if (!driver_) co_return;
  const float ridden = driver_->statsData.ridingTime;
  engine::Log::Info("ridingTime ", ridden);
  if (ridden >= 3) co_return;  // resumed after an interruption
  if (MBike* b = Bike()) b->LockSpeed();
  if (Hook(hooks.inObserverMode, false)) co_return;
  co_await engine::WaitUntil(
      [] { return !GameController::manager || GameController::manager->sceneLoaded; });
  if (generation != generation_ || !driver_) co_return;
  if (auto* gc = GameController::manager) gc->tinyMsgHub.Publish(PlayStartGameVideoMessage{});
  co_await engine::WaitSeconds(10.0);
  if (generation != generation_ || !driver_) co_return;
  if (MBike* b = Bike()) b->UnlockSpeed();
  Run(hooks.checkBlankDevice);
}

}  // namespace quorin
