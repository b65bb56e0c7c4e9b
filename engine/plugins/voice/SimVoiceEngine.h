// The voice service of this platform: a voice engine that talks to a voice room server over TCP
// on the address given as server info ("host:port"), with a line protocol of its own. Without an
// address it starts offline: speech to text and music work, rooms cannot be joined. The greeting
// proves the application key with a keyed hash over the server's challenge; the key itself is
// never sent nor logged. Voice is real: the microphone (Microphone::Open, or one a test hands
// over) is encoded with Opus in 20 ms frames and sent to the room while it is open; frames of
// the other members go through a jitter buffer per member and come out as pull streams
// (VoiceStreams). Talking levels come from the signal. Without a microphone the level a test or
// the runner scripts stands in. Recognition stays simulated: a recording captures the
// microphone into its file, and its text is the one scripted for the rider. The background music
// is heard: its file decoded with FFmpeg and mixed through the mixer's "Music" group at its
// volume (800 is the file's own level), from its play time. Neither audio nor text is logged.
//
//   engine::SimVoiceEngine::Install();
//   engine::SimVoiceEngine::ScriptTalking("1001", 70);       // rider 1001 speaks at level 70
//   engine::SimVoiceEngine::ScriptSpeech("1001", "Hello");   // the next recording's text
//
// Script calls: any thread. Engines: main thread.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/voice/Microphone.h"
#include "engine/voice/OpusVoice.h"
#include "engine/voice/VoiceEngine.h"
#include "engine/voice/VoiceJitter.h"

namespace quorin::engine {

class GameObject;

class SimVoiceEngine : public VoiceEngine {
 public:
  // Codes of the simulated service.
  static constexpr int kErrNoServer = 0x1001;
  static constexpr int kErrRefused = 0x1002;  // wrong application id or key
  static constexpr int kErrNotInit = 0x1003;
  static constexpr int kErrMode = 0x1004;
  static constexpr int kErrNoFile = 0x1005;
  static constexpr int kErrNotPlaying = 0x1006;
  // Members heard at most (voices and talking levels); further talkers are dropped, logged once.
  static constexpr size_t kMaxMembers = 64;

  // Installs the simulated service and clears the scripts.
  static void Install();
  static void Uninstall();
  // The microphone level rider `openId` speaks at (0: silent).
  static void ScriptTalking(const std::string& openId, int level);
  // The text the next recording of `openId` gives (nullopt: no text ever comes).
  static void ScriptSpeech(const std::string& openId, std::optional<std::string> text);
  // The code the next ApplyMessageKey calls return (0 by default).
  static void ScriptApplyKeyResult(int code);

  SimVoiceEngine();
  ~SimVoiceEngine() override;

  int SetAppInfo(const std::string& appId, const std::string& appKey, const std::string& openId) override;
  int SetServerInfo(const std::string& server, const std::string& second) override;
  int Init() override;
  int SetMode(int mode) override;
  int Mode() const override { return mode_; }
  int Poll() override;
  int EnableLog(bool on) override;
  int JoinNationalRoom(const std::string& room, int role, int timeoutMs) override;
  int QuitRoom(const std::string& room, int timeoutMs) override;
  int OpenMic() override;
  int CloseMic() override;
  int OpenSpeaker() override;
  int CloseSpeaker() override;
  int SetSpeakerVolume(int volume) override;
  int GetSpeakerLevel() override;
  int GetMicLevel(bool fadeOut) override;
  int ApplyMessageKey(int timeoutMs) override;
  int StartRecording(const std::string& filePath) override;
  int StopRecording() override;
  int UploadRecordedFile(const std::string& filePath, int timeoutMs) override;
  int SpeechToText(const std::string& fileId, int timeoutMs, int language) override;
  int EnableNativeBGMPlay(bool on) override;
  int SetBGMPath(const std::string& path) override;
  int StartBGMPlay() override;
  int StopBGMPlay() override;
  int PauseBGMPlay() override;
  int ResumeBGMPlay() override;
  int SetBGMVol(int volume) override;
  int GetBGMFileTime() override;
  int GetBGMPlayTime() override;
  int SetBGMPlayTime(int ms) override;

  // What the simulation holds (tests).
  bool MicOn() const { return micOn_; }
  bool SpeakerOn() const { return speakerOn_; }
  int SpeakerVolume() const { return speakerVolume_; }
  int BGMVolume() const { return bgmVolume_; }
  // The background music's volume scale: kBgmFullVolume plays the file at its own level.
  static constexpr int kBgmFullVolume = 800;
  bool BGMPlaying() const { return bgmState_ == Bgm::Playing; }
  bool Recording() const { return recording_; }
  const std::string& AppId() const { return appId_; }
  const std::string& Server() const { return server_; }
  // Rooms joined (completed) with their role.
  const std::map<std::string, int>& Rooms() const { return rooms_; }
  // The microphone to use instead of the run's own (tests; nullptr: the run's own).
  void SetMicrophone(std::unique_ptr<Microphone> mic);
  // The decoded voice of a member heard so far (nullptr: none).
  std::shared_ptr<MemberVoice> Heard(const std::string& openId) const;
  // Voice frames sent so far.
  uint32_t FramesSent() const { return framesSent_; }
  // Voice frames of other members read so far.
  uint32_t FramesReceived() const { return framesReceived_; }

 private:
  enum class Bgm { None, Loaded, Playing, Paused };
  class BgmTrack;
  // The background music's play time now, in milliseconds (0 when nothing is loaded).
  double BgmMs() const;
  bool Send(const std::string& line);
  void ReadLines();
  // The link closed (or unusable): every room and member is forgotten, "Disconnected" follows.
  void LoseLink();
  static constexpr size_t kMaxLineBytes = 64 * 1024;
  void Handle(const std::string& line);
  void ReportLevel();
  void PumpMic();
  // Reads the link and moves voice both ways; completions wait for Poll.
  void Pump();
  void EnsureTicker();
  void Captured(const float* pcm);
  void ForgetMembers();
  double NowMs() const;

  std::string appId_, appKey_, openId_, server_;
  int fd_ = -1;
  bool inited_ = false;
  int mode_ = kModeRealTime;
  bool micOn_ = false, speakerOn_ = false, log_ = false;
  int speakerVolume_ = 100;
  std::map<std::string, int> rooms_;         // joined
  std::map<std::string, int> pendingJoins_;  // asked, not answered
  std::map<std::string, int> heard_;         // talking level by speaker
  int reportedLevel_ = -1;
  std::string inbuf_;
  std::deque<std::function<void()>> due_;  // completions for the next Poll
  bool recording_ = false;
  bool recordedSinceText_ = false;
  bool bgmNative_ = false;
  Bgm bgmState_ = Bgm::None;
  int bgmFileMs_ = 0;
  double bgmStartedAt_ = 0;  // virtual ms at play time 0
  double bgmPausedAt_ = 0;   // play time when paused
  int bgmVolume_ = 100;
  std::unique_ptr<BgmTrack> bgmTrack_;  // the loaded file's sound, an input of the mixer
  int uploads_ = 0;
  // Voice.
  std::shared_ptr<SimVoiceEngine*> self_;  // null once the engine is gone
  std::weak_ptr<GameObject> ticker_;      // pumps every frame of the loop
  std::unique_ptr<Microphone> mic_;
  bool micGiven_ = false;  // handed over by a test: kept when the microphone closes
  double micStartMs_ = 0;
  int64_t micFrames_ = 0;  // frames taken since the microphone opened
  uint32_t sequence_ = 0, timestamp_ = 0, framesSent_ = 0, framesReceived_ = 0;
  int micLevel_ = 0;
  std::unique_ptr<VoiceEncoder> encoder_;
  std::map<std::string, std::shared_ptr<MemberVoice>> members_;
  bool memberLimitLogged_ = false;
  std::string recordPath_;
  std::vector<float> recorded_;
};

}  // namespace quorin::engine
