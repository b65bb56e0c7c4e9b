// The local race a spectator watches: a scripted live race on the local API and real-time
// servers (riders' states, groups, the live rider list for the rider's token) with the riders'
// records as the room's participant list gives them, ticked once a second of server time by a
// component that lives while a ride scene is up.
//
//   LocalSpectator race(services, 6);
//   race.StartTicking(clock);          // each second of `clock` while a ride scene is up
//   race.Race().DropFromList(2001);
//
// Main thread only (the servers answer on their own threads).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "local/realtime/LiveRaceServer.h"

namespace quorin::app {

class LocalServices;

class LocalSpectator {
 public:
  // `count` riders from id 2001 (the riders whose bike numbers the local race's cards list),
  // at their start points `secondsRun` before now on `clock`, in packs of `packSize` riders
  // `spacing` metres apart.
  LocalSpectator(LocalServices& services, int count, std::function<int64_t()> clock, int64_t secondsRun = 60,
                 std::vector<std::string> names = {}, int packSize = 2, float spacing = 5);
  ~LocalSpectator();
  testing::LiveRaceServer& Race() { return *race_; }
  // Ticks the race on every new second of the clock while a ride scene is up (or always).
  void StartTicking(bool onlyWhileRiding = true);
  void StopTicking();
  // The last server second ticked.
  int64_t LastTickMs() const;
  // Makes the root know the riders' records (as the room's participant list does).
  void KnowRiders();

 private:
  std::unique_ptr<testing::LiveRaceServer> race_;
  std::function<int64_t()> clock_;
  std::shared_ptr<int64_t> lastTick_ = std::make_shared<int64_t>(0);
  std::weak_ptr<void> ticker_;
};

}  // namespace quorin::app
