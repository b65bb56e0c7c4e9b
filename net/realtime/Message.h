// The real-time message numbers and how each one travels (channel 0 always).
//
//   if (Message::DeliveryOf(Message::MSG_RIDING_INFO_SYNC) == Delivery::Unsequenced) ...
//   engine::Log::Info("[ENET] got ", Message::Name(p.msgno));
#pragma once

#include <cstdint>

namespace quorin::quorinnet {

// How an outgoing message is sent: ENet's reliable flag, its unsequenced flag, or not at all
// (numbers the app only receives or never uses).
enum class Delivery { Reliable, Unsequenced, NotSent };

// Holder of the message-number constants. Any thread.
struct Message {
  static constexpr int32_t MSG_CONNECTION_CLOSED = 0;  // local link-lost notice
  static constexpr int32_t MSG_HEARTBEAT = 1;
  static constexpr int32_t MSG_RIDING_INFO_SYNC = 257;
  static constexpr int32_t MSG_MAP_BIKE_ICONS = 260;
  static constexpr int32_t MSG_NEAR_BY_PLAYER = 264;
  static constexpr int32_t MSG_REQUEST_PROFILE = 265;
  static constexpr int32_t MSG_TOP_RANK = 270;
  static constexpr int32_t MSG_Row_WatchList = 280;
  static constexpr int32_t MSG_RIDING_GROUP_INFO_SYNC = 301;
  static constexpr int32_t MSG_SYNC_TIME = 1001;
  static constexpr int32_t MSG_VOICE_PERMISSION = 1002;
  static constexpr int32_t MSG_RIDING_TURN_AROUND = 1003;
  static constexpr int32_t MSG_MUSICMATCH_START_MATCH = 1004;
  static constexpr int32_t MSG_MUSICMATCH_GET_MATCH_INFO = 1005;
  static constexpr int32_t MSG_MUSICMATCH_CAN_START_GAME = 1006;
  static constexpr int32_t MSG_MUSICMATCH_GET_GAME_INFO = 1007;
  static constexpr int32_t MSG_MUSICMATCH_CUR_PROGRESS = 1008;
  static constexpr int32_t MSG_MATCH_COMPLETE = 1009;
  static constexpr int32_t MSG_LOGIN = 4097;
  static constexpr int32_t MSG_CONNECT_ENET = 4103;
  static constexpr int32_t MSG_MATCH_ACHIEVEMENT = 4611;
  static constexpr int32_t MSG_SERVER_MAINTAIN = 4612;
  static constexpr int32_t MSG_BULLETSCREEN = 4613;
  static constexpr int32_t MSG_PUSH_POPUP = 5120;

  // The delivery class of an outgoing number; NotSent for numbers the app never sends.
  static Delivery DeliveryOf(int32_t msgno);
  // The constant's name without "MSG_" ("RIDING_INFO_SYNC"), or "UNKNOWN".
  static const char* Name(int32_t msgno);
};

}  // namespace quorin::quorinnet
