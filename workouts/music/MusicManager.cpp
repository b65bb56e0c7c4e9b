/*
 * Plays a class's music and spoken tips by always holding two of each: the current one and the
 * next, loaded ahead. Music moves by step through EnterNextMusic, or EnterMusicAt for a jump; tips
 * move through InitTip, EnterNextTip and DropNextTip. Entering a step only swaps players, and
 * playback is started by UnPause. CheckVolumeChange balances music, tip and video against each
 * other. One manager is current at a time, held by the root or by a loose pointer, and Replace
 * stops the old one's music before swapping.
 */
#include "workouts/music/MusicManager.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/Log.h"
#include "engine/media/AudioProbe.h"
#include "shell/GameController.h"
#include "settings/MediaVolumes.h"
#include "workouts/music/MusicDownloadManager.h"
#include "workouts/video/VideoManager.h"

namespace quorin {
namespace {
// Without a root (tests of the pages alone) the manager is held here.
std::unique_ptr<MusicManager> looseMusic;

// Returns the owning pointer by reference so that Current can fill it and Replace can swap it in
// place, wherever it is held.
std::unique_ptr<MusicManager>& Held() {
  if (auto* gc = GameController::manager)
    if (auto* h = gc->Get<MusicHolder>()) return h->musicMan;
  return looseMusic;
}
}  // namespace

MusicManager* MusicManager::Current() {
  auto& held = Held();
  if (!held) held = std::make_unique<MusicManager>();
  return held.get();
}

void MusicManager::Replace(std::unique_ptr<MusicManager> next) {
  auto& held = Held();
  if (held) held->StopNativeMusic();
  // A null `next` becomes an empty manager, so there is a manager without a workout rather than
  // none.
  held = next ? std::move(next) : std::make_unique<MusicManager>();
}

// The hook asks Current() on each call instead of keeping a pointer, so it stays right after
// Replace.
void MusicManager::Install() {
  // The sound manager's mute and un-mute reach the class track playing now.
  NativeAVPlayer::classTrack = [] { return Current()->currentMusicAudio.get(); };
  ManagerSlots::Install(MusicHolder::kSlot, "musicMan", [] {
    auto h = std::make_unique<MusicHolder>();
    h->musicMan = std::make_unique<MusicManager>();
    return h;
  });
}

MusicManager::MusicManager(MusicWorkoutPtr workout) : workout_(std::move(workout)) {
  std::error_code ec;
  std::filesystem::create_directories(MusicDownloadManager::MusicFolder(), ec);
  if (!workout_) return;
  currentTipIndex = 0;
  // The max indexes are the last valid ones, so an empty list gives -1 and the range checks refuse
  // every index.
  maxTipIndex = static_cast<int>(workout_->tipList.size()) - 1;
  maxMusicIndex = static_cast<int>(workout_->stepList.size()) - 1;
}

// Reads the whole file into memory as a clip, which is how tips are loaded; music goes through
// CreateTrack, which gives a native player the path.
std::shared_ptr<engine::AudioClip> MusicManager::LoadTrack(const std::string& name) {
  if (!MusicDownloadManager::IsPlainName(name)) {
    engine::Log::Error("[Music] the track name \"", name, "\" is not a plain file name");
    return nullptr;
  }
  const auto path = std::filesystem::path(MusicDownloadManager::MusicFolder()) / name;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    engine::Log::Warning("[Music] the track ", name, " cannot be opened");
    return nullptr;
  }
  std::ostringstream bytes;
  bytes << in.rdbuf();
  std::string error;
  auto clip = engine::AudioClip::FromBytes(bytes.str(), name, &error);
  if (!clip) engine::Log::Warning("[Music] the track ", name, " cannot be read: ", error);
  return clip;
}

std::shared_ptr<NativeAVPlayer> MusicManager::CreateTrack(const std::string& name) {
  if (!MusicDownloadManager::IsPlainName(name)) {
    engine::Log::Error("[Music] the track name \"", name, "\" is not a plain file name");
    return nullptr;
  }
  const std::string path = (std::filesystem::path(MusicDownloadManager::MusicFolder()) / name).string();
  std::error_code ec;
  // Only a file that exists and has no length is refused here. A missing one goes on to Create,
  // whose failure is reported below.
  if (std::filesystem::is_regular_file(path, ec) && engine::AudioFileLength(path) <= 0) {
    engine::Log::Warning("[Music] the track ", name, " holds no audio");
    return nullptr;
  }
  auto player = std::make_shared<NativeAVPlayer>();
  if (!player->Create(path)) {
    engine::Log::Warning("[Music] the track ", name, " cannot be opened");
    return nullptr;
  }
  return player;
}

// An empty name means that the step has no track of its own or that the index is out of range.
// Callers take it as "keep the music that is on".
std::string MusicManager::TrackOf(int i) const {
  if (!workout_ || i < 0 || i > maxMusicIndex) return "";
  const auto& s = workout_->stepList[static_cast<size_t>(i)];
  return s ? s->musicName : "";
}

void MusicManager::Preload(int after) {
  // A track that cannot be opened leaves the one loaded before in place.
  if (after + 1 > maxMusicIndex) return;
  const std::string name = TrackOf(after + 1);
  if (name.empty()) return;
  if (auto player = CreateTrack(name)) nextMusicAudio = std::move(player);
}

void MusicManager::InitBackgroundMusic() {
  if (!workout_ || workout_->stepList.empty()) return;
  if (auto player = CreateTrack(TrackOf(0))) nextMusicAudio = std::move(player);
  EnterNextMusic();
}

bool MusicManager::EnterNextMusic() {
  // Past the last step neither the index nor the current track changes, so the last track is left
  // alone.
  if (maxMusicIndex < currentMusicIndex + 1) return shouldChangeMusic = false;
  if (currentMusicIndex == -1) {
    currentMusicIndex = 0;
    shouldChangeMusic = true;
  } else {
    ++currentMusicIndex;
    // A step without a name keeps the current track. With steps A, unnamed, B: step 0 takes A,
    // step 1 changes nothing but preloads B, and step 2 stops A and takes B.
    shouldChangeMusic = !TrackOf(currentMusicIndex).empty();
  }
  if (shouldChangeMusic) {
    // The track playing stops; the one made for this step takes its place.
    if (currentMusicAudio && currentMusicAudio != nextMusicAudio) currentMusicAudio->Stop();
    currentMusicAudio = nextMusicAudio;
  }
  Preload(currentMusicIndex);
  return shouldChangeMusic;
}

bool MusicManager::EnterMusicAt(int stepIndex) {
  if (!workout_ || stepIndex < 0 || stepIndex > maxMusicIndex) return false;
  // Walks back to the step whose track would be playing here. With steps A, unnamed, B, entering
  // step 1 creates A again, sets the index to 1 and preloads B.
  int named = stepIndex;
  while (named > 0 && TrackOf(named).empty()) --named;
  if (currentMusicAudio) currentMusicAudio->Stop();
  currentMusicAudio = CreateTrack(TrackOf(named));
  currentMusicIndex = stepIndex;
  shouldChangeMusic = currentMusicAudio != nullptr;
  // Cleared first because Preload leaves the old value when it has nothing to load, and that track
  // would belong to the position before the jump.
  nextMusicAudio = nullptr;
  Preload(stepIndex);
  return shouldChangeMusic;
}

// Gives the last tip that began before `t`, or -1. It relies on tipList being sorted by beginTime.
// A tip within 0.001 of `t` counts as still to come: with tips at 10, 20 and 30, a time of 15
// gives 0, 20 also gives 0 and 35 gives 2.
int MusicManager::TipIndexAt(const MusicWorkout& w, float t) {
  const int n = static_cast<int>(w.tipList.size());
  for (int i = 0; i < n; ++i) {
    const float b = w.tipList[static_cast<size_t>(i)]->beginTime;
    if (std::fabs(b - t) < 1e-3f || b > t) return i - 1;
  }
  return n - 1;
}

int MusicManager::InitTip(float t) {
  if (!workout_) return -1;
  const int cur = TipIndexAt(*workout_, t);
  // Loads the tip after the one returned, so a tip that begins exactly at `t` is the next to play
  // and is not missed.
  JumpToTip(cur + 1);
  return cur;
}

void MusicManager::JumpToTip(int idx) {
  // currentTipIndex is the tip waiting in nextTipAudio, not the one playing; after EnterNextTip
  // the playing tip is one lower. Past the last tip the index still moves, but nothing is loaded
  // and nextTipReady stays false.
  currentTipIndex = idx;
  nextTipAudio = nullptr;
  nextTipReady = false;
  if (!workout_ || idx < 0 || idx > maxTipIndex) return;
  const auto& tip = workout_->tipList[static_cast<size_t>(idx)];
  LoadTipWithName(tip ? tip->key : "");
}

void MusicManager::EnterNextTip() {
  currentTipAudio = nextTipAudio;
  JumpToTip(currentTipIndex + 1);
}

void MusicManager::LoadTipWithName(const std::string& name) {
  nextTipAudio = name.empty() ? nullptr : LoadTrack(name);
  if (!nextTipAudio && !name.empty()) engine::Log::Warning("[Music] the tip ", name, " has no audio");
  // Ready means that loading was tried, not that there is audio: a tip without a usable file is
  // ready with a null clip.
  nextTipReady = true;
}

// Skips the waiting tip and loads the one after it, leaving currentTipAudio as it is, unlike
// EnterNextTip.
void MusicManager::DropNextTip() {
  nextTipAudio = nullptr;
  JumpToTip(currentTipIndex + 1);
}

void MusicManager::StopNativeMusic() {
  // The current track is dropped as well: a class whose music was closed does not start it
  // again when the rider pedals on.
  if (currentMusicAudio) currentMusicAudio->Stop();
  // Both pointers can hold the same player, when no other track has been preloaded since the last
  // change; it is then stopped once.
  if (nextMusicAudio && nextMusicAudio != currentMusicAudio) nextMusicAudio->Stop();
  currentMusicAudio = nullptr;
  nextMusicAudio = nullptr;
  currentTipAudio = nullptr;
  nextTipAudio = nullptr;
}

void MusicManager::Pause() {
  if (currentMusicAudio) currentMusicAudio->Pause();
}

void MusicManager::UnPause() {
  if (currentMusicAudio) currentMusicAudio->Play();
}

bool MusicManager::IsPlaying() const { return currentMusicAudio && currentMusicAudio->IsPlaying(); }

void MusicManager::CheckVolumeChange(bool videoPlaying) {
  if (!currentMusicAudio) return;
  auto* gc = GameController::manager;
  const SystemSettingsInfo* s = gc && gc->settingsInfo ? &*gc->settingsInfo : nullptr;
  // Without settings, music and tips play at full volume and the video is silent.
  const float b = s ? s->bgVolumeValue : 1, t = s ? s->tipVolumeValue : 1, v = s ? s->videoVoiceVolume : 0;
  StaticSoundMan* sound = StaticSoundMan::instance;
  const bool mute = sound && sound->needPauseMusic();
  const bool tip = sound && sound->TipPlaying();
  const Volumes vol = Balance(b, t, v, mute, videoPlaying, tip);
  currentMusicAudio->SetVolume(vol.music);
  if (sound) sound->SetTipSourceVolume(vol.tip);
  if (auto* vm = VideoManager::Current(); videoPlaying && vm) vm->SetVideoVolume(vol.video);
}

MusicManager::Volumes MusicManager::Balance(float b, float t, float v, bool paused, bool videoPlaying,
                                            bool tipPlaying) {
  Volumes out;
  if (videoPlaying) {
    // A muted video leaves the music at its own level. Otherwise the music drops to a tenth: b =
    // 0.5 and v = 0.5 give music 0.05, video 0.7 and tip 0.
    const bool mute = std::fabs(v) < 1e-4f;
    out.video = mute ? v : 1.4f * v;
    out.music = mute ? b : 0.1f * b;
    out.tip = 0;
  } else if (tipPlaying && std::fabs(t) >= 1e-4f) {
    out.music = 0.1f * b;
    out.tip = std::clamp(1.4f * t, 0.f, 1.f);
  } else {
    out.music = b;
    out.tip = std::clamp(t, 0.f, 1.f);
  }
  // Applied last so that it overrides each case above; tip and video volumes are not affected.
  if (paused) out.music = 0;
  return out;
}

}  // namespace quorin
