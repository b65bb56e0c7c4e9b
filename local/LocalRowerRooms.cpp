/*
 * Sets up the rower-room server with two pictures drawn once at routing time, and lists a race's
 * lanes from that server's rooms. A function-local static owns the server, and routing again
 * replaces it.
 */
#include "local/LocalRowerRooms.h"

#include <memory>

#include "local/LocalRowing.h"
#include "local/LocalWorkouts.h"
#include "engine/image/Image.h"
#include "local/servers/LocalPictures.h"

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
  server = std::make_unique<testing::RowerRoomServer>(http, std::move(uidOf));
  // The rooms' cover, one picture for every room, and the members' avatars from the library's
  // avatar catalogue.
  const std::string cover = testing::LocalPictures::Banner("Rower room", {30 / 255.0f, 120 / 255.0f, 170 / 255.0f, 1}, 640, 360, true);
  // The handler owns a copy of the PNG bytes, since it answers long after this function has
  // returned.
  http.Route("GET", kRowerRoomCover, [cover](const testing::LocalHttpServer::Request&) {
    testing::LocalHttpServer::Reply r;
    r.body = cover;
    r.contentType = "image/png";
    return r;
  });
  server->options().coverImage = http.BaseUrl() + kRowerRoomCover;
  // The course's preview, drawn from the rowing water's lane: its points every 100 m and its
  // level water, on the course's green.
  std::vector<engine::Vector2> lane;
  // The 2400 m lane gives 25 points, from z = 0 to 2400 with both ends included.
  for (int z = 0; z <= static_cast<int>(LocalRowing::kLaneLength); z += 100) lane.push_back({0, static_cast<float>(z)});
  // The heights need one entry per lane point, hence the vector of lane.size() zeros.
  const std::string course = testing::LocalPictures::RoutePreview(lane, std::vector<float>(lane.size(), 0.0f),
                                                                  {40 / 255.0f, 160 / 255.0f, 90 / 255.0f, 1});
  http.Route("GET", kRowerRoomCourse, [course](const testing::LocalHttpServer::Request&) {
    testing::LocalHttpServer::Reply r;
    r.body = course;
    r.contentType = "image/png";
    return r;
  });
  server->options().courseImage = http.BaseUrl() + kRowerRoomCourse;
  for (const char* aid : LocalLibraryFixture::kAvatarIds) server->options().avatarIds.push_back(aid);
  return *server;
}

testing::RowerRoomServer* LocalRowerRoomServer() { return Current().get(); }

// Goes through the rooms and collects the rowers of those whose race is `eid`. The result is an
// empty array, not null, when no server is routed or no room has that race.
nlohmann::json LocalRowerRoomTracks(int eid) {
  nlohmann::json tracks = nlohmann::json::array();
  testing::RowerRoomServer* server = Current().get();
  if (!server) return tracks;
  for (int no : server->Rooms()) {
    if (server->Eid(no) != eid) continue;
    for (const auto& uid : server->RaceRowers(no))
      tracks.push_back({{"uid", uid}, {"track_no", server->Track(no, uid)}});
  }
  return tracks;
}

}  // namespace quorin::app
