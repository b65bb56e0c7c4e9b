// The online room's route card (a race or PK room: the route's name, distance, climb, duration
// and its road-feel tag) and workout card (a training room: the workout's name, IF, TSS and
// minutes), and the route and workout a room's settings name.
//
//   auto* card = RoomRouteItem::Build(page, {-440, 330});
//   card->SetContent(RoomRouteItem::FromSettings(rooms->basicRoomSettingInfo, nullptr));
//
// Main thread only.
#pragma once

#include <optional>

#include "engine/GameObject.h"
#include "rooms/RoomManager.h"

namespace quorin {

namespace engine::ui {
class Image;
class Text;
}  // namespace engine::ui

class RoomRouteItem : public engine::Component {
 public:
  static constexpr engine::Vector2 kSize{790, 170};
  // Pixel widths the names are cut to.
  static constexpr int kNameWidth = 396;

  int32_t id = 0;
  engine::ui::Text *routeName = nullptr, *distance = nullptr, *climb = nullptr, *duration = nullptr;
  engine::GameObject* roadTag = nullptr;
  std::optional<BasicMatchInfo> _info;

  static RoomRouteItem* Build(engine::GameObject* parent, engine::Vector2 at);
  // The route a room's settings name, with its figures; its name as the settings catalogue
  // lists its id (`catalogue` null or without it: the name the room's answer gave).
  static BasicMatchInfo FromSettings(const api::BasicRoomSettingInfo& s, const RoomSettingParse* catalogue);
  // Shows the route; none empties the texts.
  void SetContent(const std::optional<BasicMatchInfo>& info);
  // A length in metres as the card shows it: "999.0m", "1.0km".
  static std::string Metres(double metres);
};

class RoomWorkoutItem : public engine::Component {
 public:
  static constexpr int kNameWidth = 168;

  int32_t id = 0;
  engine::ui::Text *routeName = nullptr, *ifText = nullptr, *tssText = nullptr, *duration = nullptr;
  BasicWorkoutsInfo info;

  static RoomWorkoutItem* Build(engine::GameObject* parent, engine::Vector2 at);
  static BasicWorkoutsInfo FromSettings(const api::BasicRoomSettingInfo& s, const RoomSettingParse* catalogue);
  void SetContent(const std::optional<BasicWorkoutsInfo>& workout);
};

}  // namespace quorin
