#include "local/LocalRowerRooms.h"

#include <memory>

#include "local/LocalWorkouts.h"
#include "engine/image/Image.h"
#include "testing/LocalPictures.h"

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
  http.Route("GET", kRowerRoomCover, [cover](const testing::LocalHttpServer::Request&) {
    testing::LocalHttpServer::Reply r;
    r.body = cover;
    r.contentType = "image/png";
    return r;
  });
  server->options().coverImage = http.BaseUrl() + kRowerRoomCover;
  const std::string course = engine::Image(32, 18, engine::Color32{40, 160, 90, 255}).EncodeToPNG();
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
