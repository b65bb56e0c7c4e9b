// A sound clip: name, length, format and the samples the mixer plays. FromBytes reads the length
// and format from WAV and MP3 files and decodes their audio; Create makes a clip of a length
// (silent, or with samples made by the caller).
//
//   auto tick = engine::AudioClip::Create("countdown", 1.5);
//   auto tip = engine::AudioClip::FromBytes(downloadedMp3, "tip_3", &error);   // nullptr if bad
//   source->clip = tick;
//
// Immutable once made; any thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/media/AudioDecode.h"

namespace quorin::engine {

struct AudioClip {
  std::string name;
  double length = 0;  // seconds
  int frequency = 44100;
  int channels = 2;
  // The sound at the mixer's rate (nullptr: the clip is silent).
  std::shared_ptr<const PcmBuffer> pcm;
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

  // A clip of the samples in `pcm` (its length is theirs).
  static std::shared_ptr<AudioClip> FromSamples(std::string name, std::shared_ptr<const PcmBuffer> pcm) {
    auto c = Create(std::move(name), pcm ? pcm->seconds() : 0, kMixRate, kMixChannels);
    c->pcm = std::move(pcm);
    return c;
  }

  // A clip with the length and format read from WAV (RIFF PCM or other codecs with a byte rate)
  // or MP3 (MPEG audio frames, ID3 tags skipped) bytes; nullptr (and `error`) for anything else
  // or for damaged data. The audio is decoded for the mixer; a clip whose audio cannot be decoded
  // keeps its length and stays silent (logged).
  static std::shared_ptr<AudioClip> FromBytes(std::string_view bytes, std::string name, std::string* error = nullptr);
};

}  // namespace quorin::engine
