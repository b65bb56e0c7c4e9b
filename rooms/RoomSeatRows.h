// The rows of a room page's seat and watcher lists, shared by the online and the rower rooms: a
// seat's looks on its plate (the rider's own look and anybody else's, each with avatar and cut
// name; the owner and not-ready badges; an empty seat and one the room does not open; the seat
// number) and a watcher's two looks; where seat i stands; and the online room's own rows, which
// fill the looks from its member records.
//
//   auto* seat = roomrows::MakeSeat<RoomParticipantItem>(participantItemParent, 0);
//   seat->SetContent(info, 0);               // the member's name and avatar once they are known
//
// Main thread only.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "foundation/DialogKit.h"
#include "rooms/RoomManager.h"

namespace quorin {

namespace engine::ui {
class Image;
class Text;
}  // namespace engine::ui

// A seat's looks; the pages' seat rows add what they fill them from.
class RoomSeatLooks : public engine::Component {
 public:
  engine::GameObject *selfGO = nullptr, *otherGO = nullptr, *nobodyGO = nullptr, *houseownerGO = nullptr,
                     *participatingGO = nullptr, *disableGO = nullptr;
  engine::ui::Text *selfName = nullptr, *otherName = nullptr, *number = nullptr;
  engine::ui::Image *selfAvatar = nullptr, *otherAvatar = nullptr;
  std::string avatar;  // the avatar id shown

  // Makes the looks on the seat's object (all hidden).
  void BuildLooks();
  // Hides every look and badge.
  void CloseAll();
  // An occupied seat: the own or the other look with the avatar and the name cut to
  // `nameWidth` pixels; the not-ready badge unless `ready`, the owner badge when `owner`.
  void ShowMember(bool self, const std::string& name, const std::string& aid, bool ready, bool owner, int nameWidth);
  // The seat of a room that waits for a rider (numbered), or one it does not open (no number).
  void ShowEmpty(int index);
  void ShowDisabled();
};

// A watcher's looks.
class RoomWatcherLooks : public engine::Component {
 public:
  engine::GameObject *selfGO = nullptr, *otherGO = nullptr;
  engine::ui::Text *selfName = nullptr, *otherName = nullptr;
  engine::ui::Image *selfAvatar = nullptr, *otherAvatar = nullptr;

  void BuildLooks();
  void CloseAll();
  // The own or the other look with the avatar and the name cut to `nameWidth` pixels.
  void ShowMember(bool self, const std::string& name, const std::string& aid, int nameWidth);
};

namespace roomrows {

// A seat's plate and where seat `index` stands in its list (eight to a row, rows downwards).
inline constexpr engine::Vector2 kSeatSize{130, 170};
engine::Vector2 SeatPlace(size_t index);
inline constexpr engine::Vector2 kWatcherSize{340, 56};
engine::Vector2 WatcherPlace(size_t index);

// The watchers' column of a room page: its heading ("Watching", the number, the watching-closed
// mark) at `top` and the list under it, where the no-watchers mark stands while it is empty.
struct WatchersColumn {
  engine::ui::Text *watchingTitle, *watchingNum;
  engine::GameObject *eyeImage, *watchingItemParent, *noWatchPeople;
};
WatchersColumn MakeWatchersColumn(engine::GameObject* view, engine::Vector2 top);

engine::GameObject* MakeSeatPlate(engine::GameObject* parent, size_t index);
engine::GameObject* MakeWatcherRow(engine::GameObject* parent, size_t index);

// The seats of a room of `limit`: the members `seated` in order, padded to the larger of eight
// and the limit with free seats up to the limit and closed ones after it.
template <typename Info, typename Type>
void PadSeats(std::vector<Info>& seated, int limit, Type free, Type closed) {
  for (size_t i = seated.size(); i < static_cast<size_t>(std::max(8, limit)); ++i) {
    Info filler;
    filler.memberType = static_cast<int>(i) < limit ? free : closed;
    seated.push_back(filler);
  }
}

// Keeps `count` rows: those already made are reused in order, more come from `make(index)`,
// the rest go; `fill(row, index)` gives each its entry.
template <typename Item, typename Make, typename Fill>
void KeepRows(std::vector<Item*>& rows, size_t count, Make make, Fill fill) {
  for (size_t i = 0; i < count; ++i) {
    if (i >= rows.size()) rows.push_back(make(i));
    fill(rows[i], i);
  }
  while (rows.size() > count) {
    engine::GameObject::DestroyImmediate(rows.back()->gameObject());
    rows.pop_back();
  }
}

// A seat row of type `Item` (a RoomSeatLooks) under `parent` at seat `index`.
template <typename Item>
Item* MakeSeat(engine::GameObject* parent, size_t index) {
  auto* item = MakeSeatPlate(parent, index)->AddComponent<Item>();
  item->BuildLooks();
  return item;
}

template <typename Item>
Item* MakeWatcher(engine::GameObject* parent, size_t index) {
  auto* item = MakeWatcherRow(parent, index)->AddComponent<Item>();
  item->BuildLooks();
  return item;
}

}  // namespace roomrows

// One seat of the online room page.
class RoomParticipantItem : public RoomSeatLooks {
 public:
  RoomPlayerInfo _item{};  // the member shown (user id 0: none yet)
  int nameLength = 100;    // the pixel width a name is cut to

  // Seat `index` (0-based) shows `info`: a disabled or empty seat, or a member whose name and
  // avatar are asked for when the seat's member changes.
  void SetContent(const RoomPlayerInfo& info, int index);
  void UpdateUI();
};

// One watcher of the online room page.
class RoomWatchingItem : public RoomWatcherLooks {
 public:
  static constexpr int kNameWidth = 160;
  RoomPlayerInfo memberInfo{};

  void SetContent(const RoomPlayerInfo& info);
  void UpdateUI();

 private:
  uint32_t asked_ = 0;  // the watcher whose record was asked for last
};

}  // namespace quorin
