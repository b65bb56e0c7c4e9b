// The local stand-ins the app rides against, all on 127.0.0.1 with ephemeral ports: the API
// server with the account routes (sign-in, boot configuration, node list), the real-time server
// (echoes riding states to the other riders), the object storage the ride records go to with
// the record upload routes (storage token, ride summary) and the rider account of the scripted
// ride. Start
// points the app's settings (api_base_url, log_base_url, object_storage_url) at them.
//
//   LocalServices services;
//   if (!services.Start(&error)) Fail(error);
//   client.Config("127.0.0.1", services.RealtimePort());
//
// Start and Stop on the main thread; the servers answer on their own threads.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "testing/AccountServer.h"
#include "testing/LocalHttpServer.h"
#include "testing/ObjectStorageServer.h"
#include "testing/RoomInviteServer.h"
#include "testing/realtime/LocalRealtimeServer.h"

namespace quorin::app {

class LocalServices {
 public:
  // The scripted rider's account on the local API server.
  static inline const std::string kRiderAccount = "rider@quorin.test";
  static inline const std::string kRiderPassword = "local-ride-1";
  static inline const std::string kRiderNickname = "Local Rider";

  LocalServices();
  ~LocalServices();

  // Starts every server and sets the app's base addresses to them; false with `error` set.
  bool Start(std::string* error);
  void Stop();

  std::string ApiBaseUrl() const { return http_.BaseUrl(); }
  uint16_t RealtimePort() const { return realtime_.Port(); }
  uint32_t RiderId() const { return riderId_; }
  testing::LocalHttpServer& Http() { return http_; }
  testing::LocalRealtimeServer& Realtime() { return realtime_; }
  testing::ObjectStorageServer& Storage() { return storage_; }
  // Room codes the API server identifies (clipboard invitations).
  testing::RoomInviteServer& RoomInvites() { return *invites_; }

 private:
  testing::LocalHttpServer http_;
  testing::LocalHttpServer logs_;  // the behaviour-log server
  testing::LocalRealtimeServer realtime_;
  testing::ObjectStorageServer storage_;
  std::unique_ptr<testing::AccountServer> accounts_;
  std::unique_ptr<testing::RoomInviteServer> invites_;
  uint32_t riderId_ = 0;
  bool started_ = false;
  void RouteUploads();
};

}  // namespace quorin::app
