// The handshake of a real-time connection: the server's connect reply (4103, or 4097 for a
// sign-in), then ten time-sync exchanges keeping the one with the shortest round trip.
//
//   HandShaker hs(sendReliable, NetManager::GetTime);
//   if (!hs.HandleProtocol(reply, &err)) ...              // an unreadable 1001: the link ends
//   if (hs.status == HandShaker::Status::Success) hand over *hs.timeSyncProtocol, *hs.responseProtocol
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "net/realtime/Protocol.h"

namespace quorin::quorinnet {

// The real-time worker thread only (one per connection).
class HandShaker {
 public:
  enum class Status { UnStart = 0, Login = 1, Success = 2, Failed = 3 };
  // Sends a ready frame to the server at once, reliably.
  using SendFn = std::function<void(const std::vector<uint8_t>& frame)>;
  // Local UTC milliseconds.
  using ClockFn = std::function<int64_t()>;

  HandShaker(SendFn send, ClockFn clock);

  // Feeds one single-frame message to the handshake. Returns false (with `error`) when a
  // time-sync reply cannot be read; the caller then ends the connection.
  bool HandleProtocol(Protocol& p, std::string* error = nullptr);
  // "UnStart", "Login", "Success", "Failed".
  static const char* StatusName(Status status);

  Status status = Status::UnStart;
  int syncTimes = 10;
  std::optional<Protocol> responseProtocol;  // the connect reply, or its substitute
  std::optional<Protocol> timeSyncProtocol;  // best 1001 reply, rewritten with the results

 private:
  void HandleLoginResponse(Protocol& p);
  void HandleReConnectRespnose(Protocol& p);
  bool HandleTimeSyncResponse(Protocol& p, std::string* error);
  void Accept();
  void SendSyncTimeMsg();

  SendFn send_;
  ClockFn clock_;
  float bestDelay_ = 9999;
};

}  // namespace quorin::quorinnet
