/*
 * Keeps one rower room server for the whole process, so that the code setting up the routes and
 * the code asking for track numbers later reach the same object.
 */
#include "app/LocalRowerRooms.h"

#include <memory>

namespace quorin::app {
namespace {

std::unique_ptr<testing::RowerRoomServer>& Current() {
  static std::unique_ptr<testing::RowerRoomServer> server;
  return server;
}

}  // namespace

testing::RowerRoomServer& RouteLocalRowerRooms(testing::LocalHttpServer& http,
                                               std::function<uint32_t(const std::string& token)> uidOf) {
  auto& server = Current();
  // A second call destroys the earlier server, so pointers to that one must not be kept.
  server = std::make_unique<testing::RowerRoomServer>(http, std::move(uidOf));
  return *server;
}

testing::RowerRoomServer* LocalRowerRoomServer() { return Current().get(); }

nlohmann::json LocalRowerRoomTracks(int eid) {
  nlohmann::json tracks = nlohmann::json::array();
  testing::RowerRoomServer* server = Current().get();
  // Before any routing the answer is an empty array, not null.
  if (!server) return tracks;
  for (int no : server->Rooms()) {
    if (server->Eid(no) != eid) continue;
    for (const auto& uid : server->RaceRowers(no))
      tracks.push_back({{"uid", uid}, {"track_no", server->Track(no, uid)}});
  }
  return tracks;
}

}  // namespace quorin::app
