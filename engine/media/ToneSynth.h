// Short sounds made from sine partials at the mixer's rate: the app's beeps, clicks and loops
// that ship no recorded sound.
//
//   auto beep = engine::SynthTone(0.3, {{880, 0.4f}}, 0.005, 0.1);   // 880 Hz, fades out
//   auto clip = engine::AudioClip::FromSamples("beep", beep);
//
// Any thread.
#pragma once

#include <memory>
#include <vector>

#include "engine/media/AudioDecode.h"

namespace quorin::engine {

struct Partial {
  double frequency;  // Hz
  float amplitude;   // peak, 0..1
};

// `seconds` of the partials summed, rising over `attack` s and falling over the last `release`
// s (0: none, which for whole cycles of every partial gives a sound that loops without a seam).
std::shared_ptr<const PcmBuffer> SynthTone(double seconds, const std::vector<Partial>& partials, double attack,
                                           double release);

}  // namespace quorin::engine
