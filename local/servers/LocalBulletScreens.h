// The bullet-comment routes of the local API server: the presets of a ride mode
// ("/api/v1/bulletscreens/index?type=") and the send route, which checks the rider's token and
// hands the comment, as the real-time channel carries it, to a relay (the local real-time
// server sends it to the riders as message 4613).
//
//   testing::LocalBulletScreens bullets(http, [](auto& token) { return Uid(token); },
//                                       [&](const std::string& body) { rt.SendToAll(4613, body); });
//   bullets.SetPresets({{1, "Nice!"}, {2, "Keep going"}});
//
// Any thread; the routes answer on the server's thread.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "local/servers/LocalHttpServer.h"

namespace quorin::testing {

class LocalBulletScreens {
 public:
  using TokenUid = std::function<std::optional<int>(const std::string& token)>;
  using Relay = std::function<void(const std::string& body)>;

  LocalBulletScreens(LocalHttpServer& http, TokenUid tokenUid, Relay relay);

  void SetPresets(std::vector<std::pair<int, std::string>> presets);
  void SetInterval(int seconds);
  void SetSpeed(double seconds);
  // Bodies of the sends taken so far, as received.
  std::vector<std::string> Sent() const;

 private:
  struct State {
    std::mutex m;
    std::vector<std::pair<int, std::string>> presets{{1, "Nice ride!"}, {2, "Keep going"}, {3, "See you at the top"}};
    int interval = 5;
    double speed = 8;
    std::vector<std::string> sent;
    TokenUid tokenUid;
    Relay relay;
  };
  std::shared_ptr<State> state_;
};

}  // namespace quorin::testing
