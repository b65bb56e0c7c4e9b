// The app's sound output: the engine's mixer started for the run, its sound written to a WAV
// file with --audio-out FILE (16-bit PCM, 48 kHz stereo, in the run's virtual time) and, with --window, played on the desktop's audio device.
// The voices heard in voice rooms join the mix through its "Voice" group.
//
//   app::SoundOptions sound;
//   app::AppSound::AddOptions(cli, sound);                      // before cli.parse
//   if (!app::AppSound::CheckOptions(cli, sound, &error)) return 2;  // after it
//   app::AppSound output;
//   if (!output.Start(sound, window, &error)) ...;   // a file that cannot be written
//
// Main thread only.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/media/AudioDevice.h"
#include "engine/media/WavWriter.h"

namespace CLI {
class App;
}

namespace quorin::app {

struct SoundOptions {
  std::string audioOut;  // the WAV file of the run's sound; "": none
};

class AppSound {
 public:
  AppSound();
  ~AppSound();
  AppSound(const AppSound&) = delete;
  AppSound& operator=(const AppSound&) = delete;

  // Adds the sound options to the command line; CheckOptions checks their values once it is
  // read (false with `error` for a bad one).
  static void AddOptions(CLI::App& cli, SoundOptions& options);
  static bool CheckOptions(const CLI::App& cli, const SoundOptions& options, std::string* error);
  static const char* Usage();
  // Starts the mixer and the outputs the options ask for; false with the reason when the WAV file
  // cannot be made. A window without an audio device plays silent (logged).
  bool Start(const SoundOptions& options, bool window, std::string* error);
  // Ends the outputs (the WAV file's header is complete).
  void Stop();

 private:
  struct VoiceInput;
  // The voice of each member heard in a voice room, played through the mixer's "Voice" group.
  std::map<std::string, std::unique_ptr<VoiceInput>> voices_;
  engine::WavWriter wav_;
  engine::AudioDevice device_;
  int wavSink_ = 0, deviceSink_ = 0;
};

}  // namespace quorin::app
