// The simulated native audio player plug-in ("com.halvik.nativeavplayer.Entry"): players by id,
// each for one audio file whose length FFmpeg's libraries read when it is made; a playing
// player runs on the engine's unscaled virtual time and stops playing at the end of its track.
// A file that cannot be read gives a player that never plays. Every call is recorded. Each
// player's track is decoded when it is made and heard through the sound mixer's "Music" group
// at the player's volume, from its position on the virtual clock.
//
//   engine::SimNativeAVPlayer::Install();
//   engine::PluginObject p(engine::SimNativeAVPlayer::kClassName);
//   p.Call("Create", {int64_t{1}, std::string("/music/a.mp3")});
//   p.Call("Play", {int64_t{1}});
//
// Main thread.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/media/SoundMixer.h"
#include "engine/plugins/NativePlugin.h"

namespace quorin::engine {

class SimNativeAVPlayer : public NativePlugin {
 public:
  static constexpr const char* kClassName = "com.halvik.nativeavplayer.Entry";
  struct Player {
    std::string path;
    double length = 0;  // s; 0: unreadable, never plays
    double position = 0;
    double playingSince = -1;  // unscaled time of the last Play, -1 while not playing
    float volume = 1;
  };

  // Installs the class (and clears the call record).
  static void Install();
  static void Uninstall();
  // Every command made (queries of IsPlaying are not kept), as "Method(args)" texts, in order.
  static const std::vector<std::string>& Calls();
  // The players of the instance made last (none before).
  static const std::map<int64_t, Player>* Players();
  // The length FFmpeg reads for an audio file (s); 0 when it cannot be read.
  static double ReadLength(const std::string& path);

  SimNativeAVPlayer();
  ~SimNativeAVPlayer() override;
  std::string Invoke(const std::string& name, const PluginArgs& args) override;

 private:
  class Track;
  double Position(const Player& p) const;
  std::map<int64_t, Player> players_;
  std::map<int64_t, std::unique_ptr<Track>> tracks_;
};

}  // namespace quorin::engine
