// NativeAVPlayer: one native audio player of the platform's media player plug-in
// ("com.halvik.nativeavplayer.Entry"), known to the plug-in by an id. Ids are 1, 2, 3 ... in
// creation order and never reused; a file that is not there draws none. Volumes are 0..1 and
// sent only when they change. The plug-in reports nothing but IsPlaying: the end of a track,
// or a player that never started, shows there.
//
//   NativeAVPlayer track;
//   if (track.Create(path)) track.Play();        // plays at track.currentVolume
//   bool done = !track.IsPlaying();
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/Task.h"
#include "engine/media/AudioClip.h"
#include "engine/plugins/NativePlugin.h"

namespace quorin {

class NativeAVPlayer {
 public:
  bool prepared = false;
  std::shared_ptr<engine::AudioClip> clip;
  float currentVolume = 1;
  int currentID = 0;
  // The file the native player was made on ("" before Create).
  std::string filePath;

  // The plug-in calls by id.
  static void Create(int id, const std::string& filePath);
  static void Play(int id);
  static void Stop(int id);
  static void Pause(int id);
  static bool IsPlaying(int id);
  static void SetVolume(int id, float volume);
  // The next id (1 for the first).
  static int GenerateID();
  // The one plug-in instance, made at the first call that needs it.
  static engine::PluginObject& GetAndroidObject();
  // Forgets the ids and the instance (tests).
  static void ResetForTests();

  // False (no id drawn, nothing sent) when no file is at `filePath`.
  bool Create(const std::string& filePath);
  // Starts the player, then sends its volume.
  void Play();
  void Stop();
  void Pause();
  bool IsPlaying();
  // Nothing when about equal to the current volume; otherwise stored and sent.
  void SetVolume(float volume);
  bool IsMute() const { return currentVolume < 0.01f; }
  // Loads the file `name` of the music folder (persistent data + "LocalMusic") as an engine
  // clip; a failed load is logged and leaves `clip` and `prepared` as they were.
  engine::Task<void> LoadMusicWithName(std::string name);

  // The class music player whose volume the settings and the class pages set.
  static NativeAVPlayer& ClassMusic();
  // The player of the class track playing now (none outside a class); the class music installs it.
  static inline std::function<NativeAVPlayer*()> classTrack;
};

}  // namespace quorin
