/*
 * Builds the room server on the given HTTP server and fills its options with the fixture map, the
 * avatars and the address of the recorded route file. One function-local static owns the server,
 * so the returned reference holds until the next routing call.
 */
#include "local/LocalRooms.h"

#include <memory>

#include "local/LocalSeries.h"
#include "local/LocalServices.h"
#include "local/LocalWorkouts.h"

namespace quorin::app {
namespace {

std::unique_ptr<testing::OnlineRoomServer>& Current() {
  static std::unique_ptr<testing::OnlineRoomServer> server;
  return server;
}

}  // namespace

testing::OnlineRoomServer& RouteLocalRooms(testing::LocalHttpServer& http,
                                           std::function<uint32_t(const std::string& token)> uidOf) {
  auto& server = Current();
  // The assignment frees an earlier server only after the new one is built; pointers taken before
  // this call dangle afterwards.
  server = std::make_unique<testing::OnlineRoomServer>(http, std::move(uidOf));
  server->options().mapId = LocalServices::kFixtureMapId;
  for (const char* aid : LocalLibraryFixture::kAvatarIds) server->options().avatarIds.push_back(aid);
  // Route 2 is the real-route race's recorded route (its file served beside the race).
  server->options().fitLineRouteId = kRealRouteRoomRoute;
  server->options().fitLineUrl = http.BaseUrl() + "/routes/" + std::to_string(LocalRealRouteFixture::kRaceId) + ".pb";
  server->options().fitLineHash = "route-" + std::to_string(LocalRealRouteFixture::kRaceId);
  return *server;
}

testing::OnlineRoomServer* LocalRoomServer() { return Current().get(); }

}  // namespace quorin::app
