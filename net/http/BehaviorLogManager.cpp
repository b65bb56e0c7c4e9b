/*
 * Sends log records to the log server through SmartHTTP and ignores the outcome. A record is first
 * turned into JSON text and then takes the same path as plain data, where CredentialFilter masks
 * it before the POST.
 */
#include "net/http/BehaviorLogManager.h"

#include "engine/Log.h"
#include "net/http/CredentialFilter.h"
#include "net/http/HttpEnvironment.h"
#include "net/http/ServerConfig.h"
#include "net/http/SmartHTTP.h"

namespace quorin {

namespace {

void Ignore(const nlohmann::json&) {}
void IgnoreCode(int64_t) {}

// Gives an empty text when the environment throws, so the log still goes out; ScrubBody then masks
// secret members but has no token to search for.
std::string RiderToken() {
  try {
    return HttpEnvironment::Get()->ServerToken();
  } catch (...) {
    return "";
  }
}

}  // namespace

BehaviorLogManager& BehaviorLogManager::instance() {
  static BehaviorLogManager manager;
  return manager;
}

void BehaviorLogManager::PostLog(const std::string& url, const BaseResult& baseResult) {
  std::string json = baseResult.ToString();
  engine::Log::Info("11111111        ", json);
  PostLog(url, json);
}

void BehaviorLogManager::PostLog(const std::string& url, const std::string& data) {
  // The log server is not the API: it gets no token (empty token, no Authorization header).
  SmartHTTP::POST(ServerConfig::LogBaseUrl() + url, "", CredentialFilter::ScrubBody(data, RiderToken()), Ignore,
                  IgnoreCode);
}

void BehaviorLogManager::GetLog(const std::string& url) {
  SmartHTTP::GET(ServerConfig::LogBaseUrl() + url, "", Ignore, IgnoreCode);
}

}  // namespace quorin
