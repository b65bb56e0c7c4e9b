// The app's joins of the organised events: the event store and the race control on the root,
// the route file fetch of the event detail, and each race or group-workout ride: the control
// starts once the driver's own bike exists, and the race result takes the event's facts and the
// finish worked back to the line.
//
//   InstallEvents();       // once, with the app's scenes (before the root is made)
//
// Main thread only.
#pragma once

#include <optional>

#include "records/RideManifest.h"
#include "ride/gates/RaceGates.h"

namespace quorin::app {

// Installs the joins above; safe to call more than once.
void InstallEvents();

// Goes back into the race of a saved ride (`m.eventInfo`, restored with `reConnect`): the event
// is read again, then entered without placing the bike. False when `m` is no race ride or its
// event record cannot be read; a later refusal leaves the rider on the home page.
bool ResumeEventRide(const RideManifest& m);

// The course of the current race from its record: the selected event (Match), the room
// (DateRidingMatch) or the selected series leg (Competition); nullopt in other modes or
// without a record.
std::optional<RaceCourse> RaceCourseOfMode();

}  // namespace quorin::app
