/*
 * Serves the bullet-comment presets and takes sent comments, passing each accepted one to a relay.
 * A send goes through the token, the field types and the text in that order, and the first failure
 * ends it with a code in the reply body. Both routes share the state with the object through a
 * shared pointer, so they may outlive it.
 */
#include "local/servers/LocalBulletScreens.h"

#include <nlohmann/json.hpp>

namespace quorin::testing {
namespace {
using json = nlohmann::json;
using Reply = LocalHttpServer::Reply;

Reply Code(int code, const std::string& error) { return Reply::Json(json{{"code", code}, {"error", error}}.dump()); }
}  // namespace

LocalBulletScreens::LocalBulletScreens(LocalHttpServer& http, TokenUid tokenUid, Relay relay)
    : state_(std::make_shared<State>()) {
  state_->tokenUid = std::move(tokenUid);
  state_->relay = std::move(relay);
  auto st = state_;
  http.Route("GET", "/api/v1/bulletscreens/index", [st](const LocalHttpServer::Request& req) {
    if (req.Param("type").empty()) return Code(400, "type missing");
    std::lock_guard lock(st->m);
    json list = json::array();
    for (auto& [id, content] : st->presets) list.push_back({{"content", content}, {"id", id}});
    json data = {{"interval", st->interval}, {"speed", st->speed}, {"is_show", 1}, {"list", list}};
    return Reply::Json(json{{"code", 200}, {"data", data}}.dump());
  });
  http.Route("POST", "/api/v1/bulletscreens/send", [st](const LocalHttpServer::Request& req) {
    // Without a token function every send is refused, as with an unknown token.
    std::optional<int> uid = st->tokenUid ? st->tokenUid(req.Header("Authorization")) : std::nullopt;
    if (!uid) return Code(401, "token expired");
    json body = json::parse(req.body, nullptr, false);
    // Tests presence before type, since indexing a missing key would add it to the body.
    auto has = [&](const char* k, bool (json::*is)() const) { return body.is_object() && body.contains(k) && (body[k].*is)(); };
    if (!has("roomId", &json::is_number_integer) || !has("type", &json::is_number_integer) ||
        !has("eid", &json::is_number_integer) || !has("avatarId", &json::is_string) ||
        !has("distance", &json::is_number) || !has("userName", &json::is_string))
      return Code(400, "bad bullet comment");
    std::string text;
    {
      std::lock_guard lock(st->m);
      // A text in the request wins over a preset id. With bsId 2 and the default presets the text
      // becomes "Keep going".
      if (has("content", &json::is_string)) {
        text = body["content"].get<std::string>();
      } else if (has("bsId", &json::is_number_integer)) {
        int id = body["bsId"].get<int>();
        for (auto& [pid, content] : st->presets)
          if (pid == id) text = content;
      }
      // Catches an unknown id, an empty text and a request with neither field.
      if (text.empty()) return Code(400, "no such preset");
    }
    json relayed = {{"bsString", text},
                    {"uid", *uid},
                    {"distance", body["distance"]},
                    {"avatarId", body["avatarId"]},
                    {"userName", body["userName"]}};
    // Called without the mutex, so the relay may read Sent or change the presets.
    if (st->relay) st->relay(relayed.dump());
    {
      // Counted once relayed: whoever sees the comment sent sees its relay done too.
      std::lock_guard lock(st->m);
      st->sent.push_back(req.body);
    }
    return Reply::Json(json{{"code", 200}, {"data", {{"ok", true}}}}.dump());
  });
}

void LocalBulletScreens::SetPresets(std::vector<std::pair<int, std::string>> presets) {
  std::lock_guard lock(state_->m);
  state_->presets = std::move(presets);
}

void LocalBulletScreens::SetInterval(int seconds) {
  std::lock_guard lock(state_->m);
  state_->interval = seconds;
}

void LocalBulletScreens::SetSpeed(double seconds) {
  std::lock_guard lock(state_->m);
  state_->speed = seconds;
}

std::vector<std::string> LocalBulletScreens::Sent() const {
  std::lock_guard lock(state_->m);
  return state_->sent;
}

}  // namespace quorin::testing
