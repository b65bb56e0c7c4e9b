// The bullet-comment panel of the ride display: received comments taken from the manager's
// queue at most one every 0.1 s and scrolled right to left along horizontal lanes
// (`Ballistic`), in pooled rows (`BulletScreenItem`) that are parked far off screen when idle.
//
//   auto* panel = BulletScreenUI::Create(hudParent, 3, 1600);   // three lanes, 1600 px wide
//   panel->ownUid = [] { return riderId; };
//   // every frame (the main loop): a queued comment starts on the first free lane
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "shell/RideTypes.h"
#include "services/voice/BulletScreenManager.h"

namespace quorin {

class BulletScreenItem;

// Picks a lane: the first free one, else a random one (see Pick). Holds the last random pick.
class LanePicker {
 public:
  // 4 bytes of the system's cryptographic random source (replaced in tests).
  std::function<uint32_t()> seedSource;
  // One draw from [lo, hi] (default: a fresh generator seeded from seedSource; tests script it).
  std::function<int(int lo, int hi)> range;
  int preRandom = -1;
  LanePicker();
  LanePicker(const LanePicker&) = delete;
  LanePicker& operator=(const LanePicker&) = delete;
  // Index of the lane to use (-1: none). With no free lane: a draw from [0, n - 1) (0 for one
  // lane), each from a fresh generator seeded by seedSource, drawn again while it equals the
  // previous random pick, at most 10 draws.
  int Pick(const std::vector<bool>& laneFree);
};

// The distance label of a received comment ("" for own comments and outside Competition, Match
// and MusicMatch): "【" + after/front text + amount + "】", or "【0m】".
std::string BulletDistanceLabel(MatchType mode, bool own, float ownDistance, float senderDistance,
                                const std::string& afterText, const std::string& frontText);

class Ballistic : public engine::Component {
 public:
  bool isScroll = true;
  BulletScreenItem* lastItem = nullptr;
  void SetLastItem(BulletScreenItem* item) { lastItem = item; }
  bool GetIsLast(const BulletScreenItem* item) const { return lastItem == item; }
};

class BulletScreenItem : public engine::Component {
 public:
  engine::ui::RectTransform* itemRect = nullptr;
  engine::ui::Image* bg = nullptr;
  engine::ui::Text* contentText = nullptr;
  engine::ui::Text* nameText = nullptr;
  engine::ui::Image* headImage = nullptr;
  engine::GameObject* selfBgOutline = nullptr;
  std::string defalutSp = "avatar_default";
  engine::Color selfBgColor{0.0f, 0.55f, 1.0f, 0.6f};
  engine::Color otherBgColor{0.0f, 0.0f, 0.0f, 0.45f};
  float spacing = 30;

  // What the row reads of the ride (set by the panel).
  struct Context {
    uint32_t ownUid = 0;
    MatchType mode = MatchType::None;
    float ownDistance = 0;
    std::string afterText, frontText;
    // Loads the avatar picture of an id into the image; false when it cannot.
    std::function<bool(const std::string& avatarId, engine::ui::Image*)> loadAvatar;
  };

  void Awake() override;
  // Fills the row and starts its movement; `callback` runs once the row has left the panel.
  void SetContent(const std::string& parentName, const BulletScreenInfo& info, float parentWidth,
                  const Context& ctx, float speed, std::function<void()> callback);
  void KillTween();
  // Advances the movement by `dt` seconds (the panel calls it every frame).
  void Step(float dt);
  bool Moving() const { return moving_ || waitFrames_ > 0; }
  // Seconds the current movement takes (0 before it starts).
  float MoveDuration() const { return duration_; }

 private:
  int waitFrames_ = 0;
  bool moving_ = false;
  float x0_ = 0, distance_ = 0, duration_ = 0, elapsed_ = 0, parentWidth_ = 0, speed_ = 8;
  std::function<void()> callback_;
};

class BulletScreenUI : public engine::Component {
 public:
  static inline BulletScreenUI* instance = nullptr;
  static constexpr int kPoolSize = 20;
  static constexpr float kLaneHeight = 56;

  std::vector<Ballistic*> parents;
  float production_timer = 0.5f;
  float productionDelaytimer = 0.1f;
  int poolSize = kPoolSize;
  std::vector<BulletScreenItem*> bulletScreenItemPool;
  std::vector<BulletScreenItem*> activeBulletScreenItems;
  float parentWith = 0;
  engine::Vector3 hidePosition{10000, 10000, 0};
  LanePicker picker;

  // What the panel reads of the ride and the rider.
  std::function<uint32_t()> ownUid;
  std::function<MatchType()> matchType;
  std::function<float()> ownDistance;
  std::function<bool()> inGuide;
  std::function<bool()> spectator;
  std::function<bool(const std::string&, engine::ui::Image*)> loadAvatar;
  // The manager whose queue is shown (default: the root's).
  BulletScreenManager* manager = nullptr;

  // A panel of `lanes` lanes and `width` pixels under `parent`.
  static BulletScreenUI* Create(engine::GameObject* parent, int lanes, float width);

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  // Removes every running comment at once (queued ones stay queued).
  void ClearBulletScreenChild();
  // Rows created so far (pooled, running or destroyed rows excluded).
  int LiveRows() const { return static_cast<int>(bulletScreenItemPool.size() + activeBulletScreenItems.size()); }

 private:
  BulletScreenManager* Manager() const;
  void StartRow(int lane, const BulletScreenInfo& info);
  void Finish(BulletScreenItem* item, Ballistic* lane);
  void Park(BulletScreenItem* item);
  std::vector<std::shared_ptr<engine::GameObject>> rows_;  // the rows' objects
};

}  // namespace quorin
