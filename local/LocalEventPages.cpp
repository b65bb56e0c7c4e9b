#include "local/LocalEventPages.h"

#include <chrono>
#include <map>
#include <memory>

#include "local/LocalServices.h"

namespace quorin::app {

namespace {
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
  last = server.get();
  Servers()[&http] = std::move(server);
}

testing::EventServer* LocalEventPagesServer() { return last; }

}  // namespace quorin::app
