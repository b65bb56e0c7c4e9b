/*
 * Loaders fill parallel lists in which one index means one point, and the cursor pair curPosIdx
 * and NextPosIdx marks the segment being ridden. GetLocation walks that pair forward, while
 * ReCalCurPosIdx jumps it to a distance; both call Add when the ride outgrows the lists. The
 * parity of index picks the direction of the next lap, so whoever calls Add raises index after a
 * success. Slope, Elevation and the other readers answer for wherever the cursor was last left.
 * Climb counting keeps positions of its own, separate from the cursor.
 */
#include "ride/realroute/CompRouteDataMan.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"
#include "ride/proto/Lines.pb.h"
#include "shell/GameController.h"

namespace quorin {

namespace {

// Points p0 p1 p2 give p1 p0, so the turning point is not stored twice. The size check also keeps
// rbegin() + 1 valid for an empty list.
template <typename T>
std::vector<T> ReverseList(const std::vector<T>& v) {
  // A reversed copy without its first element (the stored last point, repeated).
  if (v.size() < 2) return {};
  return std::vector<T>(v.rbegin() + 1, v.rend());
}

// The forward counterpart: the previous lap already ended on the first point, so it is dropped
// here.
template <typename T>
std::vector<T> RemoveListFirst(const std::vector<T>& v) {
  if (v.size() < 2) return {};
  return std::vector<T>(v.begin() + 1, v.end());
}

// `more` must not be `v` itself, because insert may not read from the vector it is growing. The
// callers pass fresh copies.
template <typename T>
void Append(std::vector<T>& v, const std::vector<T>& more) {
  v.insert(v.end(), more.begin(), more.end());
}

bool LapsOut(MatchType mode) {
  return mode == MatchType::Match || mode == MatchType::DateRidingMatch;
}

}  // namespace

// Looked up again on each call. A profile loaded into the fallback does not move to the root's
// instance once a root exists.
CompRouteDataMan& CompRouteDataMan::Instance() {
  if (auto* gc = GameController::manager)
    if (auto* m = gc->Get<CompRouteDataMan>()) return *m;
  static CompRouteDataMan fallback;
  return fallback;
}

void CompRouteDataMan::InstallSlot() {
  ManagerSlots::Install(kSlot, "routeDataMan", [] { return std::make_unique<CompRouteDataMan>(); });
}

// Each mode looks at its own flag alone: a Match with only seriesLeg set is not a real-route ride.
bool CompRouteDataMan::IsRealRouteRide(MatchType mode, bool seriesLeg, bool event, bool room) {
  switch (mode) {
    case MatchType::Competition: return seriesLeg;
    case MatchType::Match: return event;
    case MatchType::DateRidingMatch: return room;
    case MatchType::FitRoute: return true;
    default: return false;
  }
}

CompRouteDataMan::FitLineFlags& CompRouteDataMan::fitLineFlags() {
  static FitLineFlags flags;
  return flags;
}

bool CompRouteDataMan::IsRealRouteRide(MatchType mode) {
  const FitLineFlags& f = fitLineFlags();
  // Calling an empty std::function throws, so a hook is tested before it is called.
  auto on = [](const std::function<bool()>& flag) { return flag && flag(); };
  return IsRealRouteRide(mode, on(f.seriesLeg), on(f.event), on(f.room));
}

// --- loading ---------------------------------------------------------------------------------------

void CompRouteDataMan::ResetData() {
  distances.clear();
  slopes.clear();
  elevations.clear();
  lats.clear();
  lngs.clear();
  ascends.clear();
}

// The box starts inside out, with the minimums at the largest float and the maximums at its
// negative, so the first point sets all four sides.
void CompRouteDataMan::ResetBox() {
  minLat = kResetMin;
  minLng = kResetMin;
  maxLat = -kResetMin;
  maxLng = -kResetMin;
}

// Leaves the lists alone. Setting lastAltitude to kNotStarted makes the next UpdateTotalClimb take
// the first elevation as its reference.
void CompRouteDataMan::ResetIndex() {
  index = 0;
  lastInsertIndex = 0;
  lastIndex = 0;
  ResetBox();
  curPosIdx = 0;
  NextPosIdx = 1;
  totalClimb = 0;
  lastAltitude = kNotStarted;
  TotalAscent = -1;
}

// Values are narrowed to float before comparing, since the sides are floats. The minimum and
// maximum tests are independent because the first point has to set both.
void CompRouteDataMan::WidenBox(double lat, double lng) {
  const float la = static_cast<float>(lat), ln = static_cast<float>(lng);
  if (la > maxLat) maxLat = la;
  if (la < minLat) minLat = la;
  if (ln > maxLng) maxLng = ln;
  if (ln < minLng) minLng = ln;
}

// Brings both indexes back into the lists after their length changed. With three points a cursor
// at 6 and 7 becomes 2 and 2; with none it becomes 0 and 1.
void CompRouteDataMan::ClampCursor() {
  const int n = static_cast<int>(Count());
  if (n == 0) {
    curPosIdx = 0;
    NextPosIdx = 1;
    return;
  }
  curPosIdx = std::clamp(curPosIdx, 0, n - 1);
  NextPosIdx = std::clamp(NextPosIdx, curPosIdx, std::max(curPosIdx, std::min(curPosIdx + 1, n - 1)));
}

// The lists are cleared before anything is checked, so every refusal leaves them empty. The size
// test comes before the cast to int, and the point count is tested before memory is reserved.
std::string CompRouteDataMan::ParseData(const std::vector<uint8_t>& bytes, bool reset) {
  ResetData();
  if (reset) ResetIndex();
  // Each file sets its own bounding box and starts without laps.
  ResetBox();
  index = 0;
  lastInsertIndex = 0;
  if (bytes.size() > kMaxFileBytes) {
    ClampCursor();
    return "route file too large (" + std::to_string(bytes.size()) + " bytes)";
  }
  proto::Lines lines;
  // The partial parse accepts messages that lack required fields; IsInitialized then refuses them
  // with the same error as undecodable bytes.
  if (!lines.ParsePartialFromArray(bytes.data(), static_cast<int>(bytes.size())) || !lines.IsInitialized()) {
    ClampCursor();
    return "route file cannot be decoded";
  }
  if (static_cast<size_t>(lines.each_size()) > kMaxPoints) {
    ClampCursor();
    return "route file has too many points (" + std::to_string(lines.each_size()) + ")";
  }
  const size_t n = static_cast<size_t>(lines.each_size());
  distances.reserve(n);
  slopes.reserve(n);
  elevations.reserve(n);
  lats.reserve(n);
  lngs.reserve(n);
  for (const proto::Line& l : lines.each()) {
    elevations.push_back(l.elevation());
    distances.push_back(l.distance());
    slopes.push_back(l.slope());
    lats.push_back(static_cast<double>(l.lat()));
    lngs.push_back(static_cast<double>(l.lng()));
    WidenBox(l.lat(), l.lng());
  }
  ClampCursor();
  return {};
}

// Appends to what is there and moves no cursor, so a new route needs ResetData and ResetIndex
// first.
int CompRouteDataMan::ParseData(const nlohmann::json& json) {
  if (!json.is_object()) return 0;
  auto it = json.find("records");
  if (it == json.end() || !it->is_array()) return 0;
  int added = 0;
  for (const auto& r : *it) {
    // Count() includes points from earlier calls, so the bound holds across several appends.
    if (Count() >= kMaxPoints) {
      engine::Log::Warning("[RealRoute] route JSON has more than ", kMaxPoints, " points; the rest is left out");
      break;
    }
    if (!r.is_object()) continue;
    auto num = [&](const char* k) -> std::optional<double> {
      auto f = r.find(k);
      if (f == r.end() || !f->is_number()) return std::nullopt;
      return f->get<double>();
    };
    auto a = num("a"), d = num("d"), g = num("g");
    // An entry is skipped before anything is pushed, which keeps the lists in step.
    if (!a || !d || !g) continue;
    elevations.push_back(static_cast<float>(*a));
    distances.push_back(static_cast<float>(*d));
    slopes.push_back(static_cast<float>(*g));
    lats.push_back(num("lat").value_or(0));
    lngs.push_back(num("lon").value_or(0));
    // A missing climb repeats the previous value, so a gap in the data does not make the climb
    // fall back to 0.
    ascends.push_back(num("ascend").value_or(ascends.empty() ? 0.0 : ascends.back()));
    ++added;
  }
  return added;
}

// --- readers ---------------------------------------------------------------------------------------

namespace {
template <typename T>
T At(const std::vector<T>& v, int i) {
  if (v.empty()) return T(-1);
  return v[static_cast<size_t>(std::clamp(i, 0, static_cast<int>(v.size()) - 1))];
}
}  // namespace

float CompRouteDataMan::Slope() const { return At(slopes, curPosIdx); }
float CompRouteDataMan::Elevation() const { return At(elevations, curPosIdx); }
double CompRouteDataMan::Lat() const { return At(lats, curPosIdx); }
double CompRouteDataMan::Lng() const { return At(lngs, curPosIdx); }
double CompRouteDataMan::Ascend() const { return At(ascends, curPosIdx); }

float CompRouteDataMan::GetDistance(int point, float scale) const {
  if (distances.empty() || scale == 0) return 0;
  return distances[static_cast<size_t>(std::clamp(point, 0, static_cast<int>(Count()) - 1))] / scale;
}

// --- the cursor ------------------------------------------------------------------------------------

std::pair<double, double> CompRouteDataMan::GetLocation() {
  // Without hooks the ride counts as Competition at 0 m, a mode that appends no laps.
  float d = ownDistance ? ownDistance() : 0;
  MatchType mode = currentMode ? currentMode() : MatchType::Competition;
  return GetLocation(d, mode);
}

// With points at 0, 100 and 200 m, a Match rider at 250 m passes the first segment, reaches the
// end and gets a lap up to 400 m. The cursor then stands on points 2 and 3 with ratio 0.5.
std::pair<double, double> CompRouteDataMan::GetLocation(float distance, MatchType mode) {
  // The cursor indexes all three lists, so coordinates shorter than the distances count as no
  // route.
  if (distances.empty() || lats.size() < Count() || lngs.size() < Count()) return {0, 0};
  // Negative distances become 0, and so does NaN: std::max returns its first argument when the
  // comparison fails.
  const float d = std::max(0.0f, distance);
  ClampCursor();
  auto point = [this](int i) {
    return std::pair<double, double>{lats[static_cast<size_t>(i)], lngs[static_cast<size_t>(i)]};
  };
  auto last = [&] {
    ratio = 0;
    return point(static_cast<int>(Count()) - 1);
  };
  // Once on the last point, these modes stay there even for a smaller distance; ReCalCurPosIdx can
  // bring the cursor back.
  if (!LapsOut(mode) && curPosIdx >= static_cast<int>(Count()) - 1) return last();
  for (;;) {
    const int n = static_cast<int>(Count());
    if (NextPosIdx >= n) return last();  // a single point: nothing ahead
    const size_t c = static_cast<size_t>(curPosIdx), x = static_cast<size_t>(NextPosIdx);
    if (d <= distances[x]) {
      const double span = static_cast<double>(distances[x]) - distances[c];
      // Two points at the same distance would divide by zero. The clamp covers a distance behind
      // the cursor: on the segment from 100 to 200 m, 50 m gives -0.5 and is held at the 100 m
      // point.
      ratio = span == 0 ? 0 : std::clamp((d - static_cast<double>(distances[c])) / span, 0.0, 1.0);
      return {lats[c] + (lats[x] - lats[c]) * ratio, lngs[c] + (lngs[x] - lngs[c]) * ratio};
    }
    if (NextPosIdx == n - 1) {
      if (LapsOut(mode)) {
        // A lap that adds no distance could never reach the rider: stay on the last point.
        if (!Add()) {
          curPosIdx = n - 1;
          NextPosIdx = n - 1;
          return last();
        }
        // Raised only after Add, which reads the old value to choose the lap's direction.
        ++index;
      } else {
        curPosIdx = n - 1;
        return last();
      }
    }
    ++curPosIdx;
    ++NextPosIdx;
  }
}

std::optional<std::pair<double, double>> CompRouteDataMan::GetOtherLocation(uint32_t point,
                                                                           uint32_t ratio10000) const {
  const size_t n = std::min({Count(), lats.size(), lngs.size()});
  if (n == 0) return std::nullopt;
  // The sum is made in size_t, so where that is 64 bits wide the largest uint32_t index does not
  // wrap round to 0.
  if (static_cast<size_t>(point) + 1 < n) {
    const float t = static_cast<float>(std::min<uint32_t>(ratio10000, 10000)) / 10000.0f;
    const size_t i = point;
    const float la = static_cast<float>(lats[i]) + (static_cast<float>(lats[i + 1]) - static_cast<float>(lats[i])) * t;
    const float ln = static_cast<float>(lngs[i]) + (static_cast<float>(lngs[i + 1]) - static_cast<float>(lngs[i])) * t;
    return std::pair<double, double>{la, ln};
  }
  return std::pair<double, double>{lats[n - 1], lngs[n - 1]};
}

// Mirrors or repeats everything stored so far, not just the original route, so 3 points become 5,
// then 9, then 17. The caller must raise index after a true result.
bool CompRouteDataMan::Add() {
  const size_t n = Count();
  if (n < 2 || slopes.size() != n || elevations.size() != n || lats.size() != n || lngs.size() != n)
    return false;
  // Written as a negation so that NaN is refused too. Without growth in distance, the loop in
  // ReCalCurPosIdx would go on lapping up to the point bound.
  if (!(distances.back() > distances.front())) return false;
  // Since each lap nearly doubles the list, a route of 200000 points gets five laps before this
  // bound stops the sixth.
  if (2 * n - 1 > kMaxLappedPoints) {
    engine::Log::Warning("[RealRoute] the route would pass ", kMaxLappedPoints, " points; no more laps");
    return false;
  }
  const bool reversed = index % 2 == 0;
  std::vector<float> gaps;
  gaps.reserve(n - 1);
  if (reversed) {
    // Gaps are read from the last segment back: distances 0, 100, 250 give 150 and 100, which are
    // then added on as 400 and 500.
    for (size_t i = n - 1; i > 0; --i) gaps.push_back(distances[i] - distances[i - 1]);
    std::vector<float> s = ReverseList(slopes);
    for (float& g : s) g = -g;
    Append(slopes, s);
    Append(elevations, ReverseList(elevations));
    Append(lats, ReverseList(lats));
    Append(lngs, ReverseList(lngs));
  } else {
    for (size_t i = 1; i < n; ++i) gaps.push_back(distances[i] - distances[i - 1]);
    Append(slopes, RemoveListFirst(slopes));
    Append(elevations, RemoveListFirst(elevations));
    Append(lats, RemoveListFirst(lats));
    Append(lngs, RemoveListFirst(lngs));
  }
  float total = distances.back();
  for (float g : gaps) {
    total += g;
    distances.push_back(total);
  }
  return true;
}

// Laps are appended whatever the ride's mode. For 450 m on a 200 m route the end grows to 400 and
// then 800 m.
void CompRouteDataMan::ReCalCurPosIdx(float distance) {
  if (distances.empty() || std::fabs(distances.back()) < 1e-4f) return;
  while (distances.back() < distance) {
    if (!Add()) break;
    ++index;
  }
  // Finds the first point strictly beyond the distance, so a tie starts the later segment: exactly
  // 100 m puts the cursor on that point, where GetLocation would end the earlier segment at ratio
  // 1.
  auto it = std::upper_bound(distances.begin(), distances.end(), distance);
  if (it != distances.end()) {
    const int next = static_cast<int>(it - distances.begin());
    // A distance before the first point starts on the first segment.
    curPosIdx = std::max(0, next - 1);
    NextPosIdx = std::min(curPosIdx + 1, static_cast<int>(Count()) - 1);
  }
  ClampCursor();
}

// --- building and climbing -------------------------------------------------------------------------

float CompRouteDataMan::CalculateSlope(int count) const {
  // `count` is a number of points, not an index: 2 compares points 0 and 1. A rise from 50 to 55 m
  // between 100 and 200 m gives 5.
  const int a = count - 2, b = count - 1;
  if (a < 0 || b >= static_cast<int>(distances.size()) || b >= static_cast<int>(elevations.size())) return 0;
  const float ea = elevations[static_cast<size_t>(a)], eb = elevations[static_cast<size_t>(b)];
  const float da = distances[static_cast<size_t>(a)], db = distances[static_cast<size_t>(b)];
  // A zero counts as a value not supplied, so a pair that starts at distance 0 gets no grade.
  for (float v : {ea, eb, da, db})
    if (std::isnan(v) || v == 0) return 0;
  if (da == db) return 0;
  return 100 * (eb - ea) / (db - da);
}

// Call it once the point's distance, elevation and slope have been added. Only a stored slope of
// exactly 0 is replaced.
void CompRouteDataMan::UpdateCalculateSlope(int count) {
  const float g = CalculateSlope(count);
  if (std::fabs(g) < 1e-6f) return;
  const int i = count - 1;
  if (i >= 0 && i < static_cast<int>(slopes.size()) && slopes[static_cast<size_t>(i)] == 0)
    slopes[static_cast<size_t>(i)] = g;
}

// Finds the first point at or beyond the distance, or the point count when there is none. The
// search resumes from the previous answer, so a smaller distance does not move it back.
int CompRouteDataMan::GetIndex(float distance) {
  const int n = static_cast<int>(Count());
  int i = std::clamp(lastInsertIndex, 0, n);
  while (i < n && distances[static_cast<size_t>(i)] < distance) ++i;
  lastInsertIndex = i;
  return i;
}

// Counts the points before `point`, each once. Elevations 10, 12, 14, 9, 13 add 4 at 14, move the
// reference down to 9, then add 4 again at 13, for a total of 8.
void CompRouteDataMan::UpdateTotalClimb(int point) {
  if (lastAltitude == kNotStarted) {
    lastAltitude = elevations.empty() ? 0 : elevations.front();
    lastI = 0;
  }
  if (lastIndex >= point || point >= static_cast<int>(elevations.size())) return;
  for (int i = std::max(0, lastIndex); i < point; ++i) {
    const float e = elevations[static_cast<size_t>(i)];
    if (std::fabs(e - lastAltitude) > 3.5f) {
      if (e > lastAltitude) totalClimb += e - lastAltitude;
      lastAltitude = e;
      lastI = i;
    }
  }
  lastIndex = point;
}

std::shared_ptr<engine::Texture2D> CompRouteDataMan::GetRouteSprite(float* highest, float* lowest) {
  float hi = -10000, lo = 10000;
  const int count = static_cast<int>(std::min(Count(), elevations.size()));
  // An empty profile yields a 1x1 texture and leaves the extremes at their starting values, so
  // highest is then below lowest.
  if (count == 0) {
    ratio = -0.1;
    if (highest) *highest = hi;
    if (lowest) *lowest = lo;
    return std::make_shared<engine::Texture2D>(1, 1);
  }
  const int w = std::min(count, 1000);
  auto pointOf = [&](int col) {
    // Spreads the columns evenly over the points: with 2500 points, column 500 of 1000 reads point
    // 1250. The product needs 64 bits because a lapped profile can hold millions of points.
    return std::clamp(static_cast<int>(static_cast<int64_t>(col) * count / w), 0, count - 1);
  };
  float top = -10000;
  // The top is taken from the sampled columns only, so that the highest column drawn is the one
  // scaled to 1000.
  for (int i = 0; i < w; ++i) top = std::max(top, elevations[static_cast<size_t>(pointOf(i))]);
  ratio = top != 0 ? 1000.0 / top : 0;
  auto tex = std::make_shared<engine::Texture2D>(w, 1);
  auto byte = [](double v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
  for (int i = 0; i < w; ++i) {
    const size_t f = static_cast<size_t>(pointOf(i));
    const double h = elevations[f] * ratio;
    const double thousands = std::trunc(h / 1000);
    const double grade = f < slopes.size() ? slopes[f] : 0;
    // Red holds the part below a full thousand, green the thousands in tenths, blue the grade from
    // -20 to 20. A scaled height of 750 at grade 5 gives 191, 0 and 159; steeper grades are held
    // at the ends.
    tex->image().SetPixel(i, 0, {byte((h - 1000 * thousands) / 1000), byte(thousands / 10),
                                 byte((grade + 20) / 40), 255});
    hi = std::max(hi, static_cast<float>(h));
    lo = std::min(lo, static_cast<float>(h));
  }
  tex->Apply();
  if (highest) *highest = hi;
  if (lowest) *lowest = lo;
  return tex;
}

}  // namespace quorin
