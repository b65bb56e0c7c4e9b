#include "local/LocalEventPages.h"

#include <chrono>
#include <map>
#include <memory>

#include "engine/Log.h"
#include "local/LocalServices.h"
#include "ride/routes/FixtureWorld.h"
#include "ride/routes/RouteWorld.h"
#include "local/servers/LocalPictures.h"

namespace quorin::app {

namespace {
std::map<testing::LocalHttpServer*, std::unique_ptr<testing::EventServer>>& Servers() {
  static std::map<testing::LocalHttpServer*, std::unique_ptr<testing::EventServer>> s;
  return s;
}
testing::EventServer* last = nullptr;

// The preview of one road of the fixture world: its control points seen from above and their
// heights as the profile; empty (logged) when the world or the road cannot be read.
std::string RoutePreviewOfRoad(int id) {
  std::string why;
  auto text = fixtures::ReadText(fixtures::FixtureWorldSource());
  std::optional<WorldScene> world = text ? WorldScene::Parse(*text, &why) : std::nullopt;
  if (world)
    for (const WorldRoad& road : world->roads)
      if (road.id == id && road.points.size() >= 2) {
        std::vector<engine::Vector2> points;
        std::vector<float> heights;
        for (const auto& p : road.points) {
          points.push_back({p.x, p.z});
          heights.push_back(p.y);
        }
        return testing::LocalPictures::RoutePreview(points, heights, {40 / 255.0f, 160 / 255.0f, 90 / 255.0f, 1});
      }
  engine::Log::Warning("[Events] no route preview of road ", id, ": ", why.empty() ? "no such road" : why);
  return "";
}
}  // namespace

void RouteLocalEventPages(testing::LocalHttpServer& http, std::function<uint32_t(const std::string&)> riderOf) {
  auto server = std::make_unique<testing::EventServer>(std::move(riderOf));
  const int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
  server->SetRace(now + 3600, static_cast<int>(LocalServices::kFixtureMapId));
  server->AddRider({2001, "Scripted Two", 1});
  server->Route(http);
  // The orders' picture: the organiser cup's route (road 1 of the fixture world) drawn from its
  // own road data, served as a picture store would (no token).
  if (std::string png = RoutePreviewOfRoad(1); !png.empty()) {
    static constexpr const char* kPreview = "/pictures/routes/organiser-cup.png";
    http.Route("GET", kPreview, [png](const testing::LocalHttpServer::Request&) {
      testing::LocalHttpServer::Reply reply = testing::LocalHttpServer::Reply::Text(png);
      reply.contentType = "image/png";
      return reply;
    });
    server->SetOrderThumb(http.BaseUrl() + kPreview);
  }
  last = server.get();
  Servers()[&http] = std::move(server);
}

testing::EventServer* LocalEventPagesServer() { return last; }

}  // namespace quorin::app
