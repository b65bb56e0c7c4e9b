#include "results/routes/FitRouteProfile.h"

namespace quorin::FitRouteProfile {

namespace {
constexpr double kWindow = 50;  // metres
}  // namespace

nlohmann::json Records(const std::vector<FitRecord>& records) {
  struct Sample {
    double a, d, lat, lon;
  };
  std::vector<Sample> samples;
  samples.reserve(records.size());
  double lastAlt = 0, lastLat = 0, lastLon = 0;
  bool haveAlt = false;
  for (const FitRecord& r : records) {
    if (!r.distance) continue;
    if (!samples.empty() && *r.distance < samples.back().d) continue;
    if (r.altitude) lastAlt = *r.altitude, haveAlt = true;
    if (r.latitude && r.longitude) lastLat = *r.latitude, lastLon = *r.longitude;
    if (!haveAlt && !r.altitude) continue;
    samples.push_back({lastAlt, *r.distance, lastLat, lastLon});
  }
  nlohmann::json out = nlohmann::json::array();
  double ascend = 0;
  size_t back = 0;  // the sample at least kWindow metres before the current one
  for (size_t i = 0; i < samples.size(); ++i) {
    double g = 0;
    // Altitudes come in 0.2 m steps: the grade is taken over at least kWindow metres.
    while (back + 1 < i && samples[i].d - samples[back + 1].d >= kWindow) ++back;
    size_t from = back, to = i;
    if (i == 0 || samples[i].d - samples[from].d < kWindow) {
      // The start: the first stretch of the window's length ahead.
      from = 0;
      to = i;
      while (to + 1 < samples.size() && samples[to].d - samples[0].d < kWindow) ++to;
      if (i > 0 && samples[i].d - samples[0].d >= kWindow) to = i;
    }
    if (to < samples.size() && samples[to].d > samples[from].d)
      g = (samples[to].a - samples[from].a) / (samples[to].d - samples[from].d) * 100.0;
    if (i > 0 && samples[i].a > samples[i - 1].a) ascend += samples[i].a - samples[i - 1].a;
    out.push_back({{"a", samples[i].a},
                   {"d", samples[i].d},
                   {"g", g},
                   {"lat", samples[i].lat},
                   {"lon", samples[i].lon},
                   {"ascend", ascend}});
  }
  return out;
}

}  // namespace quorin::FitRouteProfile
