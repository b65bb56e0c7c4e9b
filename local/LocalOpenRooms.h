// The local API server's quick-play start page and open rooms for the app and its runner: the
// stand-in (testing::OpenRoomServer) routed for the scripted rider, its start page read from
// the fixture (local/fixtures/quickplay/start_page.json), its rides on the fixture world. Its
// music race card names the local race class (601), open all day (the opening check is strict
// at both ends: -1 to 86400 s of the local day).
//
//   RouteLocalOpenRooms(http, [&](const std::string& t) { return t == token ? riderId : 0; });
//   LocalOpenRoomServer()->AddMember("0420", 2001, true);
//
// The server answers on its own thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "local/servers/LocalHttpServer.h"
#include "local/servers/OpenRoomServer.h"

namespace quorin::app {

// Routes the stand-in on `http` (replacing an earlier one); `uidOf` names a token's rider.
testing::OpenRoomServer& RouteLocalOpenRooms(testing::LocalHttpServer& http,
                                             std::function<uint32_t(const std::string& token)> uidOf);
// The stand-in routed last (nullptr before).
testing::OpenRoomServer* LocalOpenRoomServer();

}  // namespace quorin::app
