// The home side menu and the home screens' animations:
// - OptionsUI: buttons to the device page, the settings page and the help centre, the current
//   machine's label and picture, and a row of tiles for the connected devices (rebuilt every
//   3 s; on the rower the Rower and Heart slots).
// - OptionsAnim: the menu's five buttons slide in (660 units, 0.2 s, the four after the device
//   button 0.06 s later) whenever it is shown; the machine picture turns twice in 4 s when the
//   machine changes.
// - OpeningAnim: the opening (band opens, logo fills, shine sweeps, loading marker) over 4.3 s.
//
//   auto* menu = OptionsUI::Create(page);   menu->gameObject()->SetActive(true);
//
// Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "devices/DeviceTypes.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "shell/MessageHub.h"
#include "shell/RideTypes.h"

namespace quorin {

class DeviceStatus;

class OptionsUI : public engine::Component {
 public:
  // Fills a device tile (HomeConnectedDeviceItem.SetContent); default: the device's name.
  static inline std::function<void(engine::GameObject* tile, BLEType slot, const DeviceStatus& device)> fillTile;

  engine::ui::Button *deviceBtn = nullptr, *sportTpyeBtn = nullptr, *settingsBtn = nullptr, *helpBtn = nullptr,
                     *quitBtn = nullptr;
  engine::ui::Image* deviceBtnBg = nullptr;
  engine::GameObject* connectedDevicesParent = nullptr;
  engine::ui::Text* typeOfSportText = nullptr;
  engine::ui::Image* typeOfSportImage = nullptr;
  std::vector<std::string> spriteTypeOfSport;
  int currentConnectMode = 0;
  SubscriptionToken optionsUIToken;
  int tileRebuilds = 0;

  // The menu panel (hidden) under `parent`, with its animation.
  static OptionsUI* Create(engine::GameObject* parent);
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  void UpdataUI() { UpdateSportTypeRes(); }
  void UpdateSportTypeRes();
  void SetTypeOfSportView(ConnectMode mode);
  // The slots whose devices get tiles for `mode`.
  static std::vector<BLEType> SlotsOf(ConnectMode mode);
  // Rebuilds the tiles (the timer does it every 3 s).
  void RebuildTiles();
};

class OptionsAnim : public engine::Component {
 public:
  engine::GameObject *deviceBtn = nullptr, *sportTypeBtn = nullptr, *settingsBtn = nullptr, *helpBtn = nullptr,
                     *quitBtn = nullptr;
  engine::ui::Image* sportTypeImage = nullptr;
  std::function<float(float)> animPosCurve = [](float t) { return t; };
  std::function<float(float)> animRotationCurve = [](float t) { return t; };
  engine::Vector3 startPos[5], endPos[5];
  engine::Vector3 animPosOffset{660, 0, 0};
  float posAnimTime = 0.2f, posAnimTimeOffest = 0.06f;
  float rotationAnimTime = 4, rotationAnimNum = 2;
  int currentConnectMode = 0;
  float spinAngle = 0;  // the machine picture's turn about y (degrees) in the last frame
  int spins = 0;

  // Takes the buttons' current positions as their ends; call once the buttons are in place.
  void Setup();
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  engine::GameObject* Button(int i) const;
  bool set_ = false;
  double slideStart_ = -1, spinStart_ = -1;
  engine::Vector3 slideFrom_[5];
  void CheckSpin();
};

class OpeningAnim : public engine::Component {
 public:
  engine::GameObject* OpeningGO = nullptr;
  engine::ui::Image *bgMask = nullptr, *logoImage = nullptr, *shaderImage = nullptr, *loadingImage = nullptr;
  std::function<float(float)> animCurve = [](float t) { return t; };
  float animTime = 0.7f;
  float bgMaskWidth = 0, bgMaskHeight = 0;
  engine::Vector3 shaderImageStartPos, shaderImageEndPos;
  bool isFinish = false;

  static OpeningAnim* Create(engine::GameObject* parent);
  void Start() override;
  // Ends the opening once it has finished (checked every frame).
  void Hide();

 private:
  engine::Task<void> Play();
};

}  // namespace quorin
