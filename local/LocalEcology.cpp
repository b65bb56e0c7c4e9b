#include "local/LocalEcology.h"

#include <memory>

#include "local/LocalHistory.h"
#include "engine/AppConfig.h"

namespace quorin::app {

namespace {

using json = nlohmann::json;
using Reply = testing::LocalHttpServer::Reply;
using Request = testing::LocalHttpServer::Request;

Reply Envelope(const json& data) { return Reply::Json(json{{"code", 200}, {"data", data}}.dump()); }

std::map<testing::LocalHttpServer*, std::unique_ptr<LocalMakers>>& Registry() {
  static std::map<testing::LocalHttpServer*, std::unique_ptr<LocalMakers>> r;
  return r;
}

bool KnownMaker(const std::string& m) { return m == "decathlon" || m == "merach"; }

// The survey key of the local world (the vendor issues the real one).
constexpr const char* kLocalSurveyKey = "5e1f0c2a-7b3d-4c8e-9a10-2f6b8d4e7c31";

}  // namespace

bool LocalMakers::Linked(const std::string& maker) const {
  std::lock_guard lock(mutex_);
  auto it = linked_.find(maker);
  return it != linked_.end() && it->second;
}

void LocalMakers::SetLinked(const std::string& maker, bool linked) {
  std::lock_guard lock(mutex_);
  linked_[maker] = linked;
  KeepLinks();
}

void LocalMakers::KeepLinks() {
  if (store_) store_->PutJson("maker-links", "links", linked_);
}

std::vector<std::string> LocalMakers::Uploads(const std::string& maker) const {
  std::lock_guard lock(mutex_);
  auto it = uploads_.find(maker);
  return it == uploads_.end() ? std::vector<std::string>{} : it->second;
}

int LocalMakers::Unlinks(const std::string& maker) const {
  std::lock_guard lock(mutex_);
  auto it = unlinks_.find(maker);
  return it == unlinks_.end() ? 0 : it->second;
}

void LocalMakers::SetActiveAt(const std::string& serial, int64_t seconds) {
  std::lock_guard lock(mutex_);
  activeAt_[serial] = seconds;
}

void LocalMakers::SetRepeatEntries(bool repeat) {
  std::lock_guard lock(mutex_);
  repeat_ = repeat;
}

std::vector<std::vector<std::string>> LocalMakers::ActiveInfoRequests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

json LocalMakers::LinkObject(const std::string& maker) const {
  std::lock_guard lock(mutex_);
  bool linked = linked_.count(maker) && linked_.at(maker);
  return json{{"status", linked ? 1 : 0},
              {"external_id", linked ? maker + "-1001" : ""},
              {"external_name", linked ? "Local Rider" : ""},
              {"external_addr", base_ + kLinkPath + "?maker=" + maker + "&uid=1001"}};
}

void LocalMakers::Route(testing::LocalHttpServer& http, std::function<bool(const std::string& token)> tokenValid) {
  {
    std::lock_guard lock(mutex_);
    base_ = http.BaseUrl();
    store_ = http.Store();
    if (auto kept = store_ ? store_->GetJson("maker-links", "links") : std::nullopt; kept && kept->is_object())
      for (auto& [maker, linked] : kept->items())
        if (KnownMaker(maker) && linked.is_boolean()) linked_[maker] = linked.get<bool>();
  }
  auto guarded = [tokenValid](std::function<Reply(const Request&)> answer) {
    return [tokenValid, answer](const Request& r) {
      std::string token = r.Header("Authorization");
      if (token.empty() || (tokenValid && !tokenValid(token)))
        return Reply::Json(R"({"code":401,"error":"token expired"})");
      return answer(r);
    };
  };
  for (std::string maker : {"decathlon", "merach"}) {
    http.Route("GET", "/api/v2/match/riding/third/" + maker + "/unbind", guarded([this, maker](const Request&) {
                 std::lock_guard lock(mutex_);
                 if (!linked_[maker]) return Reply::Json(R"({"code":400,"error":"not linked"})");
                 linked_[maker] = false;
                 ++unlinks_[maker];
                 KeepLinks();
                 return Envelope(json::object());
               }));
    http.Route("POST", "/api/v2/match/riding/third/" + maker + "/upload", guarded([this, maker](const Request& r) {
                 auto j = json::parse(r.body, nullptr, false);
                 if (!j.is_object() || !j.contains("key") || !j["key"].is_string() || j["key"].get<std::string>().empty())
                   return Reply::Json(R"({"code":400,"error":"key missing"})");
                 std::lock_guard lock(mutex_);
                 if (!linked_[maker]) return Reply::Json(R"({"code":400,"error":"not linked"})");
                 uploads_[maker].push_back(j["key"].get<std::string>());
                 return Envelope(json::object());
               }));
  }
  // The maker's linking page as the browser shows it, and the rider's approval on it.
  http.Route("GET", kLinkPath, [](const Request& r) {
    std::string maker = r.Param("maker");
    if (!KnownMaker(maker)) return Reply::Text("unknown maker", 404);
    std::string html = "<html><head><title>Link " + maker + "</title></head><body><a id=\"approve\" href=\"" +
                       std::string(kApprovePath) + "?maker=" + maker + "&uid=" + r.Param("uid") +
                       "\" data-quorin-message='approve'>Link</a></body></html>";
    Reply reply = Reply::Text(html);
    reply.contentType = "text/html";
    return reply;
  });
  http.Route("GET", kApprovePath, [this](const Request& r) {
    std::string maker = r.Param("maker");
    if (!KnownMaker(maker) || r.Param("uid") != "1001") return Reply::Text("unknown link", 400);
    SetLinked(maker, true);
    Reply reply = Reply::Text("<html><head><title>Linked</title></head><body>Linked</body></html>");
    reply.contentType = "text/html";
    return reply;
  });
  // Registration dates of the devices the survey reports (unknown serials are left out).
  http.Route("POST", "/api/v2/match/halvik/deviceActiveInfo", guarded([this](const Request& r) {
               auto j = json::parse(r.body, nullptr, false);
               if (!j.is_object() || !j.contains("sn") || !j["sn"].is_array())
                 return Reply::Json(R"({"code":400,"error":"sn missing"})");
               std::vector<std::string> serials;
               for (auto& s : j["sn"])
                 if (s.is_string()) serials.push_back(s.get<std::string>());
               std::lock_guard lock(mutex_);
               requests_.push_back(serials);
               json list = json::array();
               for (int pass = 0; pass < (repeat_ ? 2 : 1); ++pass)
                 for (auto& sn : serials)
                   if (auto it = activeAt_.find(sn); it != activeAt_.end())
                     list.push_back({{"sn", sn}, {"active_at", it->second + pass * 86400}});
               return Envelope(json{{"active_info", list}});
             }));
}

void RouteLocalEcology(testing::LocalHttpServer& http, std::function<bool(const std::string& token)> tokenValid) {
  auto& slot = Registry()[&http];
  slot = std::make_unique<LocalMakers>();
  slot->Route(http, std::move(tokenValid));
  LocalMakers* makers = slot.get();
  if (auto* history = HistoryStandIns(http))
    history->SetMakerLinks([makers](const std::string& maker) { return makers->LinkObject(maker); });
  if (!engine::AppConfig::IsOverridden("survey_app_key")) engine::AppConfig::Set("survey_app_key", kLocalSurveyKey);
}

LocalMakers* EcologyStandIns(testing::LocalHttpServer& http) {
  auto it = Registry().find(&http);
  return it == Registry().end() ? nullptr : it->second.get();
}

}  // namespace quorin::app
