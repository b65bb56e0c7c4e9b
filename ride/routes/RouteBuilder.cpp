/*
 * Samples each road's control points into key points with running lengths, evens out their spacing
 * and derives per-metre grades and heights. BuildWorld drives the chain: InitUsingMarks for every
 * road, BlendConnector for the connectors, then Build, validation, encoding and writing. The steps
 * hand their results on through one BuildRoad, so their order matters. distanceArray[k] is the
 * length from the start to keyPointArray[k + 1], which leaves one more key point than lengths.
 * GetPointByDistance is the walk that both the resampling and the profiles rest on.
 */
#include "ride/routes/RouteBuilder.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/Log.h"
#include "ride/routes/RouteWorld.h"

namespace quorin {

// The curve runs from p1 at t = 0 to p2 at t = 1, while p0 and p3 just shape the tangents.
// Neighbouring segments therefore meet at their shared control point.
Vector3 CatmullRom::GetPoint(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float t) {
  float t2 = t * t, t3 = t2 * t;
  return (p1 * 2.0f + (p2 - p0) * t + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * t2 +
          (-p0 + p1 * 3.0f - p2 * 3.0f + p3) * t3) *
         0.5f;
}

Vector3 CatmullRom::GetVelocity(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float t) {
  return ((p2 - p0) + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * (2.0f * t) +
          (-p0 + p1 * 3.0f - p2 * 3.0f + p3) * (3.0f * t * t)) *
         0.5f;
}

namespace RouteBuilder {
namespace {

bool Approximately(float a, float b) {
  // The tolerance is a millionth of the larger value, with a floor of about 9.5e-7 so that values
  // around zero can still match. At 1000 it is 0.001.
  return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1.1920929e-7f * 8);
}

bool SamePoint(const Vector3& a, const Vector3& b) {
  return Approximately(a.x, b.x) && Approximately(a.y, b.y) && Approximately(a.z, b.z);
}

// Picks the four control points around segment i, which must lie in 0..n - 2, so the list needs at
// least two points. The end segments lack an outer neighbour and take first or last instead: with
// four points, i = 2 gives pts[1], pts[2], pts[3], last.
void Segment(const std::vector<Vector3>& pts, Vector3 first, Vector3 last, int i, Vector3& p0,
             Vector3& p1, Vector3& p2, Vector3& p3) {
  const int n = static_cast<int>(pts.size());
  p0 = i == 0 ? first : pts[i - 1];
  p1 = pts[i];
  p2 = pts[i + 1];
  p3 = i == n - 2 ? last : pts[i + 2];
}

std::string Num(float v) {
  std::ostringstream o;
  o << v;
  return o.str();
}
std::string Vec(const Vector3& v) { return "(" + Num(v.x) + ", " + Num(v.y) + ", " + Num(v.z) + ")"; }

nlohmann::json Flat(const std::vector<Vector3>& v) {
  nlohmann::json a = nlohmann::json::array();
  for (const auto& p : v) {
    a.push_back(p.x);
    a.push_back(p.y);
    a.push_back(p.z);
  }
  return a;
}
nlohmann::json Triple(const Vector3& p) { return nlohmann::json::array({p.x, p.y, p.z}); }

}  // namespace

int CurveCount(const BuildRoad& r) { return std::max(0, static_cast<int>(r.data.points.size()) - 1); }

Vector3 GetCurvePoint(const BuildRoad& r, int i, float t) {
  Vector3 p0, p1, p2, p3;
  Segment(r.data.points, r.data.pStart, r.data.pEnd, i, p0, p1, p2, p3);
  return CatmullRom::GetPoint(p0, p1, p2, p3, t);
}

Vector3 GetCurvePointSide(const BuildRoad& r, int i, float t) {
  // The side curve has no stored outer points, so its own end points stand in for them. The list
  // must be as long as points, since i counts centre segments.
  const auto& s = r.data.sidePoints;
  Vector3 p0, p1, p2, p3;
  Segment(s, s.front(), s.back(), i, p0, p1, p2, p3);
  return CatmullRom::GetPoint(p0, p1, p2, p3, t);
}

Vector3 GetCurveDirection(const BuildRoad& r, int i, float t) {
  Vector3 p0, p1, p2, p3;
  Segment(r.data.points, r.data.pStart, r.data.pEnd, i, p0, p1, p2, p3);
  return CatmullRom::GetVelocity(p0, p1, p2, p3, t).Normalized();
}

void CalSide(BuildRoad& r) {
  const int n = static_cast<int>(r.data.points.size());
  r.data.sidePoints.assign(n, {});
  const Vector3 up{0, 1, 0};
  for (int i = 0; i < n; ++i) {
    // The last control point has no following segment: it takes the end of the last one.
    Vector3 d = i < n - 1 ? GetCurveDirection(r, i, 0) : GetCurveDirection(r, n - 2, 1);
    // The cross product with the up axis has no vertical part, so the side point keeps the height
    // of its control point. At the origin, heading along +z, it lands on (5, 0, 0).
    r.data.sidePoints[i] = r.data.points[i] - Vector3::Cross(d, up).Normalized() * 5.0f;
  }
}

void InitUsingMarks(BuildRoad& r, std::vector<Vector3> centre, std::vector<Vector3> side) {
  r.data.points = std::move(centre);
  r.data.sidePoints = std::move(side);
  if (r.shouldRevert) {
    std::reverse(r.data.points.begin(), r.data.points.end());
    std::reverse(r.data.sidePoints.begin(), r.data.sidePoints.end());
  }
  r.data.hasPoints = r.data.hasSidePoints = true;
  if (r.data.points.size() < 2) return;
  // Set before CalSide and CalTotalDistance, which use them as the outer points of the first and
  // last segments.
  r.data.pStart = r.data.points.front();
  r.data.pEnd = r.data.points.back();
  if (r.data.sidePoints.size() != r.data.points.size()) {
    if (!r.data.sidePoints.empty())
      engine::Log::Warning("[RouteBuilder] road ", r.id, ": ", r.data.points.size(),
                           " centre points but ", r.data.sidePoints.size(), " side points");
    CalSide(r);
  }
  CalTotalDistance(r);
}

// A joined road travelled from its start to its end has its side points on the connector's own
// side, so they are copied. One travelled the other way has them on the opposite side, so they are
// mirrored through the centre point: centre (10, 0, 0) with side (15, 0, 0) gives (5, 0, 0). A
// null road, or one with unpaired side points, leaves that end as it was.
void BlendConnector(BuildRoad& r, const BuildRoad* f, bool fAtStart, const BuildRoad* b,
                    bool bAtStart) {
  auto& pts = r.data.points;
  auto& sides = r.data.sidePoints;
  if (pts.size() < 2 || sides.size() != pts.size()) return;
  if (f && !f->data.points.empty() && f->data.sidePoints.size() == f->data.points.size()) {
    if (fAtStart) {
      sides.back() = f->data.sidePoints.front();
      pts.back() = f->data.points.front();
    } else {
      pts.back() = f->data.points.back();
      sides.back() = f->data.points.back() * 2.0f - f->data.sidePoints.back();
    }
  }
  if (b && !b->data.points.empty() && b->data.sidePoints.size() == b->data.points.size()) {
    if (bAtStart) {
      pts.front() = b->data.points.front();
      sides.front() = b->data.points.front() * 2.0f - b->data.sidePoints.front();
    } else {
      pts.front() = b->data.points.back();
      sides.front() = b->data.sidePoints.back();
    }
  }
  // The ends may have moved, so the outer points and the samples taken by InitUsingMarks are
  // redone.
  r.data.pStart = pts.front();
  r.data.pEnd = pts.back();
  CalTotalDistance(r);
}

// Adds up straight chords between samples, so the total falls a little short of a bent curve's
// true length. Three control points at resolution 10 make 2 segments, 20 running lengths and 21
// key points.
void CalTotalDistance(BuildRoad& r) {
  const int segments = CurveCount(r);
  const int res = std::max(1, r.resolution);
  auto& d = r.data;
  d.distanceArray.assign(static_cast<size_t>(segments) * res, 0.0f);
  d.keyPointArray.assign(static_cast<size_t>(segments) * res + 1, {});
  d.keyPointArraySide.assign(static_cast<size_t>(segments) * res + 1, {});
  d.hasDistanceArray = d.hasKeyPointArray = d.hasKeyPointArraySide = true;
  d.totalDistance = 0;
  float running = 0;
  for (int i = 0; i < segments; ++i) {
    for (int j = 0; j < res; ++j) {
      float t0 = static_cast<float>(j) / res, t1 = static_cast<float>(j + 1) / res;
      Vector3 p = GetCurvePoint(r, i, t0), q = GetCurvePoint(r, i, t1);
      running += (q - p).Magnitude();
      size_t k = static_cast<size_t>(i) * res + j;
      d.distanceArray[k] = running;
      d.keyPointArray[k] = p;
      // The next sample overwrites this entry with the same point; the write matters for the
      // road's last sample, which has no successor.
      d.keyPointArray[k + 1] = q;
      d.keyPointArraySide[k] = GetCurvePointSide(r, i, t0);
      d.keyPointArraySide[k + 1] = GetCurvePointSide(r, i, t1);
    }
  }
  d.totalDistance = running;
  r.disSegCount = static_cast<int>(d.distanceArray.size());
  r.distanceDelta = r.disSegCount > 0 ? running / r.disSegCount : 0;
  engine::Log::Info("Total Distance: ", running);
}

// Compares each key point with the last one kept, so a run of repeats shrinks to its first member.
// Key points A, B, B, C with lengths 1, 1, 3 become A, B, C with 1, 3.
void CombineNearByKPoints(BuildRoad& r) {
  auto& d = r.data;
  const int before = r.disSegCount;
  std::vector<Vector3> keys, sides;
  std::vector<float> dist;
  for (size_t i = 0; i < d.keyPointArray.size(); ++i) {
    // The first key point is always kept: a road may well start at the world origin.
    if (!keys.empty() && SamePoint(d.keyPointArray[i], keys.back())) continue;
    keys.push_back(d.keyPointArray[i]);
    sides.push_back(i < d.keyPointArraySide.size() ? d.keyPointArraySide[i] : d.keyPointArray[i]);
    if (i > 0) dist.push_back(i - 1 < d.distanceArray.size() ? d.distanceArray[i - 1] : d.totalDistance);
  }
  const int count = static_cast<int>(keys.size()) - 1;
  // The key points all coincide or there are none. The zero count makes EvenAllDistanceArray
  // return at once, and the arrays stay as they were.
  if (count < 1) {
    r.disSegCount = 0;
    r.distanceDelta = 0;
    return;
  }
  r.disSegCount = count;
  r.distanceDelta = d.totalDistance / count;
  if (count == before) return;
  engine::Log::Info("[RouteBuilder] road ", r.id, ": merged repeated key points, ", before, " -> ",
                    count, " segments");
  d.distanceArray = std::move(dist);
  d.keyPointArray = std::move(keys);
  d.keyPointArraySide = std::move(sides);
}

// Finds the segment that holds the target length, searching from the cursor's own segment, and
// interpolates inside it. With lengths {1, 3}, a cursor at 0 and distance 2, the target lies in
// segment 1 at f = (2 - 1) / (3 - 1) = 0.5. The cursor is written at the very end, so a nullopt
// leaves it where it was.
std::optional<Vector3> GetPointByDistance(const BuildRoad& r, BuildCursor& c, float distance,
                                          float offset) {
  const auto& d = r.data;
  const int m = static_cast<int>(d.distanceArray.size());
  if (m < 1 || d.keyPointArray.size() < static_cast<size_t>(m) + 1) return std::nullopt;
  // No move returns the stored position and ignores the offset, so callers set the position when
  // they create a cursor.
  if (distance == 0) return c.position;
  auto distOf = [&](int k) { return k == 0 ? 0.0f : d.distanceArray[k - 1]; };
  const float a = c.currentDistance + distance;
  int seg;
  if (distance > 0) {
    int k = std::clamp(c.currentIdx, 0, m - 1);
    while (k < m && d.distanceArray[k] < a) ++k;
    if (k >= m) return std::nullopt;  // beyond the road end: the editor has no network
    seg = k;
  } else {
    if (a < 0) return std::nullopt;
    int n = std::clamp(c.currentIdx, 0, m - 1);
    while (n > 0 && distOf(n) > a) --n;
    seg = n;
  }
  const float d0 = distOf(seg), d1 = d.distanceArray[seg];
  // A segment of no length would divide by zero; it counts as passed and gives its end point.
  const float f = d1 > d0 ? std::clamp((a - d0) / (d1 - d0), 0.0f, 1.0f) : 1.0f;
  const Vector3& k0 = d.keyPointArray[seg];
  const Vector3& k1 = d.keyPointArray[seg + 1];
  const Vector3& s0 = d.keyPointArraySide[seg];
  const Vector3& s1 = d.keyPointArraySide[seg + 1];
  Vector3 centre = k0 + (k1 - k0) * f;
  Vector3 side = s0 + (s1 - s0) * f;
  // The offset is measured from the centre towards the side line, whatever the gap between the
  // two; 0 gives the centre.
  Vector3 p = centre + (side - centre).Normalized() * offset;
  c.currentIdx = seg;
  c.currentDistance = a;
  c.position = p;
  return p;
}

// Places key points at multiples of distanceDelta along the old polyline, using the count and
// spacing left by CombineNearByKPoints. Results are gathered in local arrays because
// GetPointByDistance reads the old ones until both passes are done.
void EvenAllDistanceArray(BuildRoad& r) {
  auto& d = r.data;
  const int m = r.disSegCount;
  const float delta = r.distanceDelta;
  if (m < 1 || d.keyPointArray.empty()) return;
  std::vector<float> dist(m);
  std::vector<Vector3> keys(m + 1), sides(m + 1);
  keys[0] = d.keyPointArray[0];
  sides[0] = d.keyPointArraySide[0];
  int samples = m;
  BuildCursor c;
  c.position = keys[0];
  for (int j = 0; j < m; ++j) {
    const float target = delta * static_cast<float>(j + 1);
    dist[j] = target;
    // Stepping by the gap to the absolute target, not by delta, keeps rounding errors from adding
    // up over many segments.
    auto p = GetPointByDistance(r, c, target - c.currentDistance, 0);
    // Rounding can put the last target just past the road's end; the final key point then closes
    // the road.
    if (!p) {
      engine::Log::Info("The Last Point ", j + 1);
      keys[j + 1] = d.keyPointArray.back();
      samples = j + 1;
      break;
    }
    keys[j + 1] = *p;
  }
  BuildCursor s;
  s.position = sides[0];
  for (int k = 0; k < m; ++k) {
    const float target = delta * static_cast<float>(k + 1);
    auto p = GetPointByDistance(r, s, target - s.currentDistance, 5);
    if (!p) {
      engine::Log::Info("The Last Point");
      const Vector3& lk = d.keyPointArray.back();
      sides[k + 1] = lk + (d.keyPointArraySide.back() - lk).Normalized() * 5.0f;
      continue;
    }
    sides[k + 1] = *p;
  }
  // An early end of the centre pass leaves unused slots; trimming all three arrays keeps key
  // points and lengths paired.
  if (samples < m) {
    r.disSegCount = samples;
    r.distanceDelta = d.totalDistance / samples;
    dist.resize(samples);
    keys.resize(samples + 1);
    sides.resize(samples + 1);
  }
  d.distanceArray = std::move(dist);
  d.keyPointArray = std::move(keys);
  d.keyPointArraySide = std::move(sides);
  engine::Log::Info("[RouteBuilder] ", d.distanceArray.size(), " ", d.keyPointArray.size(), " ",
                    d.keyPointArraySide.size());
}

void CalSlopes(BuildRoad& r) {
  auto& d = r.data;
  if (d.keyPointArray.empty()) return;
  // There is one entry per started metre: a road of 120.4 has 121, and the last grade covers the
  // remaining 0.4.
  const int total = static_cast<int>(std::floor(d.totalDistance));
  const size_t n = static_cast<size_t>(total) + 1;
  std::vector<float> raw(n);
  Vector3 prev = d.keyPointArray[0];
  BuildCursor c;
  c.position = prev;
  for (size_t i = 0; i < n; ++i) {
    Vector3 next = GetPointByDistance(r, c, 1.0f, 0).value_or(d.keyPointArray.back());
    float dx = next.x - prev.x, dz = next.z - prev.z;
    // The grade is rise over horizontal run in percent, not over road length: 0.05 up over 1
    // across is 5.
    float horizontal = std::sqrt(dx * dx + dz * dz);
    // A last step with no horizontal extent (a whole-metre road) repeats the grade before it.
    raw[i] = horizontal > 1e-4f ? (next.y - prev.y) / horizontal * 100.0f : (i > 0 ? raw[i - 1] : 0.0f);
    prev = next;
  }
  std::vector<float> slopes = raw;
  if (r.roadType == RoadType::UpAndDown) {
    for (size_t i = 0; i < n; ++i) {
      // Averages up to 71 entries, 35 to each side, cut off at the road's ends: on a long road
      // entry 0 averages 36 and entry 10 averages 46. The sum reads raw, so smoothed values do not
      // feed into later ones.
      size_t lo = i >= 35 ? i - 35 : 0, hi = std::min(n - 1, i + 35);
      double sum = 0;
      for (size_t k = lo; k <= hi; ++k) sum += raw[k];
      slopes[i] = static_cast<float>(sum / static_cast<double>(hi - lo + 1));
    }
  }
  d.slopes = slopes;
  d.slopesOrigin = slopes;
  d.elevations.assign(n, 0.0f);
  d.maxElevation = -1000;
  d.minElevation = 1000;
  // A fresh cursor, as the first one has walked to the end. Each step moves before it stores, so
  // elevations[j] is the height at the end of the metre whose grade is entry j.
  BuildCursor e;
  e.position = d.keyPointArray[0];
  for (size_t j = 0; j < n; ++j) {
    Vector3 p = GetPointByDistance(r, e, 1.0f, 0).value_or(d.keyPointArray.back());
    d.elevations[j] = p.y;
    d.maxElevation = std::max(d.maxElevation, p.y);
    d.minElevation = std::min(d.minElevation, p.y);
  }
  d.hasSlopes = d.hasSlopesOrigin = d.hasElevations = true;
  engine::Log::Info("DONE");
}

// Expects key points already sampled by InitUsingMarks or BlendConnector. Merging comes first
// because it sets the count and spacing for the resampling; the profiles are then walked over the
// even key points.
void Build(BuildRoad& r) {
  CombineNearByKPoints(r);
  EvenAllDistanceArray(r);
  CalSlopes(r);
}

std::string SlopeText(const BuildRoad& r) {
  std::string out;
  for (float v : r.data.slopes) out += Num(v) + "\n";
  return out;
}

std::string HeightText(const BuildRoad& r) {
  std::string out;
  for (float v : r.data.elevations) out += Num(v) + "\n";
  return out;
}

std::string DetailText(const BuildRoad& r) {
  const auto& d = r.data;
  std::string out;
  for (size_t i = 0; i < d.points.size(); ++i)
    out += Vec(d.points[i]) + "," + (i < d.sidePoints.size() ? Vec(d.sidePoints[i]) : "") + "\n";
  out += "delta : " + Num(r.distanceDelta) + "," + std::to_string(r.disSegCount) + "\n";
  for (size_t i = 0; i < d.keyPointArray.size(); ++i)
    out += Vec(d.keyPointArray[i]) + "," +
           (i < d.keyPointArraySide.size() ? Vec(d.keyPointArraySide[i]) : "") + "\n";
  return out;
}

std::string SaveSelf(const BuildRoad& r) {
  const auto& d = r.data;
  nlohmann::json j;
  j["__roadName"] = r.roadName;
  j["points"] = Flat(d.points);
  j["sidePoints"] = Flat(d.sidePoints);
  j["slopesOrigin"] = d.slopesOrigin;
  j["slopes"] = d.slopes;
  j["elevations"] = d.elevations;
  j["maxElevation"] = d.maxElevation;
  j["minElevation"] = d.minElevation;
  j["pStart"] = Triple(d.pStart);
  j["pEnd"] = Triple(d.pEnd);
  j["resolution"] = r.resolution;
  j["totalDistance"] = d.totalDistance;
  j["distanceArray"] = d.distanceArray;
  j["keyPointArray"] = Flat(d.keyPointArray);
  j["keyPointArraySide"] = Flat(d.keyPointArraySide);
  return j.dump();
}

// The turn tag is not written, which is why RestoreConnection sets Left on every entry. It does
// not read back id or totalDistance either.
std::string SaveConnection(const BuildRoad& r) {
  nlohmann::json j;
  j["__roadName"] = r.roadName;
  j["id"] = r.id;
  j["totalDistance"] = r.data.totalDistance;
  auto list = [](const std::vector<BuildConnection>& v) {
    nlohmann::json a = nlohmann::json::array();
    for (const auto& c : v) a.push_back({{"id", c.id}, {"dir", c.dir}});
    return a;
  };
  j["forward"] = list(r.forward);
  j["backward"] = list(r.backward);
  return j.dump();
}

bool RestoreConnection(const std::string& text, CatmullRomSpline& road, const RouteNet& net,
                       std::string* error) {
  engine::Log::Info(text);
  auto fail = [&](const std::string& why) {
    engine::Log::Error("[Route] junction file: " + why);
    if (error) *error = why;
    return false;
  };
  // With exceptions switched off, malformed text gives a discarded value, which the next check
  // turns into an ordinary failure.
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return fail("not a JSON object");
  auto list = [&](const char* key, std::vector<RouteConnection>& out) {
    auto it = j.find(key);
    // A missing key counts as an empty list, whereas a key holding anything but an array is a
    // failure.
    if (it == j.end()) return true;
    if (!it->is_array()) return false;
    for (const auto& e : *it) {
      if (!e.is_object() || !e.contains("id") || !e["id"].is_number_integer() ||
          !e.contains("dir") || !e["dir"].is_boolean())
        return false;
      CatmullRomSpline* to = net.GetRouteById(e["id"].get<int>());
      if (!to) return false;
      out.push_back({to, e["dir"].get<bool>(), RouteConnectionDirTag::Left});
    }
    return true;
  };
  // Both lists are completed here before the road is touched, so a bad entry in either leaves its
  // name and connections in place. On success the old lists are replaced, not extended.
  std::vector<RouteConnection> forward, backward;
  if (!list("forward", forward) || !list("backward", backward))
    return fail("a connection names no road of the network");
  if (auto n = j.find("__roadName"); n != j.end() && n->is_string())
    road.roadName = n->get<std::string>();
  road.forwardConnections = std::move(forward);
  road.backwardConnections = std::move(backward);
  engine::Log::Info("DONE");
  return true;
}

namespace {
bool WriteFile(const std::filesystem::path& path, const void* bytes, size_t size,
               std::string* error) {
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (out) out.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(size));
  if (!out) {
    if (error) *error = "cannot write " + path.string();
    return false;
  }
  return true;
}
bool WriteText(const std::filesystem::path& path, const std::string& text, std::string* error) {
  return WriteFile(path, text.data(), text.size(), error);
}
}  // namespace

bool BuildWorld(const std::string& worldJsonPath, const std::string& outDir, std::string* error,
                bool dumps) {
  std::ifstream in(worldJsonPath, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot read " + worldJsonPath;
    return false;
  }
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto world = WorldScene::Parse(text, error, true);
  if (!world) return false;
  std::vector<BuildRoad> roads;
  for (const auto& w : world->roads) {
    BuildRoad r;
    r.prefix = world->prefix;
    r.roadName = w.name;
    r.id = w.id;
    r.resolution = w.resolution;
    r.shouldRevert = w.shouldRevert;
    r.blendStartAndEnd = w.connector;
    r.roadType = w.roadType;
    r.roadWidth = w.roadWidth;
    r.forward = w.forward;
    r.backward = w.backward;
    InitUsingMarks(r, w.points, w.sidePoints);
    roads.push_back(std::move(r));
  }
  // The first road with the id wins, and an unknown id gives null, which BlendConnector takes as
  // nothing to join. The pointers refer into roads, so that vector must not grow while they are in
  // use.
  auto byId = [&](int id) -> const BuildRoad* {
    for (const auto& r : roads)
      if (r.id == id) return &r;
    return nullptr;
  };
  // Connectors take their ends from the roads they join, so those must be final first.
  std::vector<BuildRoad> blended = roads;
  // Blending changes the copy while byId reads the untouched list, so the result does not depend
  // on the order of the roads. A connector joined to another connector sees that one's unblended
  // ends.
  for (auto& r : blended) {
    if (!r.blendStartAndEnd) continue;
    // Just the first connection of each list shapes an end; further ones do not move it.
    const BuildRoad* f = r.forward.empty() ? nullptr : byId(r.forward[0].id);
    const BuildRoad* b = r.backward.empty() ? nullptr : byId(r.backward[0].id);
    BlendConnector(r, f, !r.forward.empty() && r.forward[0].dir, b,
                   !r.backward.empty() && r.backward[0].dir);
  }
  const std::filesystem::path out(outDir);
  const std::string& prefix = world->prefix;
  for (auto& r : blended) {
    Build(r);
    // Checked before anything of this road is written. Roads earlier in the list already have
    // their files on disk when a later one fails.
    std::string why = ValidateRouteData(r.data);
    if (!why.empty()) {
      if (error) *error = "road " + std::to_string(r.id) + ": " + why;
      return false;
    }
    std::vector<uint8_t> bytes = EncodeRouteData(&r.data);
    const std::string file = prefix + std::to_string(r.id) + ".bytes";
    engine::Log::Info("....");
    // The same bytes go out twice: under Assets/Resources, where the name matches ResourcePath,
    // and at the path GetMapsDataPath builds. The chain stops at the first failed write, whose
    // reason ends up in error.
    if (!WriteFile(out / "Assets/Resources/Maps" / file, bytes.data(), bytes.size(), error) ||
        !WriteFile(out / "Assets/_AB/Maps" / prefix / "MapsData" / file, bytes.data(), bytes.size(),
                   error) ||
        !WriteText(out / "Junctions" / (std::to_string(r.id) + ".conn"), SaveConnection(r), error))
      return false;
    if (dumps) {
      const std::filesystem::path tmp = out / "TempStuff";
      const std::string base = prefix + std::to_string(r.id);
      if (!WriteText(tmp / (base + "_slope.txt"), SlopeText(r), error) ||
          !WriteText(tmp / (base + "_height.txt"), HeightText(r), error) ||
          !WriteText(tmp / (base + "_detail.txt"), DetailText(r), error) ||
          !WriteText(tmp / (base + ".route"), SaveSelf(r), error))
        return false;
    }
  }
  // Written last, so the configuration is not touched until every road has been built and stored.
  return WriteText(out / "Assets/_AB/Maps" / prefix / (prefix + "_RouteConfig.json"),
                   world->RouteConfigJson(), error);
}

}  // namespace RouteBuilder
}  // namespace quorin
