// Bullet comments: the server's presets of the ride mode with the sending interval and the
// scrolling speed, the server's show flag, the rider's own switch ("BulletScreeState") and the
// queue of received comments, with the two requests (presets, send). The root owns it in slot
// "bulletScreenManager"; received comments come from the session's BulletScreenMsg.
//
//   auto* bsm = BulletScreenManager::instance;
//   bsm->RequestPresets(MatchType::Competition, [] { FillList(); });
//   bsm->Send(BulletScreenManager::SendFields{...}, {});
//   if (!bsm->contentQueue.empty()) Show(bsm->contentQueue.front());
//
// Main thread only.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/storage/KeyValueStore.h"
#include "shell/ManagerSlots.h"
#include "shell/MessageHub.h"
#include "shell/RideTypes.h"

namespace quorin {

struct BulletScreenInfo {
  std::string content;
  int id = 0;
  int uid = 0;
  std::string avatarId;
  std::string userName;
  float distance = 0;
};

class BulletScreenManager : public RootManager {
 public:
  static inline BulletScreenManager* instance = nullptr;
  static constexpr const char* kStateKey = "BulletScreeState";
  static constexpr const char* kPresetsPath = "/api/v1/bulletscreens/index?type=";
  static constexpr const char* kSendPath = "/api/v1/bulletscreens/send";

  std::vector<BulletScreenInfo> list;
  int delayTime = 5;
  float speed = 8;
  int is_show = 1;
  std::deque<BulletScreenInfo> contentQueue;

  BulletScreenManager();
  ~BulletScreenManager() override;

  // True when the rider's switch is on (the stored value is 1; missing means on).
  bool isForbidden() const;
  void SetShowState(bool isShow);
  // Takes a presets reply's data; "" or why it cannot be used (nothing changes then).
  std::string ParseBulletList(const nlohmann::json& data);
  // Queues one received comment; false (logged, nothing queued) when a key is missing or mistyped.
  bool ParseReceiveBulletList(const nlohmann::json& listData);
  // Queues the comments the session publishes from now on (on `hub`).
  void Listen(MessageHub& hub);

  // What a send carries besides the comment.
  struct SendFields {
    int roomId = -1;
    int type = 0;
    int eid = -1;
    std::string avatarId;
    double distance = 0;
    int bsId = -1;
    std::string content;
    std::string userName;
  };
  // The send body, keys in the server's order (`content` instead of `bsId` for a text).
  static nlohmann::ordered_json SendBody(const SendFields& f);
  // GET of the presets of `type`; `done` runs after a reply was taken.
  void RequestPresets(MatchType type, std::function<void()> done);
  // POST of a comment; `done` (optional) runs on success.
  void Send(const SendFields& f, std::function<void()> done);

 private:
  mutable engine::KeyValueStore::KeptInt kept_;  // the switch last read
  // Answers that come after the manager went find it gone.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  SubscriptionToken token_;
  MessageHub* hub_ = nullptr;
};

}  // namespace quorin
