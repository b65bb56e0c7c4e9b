// MusicMatchWindow: the matchmaking window over a music race ride. It asks the real-time
// server for opponents (1004), counts the matchmaking down, shows the matched riders in four
// avatar slots, confirms the pairing by itself 3 s later (1006) and, once the race is set,
// counts down to 4 s before the start and hides. A confirmed attempt that gets no start is
// tried again; any other time-out, and the exit button, leaves the ride.
//
//   auto* window = MusicMatchWindow::Create(rideUi, &GameController::manager->tinyMsgHub);
//   window->exitGame = [] { Util::ExitGame(); };
//
// Main thread only; the countdowns and the automatic confirmation wait in real time.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "engine/GameObject.h"
#include "engine/Task.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "shell/MessageHub.h"
#include "shell/UserInfo.h"

namespace quorin {

class MusicMatchManager;

// One avatar slot of the window (slots 0 and 1 blue, 2 and 3 red).
class MusicMatchAvaterItem : public engine::Component {
 public:
  engine::ui::Image* bg = nullptr;
  engine::Color defaultBgColor{0.3f, 0.3f, 0.3f, 1};
  engine::ui::Image* avaterImage = nullptr;
  engine::ui::Image* sexIamge = nullptr;
  std::array<std::string, 2> sexSprite{"icon_female", "icon_male"};
  std::string defaultAvater = "default_avatar";
  std::array<const char*, 2> teamColors{"#2BD4FF", "#F76796"};
  uint32_t uid = 0;  // the rider shown (0: none)

  static MusicMatchAvaterItem* Create(engine::GameObject* parent, const std::string& name);
  void InitUI();
  void SetContent(const sync_messages::UserInfo& userInfo);
};

class MusicMatchWindow : public engine::Component {
 public:
  engine::GameObject* matchingGO = nullptr;
  engine::GameObject* matchSuccGO = nullptr;
  engine::ui::Image* matchingImage = nullptr;
  engine::ui::Text* waitOthersText = nullptr;
  engine::ui::Text* tipsText = nullptr;
  engine::ui::Text* matchingCountdownText = nullptr;
  engine::ui::Button* startBtn = nullptr;
  engine::ui::Button* exitBtn = nullptr;
  engine::ui::Text* startText = nullptr;
  std::array<MusicMatchAvaterItem*, 4> musicMatchAvaterItems{};
  SubscriptionToken musicMatchRecMatchStateToken, musicMatchRecGameInfoToken, musicMatchTimeoutToken;
  engine::RoutineHandle getMatchSuccMsgCor, sendStartMatchMsgCor;
  bool isClickStartBtn = false;
  int atuoClickTime = 3;
  int extendedMatchTime = 0;

  // Links (defaults: the root, the session and the log).
  std::function<bool()> sceneLoaded;                              // the ride scene is loaded
  std::function<void()> exitGame;                                 // leaves the ride
  std::function<int()> randomExtra;                               // 2..7
  std::function<int64_t()> serverTime;                            // ms
  std::function<void(int32_t msgId, const std::string& body)> send;
  std::function<void()> startSendingStates;                       // the session's status 4
  std::function<void(uint32_t ownId)> setOwnNameTag;              // the rider's own tag in side colours
  std::function<bool(uint32_t uid, sync_messages::UserInfo& out)> tryGetUser;
  std::function<void(uint32_t uid)> requestProfile;
  std::function<void(const std::string& button)> clickLog;
  // Numbers shown on matchingCountdownText, in order (tests and the run log read them).
  std::vector<std::string> countdownShown;

  static MusicMatchWindow* Create(engine::GameObject* parent, MessageHub* hub);

  void InitUI();
  void PostStartMatchMsg();
  void PostStartGameMsg();
  // Shows `time`, then one less every real-time second down to 0; `succ` a second after 0.
  engine::Task<void> CountdownCor(int time, std::function<void()> succ, std::string str, engine::ui::Text* targetText);
  void StartRequest();
  void OnStartBtn();
  void OnExitBtn();
  void OnPairing();
  void OnGameStart();
  void OnTimeout();

  void OnDestroy() override;

 private:
  engine::Task<void> RequestRoutine();
  engine::Task<void> AutoClick(uint64_t attempt);
  engine::Task<void> FillSlot(MusicMatchAvaterItem* slot, uint32_t uid, uint64_t attempt);
  MusicMatchManager* Manager() const;
  MessageHub* hub_ = nullptr;
  uint64_t attempt_ = 0;  // each reset starts a new attempt; older routines end
  engine::RoutineHandle requestCor_, autoClickCor_, raceCountdownCor_;
};

}  // namespace quorin
