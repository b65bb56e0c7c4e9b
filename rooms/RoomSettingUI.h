// The room settings panel: create a room from the hall or change the current room's settings
// (owner only). It works on RoomManager.settingBefore: the room type (race 11, training 12),
// the route or workout (the card and the id always change together), open and watch (locked
// while the room carries an event). Save posts the record (field order kept, no name, no
// password) to create or to the room's config, at most once in 2 s.
//
//   auto* panel = RoomSettingUI::Build(roomPage);
//   panel->initServerSettingPage();   // loads the catalogue, then shows the choices
//   panel->saveBtn->Click();
//
// Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/GameObject.h"
#include "engine/Task.h"
#include "rooms/RoomManager.h"

namespace quorin {

namespace engine::ui {
class Button;
class Text;
}  // namespace engine::ui

// The room page redraws after a settings change.
struct UpdateRoomRoomMsg : HubMessage {};

class SettingRouteListUI;

class RoomSettingUI : public engine::Component {
 public:
  void Awake() override;
  void OnDestroy() override;
  static RoomSettingUI* Build(engine::GameObject* parent);
  engine::ui::Text* title = nullptr;
  engine::ui::Text* cardCaption = nullptr;  // says whether the card is a route or a workout
  engine::ui::Text* cardText = nullptr;  // the chosen route or workout
  engine::ui::Button* saveBtn = nullptr;
  engine::ui::Button* backBtn = nullptr;
  engine::ui::Button* changeBtn = nullptr;  // opens the list panel
  SettingRouteListUI* settingRouteListUI = nullptr;
  // The panel's choices, one button each: the room type (race, training), who may join (open,
  // password) and watching (allowed, not); the chosen one of each row stands out.
  struct Choice {
    int value = 0;
    engine::ui::Button* button = nullptr;
    engine::ui::Text* caption = nullptr;
  };
  std::vector<Choice> typeChoices, openChoices, watchChoices;
  int64_t clickCreateTimestamp = -100;

  // The request body of create and modify: type, id, open, watch, basicMatchInfo,
  // basicWorkoutsInfo in this order; an absent record as null.
  static nlohmann::ordered_json Body(const BasicRoomSettingBefore& s, bool hasMatch, bool hasWorkout);
  // Loads the catalogue and applies it with the mode (create: a race on the first route).
  void initServerSettingPage();
  // Switches the room type; "" on success, else the refusal to show.
  std::string SwitchPage(RoomType type, bool force = false);
  // Chooses the route / workout: the card and the id change together.
  void ChooseRoute(const BasicMatchInfo& route);
  void ChooseWorkout(const BasicWorkoutsInfo& workout);
  // Sets open (1 open, 2 password) or watch (1 allowed, 2 closed); false while the room carries
  // an event (the toggles are locked).
  bool SetOpen(int value);
  bool SetWatch(int value);
  void OnSave();
  void OnBack();
  // Lights the chosen button of each row from the settings being edited.
  void ShowChoices();
  bool hasMatch = false, hasWorkout = false;

 private:
  engine::Task<void> Init();
  engine::Task<void> RequestCreateRoom();
  engine::Task<void> RequestModifyRoomSetting();
  void Toast(const std::string& text);
  void UpdateRoomMapInfo();
  SubscriptionToken updateRoomMapToken_{};
};

}  // namespace quorin
