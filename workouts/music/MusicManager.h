// MusicManager: the music of a music class, one native player per step's track (an empty name
// plays the previous track on), the next track's player made while the current one plays, the
// tip index at the ride time, and the volume balance of music, tips and class video. The root
// holds the class's manager (slot 33, "musicMan"); each class entry replaces it.
//
//   MusicManager::Replace(std::make_unique<MusicManager>(cls));
//   MusicManager& music = *MusicManager::Current();
//   music.InitBackgroundMusic();                 // the first step's track is current
//   if (music.EnterNextMusic()) music.currentMusicAudio->Play();   // at each step end
//
// Tracks play on the platform's media player; tips are read as clips. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "engine/media/AudioClip.h"
#include "engine/media/NativeAVPlayer.h"
#include "shell/ManagerSlots.h"
#include "workouts/model/WorkoutRecords.h"

namespace quorin {

class MusicManager;

// The root's holder of the class music (an empty manager until the first class entry).
class MusicHolder : public RootManager {
 public:
  static constexpr int kSlot = 33;
  std::unique_ptr<MusicManager> musicMan;
};

class MusicManager {
 public:
  std::shared_ptr<engine::AudioClip> currentTipAudio;
  std::shared_ptr<engine::AudioClip> nextTipAudio;
  // The load of the tip at currentTipIndex has ended (its clip, or none when it failed).
  bool nextTipReady = false;
  std::shared_ptr<NativeAVPlayer> currentMusicAudio;
  std::shared_ptr<NativeAVPlayer> nextMusicAudio;
  bool shouldChangeMusic = true;
  int currentTipIndex = 0;
  int maxTipIndex = -1;
  int currentMusicIndex = -1;
  int maxMusicIndex = -1;

  MusicManager() = default;
  explicit MusicManager(MusicWorkoutPtr workout);

  // The class music the root holds (an empty manager before the first class entry; never null).
  static MusicManager* Current();
  // A class entry's manager replaces the held one; the tracks of the one replaced stop.
  static void Replace(std::unique_ptr<MusicManager> next);
  // Installs the root's holder in its slot.
  static void Install();

  // The audio file `name` of the music folder as a clip; nullptr (logged) when it cannot be read.
  static std::shared_ptr<engine::AudioClip> LoadTrack(const std::string& name);
  // A native player made on the track file `name` of the music folder; nullptr (logged) when
  // the name is not a plain file name or the file is missing or holds no audio.
  static std::shared_ptr<NativeAVPlayer> CreateTrack(const std::string& name);
  // Loads the first step's track and enters it.
  void InitBackgroundMusic();
  // Moves to the next step's track; true when the track changed (the caller starts it).
  bool EnterNextMusic();
  // A class resumed at step `stepIndex`: that step's track (the last named at or before it) is
  // current and the following one loaded. True when a track is current.
  bool EnterMusicAt(int stepIndex);
  // The tip index at ride time `t`: the tip before the first not yet due (the last tip when all
  // are past); the tip after it is the next to load.
  static int TipIndexAt(const MusicWorkout& w, float t);
  // Places the tip index at ride time `t` and starts loading the next tip; returns the index
  // of the last tip already due (-1 before the first).
  int InitTip(float t);
  // currentTipIndex = idx; loads that tip's clip when idx is a tip.
  void JumpToTip(int idx);
  // The loaded tip becomes current (none when its load failed) and the following one loads.
  void EnterNextTip();
  // Loads the tip file `name` of the music folder into nextTipAudio; a file that cannot be
  // read leaves no clip (logged), so the previous tip's clip is never played again.
  void LoadTipWithName(const std::string& name);
  // Drops the loaded tip clip (a tip passed over) so that the next tip plays its own audio.
  void DropNextTip();
  // Stops both tracks and drops them and both tips.
  void StopNativeMusic();
  // Pauses / resumes the current track; whether it plays.
  void Pause();
  void UnPause();
  bool IsPlaying() const;
  const MusicWorkoutPtr& workout() const { return workout_; }

  // Applies the volume rules (Balance) to the playing track, the sound manager's tip source and
  // the class video with the rider's settings; `videoPlaying`: the in-ride class video plays.
  // Nothing without a current track.
  void CheckVolumeChange(bool videoPlaying);

  // The volumes of the track, the tip source and the class video.
  struct Volumes {
    float music = 0, tip = 0, video = 0;
  };
  // The balance: `paused` mutes the track; a playing video gets 1.4 v and the track 0.1 b
  // (v about 0: v and b), tips 0; a playing tip (t not 0) gets 1.4 t and the track 0.1 b;
  // otherwise b and t. Tips are held to 0..1.
  static Volumes Balance(float b, float t, float v, bool paused, bool videoPlaying, bool tipPlaying);

 private:
  // The name of the track step `i` plays ("" when it names none).
  std::string TrackOf(int i) const;
  void Preload(int after);
  MusicWorkoutPtr workout_;
};

}  // namespace quorin
