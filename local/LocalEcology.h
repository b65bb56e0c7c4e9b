// The local API server's side of the device ecosystems: the equipment makers' accounts (link
// state in the riding profile, a linking page the browser opens and the rider completes, unlink
// and record-upload routes) and the devices' registration dates that the ride survey asks for.
//
//   RouteLocalEcology(http, tokenValid);             // after the history routes
//   auto* makers = EcologyStandIns(http);
//   makers->SetActiveAt("0230012345", now - 40 * 86400);
//   makers->Uploads("merach");                        // record keys handed to the maker
//
// Handlers run on the server's threads; the public calls lock.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "local/servers/LocalHttpServer.h"
#include "local/servers/LocalStore.h"

namespace quorin::app {

class LocalMakers {
 public:
  static constexpr const char* kLinkPath = "/third/link";        // ?maker=...&uid=...
  static constexpr const char* kApprovePath = "/third/link/approve";

  bool Linked(const std::string& maker) const;
  void SetLinked(const std::string& maker, bool linked);
  // The keys uploaded to a maker, in order.
  std::vector<std::string> Uploads(const std::string& maker) const;
  int Unlinks(const std::string& maker) const;
  // Registration time (s since 1970) the server knows for a serial number.
  void SetActiveAt(const std::string& serial, int64_t seconds);
  // List every known serial twice in the answers (a server that repeats entries).
  void SetRepeatEntries(bool repeat);
  // The serial lists asked for, in order.
  std::vector<std::vector<std::string>> ActiveInfoRequests() const;
  // The link object of the riding profile for `maker` ("decathlon" or "merach").
  nlohmann::json LinkObject(const std::string& maker) const;

  void Route(testing::LocalHttpServer& http, std::function<bool(const std::string& token)> tokenValid);

 private:
  mutable std::mutex mutex_;
  std::string base_;
  std::map<std::string, bool> linked_;  // kept in the server's store, when it has one
  testing::LocalStore* store_ = nullptr;
  void KeepLinks();  // mutex_ held
  std::map<std::string, std::vector<std::string>> uploads_;
  std::map<std::string, int> unlinks_;
  std::map<std::string, int64_t> activeAt_;
  bool repeat_ = false;
  std::vector<std::vector<std::string>> requests_;
};

// Routes the makers' stand-in on `http` and puts its links into the history's riding profile.
void RouteLocalEcology(testing::LocalHttpServer& http, std::function<bool(const std::string& token)> tokenValid);
// The stand-in routed on `http` (nullptr otherwise).
LocalMakers* EcologyStandIns(testing::LocalHttpServer& http);

}  // namespace quorin::app
