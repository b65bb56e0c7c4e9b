/*
 * Answers the home page requests of a test API server with built-in fixtures, or with what a test
 * put in their place. Each API route first passes a gate that checks the token and spends a
 * planned failure, then wraps its data in a code/data envelope. The home status and the notices
 * are chosen in one place: a reply set by a test, else the fixture in the request's language,
 * which a derivation may then change. The handlers share the state through a shared pointer, so
 * they keep working after the server object is gone. The pictures are drawn on another thread
 * while the constructor goes on.
 */
#include "local/servers/HomeContentServer.h"

#include <future>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/image/Image.h"
#include "local/servers/ContentLanguage.h"
#include "local/servers/LocalPictures.h"

namespace quorin::testing {

using json = nlohmann::json;
using Request = LocalHttpServer::Request;
using Reply = LocalHttpServer::Reply;

// State shared by the object and its route handlers. The mutex guards what the setters change;
// `base` is written once, before the first route is added.
struct HomeContentServer::Impl {
  std::mutex mutex;
  TokenCheck check;
  std::string base;
  std::optional<std::string> homeStatus, notices;  // set by a test: served in every language
  std::function<json(const std::string&)> soonStart;  // the soon-start rows of the default notices (none: the fixture's)
  std::map<std::string, int> failNext;  // path -> status
  Derivation derive;

  static Reply Ok(const json& data) { return Reply::Json(json{{"code", 200}, {"data", data}}.dump()); }
  // No HTTP status is passed on, so a refusal made here travels in the body's code.
  static Reply Code(int code, const std::string& msg) { return Reply::Json(json{{"code", code}, {"msg", msg}}.dump()); }

  // nullopt when the request may go on; else the reply that ends it.
  std::optional<Reply> Gate(const Request& req) {
    // The token check runs with the mutex held, so it must not call a setter of this object, which
    // would lock the same mutex again.
    std::lock_guard lock(mutex);
    std::string token = req.Header("Authorization");
    // A request without a token is refused even when no check is set.
    if (token.empty() || (check && !check(token))) return Code(401, "token expired");
    // Reached only with an accepted token, so a refused request leaves the planned failure for the
    // next one. The path is compared without its query.
    auto it = failNext.find(req.path);
    if (it != failNext.end()) {
      int status = it->second;
      failNext.erase(it);
      return status == 0 ? Code(500, "server error") : Reply::Json("{}", status);
    }
    return std::nullopt;
  }
  // What a test set, else the fixture in the request's language as the rider's state makes it.
  json Stored(const std::string& which, const Request& req) {
    // Copied under the lock and called after it, so a derivation may use the setters.
    Derivation derived;
    json served;
    {
      std::lock_guard lock(mutex);
      const std::string lang = ContentLanguage(req);
      // A text set by a test returns at once: neither the language nor the derivation touches it.
      // Parsing without exceptions keeps a malformed text from throwing here.
      if (which == "home" && homeStatus) return json::parse(*homeStatus, nullptr, false);
      if (which != "home" && notices) return json::parse(*notices, nullptr, false);
      served = json::parse(which == "home" ? DefaultHomeStatus(lang) : DefaultNotices(base, lang));
      // Only the fixture's soon-start rows are replaced, and the notices stay. This callback runs
      // under the mutex, unlike the derivation, so it must not call a setter.
      if (which != "home" && soonStart) served["order_activity"] = soonStart(req.Header("Authorization"));
      derived = derive;
    }
    // Edits the reply in place; `which` tells it whether it has the home status or the notices.
    if (derived) derived(req.Header("Authorization"), which, served);
    return served;
  }
};

std::string HomeContentServer::DefaultHomeStatus(const std::string& language) {
  // Nested braces of name and value pairs become JSON objects, so the inner double braces around
  // "has_new" give an object with one member.
  return json{{"status",
               {{"challenge",
                 {{"star", kFixtureStars}, {"title", Said(language, "First hundred kilometres", "首个一百公里")}, {"cid", 5}, {"process", 40},
                  {"need_receive_reward", false}}},
                {"avatar", {{"has_new", true}}},
                {"medal", {{"has_new", false}}}}},
              {"need_complete_profile", false},
              {"show_training_camp", true}}
      .dump();
}

std::string HomeContentServer::DefaultNotices(const std::string& base, const std::string& language) {
  auto said = [&](const char* en, const char* zh) { return Said(language, en, zh); };
  // These picture addresses must match the paths the constructor routes, or the notices point at
  // pictures that are not served.
  std::string pic = base + "/home/pictures/publisher.png";
  // Each notice's own pictures (what it is about), the publisher's logo beside its name.
  std::string loop = base + "/home/pictures/notice-loop.png";
  std::string stage = base + "/home/pictures/notice-stage.png", finish = base + "/home/pictures/notice-finish.png";
  json notices = json::array();
  // The order counts: the language test reads the welcome text at index 2. The number of notices
  // added here has to stay equal to kFixtureNotices.
  notices.push_back({{"_id", "n-1"}, {"desc", said("Join the weekend group ride round the Lakeside Loop", "本周末一起来骑环湖赛道")}, {"publisher_pic", pic},
                     {"publisher_name", "Quorin"}, {"publisher_desc", said("Official", "官方")}, {"type", 6}, {"id", "601"},
                     {"url", ""}, {"pic", json::array({loop})}, {"small_pic", json::array({loop})}, {"status", 1},
                     {"allowed_time", json::array()}, {"cid", 0}, {"mode", 0}});
  notices.push_back({{"_id", "n-2"}, {"desc", said("Spring series: stage one is open", "春季系列赛：第一站已开放")}, {"publisher_pic", pic},
                     {"publisher_name", "Quorin Racing"}, {"publisher_desc", said("Series office", "系列赛办公室")}, {"type", 4},
                     {"id", "88"}, {"url", ""}, {"pic", json::array({stage, finish})},
                     {"small_pic", json::array({stage, finish})}, {"status", 1}, {"allowed_time", json::array()},
                     {"cid", 0}, {"mode", 0}});
  notices.push_back({{"_id", "n-3"}, {"desc", said("Welcome to Quorin", "欢迎来到Quorin")}, {"publisher_pic", pic},
                     {"publisher_name", "Quorin"}, {"publisher_desc", said("Official", "官方")}, {"type", 0}, {"id", ""},
                     {"url", ""}, {"pic", json::array()}, {"small_pic", json::array()}, {"status", 1},
                     {"allowed_time", json::array()}, {"cid", 0}, {"mode", 0}});
  // The single default row, which Stored overwrites when a soon-start callback is set.
  json soon = json::array();
  soon.push_back({{"type", 0}, {"name", said("Evening race", "晚间比赛")}, {"id", "4242"}, {"time", 1800}});
  return json{{"order_activity", soon}, {"notice", notices}}.dump();
}

HomeContentServer::HomeContentServer(LocalHttpServer& http, TokenCheck check) : impl_(std::make_shared<Impl>()) {
  impl_->check = std::move(check);
  // The HTTP server must be started before this object is made: its port is 0 until Start binds,
  // and the picture addresses keep the value read here.
  impl_->base = "http://127.0.0.1:" + std::to_string(http.Port());
  std::shared_ptr<Impl> im = impl_;
  http.Route("GET", "/api/v2/match/home", [im](const Request& req) {
    if (auto stop = im->Gate(req)) return *stop;
    return Impl::Ok(im->Stored("home", req));
  });
  http.Route("GET", "/api/v2/match/homepage/getNoticeMsg", [im](const Request& req) {
    if (auto stop = im->Gate(req)) return *stop;
    std::string type = req.Param("type");
    // The type is only checked. Types 0, 1 and 2 all get the same notices.
    if (type != "0" && type != "1" && type != "2") return Impl::Code(422, "wrong type");
    return Impl::Ok(im->Stored("notices", req));
  });
  // Builds a recommendation reply with empty match lists and one class entry naming `kind`, so a
  // test can tell which route and type answered, as in "flywheel 2" for type=2.
  auto index = [](const std::string& kind) {
    json block{{"local", json::array()}, {"global", json::array()}};
    return json{{"match", block}, {"regiment", block}, {"seriesMatch", block},
                {"classArr", json::array({{{"kind", kind}}})}};
  };
  http.Route("GET", "/api/v2/match/homepage/getRecommendMatch", [im, index](const Request& req) {
    if (auto stop = im->Gate(req)) return *stop;
    return Impl::Ok(index("bicycle"));
  });
  http.Route("GET", "/api/v2/match/homepage/getRecommendClass", [im, index](const Request& req) {
    if (auto stop = im->Gate(req)) return *stop;
    std::string type = req.Param("type");
    if (type != "1" && type != "2" && type != "3") return Impl::Code(422, "wrong type");
    return Impl::Ok(index("flywheel " + type));
  });
  http.Route("POST", "/api/v2/match/workout/user/recommend", [im](const Request& req) {
    if (auto stop = im->Gate(req)) return *stop;
    // Malformed JSON gives a discarded value instead of an exception. It is not an object, so it
    // ends in the 422 below.
    json body = json::parse(req.body, nullptr, false);
    if (!body.is_object() || !body.contains("difficulty") || !body.contains("tag") || !body.contains("type"))
      return Impl::Code(422, "wrong input");
    json workouts = json::array();
    // The difficulty is echoed back as sent, whatever its JSON type.
    workouts.push_back({{"name", Said(ContentLanguage(req), "Easy spin", "轻松骑")}, {"difficulty", body["difficulty"]}, {"cid", 301}, {"type", "spin"}});
    return Impl::Ok(json{{"msgType", 1}, {"classArr", workouts}});
  });
  // The pictures are drawn beside the rest of the start, together on a thread of their own; a
  // request for one before they are ready waits for them.
  auto draw = [] {
    return std::vector<std::string>{
        LocalPictures::Avatar("Quorin", {220 / 255.0f, 120 / 255.0f, 40 / 255.0f, 1}, 96),
        LocalPictures::Poster("bike", {0.18f, 0.55f, 0.36f, 1}, 240, 240),
        LocalPictures::Poster("trophy", {0.2f, 0.36f, 0.72f, 1}, 240, 240),
        LocalPictures::Poster("flag-checkered", {0.45f, 0.25f, 0.62f, 1}, 240, 240)};
  };
  // Shared, because each picture route keeps its own copy of the future. Whoever drops the last
  // copy waits for the drawing to end, as futures from std::async do.
  std::shared_future<std::vector<std::string>> drawn = std::async(std::launch::async, draw).share();
  const char* paths[] = {"/home/pictures/publisher.png", "/home/pictures/notice-loop.png",
                         "/home/pictures/notice-stage.png", "/home/pictures/notice-finish.png"};
  // The index ties a path to its picture, so `paths` and the list in `draw` must keep the same
  // order and length. These routes skip the gate and need no token.
  for (size_t i = 0; i < std::size(paths); ++i)
    http.Route("GET", paths[i], [drawn, i](const Request&) {
      Reply r;
      // Blocks until all four pictures are drawn. If drawing threw, the exception comes out here
      // and the HTTP server answers 500.
      r.body = drawn.get()[i];
      r.contentType = "image/png";
      return r;
    });
}

// The routes stay with the HTTP server; they stop asking the token check, whose owner may go first.
HomeContentServer::~HomeContentServer() {
  // Taking the lock waits for a check that is still running, so none is in progress once the
  // destructor returns.
  std::lock_guard lock(impl_->mutex);
  impl_->check = nullptr;
}

void HomeContentServer::SetSoonStart(std::function<nlohmann::json(const std::string& token)> rows) {
  std::lock_guard lock(impl_->mutex);
  impl_->soonStart = std::move(rows);
}

void HomeContentServer::SetHomeStatus(std::string data) {
  std::lock_guard lock(impl_->mutex);
  impl_->homeStatus = std::move(data);
}

void HomeContentServer::SetNotices(std::string data) {
  std::lock_guard lock(impl_->mutex);
  impl_->notices = std::move(data);
}

void HomeContentServer::SetDerivation(Derivation derive) {
  std::lock_guard lock(impl_->mutex);
  impl_->derive = std::move(derive);
}

void HomeContentServer::FailNext(const std::string& path, int status) {
  std::lock_guard lock(impl_->mutex);
  // One failure is kept per path: a second call before the request replaces the first. Only the
  // routes that pass the gate spend it, so a picture path is not affected.
  impl_->failNext[path] = status;
}

}  // namespace quorin::testing
