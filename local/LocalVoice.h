// The voice side of the local stand-ins: the voice room server (its address is what room entry
// answers as "gvoice_node") and the bullet-comment routes of the API server, whose sends reach
// the riders through the local real-time server as message 4613. Start points the voice
// settings at the room.
//
//   LocalVoice voice;
//   voice.Start(http, realtime, [](const std::string& token) { return UidOf(token); });
//   voice.Node();   // "127.0.0.1:<port>"
//
// Start and Stop on the main thread.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "local/servers/LocalBulletScreens.h"
#include "local/servers/LocalHttpServer.h"
#include "local/servers/LocalVoiceRoom.h"
#include "local/servers/realtime/LocalRealtimeServer.h"

namespace quorin::app {

class LocalVoice {
 public:
  static inline const std::string kAppId = "100000001";
  static inline const std::string kAppKey = "5f0c1d2e3a4b59687766554433221100";

  bool Start(testing::LocalHttpServer& http, testing::LocalRealtimeServer& realtime,
             testing::LocalBulletScreens::TokenUid tokenUid);
  void Stop();
  std::string Node() const { return room_ ? room_->Address() : ""; }
  testing::LocalVoiceRoom* Room() { return room_.get(); }
  testing::LocalBulletScreens* Bullets() { return bullets_.get(); }

 private:
  std::unique_ptr<testing::LocalVoiceRoom> room_;
  std::unique_ptr<testing::LocalBulletScreens> bullets_;
};

}  // namespace quorin::app
