// The open room's route choice, opened by the owner from the room view: a container with three
// tabs of which only the ride-content tab works (the others say they are not open yet). The
// ride-content tab lists the contents page by page (eighteen a page, the next page asked for
// when the list is scrolled to its bottom), marks the room's current one and saves the choice
// to the room; the members learn it from the room status.
//
//   auto* s = DateRidingSettingUI::Build(page);
//   s->gameObject()->SetActive(true);            // page 1 is asked for
//   s->matchUI->Select(5); s->saveBtn->Click();  // setRoute {room_no, id 5, type 1}
//
// Main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "settings/SettingInterface.h"

namespace quorin {

namespace engine::ui {
class Button;
class Text;
}  // namespace engine::ui

struct DateRidingMatchInfo;

// One ride content of the list.
class DateRidingRouteItem : public engine::Component {
 public:
  int32_t id = 0;
  engine::ui::Text *nameText = nullptr, *distanceText = nullptr, *climbText = nullptr, *timeText = nullptr;
  engine::GameObject* roadTag = nullptr;
  engine::GameObject* selectedGO = nullptr;
  engine::ui::Button* button = nullptr;
  void SetContent(const DateRidingMatchInfo& info);
};

class DateRidingSettingMatchUI : public engine::Component, public SettingInterface {
 public:
  engine::GameObject* itemParent = nullptr;
  bool requestData = false;
  bool built = false;

  void OnEnable() override;
  // The list was scrolled; `verticalPosition` 0 or less is its bottom.
  void OnScroll(float verticalPosition);
  void Select(int32_t id);
  std::optional<int32_t> Selected() const { return selected_; }
  std::vector<DateRidingRouteItem*> Rows() const;

  void SaveSettings(std::function<void()> succeed) override;
  bool IsAnythingChanged() override;
  bool IsCorrectInput() override { return true; }
  void RecoveryData() override {}

 private:
  void Request(int page, bool add);
  void Rebuild();
  std::vector<engine::GameObject*> rows_;
  std::optional<int32_t> selected_;
};

// A tab without contents yet.
class DateRidingSettingEmptyUI : public engine::Component, public SettingInterface {
 public:
  void SaveSettings(std::function<void()>) override {}
  bool IsAnythingChanged() override { return false; }
  bool IsCorrectInput() override { return true; }
  void RecoveryData() override {}
};
using DateRidingSettingWorkoutUI = DateRidingSettingEmptyUI;
using DateRidingSettingMusicUI = DateRidingSettingEmptyUI;

class DateRidingSettingUI : public engine::Component {
 public:
  enum class PageType : int { Match = 0, Workout = 1, Music = 2 };
  static DateRidingSettingUI* Build(engine::GameObject* parent);
  // The tab's name in the behaviour logs ("Match").
  static const char* PageTypeName(PageType t);

  engine::ui::Button *backBtn = nullptr, *saveBtn = nullptr;
  std::vector<engine::ui::Button*> togglesList;
  std::vector<engine::GameObject*> pagesList;
  std::vector<SettingInterface*> interfacesList;
  DateRidingSettingMatchUI* matchUI = nullptr;
  PageType pageType = PageType::Match;

  void Update() override;
  // A tab toggle turned on.
  void OnToggle(int index);
  void OnBack();
  void OnSave();

 private:
  void ShowPage(int index);
};

}  // namespace quorin
