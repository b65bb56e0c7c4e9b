/*
 * Answers the camp list and single-camp details from data the setters put in memory, through
 * handlers registered in the constructor. The handlers and the object share one Impl by
 * shared_ptr, so the routes still have their state after the CampServer is gone. Both handlers
 * check the token before taking the mutex. A detail request is then counted, checked for a
 * refusal, looked up, and adjusted for whether its rider has already been sent the opening letter.
 */
#include "local/CampServer.h"

#include <set>

#include <charconv>
#include <map>
#include <mutex>

#include "local/servers/LocalStore.h"

namespace quorin::testing {

using json = nlohmann::json;

struct CampServer::Impl {
  mutable std::mutex mutex;
  json camps = json::array();
  std::map<int, json> details;
  std::map<int, int> refusals, asked;
  std::function<bool(const std::string&)> tokenValid;
  std::function<uint32_t(const std::string&)> riderOf;
  uint32_t localRider = 0;
  LocalStore* store = nullptr;  // keeps which camps' opening letters each rider has seen
  std::set<std::pair<uint32_t, int>> seen;  // rider, camp: the letters seen in this run
  // The document of rider `uid`'s letter of camp `id` ("<uid> <id>"; a document "<id>" of a
  // build that kept one for everybody is the local rider's).
  static std::string Key(uint32_t uid, int id) { return (uid ? std::to_string(uid) + " " : "") + std::to_string(id); }
  // This run's set is asked first, so letters are remembered even without a store. With localRider
  // 7, camp 12 is looked up in the store as "7 12" and then as "12"; rider 8 is tried only as "8
  // 12".
  bool LetterSeen(uint32_t uid, int id) const {
    if (seen.count({uid, id})) return true;
    if (!store) return false;
    return store->Get("camp-letters", Key(uid, id)) || (uid == localRider && store->Get("camp-letters", std::to_string(id)));
  }
  void SeeLetter(uint32_t uid, int id) {
    seen.insert({uid, id});
    if (store) store->Put("camp-letters", Key(uid, id), "true");
  }
};

CampServer::CampServer(LocalHttpServer& http, std::function<bool(const std::string&)> tokenValid)
    : impl_(std::make_shared<Impl>()) {
  impl_->tokenValid = std::move(tokenValid);
  impl_->store = http.Store();
  auto im = impl_;
  using Reply = LocalHttpServer::Reply;
  // An empty header or a missing tokenValid counts as not signed in.
  auto signedIn = [im](const LocalHttpServer::Request& req) {
    std::string token = req.Header("Authorization");
    return !token.empty() && im->tokenValid && im->tokenValid(token);
  };
  http.Route("GET", "/api/v2/match/trainingCamps", [im, signedIn](const LocalHttpServer::Request& req) {
    if (!signedIn(req)) return Reply::Json(R"({"code":401,"error":"token expired"})");
    std::lock_guard lock(im->mutex);
    return Reply::Json(json({{"code", 200}, {"data", im->camps}}).dump());
  });
  http.RoutePrefix("GET", "/api/v2/match/trainingCamps/", [im, signedIn](const LocalHttpServer::Request& req) {
    if (!signedIn(req)) return Reply::Json(R"({"code":401,"error":"token expired"})");
    const std::string tail = req.path.substr(std::string("/api/v2/match/trainingCamps/").size());
    int id = 0;
    // The whole tail must be one int: "12" passes, "12x" leaves p short of the end, and a number
    // too large for int sets ec.
    auto [p, ec] = std::from_chars(tail.data(), tail.data() + tail.size(), id);
    if (tail.empty() || ec != std::errc() || p != tail.data() + tail.size())
      return Reply::Json(R"({"code":404,"error":"no such camp"})");
    std::lock_guard lock(im->mutex);
    // Counted before the refusal and the lookup, so DetailRequests includes requests answered with
    // a refusal or 423, but not those with a bad token or id.
    ++im->asked[id];
    if (auto r = im->refusals.find(id); r != im->refusals.end())
      return Reply::Json(json({{"code", r->second}, {"error", "refused"}}).dump());
    auto d = im->details.find(id);
    if (d == im->details.end()) return Reply::Json(R"({"code":423,"error":"not a student"})");
    // A copy, so that switching the letter off for one rider leaves the stored detail as it was
    // for the others.
    json data = d->second;
    // The opening letter is shown once to each rider: its later details no longer ask for it.
    const uint32_t uid = im->riderOf ? im->riderOf(req.Header("Authorization")) : im->localRider;
    if (data.is_object() && data.value("start_video_play", false)) {
      if (im->LetterSeen(uid, id)) data["start_video_play"] = false;
      else im->SeeLetter(uid, id);
    }
    return Reply::Json(json({{"code", 200}, {"data", data}}).dump());
  });
}

void CampServer::SetRiderOf(std::function<uint32_t(const std::string& token)> riderOf, uint32_t localRider) {
  std::lock_guard lock(impl_->mutex);
  impl_->riderOf = std::move(riderOf);
  impl_->localRider = localRider;
}

void CampServer::SetCamps(json camps) {
  std::lock_guard lock(impl_->mutex);
  impl_->camps = camps.is_array() ? std::move(camps) : json::array();
}

void CampServer::SetDetail(int id, json detail) {
  std::lock_guard lock(impl_->mutex);
  impl_->refusals.erase(id);
  impl_->details[id] = std::move(detail);
}

void CampServer::Refuse(int id, int code) {
  std::lock_guard lock(impl_->mutex);
  impl_->refusals[id] = code;
}

int CampServer::DetailRequests(int id) const {
  std::lock_guard lock(impl_->mutex);
  auto it = impl_->asked.find(id);
  return it == impl_->asked.end() ? 0 : it->second;
}

}  // namespace quorin::testing
