/*
 * Answers the social routes from one in-process record of what each account did, and writes that
 * record to the store after every change it keeps. A request passes the token check, which turns
 * it into a rider number; the handler then locks the shared mutex, fetches that rider's state,
 * reads or changes it and builds the JSON reply. RouteLocalSocial must run first: it clears the
 * old state, attaches the store and loads the kept documents before it registers a route. The
 * fixture's static readers take the same mutex, so they work from other threads but not from code
 * already holding it.
 */
#include "local/LocalSocial.h"

#include <qrencode.h>
#include <ctime>

#include <map>
#include <mutex>
#include <set>

#include "engine/image/Image.h"
#include "local/servers/LocalStore.h"
#include "net/http/RequestUrl.h"

namespace quorin::app {

using json = nlohmann::json;
using Request = testing::LocalHttpServer::Request;
using Reply = testing::LocalHttpServer::Reply;
using F = LocalSocialFixture;

namespace {

// What one rider did and sent.
struct State {
  // Riders and organisers share this one set, so the follows list has to tell an organiser by its
  // number.
  std::set<int> follows;                 // riders the rider follows
  std::set<int> fansFollowedBack;        // fans the rider follows back
  // Left out of Kept, so the like limit starts afresh after a reload while the like counts carry
  // on.
  std::map<int, double> lastLike;        // rider -> server time of the last like
  std::map<int, int> likes;              // rider -> likes
  std::vector<int> followLog;            // +uid follow, -uid unfollow
  std::vector<json> submits, surveys, abilityAnswers;
  // One body per key: a later submit for the same record replaces the earlier one here, while
  // submits holds both.
  std::map<std::string, json> evaluated;  // record key -> submitted body

  // What the store keeps: what the rider did and sent.
  json Kept() const {
    // JSON object keys are texts, so the rider numbers are written as such, for example {"3002":
    // 2}, and TakeUp turns them back with atoi.
    json likesJson = json::object();
    for (auto& [id, n] : likes) likesJson[std::to_string(id)] = n;
    return {{"follows", follows},   {"fans_followed_back", fansFollowedBack}, {"likes", likesJson},
            {"follow_log", followLog}, {"submits", submits},                   {"surveys", surveys},
            {"ability_answers", abilityAnswers}, {"evaluated", evaluated}};
  }
  // Takes only what has the expected shape: a missing or wrongly typed entry leaves the field as
  // it was, and a non-integer inside a number list is passed over.
  void TakeUp(const json& j) {
    // Inserting at end() works for both the sets and the vector, so one lambda fills either. The
    // clear matters for the local rider, who starts out following 3003: a stored empty list must
    // remove that, or an unfollow would come undone at the next start.
    auto ints = [&](const char* k, auto& into) {
      if (auto it = j.find(k); it != j.end() && it->is_array()) {
        into.clear();
        for (auto& v : *it)
          if (v.is_number_integer()) into.insert(into.end(), v.get<int>());
      }
    };
    auto list = [&](const char* k, std::vector<json>& into) {
      if (auto it = j.find(k); it != j.end() && it->is_array()) into = it->get<std::vector<json>>();
    };
    ints("follows", follows);
    ints("fans_followed_back", fansFollowedBack);
    ints("follow_log", followLog);
    list("submits", submits);
    list("surveys", surveys);
    list("ability_answers", abilityAnswers);
    if (auto it = j.find("likes"); it != j.end() && it->is_object())
      for (auto& [id, n] : it->items())
        if (n.is_number_integer()) likes[std::atoi(id.c_str())] = n.get<int>();
    if (auto it = j.find("evaluated"); it != j.end() && it->is_object())
      for (auto& [key, body] : it->items()) evaluated[key] = body;
  }
};

// Every rider's, kept per rider: the document "state <uid>" (a document "state" of a build that
// kept one for everybody is the local rider's).
struct Social {
  // Not recursive: a helper marked "mu held" relies on its caller's lock, and a function that
  // locks for itself must not be called under it.
  std::mutex mu;
  std::map<uint32_t, State> riders;
  // Has no store behind it until RouteLocalSocial puts the server's own in its place.
  testing::StoreMirror kept{nullptr, "social"};
  // Of calls this with mu held, so the callback must not come back into a fixture function that
  // locks mu, or the thread would wait for itself.
  std::function<uint32_t()> localRider;
  // The rider's state (mu held); the local rider starts out following the followed rider.
  State& Of(uint32_t uid) {
    // Creates the state on first sight, even for a request that only reads. References into a
    // std::map stay valid when others are added, so a handler may keep its State& while a helper
    // calls Of again.
    if (auto it = riders.find(uid); it != riders.end()) return it->second;
    State& s = riders[uid];
    if (localRider && uid == localRider()) s.follows = {F::kFollowedRider};
    return s;
  }
  // Writes what changed (mu held).
  void Keep() {
    // Hands over the documents of all riders rather than just the one that changed, so Sync sees
    // the complete set each time.
    std::vector<std::pair<std::string, json>> docs;
    for (const auto& [uid, state] : riders) docs.emplace_back("state " + std::to_string(uid), state.Kept());
    kept.Sync(docs);
  }
  // A list of every rider's, in rider order (mu held).
  template <class T>
  std::vector<T> Every(std::vector<T> State::*list) {
    // Copies the entries, so the caller can use the result after letting go of the lock. Order of
    // arrival holds within one rider only: everything of rider 5 comes before everything of rider
    // 9, whenever it was sent.
    std::vector<T> out;
    for (auto& [uid, state] : riders) out.insert(out.end(), (state.*list).begin(), (state.*list).end());
    return out;
  }
};

// Made at the first call and shared by the routes and the fixture's static functions, which is how
// both see the same riders.
Social& S() {
  static Social s;
  return s;
}

// The outcome travels in the body's "code": 200 with "data" here, another number with "msg" from
// Fail. Neither sets a status on the reply itself.
Reply Ok(const json& data) { return Reply::Json(json{{"code", 200}, {"data", data}}.dump()); }
Reply Fail(int code, const std::string& msg) { return Reply::Json(json{{"code", code}, {"msg", msg}}.dump()); }

// The fan rider, 3002, gets an empty list under the same type headings, which gives the app a page
// without medals to show.
json Medals(int uid) {
  json list = json::array();
  if (uid != F::kFanRider)
    list.push_back({{"mid", "M" + std::to_string(uid)}, {"rid", "MEDAL_DIST_1"}, {"name", "First Kilometre"},
                    {"type", "distance"}, {"is_has", true}, {"view_at", 1}, {"obtain_at", 1700000000},
                    {"rank", 0}, {"desc", ""}});
  return {{"types", {{"sort", {"distance"}}, {"titles", {"Distance"}}}}, {"list", list}};
}

// Sex and picture follow from whether the number is odd: 3003 gets sex 1 and P50003, 3002 gets sex
// 0 and P50002. The follows and fans lists use the same rule for riders, so a rider looks alike
// everywhere; change them together.
json UserRecord(int uid, const std::string& name) {
  return {{"id", uid},      {"nickname", name}, {"sex", uid % 2}, {"age", 30},     {"height", 178},
          {"weight", 72},   {"first_name", ""}, {"last_name", ""}, {"skin", 1},    {"login_at", 0},
          {"point", 0},     {"FTP", 240},       {"avatar", uid % 2 ? "P50003" : "P50002"}};  // pictures of the avatar catalogue
}

// A rider's fans: the base and every account that follows the rider (mu held).
int FansOf(Social& all, int uid) {
  // Follows are sets, so an account counts once however often it followed: 10 with no followers
  // known, 11 once one account follows the rider.
  int fans = F::kBaseFans;
  for (auto& [rider, state] : all.riders) fans += state.follows.count(uid) ? 1 : 0;
  return fans;
}

// The riders of the rider's own fans list.
constexpr int kOwnFans[] = {F::kFanRider, F::kFollowedRider};

// The rider's own counts: its follows, its fans, the likes every account gave it (mu held).
json OwnCountsOf(Social& all, int uid) {
  // Adds up what all accounts gave, on top of a base of 15: two likes from one account and one
  // from another give "18". The fans count is the length of the fixed fans list, so it is "2" and
  // matches what the fans route returns. The numbers go out as texts.
  int likes = 0;
  for (auto& [rider, state] : all.riders)
    if (auto it = state.likes.find(uid); it != state.likes.end()) likes += it->second;
  return {{"followNum", std::to_string(all.Of(static_cast<uint32_t>(uid)).follows.size())},
          {"fansNum", std::to_string(std::size(kOwnFans))},
          {"socialNum", std::to_string(15 + likes)}};
}

}  // namespace

json LocalSocialFixture::EvaluationPattern() {
  // The base keeps comment numbers apart within the pattern: star 1 gets 11 and 12, star 2 gets 21
  // and 22, and the "bad" mood gets 101 and 102. Stars 3 to 5 and "good" offer no comments.
  auto comments = [](int base) {
    return json::array({{{"cid", base + 1}, {"comment", "Too hard"}, {"selected", 0}},
                        {{"cid", base + 2}, {"comment", "Boring route"}, {"selected", 0}}});
  };
  json stars = json::array();
  for (int n = 1; n <= 5; ++n)
    stars.push_back({{"key", "star" + std::to_string(n)}, {"name", std::to_string(n)}, {"comments", n <= 2 ? comments(10 * n) : json::array()},
                     {"selected", 0}});
  json dims = json::array(
      {{{"dimension", "score"}, {"type", 1}, {"question", "How was the ride?"}, {"evaluations", stars}},
       {{"dimension", "mood"},
        {"type", 2},
        {"question", "Did you enjoy it?"},
        {"evaluations", json::array({{{"key", "good"}, {"name", "Yes"}, {"comments", json::array()}, {"selected", 0}},
                                     {{"key", "bad"}, {"name", "No"}, {"comments", comments(100)}, {"selected", 0}}})}}});
  return {{"is_show", 1}, {"is_popup", 1}, {"ecid", 77}, {"dimensions", dims}};
}

// These paths must match the picture routes registered at the end of RouteLocalSocial. They begin
// with a slash, so base comes without one at its end.
json LocalSocialFixture::QrConfig(const std::string& base) {
  return {{"serQrcode", {{"serBikeImg", base + "/pictures/qr/ser-bike.png"},
                         {"serSpinImg", base + "/pictures/qr/ser-spin.png"},
                         {"serBoatImg", base + "/pictures/qr/ser-boat.png"}}},
          {"comQrcode", {{"comBikeImg", base + "/pictures/qr/com-bike.png"},
                         {"comSpinImg", base + "/pictures/qr/com-spin.png"},
                         {"comBoatImg", base + "/pictures/qr/com-boat.png"}}}};
}

// Takes the lock itself, so a handler here that already holds it uses OwnCountsOf instead.
json LocalSocialFixture::OwnCounts(uint32_t uid) {
  std::lock_guard lock(S().mu);
  return OwnCountsOf(S(), static_cast<int>(uid));
}

std::vector<int> LocalSocialFixture::Follows() {
  std::lock_guard lock(S().mu);
  return S().Every(&State::followLog);
}
std::vector<json> LocalSocialFixture::Submits() {
  std::lock_guard lock(S().mu);
  return S().Every(&State::submits);
}
std::vector<json> LocalSocialFixture::Surveys() {
  std::lock_guard lock(S().mu);
  return S().Every(&State::surveys);
}
std::vector<json> LocalSocialFixture::AbilityAnswers() {
  std::lock_guard lock(S().mu);
  return S().Every(&State::abilityAnswers);
}

// Empties the memory only: nothing is synced, so stored documents stay and can be loaded again.
// The clock and the riders go back together; with the clock at 0 and a like still noted at 1000,
// that rider would be refused until 1300. The store and the localRider callback stay set.
void LocalSocialFixture::Reset() {
  Social& s = S();
  std::lock_guard lock(s.mu);
  s.riders.clear();
  clockSeconds = 0;
  surveyDown = false;
  surveyOn = false;
  broadcastCount = 3;
}

// Version 0 lets the library pick the smallest code that fits, and the last argument keeps upper
// and lower case apart. A code 21 modules wide at scale 4 gives a side of (21 + 8) * 4 = 116
// pixels, its first module starting at pixel 16. Text that cannot be encoded gives an empty
// string.
std::string QrPng(const std::string& text, int scale) {
  QRcode* code = QRcode_encodeString(text.c_str(), 0, QR_ECLEVEL_M, QR_MODE_8, 1);
  if (!code) return {};
  const int quiet = 4, n = code->width, side = (n + 2 * quiet) * scale;
  engine::Image img(side, side, engine::Color32{255, 255, 255, 255});
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x)
      if (code->data[y * n + x] & 1)
        for (int dy = 0; dy < scale; ++dy)
          for (int dx = 0; dx < scale; ++dx)
            img.SetPixel((x + quiet) * scale + dx, (y + quiet) * scale + dy, engine::Color32{0, 0, 0, 255});
  QRcode_free(code);
  return img.EncodeToPNG();
}

void RouteLocalSocial(testing::LocalHttpServer& http, std::function<uint32_t(const std::string& token)> riderOf,
                      std::function<uint32_t()> localRider) {
  // Comes before the block below because Reset locks mu itself.
  F::Reset();
  {
    Social& s = S();
    std::lock_guard lock(s.mu);
    // Set before loading, since Of asks it whether the rider starts with the default follow, which
    // the stored document then overrides.
    s.localRider = localRider;
    s.kept = testing::StoreMirror(http.Store(), "social");
    for (auto& [key, state] : s.kept.Load()) {
      if (!state.is_object()) continue;
      // Without a localRider callback the bare "state" document matches neither branch and is
      // passed over. The 6 below skips "state " to reach the number.
      if (key == "state" && localRider) s.Of(localRider()).TakeUp(state);
      else if (key.rfind("state ", 0) == 0) s.Of(static_cast<uint32_t>(std::atoll(key.c_str() + 6))).TakeUp(state);
    }
  }
  // Each answer is the asking rider's.
  auto guarded = [riderOf](std::function<Reply(uint32_t rider, const Request&)> answer) {
    return [riderOf, answer](const Request& r) {
      const uint32_t rider = riderOf ? riderOf(r.Header("Authorization")) : 0;
      if (rider == 0) return Reply::Json(R"({"code":401,"error":"token expired"})");
      return answer(rider, r);
    };
  };
  // Gives 0 for a body that did not parse, a missing key or a number sent as text, and callers
  // refuse anything not above 0, so one check covers bad input and bad numbers.
  auto idOf = [](const json& body, const char* key) -> int {
    if (!body.is_object() || !body.contains(key) || !body[key].is_number_integer()) return 0;
    return body[key].get<int>();
  };

  // --- user pages, follows, likes ---
  http.Route("GET", "/api/v1/blue/userMatchInfo", guarded([](uint32_t rider, const Request& r) {
               const int uid = std::atoi(r.Param("userid").c_str());
               if (uid <= 0) return Fail(400, "userid wanted");
               Social& all = S();
               std::lock_guard lock(all.mu);
               State& s = all.Of(rider);
               const bool self = static_cast<uint32_t>(uid) == rider;
               int likes = 0;
               // Likes count from all accounts, while isFollow below is about the asking rider
               // alone.
               for (auto& [other, state] : all.riders) likes += state.likes.count(uid) ? state.likes.at(uid) : 0;
               json curr = {{"WKG", 3.3},
                            {"followNum", std::to_string(self ? s.follows.size() : 4)},
                            {"fansNum", std::to_string(FansOf(all, uid))},
                            {"socialNum", uid == F::kFanRider ? "1.2w" : std::to_string(15 + likes)},
                            {"isFollow", s.follows.count(uid) ? 1 : 0}};
               // Replaces the three counts with the rider's own, so that the page agrees with the
               // rider's record and fans list; WKG and isFollow stay, as update touches only the
               // keys it is given.
               if (self) curr.update(OwnCountsOf(all, uid));
               json ride = {{"uid", uid}, {"time", 123456.0}, {"elevation", 812.34}, {"cal", 4321.0}, {"distance", 45678.0}};
               return Ok({{"uid", uid}, {"userinfo", UserRecord(uid, F::kRiderName + std::to_string(uid))},
                          {"currInfo", curr}, {"riding_info", ride}, {"medals", Medals(uid)}});
             }));
  // Registers four routes from one handler: follow and unfollow, each for riders (number in
  // "userid") and organisers (number in "oid").
  for (bool cancel : {false, true})
    for (bool organiser : {false, true}) {
      std::string path = organiser ? (cancel ? "/api/v1/blue/vCancelFollow" : "/api/v1/blue/vFollow")
                                   : (cancel ? "/api/v1/blue/uCancelFollow" : "/api/v1/blue/uFollow");
      http.Route("POST", path, guarded([cancel, organiser, idOf](uint32_t rider, const Request& r) {
                   const int id = idOf(json::parse(r.body, nullptr, false), organiser ? "oid" : "userid");
                   if (id <= 0) return Fail(400, "id wanted");
                   Social& all = S();
                   std::lock_guard lock(all.mu);
                   State& s = all.Of(rider);
                   if (cancel) s.follows.erase(id); else s.follows.insert(id);
                   // Logged even when the set did not change: following 3002 twice and then
                   // unfollowing leaves 3002, 3002, -3002 in the log and no 3002 in the set.
                   s.followLog.push_back(cancel ? -id : id);
                   all.Keep();
                   return Ok(json::object());
                 }));
    }
  http.Route("POST", "/api/v1/blue/uSocial", guarded([idOf](uint32_t rider, const Request& r) {
               const int id = idOf(json::parse(r.body, nullptr, false), "userid");
               if (id <= 0) return Fail(400, "userid wanted");
               Social& all = S();
               std::lock_guard lock(all.mu);
               State& s = all.Of(rider);
               // The fixture's clock, not the machine's, so the limit only runs out when something
               // moves clockSeconds on.
               const double now = F::clockSeconds.load();
               auto it = s.lastLike.find(id);
               // After a like at 100, one at 399 is refused and one at 400 is taken. A refusal
               // returns before the time is noted, so repeated tries do not lengthen the wait.
               if (it != s.lastLike.end() && now - it->second < F::kLikeLockSeconds) return Fail(423, "too frequent");
               s.lastLike[id] = now;
               ++s.likes[id];
               all.Keep();
               return Ok(json::object());
             }));
  http.Route("GET", "/api/v2/match/follows", guarded([](uint32_t rider, const Request&) {
               Social& all = S();
               std::lock_guard lock(all.mu);
               State& s = all.Of(rider);
               json list = json::array();
               for (int id : s.follows) {
                 // An organiser goes out with identity 2, a fixed name and no picture. "follow"
                 // here is true for 3003 alone, whereas in the fans list it depends on the asking
                 // rider's own follows.
                 const bool org = id == F::kOrganiser;
                 list.push_back({{"uid", id}, {"name", org ? "Lake Club" : F::kRiderName + std::to_string(id)}, {"sex", id % 2},
                                 {"avatar", org ? "" : id % 2 ? "P50003" : "P50002"}, {"follow", id == F::kFollowedRider}, {"online", id % 2 == 1},
                                 {"identity", org ? 2 : 1}});
               }
               return Ok(list);
             }));
  http.Route("GET", "/api/v2/match/fans", guarded([](uint32_t rider, const Request&) {
               Social& all = S();
               std::lock_guard lock(all.mu);
               State& s = all.Of(rider);
               json list = json::array();
               for (int id : kOwnFans)
                 list.push_back({{"uid", id}, {"name", F::kRiderName + std::to_string(id)}, {"sex", id % 2}, {"avatar", id % 2 ? "P50003" : "P50002"},
                                 {"follow", s.follows.count(id) > 0}, {"online", false}});
               return Ok(list);
             }));

  // --- the home ticker ---
  http.Route("GET", "/api/v2/match/homepage/broadcastRankMsg", guarded([](uint32_t, const Request& r) {
               // The type has to be present but does not filter: the list is the same for any
               // value.
               if (r.Param("type").empty()) return Fail(400, "type wanted");
               json list = json::array();
               const int n = F::broadcastCount.load();
               // The other riders' feats of the last minutes, one a minute, the oldest first.
               const int64_t now = static_cast<int64_t>(std::time(nullptr));
               // With n = 3 the entries lie 180, 120 and 60 seconds back.
               auto at = [now, n](int i) { return now - 60 * static_cast<int64_t>(n - i); };
               for (int i = 0; i < n; ++i) {
                 // The three kinds take turns, so the default count of 3 shows each once, for
                 // riders 3001, 3002 and 3003. A count of 0 gives an empty list.
                 if (i % 3 == 0)
                   list.push_back({{"time", at(i)}, {"id", 2}, {"cid", 0}, {"type", 5}, {"uid", 3001 + i}, {"rank", 1},
                                   {"name", "Quarry Climb"}, {"user_name", F::kRiderName + std::to_string(3001 + i)}, {"status", 1},
                                   {"achievement", 3725}, {"achievement_type", 0}, {"useElectric", 0}});
                 else if (i % 3 == 1)
                   list.push_back({{"time", at(i)}, {"id", 7001}, {"cid", 0}, {"type", 2}, {"uid", 3001 + i}, {"rank", 3},
                                   {"name", "Local Race"}, {"user_name", F::kRiderName + std::to_string(3001 + i)}, {"status", 1},
                                   {"achievement", 0}, {"achievement_type", 0}, {"useElectric", 0}});
                 else
                   list.push_back({{"time", at(i)}, {"id", 0}, {"cid", 0}, {"type", 8}, {"uid", 3001 + i}, {"rank", 0},
                                   {"name", ""}, {"user_name", F::kRiderName + std::to_string(3001 + i)}, {"status", 1},
                                   {"achievement", 0}, {"achievement_type", 0}, {"useElectric", 100}});
               }
               return Ok(list);
             }));

  // --- evaluations (the pattern itself is served with the ride results) ---
  http.RoutePrefix("GET", "/api/v2/match/evaluations/", guarded([](uint32_t rider, const Request& r) {
                     // The rest of the path is the record key, the same text a submit sends as
                     // "key".
                     const std::string key = r.path.substr(std::string("/api/v2/match/evaluations/").size());
                     Social& all = S();
                     std::lock_guard lock(all.mu);
                     State& s = all.Of(rider);
                     auto it = s.evaluated.find(key);
                     // An unanswered record gets the blank pattern, so the app can draw the form
                     // from the same field that later holds the answers.
                     if (it == s.evaluated.end()) return Ok({{"is_done", 0}, {"remark", ""}, {"dimensions", F::EvaluationPattern()["dimensions"]}});
                     return Ok({{"is_done", 1}, {"remark", it->second["remark"]}, {"dimensions", it->second["dimensions"]}});
                   }));
  http.Route("POST", "/api/v2/match/evaluations", guarded([](uint32_t rider, const Request& r) {
               json body = json::parse(r.body, nullptr, false);
               if (!body.is_object() || !body.contains("dimensions") || !body["dimensions"].is_array()) return Fail(422, "dimensions wanted");
               Social& all = S();
               std::lock_guard lock(all.mu);
               State& s = all.Of(rider);
               s.submits.push_back(body);
               // A submit without a key is still logged and kept, but no later lookup can find it.
               if (body.contains("key") && body["key"].is_string() && !body["key"].get<std::string>().empty())
                 s.evaluated[body["key"].get<std::string>()] = body;
               all.Keep();
               return Reply::Json(R"({"code":200})");
             }));

  // --- the ride survey ---
  http.Route("GET", "/api/v1/survey/info", guarded([](uint32_t, const Request&) {
               return Ok({{"info", json::array({"Too hard", "Lagging picture", "Device dropped", "Boring route", "Other"})},
                          {"isShow", F::surveyOn ? 1 : 0}});
             }));
  http.Route("POST", "/api/v1/survey/saveUserSurvey", guarded([](uint32_t rider, const Request& r) {
               // Tested before the body is read, so an answer refused this way leaves no trace in
               // Surveys.
               if (F::surveyDown) return Fail(500, "survey store down");
               json body = json::parse(r.body, nullptr, false);
               if (!body.is_object() || !body.contains("pleasedType")) return Fail(422, "pleasedType wanted");
               Social& all = S();
               std::lock_guard lock(all.mu);
               all.Of(rider).surveys.push_back(body);
               all.Keep();
               return Ok(json::object());
             }));

  // --- the ability questionnaire ---
  http.Route("GET", "/api/v2/match/spinning/ability/questions", guarded([](uint32_t, const Request&) {
               return Ok(json::array({{{"title", "How often do you ride?"}, {"options", {"Never", "Weekly", "Daily"}}},
                                      {{"title", "How long is a ride?"}, {"options", {"Under 30 min", "30-60 min", "Longer"}}},
                                      {{"title", "How do you feel after?"}, {"options", {"Tired", "Fine"}}}}));
             }));
  http.Route("POST", "/api/v2/match/spinning/ability", guarded([](uint32_t rider, const Request& r) {
               json body = json::parse(r.body, nullptr, false);
               if (!body.is_object() || !body.contains("content") || !body["content"].is_array()) return Fail(422, "content wanted");
               Social& all = S();
               std::lock_guard lock(all.mu);
               all.Of(rider).abilityAnswers.push_back(body);
               all.Keep();
               // The same value whatever was answered; the content is only checked to be an array
               // and stored.
               return Ok({{"socre", F::kAbility}});
             }));

  // --- QR pictures ---
  for (const char* name : {"ser-bike", "ser-spin", "ser-boat", "com-bike", "com-spin", "com-boat"}) {
    // Drawn once while registering and copied into the handler, so a request costs no encoding.
    // These routes skip the token check and need no lock, since they touch no rider's state.
    std::string png = QrPng(std::string("https://quorin.test/qr/") + name);
    http.Route("GET", std::string("/pictures/qr/") + name + ".png", [png](const Request&) {
      Reply r;
      r.body = png;
      r.contentType = "image/png";
      return r;
    });
  }
}

}  // namespace quorin::app
