// The ride start of QuorinSTManager: a new recording, or the in-ride restore of a saved ride.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/text/Texts.h"
#include "engine/Log.h"
#include "records/QuorinSTDecoder.h"
#include "records/QuorinSTManager.h"
#include "shell/GameController.h"
#include "shell/I18N.h"
#include "shell/RideModeUtil.h"

namespace quorin {

namespace fs = std::filesystem;

namespace {

constexpr const char* kCreateFailedText =
    "Failed to create FIT record file, please make sure the application has file storage perimission";
constexpr const char* kRestoreFailedText =
    "The unfinished ride could not be restored. It is kept, and you can try again or upload it from the home page.";


const char* PrefixOf(ConnectMode m) { return m == ConnectMode::Rower ? "ROWER_" : "MATCH_"; }

}  // namespace

RestoredRide QuorinSTManager::TryToRestoreRecordInGame(int64_t current_time_stamp, const RideRestoreContext& ctx) {
  RestoredRide out;
  if (!restoreLastUnfinish) {
    skipTrainingMarked = false;
    if (!Init(CurrentUserId(), current_time_stamp)) {
      out.outcome = RestoredRide::Outcome::NoRecord;
      out.error = "record file not created";
      TellRider("Tips", Tr(kCreateFailedText), true);
      return out;
    }
    encoder->projection = ctx.projection;
    encoder->WriteActStart(current_time_stamp, Util::GetActStartSymbol(ctx.matchType));
    if (ctx.matchType == MatchType::FreeRide) encoder->WriteFreeRideStart(current_time_stamp, ctx.freeRideLid);
    out.outcome = RestoredRide::Outcome::NewRecording;
    return out;
  }
  restoreLastUnfinish = false;
  RestoreInto(out, current_time_stamp, ctx);
  if (out.outcome == RestoredRide::Outcome::RestoreFailed) {
    // The saved ride stays where it is (file and manifest), so nothing of it is lost.
    engine::Log::Warning("[RECORD] restore of ", lastFilePath, " failed: ", out.error);
    encoder.reset();
    ReleaseFile();
    duringRecording = false;
    TellRider("Tips", Tr(kRestoreFailedText), false);
  }
  return out;
}

void QuorinSTManager::RestoreInto(RestoredRide& out, int64_t now, const RideRestoreContext& ctx) {
  auto fail = [&](const std::string& why) {
    out.outcome = RestoredRide::Outcome::RestoreFailed;
    out.error = why;
  };
  const std::string path = lastFilePath;
  out.manifest = savedManifest;
  // Checked before the file is touched: a file of the other machine is never cut.
  {
    std::string name = path;
    if (!baseDir.empty())
      for (size_t at; (at = name.find(baseDir)) != std::string::npos;) name.erase(at, baseDir.size());
    if (name.find(PrefixOf(ctx.connectMode)) == std::string::npos) {
      fail("record file " + path + " is not a " + PrefixOf(ctx.connectMode) + " file");
      return;
    }
  }
  // Only a stream file of the rider's own record folder is ever cut and continued.
  if (!IsInside(path, GetFileFullName(recordFolder))) {
    fail("record file " + path + " is outside the record folder");
    return;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    fail("cannot open " + path);
    return;
  }

  int64_t startTimemSec = 0;
  bool shouldCountRacingTime = false;
  int32_t raceStart = 0, timeOffset = 0, coachRidingTime = 0, racingTime = 0;
  float power = 0;
  uint32_t routeId = ctx.routeId;
  bool coordDir = ctx.direction;
  float coordDis = ctx.roadDistance;
  bool rower = false;
  int64_t strokeRateSum = 0;  // strokes per minute, one a second
  // The earliest offset from the file's start (ms) the ride may go on at: past every entry
  // read, and in a later second than the last sample.
  int64_t goOnFromMs = 0;
  auto seen = [&goOnFromMs](int64_t offsetMs) { goOnFromMs = std::max(goOnFromMs, offsetMs); };

  QuorinSTDecoder::Handlers h;
  h.hFunc = [&](const st::Header& m) {
    startTimemSec = static_cast<int64_t>(m.timestamp()) * 1000;
    rower = m.sport() == 3;
    return false;
  };
  h.sFunc = [&](const st::ActStart& m) {
    seen(static_cast<int64_t>(m.timestampoffset()) * 1000);
    out.hasActStart = true;
    return false;
  };
  h.eFunc = [](const st::ActEnd&) { return true; };
  h.dFunc = [](const st::DeviceEvent&) { return false; };
  h.tFunc = [&](const st::ResetTimeStamp& m) {
    if (startTimemSec > 0) seen(static_cast<int64_t>(m.timestamp()) - startTimemSec);
    return false;
  };
  h.csFunc = [&](const st::ChallengeStart& m) {
    seen(static_cast<int32_t>(m.msecoffset()));
    out.hasChallengeStart = true;
    shouldCountRacingTime = false;
    return false;
  };
  h.ceFunc = [&](const st::ChallengeEnd& m) {
    seen(static_cast<int32_t>(m.msecoffset()));
    out.challengeEnd = true;
    return false;
  };
  h.iFunc = [&](const st::QuorinInstant& m) {
    timeOffset = m.msecoffset();
    seen(timeOffset);
    routeId = m.routeid();
    coordDir = m.direction();
    coordDis = m.positiondistance() / 100.0f;
    coachRidingTime = m.coachridingtime();
    out.energy.push_back({m.electricenergy(), m.electricenergystatus(), power});
    out.positions.push_back({timeOffset, routeId, coordDir, coordDis});
    return false;
  };
  h.start = [&](const st::LapStart& m) {
    RestoredLap lap;
    lap.startMs = static_cast<int64_t>(m.timestampoffset()) * 1000;
    seen(lap.startMs);
    out.laps.push_back(lap);
    return false;
  };
  h.end = [&](const st::LapEnd& m) {
    if (out.laps.empty() || out.laps.back().closed) out.laps.push_back({});
    RestoredLap& lap = out.laps.back();
    lap.closed = true;
    lap.endMs = static_cast<int64_t>(m.timestampoffset()) * 1000;
    seen(lap.endMs);
    lap.distance = m.totaldistance() / 100.0f;
    lap.elevationGain = static_cast<float>(m.totalascent());
    lap.ridingTime = m.totaltime() / 1000.0f;
    lap.drop = static_cast<float>(m.totaldescent());
    lap.calories = static_cast<float>(m.totalcalories());
    lap.maxCadence = static_cast<float>(m.maxcadence());
    lap.maxHeart = static_cast<float>(m.maxheart());
    lap.maxPower = static_cast<float>(m.maxpower());
    lap.maxSpeed = m.maxspeed() / 1000.0f;
    return false;
  };
  h.rFunc = [&](const st::Record& m) {
    seen((static_cast<int64_t>(m.timestampoffset()) + 1) * 1000);
    if (m.speed() > 0 && !shouldCountRacingTime) {
      shouldCountRacingTime = true;
      raceStart = timeOffset;
    }
    RestoredSample s;
    s.power = static_cast<float>(m.power());
    s.speed = m.speed() / 1000.0f;
    s.cadence = static_cast<float>(m.cadence());
    s.heart = static_cast<float>(m.heart());
    s.distance = m.distance() / 100.0f;
    s.elevation = m.altitude() / 5.0f - 500.0f;
    s.timeMs = startTimemSec + timeOffset;
    s.coachRidingTime = coachRidingTime;
    if (rower) {
      // On a rower the record's cadence is the stroke rate; the count follows from it.
      s.strokeRate = s.cadence;
      strokeRateSum += m.cadence() > 0 ? m.cadence() : 0;
      s.strokeCount = static_cast<uint32_t>(strokeRateSum / 60);
    }
    if (m.has_balance()) {
      s.leftRightBalance = m.balance().lef_right_balance();
      s.leftTorqueEffectiveness = m.balance().left_torque_effectiveness();
      s.rightTorqueEffectiveness = m.balance().right_torque_effectiveness();
      s.leftPedalSmoothness = m.balance().left_pedal_smoothness();
      s.rightPedalSmoothness = m.balance().right_pedal_smoothness();
    }
    if (s.speed > 0) out.ridingTime += 1;
    out.samples.push_back(s);
    if (shouldCountRacingTime) racingTime = timeOffset - raceStart;
    power = static_cast<float>(m.power());
    return false;
  };

  auto res = QuorinSTDecoder(in, h).Decode();
  in.close();
  if (!res.ok()) {
    fail(res.error);
    return;
  }
  std::error_code ec;
  fs::resize_file(path, static_cast<uintmax_t>(res.consumed), ec);
  if (ec) {
    fail("cannot cut " + path + ": " + ec.message());
    return;
  }

  // A clock that stands before the saved ride's last second (set back, or a ride clock that ran
  // ahead of the machine's in the run before) would stamp the rest of the ride before what is
  // in the file. The ride then goes on from its last second: the file keeps its own clock, `now`
  // stands for that second, and everything handed back to the ride is on the ride's clock.
  const int64_t behind = std::max<int64_t>(0, startTimemSec + goOnFromMs - now);
  const int64_t base = startTimemSec - behind;  // the file's start on the ride's clock
  if (behind > 0) {
    engine::Log::Warning("[RECORD] the clock stands ", behind, " ms before the end of ", path,
                         "; the ride goes on from its last second");
    for (RestoredSample& s : out.samples) s.timeMs -= behind;
  }

  // Racing clock: the wall time since the first movement, the time away included.
  int32_t wall = static_cast<int32_t>(static_cast<uint32_t>(now - base)) - raceStart;
  racingTime = std::max(wall, racingTime);
  out.racingTimeMs = racingTime;
  out.fileStartMs = base;
  lastRacingTime = out.lastRacingTime = racingTime / 1000.0f;
  out.modeResult = lastRoadChallengeResult;
  auto* gc = GameController::manager;
  if (out.challengeEnd) {
    out.continueAsRelax = true;
    if (gc) {
      gc->SetCurMatchTypeDirectly(MatchType::Relax);
      gc->FreeRideResult = lastRoadChallengeResult;
    }
  } else if (racingTime > 0) {
    out.startRacingClock = true;
  }
  if (gc && (ctx.matchType == MatchType::Match || ctx.matchType == MatchType::DateRidingMatch))
    gc->MatchResult = lastRoadChallengeResult;

  std::string err;
  // The resume stamp is on the file's clock (an empty file has none to keep: nothing is behind).
  if (!ReCreateEncoder(path, base, now + behind, ctx.connectMode, &err)) {
    fail(err);
    return;
  }
  skipTrainingMarked = savedManifest.skipTraining;
  encoder->projection = ctx.projection;

  // Totals of what was read back.
  if (!out.samples.empty()) {
    out.accumulatedDistance = out.samples.back().distance;
    out.latestElevation = out.samples.back().elevation;
    out.lastCoachRidingTime = out.samples.back().coachRidingTime;
  }
  out.totalStrokes = static_cast<uint32_t>(strokeRateSum / 60);

  // Fill the time the app was away.
  if (out.samples.empty()) {
    out.samples.push_back(RestoredSample{});
  } else {
    int64_t last = out.samples.back().timeMs;
    if (now - last > 3000) {
      for (int64_t t : {last + 1000, now - 1000}) {
        RestoredSample q;
        q.timeMs = t;
        q.distance = out.accumulatedDistance;
        q.elevation = out.latestElevation;
        q.keyPoint = true;
        q.coachRidingTime = coachRidingTime;
        q.strokeCount = out.totalStrokes;
        out.samples.push_back(q);
        encoder->WriteQuorinInstantMsg(t, routeId, coordDir, coordDis, coachRidingTime, 0, ElectricEnergyStatus::NUll);
        encoder->WriteRecord(0, 0, 0, 0, out.accumulatedDistance, out.latestElevation, ctx.slope, t, ctx.targetPosX,
                             ctx.targetPosZ, nullptr, nullptr);
      }
    }
  }
  out.routeId = routeId;
  out.direction = coordDir;
  out.roadDistance = coordDis;

  if (!out.hasActStart) {
    encoder->WriteActStart(now, Util::GetActStartSymbol(ctx.matchType));
    if (ctx.matchType == MatchType::FreeRide && !out.hasChallengeStart && !out.challengeEnd)
      encoder->WriteFreeRideStart(now, ctx.freeRideLid);
  }
  out.outcome = RestoredRide::Outcome::Restored;
  engine::Log::Info("[RECORD] restored ", out.samples.size(), " samples from ", path);
}

}  // namespace quorin
