// The voice service as the app sees it: one engine object per run with application and server
// info, rooms with speakers and listeners, microphone and speaker, level meters, a
// background-music player and streaming speech to text. Completions and events are delivered
// only from Poll, on the thread that polls. The simulated service lives in engine/plugins/voice/.
//
//   auto engine = engine::VoiceService::GetEngine();
//   engine->SetAppInfo(appId, appKey, openId);
//   engine->SetServerInfo("127.0.0.1:41000", "");
//   if (engine->Init() == 0) engine->JoinNationalRoom("3117", engine::VoiceEngine::kRoleAnchor, 10000);
//   engine->Poll();   // every frame: completions arrive here
//
// Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace quorin::engine {

class VoiceEngine {
 public:
  static constexpr int kModeRealTime = 0;
  static constexpr int kModeStreamSpeechToText = 3;
  static constexpr int kRoleAnchor = 1;    // may talk and listen
  static constexpr int kRoleAudience = 2;  // only listens
  static constexpr int kSuccess = 0;

  virtual ~VoiceEngine() = default;

  // Set-up. Each returns 0 on success or an error code of the service.
  virtual int SetAppInfo(const std::string& appId, const std::string& appKey, const std::string& openId) = 0;
  virtual int SetServerInfo(const std::string& server, const std::string& second) = 0;
  virtual int Init() = 0;
  virtual int SetMode(int mode) = 0;
  virtual int Mode() const = 0;
  // Delivers pending completions and events to the handlers below.
  virtual int Poll() = 0;
  virtual int EnableLog(bool on) = 0;

  // Rooms (completion through onJoinRoom / onQuitRoom).
  virtual int JoinNationalRoom(const std::string& room, int role, int timeoutMs) = 0;
  virtual int QuitRoom(const std::string& room, int timeoutMs) = 0;

  // Microphone and speaker.
  virtual int OpenMic() = 0;
  virtual int CloseMic() = 0;
  virtual int OpenSpeaker() = 0;
  virtual int CloseSpeaker() = 0;
  virtual int SetSpeakerVolume(int volume) = 0;  // 0..100
  // What the rider hears, 0..100.
  virtual int GetSpeakerLevel() = 0;
  // The rider's own microphone level, 0..100.
  virtual int GetMicLevel(bool fadeOut) = 0;

  // The key that speech to text needs (completion through onApplyMessageKey).
  virtual int ApplyMessageKey(int timeoutMs) = 0;
  // Streaming speech to text (results through onStreamSpeechToText; mode 3).
  virtual int StartRecording(const std::string& filePath) = 0;
  virtual int StopRecording() = 0;

  // Speech to text of a recorded file: upload it (completion through onUploadFile), then ask
  // for the text of the uploaded file (completion through onSpeechToText).
  virtual int UploadRecordedFile(const std::string& filePath, int timeoutMs) = 0;
  virtual int SpeechToText(const std::string& fileId, int timeoutMs, int language) = 0;

  // Background music; times in milliseconds.
  virtual int EnableNativeBGMPlay(bool on) = 0;
  virtual int SetBGMPath(const std::string& path) = 0;
  virtual int StartBGMPlay() = 0;
  virtual int StopBGMPlay() = 0;
  virtual int PauseBGMPlay() = 0;
  virtual int ResumeBGMPlay() = 0;
  virtual int SetBGMVol(int volume) = 0;
  virtual int GetBGMFileTime() = 0;
  virtual int GetBGMPlayTime() = 0;
  virtual int SetBGMPlayTime(int ms) = 0;

  // Notifications, run from Poll.
  std::function<void(const std::string& event, const std::string& info)> onEvent;
  std::function<void(int code, const std::string& room, int memberId)> onJoinRoom;
  std::function<void(int code, const std::string& room, int memberId)> onQuitRoom;
  std::function<void(int code, int keyLength)> onApplyMessageKey;
  std::function<void(int code, int error, const std::string& result, const std::string& voicePath)>
      onStreamSpeechToText;
  std::function<void(int code, const std::string& filePath, const std::string& fileId)> onUploadFile;
  std::function<void(int code, const std::string& fileId, const std::string& result)> onSpeechToText;
};

// Where the engine comes from: the installed voice service (none: no engine).
class VoiceService {
 public:
  using Factory = std::function<std::unique_ptr<VoiceEngine>()>;
  // Installs the service (null uninstalls it).
  static void Install(Factory factory);
  static bool Installed();
  // A new engine object of the installed service, or nullptr when none is installed.
  static std::unique_ptr<VoiceEngine> GetEngine();
};

}  // namespace quorin::engine
