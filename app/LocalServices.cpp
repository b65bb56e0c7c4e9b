#include "app/LocalServices.h"

#include "engine/AppConfig.h"
#include "foundation/StringExtension.h"

#include <nlohmann/json.hpp>

namespace quorin::app {

LocalServices::LocalServices() = default;
LocalServices::~LocalServices() { Stop(); }

// Calling it again while running does nothing and returns true. When a server fails to start,
// those started before it are stopped, so a later call begins anew; error may be null.
bool LocalServices::Start(std::string* error) {
  if (started_) return true;
  if (!http_.Start()) {
    if (error) *error = "the local API server did not start";
    return false;
  }
  if (!realtime_.Start()) {
    http_.Stop();
    if (error) *error = "the local real-time server did not start";
    return false;
  }
  if (!storage_.Start() || !logs_.Start()) {
    storage_.Stop();
    realtime_.Stop();
    http_.Stop();
    if (error) *error = "the local object storage did not start";
    return false;
  }
  RouteUploads();
  accounts_ = std::make_unique<testing::AccountServer>(http_);
  riderId_ = accounts_->AddAccount(kRiderAccount, StringExtension::ConvertToMD5(kRiderPassword), kRiderNickname);
  // The port is read from the running real-time server, so this has to come after its start.
  accounts_->SetNodes({{"local", "127.0.0.1", 1, realtime_.Port()}});
  // Tokens are checked against the rider's current one at each call, so a token that has been
  // replaced is refused.
  invites_ = std::make_unique<testing::RoomInviteServer>(http_, [this](const std::string& token) {
    return accounts_ && token == accounts_->TokenOf(kRiderAccount);
  });
  engine::AppConfig::Set("api_base_url", http_.BaseUrl());
  engine::AppConfig::Set("log_base_url", logs_.BaseUrl());
  engine::AppConfig::Set("object_storage_url", storage_.BaseUrl());
  started_ = true;
  return true;
}

// The invite server goes first because its token check reads accounts_.
void LocalServices::Stop() {
  if (!started_) return;
  invites_.reset();
  accounts_.reset();
  logs_.Stop();
  storage_.Stop();
  realtime_.Stop();
  http_.Stop();
  started_ = false;
}

// The record upload's routes: a storage token per record key, the ride summary (answered with a
// record key); the log server takes every event.
void LocalServices::RouteUploads() {
  using Request = testing::LocalHttpServer::Request;
  using Reply = testing::LocalHttpServer::Reply;
  http_.Route("POST", "/api/v2/stuffs/record/uptoken", [this](const Request& r) {
    auto j = nlohmann::json::parse(r.body, nullptr, false);
    // The key must be a string, since the token is issued for it; unparsable bodies fail the
    // object test too.
    if (!j.is_object() || !j.contains("key") || !j["key"].is_string())
      return Reply::Json(R"({"code":400,"msg":"key missing"})");
    return Reply::Json(nlohmann::json({{"code", 200}, {"data", storage_.IssueToken(j["key"].get<std::string>())}}).dump());
  });
  // Riding and rowing summaries get the same fixed answer; their contents are not stored.
  for (const char* p : {"/api/v2/riding/record", "/api/v1/rowing/record"})
    http_.Route("POST", p, [](const Request& r) {
      auto j = nlohmann::json::parse(r.body, nullptr, false);
      if (!j.is_object()) return Reply::Json(R"({"code":400,"msg":"summary unreadable"})");
      return Reply::Json(R"({"code":200,"data":{"key":"local-record","totalGold":0}})");
    });
  logs_.RoutePrefix("POST", "/", [](const Request&) { return Reply::Json("{}"); });
  // The diagnostics console stays closed for the local rider.
  http_.Route("POST", "/api/v1/config/check/log",
              [](const Request&) { return Reply::Json(R"({"code":200,"data":{"is_open":false}})"); });
}

}  // namespace quorin::app
