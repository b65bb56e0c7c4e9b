// The speed-trainer model choice shown after a speed sensor connected: the rider names the
// traditional trainer it rides on from the boot configuration's list (one block per maker, one
// row per model). Confirm keeps the model's four coefficients ("numA" … "numD") and its English
// name ("SpeedDeviceTypeMode"). The home page has `SpeedDeviceOptionPanel`, the in-ride page
// `GameSpeedDeviceOptionPanel`; one tap sets the choice of both.
//
//   DeviceTypeManager::current = &types;   // the boot configuration's table
//   auto* panel = SpeedDeviceOptionPanel::Build(page);
//   panel->gameObject()->SetActive(true);                 // builds the rows
//   panel->Rows()[0]->hardwareNameToggle->Click();
//   panel->confirmBtn->Click();                           // stores the five keys
//
// Main thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "devices/bridge/DeviceTypeManager.h"
#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"

namespace quorin {

// One model row.
class SpeedDeviceTypeItem : public engine::Component {
 public:
  engine::ui::Text *lable = nullptr, *setting = nullptr;
  engine::ui::Toggle* hardwareNameToggle = nullptr;
  engine::ui::Image* toggleClickBg = nullptr;
  DeviceTypeInfo info;

  static constexpr float kHeight = 60;
  // A row `y` below its block's top.
  static SpeedDeviceTypeItem* Create(engine::GameObject* parent, float y);
  void SetContent(const DeviceTypeInfo& d, engine::ui::ToggleGroup* group);
  // The toggle's change: marks the row and makes its model the choice (or clears it).
  void IsSelected(bool value);
};

// One maker block with its model rows.
class SpeedDeviceCompanyItem : public engine::Component {
 public:
  engine::GameObject* electiveItemParent = nullptr;
  engine::ui::Text* topText = nullptr;
  std::vector<SpeedDeviceTypeItem*> rows;

  static constexpr float kTitleHeight = 40;
  // A block at `y` in the panel's list.
  static SpeedDeviceCompanyItem* Create(engine::GameObject* parent, float y);
  // Its heading and rows.
  float Height() const;
  void SetContent(const std::string& manufacturerEnName, engine::ui::ToggleGroup* group,
                  const std::map<std::string, std::vector<DeviceTypeInfo>>& deviceInfoDic);
};

class SpeedDeviceOptionPanel : public engine::Component {
 public:
  // The stored keys.
  static constexpr const char* kKey = "SpeedDeviceTypeMode";
  static constexpr const char* kNumKeys[4] = {"numA", "numB", "numC", "numD"};
  // The home page's choice.
  static inline std::optional<DeviceTypeInfo> selectInfo;

  engine::GameObject* itemParent = nullptr;
  engine::ui::Button* confirmBtn = nullptr;
  engine::ui::ToggleGroup* toggleGroup = nullptr;
  DeviceTypeManager* _deviceTypeManager = nullptr;
  std::function<void()> _function;

  // The home panel (hidden) under `parent`.
  static SpeedDeviceOptionPanel* Build(engine::GameObject* parent);
  // Restores both choices from the store (once a run): none unless a choice was saved ("numA"
  // other than -1), else the coefficients and the model name.
  static void ParseData();

  // Builds one block per maker and one row per model.
  void SetContent();
  // Writes the five keys of the class's choice.
  void SaveData();
  void SetCloseAction(std::function<void()> function) { _function = std::move(function); }
  void Confirm();
  // The model rows shown, in order.
  std::vector<SpeedDeviceTypeItem*> Rows() const;
  // The choice this class holds.
  virtual std::optional<DeviceTypeInfo>& Choice() const { return selectInfo; }

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 protected:
  static void Fill(SpeedDeviceOptionPanel* p, engine::GameObject* go);
  std::vector<SpeedDeviceCompanyItem*> blocks_;
};

// The in-ride twin: its own static choice.
class GameSpeedDeviceOptionPanel : public SpeedDeviceOptionPanel {
 public:
  static inline std::optional<DeviceTypeInfo> selectInfo;
  static GameSpeedDeviceOptionPanel* Build(engine::GameObject* parent);
  std::optional<DeviceTypeInfo>& Choice() const override { return selectInfo; }
};

}  // namespace quorin
