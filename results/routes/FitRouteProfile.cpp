#include "results/routes/FitRouteProfile.h"

namespace quorin::FitRouteProfile {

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
  for (size_t i = 0; i < samples.size(); ++i) {
    double g = 0;
    size_t from = i == 0 ? 0 : i - 1, to = i == 0 ? 1 : i;
    if (to < samples.size() && samples[to].d > samples[from].d)
      g = (samples[to].a - samples[from].a) / (samples[to].d - samples[from].d) * 100.0;
    if (i > 0 && samples[i].a > samples[i - 1].a) ascend += samples[i].a - samples[i - 1].a;
    out.push_back({{"a", samples[i].a}, {"d", samples[i].d}, {"g", g}, {"lat", samples[i].lat},
                   {"lon", samples[i].lon}, {"ascend", ascend}});
  }
  return out;
}

}  // namespace quorin::FitRouteProfile
