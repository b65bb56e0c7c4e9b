/*
 * Keeps one results server for each HTTP server it is given, in a process-wide map keyed by
 * address; routing again replaces the entry and ends pointers handed out for the old one, and a
 * lookup without an entry gives nullptr.
 */
#include "local/LocalResults.h"

#include <map>
#include <memory>

#include "local/servers/LocalHttpServer.h"
#include "local/RideResultsServer.h"

namespace quorin {

namespace {
std::map<testing::LocalHttpServer*, std::unique_ptr<testing::RideResultsServer>>& StandIns() {
  static std::map<testing::LocalHttpServer*, std::unique_ptr<testing::RideResultsServer>> servers;
  return servers;
}
}  // namespace

void RouteResultStandIns(testing::LocalHttpServer& api) {
  StandIns()[&api] = std::make_unique<testing::RideResultsServer>(api);
}

testing::RideResultsServer* ResultStandIns(testing::LocalHttpServer& api) {
  auto it = StandIns().find(&api);
  return it == StandIns().end() ? nullptr : it->second.get();
}

}  // namespace quorin
