// The in-ride parts of the live classes: the pre-start panel (`TeamWorkoutPre`, counting down to
// the class start with the class and its rider count), the live group workout page
// (`TeamWorkoutUI`: the class voice room, the coach's microphone, the power chart in the bottom
// area, the flywheel warning and the finish text) and the voice panel of the nearby list
// (`TeamWorkoutNearby`: the coach's name, the microphone and its level, the listener's wave and
// the rider's own music button). The voice room is the event id; the coach and the narrators
// speak, every other rider listens. The room is joined again without a question after each
// real-time handshake (GVoiceReConnect).
//
//   auto* page = TeamWorkoutUI::Build(display->teamWorkoutUI);
//   auto* pre = TeamWorkoutPre::Build(display->uiLayerParent);
//   auto* voice = TeamWorkoutNearby::Build(nearby->rankDetailGo, true);
//
// Main thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Task.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "shell/MessageHub.h"
#include "shell/RideTypes.h"

namespace quorin {

struct EventInfo;
class MusicPlayerIcon;

// What the class pages share: the class voice room with its join, the rejoin question, the
// silent rejoin after a real-time handshake and the leave.
class LiveClassVoicePage : public engine::Component {
 public:
  // The class page whose voice room is up (nullptr: none).
  static LiveClassVoicePage* current;
  bool joinRoom = false;  // the voice room was joined (the last asked join's answer)
  int rejoins = 0;        // silent rejoins after real-time handshakes
  // The dialog titled "Tips" with OK and Cancel (default: the root's confirm dialog).
  static inline std::function<void(const std::string& text, std::function<void()> ok, std::function<void()> cancel)>
      dialog;

  // The voice room of the selected event ("" without one) and the rider's role in it.
  static std::string RoomId();
  static bool IsSpeaker();

  // Asks "Reconnect?"; OK joins again.
  void ReconnectGVoice();
  // After a join: the speaker opens, and for the coach or a narrator the microphone `micDelay`
  // seconds (real time) after it.
  void JoinGVoiceSucc();

 protected:
  // The voice set-up and the first join; subscriptions to the rejoin messages.
  void StartVoice(MatchType mode, float micDelay);
  // Every frame: the voice service delivers its results and levels.
  void PollVoice();
  // Leaves the room and ends the subscriptions.
  void StopVoice();
  bool VoiceStarted() const { return started_; }
 private:
  engine::Task<void> OpenCoachMic();
  bool Join();
  MatchType mode_ = MatchType::None;
  float micDelay_ = 2;
  bool started_ = false;
  SubscriptionToken reconnetToken_, token_;
};

// The pre-start panel of the live classes and room group workouts.
class TeamWorkoutPre : public engine::Component {
 public:
  // The class as the panel shows it.
  struct ClassInfo {
    std::string name, type;
    int difficulty = 0;
    int64_t time = 0;      // s
    int64_t start_at = 0;  // s since 1970
    int enroll_num = 0;
  };
  // A room group workout's class and participant count (the rooms install it).
  static inline std::function<std::optional<ClassInfo>()> roomClass;
  static inline std::function<int()> roomParticipants;
  // Riders online from the last nearby list (none: no list yet; default: the ride driver's).
  static inline std::function<std::optional<int>()> onlineRiders;

  engine::ui::Text *countdownText = nullptr, *nameText = nullptr, *sportTypeText = nullptr,
                   *timeText = nullptr, *orderText = nullptr;
  std::vector<engine::ui::Image*> diffImages;

  static TeamWorkoutPre* Build(engine::GameObject* parent);
  // The class of the ride's mode (the selected event, or the room in mode 16).
  static std::optional<ClassInfo> Source(MatchType mode);
  // "m:s until" of `remainingMs`.
  static std::string CountdownText(int64_t remainingMs);

  void OnEnable() override;
  void Update() override;
  void RefreshCount();

 private:
  engine::Task<void> CountRoutine();
  std::optional<ClassInfo> info_;
  int generation_ = 0;
};

// The in-ride page of a live group workout class (mode 5).
class TeamWorkoutUI : public LiveClassVoicePage {
 public:
  static constexpr float kTorsionCoolDown = 20;
  static TeamWorkoutUI* instance;
  // The rider's machine is a bicycle trainer (default: the device bridge's mode).
  static inline std::function<bool()> onBicycle;

  engine::GameObject* bottomData = nullptr;
  engine::ui::Text* gameFinishText = nullptr;
  float torsionCoolDown = kTorsionCoolDown;

  static TeamWorkoutUI* Build(engine::GameObject* go);
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  // Moves the display's power chart under the bottom area.
  void SetChartGoParent(engine::GameObject* powerChart);
  void CheckTorsion(float dt);
  // The class is complete: the finish text for 3 s.
  void GameFinish();

 private:
  engine::Task<void> FinishTip();
  bool chartMoved_ = false;
};

// The voice panel inside the nearby list (the detailed and the small list each have one).
class TeamWorkoutNearby : public engine::Component {
 public:
  // The panel in the detailed list (its microphone button opens the coach's microphone).
  static TeamWorkoutNearby* detailed;
  // The rider's own music player page (none: the music button does nothing).
  static inline std::function<engine::GameObject*()> musicPlayer;
  // Whether the class page of the mode has joined its room (default: the page's flag).
  static inline std::function<bool()> pageJoined;

  engine::GameObject *coachGO = nullptr, *coachVoiceOpenGO = nullptr, *coachVoiceCloseGO = nullptr,
                     *studentGO = nullptr, *studentVoiceOpenGO = nullptr, *studentVoiceCloseGO = nullptr;
  engine::ui::Image *coachVoiceIconCtr = nullptr, *studentVoice1 = nullptr, *studentVoice2 = nullptr;
  engine::ui::Button* coachVoiceBtn = nullptr;
  engine::ui::Text* voiceNameText = nullptr;
  MusicPlayerIcon* music = nullptr;  // musicBtn and musicIcon
  int micPresses = 0;                // presses that reached the microphone

  static TeamWorkoutNearby* Build(engine::GameObject* parent, bool isDetailed);
  void OnEnable() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  void OnMicClick();
  // The wave's two images' opacity at `t` seconds of the repeating sequence.
  static float WaveAlpha(int image, double t);

 private:
  engine::Task<void> CoachName();
  engine::Task<void> MicLevel();
  engine::Task<void> VoiceLevel();
  void Layout(bool speaker);
  bool isDetailed_ = false;
  double waveClock_ = 0;
};

// The in-ride page of a live music class (mode 9), beside the music class page that plays the
// class: the class voice room (the coach's microphone 1 s after the join), the start held until
// the class start (the first card 8 s before it), and the combo badge from the start on.
class MusicTeamUI : public LiveClassVoicePage {
 public:
  static MusicTeamUI* instance;
  static constexpr int64_t kCardAheadMs = 8000;
  bool isStartGame = false;

  static MusicTeamUI* Build(engine::GameObject* go);
  // The class start on the server clock in ms (none without a selected event).
  static std::optional<int64_t> StartMs();
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  engine::Task<void> WatchStart();
};

}  // namespace quorin
