// Where the rider's voice comes from: the computer's microphone through SDL2's audio capture
// (in the window), or a WAV file played as the microphone (headless runs, "voice_mic_file", the
// command line's --mic). Either gives 20 ms frames of 48 kHz mono float PCM.
//
//   std::string error;
//   auto mic = Microphone::Open(&error);   // nullptr: no microphone on this run
//   float pcm[kVoiceFrameSamples];
//   while (mic->ReadFrame(pcm)) Send(pcm);
//
// Open and ReadFrame: main thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace quorin::engine {

class Microphone {
 public:
  virtual ~Microphone() = default;
  // True for a file: the engine takes one frame per 20 ms of the loop's time. A live device
  // hands over what it captured.
  virtual bool Paced() const = 0;
  // The next 20 ms, false when a live device has not captured a whole frame yet.
  virtual bool ReadFrame(float* out) = 0;

  // The microphone of this run: the file the setting "voice_mic_file" names, else the capture
  // device when the app shows a window, else none. A file that cannot be read is an error.
  static std::unique_ptr<Microphone> Open(std::string* error);
  // A WAV file (8, 16, 24 or 32-bit integer or 32-bit float PCM, any rate and channel count),
  // mixed down to mono and resampled to 48 kHz. After its end the microphone is silent.
  static std::unique_ptr<Microphone> FromWav(const std::string& path, std::string* error);
  // The same from samples already at 48 kHz mono.
  static std::unique_ptr<Microphone> FromSamples(std::vector<float> samples);
  // SDL2's default capture device.
  static std::unique_ptr<Microphone> Capture(std::string* error);
};

// Reads a WAV file's samples as 48 kHz mono (tests and the file microphone).
bool ReadWavMono48k(const std::string& bytes, std::vector<float>* out, std::string* error);
// A 16-bit mono WAV file of `samples` at `rate` (recordings, and test microphones).
std::string WavMono16(const std::vector<float>& samples, int rate);

}  // namespace quorin::engine
