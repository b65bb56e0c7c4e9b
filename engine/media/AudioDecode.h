// Decoding of sound files into the mixer's sample format: FFmpeg's libraries read any audio they
// know (MP3, Ogg Vorbis, AAC in MP4, WAV ...) and resample it to 48 kHz interleaved stereo floats.
//
//   std::string error;
//   auto pcm = engine::DecodeAudio(mp3Bytes, &error);            // nullptr (and error) if bad
//   auto same = engine::DecodeAudioFile("/music/a.mp3", &error);  // decoded once per file
//   float left0 = pcm->samples[0], right0 = pcm->samples[1];
//
// Any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quorin::engine {

// The mixer's output format.
constexpr int kMixRate = 48000;
constexpr int kMixChannels = 2;

struct PcmBuffer {
  std::vector<float> samples;  // interleaved stereo at kMixRate
  int64_t frames() const { return static_cast<int64_t>(samples.size() / kMixChannels); }
  double seconds() const { return static_cast<double>(frames()) / kMixRate; }
};

// The first audio stream of `bytes` as mixer samples; nullptr with `error` for data that holds
// no decodable audio.
std::shared_ptr<const PcmBuffer> DecodeAudio(std::string_view bytes, std::string* error = nullptr);

// The first audio stream at an http or https address (a video's sound track), read and decoded
// whole; gives up after `timeoutSeconds` without data, or soon after `*cancel` becomes true.
// Blocks: call it on a worker.
std::shared_ptr<const PcmBuffer> DecodeAudioUrl(const std::string& url, std::string* error = nullptr,
                                                double timeoutSeconds = 10, const std::atomic<bool>* cancel = nullptr);

// The audio of the file at `path`, decoded once and kept while the file's size and time stay the
// same; nullptr with `error` when it cannot be read or decoded.
std::shared_ptr<const PcmBuffer> DecodeAudioFile(const std::string& path, std::string* error = nullptr);

// Forgets every decoded file (tests, and memory after a class).
void ClearDecodedAudio();

}  // namespace quorin::engine
