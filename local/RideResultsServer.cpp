#include "local/RideResultsServer.h"

#include <nlohmann/json.hpp>

#include "local/servers/LocalStore.h"

namespace quorin::testing {

using json = nlohmann::json;
using Reply = LocalHttpServer::Reply;
using Request = LocalHttpServer::Request;

RideResultsServer::RideResultsServer(LocalHttpServer& server) : store_(server.Store()) {
  if (auto kept = store_ ? store_->GetJson("strava", "link") : std::nullopt; kept && kept->is_object()) {
    bound_ = kept->value("bound", false);
    autoUpload_ = kept->value("auto_upload", false);
  }
  for (const char* path : {"/api/v2/match/riding/profile", "/api/v1/rowing/profile"})
    server.Route("GET", path, [this](const Request&) {
      std::lock_guard lock(mutex_);
      json data{{"uid", 1001},
                {"time", 0},
                {"cal", 0},
                {"distance", 0},
                {"auto_upload", autoUpload_},
                {"strava", {{"status", bound_ ? 1 : 0}}},
                {"decathlon", {{"status", 0}}}};
      return Reply::Json(json{{"code", 200}, {"data", data}}.dump());
    });
  for (const char* path : {"/api/v2/match/riding/third/strava/upload", "/api/v1/rowing/third/strava/upload"}) {
    server.Route("POST", path, [this](const Request& r) {
      json body = json::parse(r.body, nullptr, false);
      if (!body.is_object() || !body.contains("key") || !body["key"].is_string())
        return Reply::Json(R"({"code":400,"msg":"key missing"})");
      std::lock_guard lock(mutex_);
      if (!bound_) return Reply::Json(R"({"code":403,"msg":"strava not bound"})");
      transfers_.push_back(body["key"].get<std::string>());
      return Reply::Json(R"({"code":200,"data":{}})");
    });
    server.Route("GET", path, [this](const Request& r) {
      std::string key = r.Param("key");
      if (key.empty()) return Reply::Json(R"({"code":400,"msg":"key missing"})");
      std::lock_guard lock(mutex_);
      polls_.push_back(key);
      int status = statuses_.empty() ? 1 : statuses_.front();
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

void RideResultsServer::SetStrava(bool bound, bool autoUpload) {
  std::lock_guard lock(mutex_);
  bound_ = bound;
  autoUpload_ = autoUpload;
  if (store_) store_->PutJson("strava", "link", {{"bound", bound_}, {"auto_upload", autoUpload_}});
}

void RideResultsServer::SetAutoUpload(bool autoUpload) {
  std::lock_guard lock(mutex_);
  autoUpload_ = autoUpload;
  if (store_) store_->PutJson("strava", "link", {{"bound", bound_}, {"auto_upload", autoUpload_}});
}

bool RideResultsServer::Bound() const {
  std::lock_guard lock(mutex_);
  return bound_;
}

bool RideResultsServer::AutoUpload() const {
  std::lock_guard lock(mutex_);
  return autoUpload_;
}

void RideResultsServer::ScriptStatuses(std::vector<int> statuses) {
  std::lock_guard lock(mutex_);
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
