/*
 * Builds the looks of a seat or watcher row once, hidden, and from then on only switches which one
 * is active and rewrites its text and picture. BuildLooks has to run before CloseAll or a Show
 * method, because those use the pointers it stores without a check. The online rows draw in two
 * steps: SetContent acts on what is known at once and asks RoomManager for the member's record,
 * and the callback then fills in name and avatar id and calls UpdateUI. In between, the callback
 * compares the uid it asked for with the one the row has since recorded.
 */
#include "rooms/RoomSeatRows.h"
#include "shell/RiderName.h"

#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "foundation/UtilColor.h"
#include "foundation/UtilText.h"
#include "net/pictures/AvatarDownload.h"
#include "shell/GameController.h"
#include "engine/text/Texts.h"
#include "shell/I18N.h"

namespace quorin {

namespace {

// A seat's plate: an empty seat still reads as a place to sit.
constexpr engine::Color kSeatPlate{38 / 255.f, 42 / 255.f, 53 / 255.f, 1};
constexpr engine::Color kMuted{0.6f, 0.63f, 0.68f, 1};

// Splits the packed 0xRRGGBB value into channels from 0 to 1: 0xFF8000 would give 1, 128/255 and
// 0.
engine::Color Accent() {
  return {((Util::kAccentRgb >> 16) & 0xFF) / 255.f, ((Util::kAccentRgb >> 8) & 0xFF) / 255.f,
          (Util::kAccentRgb & 0xFF) / 255.f, 1};
}

// One look: the avatar over the name (a seat) or beside it (a watcher).
struct Look {
  engine::GameObject* go;
  engine::ui::Text* name;
  engine::ui::Image* avatar;
};

// Makes one look as a child of the row and hides it before returning, so a caller has to activate
// it. Positions are taken from the row's centre.
Look MakeLook(engine::GameObject* row, const char* name, engine::Vector2 size, engine::Vector2 avatarAt,
              engine::Vector2 avatarSize, engine::Vector2 nameAt, engine::Vector2 nameSize, bool self) {
  Look l;
  l.go = DialogKit::MakeRect(row, name, {0, 0}, size);
  // The rider's own place is edged in the accent colour.
  if (self) {
    DialogKit::MakeImage(l.go, "edge", {0, 0}, size, Accent());
    // Drawn after the edge and 6 smaller each way, so a rim of 3 stays visible on every side: 124
    // x 164 over 130 x 170 for a seat.
    DialogKit::MakeImage(l.go, "plate", {0, 0}, {size.x - 6, size.y - 6}, kSeatPlate);
  }
  // Compared through std::string, since == on two char pointers would compare addresses and not
  // the letters.
  l.avatar = DialogKit::MakeImage(l.go, std::string(name) == "selfGO" ? "selfAvatar" : "otherAvatar", avatarAt, avatarSize);
  l.avatar->sprite = "Avatar/Default";  // until the member's own picture is here
  l.name = DialogKit::MakeText(l.go, std::string(name) == "selfGO" ? "selfName" : "otherName", nameAt, nameSize, "", 16);
  l.name->wrap = false;
  if (self) l.name->color = Accent();
  l.go->SetActive(false);
  return l;
}

// Gives 0 while there is no game controller, the same value a row holds before it has a member.
uint32_t SelfUid() { return GameController::manager ? static_cast<uint32_t>(GameController::manager->userInfo.id) : 0; }

}  // namespace

// --- looks ----------------------------------------------------------------------------------------

void RoomSeatLooks::BuildLooks() {
  engine::GameObject* go = gameObject();
  const engine::Vector2 size = roomrows::kSeatSize;
  // Heights from the centre: the avatar spans -22 to 54, the name -58 to -30 and the not-ready
  // strip -83 to -61, so none of them overlap inside the plate's half height of 85.
  Look self = MakeLook(go, "selfGO", size, {0, 16}, {76, 76}, {0, -44}, {124, 28}, true);
  Look other = MakeLook(go, "otherGO", size, {0, 16}, {76, 76}, {0, -44}, {124, 28}, false);
  selfGO = self.go, selfName = self.name, selfAvatar = self.avatar;
  otherGO = other.go, otherName = other.name, otherAvatar = other.avatar;
  // A free seat shows a plus over its number; one the room does not open, a lock on a dimmer plate.
  nobodyGO = DialogKit::MakeRect(go, "nobodyGO", {0, 0}, size);
  DialogKit::MakeImage(nobodyGO, "free", {0, 10}, {56, 56})->sprite = "Seat/Free";
  disableGO = DialogKit::MakeRect(go, "disableGO", {0, 0}, size);
  DialogKit::MakeImage(disableGO, "shade", {0, 0}, size, {0.07f, 0.08f, 0.1f, 0.6f});
  DialogKit::MakeImage(disableGO, "locked", {0, 0}, {44, 44})->sprite = "Seat/Locked";
  houseownerGO = DialogKit::MakeRect(go, "houseownerGO", {46, 66}, {30, 30});
  DialogKit::MakeImage(houseownerGO, "crown", {0, 0}, {30, 30})->sprite = "Icon/Crown";
  participatingGO = DialogKit::MakeRect(go, "participatingGO", {0, -72}, {124, 22});
  DialogKit::MakeImage(participatingGO, "plate", {0, 0}, {124, 22}, {0.95f, 0.76f, 0.19f, 1});
  DialogKit::MakeText(participatingGO, "Text", {0, 0}, {124, 22}, Tr("Not ready"), 14)->color = {0.1f, 0.1f, 0.12f, 1};
  // The number belongs to the seat itself and not to a look, so CloseAll leaves it standing and
  // ShowDisabled has to blank it.
  number = DialogKit::MakeText(go, "number", {-46, 66}, {34, 28}, "", 16);
  number->color = kMuted;
  // Has to come last: CloseAll dereferences all six objects made above.
  CloseAll();
}

void RoomSeatLooks::CloseAll() {
  for (auto* go : {selfGO, otherGO, houseownerGO, nobodyGO, participatingGO, disableGO}) go->SetActive(false);
}

void RoomSeatLooks::ShowMember(bool self, const std::string& name, const std::string& aid, bool ready, bool owner,
                               int nameWidth) {
  // The row may have shown the other look, a free seat or a lock before, so everything is hidden
  // first and the badges are then set afresh.
  CloseAll();
  (self ? selfGO : otherGO)->SetActive(true);
  engine::ui::Text* label = self ? selfName : otherName;
  // Only the rider's own name passes through ShownRiderName; other members' names are cut as they
  // came.
  label->SetText(Util::GetLimitNumString(label, self ? ShownRiderName(SelfUid(), name) : name, nameWidth));
  avatar = aid;
  AvatarDownload::SetAvatarImage(ImageTarget::Of(self ? selfAvatar : otherAvatar), aid, {}, true);
  participatingGO->SetActive(!ready);
  houseownerGO->SetActive(owner);
}

void RoomSeatLooks::ShowEmpty(int index) {
  // Seats count from 0 in code and from 1 on screen: index 0 reads "1".
  number->SetText(std::to_string(index + 1));
  CloseAll();
  nobodyGO->SetActive(true);
}

void RoomSeatLooks::ShowDisabled() {
  number->SetText("");
  CloseAll();
  disableGO->SetActive(true);
}

// Needs no CloseAll at the end, as MakeLook already hides both looks. The avatar spans -160 to
// -116 and the name -89 to 161, within the row's half width of 170.
void RoomWatcherLooks::BuildLooks() {
  engine::GameObject* go = gameObject();
  const engine::Vector2 size = roomrows::kWatcherSize;
  // The name a little way after the avatar, not against it.
  Look self = MakeLook(go, "selfGO", size, {-138, 0}, {44, 44}, {36, 0}, {250, 40}, true);
  Look other = MakeLook(go, "otherGO", size, {-138, 0}, {44, 44}, {36, 0}, {250, 40}, false);
  selfGO = self.go, selfName = self.name, selfAvatar = self.avatar;
  otherGO = other.go, otherName = other.name, otherAvatar = other.avatar;
  for (auto* t : {selfName, otherName}) t->alignment = engine::ui::TextAnchor::MiddleLeft;
}

void RoomWatcherLooks::CloseAll() {
  selfGO->SetActive(false);
  otherGO->SetActive(false);
}

void RoomWatcherLooks::ShowMember(bool self, const std::string& name, const std::string& aid, int nameWidth) {
  CloseAll();
  (self ? selfGO : otherGO)->SetActive(true);
  engine::ui::Text* label = self ? selfName : otherName;
  label->SetText(Util::GetLimitNumString(label, self ? ShownRiderName(SelfUid(), name) : name, nameWidth));
  AvatarDownload::SetAvatarImage(ImageTarget::Of(self ? selfAvatar : otherAvatar), aid, {}, true);
}

namespace roomrows {

// The 3.5 centres eight columns around x = 0. With a step of 142 across and 200 down, index 0
// stands at (-497, 0), index 7 at (497, 0) and index 9 at (-355, -200).
engine::Vector2 SeatPlace(size_t index) {
  const float column = static_cast<float>(index % 8), row = static_cast<float>(index / 8);
  return {(column - 3.5f) * (kSeatSize.x + 12), -row * (kSeatSize.y + 30)};
}

// Rows step down by 62, so index 2 stands at y = -124.
engine::Vector2 WatcherPlace(size_t index) { return {0, -static_cast<float>(index) * (kWatcherSize.y + 6)}; }

WatchersColumn MakeWatchersColumn(engine::GameObject* view, engine::Vector2 top) {
  auto left = [](engine::GameObject* parent, const char* name, engine::Vector2 at, engine::Vector2 size,
                 const std::string& text, int fontSize) {
    auto* t = DialogKit::MakeText(parent, name, at, size, text, fontSize);
    t->alignment = engine::ui::TextAnchor::MiddleLeft;
    t->wrap = false;
    return t;
  };
  WatchersColumn c{};
  const float x = top.x - kWatcherSize.x / 2;  // the column's left edge
  // A position is a box's centre, so half the width is added to start at the left edge: 75 for a
  // box of 150. The number then spans x + 160 to x + 220 and the eye begins at x + 234.
  c.watchingTitle = left(view, "watchingTitle", {x + 75, top.y}, {150, 40}, Tr("Watching"), 24);
  c.watchingNum = left(view, "watchingNum", {x + 190, top.y}, {60, 40}, "0", 24);
  auto* eye = DialogKit::MakeImage(view, "eyeImage", {x + 250, top.y}, {32, 32});
  eye->sprite = "Room/WatchClosed";
  c.eyeImage = eye->gameObject();
  // The list and the no-watchers mark share this place, 70 under the heading.
  const engine::Vector2 first{top.x, top.y - 70};
  c.watchingItemParent = DialogKit::MakeRect(view, "watchingItemParent", first, kWatcherSize);
  c.noWatchPeople = DialogKit::MakeRect(view, "noWatchPeople", first, kWatcherSize);
  left(c.noWatchPeople, "Text", {0, 0}, {kWatcherSize.x, 40}, Tr("Nobody is watching"), 20)->color = kMuted;
  return c;
}

engine::GameObject* MakeSeatPlate(engine::GameObject* parent, size_t index) {
  return DialogKit::MakeImage(parent, "seat" + std::to_string(index + 1), SeatPlace(index), kSeatSize, kSeatPlate)
      ->gameObject();
}

// These names count from 0, the seats' from 1.
engine::GameObject* MakeWatcherRow(engine::GameObject* parent, size_t index) {
  return DialogKit::MakeImage(parent, "watcher" + std::to_string(index), WatcherPlace(index), kWatcherSize, kSeatPlate)
      ->gameObject();
}

}  // namespace roomrows

// --- the online room's rows -------------------------------------------------------------------------

void RoomParticipantItem::SetContent(const RoomPlayerInfo& info, int index) {
  // This part runs on every call, ahead of the uid test, because a member's ready state can change
  // while the uid stays the same.
  if (info.memberType == RoomMemberType::Disable) {
    ShowDisabled();
  } else if (info.memberType == RoomMemberType::WaitBlank) {
    ShowEmpty(index);
  } else {
    number->SetText(std::to_string(index + 1));
    participatingGO->SetActive(!info.isReady);
  }
  // The same member keeps name, avatar and owner badge as drawn.
  if (info.uid == _item.uid) return;
  // Stored before the request, since the callback compares against it. Blank and closed seats are
  // stored too, so the next member is compared with them and not with the one who left.
  _item = info;
  if (info.memberType == RoomMemberType::WaitBlank || info.memberType == RoomMemberType::Disable) return;
  RoomManager* rooms = RoomManager::Instance();
  if (!rooms) return;
  auto handle = gameObject()->Handle();
  const uint32_t uid = info.uid;
  rooms->GetUserInfo(uid, [this, handle, uid] {
    RoomManager* r = RoomManager::Instance();
    // The handle is tested first: KeepRows may have destroyed the row while the answer was on its
    // way, and _item lives in the row.
    if (handle.expired() || !r || _item.uid != uid) return;
    if (auto it = r->memberInfos.find(uid); it != r->memberInfos.end()) {
      _item.aid = it->second.aid;
      _item.memberName = it->second.memberName;
    }
    UpdateUI();
  });
}

void RoomParticipantItem::UpdateUI() {
  // Without a manager the member is still drawn, only without the owner badge.
  RoomManager* rooms = RoomManager::Instance();
  ShowMember(_item.uid == SelfUid(), _item.memberName, _item.aid, _item.isReady,
             rooms && rooms->houseownerID == static_cast<int64_t>(_item.uid), nameLength);
}

void RoomWatchingItem::SetContent(const RoomPlayerInfo& info) {
  if (memberInfo.uid == info.uid) return;
  RoomManager* rooms = RoomManager::Instance();
  if (!rooms) return;
  auto handle = gameObject()->Handle();
  const uint32_t uid = info.uid;
  // memberInfo changes only when the answer arrives, so the uid being waited for is kept apart
  // from it.
  asked_ = uid;
  rooms->GetUserInfo(uid, [this, handle, uid] {
    RoomManager* r = RoomManager::Instance();
    // A row given to another watcher meanwhile keeps that one.
    if (handle.expired() || !r || asked_ != uid) return;
    if (auto it = r->memberInfos.find(uid); it != r->memberInfos.end()) memberInfo = it->second;
    memberInfo.uid = uid;
    UpdateUI();
  });
}

void RoomWatchingItem::UpdateUI() { ShowMember(memberInfo.uid == SelfUid(), memberInfo.memberName, memberInfo.aid, kNameWidth); }

}  // namespace quorin
