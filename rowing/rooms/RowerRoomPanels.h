// The three panels of the rower room page: the settings panel `RowerRoomSettingUI` (create a
// room or change its settings: map cards, distance choices, public or password, watching, the
// number of rowers; the defaults 1, 1 and 4; only the number of rowers after a race), the
// 4-digit password keypad `RowerRoomPasswordUI` and the bot panel `RowerRoomMachineUI`.
//
//   auto* s = RowerRoomSettingUI::Build(parent);
//   s->initServerSettingPage();
//   s->saveBtn->Click();
//
// Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Task.h"
#include "rowing/rooms/RowerRoomRecords.h"

namespace quorin {

namespace engine::ui {
class Button;
class Text;
class Toggle;
class ToggleGroup;
}  // namespace engine::ui

// One map card.
class RowerRoomSettingMap : public engine::Component {
 public:
  engine::ui::Text* titleText = nullptr;
  std::string coverImage;  // the card picture's address
  engine::GameObject* borderImage = nullptr;
  engine::GameObject* emptyObject = nullptr;
  MapItem _item;
  void SetContent(const MapItem& item);
  void Click();
  void Update() override;
};

// One distance choice.
class RowerRoomSettingToggle : public engine::Component {
 public:
  engine::ui::Text* distanceText = nullptr;
  int image = 0;  // the picture shown: 1 selected, 0 not
  DistanceItem _item;
  void SetContent(const DistanceItem& item);
  void Click();
  void Update() override;
};

class RowerRoomSettingUI : public engine::Component {
 public:
  static RowerRoomSettingUI* Build(engine::GameObject* parent);
  // The numbers of rowers offered.
  static constexpr int kLimits[] = {2, 4, 6, 8};

  engine::ui::Button* backBtn = nullptr;
  engine::ui::Button* saveBtn = nullptr;
  engine::GameObject* unUseBtn = nullptr;
  engine::ui::Text* title = nullptr;
  engine::ui::Toggle* groupToggle = nullptr;
  engine::GameObject *distanceTransform = nullptr, *mapTransform = nullptr;
  engine::GameObject *roomTypeToggleGroup = nullptr, *watchTypeToggleGroup = nullptr,
                     *peopleNumberToggleGroup = nullptr;
  int64_t clickCreateTimestamp = -100;

  void OnEnable() override;
  void initServerSettingPage();
  void ShowSettingParse();
  // Selects the toggle of `group` named `value`; type 1 open, 2 watch, 3 limit; whether one matched.
  bool ToggleValueChecked(engine::GameObject* group, int value, int type);
  void OnSaveClick();
  void OnBackClick();
  std::vector<RowerRoomSettingMap*> Maps() const;
  std::vector<RowerRoomSettingToggle*> DistanceChoices() const;
  // The toggle of `group` named `value` (nullptr when none).
  static engine::ui::Toggle* ToggleOf(engine::GameObject* group, int value);

  bool built = false;

 private:
  engine::Task<void> Load();
  engine::Task<void> Save(bool create);
  std::vector<engine::ui::Toggle*> Toggles(engine::GameObject* group) const;
};

class RowerRoomPasswordUI : public engine::Component {
 public:
  engine::ui::Button* closeBtn = nullptr;
  std::vector<engine::ui::Button*> numButs;  // key i enters digit i
  engine::ui::Button* delBtn = nullptr;
  std::vector<engine::ui::Text*> showTexts;
  engine::ui::Button* cleanBtn = nullptr;
  engine::ui::Button* createRoomBtn = nullptr;
  engine::ui::Button* joinRoomBtn = nullptr;
  std::vector<int> showNumStack;

  static RowerRoomPasswordUI* Build(engine::GameObject* parent);
  void OnEnable() override;
  void InputNum(int digit);
  void DelNum();
  void CleanAll();
  void UpdateUI();
  std::string GetNum() const;
  void Join();
};

class RowerRoomMachineUI : public engine::Component {
 public:
  // The bot levels offered (the first stands for level 0).
  static constexpr int kLevels[] = {0, 1, 2, 3};

  engine::ui::Button* cancelButton = nullptr;
  engine::ui::Button* addButton = nullptr;
  engine::GameObject* toggleGroup = nullptr;
  int addRebotLevel = 0;
  int64_t clickCreateTimestamp = -100;

  static RowerRoomMachineUI* Build(engine::GameObject* parent);
  void ResetToggle();
  engine::ui::Toggle* LevelToggle(int level) const;

 protected:
  // Makes the panel's controls under `go` and wires them to `p`.
  static void Wire(RowerRoomMachineUI* p, engine::GameObject* go);

 private:
  engine::Task<void> Add();
};

// A second bot panel of the same look and behaviour; it also adds the bot to the rower room.
class RoomMachineUI : public RowerRoomMachineUI {
 public:
  static RoomMachineUI* Build(engine::GameObject* parent);
};

}  // namespace quorin
