/*
 * Builds an organiser server for the given HTTP server, seeds it with a race an hour ahead and one
 * named rider, and lets it add its routes. Picture routes for the order packs follow, and their
 * full addresses are handed to the organiser server.
 */
#include "local/LocalEventPages.h"

#include <chrono>
#include <iterator>
#include <map>
#include <memory>
#include <vector>

#include "local/LocalServices.h"
#include "local/servers/LocalPictures.h"

namespace quorin::app {

namespace {
// Owns the organiser servers, keyed by the address of their HTTP server; routing the same one
// again replaces its entry.
std::map<testing::LocalHttpServer*, std::unique_ptr<testing::EventServer>>& Servers() {
  static std::map<testing::LocalHttpServer*, std::unique_ptr<testing::EventServer>> s;
  return s;
}
testing::EventServer* last = nullptr;

}  // namespace

void RouteLocalEventPages(testing::LocalHttpServer& http, std::function<uint32_t(const std::string&)> riderOf) {
  auto server = std::make_unique<testing::EventServer>(std::move(riderOf));
  const int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
  server->SetRace(now + 3600, static_cast<int>(LocalServices::kFixtureMapId));
  server->AddRider({2001, "Scripted Two", 1});
  server->Route(http);
  // The orders' pictures: each pack's own goods drawn on its colour, served as a picture store
  // would (no token).
  struct Pack {
    const char* icon;
    engine::Color colour;
  };
  static constexpr Pack kPacks[] = {{"tshirt-crew", {0.22f, 0.36f, 0.85f, 1}},
                                    {"cup-water", {0.1f, 0.62f, 0.6f, 1}},
                                    {"ticket", {0.86f, 0.47f, 0.08f, 1}},
                                    {"gift", {0.55f, 0.3f, 0.75f, 1}}};
  std::vector<std::string> thumbs;
  for (size_t i = 0; i < std::size(kPacks); ++i) {
    const std::string path = "/pictures/orders/pack-" + std::to_string(i + 1) + ".png";
    const std::string png = testing::LocalPictures::Poster(kPacks[i].icon, kPacks[i].colour, 160, 160);
    // The handler captures its own copy of the PNG bytes, so each picture is drawn once, here, and
    // does not depend on the loop's variables.
    http.Route("GET", path, [png](const testing::LocalHttpServer::Request&) {
      testing::LocalHttpServer::Reply reply = testing::LocalHttpServer::Reply::Text(png);
      reply.contentType = "image/png";
      return reply;
    });
    thumbs.push_back(http.BaseUrl() + path);
  }
  server->SetOrderThumbs(std::move(thumbs));
  // Taken before the move below, which leaves `server` empty; the object itself stays at the same
  // address in the table.
  last = server.get();
  Servers()[&http] = std::move(server);
}

testing::EventServer* LocalEventPagesServer() { return last; }

}  // namespace quorin::app
