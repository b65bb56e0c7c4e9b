#include "ride/hud/scene/NameTag.h"
#include "shell/RiderName.h"

#include <cmath>

#include "ride/bike/MBike.h"

namespace quorin {

using engine::GameObject;
using engine::Vector3;

namespace {
// "#RRGGBB" as a colour; false for any other text.
bool ParseHex(const std::string& text, engine::Color& out) {
  if (text.size() != 7 || text[0] != '#') return false;
  unsigned v = 0;
  for (size_t i = 1; i < 7; ++i) {
    char ch = text[i];
    int d = ch >= '0' && ch <= '9' ? ch - '0' : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10 : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10 : -1;
    if (d < 0) return false;
    v = v * 16 + static_cast<unsigned>(d);
  }
  out = {((v >> 16) & 0xFF) / 255.0f, ((v >> 8) & 0xFF) / 255.0f, (v & 0xFF) / 255.0f, 1};
  return true;
}
}  // namespace

NameTag::Rules NameTag::rules;

void NameTag::Rules::Capture() {
  captured = camera && camera->gameObject();
  if (!captured) return;
  camera->gameObject()->transform().Pose(cameraPosition, cameraRotation);
}
std::function<bool(uint32_t)> NameTag::isBlueTeam;
std::function<void(const std::string&, std::string*)> NameTag::loadAvatar;

NameTag* NameTag::Create(MBike* bike, bool musicMatch) {
  auto go = GameObject::Create("NameTag", bike->gameObject());
  auto* tag = go->AddComponent<NameTag>();
  auto anchor = GameObject::Create("Anchor", go.get());
  tag->anchor = anchor.get();
  tag->selfBike = bike;
  tag->targetCamera = rules.camera;
  tag->SetNickName(bike->userInfo.nickname, bike->bikeID);
  tag->SetBg(bike->bikeID, musicMatch);
  tag->SetShowStatus(true, false);
  tag->SetAvatar();
  return tag;
}

void NameTag::SetNickName(const std::string& nickname, uint32_t id) { nameText = ShownRiderName(id, nickname); }

void NameTag::SetBg(uint32_t id, bool musicMatch) {
  if (!musicMatch) return;
  bool blue = isBlueTeam && isBlueTeam(id);
  engine::Color c;
  if (ParseHex(teamColors[blue ? 0 : 1], c)) {
    c.a = 0.6f;
    bg = c;
  }
}

void NameTag::SetAvatar() {
  if (!selfBike) return;
  avatarImg.clear();
  if (loadAvatar) loadAvatar(selfBike->userInfo.avatar, &avatarImg);
}

void NameTag::SetShowStatus(bool show, bool) {
  if (gameObject()->activeSelf() != show) gameObject()->SetActive(show);
}

void NameTag::ShowAnchor(bool show) {
  if (anchorShown_ == show && anchor->activeSelf() == show) return;
  anchorShown_ = show;
  anchor->SetActive(show);
}

int NameTag::DistanceRule(float d) {
  if (d > 20 || d < 2.7f) return 0;
  if (d < 15) return 1;
  return -1;
}

bool NameTag::UpdateLodStatus() {
  if (!rules.showNameTags) {
    lastDistance = 0;
    ShowAnchor(false);
    return true;
  }
  if (!rules.distanceRule) return false;
  const engine::render::Camera* cam = rules.camera;
  if (!cam || !cam->gameObject()) return !anchorShown_;
  Vector3 eye = rules.captured ? rules.cameraPosition : cam->gameObject()->transform().Position();
  float d = Vector3::Distance(eye, selfBike->transform().Position());
  dis = d;
  if (lastDistance == 0 || std::fabs((lastDistance - d) / lastDistance) >= relativeThreshold) {
    int state = DistanceRule(d);
    if (state >= 0) ShowAnchor(state == 1);
    lastDistance = d;
  }
  return !anchorShown_;
}

[[gnu::always_inline]] inline bool NameTag::Placing() {
  if (!selfBike) return false;
  if (rules.observer && selfBike->userInfo.id == rules.ownUserId && rules.ownUserId != 0) {
    ShowAnchor(false);
    return false;
  }
  // With the tags shown and no distance rule the rule leaves every tag as it is (the frame's
  // usual case, looked at here without the call).
  if ((!rules.showNameTags || rules.distanceRule) && UpdateLodStatus()) return false;
  height = rules.viewIdx == 1 ? 2.0f : 2.1f;
  return true;
}

NameTag::Facing NameTag::FacingNow() const {
  if (!targetCamera) return Facing::None;
  if (targetCamera == rules.camera && rules.captured) return Facing::Captured;
  return targetCamera->gameObject() ? Facing::Camera : Facing::None;
}

[[gnu::always_inline]] inline void NameTag::Take(Pending& p, const engine::GameObject& bikeObject, Facing facing) const {
  // The bike's world scale is its own times each parent's, nearest first, kept by its transform
  // with its world pose (the products a walk up the parents would take, to the bit).
  const engine::Transform& bike = bikeObject.transform();
  bike.Pose(p.at, p.turn);
  p.scale = bike.WorldScale();
  p.height = height;
  p.faces = facing != Facing::None;
  if (facing == Facing::Captured) p.facing = rules.cameraRotation;
  else if (facing == Facing::Camera) p.facing = targetCamera->gameObject()->transform().Rotation();
}

void NameTag::Apply(const Pending& p) {
  // The tag hangs under the bike: the bike's world rotation and position, walked once, serve
  // both for the point above the bike and for turning it into the tag's local place and
  // rotation (the same operations as the world setters, which would walk the chain again).
  const engine::Quaternion& r = p.turn;
  const Vector3& at = p.at;
  Vector3 up = r * Vector3::Up();
  const Vector3 world = at + up * p.height;
  const engine::Quaternion inv{-r.x, -r.y, -r.z, r.w};
  const Vector3& s = p.scale;
  Vector3 d = inv * (world - at);
  transform().SetLocalPosition({s.x != 0 ? d.x / s.x : 0, s.y != 0 ? d.y / s.y : 0, s.z != 0 ? d.z / s.z : 0});
  if (p.faces) transform().SetLocalRotation(inv * p.facing);
}

void NameTag::PlaceByWorld() {
  const engine::Transform& model = selfBike->transform();
  Vector3 up = model.Rotation() * Vector3::Up();
  transform().SetPosition(model.Position() + up * height);
  if (targetCamera && targetCamera == rules.camera && rules.captured) transform().SetRotation(rules.cameraRotation);
  else if (targetCamera && targetCamera->gameObject()) transform().SetRotation(targetCamera->gameObject()->transform().Rotation());
}

void NameTag::Place() {
  if (!Placing()) return;  // the last placement stands
  Placed();  // a placement that sets no turn keeps the last one's
  if (gameObject()->parent() != selfBike->gameObject()) {
    PlaceByWorld();
    return;
  }
  Pending p;
  Take(p, *selfBike->gameObject(), FacingNow());
  Apply(p);
}

void NameTag::LateUpdate() {
  // The frame's usual tag (shown without a distance rule, outside a spectator's view, hung under
  // its bike and turned to the frame's captured camera) takes its placement here; any other goes
  // the whole way, as does one of these whose checks fail, with nothing done yet.
  if (const MBike* bike = selfBike; bike && rules.Usual() && targetCamera == rules.camera) [[likely]] {
    const engine::GameObject* bikeObject = bike->gameObject();
    if (gameObject()->parent() == bikeObject) [[likely]] {
      height = rules.viewIdx == 1 ? 2.0f : 2.1f;
      Take(pending_, *bikeObject, Facing::Captured);
      placePending_ = true;
      return;
    }
  }
  LateUpdateAnyRule();
}

void NameTag::LateUpdateAnyRule() {
  if (!Placing()) return;  // the last placement stands
  // Under its bike the tag's local place follows from figures taken now (a newer placement
  // replaces one never asked for, but one that sets no turn keeps the last one's); elsewhere the
  // world setters place it against its parent as it stands now, so it is placed at once.
  const engine::GameObject* bikeObject = selfBike->gameObject();
  if (gameObject()->parent() != bikeObject) {
    Placed();
    PlaceByWorld();
    return;
  }
  // Whether it faces a camera is the same before and after the last placement is worked in
  // (the camera and the rules are what it reads, not the tag's place).
  const Facing facing = FacingNow();
  if (facing == Facing::None) Placed();
  Take(pending_, *bikeObject, facing);
  placePending_ = true;
}

const engine::Transform& NameTag::Placed() {
  if (placePending_) {
    placePending_ = false;
    Apply(pending_);
  }
  return transform();
}

}  // namespace quorin
