// One row of a device search: the device's icon, name, brand, model and signal, and the tap
// that connects (or shares) it. While any row is connecting, no row takes taps and only the
// connecting row shows its spinner.
//
//   auto* row = DeviceSearchItem::Create(itemParent, "AA:01");
//   row->SetContent("KICKR", "Brand", -60, 22, 89, 2, false, [] { Connect(); });
//
// Main thread only.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "foundation/UtilCallbacks.h"
#include "foundation/widgets/SlidingWidgets.h"

namespace quorin {

class DeviceSearchItem : public engine::Component {
 public:
  // The row whose device is being connected (shared by every search panel); a row that is gone
  // counts as none.
  static inline std::weak_ptr<engine::GameObject> deviceConnectingItem;
  static DeviceSearchItem* ConnectingItem();
  static void SetConnecting(DeviceSearchItem* row);

  engine::ui::Button* itemButton = nullptr;
  std::array<std::string, 2> iconSprites{"icon_ble_device", "icon_net_device"};
  engine::ui::Image* iconImage = nullptr;
  engine::ui::Text *nameText = nullptr, *brandText = nullptr, *modelText = nullptr;
  SlideTextWithSpeed* nameSlide = nullptr;  // slides a name longer than its box
  engine::ui::Image* signalImage = nullptr;
  std::array<std::string, 3> signalImageSprites{"img_signal_weak", "img_signal_medium", "img_signal_strong"};
  engine::ui::Image* loadingImage = nullptr;
  int signalIndex = 0;  // the picture shown (index into signalImageSprites)

  // A new row under `parent`, named after the device.
  static DeviceSearchItem* Create(engine::GameObject* parent, const std::string& uuid);

  void SetContent(const std::string& name, const std::string& brand, int rssi, int model, int manifactureId,
                  int hardwareVersion, bool isNetDevice, Util::NoneParamFunction callback);
  void ChangeRSSI(int rssi);
  void Update() override;
};

}  // namespace quorin
