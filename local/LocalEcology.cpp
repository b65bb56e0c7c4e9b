/*
 * Plays the equipment makers' side of account linking. Asking for a rider's link object hands out
 * the address of a linking page and marks the rider as offered; the page leads to the approval
 * route, which sets the link, and the unbind and upload routes refuse a rider who is not linked.
 * One mutex guards the links, uploads, counters and registration times, and a changed link is
 * passed on to the server's store. Each HTTP server has its own instance, which RouteLocalEcology
 * ties to the history, so the history has to be routed first.
 */
#include "local/LocalEcology.h"

#include <cstdlib>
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

bool LocalMakers::Linked(const std::string& maker) const { return Linked(LocalRider(), maker); }

bool LocalMakers::Linked(uint32_t uid, const std::string& maker) const {
  std::lock_guard lock(mutex_);
  return LinkedLocked(uid, maker);
}

// Looks up with find instead of [], so asking about a rider adds no entry that KeepLinks would
// then store. A rider or maker never seen counts as not linked.
bool LocalMakers::LinkedLocked(uint32_t uid, const std::string& maker) const {
  auto rider = linked_.find(uid);
  if (rider == linked_.end()) return false;
  auto it = rider->second.find(maker);
  return it != rider->second.end() && it->second;
}

void LocalMakers::SetLinked(const std::string& maker, bool linked) { SetLinked(LocalRider(), maker, linked); }

void LocalMakers::SetLinked(uint32_t uid, const std::string& maker, bool linked) {
  std::lock_guard lock(mutex_);
  linked_[uid][maker] = linked;
  KeepLinks();
}

// Gives 0 until Route has set the callback; a link made for rider 0 is not read back, since the
// loader in Route skips that uid.
uint32_t LocalMakers::LocalRider() const { return localRider_ ? localRider_() : 0; }

// Hands over every rider's links, not just the changed ones: rider 42 becomes the document "links
// 42", the name Route parses when it loads.
void LocalMakers::KeepLinks() {
  std::vector<std::pair<std::string, json>> docs;
  for (const auto& [uid, links] : linked_) docs.emplace_back("links " + std::to_string(uid), links);
  kept_.Sync(docs);
}

std::vector<std::string> LocalMakers::Uploads(const std::string& maker) const {
  std::lock_guard lock(mutex_);
  auto it = uploads_.find(maker);
  return it == uploads_.end() ? std::vector<std::string>{} : it->second;
}

// Counts unlinks that came through the unbind route; SetLinked with false leaves the number alone.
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

// Const, yet it records the rider in offered_, because the approval route refuses riders who never
// got this object. For rider 7 linked to merach the id is "merach-7" and the name "Rider 7";
// unlinked, both are empty but the page's address is still given.
json LocalMakers::LinkObject(uint32_t uid, const std::string& maker) const {
  std::lock_guard lock(mutex_);
  const bool linked = LinkedLocked(uid, maker);
  offered_.insert(uid);  // the rider's linking page may be approved
  const std::string id = std::to_string(uid);
  return json{{"status", linked ? 1 : 0},
              {"external_id", linked ? maker + "-" + id : ""},
              {"external_name", linked ? "Rider " + id : ""},
              {"external_addr", base_ + kLinkPath + "?maker=" + maker + "&uid=" + id}};
}

// The handlers capture this, so the object must outlive the routes. Kept links are loaded before
// the first route is added, so no request through them sees the links half read.
void LocalMakers::Route(testing::LocalHttpServer& http, std::function<uint32_t(const std::string& token)> riderOf,
                        std::function<uint32_t()> localRider) {
  {
    std::lock_guard lock(mutex_);
    base_ = http.BaseUrl();
    localRider_ = std::move(localRider);
    // Each rider's links: the document "links <uid>" (a document "links" of a build that kept
    // one for everybody is the local rider's).
    kept_ = testing::StoreMirror(http.Store(), "maker-links");
    for (auto& [key, kept] : kept_.Load()) {
      uint32_t uid = 0;
      if (key == "links") uid = localRider_ ? localRider_() : 0;
      else if (key.rfind("links ", 0) == 0) uid = static_cast<uint32_t>(std::strtoul(key.c_str() + 6, nullptr, 10));
      // "links 42" gives 42, read from the text after the six characters of the prefix. Another
      // key, or a number that does not parse, leaves 0 and the document is skipped.
      if (uid == 0 || !kept.is_object()) continue;
      for (auto& [maker, linked] : kept.items())
        if (KnownMaker(maker) && linked.is_boolean()) linked_[uid][maker] = linked.get<bool>();
    }
  }
  // Each answer is the asking rider's.
  auto guarded = [riderOf](std::function<Reply(uint32_t rider, const Request&)> answer) {
    // A guarded handler can rely on a rider other than 0; a missing lookup or a refused token is
    // answered here with code 401.
    return [riderOf, answer](const Request& r) {
      const uint32_t rider = riderOf ? riderOf(r.Header("Authorization")) : 0;
      if (rider == 0) return Reply::Json(R"({"code":401,"error":"token expired"})");
      return answer(rider, r);
    };
  };
  for (std::string maker : {"decathlon", "merach"}) {
    http.Route("GET", "/api/v2/match/riding/third/" + maker + "/unbind", guarded([this, maker](uint32_t rider, const Request&) {
                 std::lock_guard lock(mutex_);
                 // Check and change happen under one lock, so two unbinds arriving together count
                 // once and the second gets the 400.
                 if (!LinkedLocked(rider, maker)) return Reply::Json(R"({"code":400,"error":"not linked"})");
                 linked_[rider][maker] = false;
                 ++unlinks_[maker];
                 KeepLinks();
                 return Envelope(json::object());
               }));
    http.Route("POST", "/api/v2/match/riding/third/" + maker + "/upload", guarded([this, maker](uint32_t rider, const Request& r) {
                 auto j = json::parse(r.body, nullptr, false);
                 if (!j.is_object() || !j.contains("key") || !j["key"].is_string() || j["key"].get<std::string>().empty())
                   return Reply::Json(R"({"code":400,"error":"key missing"})");
                 std::lock_guard lock(mutex_);
                 if (!LinkedLocked(rider, maker)) return Reply::Json(R"({"code":400,"error":"not linked"})");
                 // Keys are listed by maker alone, so Uploads mixes those of all riders in order
                 // of arrival.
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
  // The approval links the rider whose linking page it is: a rider the server gave that page.
  http.Route("GET", kApprovePath, [this](const Request& r) {
    std::string maker = r.Param("maker");
    const std::string id = r.Param("uid");
    // strtoul alone would read "7x" as 7 and accept a sign, so anything but digits becomes 0,
    // which the check below refuses.
    const uint32_t uid = id.empty() || id.size() > 10 || id.find_first_not_of("0123456789") != std::string::npos
                             ? 0
                             : static_cast<uint32_t>(std::strtoul(id.c_str(), nullptr, 10));
    {
      // The block ends the lock before SetLinked, which takes the same non-recursive mutex and
      // would deadlock under it.
      std::lock_guard lock(mutex_);
      if (!KnownMaker(maker) || uid == 0 || !offered_.count(uid)) return Reply::Text("unknown link", 400);
    }
    SetLinked(uid, maker, true);
    Reply reply = Reply::Text("<html><head><title>Linked</title></head><body>Linked</body></html>");
    reply.contentType = "text/html";
    return reply;
  });
  // Registration dates of the devices the survey reports (unknown serials are left out).
  http.Route("POST", "/api/v2/match/halvik/deviceActiveInfo", guarded([this](uint32_t, const Request& r) {
               auto j = json::parse(r.body, nullptr, false);
               if (!j.is_object() || !j.contains("sn") || !j["sn"].is_array())
                 return Reply::Json(R"({"code":400,"error":"sn missing"})");
               std::vector<std::string> serials;
               for (auto& s : j["sn"])
                 if (s.is_string()) serials.push_back(s.get<std::string>());
               std::lock_guard lock(mutex_);
               // Recorded before the lookup, so serials without a known date show up in
               // ActiveInfoRequests too.
               requests_.push_back(serials);
               json list = json::array();
               // With repeats on, the second pass adds a day: a serial registered at 1000 is
               // listed with 1000 and again with 87400.
               for (int pass = 0; pass < (repeat_ ? 2 : 1); ++pass)
                 for (auto& sn : serials)
                   if (auto it = activeAt_.find(sn); it != activeAt_.end())
                     list.push_back({{"sn", sn}, {"active_at", it->second + pass * 86400}});
               return Envelope(json{{"active_info", list}});
             }));
}

void RouteLocalEcology(testing::LocalHttpServer& http, std::function<uint32_t(const std::string& token)> riderOf,
                       std::function<uint32_t()> localRider) {
  auto& slot = Registry()[&http];
  slot = std::make_unique<LocalMakers>();
  slot->Route(http, std::move(riderOf), std::move(localRider));
  LocalMakers* makers = slot.get();
  // Without a history on this server the links are simply not put into a profile. The callback
  // holds a raw pointer into the registry, valid until this server is routed again.
  if (auto* history = HistoryStandIns(http))
    history->SetMakerLinks([makers](uint32_t uid, const std::string& maker) { return makers->LinkObject(uid, maker); });
  if (!engine::AppConfig::IsOverridden("survey_app_key")) engine::AppConfig::Set("survey_app_key", kLocalSurveyKey);
}

LocalMakers* EcologyStandIns(testing::LocalHttpServer& http) {
  auto it = Registry().find(&http);
  return it == Registry().end() ? nullptr : it->second.get();
}

}  // namespace quorin::app
