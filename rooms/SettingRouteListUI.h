// The room settings' list panel: the route page (race and PK rooms) and the workout page
// (training rooms, the official workouts and the rider's own) of the settings catalogue. The
// panel keeps its save button enabled only while the shown page holds a new choice; save
// writes the choice into the settings' working copy (card and id together) and hides.
//
//   auto* list = SettingRouteListUI::Build(settingsPanel, [&](auto& r) { Choose(r); }, ...);
//   list->Show();                      // the page of the working copy's room type
//   list->matchUI->Select(2); list->saveBtn->Click();
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "rooms/RoomManager.h"
#include "shell/MessageHub.h"
#include "settings/SettingInterface.h"

namespace quorin {

namespace engine::ui {
class Button;
class Text;
}  // namespace engine::ui

// The room's route or workout card is redrawn.
struct RoomUpdateMap : HubMessage {};

// One row of a list page (a route or a workout).
struct RoomListRow {
  engine::GameObject* go = nullptr;
  engine::ui::Button* button = nullptr;
  engine::ui::Text* nameText = nullptr;
  engine::GameObject* selectedGO = nullptr;
  int32_t id = 0;
};

// Shared by both pages: rows of ids, a single choice.
class RoomListPage : public engine::Component, public SettingInterface {
 public:
  engine::GameObject* itemParent = nullptr;
  bool built = false;
  void Select(int32_t id);
  std::optional<int32_t> Selected() const { return selected_; }
  const std::vector<RoomListRow>& Rows() const { return rows_; }
  bool IsCorrectInput() override { return true; }
  void RecoveryData() override {}

 protected:
  void Rebuild(const std::vector<std::pair<int32_t, std::string>>& items);
  std::vector<RoomListRow> rows_;
  std::optional<int32_t> selected_;
};

class RoomSettingMatchUI : public RoomListPage {
 public:
  std::function<void(const BasicMatchInfo&)> choose;
  void OnEnable() override;
  bool IsAnythingChanged() override;
  void SaveSettings(std::function<void()> succeed) override;
};

class RoomSettingWorkoutUI : public RoomListPage {
 public:
  engine::GameObject *top = nullptr, *otmText = nullptr;
  engine::ui::Button *backBtn = nullptr, *myWorkoutBtn = nullptr;
  std::function<void(const BasicWorkoutsInfo&)> choose;
  bool ownView = false;
  void OnEnable() override;
  void SetFormalContent();
  void SetOTMContent();
  bool IsAnythingChanged() override;
  void SaveSettings(std::function<void()> succeed) override;
};

class SettingRouteListUI : public engine::Component {
 public:
  static SettingRouteListUI* Build(engine::GameObject* parent, std::function<void(const BasicMatchInfo&)> chooseRoute,
                                   std::function<void(const BasicWorkoutsInfo&)> chooseWorkout);
  engine::ui::Button *backBtn = nullptr, *saveBtn = nullptr;
  engine::ui::Text* titleText = nullptr;
  std::vector<engine::GameObject*> pagesList;
  std::vector<SettingInterface*> interfacesList;
  RoomSettingMatchUI* matchUI = nullptr;
  RoomSettingWorkoutUI* workoutUI = nullptr;

  // The page of the working copy's room type: 0 routes (race and PK), 1 workouts (training).
  static size_t GetCurRoomTypeIndex();
  void Show();
  void Update() override;
  void OnSave();
  void CheckDataChanged(std::function<void()> callback);
};

}  // namespace quorin
