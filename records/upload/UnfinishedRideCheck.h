// The home page's check for a ride the app left unfinished: by the saved ride's mode and the
// server time it offers the rider to go back into the ride, turns the ride into a queued upload,
// or deletes it. A manifest that cannot be read is moved aside once and reported.
//
//   UnfinishedRideCheck check;
//   check.hooks.serverNowMs = [] { return NetworkController::GetServerTime(); };
//   check.hooks.resume = [](const RideManifest& m) { EnterRideAgain(m); };
//   auto what = check.TryToRestoreRecordInIndex();   // the home scene calls it once it is shown
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "records/RideManifest.h"
#include "records/upload/RideConversion.h"
#include "shell/RideTypes.h"

namespace quorin {

class UnfinishedRideCheck {
 public:
  // Runs before a saved ride is converted into a queued upload, with its manifest (the
  // subsystems put back what the conversion's hooks need); none: nothing.
  static inline std::function<void(const RideManifest&)> beforeConvert;
  // Runs once a saved ride was turned into a queued upload (the ride survey takes up the
  // interrupted ride's questions); none: nothing.
  static inline std::function<void(const RideManifest&)> afterConvert;
  enum class Outcome { Nothing, Deleted, OfferedResume, NoticeShown, BrokenManifest };
  struct Hooks {
    std::function<int64_t()> serverNowMs;       // server time estimate (ms)
    std::function<int64_t()> localNowMs;        // local clock (ms)
    std::function<ConnectMode()> connectMode;   // the rider's machine now
    std::function<bool(MatchType)> isSelfParticipant;  // date-riding and rower rooms
    std::function<bool()> inObserverMode;
    // Shows a dialog: two buttons (YES/NO) or one (OK = onYes).
    std::function<void(const std::string& text, bool twoButtons, std::function<void()> onYes,
                       std::function<void()> onNo)> showDialog;
    // The rider goes back into the saved ride (the next ride start takes the saved records);
    // false when entering failed, which withdraws the resume request. Default: EnterAgain.
    std::function<bool(const RideManifest&)> resume;
    // The enter-ride request (mode, map, first road and direction, rid, cid, sid; recover 1) and
    // its outcome. Default: the session's SendEnterRoom.
    std::function<void(MatchType, uint32_t map, int lid, bool direction, int rid, int cid, int sid,
                       std::function<void()> success, std::function<void()> failure)> enterRide;
    // Loads the ride (the loading scene picks the ride scene). Default: build index 3.
    std::function<void()> loadRide;
    // The rider coaches the team ride or the room ride the app is in (NO then does nothing).
    std::function<bool()> isCoach;
    // Leaves the saved date-riding room (NO on a date-riding ride).
    std::function<void(int32_t roomId)> leaveDateRidingRoom;
    // A saved room ride (date riding or its workout) was found: the open-room page lets go of
    // its room before the home page offers anything. Default: CloseDateRidingRoomMsg on the hub.
    std::function<void()> closeDateRidingRoom;
    // A manifest could not be read and was moved aside (its new path, the reason).
    std::function<void(const std::string& path, const std::string& error)> reportBroken;
    // Rider values the converted summary needs.
    std::function<void(RideConversion::Input&)> fillRider;
  };
  Hooks hooks;

  // The whole check; returns what it did.
  Outcome TryToRestoreRecordInIndex();
  // Whether the saved stream exists and is not empty (an empty one deletes both files).
  static bool ShouldRestoreToLast();
  // Whether a resume may be offered for `m` at server time `nowMs`.
  bool MayResume(const RideManifest& m, int64_t nowMs) const;
  // Enters the saved ride's mode again: the free ride on its route (the other modes belong to
  // their own subsystems); false when it cannot be entered.
  bool EnterAgain(const RideManifest& m);
  // Converts the saved ride into a queued upload and deletes the manifest when that worked.
  RideConversion::Result ConvertStep(const RideManifest& m, const std::string& name);
};

}  // namespace quorin
