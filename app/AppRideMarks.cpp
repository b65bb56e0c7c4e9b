/*
 * Connects one ride's driver, junction choice and the quit flow to flags that live in the event,
 * room, music and free-ride managers, looking each manager up when a hook runs.
 */
#include "app/AppRideMarks.h"

#include "app/AppRide.h"
#include "events/store/EventManager.h"
#include "explore/FreeRideMan.h"
#include "ride/driver/BikeManager.h"
#include "ride/hud/RideQuit.h"
#include "rooms/RoomManager.h"
#include "workouts/music/MusicFreeRideManager.h"

namespace quorin::app {
namespace {

// Borrowed pointer, null without a manager or a selected line; callers fetch it afresh instead of
// keeping it.
FreeRideItemInfo* SelectedLine() {
  FreeRideMan* frm = FreeRideMan::Instance();
  return frm ? frm->selectedInfo.get() : nullptr;
}

}  // namespace

bool RideBeforeStart(MatchType mode) {
  switch (mode) {
    case MatchType::Match:
    case MatchType::TeamWorkout:
    case MatchType::MusicTeam: {
      EventManager* em = EventManager::Instance();
      return em && em->IsEventWarmUp();
    }
    case MatchType::DateRidingMatch:
    case MatchType::DateRidingWorkout: {
      RoomManager* rm = RoomManager::Instance();
      // Negated, unlike the event case: the room reports that it has started. Without a manager
      // both cases yield false.
      return rm && !rm->RoomStart();
    }
    default: return false;
  }
}

void ResetRideMarks() {
  if (MusicFreeRideManager* m = MusicFreeRideManager::Instance()) m->hasEnteredMusicFreeRide = false;
  if (FreeRideItemInfo* line = SelectedLine()) {
    line->isChangedRoute = false;
    line->isTurnAround = false;
  }
}

void InstallRideMarks(RideComposition& ride) {
  BikeManager* bm = ride.driver;
  // Without a driver the junction and quit hooks stay uninstalled too.
  if (!bm) return;
  // Reads the mode at each call, so a later change of matchType counts.
  bm->hooks.preStart = [bm] { return RideBeforeStart(bm->matchType); };
  bm->hooks.markLineTurned = [] {
    if (FreeRideItemInfo* line = SelectedLine()) line->isTurnAround = true;
  };
  // Leaving the free-ride line at a junction marks it before the manifest is stored.
  RideComposition* r = &ride;
  ride.routeChanger.onFreeRideRouteChanged = [r] {
    if (FreeRideItemInfo* line = SelectedLine()) line->isChangedRoute = true;
    r->record.man.StoreManiFest();
  };
  // Captures no ride, so it holds no pointer into the scene.
  Util::QuitHooks().resetTags = ResetRideMarks;
}

}  // namespace quorin::app
