// The local API server's online rooms for the app and its runner: the room stand-in
// (testing::OnlineRoomServer) routed for the scripted rider, its rides on the fixture world.
//
//   RouteLocalRooms(http, [&](const std::string& t) { return t == token ? riderId : 0; });
//   LocalRoomServer()->CreateRoom(2001, 11, "Evening race", "0420", 0, 1);
//
// The server answers on its own thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "testing/LocalHttpServer.h"
#include "testing/OnlineRoomServer.h"

namespace quorin::app {

// Routes the rooms on `http` (replacing an earlier stand-in); `uidOf` names a token's rider.
testing::OnlineRoomServer& RouteLocalRooms(testing::LocalHttpServer& http,
                                           std::function<uint32_t(const std::string& token)> uidOf);
// The stand-in routed last (nullptr before).
testing::OnlineRoomServer* LocalRoomServer();

}  // namespace quorin::app
