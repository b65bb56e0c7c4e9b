// What the session hands to the ride and asks of it: the ride driver of a ride scene implements
// this interface; the session finds it through RideDriver::Current() and the hub messages below
// reach everyone else (spectators, rank panels, music race, bullet comments, mini-map).
//
//   class BikeManager : public SessionRide {
//     void RespondAction(const proto::MsgRidingState& s) override { MovePeer(s); }
//     void RespondTurnAround(const sync_messages::TurnAroundMsg& t) override { Turn(t); }
//   };
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include <nlohmann/json.hpp>

#include "net/proto/Clique.pb.h"
#include "net/proto/Positions.pb.h"
#include "net/proto/RidingState.pb.h"
#include "net/realtime/SessionMessages.h"
#include "shell/MessageHub.h"
#include "shell/RideTypes.h"
#include "shell/SceneFlow.h"

namespace quorin {

class SessionRide : public RideDriver {
 public:
  // Written by the session's handlers.
  std::optional<proto::MsgUserPositionsMessage> nearByDatas;
  int64_t nearByReceiveTime = 0;
  std::optional<proto::MsgTopRankMessage> msgTopRankMessage;
  int64_t msgTopRankMessageReceiveTime = 0;
  std::optional<nlohmann::json> watchInfo;  // rower-room watch list {"count", "top3"}

  // A peer's rider state (already filtered by mode).
  virtual void RespondAction(const proto::MsgRidingState& state) = 0;
  // A peer turned around.
  virtual void RespondTurnAround(const sync_messages::TurnAroundMsg& msg) = 0;
  // The finish replay is playing (peer states are not used meanwhile).
  virtual bool IsMatchVideo() const { return false; }
  // The ride's result page is shown.
  virtual bool IsResultPageShown() const { return false; }
  // The ride's record was uploaded already.
  virtual bool RecordUploaded() const { return false; }
  // Metres the rider has covered in this ride.
  virtual float RiddenDistance() const { return 0; }
  // Uploads the record after a lost link ("EXIT" of the network prompt) and shows the result.
  virtual void UploadRecordAndShowResult() = 0;
  // Removes the in-ride display (kick-off, forced return to the launcher).
  virtual void DestroyDisplay() {}

  // The ride driver of the ride scene that is up and implements this interface, or nullptr.
  // The cast is remembered for each type of driver (asked for each rider state that comes in).
  static SessionRide* Current() {
    RideDriver* driver = RideDriver::Current();
    return driver ? engine::detail::CastTo<SessionRide>(driver) : nullptr;
  }
};

// --- hub messages the session publishes ------------------------------------------------------

// Events of the login views (UpdateSelectPhoneHead and None share 0).
enum class LoginViewEvent : int {
  None = 0,
  UpdateSelectPhoneHead = 0,
  NetError = 1,
  AgreeProtoState = 2,
  AgreeAdultState = 3,
  HideSelectPhone = 4
};
// An event of the login views (NetError: an API call failed on the network and the views reset).
struct LoginEventMsg : HubMessage {
  LoginViewEvent event = LoginViewEvent::None;
};
// A lost real-time link was re-established.
struct ReconectENetMsg : HubMessage {};
// Rider groups for spectators (message 301).
struct ObserverGroupDataMsg : HubMessage {
  proto::CliqueMessage groups;
};
// Nearby riders newer than the ride held (message 264), for spectators.
struct NearByPositionsMsg : HubMessage {
  proto::MsgUserPositionsMessage positions;
};
// Mini-map positions (message 260).
struct UpdateMapIconsMessage : HubMessage {
  proto::MsgUserMiniMapMessage icons;
};
// A rider finished a race (message 4611) in the given mode.
struct MatchAchievementMsg : HubMessage {
  sync_messages::MatchResultInfo result;
  MatchType mode = MatchType::None;
};
// Music race line-up (1005) and start data (1007), as the server sent them.
struct MusicMatchInfoMsg : HubMessage {
  nlohmann::json data;
};
struct MusicMatchGameInfoMsg : HubMessage {
  nlohmann::json data;
};
// Bullet comments (4613) while the bullet-comment switch is on.
struct BulletScreenMsg : HubMessage {
  nlohmann::json data;
};

}  // namespace quorin
