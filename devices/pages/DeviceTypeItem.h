// One slot row of the device overview: the slot's kind, its device's name and live value, the
// no-signal marks of a device without a link, the prompt that a device for the slot is nearby,
// and on the home page the strip of supported brands. The smart-shifting slot also shows
// battery, gears and the current scene, with a scene picker that switches the device's scene.
//
//   auto* row = DeviceTypeItem::Create(rows, "DeviceBtn0", {-365, 0});
//   row->SetDeviceType(BLEType::Heart, false, [](BLEType t) { OnTap(t); });
//   row->valueText->text;          // "150BPM" once the strap reports
//
// Main thread only.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "devices/DeviceTypes.h"
#include "devices/zolo/ZoloMessages.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "shell/MessageHub.h"

namespace quorin {

// One entry of the scene picker.
class ZOLOSceneItem : public engine::Component {
 public:
  engine::ui::Text* sceneName = nullptr;
  engine::ui::Button* button = nullptr;
  engine::GameObject* line = nullptr;
  static ZOLOSceneItem* Create(engine::GameObject* parent, float y);
  void SetContent(const std::string& text, std::function<void()> callback, bool lastOne);
};

class DeviceTypeItem : public engine::Component {
 public:
  static constexpr float kContentWithBrands = -15.8f, kContentWithoutBrands = -36.1f;
  static constexpr const char* kDeviceTypeTextDic[kBLETypeCount] = {
      "SMART TRAINER", "POWER METER", "SPEED SENSOR", "CADENCE", "HEART RATE", "SPINNING BIKE", "Rower", "ZOLO"};
  std::array<std::string, kBLETypeCount> typeIconSprites{"type_trainer", "type_power", "type_speed", "type_cadence",
                                                         "type_heart",   "type_spin",  "type_rower", "type_zolo"};
  BLEType _bleType = BLEType::Fec;
  bool _isSelectPower = false;
  engine::ui::Button* button = nullptr;
  engine::ui::Image *bgImage = nullptr, *typeIcon = nullptr, *noSignalIcon = nullptr;
  engine::ui::Text *typeText = nullptr, *deviceNameText = nullptr, *valueText = nullptr, *noSignalText = nullptr,
                   *findDeviceText = nullptr;
  engine::GameObject *brandObject = nullptr, *contentObject = nullptr;
  std::array<engine::ui::Image*, 4> supportBrandImgs{};
  engine::GameObject *powerObj = nullptr, *gearObj = nullptr;
  engine::ui::Image* powerSlider = nullptr;
  engine::ui::Text *powerText = nullptr, *zoloSceneType = nullptr;
  engine::ui::Button* changeSceneBtn = nullptr;
  engine::GameObject *zoloSceneParent = nullptr, *zoloSceneContent = nullptr;
  std::vector<ZOLOSceneItem*> sceneItems;
  float zoloTimer = 4;

  // A row (its button is the row) at `pos` under `parent`; the home page's rows have a brand
  // strip, the in-ride page's none.
  static DeviceTypeItem* Create(engine::GameObject* parent, const std::string& name, engine::Vector2 pos,
                                bool withBrands = true);

  void SetDeviceType(BLEType type, bool isSelectPower, std::function<void(BLEType)> onClick);
  // Shows the supported brands of the slot (home page, sports other than the bicycle).
  void SetupBrandsUI();
  void SetZoloUI();
  void ResetZoloUI(bool hide);
  void SetbatteryUI(int percent);
  void SetupGearUI(int currentGearRear, int currentGearFront);
  void SetCurrentSceneUI(const std::vector<ServerSceneInfo>& scenes, int currentSceneNumber);
  void SetupSceneListUI(const std::vector<ServerSceneInfo>& scenes, const std::vector<SceneListInfo>& local);
  // Sends the scene switch to the smart-shifting device (once, no answer awaited).
  void SwitchZoloScene(int sceneNumber);
  static bool IsHaveZolo();

  // The gear text of the smart-shifting display ("大盘/5档", "小盘/--").
  static std::string GearText(int rear, int front);
  // The payload of a switch to scene `n` ("09" + n in decimal, even length, + "FFFFFFFFFF").
  static std::string SceneSwitchData(int n);
  // The battery fill colour: red at 5 % or less, else white.
  static engine::Color BatteryColour(int percent);

  void OnEnable() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void OnSceneChosen(const ServerSceneInfo& scene, const std::vector<SceneListInfo>& local);
  std::vector<SubscriptionToken> tokens_;
  std::vector<SceneListInfo> local_;
};

}  // namespace quorin
