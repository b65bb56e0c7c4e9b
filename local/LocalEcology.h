// The local API server's side of the device ecosystems: the equipment makers' accounts (link
// state in the riding profile, a linking page the browser opens and the rider completes, unlink
// and record-upload routes) and the devices' registration dates that the ride survey asks for.
// Each account links its own makers' accounts, kept per account in the store.
//
//   RouteLocalEcology(http, riderOf, localRider);    // after the history routes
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
#include <set>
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

  // Whether the local rider (or rider `uid`) has linked `maker`'s account.
  bool Linked(const std::string& maker) const;
  bool Linked(uint32_t uid, const std::string& maker) const;
  void SetLinked(const std::string& maker, bool linked);
  void SetLinked(uint32_t uid, const std::string& maker, bool linked);
  // The keys uploaded to a maker, in order.
  std::vector<std::string> Uploads(const std::string& maker) const;
  int Unlinks(const std::string& maker) const;
  // Registration time (s since 1970) the server knows for a serial number.
  void SetActiveAt(const std::string& serial, int64_t seconds);
  // List every known serial twice in the answers (a server that repeats entries).
  void SetRepeatEntries(bool repeat);
  // The serial lists asked for, in order.
  std::vector<std::vector<std::string>> ActiveInfoRequests() const;
  // The link object of rider `uid`'s riding profile for `maker` ("decathlon" or "merach"), with
  // the address of the rider's linking page.
  nlohmann::json LinkObject(uint32_t uid, const std::string& maker) const;

  // `riderOf` names a token's rider (0: refused); a document an earlier build kept for
  // everybody is `localRider`'s.
  void Route(testing::LocalHttpServer& http, std::function<uint32_t(const std::string& token)> riderOf,
             std::function<uint32_t()> localRider);

 private:
  mutable std::mutex mutex_;
  std::string base_;
  std::map<uint32_t, std::map<std::string, bool>> linked_;  // by rider; kept in the server's store
  testing::StoreMirror kept_{nullptr, "maker-links"};
  std::function<uint32_t()> localRider_;
  mutable std::set<uint32_t> offered_;  // the riders given a linking page's address
  uint32_t LocalRider() const;
  bool LinkedLocked(uint32_t uid, const std::string& maker) const;  // mutex_ held
  void KeepLinks();  // mutex_ held
  std::map<std::string, std::vector<std::string>> uploads_;
  std::map<std::string, int> unlinks_;
  std::map<std::string, int64_t> activeAt_;
  bool repeat_ = false;
  std::vector<std::vector<std::string>> requests_;
};

// Routes the makers' stand-in on `http` and puts its links into the history's riding profile.
void RouteLocalEcology(testing::LocalHttpServer& http, std::function<uint32_t(const std::string& token)> riderOf,
                       std::function<uint32_t()> localRider);
// The stand-in routed on `http` (nullptr otherwise).
LocalMakers* EcologyStandIns(testing::LocalHttpServer& http);

}  // namespace quorin::app
