// The app's one wrapper around the voice service: set-up with the application info from the
// settings ("voice_app_id", "voice_app_key"), rooms as speaker or listener, microphone and
// speaker, the two level meters, polling, background music and speech-to-text recording. The
// root owns it in slot "voiceMan"; pages reach it through VoiceManager::instance.
//
//   auto* voice = VoiceManager::instance;
//   voice->InitVoice([voice] { if (voice->JoinRoom("3117", true)) voice->MicOperation(true); });
//   voice->Poll();                      // every frame while results are awaited
//   VoiceManager::SetSpeakerLevel(80);  // the settings' voice volume × 100
//
// Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/Task.h"
#include "engine/voice/VoiceEngine.h"
#include "shell/ManagerSlots.h"

namespace quorin {

class VoiceManager : public RootManager {
 public:
  // The manager the root built (nullptr before).
  static inline VoiceManager* instance = nullptr;
  static constexpr const char* kRecordFile = "RecordFile.dat";
  // Settings of the voice service (the key is secret: listed as ***).
  static constexpr const char* kAppIdSetting = "voice_app_id";
  static constexpr const char* kAppKeySetting = "voice_app_key";
  static void RegisterSettings();

  VoiceManager();
  ~VoiceManager() override;

  std::unique_ptr<engine::VoiceEngine> sVoiceEngine;
  int timeout = 10000;
  float voiceLevel = 100;
  bool initModeSuc = false;
  int speakerVolume = 50;
  int initSuc = -1;
  int applySuc = -1;
  bool _micOpen = false;
  bool _speakerOpen = false;
  std::string gvoice_node;
  bool isRecording = false;
  std::function<void(const std::string&)> voice2TextCallback;
  // The open id passed to the service (default: the signed-in rider's id as decimal text).
  std::function<std::string()> openId;

  bool MicOpen() const { return _micOpen; }
  bool SpeakerOpen() const { return _speakerOpen; }

  // Starts the set-up (permission step, then the engine once); `callback` runs when it is done.
  void InitVoice(std::function<void()> callback = {});
  // Joins `roomID` as speaker (isAnchor) or listener; true when the request was taken.
  bool JoinRoom(const std::string& roomID, bool isAnchor);
  bool QuitRoom(const std::string& roomID);
  void MicOperation(bool open);
  void SpeakerOperation(bool open);
  // Stores and applies a speaker volume 0..100 (on the manager the root built, if any).
  static void SetSpeakerLevel(int level);
  static int SpeakerLevel();
  // Applies the settings' voice volume × 100.
  void SetDefaultSpeakerLevel();
  // What the rider hears, 0..1.
  float GetVoiceLevel();
  // The rider's own microphone level, 0..1 (0 while the microphone is closed).
  float GetSpeakerLevel(bool bFadeOut);
  void Poll();
  void SetMode(int mode);

  bool PlayMusic(const std::string& path);
  bool StopMusic();
  bool SetMusicVolume(float volume);
  bool PauseMusic();
  bool ResumeMusic();
  bool IsMusicPlaying();
  float GetMusicProgress();
  void SetMusicProgress(float progress);

  void StartRecording();
  void StopRecording();
  void SetCallback(std::function<void(const std::string&)> func) { voice2TextCallback = std::move(func); }

  // The settings' voice volume × 100, truncated.
  static int DefaultSpeakerLevel();

 private:
  engine::Task<void> SetUp(std::function<void()> callback);
  void ApplySpeaker(int level);
};

}  // namespace quorin
