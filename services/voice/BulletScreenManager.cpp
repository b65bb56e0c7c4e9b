/*
 * Checks server JSON completely before any of it reaches the manager's fields. Presets come in
 * through RequestPresets and ParseBulletList. Riders' comments come in through the handler that
 * Listen sets up, which asks the stored switch first and then fills contentQueue. The queue is
 * only added to here, so whoever shows a comment has to pop it.
 */
#include "services/voice/BulletScreenManager.h"

#include "engine/Log.h"
#include "engine/storage/KeyValueStore.h"
#include "net/api/ApiCall.h"
#include "net/session/SessionRide.h"

namespace quorin {

BulletScreenManager::BulletScreenManager() { instance = this; }

// The flag is shared with pending presets requests, which hold their own reference and so can
// still read it afterwards. The hub handler captures `this`, so it must be unsubscribed here, and
// the hub has to outlive the manager.
BulletScreenManager::~BulletScreenManager() {
  *alive_ = false;
  if (hub_) hub_->Unsubscribe(token_);
  if (instance == this) instance = nullptr;
}

bool BulletScreenManager::isForbidden() const {
  // Asked every frame: the key is not built again each time, nor looked up while the store
  // stands as it was.
  static const std::string key = kStateKey;
  return engine::KeyValueStore::Get().GetInt(key, 1, kept_) == 1;
}

void BulletScreenManager::SetShowState(bool isShow) {
  engine::KeyValueStore::Get().SetInt(kStateKey, isShow ? 1 : 0);
  engine::KeyValueStore::Get().Save();
}

std::string BulletScreenManager::ParseBulletList(const nlohmann::json& data) {
  if (!data.is_object()) return "presets reply is not an object";
  auto intAt = [&](const char* k) { return data.contains(k) && data[k].is_number_integer(); };
  if (!intAt("interval") || !data.contains("speed") || !data["speed"].is_number() || !intAt("is_show") ||
      !data.contains("list") || !data["list"].is_array())
    return "presets reply lacks interval, speed, is_show or list";
  // Entries collect in a local vector, and the fields are assigned only after the loop. If the
  // third preset lacks an id, the two before it are discarded and the old list, interval and speed
  // stay.
  std::vector<BulletScreenInfo> presets;
  for (auto& e : data["list"]) {
    if (!e.is_object() || !e.contains("content") || !e["content"].is_string() || !e.contains("id") ||
        !e["id"].is_number_integer())
      return "a preset lacks content or id";
    BulletScreenInfo info;
    info.content = e["content"].get<std::string>();
    info.id = e["id"].get<int>();
    presets.push_back(std::move(info));
  }
  delayTime = data["interval"].get<int>();
  speed = data["speed"].get<float>();
  is_show = data["is_show"].get<int>();
  list = std::move(presets);
  return "";
}

bool BulletScreenManager::ParseReceiveBulletList(const nlohmann::json& d) {
  auto str = [&](const char* k) { return d.is_object() && d.contains(k) && d[k].is_string(); };
  auto num = [&](const char* k) { return d.is_object() && d.contains(k) && d[k].is_number(); };
  // The first test also proves that `d` is an object, so the later lookups of "uid" run only on an
  // object.
  if (!str("bsString") || !d.contains("uid") || !d["uid"].is_number_integer() || !num("distance") ||
      !str("avatarId") || !str("userName")) {
    engine::Log::Warning("[BulletScreen] received comment dropped: missing or mistyped key in ", d.dump());
    return false;
  }
  BulletScreenInfo info;
  info.content = d["bsString"].get<std::string>();
  info.uid = d["uid"].get<int>();
  info.distance = d["distance"].get<float>();
  info.avatarId = d["avatarId"].get<std::string>();
  info.userName = d["userName"].get<std::string>();
  contentQueue.push_back(std::move(info));
  return true;
}

void BulletScreenManager::Listen(MessageHub& hub) {
  if (hub_ == &hub) return;
  // Only one token is kept, so the old hub has to be left before the new one overwrites it.
  if (hub_) hub_->Unsubscribe(token_);
  hub_ = &hub;
  token_ = hub.Subscribe<BulletScreenMsg>([this](const BulletScreenMsg& m) {
    // The switch is asked per message, so a change takes effect without subscribing again.
    // Comments that arrive while it is off are dropped, not held back.
    if (!isForbidden()) return;
    ParseReceiveBulletList(m.data);
  });
}

nlohmann::ordered_json BulletScreenManager::SendBody(const SendFields& f) {
  nlohmann::ordered_json body;
  body["roomId"] = f.roomId;
  body["type"] = f.type;
  body["eid"] = f.eid;
  body["avatarId"] = f.avatarId;
  body["distance"] = f.distance;
  // A text wins over a preset: with content "Hi" the sixth key is `content` and bsId is not sent
  // at all.
  if (f.content.empty())
    body["bsId"] = f.bsId;
  else
    body["content"] = f.content;
  body["userName"] = f.userName;
  return body;
}

void BulletScreenManager::RequestPresets(MatchType type, std::function<void()> done) {
  std::string path = std::string(kPresetsPath) + std::to_string(static_cast<int>(type));
  api::ApiCall::Get(
      path,
      [this, alive = alive_, done](const nlohmann::json& data) {
        // The overlay is hidden before the alive check, so it also goes away when the manager has
        // already been destroyed.
        api::ApiCall::HideOverlay();
        if (!*alive) return std::string();
        std::string error = ParseBulletList(data);
        if (error.empty() && done) done();
        return error;
      },
      [](int64_t code) {
        api::ApiCall::HideOverlay();
        engine::Log::Warning("[BulletScreen] presets failed: ", code);
      });
}

// Neither handler captures the manager, so a reply may arrive after it is gone. Whatever `done`
// captures must live that long.
void BulletScreenManager::Send(const SendFields& f, std::function<void()> done) {
  api::ApiCall::Post(
      kSendPath, SendBody(f),
      [done](const nlohmann::json& data) {
        engine::Log::Info("[BulletScreen] sent: ", data.dump());
        api::ApiCall::HideOverlay();
        if (done) done();
        return std::string();
      },
      [](int64_t code) {
        api::ApiCall::HideOverlay();
        engine::Log::Warning("[BulletScreen] send failed: ", code);
      });
}

}  // namespace quorin
