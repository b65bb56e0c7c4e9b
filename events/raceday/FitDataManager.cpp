/*
 * Turns recorded (time, distance) samples into two stored forms per rider: the raw curve as
 * received, and a table whose index is the metre reached. Parsing stores the curve, then filters
 * it, fills the lead-in back to metre 0 and interpolates segment by segment. The raw curve answers
 * the metre gap and the end-of-ride test, the table answers the gap in seconds. A rider can have a
 * curve and still no table, so the queries check their own source.
 */
#include "events/raceday/FitDataManager.h"

#include <algorithm>
#include <cmath>

namespace quorin {

namespace {

bool Approximately(float a, float b) {
  return std::fabs(b - a) <
         std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 8 * 1.401298464e-45f);
}

// Absolute tolerance, unlike the one above: 5e-7 m counts as zero here but not there.
bool IsZero(float d) { return std::fabs(d) < 1e-6f; }

}  // namespace

// True means reject. Both distance and time must rise, since later steps divide by the distance
// and a pace needs time to pass.
bool FitDataManager::ValidateAndProcess(float deltaD, float deltaT) {
  return Approximately(deltaD, 0) || deltaD < 0 || Approximately(deltaT, 0) || deltaT < 0;
}

std::string FitDataManager::ParseCompetitionHistoryData(uint32_t uid, const nlohmann::json& data) {
  if (!data.is_object() || !data.contains("records") || !data["records"].is_array())
    return "records: not an array";
  // Samples collect in a local curve, so an error halfway leaves both maps as they were. An empty
  // array is no error: it stores an empty curve, and the gap queries then return -1.
  Curve curve;
  curve.reserve(data["records"].size());
  for (const auto& r : data["records"]) {
    if (!r.is_object() || !r.contains("d") || !r["d"].is_number() || !r.contains("t") ||
        !r["t"].is_number_integer())
      return "records: a sample without a distance or a whole-second time";
    FitRecordData s;
    s.distance = r["d"].get<float>();
    s.time = r["t"].get<int32_t>();
    curve.push_back(s);
  }
  fitdataDic[uid] = curve;
  InterpolateDistanceData(uid, curve);
  return "";
}

bool FitDataManager::IsHaveFitDataByUid(uint32_t uid) const { return fitdataDic.count(uid) != 0; }

// The pointer refers to the map's own entry; Clearfitdata ends its life, and parsing the same uid
// again changes what it points at.
const FitDataManager::Curve* FitDataManager::GetFitListById(uint32_t uid) const {
  auto it = fitdataDic.find(uid);
  return it == fitdataDic.end() ? nullptr : &it->second;
}

void FitDataManager::Clearfitdata() {
  fitdataDic.clear();
  normalizedFitData.clear();
  fitList.clear();
}

// The lists are copies taken at this moment. The uids come out ascending, as the map orders them,
// and an unknown uid empties originfitList.
void FitDataManager::ShowFitDataToListByOriginData(uint32_t uid) {
  uidList.clear();
  for (const auto& [id, _] : fitdataDic) uidList.push_back(id);
  const Curve* c = GetFitListById(uid);
  originfitList = c ? *c : Curve{};
}

void FitDataManager::ShowNormalizedFitDataToList(uint32_t uid) {
  auto it = normalizedFitData.find(uid);
  fitList = it == normalizedFitData.end() ? Curve{} : it->second;
}

// The start of the ride: the last zero sample before the first positive one, so time spent
// standing on the line is not counted. Without a zero sample the first positive one serves;
// negative samples are skipped.
std::optional<FitRecordData> FitDataManager::GetFirst(const Curve& list) {
  std::optional<FitRecordData> zero;
  for (const auto& s : list) {
    if (IsZero(s.distance)) {
      zero = s;
    } else if (s.distance > 0) {
      return zero ? zero : s;
    }
  }
  return zero;
}

FitDataManager::Curve FitDataManager::FilterCompetitorData(const Curve& list) {
  Curve out;
  auto first = std::find_if(list.begin(), list.end(), [](const FitRecordData& s) {
    return s.distance > 0 && !IsZero(s.distance);
  });
  if (first == list.end()) return out;
  // Only a zero sample directly before the first positive one is kept as the start. Later zero or
  // negative samples are dropped.
  if (first != list.begin() && IsZero((first - 1)->distance)) out.push_back(*(first - 1));
  for (auto it = first; it != list.end(); ++it)
    if (it->distance > 0 && !IsZero(it->distance)) out.push_back(*it);
  return out;
}

// Extends the ride backwards to metre 0 at the pace between f and the first later sample that
// rises in both values. For (50 s, 2.5 m) and (52 s, 12.5 m) that is 0.2 s per metre, so metre 0
// gets 49.5, cut to 49. With no such sample the table stays empty.
void FitDataManager::InterpolateAndAddData(const FitRecordData& f, const Curve& filtered,
                                           Curve& table) const {
  const FitRecordData* g = nullptr;
  for (size_t i = 1; i < filtered.size(); ++i)
    if (!ValidateAndProcess(filtered[i].distance - f.distance,
                            static_cast<float>(filtered[i].time - f.time))) {
      g = &filtered[i];
      break;
    }
  if (!g) return;
  const double dd = static_cast<double>(g->distance) - f.distance;
  const double dt = static_cast<double>(g->time) - f.time;
  for (int64_t m = 0; static_cast<double>(m) < f.distance; m += deltaDistance) {
    FitRecordData e;
    e.distance = static_cast<float>(m);
    e.time = static_cast<int32_t>(std::trunc(f.time - dt / dd * (f.distance - static_cast<double>(m))));
    table.push_back(e);
  }
}

// Adds the whole metres strictly between p and r and returns the last one as the next starting
// point. A metre lying exactly on r is left to the next segment, so a ride ending at 8 m has 7 as
// its last entry.
std::optional<FitRecordData> FitDataManager::InterpolateFitRecordData(const FitRecordData& p,
                                                                      const FitRecordData& r,
                                                                      Curve& table) const {
  const float dd = r.distance - p.distance;
  const float dtf = static_cast<float>(r.time - p.time);
  if (ValidateAndProcess(dd, dtf)) return std::nullopt;
  const double ddd = static_cast<double>(r.distance) - p.distance;
  const double dt = static_cast<double>(r.time) - p.time;
  std::optional<FitRecordData> last;
  for (int64_t m = static_cast<int64_t>(std::trunc(p.distance)) + deltaDistance;
       static_cast<double>(m) < r.distance; m += deltaDistance) {
    FitRecordData e;
    e.distance = static_cast<float>(m);
    e.time = static_cast<int32_t>(std::trunc(p.time + dt / ddd * (static_cast<double>(m) - p.distance)));
    table.push_back(e);
    last = e;
  }
  return last;
}

void FitDataManager::InterpolateDistanceData(uint32_t uid, const Curve& raw) {
  if (raw.empty()) return;
  const Curve filtered = FilterCompetitorData(raw);
  if (filtered.empty()) return;
  Curve table;
  table.reserve(static_cast<size_t>(std::max(0.0f, filtered.back().distance)) + 2);
  const FitRecordData& f = filtered.front();
  if (Approximately(f.distance, 0)) {
    table.push_back(f);
  } else if (f.distance > 0) {
    InterpolateAndAddData(f, filtered, table);
  }
  // A stored table is therefore never empty and begins at the start of the ride, which
  // GetTimeDifference relies on when it reads entry 0.
  if (table.empty()) return;
  FitRecordData p = table.back();
  // A segment that adds nothing leaves p in place, so the next sample is joined to the same entry.
  // From (5 s, 0 m), the sample (5 s, 3 m) is passed over and (7 s, 5 m) sets 0.4 s per metre.
  for (size_t i = 1; i < filtered.size(); ++i)
    if (auto added = InterpolateFitRecordData(p, filtered[i], table)) p = *added;
  normalizedFitData[uid] = std::move(table);
}

bool FitDataManager::IsOverEnd(uint32_t uid, float seconds) const {
  const Curve* c = GetFitListById(uid);
  if (!c || c->empty()) return false;
  // Subtracting the start sample's time removes the recording clock's offset, leaving the length
  // of the ride.
  auto a = GetFirst(*c);
  if (!a) return false;  // no start sample: the ride's length is unknown
  return seconds - static_cast<float>(c->back().time - a->time) > 1;
}

float FitDataManager::GetDistanceDifference(float seconds, float distance, uint32_t uid) const {
  const Curve* c = GetFitListById(uid);
  if (!c || c->empty()) return -1;
  auto a = GetFirst(*c);
  if (!a) return -1;
  // Takes the first sample at or after the given second without interpolating, so the scan relies
  // on samples being in time order.
  for (const auto& r : *c)
    if (static_cast<float>(r.time - a->time) >= seconds) return r.distance - distance;
  return -1;
}

float FitDataManager::GetTimeDifference(int seconds, float distance, uint32_t uid) const {
  auto it = normalizedFitData.find(uid);
  if (it == normalizedFitData.end() || it->second.empty()) return -1;
  const Curve& t = it->second;
  const int64_t last = static_cast<int64_t>(t.size()) - 1;
  int64_t i = static_cast<int64_t>(std::trunc(distance));
  // The index equals the metre only while deltaDistance is 1. Distances past the end use the last
  // entry, negative ones entry 0.
  i = std::clamp<int64_t>(i, 0, last);
  return static_cast<float>(t[static_cast<size_t>(i)].time - seconds - t[0].time);
}

}  // namespace quorin
