/*
 * Holds each rider's link flags in a map and builds HTTP replies from it, while the caller scripts
 * some answers and reads back what was asked. The constructor fills the map from the store and
 * adds the routes. RiderOf turns a request's token into the map key that picks the link to show or
 * check, and SetStrava and SetAutoUpload write changes back through Keep. One mutex guards map,
 * script and logs. The routes capture this object's address, so it must live as long as they can
 * be called.
 */
#include "local/RideResultsServer.h"

#include <climits>
#include <cstdint>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "local/servers/LocalStore.h"

namespace quorin::testing {

using json = nlohmann::json;
using Reply = LocalHttpServer::Reply;
using Request = LocalHttpServer::Request;

RideResultsServer::RideResultsServer(LocalHttpServer& server) : kept_(server.Store(), "strava") {
  // Each rider's link: the document "link <uid>" (a document "link" of a build that kept one
  // for everybody is the local rider's, 0 until SetRiderOf names it).
  for (auto& [key, kept] : kept_.Load()) {
    if (!kept.is_object()) continue;
    uint32_t uid = 0;
    // The number starts after the five characters of "link ", so "link 42" gives rider 42, while
    // plain "link" keeps uid 0. Keep writes the same two forms, so both places must change
    // together.
    if (key.rfind("link ", 0) == 0) uid = static_cast<uint32_t>(std::strtoul(key.c_str() + 5, nullptr, 10));
    else if (key != "link") continue;
    links_[uid] = {kept.value("bound", false), kept.value("auto_upload", false)};
  }
  for (const char* path : {"/api/v2/match/riding/profile", "/api/v1/rowing/profile"})
    server.Route("GET", path, [this](const Request& r) {
      // Taken before RiderOf, which reads riderOf_. The callback then runs under this
      // non-recursive mutex, so it must not call back into this object.
      std::lock_guard lock(mutex_);
      const uint32_t uid = RiderOf(r);
      const Link link = links_.count(uid) ? links_.at(uid) : Link{};
      json data{{"uid", uid ? uid : localRider_},
                {"time", 0},
                {"cal", 0},
                {"distance", 0},
                {"auto_upload", link.autoUpload},
                {"strava", {{"status", link.bound ? 1 : 0}}},
                {"decathlon", {{"status", 0}}}};
      return Reply::Json(json{{"code", 200}, {"data", data}}.dump());
    });
  for (const char* path : {"/api/v2/match/riding/third/strava/upload", "/api/v1/rowing/third/strava/upload"}) {
    server.Route("POST", path, [this](const Request& r) {
      json body = json::parse(r.body, nullptr, false);
      // Parsing with exceptions off turns a malformed body into a value that is not an object, so
      // it gets the same 400 as a missing key.
      if (!body.is_object() || !body.contains("key") || !body["key"].is_string())
        return Reply::Json(R"({"code":400,"msg":"key missing"})");
      std::lock_guard lock(mutex_);
      const uint32_t uid = RiderOf(r);
      if (!links_.count(uid) || !links_.at(uid).bound) return Reply::Json(R"({"code":403,"msg":"strava not bound"})");
      // Reached only by a bound rider, so refused hand-overs never show up in Transfers.
      transfers_.push_back(body["key"].get<std::string>());
      return Reply::Json(R"({"code":200,"data":{}})");
    });
    server.Route("GET", path, [this](const Request& r) {
      std::string key = r.Param("key");
      if (key.empty()) return Reply::Json(R"({"code":400,"msg":"key missing"})");
      std::lock_guard lock(mutex_);
      polls_.push_back(key);
      int status = statuses_.empty() ? 1 : statuses_.front();
      // The last state stays in the queue: a script of 1, 2 answers 1, 2, 2 and so on. The queue
      // is shared by both paths and all record keys, so polls of different records use up the same
      // script.
      if (statuses_.size() > 1) statuses_.pop_front();
      return Reply::Json(json{{"code", 200}, {"data", {{"uploadStatus", status}}}}.dump());
    });
  }
  server.Route("GET", "/api/v2/match/evaluations", [this](const Request& r) {
    std::lock_guard lock(mutex_);
    evaluationQueries_.push_back(r.query);
    json data = json::parse(evaluation_, nullptr, false);
    return Reply::Json(json{{"code", 200}, {"data", data}}.dump());
  });
}

void RideResultsServer::SetEvaluation(const std::string& patternJson) {
  std::lock_guard lock(mutex_);
  evaluation_ = patternJson;
}

std::vector<std::string> RideResultsServer::EvaluationQueries() const {
  std::lock_guard lock(mutex_);
  return evaluationQueries_;
}

uint32_t RideResultsServer::RiderOf(const Request& r) const {
  if (!riderOf_) return 0;  // every request the local rider's
  const uint32_t uid = riderOf_(r.Header("Authorization"));
  // Returning 0 here would pick the link stored under key 0, which stands for the local rider
  // until SetRiderOf moves it.
  return uid ? uid : UINT32_MAX;  // no account: a rider without a link
}

void RideResultsServer::Keep() {
  std::vector<std::pair<std::string, json>> docs;
  for (const auto& [uid, link] : links_)
    docs.emplace_back(uid ? "link " + std::to_string(uid) : "link", json{{"bound", link.bound}, {"auto_upload", link.autoUpload}});
  kept_.Sync(docs);
}

void RideResultsServer::SetRiderOf(std::function<uint32_t(const std::string& token)> riderOf, uint32_t localRider) {
  std::lock_guard lock(mutex_);
  riderOf_ = std::move(riderOf);
  localRider_ = localRider;
  // The link kept without a rider is the local rider's (its own document, once kept, stands).
  if (auto it = links_.find(0); it != links_.end() && localRider != 0) {
    // An existing entry for localRider wins over the one under 0. Keep is not called here, so the
    // move reaches the store with the next setter.
    if (!links_.count(localRider)) links_[localRider] = it->second;
    links_.erase(0);
  }
}

void RideResultsServer::SetStrava(bool bound, bool autoUpload) {
  uint32_t uid;
  {
    // The lock covers only this read, because the overload called below locks the same mutex and
    // would deadlock if it were still held.
    std::lock_guard lock(mutex_);
    uid = localRider_;
  }
  SetStrava(uid, bound, autoUpload);
}

void RideResultsServer::SetStrava(uint32_t uid, bool bound, bool autoUpload) {
  std::lock_guard lock(mutex_);
  links_[uid] = {bound, autoUpload};
  Keep();
}

void RideResultsServer::SetAutoUpload(bool autoUpload) {
  uint32_t uid;
  {
    std::lock_guard lock(mutex_);
    uid = localRider_;
  }
  SetAutoUpload(uid, autoUpload);
}

void RideResultsServer::SetAutoUpload(uint32_t uid, bool autoUpload) {
  std::lock_guard lock(mutex_);
  // A rider without an entry gets one here, with bound left false.
  links_[uid].autoUpload = autoUpload;
  Keep();
}

bool RideResultsServer::Bound() const {
  std::lock_guard lock(mutex_);
  // The count check makes a rider without an entry read as false and keeps at() from throwing.
  return links_.count(localRider_) && links_.at(localRider_).bound;
}

bool RideResultsServer::AutoUpload() const {
  std::lock_guard lock(mutex_);
  return links_.count(localRider_) && links_.at(localRider_).autoUpload;
}

bool RideResultsServer::Bound(uint32_t uid) const {
  std::lock_guard lock(mutex_);
  return links_.count(uid) && links_.at(uid).bound;
}

bool RideResultsServer::AutoUpload(uint32_t uid) const {
  std::lock_guard lock(mutex_);
  return links_.count(uid) && links_.at(uid).autoUpload;
}

void RideResultsServer::ScriptStatuses(std::vector<int> statuses) {
  std::lock_guard lock(mutex_);
  // Replaces whatever was left of the previous script. With an empty list, polls answer 1.
  statuses_.assign(statuses.begin(), statuses.end());
}

std::vector<std::string> RideResultsServer::Transfers() const {
  std::lock_guard lock(mutex_);
  return transfers_;
}

std::vector<std::string> RideResultsServer::Polls() const {
  std::lock_guard lock(mutex_);
  return polls_;
}

}  // namespace quorin::testing
