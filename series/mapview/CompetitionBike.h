// One rider's marker on the real-route map: its place from the route profile (the own rider's
// from the profile cursor, another's eased from the point index and ratio it publishes), its
// name tag and icon coloured by role, its heading along the route, and its removal after ten
// seconds without status.
//
//   CompetitionBike* bike = manager->MakeNewPlayer(entry, user);
//   bike->OnReceiveStatus(entry);         // a new place to move to
//
// Main thread only.
#pragma once

#include <cstdint>
#include <utility>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "net/proto/Positions.pb.h"
#include "shell/UserInfo.h"

namespace quorin {
namespace engine::ui {
class Image;
class Text;
}  // namespace engine::ui

class CompetitionRouteManager;

class CompetitionBike final : public engine::Component {
 public:
  using Location = std::pair<double, double>;  // latitude, longitude; -200 means none
  static constexpr double kNone = -200;

  // Builds the marker's parts (tag, stem, icon, avatar) under its object.
  void Awake() override;
  void Update() override;
  void FixedUpdate() override;

  void OnReceiveStatus(const proto::MiniPositionMessage& status);
  void SetLocation(uint32_t point, uint32_t ratio10000);
  void SetUserInfo(const sync_messages::UserInfo& user);
  void SetPositon(float x, float y, float z);
  void DestroySelf();
  static Location LerpLocation(Location from, Location to, float t);
  // In a Competition ride scales the marker to 3 in all axes.
  void SetCompeitionNameTag();
  bool IsOwn() const;
  bool IsFocus() const;

  CompetitionRouteManager* manager = nullptr;
  engine::GameObject *nameObj = nullptr, *iconRoot = nullptr;
  engine::ui::Image *nameBg = nullptr, *avatarImg = nullptr, *outlineAvatarImg = nullptr, *lineImage = nullptr,
                    *comepeitionImage = nullptr, *nameObjImage = nullptr;
  engine::ui::Text* nameText = nullptr;
  std::string selfIcon = "Competition/selfIcon", otherIcon = "Competition/otherIcon";
  engine::Vector2 iconSize{1.2f, 1.2f};
  sync_messages::UserInfo userInfo;
  float selfIconSize = 2.5f;
  float timer = 0.5f, detaTime = 0.5f;
  float angle = 0;
  float lerpHeightRatio = 0.3f;
  engine::Vector3 lastPPPos;
  bool isInitLastPos = false;
  float suibian = 0.8f;
  int32_t destroyTimeLimit = 10000;
  Location compeitionLocation{kNone, kNone}, lastCompeitionLocation{kNone, kNone}, lastKeypointOfOther{kNone, kNone};
  int64_t lastRecvStatusStamp = 0;
  float timeDetail = 0;
  int32_t curPosIndex = 0;

 private:
  void Appearance();
  void Heading();
};

}  // namespace quorin
