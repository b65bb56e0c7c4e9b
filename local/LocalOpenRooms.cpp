/*
 * Builds the process's one open-room server on a given HTTP server and hands it out afterwards.
 * Routing puts the new server in a function-local static slot, gives it the fixture map and
 * avatars, then tries to load a start page; the lookup reads the same slot.
 */
#include "local/LocalOpenRooms.h"

#include <cstdlib>
#include <memory>

#include "local/LocalServices.h"
#include "local/LocalWorkouts.h"
#include "engine/Log.h"
#include "ride/routes/FixtureWorld.h"

namespace quorin::app {
namespace {

std::unique_ptr<testing::OpenRoomServer>& Current() {
  static std::unique_ptr<testing::OpenRoomServer> server;
  return server;
}

std::string StartPageFixture() {
  if (const char* src = std::getenv("QUORIN_SOURCE_DIR"); src && *src)
    return std::string(src) + "/local/fixtures/quickplay/start_page.json";
  return std::string(fixtures::FixtureSourceRoot()) + "/local/fixtures/quickplay/start_page.json";
}

}  // namespace

testing::OpenRoomServer& RouteLocalOpenRooms(testing::LocalHttpServer& http,
                                             std::function<uint32_t(const std::string& token)> uidOf) {
  auto& server = Current();
  // The new server is constructed before the assignment destroys the earlier one, whose references
  // and pointers end here.
  server = std::make_unique<testing::OpenRoomServer>(http, std::move(uidOf));
  server->options().mapId = LocalServices::kFixtureMapId;
  // Members wear the avatars of the library's catalogue.
  for (const char* aid : LocalLibraryFixture::kAvatarIds) server->options().avatarIds.push_back(aid);
  auto text = fixtures::ReadText(StartPageFixture());
  // Parsing without exceptions gives a discarded value for bad JSON, so a missing and a malformed
  // file both reach the warning.
  auto page = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
  if (page.is_object()) server->SetStartPage(page);
  else engine::Log::Warning("[Local] the quick-play start page fixture cannot be read");
  return *server;
}

testing::OpenRoomServer* LocalOpenRoomServer() { return Current().get(); }

}  // namespace quorin::app
