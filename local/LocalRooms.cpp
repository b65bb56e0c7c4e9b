#include "local/LocalRooms.h"

#include <memory>

#include "local/LocalServices.h"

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
  server = std::make_unique<testing::OnlineRoomServer>(http, std::move(uidOf));
  server->options().mapId = LocalServices::kFixtureMapId;
  return *server;
}

testing::OnlineRoomServer* LocalRoomServer() { return Current().get(); }

}  // namespace quorin::app
