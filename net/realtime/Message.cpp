/*
 * Two lookups over the message numbers, one for how an outgoing message travels and one for its
 * name in logs. They share no state and are kept by hand, so a new number needs its own case in
 * each where it applies.
 */
#include "net/realtime/Message.h"

namespace quorin::quorinnet {

// A number without a case, such as 4097 or one not known at all, comes out as NotSent, so a new
// outgoing message must be listed here first. ENet may drop or reorder unsequenced packets, so
// that group must bear loss.
Delivery Message::DeliveryOf(int32_t msgno) {
  switch (msgno) {
    case MSG_HEARTBEAT:
    case MSG_SYNC_TIME:
    case MSG_MUSICMATCH_START_MATCH:
    case MSG_MUSICMATCH_CAN_START_GAME:
    case MSG_MATCH_COMPLETE:
    case MSG_CONNECT_ENET:
      return Delivery::Reliable;
    case MSG_RIDING_INFO_SYNC:
    case MSG_REQUEST_PROFILE:
    case MSG_RIDING_TURN_AROUND:
      return Delivery::Unsequenced;
    default:
      return Delivery::NotSent;
  }
}

// Returns string literals, so the pointer stays valid and must not be freed. Unknown numbers share
// one text; log the number too where it matters.
const char* Message::Name(int32_t msgno) {
  switch (msgno) {
    case MSG_CONNECTION_CLOSED: return "CONNECTION_CLOSED";
    case MSG_HEARTBEAT: return "HEARTBEAT";
    case MSG_RIDING_INFO_SYNC: return "RIDING_INFO_SYNC";
    case MSG_MAP_BIKE_ICONS: return "MAP_BIKE_ICONS";
    case MSG_NEAR_BY_PLAYER: return "NEAR_BY_PLAYER";
    case MSG_REQUEST_PROFILE: return "REQUEST_PROFILE";
    case MSG_TOP_RANK: return "TOP_RANK";
    case MSG_Row_WatchList: return "Row_WatchList";
    case MSG_RIDING_GROUP_INFO_SYNC: return "RIDING_GROUP_INFO_SYNC";
    case MSG_SYNC_TIME: return "SYNC_TIME";
    case MSG_VOICE_PERMISSION: return "VOICE_PERMISSION";
    case MSG_RIDING_TURN_AROUND: return "RIDING_TURN_AROUND";
    case MSG_MUSICMATCH_START_MATCH: return "MUSICMATCH_START_MATCH";
    case MSG_MUSICMATCH_GET_MATCH_INFO: return "MUSICMATCH_GET_MATCH_INFO";
    case MSG_MUSICMATCH_CAN_START_GAME: return "MUSICMATCH_CAN_START_GAME";
    case MSG_MUSICMATCH_GET_GAME_INFO: return "MUSICMATCH_GET_GAME_INFO";
    case MSG_MUSICMATCH_CUR_PROGRESS: return "MUSICMATCH_CUR_PROGRESS";
    case MSG_MATCH_COMPLETE: return "MATCH_COMPLETE";
    case MSG_LOGIN: return "LOGIN";
    case MSG_CONNECT_ENET: return "CONNECT_ENET";
    case MSG_MATCH_ACHIEVEMENT: return "MATCH_ACHIEVEMENT";
    case MSG_SERVER_MAINTAIN: return "SERVER_MAINTAIN";
    case MSG_BULLETSCREEN: return "BULLETSCREEN";
    case MSG_PUSH_POPUP: return "PUSH_POPUP";
    default: return "UNKNOWN";
  }
}

}  // namespace quorin::quorinnet
