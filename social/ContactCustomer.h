// The customer-service and community QR pages: the customer-service tab of the settings page
// and the community page of the home page each show the QR picture of the rider's sport and can
// save it to the gallery (named by the local time: year, month, day of the year, hour, minute,
// second, then ".png").
//
//   ContactCustomerManager::Instance()->ParseData(bootConfig["serQrcode"]);
//   CommunityUI::Build(parent);   // the page UIPageType::CommunityUI
//
// Main thread only.
#pragma once

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "devices/DeviceTypes.h"
#include "engine/GameObject.h"
#include "engine/Task.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "shell/ManagerSlots.h"
#include "settings/SettingInterface.h"

namespace quorin {

class ContactCustomerManager : public RootManager {
 public:
  static constexpr int kSlot = 52;
  static ContactCustomerManager* Instance();
  static void Install();
  // The picture for bicycles and spinning bikes when none is configured (setting
  // "service_qr_default").
  static std::string DefaultPicture();

  std::string serBikeImg, serSpinImg, serRowerImg;
  bool parsed = false;

  // Reads "serBikeImg", "serSpinImg" and "serBoatImg" in this order; a missing object or member
  // falls back to the default picture for bicycles and spinning bikes.
  void ParseData(const nlohmann::json& data);
  // The picture of a sport.
  std::string PictureFor(ConnectMode mode) const;
};

// The saved picture's name at a local time.
std::string SavedPictureName(int year, int month, int dayOfYear, int hour, int minute, int second);
std::string SavedPictureNameNow();
// Hands the picture shown by `image` to the gallery as PNG (a frame-stepped routine).
engine::Task<void> SaveShownPicture(engine::ui::Image* image);

class ContactCustomerUI : public engine::Component, public SettingInterface {
 public:
  static inline std::function<ConnectMode()> mode;  // default: the device bridge's
  engine::ui::Image* qrImage = nullptr;
  std::string shownUrl;
  static ContactCustomerUI* Build(engine::GameObject* parent);
  void OnEnable() override;
  void SaveSettings(std::function<void()> succeed) override;
  bool IsAnythingChanged() override { return false; }
  bool IsCorrectInput() override { return true; }
  void RecoveryData() override {}
};

class CommunityUI : public engine::Component {
 public:
  static CommunityUI* instance;
  // The community pictures (default: the boot configuration's).
  static inline std::function<std::string(ConnectMode)> pictureFor;
  engine::ui::Image* qrImage = nullptr;
  engine::ui::Button *backBtn = nullptr, *saveBtn = nullptr;
  std::string qrCodeUrl;
  int saves = 0;
  static CommunityUI* Build(engine::GameObject* parent);
  void OnEnable() override;
  void OnDestroy() override;
};

}  // namespace quorin
