// Stand-in routes of the finish page's outside-platform uploads: the riding (and rowing)
// profile with its Strava link and automatic-upload switch, the Strava hand-over of a record
// and its state poll, answered from a scripted run of `uploadStatus` values per record; the
// course evaluation pattern of the finish page.
//
//   testing::RideResultsServer results(api);      // routes added before api.Start()
//   results.SetStrava(true, true);                 // bound, automatic upload
//   results.ScriptStatuses({1, 1, 2});             // three polls until "uploaded"
//
// Handlers run on the server's threads; the setters and readers lock.
#pragma once

#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "local/servers/LocalHttpServer.h"

namespace quorin::testing {

class LocalStore;

class RideResultsServer {
 public:
  explicit RideResultsServer(LocalHttpServer& server);

  // The profile's Strava link and automatic upload.
  void SetStrava(bool bound, bool autoUpload);
  // The automatic upload alone (the rider's switch), the link left as it is.
  void SetAutoUpload(bool autoUpload);
  // The profile's Strava link and automatic upload as set last.
  bool Bound() const;
  bool AutoUpload() const;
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
  mutable std::mutex mutex_;
  bool bound_ = false, autoUpload_ = false;  // kept in the server's store, when it has one
  LocalStore* store_ = nullptr;
  std::deque<int> statuses_{2};
  std::vector<std::string> transfers_, polls_, evaluationQueries_;
  std::string evaluation_ = R"({"is_show":0,"is_popup":0,"ecid":0,"dimensions":[]})";
};

}  // namespace quorin::testing
