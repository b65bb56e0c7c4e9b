// Local stand-in for the home page's content endpoints, added to a LocalHttpServer: the rider's
// home status (GET /api/v2/match/home), the notices and soon-start list of a machine
// (/api/v2/match/homepage/getNoticeMsg?type=), the recommendations of the bicycle
// (getRecommendMatch) and of the spinning bike (getRecommendClass?type=), the questionnaire
// after the first class (POST /api/v2/match/workout/user/recommend) and the publishers'
// pictures. The replies come from built-in fixtures (a challenge with stars, three notices with
// thumbnails, one soon-start event) and can be replaced or made to fail.
//
//   testing::HomeContentServer home(http, [&](const std::string& token) { return token == issued; });
//   home.SetHomeStatus(R"({"status":{...},"need_complete_profile":false})");
//   home.FailNext("/api/v2/match/home", 500);
//
// Handlers run on the server's threads; every setter may be called from any thread.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "local/servers/LocalHttpServer.h"

namespace quorin::testing {

class HomeContentServer {
 public:
  // Which tokens are the signed-in rider's; empty: any non-empty token.
  using TokenCheck = std::function<bool(const std::string& token)>;

  // Adds the routes to `http` (replacing routes of the same paths).
  explicit HomeContentServer(LocalHttpServer& http, TokenCheck check = {});
  ~HomeContentServer();

  // The `data` member of the home status reply (JSON text), in every language.
  void SetHomeStatus(std::string data);
  // The `data` member of the notice reply (JSON text) for every machine, in every language.
  void SetNotices(std::string data);
  // The soon-start rows ("order_activity") of the default notices for the request's token, asked
  // at every request (none: the fixture's one row).
  void SetSoonStart(std::function<nlohmann::json(const std::string& token)> rows);
  // Derives what the rider of `token` is served from the rider's own state, called with the
  // fixture's reply ("home": the home status; "notices": the notices of any machine) unless
  // a test set the reply; unset, the fixtures are served as they stand.
  using Derivation = std::function<void(const std::string& token, const std::string& which, nlohmann::json& data)>;
  void SetDerivation(Derivation derive);
  // The next request to `path` answers with HTTP status `status` (0: the envelope code 500).
  void FailNext(const std::string& path, int status);

  // The fixtures as served by default, in the language the request asks ("en", "zh-cn").
  static std::string DefaultHomeStatus(const std::string& language = "en");
  static std::string DefaultNotices(const std::string& baseUrl, const std::string& language = "en");
  static constexpr int kFixtureStars = 12;
  static constexpr int kFixtureNotices = 3;

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

}  // namespace quorin::testing
