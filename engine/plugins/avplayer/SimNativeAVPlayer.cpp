/*
 * Plays audio files by id on the engine's virtual clock and mixes their sound. Invoke turns each
 * named command into a change of a Player's position and playingSince. No timer runs: the current
 * position is worked out from those two whenever it is asked for. Each readable player also has a
 * Track, which looks its Player up by id at every mix, so commands reach the sound without telling
 * the Track. Create has to come before the other commands for an id.
 */
#include "engine/plugins/avplayer/SimNativeAVPlayer.h"

#include <algorithm>
#include <sstream>

#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/media/AudioProbe.h"

namespace quorin::engine {
namespace {

std::vector<std::string>& CallLog() {
  static std::vector<std::string> calls;
  return calls;
}

SimNativeAVPlayer*& Current() {
  static SimNativeAVPlayer* current = nullptr;
  return current;
}

// A missing argument or one of another type gives 0, so a call without an id addresses player 0. A
// double is cut towards zero: 2.9 becomes 2.
int64_t IntArg(const PluginArgs& args, size_t i) {
  if (i >= args.size()) return 0;
  if (auto* v = std::get_if<int64_t>(&args[i])) return *v;
  if (auto* d = std::get_if<double>(&args[i])) return static_cast<int64_t>(*d);
  return 0;
}

double Now() { return MainLoop::Get().UnscaledTime(); }

// Strings are written without quotes: Create with 1 and /music/a.mp3 is logged as "Create(1,
// /music/a.mp3)".
std::string Describe(const std::string& name, const PluginArgs& args) {
  std::ostringstream out;
  out << name << "(";
  for (size_t i = 0; i < args.size(); ++i) {
    if (i) out << ", ";
    std::visit([&](const auto& v) { out << v; }, args[i]);
  }
  out << ")";
  return out.str();
}

}  // namespace

// A player's sound: its track's samples at the player's unclamped position (silence past the end).
class SimNativeAVPlayer::Track : public MixerInput {
 public:
  Track(const SimNativeAVPlayer& owner, int64_t id, std::shared_ptr<const PcmBuffer> pcm)
      : owner_(owner), id_(id), pcm_(std::move(pcm)) {
    SoundMixer::Get().Attach(this);
  }
  AudioMixerGroup* MixGroup() const override { return SoundMixer::Get().NamedGroup("Music"); }
  float MixGain() const override {
    const Player* p = Find();
    return p && p->playingSince >= 0 ? std::clamp(p->volume, 0.0f, 1.0f) : 0.0f;
  }
  bool MixRender(float* out, int frames, float scale) override {
    const Player* p = Find();
    if (!p || p->playingSince < 0 || !pcm_) return false;
    return RenderPcmSpan(*pcm_, p->position + (Now() - p->playingSince), 0, false, scale, out, frames);
  }

 private:
  const Player* Find() const {
    auto it = owner_.players_.find(id_);
    return it == owner_.players_.end() ? nullptr : &it->second;
  }
  const SimNativeAVPlayer& owner_;
  int64_t id_;
  std::shared_ptr<const PcmBuffer> pcm_;
};

void SimNativeAVPlayer::Install() {
  CallLog().clear();
  PluginRegistry::Register(kClassName, [](const PluginArgs&) { return std::make_unique<SimNativeAVPlayer>(); });
}

void SimNativeAVPlayer::Uninstall() { PluginRegistry::Unregister(kClassName); }

const std::vector<std::string>& SimNativeAVPlayer::Calls() { return CallLog(); }

const std::map<int64_t, SimNativeAVPlayer::Player>* SimNativeAVPlayer::Players() {
  return Current() ? &Current()->players_ : nullptr;
}

double SimNativeAVPlayer::ReadLength(const std::string& path) { return AudioFileLength(path); }

SimNativeAVPlayer::SimNativeAVPlayer() { Current() = this; }

SimNativeAVPlayer::~SimNativeAVPlayer() {
  // A newer instance may already have taken the slot; it stays current when the older one goes.
  if (Current() == this) Current() = nullptr;
}

// With length 180, position 10 and playingSince 100, time 130 gives 40, and time 400 gives 180,
// not 310.
double SimNativeAVPlayer::Position(const Player& p) const {
  if (p.playingSince < 0) return p.position;
  return std::min(p.length, p.position + (Now() - p.playingSince));
}

std::string SimNativeAVPlayer::Invoke(const std::string& name, const PluginArgs& args) {
  // Commands are logged for the tests to read; the pages ask IsPlaying every frame, so the
  // queries are not (a long ride would grow the log without bound).
  if (name != "IsPlaying") CallLog().push_back(Describe(name, args));
  const int64_t id = IntArg(args, 0);
  if (name == "Create") {
    Player p;
    if (args.size() > 1)
      if (auto* path = std::get_if<std::string>(&args[1])) p.path = *path;
    p.length = ReadLength(p.path);
    if (p.length <= 0) Log::Warning("[AVPlayer] ", p.path, " cannot be played");
    // Creating an id again replaces its player, which starts stopped at 0 with volume 1; the old
    // track goes too.
    players_[id] = p;
    tracks_.erase(id);
    if (p.length > 0) {
      std::string error;
      auto pcm = DecodeAudioFile(p.path, &error);
      if (!pcm) Log::Warning("[AVPlayer] ", p.path, ": ", error, "; it plays silent");
      tracks_[id] = std::make_unique<Track>(*this, id, std::move(pcm));
    }
    return "";
  }
  auto it = players_.find(id);
  // An unknown id is no error: queries read "false" and commands do nothing.
  if (it == players_.end()) return name == "IsPlaying" ? "false" : "";
  Player& p = it->second;
  if (name == "Play") {
    // A player that played to its end starts its track again, as a finished media player does.
    if (p.length > 0 && (p.playingSince < 0 || Position(p) >= p.length)) {
      // Play on a player in mid-track changes nothing. One paused at 4 of 10 s resumes at 4, one
      // that reached 10 starts at 0.
      p.position = Position(p) >= p.length ? 0 : p.position;
      p.playingSince = Now();
    }
  } else if (name == "Pause") {
    p.position = Position(p);
    p.playingSince = -1;
  } else if (name == "Stop") {
    p.position = 0;
    p.playingSince = -1;
  } else if (name == "IsPlaying") {
    // playingSince stays set when a track runs out, so the position has to be compared as well.
    return p.playingSince >= 0 && Position(p) < p.length ? "true" : "false";
  } else if (name == "SetVolume") {
    if (args.size() > 1) {
      // The volume is stored as given and clamped in MixGain: 1.5 is kept but mixed as 1.
      if (auto* v = std::get_if<double>(&args[1])) p.volume = static_cast<float>(*v);
    }
  } else {
    Log::Warning("[AVPlayer] no method ", name);
  }
  return "";
}

}  // namespace quorin::engine
