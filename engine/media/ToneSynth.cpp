#include "engine/media/ToneSynth.h"

#include <algorithm>
#include <cmath>

namespace quorin::engine {

std::shared_ptr<const PcmBuffer> SynthTone(double seconds, const std::vector<Partial>& partials, double attack,
                                           double release) {
  auto out = std::make_shared<PcmBuffer>();
  const int64_t n = std::max<int64_t>(0, std::llround(seconds * kMixRate));
  out->samples.resize(static_cast<size_t>(n) * kMixChannels);
  for (int64_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kMixRate;
    double v = 0;
    for (const Partial& p : partials) v += p.amplitude * std::sin(2 * M_PI * p.frequency * t);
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
