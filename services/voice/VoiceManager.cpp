/*
 * Drives one voice engine per manager and turns its integer results into plain values. InitVoice
 * has to finish first: it creates the engine, and until then the other operations do nothing or
 * return false or 0. Engine results are collected by Poll, while the handlers installed in SetUp
 * log them and pass recognised text on. The speaker level lives both in a file-level variable and
 * in the current instance, so it survives when no manager exists. Recording and room voice share
 * the engine's single mode, which StartRecording switches and the speech handler switches back.
 */
#include "services/voice/VoiceManager.h"

#include <cctype>
#include <cmath>
#include <filesystem>

#include "engine/AppConfig.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/storage/Paths.h"
#include "net/session/NetworkController.h"
#include "shell/GameController.h"
#include "shell/SceneFlow.h"
#include "services/PermissionUtils.h"

namespace quorin {
namespace {
// The level kept while no manager exists (the settings push it at start-up).
int storedSpeakerLevel = 50;

// Strips whitespace at both ends: "  42 " gives b = 2 and e = 4, hence "42", and a blank string
// gives an empty one. The cast matters because isspace is undefined for negative char values.
std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

bool RideSceneLoaded() { return GameController::manager && GameController::manager->sceneLoaded; }
}  // namespace

// Each constructor calls this, so the checks keep a second manager from registering the same names
// again.
void VoiceManager::RegisterSettings() {
  if (!engine::AppConfig::IsRegistered(kAppIdSetting))
    engine::AppConfig::Register(kAppIdSetting, "100000001", 0, "application id of the voice service");
  if (!engine::AppConfig::IsRegistered(kAppKeySetting))
    engine::AppConfig::Register(kAppKeySetting, "", engine::AppConfig::kSecret,
                                "application key of the voice service");
  if (!engine::AppConfig::IsRegistered("voice_mic_file"))
    engine::AppConfig::Register("voice_mic_file", "", 0,
                                "a WAV file as the voice chat microphone (empty: the capture device in the window)");
}

VoiceManager::VoiceManager() {
  RegisterSettings();
  speakerVolume = storedSpeakerLevel;
  instance = this;
}

// With several managers alive, `instance` is the one built last. Destroying an older one must not
// clear it.
VoiceManager::~VoiceManager() {
  if (instance == this) instance = nullptr;
}

// Without a loaded settings object the stored level makes the round trip: 50 becomes 0.5 and then
// 50 again.
int VoiceManager::DefaultSpeakerLevel() {
  float v = GameController::manager && GameController::manager->settingsInfo
                ? GameController::manager->settingsInfo->voiceVolume
                : storedSpeakerLevel / 100.0f;
  return static_cast<int>(v * 100);
}

// The set-up runs as a detached task that can wait for the permission step, so code that needs the
// engine belongs in the callback and not after this call.
void VoiceManager::InitVoice(std::function<void()> callback) {
  engine::StartDetached(SetUp(std::move(callback)));
}

engine::Task<void> VoiceManager::SetUp(std::function<void()> callback) {
  co_await PermissionUtils::PerMission(PermissionUtils::PermissionType::Voice);
  // A repeated set-up keeps the existing engine with its rooms and handlers and only reports back.
  if (sVoiceEngine) {
    if (callback) callback();
    co_return;
  }
  sVoiceEngine = engine::VoiceService::GetEngine();
  if (!sVoiceEngine) {
    engine::Log::Warning("[GVoice] no voice service on this platform");
    co_return;
  }
  // A node that was set beforehand wins over the one from the network controller.
  if (gvoice_node.empty() && NetworkController::manager) gvoice_node = NetworkController::manager->voiceNode;
  std::string open = openId ? openId()
                     : GameController::manager ? std::to_string(GameController::manager->userInfo.id)
                                               : "0";
  sVoiceEngine->SetAppInfo(engine::AppConfig::GetString(kAppIdSetting),
                           engine::AppConfig::GetString(kAppKeySetting), open);
  sVoiceEngine->SetServerInfo(gvoice_node, "");
  // A failed Init does not end the set-up, and the callback still runs. JoinRoom therefore checks
  // initSuc itself, where 0 means success.
  initSuc = sVoiceEngine->Init();
  engine::Log::Info("[GVoice] init: ", initSuc);
  sVoiceEngine->onEvent = [](const std::string& event, const std::string& info) {
    engine::Log::Info("[GVoice] event ", event, ": ", info);
  };
  initModeSuc = sVoiceEngine->SetMode(engine::VoiceEngine::kModeRealTime) == 0;
  bool rideOrHome = RideSceneLoaded() || engine::SceneManager::ActiveScene().buildIndex() == SceneFlow::kHomeScene;
  // The engine must already be held in sVoiceEngine here, because ApplySpeaker passes the level on
  // only when there is one. Outside the ride and home scenes the speaker starts at 0.
  SetSpeakerLevel(rideOrHome ? DefaultSpeakerLevel() : 0);
  sVoiceEngine->onQuitRoom = [](int code, const std::string& room, int) {
    engine::Log::Info("[GVoice] quit room ", room, ": ", code);
  };
  sVoiceEngine->onJoinRoom = [](int code, const std::string& room, int) {
    engine::Log::Info("[GVoice] join room ", room, ": ", code);
  };
  sVoiceEngine->onApplyMessageKey = [](int code, int) {
    engine::Log::Info("[GVoice] message key applied: ", code == 0 ? "true" : "false");
  };
  sVoiceEngine->onStreamSpeechToText = [this](int code, int error, const std::string& result,
                                              const std::string& path) {
    // What the rider said stays out of the log: only how long the recognised text is.
    engine::Log::Info("[GVoice] speech to text: code ", code, ", error ", error, ", text length ", result.size(),
                      ", file ", path);
    // The callback runs before the mode is decided. If it starts a new recording, isRecording is
    // true again and speech mode stays; otherwise the engine returns to room voice.
    if (voice2TextCallback) voice2TextCallback(result);
    if (!isRecording && sVoiceEngine) sVoiceEngine->SetMode(engine::VoiceEngine::kModeRealTime);
  };
  applySuc = sVoiceEngine->ApplyMessageKey(timeout);
  if (callback) callback();
  sVoiceEngine->EnableLog(true);
}

bool VoiceManager::JoinRoom(const std::string& roomID, bool isAnchor) {
  std::string id = Trim(roomID);
  if (id.empty() || !sVoiceEngine) return false;
  if (initSuc != 0) {
    engine::Log::Error("[GVoice] cannot join ", id, ": init failed with ", initSuc);
    return false;
  }
  // A result of 0 means only that the request was accepted. The outcome is reported later through
  // onJoinRoom.
  int r = sVoiceEngine->JoinNationalRoom(
      id, isAnchor ? engine::VoiceEngine::kRoleAnchor : engine::VoiceEngine::kRoleAudience, timeout);
  SetSpeakerLevel(RideSceneLoaded() ? DefaultSpeakerLevel() : 0);
  return r == 0;
}

bool VoiceManager::QuitRoom(const std::string& roomID) {
  std::string id = Trim(roomID);
  if (id.empty() || !sVoiceEngine) return false;
  return sVoiceEngine->QuitRoom(id, timeout) == 0;
}

void VoiceManager::MicOperation(bool open) {
  if (!sVoiceEngine) return;
  _micOpen = open;
  if (open) {
    sVoiceEngine->OpenMic();
  } else {
    sVoiceEngine->CloseMic();
    // Closing the microphone must not leave the speaker off, so it is opened again if it was last
    // asked to be open.
    if (_speakerOpen) sVoiceEngine->OpenSpeaker();
  }
}

void VoiceManager::SpeakerOperation(bool open) {
  if (!sVoiceEngine) return;
  _speakerOpen = open;
  if (open)
    sVoiceEngine->OpenSpeaker();
  else
    sVoiceEngine->CloseSpeaker();
}

void VoiceManager::ApplySpeaker(int level) {
  speakerVolume = level;
  if (sVoiceEngine) sVoiceEngine->SetSpeakerVolume(level);
}

// Writes the file-level level first, so a manager built later starts with it, then updates the
// current one.
void VoiceManager::SetSpeakerLevel(int level) {
  storedSpeakerLevel = level;
  if (instance) instance->ApplySpeaker(level);
}

int VoiceManager::SpeakerLevel() { return instance ? instance->speakerVolume : storedSpeakerLevel; }

void VoiceManager::SetDefaultSpeakerLevel() { SetSpeakerLevel(DefaultSpeakerLevel()); }

// The names cross over: this reads the engine's speaker meter, while GetSpeakerLevel below reads
// its microphone meter. A raw 70 divided by voiceLevel 100 gives 0.7.
float VoiceManager::GetVoiceLevel() {
  if (!sVoiceEngine) return 0;
  return static_cast<float>(sVoiceEngine->GetSpeakerLevel()) / voiceLevel;
}

float VoiceManager::GetSpeakerLevel(bool bFadeOut) {
  if (!sVoiceEngine || !_micOpen) return 0;
  return static_cast<float>(sVoiceEngine->GetMicLevel(bFadeOut)) / voiceLevel;
}

void VoiceManager::Poll() {
  if (sVoiceEngine) sVoiceEngine->Poll();
}

void VoiceManager::SetMode(int mode) {
  if (sVoiceEngine) sVoiceEngine->SetMode(mode);
}

// The three steps depend on each other in this order, and the first non-zero result ends the
// attempt.
bool VoiceManager::PlayMusic(const std::string& path) {
  if (!sVoiceEngine) return false;
  if (sVoiceEngine->EnableNativeBGMPlay(true) != 0) return false;
  if (sVoiceEngine->SetBGMPath(path) != 0) return false;
  return sVoiceEngine->StartBGMPlay() == 0;
}

bool VoiceManager::StopMusic() {
  if (!sVoiceEngine) return false;
  int r = sVoiceEngine->StopBGMPlay();
  sVoiceEngine->EnableNativeBGMPlay(false);
  return r == 0;
}

bool VoiceManager::SetMusicVolume(float volume) {
  if (!sVoiceEngine) return false;
  // 800 × 0.34 in double: 1 gives 272 (single precision would give 271).
  return sVoiceEngine->SetBGMVol(static_cast<int>(static_cast<double>(volume) * 800.0 * 0.34 + 1e-9)) == 0;
}

bool VoiceManager::PauseMusic() { return sVoiceEngine && sVoiceEngine->PauseBGMPlay() == 0; }

bool VoiceManager::ResumeMusic() { return sVoiceEngine && sVoiceEngine->ResumeBGMPlay() == 0; }

// Decided by the time left, not by the pause state: a paused track with 1800 ms left counts as
// playing, and one with exactly 1000 ms left does not.
bool VoiceManager::IsMusicPlaying() {
  if (!sVoiceEngine) return false;
  return sVoiceEngine->GetBGMFileTime() - sVoiceEngine->GetBGMPlayTime() > 1000;
}

float VoiceManager::GetMusicProgress() {
  if (!sVoiceEngine) return 0;
  int total = sVoiceEngine->GetBGMFileTime();
  // A length of 0 would otherwise be a division by zero.
  if (total == 0) return 0;
  return static_cast<float>(sVoiceEngine->GetBGMPlayTime()) / static_cast<float>(total);
}

void VoiceManager::SetMusicProgress(float progress) {
  if (progress > 1 || progress < 0 || !sVoiceEngine) return;
  int total = sVoiceEngine->GetBGMFileTime();
  if (total == 0) return;
  // The product is cut to whole milliseconds: 0.5 of a 180000 ms track seeks to 90000. Values
  // outside 0..1 were ignored above, not clamped.
  sVoiceEngine->SetBGMPlayTime(static_cast<int>(static_cast<double>(total) * progress));
}

void VoiceManager::StartRecording() {
  if (!sVoiceEngine) return;
  std::filesystem::path folder = engine::Paths::PersistentDataPath();
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  std::string file = (folder / kRecordFile).string();
  // Set before the key check, so it records that the rider asked to record, not that the engine
  // does. StopRecording clears it either way.
  isRecording = true;
  // Without the message key no recording can start; the engine then stays in room voice so
  // that the rooms are never cut off by a recording that does not run.
  if (applySuc != 0) {
    engine::Log::Warning("[GVoice] recording unavailable: message key not applied (", applySuc, ")");
    return;
  }
  sVoiceEngine->SetMode(engine::VoiceEngine::kModeStreamSpeechToText);
  int r = sVoiceEngine->StartRecording(file);
  if (r == 0)
    engine::Log::Info("[GVoice] recording started");
  else
    engine::Log::Warning("[GVoice] recording failed to start: ", r);
}

void VoiceManager::StopRecording() {
  if (!sVoiceEngine) return;
  // Cleared before the engine stops, so that the text arriving afterwards finds it false and
  // brings room voice back. The mode is not changed here, since the text is still outstanding.
  isRecording = false;
  if (applySuc == 0) {
    int r = sVoiceEngine->StopRecording();
    engine::Log::Info("[GVoice] recording stopped: ", r);
  }
}

}  // namespace quorin
