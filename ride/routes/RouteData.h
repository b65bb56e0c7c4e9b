// The geometry record of one road and its route asset codec (MessagePack).
//
//   std::string error;
//   auto data = DecodeRouteData(bytes, &error);   // nullptr on failure, with the reason
//   std::vector<uint8_t> again = EncodeRouteData(data.get());
//
// Plain data and pure functions; any thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Math.h"

namespace quorin {

using engine::Vector3;

// One road's record. The field order is the order of the entries in the asset.
struct RouteData {
  std::vector<Vector3> points;           // centre-line control points (N >= 2)
  std::vector<Vector3> sidePoints;       // a point to the right of each control point
  std::vector<float> slopesOrigin;       // builder copy of the grades (never read in a ride)
  std::vector<float> slopes;             // grade in % per metre from the road start
  std::vector<float> elevations;         // height at distance i + 1 m
  float maxElevation = 0;
  float minElevation = 0;
  Vector3 pStart;
  Vector3 pEnd;
  float totalDistance = 0;
  std::vector<float> distanceArray;      // distance to key point k + 1 (M entries)
  std::vector<Vector3> keyPointArray;    // evenly spaced centre samples (M + 1)
  std::vector<Vector3> keyPointArraySide;  // a point to the right of each key point (M + 1)

  // Which arrays were present in the asset (absent arrays are written back as nil).
  bool hasPoints = false, hasSidePoints = false, hasSlopesOrigin = false, hasSlopes = false,
       hasElevations = false, hasDistanceArray = false, hasKeyPointArray = false,
       hasKeyPointArraySide = false;

  // Marks every array as present (records built in code).
  void MarkAllPresent();
};

// Decodes an asset. A leading nil gives an empty pointer with no error; malformed data gives an
// empty pointer and the reason in `error`. Entries may come in any order; unknown keys are
// skipped; a repeated key keeps its last value. Floats also accept float 64 and integers.
std::unique_ptr<RouteData> DecodeRouteData(const uint8_t* bytes, size_t size,
                                           std::string* error = nullptr);
inline std::unique_ptr<RouteData> DecodeRouteData(const std::vector<uint8_t>& bytes,
                                                  std::string* error = nullptr) {
  return DecodeRouteData(bytes.data(), bytes.size(), error);
}

// Encodes a record as the writer's forms (fixmap of 13, fixstr keys, float 32, shortest array
// headers); nullptr gives the single byte nil.
std::vector<uint8_t> EncodeRouteData(const RouteData* data);

// Checks what the road readers rely on: at least one key segment, key and side key arrays one
// longer than the distances, profiles of one length and at least one entry, a positive length,
// finite key points. Returns an empty string when the record is usable, else the reason.
std::string ValidateRouteData(const RouteData& data);

}  // namespace quorin
