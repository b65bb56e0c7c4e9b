// What the finish page reads of the ride that ended: the ride samples, the record upload, the
// own bike's distance, the display's riding time, the rider and the mode. Each hook has a
// default that reads the running ride (driver, display, root state); tests replace them.
//
//   ResultSources::Get().stats = [&] { return &myStats; };
//   ResultSources::Reset();   // back to the running ride
//
// Main thread only.
#pragma once

#include <functional>

#include "records/upload/RecordUploadMan.h"
#include "ride/samples/RidingStatusData.h"
#include "shell/RideTypes.h"
#include "shell/UserInfo.h"

namespace quorin {

struct ResultSources {
  std::function<const RidingStatusData*()> stats;  // the own bike's ride samples (none: no ride)
  std::function<RecordUploadMan*()> uploads;       // the ride's record upload (none: not uploaded)
  std::function<float()> distance;                 // metres ridden
  std::function<float()> totalRidingTime;          // seconds, as the display shows it
  std::function<float()> np;                       // normalised power of the ride
  std::function<MatchType()> matchType;
  std::function<ConnectMode()> connectMode;
  std::function<sync_messages::UserInfo()> user;
  std::function<bool()> pedalAnalysis;  // a trainer with pedal data is (or was) connected
  std::function<bool()> online;         // the real-time connection is up

  // The hooks in use (filled with the defaults on first use).
  static ResultSources& Get();
  // Back to the defaults.
  static void Reset();
};

}  // namespace quorin
