// RowRoomMatchCtrlMan: the race control of a rower-room race (mode 15) on the server clock. It
// holds the own boat from 59,999 ms before the start, releases it at the start (participants)
// and starts the ride record (not after a crash restore), keeps a watcher's camera on a rower
// still racing, warns five minutes before the closing time and ends the ride at the closing
// time: the result page (or leaving) after a finished ride, a saved forced quit past 500 m, else
// the ride dropped. One tick at once, then one every 0.5 s of real time.
//
//   RowRoomMatchCtrlMan ctl;            // made by the race-day control in mode 15
//   ctl.hooks.standings = &standings;
//   ctl.Init(*BikeManager::manager);
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/Task.h"

namespace quorin {

class BikeManager;
class RowMessageManager;

class RowRoomMatchCtrlMan {
 public:
  static constexpr int64_t kHoldAheadMs = 59'999;
  static constexpr int kWaiting = 0, kHeld = 1, kStarted = 2;

  // The race as the rower room holds it.
  struct Race {
    int64_t start_at = 0;  // s since 1970 (server clock)
    int64_t duration = 0;  // s from the start to the closing time
    float distance = 0, overDistance = 0;
    bool reConnect = false;
  };
  // Everything the control reads and does outside; absent ones do nothing (or what is said).
  struct Hooks {
    std::function<bool()> isRowerRoomMode;   // default: yes
    std::function<Race()> race;              // default: the rower room's detail
    std::function<int64_t()> serverNow;      // default: the ride driver's server clock
    std::function<bool()> isSelfParticipant; // default: the rower room's answer
    std::function<bool()> inGuide;
    std::function<void(const std::string& text)> toast;
    std::function<bool()> activityFinish;    // the ride was completed and recorded as finished
    std::function<void()> showGameResult, exitGame, dropRide;
    std::function<void(std::function<void()> done)> forceQuit;
    RowMessageManager* standings = nullptr;
  };
  Hooks hooks;

  bool matchClose = false;
  bool matchFiveMinClose = false;

  // Starts the control on the ride of `driver` (its own boat exists); nothing outside mode 15.
  void Init(BikeManager& driver);
  // One tick at server time `now`.
  void Tick(int64_t now);

  bool CheckRowFiveMinutesToClose(int64_t now) const;
  bool CheckRowMatchClose(int64_t now) const;
  bool CheckRowFoucsComplete() const;

  int Phase() const { return phase_; }
  int64_t StartMs() const { return t0_; }

 private:
  engine::Task<void> Routine();
  void WatcherFollow();
  bool Participant() const;
  int64_t Now() const;

  BikeManager* driver_ = nullptr;
  int phase_ = kWaiting;
  int64_t t0_ = 0;
  int generation_ = 0;
};

}  // namespace quorin
