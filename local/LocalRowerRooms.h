// The local API server's rower rooms for the app and its runner: the rower-room stand-in
// (testing::RowerRoomServer) routed for the scripted rider, its races on the rowing water, and
// the rowers' lanes the ride room entry of a rower-room race hands out.
//
//   RouteLocalRowerRooms(http, [&](const std::string& t) { return t == token ? riderId : 0; });
//   LocalRowerRoomServer()->CreateRoom(2001, "Dawn race", "0420", 2, 1);
//
// The server answers on its own thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "local/servers/LocalHttpServer.h"
#include "local/servers/RowerRoomServer.h"

namespace quorin::app {

// The rooms' cover picture on the local server.
inline constexpr const char* kRowerRoomCover = "/rowerroom/cover.png";
// The local picture of the rowing waters (each map's course picture on the room page).
inline constexpr const char* kRowerRoomCourse = "/rowerroom/course.png";

// Routes the rower rooms on `http` (replacing an earlier stand-in); `uidOf` names a token's rider.
testing::RowerRoomServer& RouteLocalRowerRooms(testing::LocalHttpServer& http,
                                               std::function<uint32_t(const std::string& token)> uidOf);
// The stand-in routed last (nullptr before).
testing::RowerRoomServer* LocalRowerRoomServer();
// The `tracks` of the ride room entry of race `eid`: [{uid, track_no}] of its rowers.
nlohmann::json LocalRowerRoomTracks(int eid);

}  // namespace quorin::app
