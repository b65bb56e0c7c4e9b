/*
 * Answers which room a code stands for, from a table that AddRoom fills. The route handler checks
 * the token, notes the code and then looks it up. The handler, AddRoom and Codes share one state
 * behind one mutex, and the handler holds its own reference to it, so the state lives as long as
 * the route does.
 */
#include "local/servers/RoomInviteServer.h"

#include <map>
#include <mutex>

namespace quorin::testing {

struct RoomInviteServer::Impl {
  std::mutex mutex;
  std::map<std::string, nlohmann::json> rooms;
  std::vector<std::string> asked;
  std::function<bool(const std::string&)> tokenValid;
};

RoomInviteServer::RoomInviteServer(LocalHttpServer& http, std::function<bool(const std::string&)> tokenValid)
    : impl_(std::make_shared<Impl>()) {
  impl_->tokenValid = std::move(tokenValid);
  auto im = impl_;
  http.Route("GET", "/api/v2/match/tip/identify", [im](const LocalHttpServer::Request& req) {
    using Reply = LocalHttpServer::Reply;
    std::string token = req.Header("Authorization");
    if (token.empty() || !im->tokenValid || !im->tokenValid(token))
      return Reply::Json(R"({"code":401,"error":"token expired"})");
    std::lock_guard lock(im->mutex);
    std::string code = req.Param("code");
    // Noted before the lookup, so Codes() also lists unknown and empty codes, but not those of
    // requests with a refused token.
    im->asked.push_back(code);
    auto it = im->rooms.find(code);
    if (code.empty() || it == im->rooms.end()) return Reply::Json(R"({"code":404,"error":"no such room"})");
    return Reply::Json(nlohmann::json({{"code", 200}, {"data", it->second}}).dump());
  });
}

void RoomInviteServer::AddRoom(const std::string& code, int type, nlohmann::json data) {
  // Anything but an object becomes {}, so that "type" can be set on it.
  if (!data.is_object()) data = nlohmann::json::object();
  data["type"] = type;
  std::lock_guard lock(impl_->mutex);
  impl_->rooms[code] = std::move(data);
}

std::vector<std::string> RoomInviteServer::Codes() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->asked;
}

}  // namespace quorin::testing
