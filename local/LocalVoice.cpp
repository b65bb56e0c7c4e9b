/*
 * Brings up the voice room first and, once it runs, the bullet-comment routes and the app's voice
 * settings; Stop drops the routes' object before the room.
 */
#include "local/LocalVoice.h"

#include "engine/AppConfig.h"
#include "net/realtime/Message.h"
#include "services/voice/VoiceManager.h"

namespace quorin::app {

bool LocalVoice::Start(testing::LocalHttpServer& http, testing::LocalRealtimeServer& realtime,
                       testing::LocalBulletScreens::TokenUid tokenUid) {
  room_ = std::make_unique<testing::LocalVoiceRoom>(kAppId, kAppKey);
  if (!room_->Start()) {
    room_.reset();
    return false;
  }
  // The send callback keeps this plain pointer, so the real-time server has to outlive bullets_.
  testing::LocalRealtimeServer* rt = &realtime;
  bullets_ = std::make_unique<testing::LocalBulletScreens>(http, std::move(tokenUid), [rt](const std::string& body) {
    rt->SendToAll(quorinnet::Message::MSG_BULLETSCREEN, body);
  });
  VoiceManager::RegisterSettings();
  engine::AppConfig::Set(VoiceManager::kAppIdSetting, kAppId);
  engine::AppConfig::Set(VoiceManager::kAppKeySetting, kAppKey);
  return true;
}

void LocalVoice::Stop() {
  bullets_.reset();
  if (room_) room_->Stop();
  room_.reset();
}

}  // namespace quorin::app
