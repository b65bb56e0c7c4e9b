// The local API server's online rooms for the app and its runner: the room stand-in
// (testing::OnlineRoomServer) routed for the scripted rider, its rides on the fixture world, one
// route of them on the real-route race's recorded route.
//
//   RouteLocalRooms(http, [&](const std::string& t) { return t == token ? riderId : 0; });
//   LocalRoomServer()->CreateRoom(2001, 11, "Evening race", "0420", 0, 1);
//
// The server answers on its own thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "local/servers/LocalHttpServer.h"
#include "local/servers/OnlineRoomServer.h"

namespace quorin::app {

// The room route on the real-route race's recorded route (a room on it loads that route file).
inline constexpr int kRealRouteRoomRoute = 2;

// Routes the rooms on `http` (replacing an earlier stand-in); `uidOf` names a token's rider.
testing::OnlineRoomServer& RouteLocalRooms(testing::LocalHttpServer& http,
                                           std::function<uint32_t(const std::string& token)> uidOf);
// The stand-in routed last (nullptr before).
testing::OnlineRoomServer* LocalRoomServer();

}  // namespace quorin::app
