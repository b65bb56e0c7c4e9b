// The device search and connect panel: lists the devices that can fill one slot (devices in
// other slots that can serve it, the latest Bluetooth discovery report, network trainers),
// connects the one the rider taps and watches the connection (20 s time-out, failure dialog with
// a retry, the connection report 5 s after success). The home panel (`inRide` false) and the
// in-ride twin differ in their dialogs and no-device timer.
//
//   auto* panel = DeviceSearchPanelUI::Build(pageObject, root, /*inRide=*/false);
//   panel->gameObject()->SetActive(true);
//   panel->SetSearchDevice(BLEType::Fec);      // scan starts 2 s later
//
// Main thread only.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "devices/DeviceTypes.h"
#include "devices/bridge/BLEBriefInfo.h"
#include "engine/GameObject.h"
#include "engine/Task.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "foundation/UtilCallbacks.h"
#include "foundation/widgets/SlidingWidgets.h"

namespace quorin {

class DevicePageRoot;
class DeviceSearchItem;
class DeviceStatus;

// What the panel needs of pages built after it; empty members are skipped.
struct DeviceSearchHooks {
  // Opens the help centre with a topic row preselected (0 the device list, 1 the upload form).
  std::function<void(int entry)> openHelpCentre;
  // Opens an address in the system browser.
  std::function<bool(const std::string& url)> openURL;
  // Whether the phone's location service is on (Android); absent: on.
  std::function<bool()> locationServiceOn;
};

class DeviceSearchPanelUI : public engine::Component {
 public:
  static inline DeviceSearchHooks hooks;
  // The product's support site (the in-ride "COMPATIBLE DEVICES" page lives there).
  static std::string SupportSite();

  bool inRide = false;
  DevicePageRoot* root = nullptr;

  engine::ui::Button* backButton = nullptr;
  SlideLeftText* naviMsg = nullptr;  // the slot's headline: centred, or a marquee when longer
  engine::ui::Button* naviBleStatusButton = nullptr;
  engine::ui::Text* naviBleStatusText = nullptr;
  engine::ui::Image* naviBleStatusImage = nullptr;
  std::array<std::string, 2> bleStatusImageSprites{"img_ble_off", "img_ble_on"};
  engine::GameObject* itemParent = nullptr;
  engine::ui::Button* noScanDeviceButton = nullptr;
  float searchTimer = -1;
  bool noDevice = true;
  float connectTimer = 0;
  std::string connectingUUID;

  // The panel (hidden) under `parent`, for `root`.
  static DeviceSearchPanelUI* Build(engine::GameObject* parent, DevicePageRoot* root, bool inRide);

  void SetSearchDevice(BLEType slot);
  void OnClickBackButton();
  void OnShowNoScanDeviceDialog();
  void OnShowConnectFailDialog(int reason);
  void ShowWahooNetDevice();
  bool Searching() const { return currentSearchStatus_; }
  // The rows now in the list (the fixed first child excluded).
  int RowCount() const;
  // The row of a device in this search, or null.
  DeviceSearchItem* RowOf(const std::string& uuid) const;

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  void DeleteRows();
  void MarkConnecting(DeviceSearchItem* row, const std::string& uuid);
  void AddConnectedCandidates();
  void MergeEntry(const BLEBriefInfo& info, bool recordVersion);
  void WatchConnection();
  void Retry();
  // A dialog answer that reaches this panel only while it still exists.
  Util::NoneParamFunction Later(std::function<void(DeviceSearchPanelUI*)> f);
  engine::Task<void> DelayScanning(int slot);

  bool currentBleStatus_ = false;
  bool bleShown_ = false;
  bool currentSearchStatus_ = false;
  bool metDevice_ = false;  // in ride: a device was met in this panel's life
  engine::RoutineHandle delayScan_;
};

}  // namespace quorin
