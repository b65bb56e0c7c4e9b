#include "app/AppSound.h"

#include "engine/Log.h"
#include "engine/media/SoundMixer.h"

namespace quorin::app {

AppSound::~AppSound() { Stop(); }

const char* AppSound::Usage() {
  return "  --audio-out FILE     write the run's sound (music, coach tips, effects) to FILE as a WAV\n"
         "                       (16-bit PCM, 48 kHz stereo, in the ride's own time)\n";
}

int AppSound::ParseOption(int argc, char** argv, int& i, SoundOptions& o, std::string* error) {
  std::string a = argv[i];
  if (a != "--audio-out") return 0;
  if (i + 1 >= argc || !*argv[i + 1]) {
    *error = "--audio-out needs a file";
    return -1;
  }
  o.audioOut = argv[++i];
  return 1;
}

bool AppSound::Start(const SoundOptions& options, bool window, std::string* error) {
  Stop();
  engine::SoundMixer& mixer = engine::SoundMixer::Get();
  if (!options.audioOut.empty()) {
    if (!wav_.Open(options.audioOut, error)) return false;
    wavSink_ = mixer.AddSink([this](const float* s, int frames) { wav_.Write(s, frames); });
  }
  if (window) {
    std::string why;
    if (device_.Open(&why))
      deviceSink_ = mixer.AddSink([this](const float* s, int frames) { device_.Push(s, frames); });
    else
      engine::Log::Warning("[Audio] ", why, "; the app plays silent");
  }
  mixer.StartDriver();
  return true;
}

void AppSound::Stop() {
  engine::SoundMixer& mixer = engine::SoundMixer::Get();
  if (wavSink_) mixer.RemoveSink(wavSink_);
  if (deviceSink_) mixer.RemoveSink(deviceSink_);
  wavSink_ = deviceSink_ = 0;
  wav_.Close();
  device_.Close();
}

}  // namespace quorin::app
