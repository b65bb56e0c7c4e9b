// A sound clip: name, length and format. The engine plays clips as timelines; no samples are
// mixed, so a clip needs only its metadata.
//
//   auto tick = engine::AudioClip::Create("countdown", 1.5);
//   source->clip = tick;
//
// Immutable once made; any thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace quorin::engine {

struct AudioClip {
  std::string name;
  double length = 0;  // seconds
  int frequency = 44100;
  int channels = 2;
  int64_t samples() const { return static_cast<int64_t>(length * frequency); }

  // A clip of `lengthSeconds` (negative lengths give 0).
  static std::shared_ptr<AudioClip> Create(std::string name, double lengthSeconds, int frequency = 44100,
                                           int channels = 2) {
    auto c = std::make_shared<AudioClip>();
    c->name = std::move(name);
    c->length = lengthSeconds > 0 ? lengthSeconds : 0;
    c->frequency = frequency > 0 ? frequency : 44100;
    c->channels = channels > 0 ? channels : 1;
    return c;
  }
};

}  // namespace quorin::engine
