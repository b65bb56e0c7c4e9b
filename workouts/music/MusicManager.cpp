#include "workouts/music/MusicManager.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/Log.h"
#include "workouts/music/MusicDownloadManager.h"

namespace quorin {

MusicManager::MusicManager(MusicWorkoutPtr workout) : workout_(std::move(workout)) {
  std::error_code ec;
  std::filesystem::create_directories(MusicDownloadManager::MusicFolder(), ec);
  if (!workout_) return;
  currentTipIndex = 0;
  maxTipIndex = static_cast<int>(workout_->tipList.size()) - 1;
  maxMusicIndex = static_cast<int>(workout_->stepList.size()) - 1;
}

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
  if (auto clip = LoadTrack(name)) nextMusicAudio = std::move(clip);
}

void MusicManager::InitBackgroundMusic() {
  if (!workout_ || workout_->stepList.empty()) return;
  if (auto clip = LoadTrack(TrackOf(0))) nextMusicAudio = std::move(clip);
  EnterNextMusic();
}

bool MusicManager::EnterNextMusic() {
  if (maxMusicIndex < currentMusicIndex + 1) return shouldChangeMusic = false;
  if (currentMusicIndex == -1) {
    currentMusicIndex = 0;
    shouldChangeMusic = true;
    currentMusicAudio = nextMusicAudio;
  } else {
    ++currentMusicIndex;
    shouldChangeMusic = !TrackOf(currentMusicIndex).empty();
    if (shouldChangeMusic) currentMusicAudio = nextMusicAudio;
  }
  Preload(currentMusicIndex);
  return shouldChangeMusic;
}

bool MusicManager::EnterMusicAt(int stepIndex) {
  if (!workout_ || stepIndex < 0 || stepIndex > maxMusicIndex) return false;
  int named = stepIndex;
  while (named > 0 && TrackOf(named).empty()) --named;
  currentMusicAudio = LoadTrack(TrackOf(named));
  currentMusicIndex = stepIndex;
  shouldChangeMusic = currentMusicAudio != nullptr;
  nextMusicAudio = nullptr;
  Preload(stepIndex);
  return shouldChangeMusic;
}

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
  JumpToTip(cur + 1);
  return cur;
}

void MusicManager::JumpToTip(int idx) {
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
  nextTipReady = true;
}

void MusicManager::DropNextTip() {
  nextTipAudio = nullptr;
  JumpToTip(currentTipIndex + 1);
}

void MusicManager::StopNativeMusic() {
  currentMusicAudio = nullptr;
  nextMusicAudio = nullptr;
  currentTipAudio = nullptr;
  nextTipAudio = nullptr;
}

MusicManager::Volumes MusicManager::Balance(float b, float t, float v, bool paused, bool videoPlaying,
                                            bool tipPlaying) {
  Volumes out;
  if (videoPlaying) {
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
  if (paused) out.music = 0;
  return out;
}

}  // namespace quorin
