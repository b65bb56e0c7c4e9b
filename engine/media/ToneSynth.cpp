#include "engine/media/ToneSynth.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace quorin::engine {

std::shared_ptr<const PcmBuffer> SynthTone(double seconds, const std::vector<Partial>& partials, double attack,
                                           double release) {
  auto out = std::make_shared<PcmBuffer>();
  const int64_t n = std::max<int64_t>(0, std::llround(seconds * kMixRate));
  out->samples.resize(static_cast<size_t>(n) * kMixChannels);
  // Each partial's sine is stepped by turning its phasor one sample's angle, set afresh from
  // the sine itself every kReseed samples: a sine a sample costs a second's tone a few
  // milliseconds, and the turned phasor stays within 1e-12 of it.
  constexpr int64_t kReseed = 4096;
  struct Phasor {
    double c, s, stepC, stepS, w;
  };
  std::vector<Phasor> phasors;
  for (const Partial& p : partials) {
    const double w = 2 * M_PI * p.frequency / kMixRate;
    phasors.push_back({1, 0, std::cos(w), std::sin(w), w});
  }
  for (int64_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kMixRate;
    const bool reseed = i % kReseed == 0;
    double v = 0;
    for (size_t k = 0; k < partials.size(); ++k) {
      Phasor& f = phasors[k];
      if (reseed) {
        f.c = std::cos(f.w * static_cast<double>(i));
        f.s = std::sin(f.w * static_cast<double>(i));
      }
      v += partials[k].amplitude * f.s;
      const double c = f.c * f.stepC - f.s * f.stepS;
      f.s = f.s * f.stepC + f.c * f.stepS;
      f.c = c;
    }
    double env = 1;
    if (attack > 0 && t < attack) env = t / attack;
    const double tail = seconds - t;
    if (release > 0 && tail < release) env = std::min(env, std::max(0.0, tail / release));
    const auto s = static_cast<float>(v * env);
    out->samples[static_cast<size_t>(2 * i)] = s;
    out->samples[static_cast<size_t>(2 * i + 1)] = s;
  }
  return out;
}

}  // namespace quorin::engine
