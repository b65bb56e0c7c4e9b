// The JSON bodies of the real-time session: time sync (1001), turn-around (1003), the login
// reply (4097), a rider's finish (4611), and the device facts handed to organisers' pages.
//
//   sync_messages::SyncTimeMsg req;  req.localTime = NetManager::GetTime();
//   std::string body = req.ToJson();       // members in field order
//   sync_messages::SyncTimeMsg reply;  std::string err;
//   if (!sync_messages::SyncTimeMsg::FromJson(text, reply, &err)) ...
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "shell/UserInfo.h"

namespace quorin::sync_messages {

// Body of message 1001. Any thread.
struct SyncTimeMsg {
  int64_t serverTime = 0;         // -1 in a request; the server's ms in a reply
  bool needCalibratTime = false;  // a reply with this set is ignored by the session
  float delay = 0;                // carried, not read
  int32_t serverTimeDelay = 0;    // carried, not read
  int64_t localTime = 0;          // local UTC ms when the request left; echoed
  int64_t __localTime = 0;        // worker: local ms paired with __serverTime
  float __delay = 0;              // worker: round trip of the best exchange
  int64_t __serverTime = 0;       // worker: server time estimate at __localTime
  bool duringCab = false;         // part of a calibration series: not handed to the session

  // JSON text with one member per field, in field order.
  std::string ToJson() const;
  // Reads JSON text: missing members keep their defaults, unknown ones are ignored; text that
  // is not a JSON object or a member of the wrong kind fails with `error` set.
  static bool FromJson(const std::string& text, SyncTimeMsg& out, std::string* error = nullptr);
};

// Body of message 1003. Any thread.
struct TurnAroundMsg {
  uint32_t id = 0;           // the rider
  uint64_t timestamp = 0;    // ms
  float targetDistance = 0;  // m

  std::string ToJson() const;
  static bool FromJson(const std::string& text, TurnAroundMsg& out, std::string* error = nullptr);
};

// Body of message 4611: a rider that finished. Any thread.
struct MatchResultInfo {
  uint32_t id = 0;
  int32_t rank = 0;
  double score = 0, NP = 0, WKG = 0;
  uint32_t device = 0, limit = 0;
  double heartrate = 0;
  std::string username;

  // Reads the members by name, numbers converted to the member types; fails on a member of
  // the wrong kind or text that is not a JSON object.
  static bool FromJson(const std::string& text, MatchResultInfo& out, std::string* error = nullptr);
};

// Body of message 4097. Any thread.
struct LoginMessageRes {
  int32_t statusCode = 0;  // 200 success
  std::string message;
  float lastDistance = 0;
  bool needRename = false;
  UserInfo userinfo;
  int64_t lastLoginTime = 0;
  std::string token;
  int32_t guideState = 0;

  // The JSON form (the substitute reply the worker hands on when a reply cannot be read).
  nlohmann::json ToJson() const;
};

// App and device facts for the organisers' web pages. Any thread.
struct DeviceReport {
  std::string Language, Nid, Version, Platform, DeviceId, SessionId;
  int32_t ConnectMode = 0;
  // JSON with the member names as keys.
  nlohmann::json ToJson() const;
};

}  // namespace quorin::sync_messages
