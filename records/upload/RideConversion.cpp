#include "records/upload/RideConversion.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>

#include "engine/Log.h"
#include "records/QuorinSTDecoder.h"
#include "records/QuorinSTManager.h"
#include "records/upload/RecordRetransmissionMan.h"
#include "records/upload/UploadSupport.h"

namespace quorin {

namespace fs = std::filesystem;

namespace {

bool IsRowingType(MatchType t) {
  return t == MatchType::FreeRow || t == MatchType::RowMusicWorkout || t == MatchType::RowerRoomMatch;
}

// The totals rebuilt from the stream's samples (one a second).
struct Totals {
  int64_t startMs = 0;
  int samples = 0;
  double distance = 0, elevation = 0, lastAlt = NAN, powerSum = 0, heartSum = 0, cadenceSum = 0, speedSum = 0;
  float maxPower = 0, maxSpeed = 0, maxCadence = 0, maxHeart = 0;
  int64_t timeOffsetMs = 0;
  float startDistance = -1;
  bool lapOpen = false;
  int64_t lapStartMs = 0;
  double lapStartDistance = 0;
  bool fileEnd = false;
  std::vector<float> powers;
  std::map<std::string, nlohmann::ordered_json> devices;  // by uuid, in the ride's own words
  float Avg(double sum) const { return samples ? static_cast<float>(sum / samples) : 0.f; }
  float NP() const {
    if (powers.size() < 30) return Avg(powerSum);
    double acc = 0, win = 0;
    size_t n = 0;
    for (size_t i = 0; i < powers.size(); ++i) {
      win += powers[i];
      if (i >= 30) win -= powers[i - 30];
      if (i >= 29) {
        acc += std::pow(win / 30.0, 4);
        ++n;
      }
    }
    return static_cast<float>(std::pow(acc / static_cast<double>(n), 0.25));
  }
  float Best(size_t window) const {
    if (powers.size() < window) return -1;
    double win = 0, best = 0;
    for (size_t i = 0; i < powers.size(); ++i) {
      win += powers[i];
      if (i >= window) win -= powers[i - window];
      if (i + 1 >= window) best = std::max(best, win / static_cast<double>(window));
    }
    return static_cast<float>(best);
  }
};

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
    RecordRetransmissionMan::RmOneRecordRetransmission(entryKey);
    res.outcome = Outcome::Failed;
    res.error = error;
    return res;
  };
  if (!QuorinSTManager::IsInside(in.stFilepath, UploadSupport::RecordFolder()))
    return fail("stream file outside the record folder: " + in.stFilepath);
  std::vector<uint8_t> bytes;
  {
    std::ifstream f(in.stFilepath, std::ios::binary);
    if (!f) return fail("cannot read " + in.stFilepath);
    bytes.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }

  Totals t;
  const bool rowing = IsRowingType(in.type);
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
    float power = static_cast<float>(m.power()), speed = m.speed() / 1000.f, cadence = static_cast<float>(m.cadence()),
          heart = static_cast<float>(m.heart());
    t.distance = m.distance() / 100.0;
    double alt = m.altitude() / 5.0 - 500.0;
    if (m.has_altitude()) {
      if (!std::isnan(t.lastAlt) && alt > t.lastAlt) t.elevation += alt - t.lastAlt;
      t.lastAlt = alt;
    }
    t.samples++;
    t.powers.push_back(power);
    t.powerSum += power;
    t.heartSum += heart;
    t.cadenceSum += cadence;
    t.speedSum += speed;
    t.maxPower = std::max(t.maxPower, power);
    t.maxSpeed = std::max(t.maxSpeed, speed);
    t.maxCadence = std::max(t.maxCadence, cadence);
    t.maxHeart = std::max(t.maxHeart, heart);
    return false;
  };
  h.iFunc = [&](const st::QuorinInstant& m) {
    t.timeOffsetMs = m.msecoffset();
    if (t.startDistance < 0) t.startDistance = m.positiondistance() / 100.f;
    return false;
  };
  h.start = [&](const st::LapStart& m) {
    t.lapOpen = true;
    t.lapStartMs = static_cast<int64_t>(m.timestampoffset()) * 1000;
    t.lapStartDistance = t.distance;
    return false;
  };
  h.end = [&](const st::LapEnd&) {
    t.lapOpen = false;
    return false;
  };
  h.dFunc = [&](const st::DeviceEvent& d) {
    // The devices of the ride are the ones its stream names, whatever is connected today.
    if (d.disconnect()) return false;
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
  auto decoded = QuorinSTDecoder::DecodeBytes(bytes.data(), bytes.size(), h);
  if (!decoded.ok() && decoded.consumed == 0) return fail("stream unreadable: " + decoded.error);
  if (t.startMs == 0) return fail("stream has no header");

  if (t.distance < MinimumDistance(in.type)) {
    std::error_code ec;
    fs::remove(in.stFilepath, ec);
    res.outcome = Outcome::TooShort;
    return res;
  }

  // Cut a torn last entry (and an old activity end: one is written below), then close the
  // stream with the ride's own totals.
  std::error_code ec;
  fs::resize_file(in.stFilepath, static_cast<uintmax_t>(decoded.consumed), ec);
  if (ec) return fail("cannot cut the stream: " + ec.message());
  QuorinSTManager stMan;
  std::string err;
  if (!stMan.ReCreateEncoder(in.stFilepath, t.startMs, in.nowMs, in.cMode, &err) || !stMan.encoder)
    return fail("cannot reopen the stream: " + err);
  const float ridingTime = static_cast<float>(t.samples);
  const float cal = static_cast<float>(t.powerSum / 1000.0);  // kJ of work, about kcal burnt
  if (t.lapOpen)
    stMan.encoder->WriteLapEnd(static_cast<float>(t.elevation), 0, in.nowMs - (t.startMs + t.lapStartMs),
                               static_cast<float>(t.distance - t.lapStartDistance), ridingTime, cal, t.maxPower,
                               t.maxSpeed, t.maxCadence, t.maxHeart, t.Avg(t.powerSum), t.Avg(t.cadenceSum),
                               t.Avg(t.heartSum), in.nowMs);
  stMan.encoder->WriteActEnd(static_cast<float>(t.elevation), static_cast<float>(t.distance), ridingTime, cal,
                             t.maxPower, t.maxSpeed, t.maxCadence, t.maxHeart, t.Avg(t.powerSum), t.Avg(t.speedSum),
                             t.Avg(t.cadenceSum), t.Avg(t.heartSum), in.nowMs, 0);
  if (!stMan.EndEncoding()) return fail("cannot end the stream");

  float np = t.NP(), IF = -1, TSS = -1;
  if (in.FTP > 0) {
    IF = np / in.FTP;
    TSS = IF * (ridingTime * np) / (in.FTP * 36.f);
  }
  auto f = [](float v) { return static_cast<double>(v); };
  nlohmann::ordered_json j;
  j["NP"] = f(np);
  j["TSS"] = f(TSS);
  j["IF"] = f(IF);
  j["name"] = in.name;
  j["date"] = LocalDate(t.startMs);
  int64_t start = t.startMs + in.serverMinusLocalMs;
  j["startRidingTime"] = start;
  if (rowing) {
    j["startRowingTime"] = start;
    j["totalStroke"] = 0;
    j["avgStroke"] = f(t.Avg(t.cadenceSum));
    j["maxSpeed"] = f(t.maxSpeed);
  }
  j["time"] = f(ridingTime);
  j["elevation"] = t.elevation;
  j["cal"] = f(cal);
  j["fitUrl"] = fs::path(in.stFilepath).filename().string();
  j["maxPower"] = f(t.maxPower);
  j["FTP"] = f(in.FTP);
  j["weight"] = f(in.weight);
  j["height"] = static_cast<int64_t>(in.height);
  j["FTHR"] = 0;
  j["MHR"] = 0;
  j["avgPower5sec"] = f(t.Best(5));
  j["avgPower1min"] = f(t.Best(60));
  j["avgPower5min"] = f(t.Best(300));
  j["avgPower20min"] = f(t.Best(1200));
  j["totalDistance"] = t.distance;
  j["startDistance"] = t.startDistance > 0 ? t.startDistance : 0.f;
  j["avgPower"] = f(t.Avg(t.powerSum));
  j["avgHeart"] = f(t.Avg(t.heartSum));
  for (auto& [k, v] : in.modeIds.items())
    if (!j.contains(k)) j[k] = v;
  j["map"] = in.map;
  j["type"] = in.gameType;
  j["bleInfo"] = nlohmann::ordered_json::array();
  for (auto& [uuid, o] : t.devices) j["bleInfo"].push_back(o);
  res.summary = j.dump();
  engine::Log::Info(entryKey + " " + res.summary);
  if (!RecordRetransmissionMan::AddOneRecordToRetransmission(in.type, entryKey, res.summary, in.stFilepath,
                                                             in.resultString))
    return fail("cannot write the queue entry");
  res.outcome = Outcome::Queued;
  return res;
}

}  // namespace quorin
