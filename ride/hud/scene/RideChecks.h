// The in-ride watches of the rider's machine, the race's rules and the room: a speed sensor in
// a free ride (warned once a ride), speed sensors and the P372 spinning bike in races that
// exclude them, a power device that does not count in races that exclude spinning bikes (asked
// of the server before and after the start), the start reminder of an enrolled event, and the
// notice that every rider of a watched room has gone. The flags set here travel with the result
// and the record manifest, which is stored on every flag change.
//
//   auto* checks = display->gameObject()->AddComponent<RideChecks>();
//   checks->display = display;
//   checks->hooks.powerSourceClass = [] { return 3; };   // a speed sensor
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/GameObject.h"
#include "engine/Task.h"
#include "shell/MessageHub.h"
#include "shell/RideTypes.h"

namespace quorin {

class GameUIControl;
class InfoConfirmAlert;
class WarningAlert;

class RideChecks : public engine::Component {
 public:
  // The default power device as the eligibility check sees it.
  struct PowerDevice {
    int slot = 0;            // its device slot (the default power device's)
    bool netDevice = false;  // a network trainer
  };
  // An eligibility answer: true counts, false does not, nullopt the request failed.
  using Eligibility = std::optional<bool>;
  static constexpr int kNoDialog = -1;
  static constexpr int kRoomWatchSeconds = 300;

  GameUIControl* display = nullptr;  // its tip flags and dialog id; none: the scene's display
  struct Hooks {
    std::function<MatchType()> mode;               // none: the root's
    std::function<int()> powerSourceClass;         // 0 none, 1 power device, 3 speed, 4 cadence sensor
    std::function<bool()> speedDevicesAllowed;     // the race's rule (none: allowed)
    std::function<bool()> spinningBikesAllowed;    // the race's rule (none: allowed)
    std::function<bool()> spinningP372;            // a spinning bike of model 9 in the spinning-bike slot
    std::function<std::optional<PowerDevice>()> defaultPowerDevice;  // none or nullopt: no device
    std::function<bool()> matchStarted;
    std::function<bool()> matchComplete;
    std::function<engine::Task<Eligibility>()> checkBlankDevice;     // none: counts
    std::function<void()> storeManifest;
    std::function<InfoConfirmAlert*()> confirm;    // none: the root's dialog
    std::function<WarningAlert*()> toast;          // none: the root's full-screen toast
    std::function<void()> replaceEquipment;        // the training-data panel's equipment page
    std::function<bool()> resultShown;             // none: the display's result page
    // The room watch.
    std::function<bool()> roomStarted, roomParticipant, ownView, participantNear;
    std::function<void()> quitRide;                // closes and deletes the record, leaves the ride
    // The event reminder: a raised reminder's event id (taken once), the event being ridden.
    std::function<std::optional<int>()> takeReminder;
    std::function<std::optional<int>()> riddenEventId;
    std::function<bool()> rower;
    std::function<void(int eid)> showReminder;
  } hooks;

  bool connectedSpeedDev = false;  // mirrors the root's flag when there is no root
  bool isBlankDevice = true;
  int eligibilityRequests = 0;     // server requests of the eligibility check
  bool roomWatchRunning = false;
  int roomWatchStarts = 0;

  void Start() override;
  void OnDestroy() override;
  void Update() override;

  void ValidateDevice();
  void ManageChallengeAndFreeRidingDevicePrompt();
  void CheckSpeedDevice();
  void CheckP372();
  void CheckRemindInfo();
  // Starts the room watch when it applies and none runs.
  void CheckRoomWatch();
  // The eligibility check for a device connected in `slot`.
  engine::Task<void> CheckBlankDevice(int slot);

 private:
  MatchType Mode() const;
  bool RaceExcludesSpeedDevices() const;
  bool& SpeedFlag();
  bool& BlankFlag();
  void SetSpeedFlag();
  int ShowDialog(const std::string& key, bool twoButtons, const std::string& confirm, const std::string& cancel,
                 std::function<void()> onConfirm);
  // One request, retried once when it fails; a second failure counts as a refusal.
  engine::Task<bool> DeviceCounts();
  engine::Task<void> RecordUseNotBlankDevice();
  engine::Task<void> CheckNoContestants();
  SubscriptionToken connectToken_, reconnectToken_;
};

}  // namespace quorin
