// A small simulated ride for the record tests, the crash writer and the benchmark: plain values
// over time, the same for the same second, with a lap every `lapSeconds`.
//
//   for (int i = 0; i < 3600; ++i) WriteSimSecond(enc, start, i);
//
// Any thread (pure functions).
#pragma once

#include <cmath>
#include <cstdint>

#include "records/QuorinSTEncoder.h"

namespace quorin::sim {

struct SimSample {
  int64_t t = 0;  // Unix ms
  float power = 0, speed = 0, cadence = 0, heart = 0, distance = 0, elevation = 0, slope = 0;
  float posx = 0, posz = 0;
  uint32_t road = 0;
  bool direction = true;
  float roadDistance = 0;
  int32_t coachRidingTime = 0;
};

inline SimSample SimRideSample(int64_t startMs, int i) {
  SimSample s;
  s.t = startMs + 1000LL * i + 37;  // a little after each whole second
  s.power = 150.0f + 60.0f * std::sin(i * 0.05f);
  s.speed = i == 0 ? 0.0f : 8.0f + 2.0f * std::sin(i * 0.01f);
  s.cadence = 85.0f + (i % 7);
  s.heart = 120.0f + (i % 40);
  s.distance = 8.5f * i;
  s.elevation = 20.0f * std::sin(i * 0.002f);
  s.slope = 3.0f * std::cos(i * 0.002f);
  s.posx = 0.8f * i;
  s.posz = -0.3f * i;
  s.road = 10u + static_cast<uint32_t>(i / 900);
  s.direction = (i / 1800) % 2 == 0;
  s.roadDistance = std::fmod(8.5f * i, 7650.0f);
  s.coachRidingTime = i;
  return s;
}

// The entries of second `i`: lap end and lap start at each lap boundary, then the instant and
// the sample.
inline void WriteSimSecond(QuorinSTEncoder& enc, int64_t startMs, int i, int lapSeconds = 600) {
  SimSample s = SimRideSample(startMs, i);
  if (i > 0 && i % lapSeconds == 0) {
    enc.WriteLapEnd(12, 9, lapSeconds * 1000LL, 8.5f * lapSeconds, static_cast<float>(lapSeconds), 95, 240, 11.5f, 95,
                    170, 151, 88, 140, s.t);
    enc.WriteLapStart(s.t);
  }
  enc.WriteQuorinInstantMsg(s.t, s.road, s.direction, s.roadDistance, s.coachRidingTime, 0, ElectricEnergyStatus::NUll);
  enc.WriteRecord(s.power, s.speed, s.cadence, s.heart, s.distance, s.elevation, s.slope, s.t, s.posx, s.posz,
                  nullptr, nullptr);
}

}  // namespace quorin::sim
