/*
 * Decodes the stored stream of an unfinished ride once, feeding its samples, laps and positions
 * into RidingStatusData, and uses the rebuilt totals twice: in the entries that close the stream
 * and in the JSON summary that is queued. The decoder callbacks fill a local Reading and the
 * statistics, so everything after the decode depends on what they left there. The file is handled
 * in a fixed order: cut to its whole entries, reopened, closed, and only then named in a queue
 * entry. Errors leave through one failure path, while a ride below its distance limit is deleted
 * instead.
 */
#include "records/upload/RideConversion.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>

#include "engine/Log.h"
#include "records/QuorinSTDecoder.h"
#include "records/QuorinSTManager.h"
#include "records/upload/RecordRetransmissionMan.h"
#include "records/upload/UploadSupport.h"
#include "ride/samples/RidingStatusData.h"
#include "shell/GameController.h"
#include "shell/RideModeUtil.h"

namespace quorin {

namespace fs = std::filesystem;

namespace {

// RowMusicWorkout counts as rowing although its samples carry no stroke rate, so the conversion
// decides about the stroke rate separately.
bool IsRowingType(MatchType t) {
  return t == MatchType::FreeRow || t == MatchType::RowMusicWorkout || t == MatchType::RowerRoomMatch;
}

// What the handlers keep besides the statistics.
struct Reading {
  int64_t startMs = 0;
  // Milliseconds since startMs, taken from the latest instant message; 0 until one arrives.
  int64_t timeOffsetMs = 0;
  int32_t coachRidingTime = 0;
  // Below 0 means that no position has been read yet, so a ride starting at exactly 0 m still
  // counts as set.
  float startDistance = -1;
  // Set by a lap start and cleared by a lap end. If it is still true after the decode, a closing
  // lap entry has to be written.
  bool lapOpen = false;
  bool fileEnd = false;
  std::map<std::string, nlohmann::ordered_json> devices;  // by uuid, in the ride's own words
};

// The day in the device's time zone. The text needs 10 characters and a terminator, which the
// 16-byte buffer holds.
std::string LocalDate(int64_t ms) {
  std::time_t t = static_cast<std::time_t>(ms / 1000);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[16];
  std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
  return buf;
}

}  // namespace

float RideConversion::MinimumDistance(MatchType type) {
  switch (type) {
    case MatchType::FreeRow:
    case MatchType::RowMusicWorkout:
    case MatchType::RowerRoomMatch:
      return 100;
    default:
      return 500;
  }
}

RideConversion::Result RideConversion::ConvertFromSTMani(const Input& in) {
  Result res;
  const std::string entryKey = "N" + in.key;
  auto fail = [&](const std::string& error) {
    // The ride's files stay: a later check can try again, and nothing the rider rode is lost.
    engine::Log::Warning("[UPLOAD] unfinished ride not converted: " + error);
    // Runs on every failure, even before this run has written an entry, so that no partial one
    // stays for the next pass to send.
    RecordRetransmissionMan::RmOneRecordRetransmission(entryKey);
    res.outcome = Outcome::Failed;
    res.error = error;
    return res;
  };
  // Checked before anything else, because the steps below may cut or delete this file.
  if (!QuorinSTManager::IsInside(in.stFilepath, UploadSupport::RecordFolder()))
    return fail("stream file outside the record folder: " + in.stFilepath);
  std::vector<uint8_t> bytes;
  {
    // The inner block closes this handle before the file is removed, resized or reopened below.
    std::ifstream f(in.stFilepath, std::ios::binary);
    if (!f) return fail("cannot read " + in.stFilepath);
    bytes.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }

  // The ride's statistics are rebuilt sample by sample, as the ride itself kept them.
  Reading t;
  RidingStatusData stats;
  stats.ctx.matchType = in.type;
  stats.ctx.connectMode = in.cMode;
  if (auto* gc = GameController::manager) stats.ctx.user = gc->userInfo;
  // Values given for the ride win over the current rider's, and 0 keeps the latter. The height
  // loses its fraction: 175.5 becomes 175.
  if (in.FTP > 0) stats.ctx.user.FTP = in.FTP;
  if (in.weight > 0) stats.ctx.user.weight = in.weight;
  if (in.height > 0) stats.ctx.user.height = static_cast<int32_t>(in.height);
  stats.EmptyData();
  const bool rowing = IsRowingType(in.type);
  const bool strokeRate = in.type == MatchType::FreeRow || in.type == MatchType::RowerRoomMatch;
  auto h = QuorinSTDecoder::Handlers::IgnoreAll();
  h.hFunc = [&](const st::Header& m) {
    t.startMs = static_cast<int64_t>(m.timestamp()) * 1000;
    return false;
  };
  h.eFunc = [&](const st::ActEnd&) {
    t.fileEnd = true;
    return true;
  };
  h.rFunc = [&](const st::Record& m) {
    float cadence = static_cast<float>(m.cadence());
    // Stored integers are scaled back: speed 5000 is 5 m/s, distance 45000 is 450 m, altitude 2550
    // is 2550 / 5 - 500 = 10 m. The time uses the offset of the last instant message, so an
    // instant has to precede the sample it belongs to.
    stats.AddOne(static_cast<float>(m.power()), m.speed() / 1000.f, cadence, static_cast<float>(m.heart()),
                 m.distance() / 100.f, m.altitude() / 5.f - 500.f, t.startMs + t.timeOffsetMs, false,
                 t.coachRidingTime, strokeRate ? cadence : 0);
    return false;
  };
  h.iFunc = [&](const st::QuorinInstant& m) {
    t.timeOffsetMs = m.msecoffset();
    t.coachRidingTime = static_cast<int32_t>(m.coachridingtime());
    if (t.startDistance < 0) t.startDistance = m.positiondistance() / 100.f;
    if (hooks.position) hooks.position(m.routeid(), m.direction(), m.positiondistance() / 100.f);
    return false;
  };
  h.start = [&](const st::LapStart& m) {
    // Lap times are offsets from the ride's start, stored in seconds and passed on in
    // milliseconds.
    stats.StartLap(static_cast<int64_t>(m.timestampoffset()) * 1000);
    t.lapOpen = true;
    return false;
  };
  h.end = [&](const st::LapEnd& m) {
    // A lap that was closed during the ride hands over the totals of its own entry, scaled back to
    // metres, seconds and m/s.
    stats.RestoreEndLap(static_cast<int64_t>(m.timestampoffset()) * 1000, m.totaldistance() / 100.f,
                        static_cast<float>(m.totalascent()), m.totaltime() / 1000.f, static_cast<float>(m.totaldescent()),
                        static_cast<float>(m.totalcalories()), static_cast<float>(m.maxcadence()),
                        static_cast<float>(m.maxheart()), static_cast<float>(m.maxpower()), m.maxspeed() / 1000.f);
    t.lapOpen = false;
    return false;
  };
  h.dFunc = [&](const st::DeviceEvent& d) {
    // The devices of the ride are the ones its stream names, whatever is connected today.
    if (d.disconnect()) return false;
    // Keyed by uuid: a later event of the same device replaces the earlier one, so bleInfo lists
    // it once. The map also puts that list in uuid order, not in order of connection.
    nlohmann::ordered_json o;
    o["type"] = d.type();
    o["manufacturerID"] = d.manufactureid();
    o["modelNo"] = d.modelnumber();
    o["SN"] = d.sn();
    o["name"] = d.name();
    o["deviceNum"] = d.devicenumber();
    o["transmissionType"] = d.transmissiontype();
    o["manufacturer_name_string"] = d.manufactuner_name_string();
    o["model_number_string"] = d.model_number_string();
    o["C_Info"] = d.c_info();
    t.devices[d.uuid()] = o;
    return false;
  };
  // Has to run before the decode, which calls the position hook. A ride that then fails or is too
  // short never reaches complete, so a begin may stay without one.
  if (hooks.begin) hooks.begin(in);
  auto decoded = QuorinSTDecoder::DecodeBytes(bytes.data(), bytes.size(), h);
  // A decode error alone is not fatal: the whole entries before a torn tail are still used. Only a
  // stream of which nothing was consumed is given up here.
  if (!decoded.ok() && decoded.consumed == 0) return fail("stream unreadable: " + decoded.error);
  // All times are counted from startMs, so a header with timestamp 0 is refused like a missing
  // one.
  if (t.startMs == 0) return fail("stream has no header");

  const float distance = stats.AccumulateDistance();
  // Strictly less, so exactly 500 m, or 100 m of rowing, is kept. Only the stream file is deleted
  // here, and a failed removal is ignored.
  if (distance < MinimumDistance(in.type)) {
    std::error_code ec;
    fs::remove(in.stFilepath, ec);
    res.outcome = Outcome::TooShort;
    return res;
  }

  // Cut a torn last entry (and an old activity end: one is written below), then close the
  // stream with the ride's statistics.
  std::error_code ec;
  // The cut comes before the encoder is reopened, so that the closing entries follow directly on
  // the last whole entry.
  fs::resize_file(in.stFilepath, static_cast<uintmax_t>(decoded.consumed), ec);
  if (ec) return fail("cannot cut the stream: " + ec.message());
  QuorinSTManager stMan;
  std::string err;
  if (!stMan.ReCreateEncoder(in.stFilepath, t.startMs, in.nowMs, in.cMode, &err) || !stMan.encoder)
    return fail("cannot reopen the stream: " + err);
  // Read before the open lap is ended, so the activity end and the summary share one value.
  const float ridingTime = stats.ridingTime;
  if (t.lapOpen) {
    // The open lap ends now, with its own values.
    stats.EndLap(in.nowMs - t.startMs);
    // EndLap above takes an offset from the ride's start; this writer takes the clock time itself.
    stMan.encoder->WriteLapEnd(stats.totalElevation, stats.LapDrop(), stats.LapTotalTime(),
                               stats.LapAccumulateDistance(), stats.LapRidingTime(), stats.LapCalerie(),
                               stats.LapMaxPower(), stats.LapMaxSpeed(), stats.LapMaxCadence(), stats.LapMaxHeartRate(),
                               stats.AvgPower(true), stats.AvgCadence(true), stats.AvgHeartRate(true), in.nowMs);
  }
  // A stream cut before its old activity end gets its one activity end here.
  stMan.encoder->WriteActEnd(stats.totalElevation, distance, ridingTime, stats.calorie, stats.maxPower,
                             stats.maxSpeed, stats.maxCadence, stats.maxHeart, stats.AvgPower(false),
                             stats.AvgSpeed(false), stats.AvgCadence(false), stats.AvgHeartRate(false), in.nowMs, 0);
  // The stream must be complete before the queue entry names it, since the next pass may send it.
  if (!stMan.EndEncoding()) return fail("cannot end the stream");

  float np = stats.NP, IF = -1, TSS = -1;
  float ftp = stats.ctx.user.FTP;
  // With NP 200, FTP 250 and 3600 s, IF is 0.8 and TSS is 0.8 * (3600 * 200) / (250 * 36) = 64.
  // Without an FTP both stay -1, which also avoids dividing by zero.
  if (ftp > 0) {
    IF = np / ftp;
    TSS = IF * (ridingTime * np) / (ftp * 36.f);
  }
  auto f = [](float v) { return static_cast<double>(v); };
  nlohmann::ordered_json j;
  j["NP"] = f(np);
  j["TSS"] = f(TSS);
  j["IF"] = f(IF);
  j["name"] = in.name;
  j["date"] = LocalDate(t.startMs);
  // Moves the start onto the server's clock; the date above stays on the local one.
  int64_t start = t.startMs + in.serverMinusLocalMs;
  j["startRidingTime"] = start;
  if (rowing) {
    j["startRowingTime"] = start;
    j["totalStroke"] = f(stats.GetStrokeCount());
    // The stroke rate is kept only where the samples carry it (a class keeps none).
    j["avgStroke"] = f(strokeRate ? stats.AvgStrokeRate() : 0.f);
    j["maxSpeed"] = f(stats.maxSpeed);
  }
  j["time"] = f(ridingTime);
  j["elevation"] = f(stats.totalElevation);
  j["cal"] = f(stats.calorie);
  j["fitUrl"] = fs::path(in.stFilepath).filename().string();
  j["maxPower"] = f(stats.maxPower);
  j["FTP"] = f(ftp);
  j["weight"] = f(stats.ctx.user.weight);
  j["height"] = static_cast<int64_t>(stats.ctx.user.height);
  j["FTHR"] = 0;
  j["MHR"] = 0;
  j["avgPower5sec"] = f(stats.GetAvgPowerByType(AvgPowerType::Sec5));
  j["avgPower1min"] = f(stats.GetAvgPowerByType(AvgPowerType::Min1));
  j["avgPower5min"] = f(stats.GetAvgPowerByType(AvgPowerType::Min5));
  j["avgPower20min"] = f(stats.GetAvgPowerByType(AvgPowerType::Min20));
  PowerPhase ph = stats.GetAvgPowerPhase();
  j["avgRightStartAngle"] = ph.rightStartAngle;
  j["avgRightEndAngle"] = ph.rightEndAngle;
  j["avgRightStartPeakAngle"] = ph.rightStartPeakAngle;
  j["avgRightEndPeakAngle"] = ph.rightEndPeakAngle;
  j["avgLeftStartAngle"] = ph.leftStartAngle;
  j["avgLeftEndAngle"] = ph.leftEndAngle;
  j["avgLeftStartPeakAngle"] = ph.leftStartPeakAngle;
  j["avgLeftEndPeakAngle"] = ph.leftEndPeakAngle;
  j["totalDistance"] = f(distance);
  j["startDistance"] = t.startDistance > 0 ? t.startDistance : 0.f;
  j["avgPower"] = f(stats.AvgPower(false));
  j["avgHeart"] = f(stats.AvgHeartRate(false));
  // A mode member never replaces one set above, such as "name". The ones assigned after this loop
  // ("map", "type", "bleInfo") do replace a mode member of the same name.
  for (auto& [k, v] : in.modeIds.items())
    if (!j.contains(k)) j[k] = v;
  j["map"] = in.map;
  // A gameType of 0 means none was given; it is then derived from the match type and from whether
  // a spinning bike was used.
  j["type"] = in.gameType != 0 ? in.gameType : Util::GetGameType(in.cMode == ConnectMode::SpinningBike, in.type);
  j["bleInfo"] = nlohmann::ordered_json::array();
  for (auto& [uuid, o] : t.devices) j["bleInfo"].push_back(o);
  // Called before the dump, so that the members it adds reach the queued text.
  if (hooks.complete) hooks.complete(in, j);
  res.summary = j.dump();
  engine::Log::Info(entryKey + " " + res.summary);
  if (!RecordRetransmissionMan::AddOneRecordToRetransmission(in.type, entryKey, res.summary, in.stFilepath,
                                                             in.resultString))
    return fail("cannot write the queue entry");
  res.outcome = Outcome::Queued;
  return res;
}

}  // namespace quorin
