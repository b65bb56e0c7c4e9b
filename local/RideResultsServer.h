// Stand-in routes of the finish page's outside-platform uploads: the riding (and rowing)
// profile with its Strava link and automatic-upload switch, the Strava hand-over of a record
// and its state poll, answered from a scripted run of `uploadStatus` values per record; the
// course evaluation pattern of the finish page.
//
//   testing::RideResultsServer results(api);      // routes added before api.Start()
//   results.SetStrava(true, true);                 // bound, automatic upload
//   results.ScriptStatuses({1, 1, 2});             // three polls until "uploaded"
//
// Told whose a token is (SetRiderOf), each account has its own link and switch, kept per
// account in the server's store.
//
// Handlers run on the server's threads; the setters and readers lock.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "local/servers/LocalHttpServer.h"
#include "local/servers/LocalStore.h"

namespace quorin::testing {

class RideResultsServer {
 public:
  explicit RideResultsServer(LocalHttpServer& server);

  // From now on each request is of the rider its token names (`riderOf`; 0: the link is none
  // and the hand-over refused): each account has its own link and switch. What was kept or
  // set without a rider, and what the calls below without a rider set, is `localRider`'s.
  void SetRiderOf(std::function<uint32_t(const std::string& token)> riderOf, uint32_t localRider);
  // The profile's Strava link and automatic upload of the local rider (or rider `uid`).
  void SetStrava(bool bound, bool autoUpload);
  void SetStrava(uint32_t uid, bool bound, bool autoUpload);
  // The automatic upload alone (the rider's switch), the link left as it is.
  void SetAutoUpload(bool autoUpload);
  void SetAutoUpload(uint32_t uid, bool autoUpload);
  // The profile's Strava link and automatic upload as set last.
  bool Bound() const;
  bool AutoUpload() const;
  bool Bound(uint32_t uid) const;
  bool AutoUpload(uint32_t uid) const;
  // The states the next polls of any record answer, in order (then the last one again).
  void ScriptStatuses(std::vector<int> statuses);
  // Hand-overs asked for, by record key.
  std::vector<std::string> Transfers() const;
  // State polls answered, by record key.
  std::vector<std::string> Polls() const;
  // The course evaluation pattern answered ("data" of the reply; default: no entry shown) and
  // the queries it was asked with.
  void SetEvaluation(const std::string& patternJson);
  std::vector<std::string> EvaluationQueries() const;

 private:
  struct Link {
    bool bound = false, autoUpload = false;
  };
  uint32_t RiderOf(const LocalHttpServer::Request& r) const;  // mutex_ held
  void Keep();                                                 // mutex_ held
  mutable std::mutex mutex_;
  std::map<uint32_t, Link> links_;  // by rider (0: the local rider before SetRiderOf); kept in the store
  std::function<uint32_t(const std::string&)> riderOf_;
  uint32_t localRider_ = 0;
  StoreMirror kept_{nullptr, "strava"};
  std::deque<int> statuses_{2};
  std::vector<std::string> transfers_, polls_, evaluationQueries_;
  std::string evaluation_ = R"({"is_show":0,"is_popup":0,"ecid":0,"dimensions":[]})";
};

}  // namespace quorin::testing
