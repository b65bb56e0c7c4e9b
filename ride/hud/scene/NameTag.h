// Rider name tags: a tag floats 2.1 m above each bike (2 m in the side view) facing the camera;
// in group workouts, for spectators and with simplified bikes it shows only between 2.7 m and
// 15 m from the camera and hides beyond 20 m or nearer than 2.7 m (15-20 m keeps the state), and
// the rule is evaluated again only after the distance changed by a tenth.
//
//   NameTag* tag = NameTag::Create(bike);
//   NameTag::rules = {.camera = mainCamera, .distanceRule = true};   // once a frame
//   // each frame the loop's LateUpdate runs the distance rule and takes the placement
//   const engine::Transform& at = tag->Placed();                    // where it stands now
//
// The frame's placement takes the figures it needs (the bike's world pose and scale, the camera's
// turn) and works the tag's local place out of them only when `Placed` asks: nothing drawn reads
// a tag's place (the world view draws tags from the frame's riders), so a crowd's tags cost no
// rotations in a frame nobody looks. Whatever reads a tag's place or turn reads it through
// `Placed`, which gives the very figures the frame's placement would have set.
//
// Main thread only.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

#include "engine/GameObject.h"
#include "engine/render/Camera.h"

namespace quorin {

class MBike;

class NameTag : public engine::Component {
 public:
  // What every tag reads in one frame (filled once a frame by the ride's riders component).
  struct Rules {
    const engine::render::Camera* camera = nullptr;  // the ride's main camera
    bool showNameTags = true;   // the rider's setting
    bool distanceRule = false;  // spectator, group workout or simplified bikes
    bool observer = false;      // spectator mode
    // The camera's pose below is this frame's (set by `Capture`).
    bool captured = false;
    int viewIdx = 0;            // the view switcher's last view
    uint32_t ownUserId = 0;
    // The camera's pose this frame (filled by `Capture`; every tag reads it instead of walking
    // the camera's parents).
    engine::Vector3 cameraPosition{};
    engine::Quaternion cameraRotation{};
    // Takes the camera's pose of this frame.
    void Capture();
    // True for the frame's usual rules: tags shown, no distance rule, no spectator, the camera's
    // pose captured (the four flags side by side, read as one word).
    bool Usual() const;
  };
  static Rules rules;
  // In music races: whether a rider is on the first team (none: the second).
  static std::function<bool(uint32_t id)> isBlueTeam;
  // Loads a rider's avatar into the tag's picture name (none: the picture stays empty).
  static std::function<void(const std::string& avatar, std::string* sprite)> loadAvatar;

  float height = 2;
  // What the tag shows (the world view draws it; the tag takes no taps of the screen).
  engine::Color bg{0, 0, 0, 0.6f};
  std::string nameText;
  std::string avatarImg;
  MBike* selfBike = nullptr;
  engine::GameObject* anchor = nullptr;
  std::array<std::string, 2> teamColors{"#004891", "#750019"};
  double relativeThreshold = 0.1;
  float lastDistance = 0, dis = 0;
  const engine::render::Camera* targetCamera = nullptr;

  // A tag object under the bike, set up with the bike's nickname, team colour and avatar.
  static NameTag* Create(MBike* bike, bool musicMatch = false);

  void SetNickName(const std::string& nickname, uint32_t id);
  void SetBg(uint32_t id, bool musicMatch);
  void SetAvatar();
  void SetShowStatus(bool show, bool zeroSpeed);
  void SetTargetCamera(const engine::render::Camera* camera) { targetCamera = camera; }
  // True when the tag is hidden this frame.
  bool UpdateLodStatus();
  // The anchor's state after the distance rule: 1 shown, 0 hidden, -1 unchanged.
  static int DistanceRule(float d);

  // The frame's distance rule, and its placement taken to be worked out when asked.
  void LateUpdate() override;
  // The frame's placement and distance rule, worked out at once.
  void Place();
  // The tag's transform with the last frame's placement worked in (the figures `Place` would
  // have set then, to the bit).
  const engine::Transform& Placed();
  // Tags gone so far (their objects destroyed or the component taken off): the bikes that wore
  // them need dressing again.
  static inline uint64_t departures = 0;
  void OnDestroy() override { ++departures; }

 private:
  bool anchorShown_ = true;
  void ShowAnchor(bool show);
  // The distance rule and the checks before the placement: false when the tag is not placed
  // (inline, in the frame code that uses it).
  inline bool Placing();
  // What the frame's placement of a tag under its bike reads, taken at the frame.
  struct Pending {
    engine::Vector3 at, scale;   // the bike's world position and scale
    engine::Quaternion turn;     // the bike's world rotation
    engine::Quaternion facing;   // the camera's world rotation (when `faces`)
    float height = 0;
    bool faces = false;
  };
  Pending pending_;
  // The frame's distance rule and placement for any rules and place of the tag (out of line).
  [[gnu::noinline]] void LateUpdateAnyRule();
  bool placePending_ = false;
  // Whether the placement turns the tag to a camera, and to which figures: the frame's captured
  // pose of the ride's camera, or its own camera's.
  enum class Facing : uint8_t { None, Captured, Camera };
  Facing FacingNow() const;
  // Takes the figures of the placement under the bike (its object), turned as `facing` says.
  inline void Take(Pending& p, const engine::GameObject& bikeObject, Facing facing) const;
  // Sets the local place and turn of a placement taken.
  void Apply(const Pending& p);
  // The placement of a tag not under its bike, through the world setters.
  void PlaceByWorld();
};

inline bool NameTag::Rules::Usual() const {
  static_assert(offsetof(Rules, distanceRule) == offsetof(Rules, showNameTags) + 1 &&
                offsetof(Rules, observer) == offsetof(Rules, showNameTags) + 2 &&
                offsetof(Rules, captured) == offsetof(Rules, showNameTags) + 3 && sizeof(bool) == 1);
  // A bool holds 0 or 1: the word of the four flags is that of {shown, no rule, no spectator,
  // captured} exactly when each one is.
  constexpr uint32_t kUsual = std::bit_cast<uint32_t>(std::array<uint8_t, 4>{1, 0, 0, 1});
  uint32_t flags;
  std::memcpy(&flags, reinterpret_cast<const unsigned char*>(this) + offsetof(Rules, showNameTags), sizeof flags);
  return flags == kUsual;
}

}  // namespace quorin
