/*
 * Cuts the task id out of the report's path, passes it with the rider's token to firstUseReport
 * and answers the same id as finished, for three machines.
 */
#include "local/LocalGuide.h"

#include <cstdlib>

#include <nlohmann/json.hpp>

#include "local/servers/LocalHttpServer.h"

namespace quorin::app {

void RouteGuideTasks(testing::LocalHttpServer& http, std::function<bool(const std::string&, int)> firstUseReport) {
  using Reply = testing::LocalHttpServer::Reply;
  for (const char* machine : {"riding", "spinning", "boat"}) {
    std::string prefix = std::string("/api/v2/match/") + machine + "/challenge/";
    http.RoutePrefix("POST", prefix, [prefix, firstUseReport](const testing::LocalHttpServer::Request& req) {
      std::string rest = req.path.substr(prefix.size());
      const std::string suffix = "/complete";
      // The strict comparison leaves at least one character for the id: "42/complete" gives "42",
      // while "/complete" alone is a 404. Only digits may reach atoi and stoll below.
      bool ok = rest.size() > suffix.size() &&
                rest.compare(rest.size() - suffix.size(), suffix.size(), suffix) == 0;
      std::string id = ok ? rest.substr(0, rest.size() - suffix.size()) : "";
      ok = ok && id.find_first_not_of("0123456789") == std::string::npos;
      if (!ok) return Reply::Status(404);
      if (firstUseReport) firstUseReport(req.Header("Authorization"), std::atoi(id.c_str()));
      return Reply::Json(
          nlohmann::json{{"code", 200}, {"data", {{"cid", std::stoll(id)}, {"finished", true}}}}
              .dump());
    });
  }
}

}  // namespace quorin::app
