// The device page: its root (`DeviceUI` on the home page, `GameDeviceUI` as the in-ride data
// panel's device tab) holds the overview of the machine's slots, the search panel, the power
// source choice, the speed-trainer model choice and (home only) the flywheel kind, and switches
// between them. While the page exists the device hub keeps reconnecting remembered devices.
//
//   auto* page = DeviceUI::Build(pagesRoot);          // the page manager's template does this
//   page->ShowPage(DevicePageType::Search);
//   page->deviceSearchPanelUi->SetSearchDevice(BLEType::Fec);
//
// Main thread only.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "devices/pages/DevicePageRoot.h"
#include "devices/pages/SpeedDeviceOptionPanel.h"
#include "engine/Task.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace quorin {

class DeviceBrandList;
class DeviceSearchPanelUI;
class DeviceTypeItem;
class DeviceUI;
class EcologyTypeItem;

// The overview: the sport choice and one row per slot of the machine, laid out by sport and
// phone maker; tapping an empty slot searches for it (Bluetooth on), tapping a filled one offers
// to remove its device (in a ride it is removed at once). A sport change asks first while
// devices are connected, and is refused with a toast while the device check has locked it.
class DeviceTypePanelUI : public engine::Component {
 public:
  // The phone's model name (default: the device facts of the HTTP layer).
  static inline std::function<std::string()> phoneModel;
  DevicePageRoot* root = nullptr;
  DeviceSearchPanelUI* search = nullptr;
  engine::ui::Button* backButton = nullptr;
  engine::ui::Button *bikeButton = nullptr, *spinButton = nullptr, *rowerButton = nullptr;
  // The Bluetooth state (home only): picture 0 off, 1 on; the text shows only while off.
  engine::ui::Button* naviBleStatusButton = nullptr;
  engine::ui::Text* naviBleStatusText = nullptr;
  engine::ui::Image* naviBleStatusImage = nullptr;
  std::array<std::string, 2> naviBleStatusImageSprites{"ble_off", "ble_on"};
  bool _currentBleStatus = false;
  engine::GameObject* rowParent = nullptr;
  struct Row {
    BLEType slot;
    engine::ui::Button* button;
    engine::ui::Text *nameText, *valueText;
    engine::Vector2 pos;  // where the layout placed it
    DeviceTypeItem* item;
  };
  std::vector<Row> rows;
  EcologyTypeItem* ecologyItem = nullptr;  // the health ecosystem's tile (maker's phones only)
  ConnectMode _selectConnectMode = ConnectMode::Bicycle;
  // The sport choice is locked (the device check's quick connect; the root object's flag).
  static bool SportLocked();
  std::function<void()> onBack;

  static DeviceTypePanelUI* Build(engine::GameObject* parent, DevicePageRoot* root, bool inRide);
  // Rebuilds the rows for the hub's machine.
  void Refresh();
  // A sport toggle switched on.
  void ChangeSport(ConnectMode mode);
  // Changes to `_selectConnectMode` (asking first while devices are connected); always tells
  // the pages that follow the sport.
  void SetSportType();
  // Stores the choice, switches the hub's mode and the flywheel kind, and says so.
  void ChangeSportType();
  // Some slot of the current machine holds a device.
  bool GetCurConnectState() const;
  void OnClickSlot(BLEType slot);
  void OnClickBack();
  const Row* RowOf(BLEType slot) const;
  void SetBleButtonsState(bool on);
  void OnEnable() override;
  void Update() override;

 private:
  bool inRide_ = false;
};

// The power-source choice among the occupied trainer, power-meter and speed slots.
class PowerSelectPanel : public engine::Component {
 public:
  DevicePageRoot* root = nullptr;
  engine::ui::Button* NextButton = nullptr;
  engine::GameObject* itemParent = nullptr;
  struct Item {
    BLEType slot;
    engine::ui::Button* button;
    engine::ui::Image* selectImage;
    float x = 0, y = 0;
  };
  std::vector<Item> items;  // the offered (occupied) slots, in order
  BLEType _defaulPowerDeviceType = BLEType::Fec;
  std::function<void()> _closeFunc;
  bool inRide = false;

  static PowerSelectPanel* Build(engine::GameObject* parent, DevicePageRoot* root, bool inRide);
  // Makes the device in the slot the power source and saves; false (nothing stored) when the
  // slot is empty.
  static bool SetDefaultPowerDevice(BLEType deviceType);
  static void SetDefaultPowerDeviceByNoDevice();
  void OnClickDeviceTypeItem(BLEType deviceType);
  void OnClickNextButton();
  void SetCloseFunc(std::function<void()> f) { _closeFunc = std::move(f); }
  const Item* ItemOf(BLEType slot) const;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
};

// The flywheel kind of a spinning bike that cannot tell it itself (home page only).
class FlywheelTypePanelUI : public engine::Component {
 public:
  // Registers an extra action for a first-use guide step (the app joins the guide engine).
  static inline std::function<void(int step, std::function<void()> action)> registerGuideStep;
  static constexpr int kGuideStep = 15;
  engine::ui::Button* nextButton = nullptr;
  engine::ui::Image *leftBg = nullptr, *leftIcon = nullptr, *rightBg = nullptr, *rightIcon = nullptr;
  std::array<std::string, 2> leftImageSprites{"fly_left_off", "fly_left_on"};
  std::array<std::string, 2> rightImageSprites{"fly_right_off", "fly_right_on"};
  engine::ui::Button *leftButton = nullptr, *rightButton = nullptr;  // LiveFly, DeadFly

  static FlywheelTypePanelUI* Build(engine::GameObject* parent);
  void OnClickLeftButton();
  void OnClickRightButton();
  void OnClickNextButton();
  void SetTypeStatus(bool leftSelect, bool rightSelect);
  void Start() override;
  void OnEnable() override { SetTypeStatus(false, false); }
  void OnDisable() override;
};

class DeviceUI : public DevicePageRoot {
 public:
  static DeviceUI* instance;
  DeviceTypePanelUI* deviceTypePanelUi = nullptr;
  DeviceSearchPanelUI* deviceSearchPanelUi = nullptr;
  PowerSelectPanel* powerSelectPanel = nullptr;
  FlywheelTypePanelUI* flywheelTypePanelUi = nullptr;
  SpeedDeviceOptionPanel* speedDeviceOptionPanel = nullptr;
  DeviceBrandList* deviceBrandListUI = nullptr;

  // The page object with its panels under `parent`.
  static DeviceUI* Build(engine::GameObject* parent, const std::string& name = "DeviceUI");

  bool IsHome() const override { return true; }
  void ShowPage(DevicePageType type) override;
  void ShowSpeedTypePanel() override;
  void ShowFlywheelTypePanel() override;
  // Opens the supported-brand list of a slot.
  void ShowBrands(BLEType bleType);
  // Closes the home page (the page manager in the home scene, else the page object).
  void Close(bool withMessage);

  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;

 private:
  engine::Task<void> OnShown();
  bool registered_ = false;
};

class GameDeviceUI : public DevicePageRoot {
 public:
  static GameDeviceUI* instance;
  DeviceTypePanelUI* deviceTypePanelUi = nullptr;
  DeviceSearchPanelUI* deviceSearchPanelUi = nullptr;
  PowerSelectPanel* powerSelectPanel = nullptr;
  GameSpeedDeviceOptionPanel* speedDeviceOptionPanel = nullptr;
  // After a connection in a ride: the device check's tip is evaluated again.
  static inline std::function<void()> recheckDevices;

  static GameDeviceUI* Build(engine::GameObject* parent, const std::string& name = "GameDeviceUI");

  bool IsHome() const override { return false; }
  void ShowPage(DevicePageType type) override;
  void ShowSpeedTypePanel() override;
  void ShowFlywheelTypePanel() override;
  void AfterConnected() override;
  // The rider leaves the tab: settles the power source (the choice opens when several slots
  // could deliver power; `closeFunc` runs after it is confirmed). True when the choice opened.
  bool SettlePowerSource(std::function<void()> closeFunc = {});

  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;

 private:
  engine::Task<void> OnShown();
  bool registered_ = false;
};

}  // namespace quorin
