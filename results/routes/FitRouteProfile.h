// The route profile of an activity file: the records of a FIT file turned into the samples a
// route ride follows, each {"a": altitude m, "d": distance m, "g": grade % of the stretch that
// ends there, taken over at least 50 m so that the altitude's 0.2 m steps do not show (the
// first samples take the first 50 m's), "lat", "lon" (degrees), "ascend":
// metres climbed so far}. Records without a distance, or whose distance goes back, are left out;
// a record without altitude keeps the one before.
//
//   auto decoded = FitDecoder::Decode(bytes);
//   nlohmann::json records = FitRouteProfile::Records(decoded.records);
//
// Any thread (pure functions).
#pragma once

#include <nlohmann/json.hpp>
#include <vector>

#include "results/routes/FitDecoder.h"

namespace quorin::FitRouteProfile {

nlohmann::json Records(const std::vector<FitRecord>& records);

}  // namespace quorin::FitRouteProfile
