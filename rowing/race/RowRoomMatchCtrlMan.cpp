/*
 * Runs a small state machine (waiting, held, started) driven by polling. Init fixes the start time
 * and launches Routine, which passes the current server time to Tick; Tick moves the phase forward
 * and, once started, does the watcher, warning and closing work. The matchFiveMinClose and
 * matchClose flags make the warning and the ending happen once per Init. Race data is read afresh
 * through hooks.race on every tick, while the start time stays as Init saw it.
 */
#include "rowing/race/RowRoomMatchCtrlMan.h"

#include "engine/Log.h"
#include "engine/text/Texts.h"
#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "rowing/race/RowMessageManager.h"
#include "rowing/rooms/RowerRoomManager.h"
#include "shell/I18N.h"

namespace quorin {
namespace {
}  // namespace

int64_t RowRoomMatchCtrlMan::Now() const {
  if (hooks.serverNow) return hooks.serverNow();
  return driver_ ? driver_->ServerNow() : 0;
}

bool RowRoomMatchCtrlMan::Participant() const {
  if (hooks.isSelfParticipant) return hooks.isSelfParticipant();
  RowerRoomManager* rooms = RowerRoomManager::Instance();
  return rooms && rooms->IsSelfParticipant();
}

void RowRoomMatchCtrlMan::Init(BikeManager& driver) {
  if (hooks.isRowerRoomMode && !hooks.isRowerRoomMode()) return;
  if (!hooks.race) {
    hooks.race = [] {
      Race r;
      if (RowerRoomManager* rooms = RowerRoomManager::Instance()) {
        const auto& d = rooms->detailInfo;
        r.start_at = d.start_at;
        r.duration = d.duration;
        r.distance = static_cast<float>(d.distance);
        r.overDistance = d.overDistance;
        r.reConnect = d.reConnect;
      }
      return r;
    };
  }
  driver_ = &driver;
  matchClose = matchFiveMinClose = false;
  phase_ = kWaiting;
  // Retires a Routine left from an earlier Init: it holds the old number and leaves its loop after
  // its current wait, so two loops do not go on ticking.
  ++generation_;
  if (driver.primaryBike) driver.primaryBike->LockSpeed();
  t0_ = hooks.race().start_at * 1000;
  driver.StartCoroutine(Routine());
}

engine::Task<void> RowRoomMatchCtrlMan::Routine() {
  const int generation = generation_;
  while (generation == generation_) {
    Tick(Now());
    co_await engine::WaitSecondsRealtime(0.5);
  }
}

bool RowRoomMatchCtrlMan::CheckRowFiveMinutesToClose(int64_t now) const {
  // With a duration of 1800 s this turns true 1,500,000 ms after the start; with 300 s or less it
  // is already true at the start.
  return now - t0_ >= (hooks.race().duration - 300) * 1000;
}

bool RowRoomMatchCtrlMan::CheckRowMatchClose(int64_t now) const { return now - t0_ > hooks.race().duration * 1000; }

bool RowRoomMatchCtrlMan::CheckRowFoucsComplete() const {
  if (!driver_ || !hooks.standings || !driver_->GetFocusPlayer()) return false;
  auto it = hooks.standings->rowRoomDataDic.find(driver_->GetFocusPlayer()->bikeID);
  // A focused rower without a standings row counts as complete, so the watcher's view moves on.
  if (it == hooks.standings->rowRoomDataDic.end()) return true;
  const Race r = hooks.race();
  return r.distance + r.overDistance - static_cast<float>(it->second.totaldistance()) <= 0;
}

void RowRoomMatchCtrlMan::WatcherFollow() {
  if (Participant() || !hooks.standings || !driver_) return;
  if (driver_->GetFocusPlayer() == driver_->primaryBike || CheckRowFoucsComplete()) hooks.standings->SwitchView();
}

void RowRoomMatchCtrlMan::Tick(int64_t now) {
  const Race race = hooks.race ? hooks.race() : Race{};
  MBike* own = driver_ ? driver_->primaryBike : nullptr;
  // One transition per tick: a control begun after the start still passes through held and starts
  // on the next tick. With start_at 1000 the hold begins at 940,001 ms.
  if (t0_ - now <= kHoldAheadMs && phase_ == kWaiting) {
    phase_ = kHeld;
    if (!race.reConnect && driver_) driver_->EmptyStatData();
    if (own) own->LockSpeed();
  } else if (now - t0_ >= 0 && phase_ != kStarted) {
    phase_ = kStarted;
    if (Participant() && own) own->UnlockSpeed();
    if (!race.reConnect && driver_) {
      driver_->EmptyStatData();
      driver_->StartFitRecord();
    }
    engine::Log::Info("[RowRace] started at ", now);
    WatcherFollow();
    if (hooks.standings) hooks.standings->Check();
  }
  if (phase_ != kStarted) return;
  // While the new-rider guide runs the race is paused for the rider, but the closing time
  // still ends it.
  if (!(hooks.inGuide && hooks.inGuide())) {
    if (hooks.standings) hooks.standings->CheckFocusExist();
    WatcherFollow();
    if (!matchFiveMinClose && CheckRowFiveMinutesToClose(now)) {
      matchFiveMinClose = true;
      if (hooks.toast) hooks.toast(Tr("5 minutes before closing time, please save the data as soon as possible"));
    }
  }
  if (matchClose || !CheckRowMatchClose(now)) return;
  // Set before the hooks run, because ticks go on after closing and must not end the ride again.
  matchClose = true;
  if (hooks.activityFinish && hooks.activityFinish()) {
    if (Participant()) {
      if (hooks.showGameResult) hooks.showGameResult();
    } else if (hooks.exitGame) {
      hooks.exitGame();
    }
  } else if (own && own->AccumulateDistance() > 500) {
    engine::Log::Info("[RowRace] closing time: the ride is saved");
    if (hooks.forceQuit)
      hooks.forceQuit([] {
        // Looks the bike up when called, since a pointer captured now might be stale by then.
        if (auto* bm = BikeManager::manager; bm && bm->primaryBike) bm->primaryBike->LockSpeed();
      });
  } else {
    engine::Log::Info("[RowRace] closing time: the ride is dropped");
    if (hooks.dropRide) hooks.dropRide();
  }
}

}  // namespace quorin
