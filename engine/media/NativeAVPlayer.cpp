/*
 * Passes each player's commands to one shared plug-in object, naming the player by its id. The
 * object methods go through the static ones, so Create has to succeed before Play, Stop or Pause
 * have an id of their own to name. The volume is also kept here, because Play sends it again.
 * Loading a clip is a separate path that reads the file itself and calls no plug-in.
 */
#include "engine/media/NativeAVPlayer.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/Log.h"
#include "engine/storage/Paths.h"

namespace quorin {
namespace {

int& NextID() {
  static int nextID = 0;
  return nextID;
}

std::unique_ptr<engine::PluginObject>& AndroidSide() {
  static std::unique_ptr<engine::PluginObject> side;
  return side;
}

constexpr const char* kClass = "com.halvik.nativeavplayer.Entry";

}  // namespace

engine::PluginObject& NativeAVPlayer::GetAndroidObject() {
  if (!AndroidSide()) AndroidSide() = std::make_unique<engine::PluginObject>(kClass);
  return *AndroidSide();
}

void NativeAVPlayer::ResetForTests() {
  NextID() = 0;
  AndroidSide().reset();
}

// Incremented before it is returned, so 0 is never handed out and can mean "no native player".
int NativeAVPlayer::GenerateID() { return ++NextID(); }

void NativeAVPlayer::Create(int id, const std::string& filePath) {
  GetAndroidObject().Call("Create", {int64_t{id}, filePath});
}
void NativeAVPlayer::Play(int id) { GetAndroidObject().Call("Play", {int64_t{id}}); }
void NativeAVPlayer::Stop(int id) { GetAndroidObject().Call("Stop", {int64_t{id}}); }
void NativeAVPlayer::Pause(int id) { GetAndroidObject().Call("Pause", {int64_t{id}}); }
bool NativeAVPlayer::IsPlaying(int id) { return GetAndroidObject().CallBool("IsPlaying", {int64_t{id}}); }
void NativeAVPlayer::SetVolume(int id, float volume) {
  GetAndroidObject().Call("SetVolume", {int64_t{id}, static_cast<double>(volume)});
}

bool NativeAVPlayer::Create(const std::string& filePath) {
  std::error_code ec;
  // With the error code a failed lookup gives false instead of throwing; a directory is refused
  // too. The test comes before GenerateID so that a refusal uses up no id.
  if (!std::filesystem::is_regular_file(filePath, ec)) return false;
  currentID = GenerateID();
  this->filePath = filePath;
  Create(currentID, filePath);
  return true;
}

void NativeAVPlayer::Play() {
  Play(currentID);
  // Sent by id, since the object's own SetVolume would return early on a value equal to
  // currentVolume.
  SetVolume(currentID, currentVolume);
}

void NativeAVPlayer::Stop() { Stop(currentID); }
void NativeAVPlayer::Pause() { Pause(currentID); }
bool NativeAVPlayer::IsPlaying() { return IsPlaying(currentID); }

void NativeAVPlayer::SetVolume(float volume) {
  // Approximately equal: relative difference below one millionth.
  const float scale = std::max({1e-30f, std::fabs(volume), std::fabs(currentVolume)});
  // At 0.5 a change of up to about 0.0000005 is dropped. The stored value stays as it was then, so
  // many tiny steps still add up to one that is sent. The floor in the scale only matters when
  // both volumes are about 0.
  if (std::fabs(volume - currentVolume) <= scale * 1e-6f) return;
  currentVolume = volume;
  // The class music owner has no native player of its own (id 0): its volume is only kept.
  if (currentID != 0) SetVolume(currentID, volume);
}

// The name is taken by value so that the coroutine holds its own copy.
engine::Task<void> NativeAVPlayer::LoadMusicWithName(std::string name) {
  const auto path = std::filesystem::path(engine::Paths::PersistentDataPath()) / "LocalMusic" / name;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    engine::Log::Error("[AVPlayer] ", path.string(), ": no such music file");
    co_return;
  }
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string error;
  auto loaded = engine::AudioClip::FromBytes(bytes, name, &error);
  if (!loaded) {
    engine::Log::Error("[AVPlayer] ", path.string(), ": ", error);
    co_return;
  }
  clip = std::move(loaded);
  prepared = true;
}

NativeAVPlayer& NativeAVPlayer::ClassMusic() {
  static NativeAVPlayer player;
  return player;
}

}  // namespace quorin
