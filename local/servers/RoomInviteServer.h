// The local API server's room-code identification: GET "/api/v2/match/tip/identify?code=…"
// answers what a room code names (a date-riding or rower room) for a signed-in rider. Rooms are
// added by the test or the runner; an unknown code is answered with code 404.
//
//   testing::RoomInviteServer invites(http, [&](const std::string& t) { return t == token; });
//   invites.AddRoom("884211", 11, {{"room_id", 7}});
//
// Handlers run on the server's threads; AddRoom and Codes may be called from any thread.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "local/servers/LocalHttpServer.h"

namespace quorin::testing {

class RoomInviteServer {
 public:
  // Routes the identification on `http`; `tokenValid` says whether a request's token is one of a
  // signed-in rider (others get code 401).
  RoomInviteServer(LocalHttpServer& http, std::function<bool(const std::string& token)> tokenValid);
  // A room with this code: the reply's data is `data` with "type" set.
  void AddRoom(const std::string& code, int type, nlohmann::json data = nlohmann::json::object());
  // The codes asked for so far, in order.
  std::vector<std::string> Codes() const;

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

}  // namespace quorin::testing
