/*
 * Moves, colours and turns one rider's marker. A status message only records a new target; Update
 * eases towards it, turns latitude and longitude into a world position through the manager, and
 * dresses the marker last. The own rider takes its place from the route cursor instead. Update and
 * FixedUpdate do nothing until the manager pointer is set, so it has to be assigned right after
 * the component is made.
 */
#include "series/mapview/CompetitionBike.h"

#include <algorithm>
#include <cmath>

#include "engine/MainLoop.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "ride/realroute/CompRouteDataMan.h"
#include "series/mapview/CompetitionRouteManager.h"

namespace quorin {

using engine::Vector3;

namespace {

// Takes the colour as 0xRRGGBB with alpha apart: 0xC0FF35 gives 192/255, 255/255 and 53/255, about
// 0.75, 1 and 0.21.
engine::Color Hex(uint32_t rgb, float alpha = 1) {
  return {((rgb >> 16) & 255) / 255.0f, ((rgb >> 8) & 255) / 255.0f, (rgb & 255) / 255.0f, alpha};
}

// Makes a child object with one component on it. The returned pointer is used after the local
// handle is gone, so it relies on the parent keeping the child alive.
template <typename T>
T* Part(engine::GameObject* parent, const std::string& name, engine::GameObject** made = nullptr) {
  auto go = engine::GameObject::Create(name, parent);
  if (made) *made = go.get();
  return go->AddComponent<T>();
}

// The signed angle (degrees, about the vertical) that turns `from` onto `to` seen from above.
float SignedAngle(Vector3 from, Vector3 to) {
  from.y = 0;
  to.y = 0;
  from = from.Normalized();
  to = to.Normalized();
  // A normalized vector has length 1, or 0 if there was nothing to normalize. A vector pointing
  // straight up is zero once flattened, has no heading, and so gives 0.
  if (from.SqrMagnitude() < 0.5f || to.SqrMagnitude() < 0.5f) return 0;
  // Rounding can push the dot product just past 1, where acos returns NaN; the clamp prevents
  // that.
  float a = std::acos(std::clamp(Vector3::Dot(from, to), -1.0f, 1.0f)) * engine::kRad2Deg;
  return Vector3::Cross(from, to).y < 0 ? -a : a;
}

}  // namespace

void CompetitionBike::Awake() {
  engine::GameObject* root = gameObject();
  engine::GameObject* tag = nullptr;
  nameObjImage = Part<engine::ui::Image>(root, "NameObj", &tag);
  // Has to be set before the next parts, which are created under it.
  nameObj = tag;
  nameBg = Part<engine::ui::Image>(nameObj, "NameBg");
  nameText = Part<engine::ui::Text>(nameObj, "NameText");
  outlineAvatarImg = Part<engine::ui::Image>(nameObj, "OutlineAvatar");
  avatarImg = Part<engine::ui::Image>(nameObj, "Avatar");
  lineImage = Part<engine::ui::Image>(root, "Line");
  engine::GameObject* icon = nullptr;
  // The icon sits in a holder of its own so that the two rotations stay apart: Appearance lays the
  // own icon flat, Heading turns the holder.
  auto holder = engine::GameObject::Create("IconRoot", root);
  iconRoot = holder.get();
  comepeitionImage = Part<engine::ui::Image>(iconRoot, "Icon", &icon);
}

bool CompetitionBike::IsOwn() const {
  return manager && manager->hooks.ownId && userInfo.id == manager->hooks.ownId();
}

bool CompetitionBike::IsFocus() const { return manager && manager->FocusMarker() == this; }

void CompetitionBike::OnReceiveStatus(const proto::MiniPositionMessage& status) {
  // x and z are no coordinates here: x is the index of a route point and z the way to the next one
  // in ten-thousandths, so 2500 is a quarter.
  SetLocation(status.x(), status.z());
  lastRecvStatusStamp = manager ? manager->Now() : 0;
}

// Starts a new ease from the place last drawn. With the first message there is none yet, so the
// start stays kNone and Update shows the marker at its target at once; that target then becomes
// the start for the second message. If the route can't answer, the old target stays.
void CompetitionBike::SetLocation(uint32_t point, uint32_t ratio10000) {
  lastCompeitionLocation = lastKeypointOfOther;
  timeDetail = 0;
  // Capped so that a huge index can't turn negative in the signed field.
  curPosIndex = static_cast<int32_t>(std::min<uint32_t>(point, INT32_MAX));
  if (auto at = CompRouteDataMan::Instance().GetOtherLocation(point, ratio10000)) compeitionLocation = *at;
  if (lastKeypointOfOther.first == kNone) lastKeypointOfOther = compeitionLocation;
}

void CompetitionBike::SetUserInfo(const sync_messages::UserInfo& user) {
  userInfo = user;
  if (nameText) nameText->text = user.nickname;
}

void CompetitionBike::SetPositon(float x, float y, float z) { transform().SetLocalPosition({x, y, z}); }

void CompetitionBike::DestroySelf() { engine::GameObject::Destroy(gameObject()); }

// t is not limited here: from 10 to 20 with t = 1.1 gives 21.
CompetitionBike::Location CompetitionBike::LerpLocation(Location from, Location to, float t) {
  return {from.first + (to.first - from.first) * t, from.second + (to.second - from.second) * t};
}

void CompetitionBike::SetCompeitionNameTag() {
  if (manager && manager->InCompetition()) transform().SetLocalScale({3, 3, 3});
}

void CompetitionBike::Update() {
  if (!manager) return;
  const float dt = static_cast<float>(engine::MainLoop::Get().DeltaTime());
  const bool own = IsOwn();
  // 1. Where the marker is now.
  Location at{kNone, kNone};
  auto& route = CompRouteDataMan::Instance();
  if (own) {
    if (route.CheckData() && !route.lats.empty()) at = route.GetLocation();
  } else if (lastCompeitionLocation.first != kNone) {
    // At 0.8 a second the target is reached after 1.25 s. The marker may run on a tenth past it
    // while the next message is awaited, then it stops.
    timeDetail = std::clamp(timeDetail + suibian * dt, 0.0f, 1.1f);
    at = LerpLocation(lastCompeitionLocation, compeitionLocation, timeDetail);
    // Remembers what is drawn, so the next message eases from here without a jump.
    lastKeypointOfOther = at;
  } else {
    at = compeitionLocation;
  }
  // 2. The followed rider keeps the map centred.
  if (IsFocus() && at.first != kNone) manager->UpdateMap(at.first, at.second);
  // 3. Placed on the ground, 3.7 up; the own marker's height is smoothed.
  if (at.first != kNone) {
    Vector3 p = manager->GetWorldPosition(true, at.first, at.second) + Vector3{0, 3.7f, 0};
    if (own) {
      // Closes 0.3 of the height gap per second: a gap of 5 shrinks by 0.03 in a 0.02 s frame. A
      // change of more than 10, or the first placing, is taken over at once.
      if (isInitLastPos && std::abs(p.y - lastPPPos.y) <= 10) p.y = lastPPPos.y + (p.y - lastPPPos.y) * lerpHeightRatio * dt;
      isInitLastPos = true;
      lastPPPos = p;
    }
    SetPositon(p.x, p.y, p.z);
  }
  // 4. Only a competition dresses the marker.
  if (!manager->InCompetition()) return;
  Appearance();
  Heading();
}

void CompetitionBike::Appearance() {
  const bool own = IsOwn();
  if (own) {
    comepeitionImage->transform().SetLocalRotation(engine::Quaternion::Euler(90, 0, 0));
    comepeitionImage->sprite = selfIcon;
    iconSize = {selfIconSize, selfIconSize};
    nameObj->SetActive(true);
    lineImage->gameObject()->SetActive(true);
    lineImage->color = engine::Color::White();
    nameBg->color = Hex(0x000000, 0.8f);
    nameText->color = Hex(0xC0FF35);
    outlineAvatarImg->color = nameText->color;
  } else {
    comepeitionImage->sprite = otherIcon;
    iconSize = {1.2f, 1.2f};
    comepeitionImage->gameObject()->SetActive(true);
    lineImage->color = Hex(0xFFDB14);
    if (IsFocus()) {
      nameObj->SetActive(true);
      lineImage->gameObject()->SetActive(true);
      nameText->color = Hex(0x491600);
      // For a followed rider other than the own one, the map's Draw takes the tag's background
      // from this image, not from nameBg.
      nameObjImage->color = Hex(0xFFDB14, 0.8f);
      outlineAvatarImg->color = nameText->color;
    } else {
      const bool show = manager->seeNameStatus != SeeNameStatus::No;
      nameObj->SetActive(show);
      lineImage->gameObject()->SetActive(show);
      nameBg->color = Hex(0x000000, 0.6f);
      outlineAvatarImg->color = Hex(0x5E5E5E);
      nameText->color = Hex(0xD8D8D8);
    }
  }
  comepeitionImage->color = own ? Hex(0xC0FF35) : Hex(0xFFDB14);
  // The tag faces the camera.
  if (manager->maincamera) nameObj->transform().SetLocalRotation(manager->maincamera->transform().Rotation());
  avatarImg->sprite = userInfo.avatar;
}

void CompetitionBike::Heading() {
  const auto& route = CompRouteDataMan::Instance();
  const size_t n = std::min(route.lats.size(), route.lngs.size());
  // A heading needs a following point, so at the last one the icon keeps the turn it has.
  if (curPosIndex < 0 || static_cast<size_t>(curPosIndex) + 1 >= n) return;
  const Vector3 a = manager->GetWorldPosition(false, route.lats[curPosIndex], route.lngs[curPosIndex]);
  const Vector3 b = manager->GetWorldPosition(false, route.lats[curPosIndex + 1], route.lngs[curPosIndex + 1]);
  // This direction already contains the holder's turn, so the angle is only what is left to turn.
  // With the holder at 30 degrees and the route at 50 it is 20, which is why it is multiplied onto
  // the present rotation below.
  const Vector3 up = comepeitionImage->transform().Rotation() * Vector3::Up();
  angle = SignedAngle(up, b - a);
  timer -= static_cast<float>(engine::MainLoop::Get().DeltaTime());
  // The angle is refreshed each frame, but the icon turns only once per detaTime, half a second by
  // default.
  if (timer > 0) return;
  timer = detaTime;
  iconRoot->transform().SetLocalRotation(engine::Quaternion::Euler(0, angle, 0) * iconRoot->transform().localRotation());
}

void CompetitionBike::FixedUpdate() {
  if (!manager || IsOwn()) return;
  // RemoveBike destroys this marker's object, so nothing may touch the marker after this call.
  if (manager->bikeLocalTimestamp - lastRecvStatusStamp > destroyTimeLimit) manager->RemoveBike(userInfo.id);
}

}  // namespace quorin
