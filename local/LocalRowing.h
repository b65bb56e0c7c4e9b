// The local services' rowing stand-ins: the rowing water "JJ" of free rowing (map 9) as a world
// of the asset catalogue (one straight 2.4 km lane whose end leads back to its start), and the
// rowing history: every rowing summary the app uploads is kept as a rowing record (newest first)
// and served as pages of ten ("/api/v1/rowing/record", `records`, `page_num`). A test may serve
// another world under the same label (map 9 is also the cyclists' scene 7).
//
//   RouteLocalRowing(assets, riderOf, localRider);        // with the other stand-ins
//   LocalRowing* rowing = RowingStandIns(assets.http());
//   rowing->AddRecord({{"key", "row-9"}, {"type", 203}, ...});   // a record uploaded earlier
//
// Handlers run on the server's threads; the public calls lock.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "local/servers/AssetServer.h"

namespace quorin::app {

class LocalRowing {
 public:
  static constexpr int kPageSize = 10;
  static constexpr float kLaneLength = 2400;  // m, the rowing water's one lane

  // `riderOf` names a token's rider (0: answered 401); `localRider` the rider the records
  // added here and kept without a rider belong to.
  LocalRowing(testing::AssetServer& assets, std::function<uint32_t(const std::string& token)> riderOf,
              std::function<uint32_t()> localRider = {});

  // Keeps a rowing record row (the keys of the history list); returns its key.
  std::string AddRecord(nlohmann::json row);
  // The rowing summaries uploaded, in order.
  std::vector<nlohmann::json> Summaries() const;
  // "" or why the rowing water could not be built.
  const std::string& error() const { return error_; }
  // Serves `world` (a description with the prefix "JJ") as map 9's world in place of the rowing
  // water, for rides of scene 7; call before the app reads the catalogue. False with `error`
  // when it could not be built (the water stays).
  bool ServeWorld(const nlohmann::json& world, std::string* error);

 private:
  // The route assets and the road network template served under "JJ".
  struct Served {
    std::map<std::string, std::string> files;
    std::string description;
  };
  testing::AssetServer& assets_;
  std::shared_ptr<Served> served_ = std::make_shared<Served>();
  mutable std::mutex mutex_;
  std::vector<nlohmann::json> rows_;       // oldest first, each with its rider's "uid"
  std::function<uint32_t()> localRider_;
  std::vector<nlohmann::json> summaries_;
  int uploads_ = 0;
  testing::LocalStore* store_;  // keeps the rows and summaries, when the server has a store
  std::string error_;
};

// Makes the stand-ins on `assets` (replacing earlier ones of the same server).
void RouteLocalRowing(testing::AssetServer& assets, std::function<uint32_t(const std::string& token)> riderOf,
                      std::function<uint32_t()> localRider = {});
LocalRowing* RowingStandIns(testing::LocalHttpServer& http);

}  // namespace quorin::app
