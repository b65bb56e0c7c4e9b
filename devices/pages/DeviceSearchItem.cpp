/*
 * Builds one list row and keeps it current. Create lays out the widgets, SetContent fills them and
 * can run again for a row already on show, and Update polls the shared connecting row each frame,
 * so a change made through SetConnecting reaches the other rows without any notification.
 */
#include "devices/pages/DeviceSearchItem.h"

#include "devices/bridge/BLEBridge.h"
#include "devices/bridge/DeviceUtils.h"
#include "devices/pages/DevicePageRules.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Mask.h"
#include "foundation/DialogKit.h"

namespace quorin {

// A row that is destroyed but still referenced elsewhere can be locked, so the destroyed flag is
// tested as well as the pointer.
DeviceSearchItem* DeviceSearchItem::ConnectingItem() {
  auto go = deviceConnectingItem.lock();
  return go && !go->destroyed() ? go->GetComponent<DeviceSearchItem>() : nullptr;
}

void DeviceSearchItem::SetConnecting(DeviceSearchItem* row) {
  deviceConnectingItem = row ? row->gameObject()->weak_from_this() : std::weak_ptr<engine::GameObject>{};
}

DeviceSearchItem* DeviceSearchItem::Create(engine::GameObject* parent, const std::string& uuid) {
  auto* go = DialogKit::MakeRect(parent, uuid, {0, 0}, {600, 56});
  go->AddComponent<engine::ui::LayoutElement>()->SetPreferredSize(600, 56);
  auto* row = go->AddComponent<DeviceSearchItem>();
  row->iconImage = DialogKit::MakeImage(go, "icon", {-270, 0}, {40, 40});
  row->iconImage->SetSprite(row->iconSprites[0]);
  // The device's name in its box: a longer name slides to its end and back at 10 units a
  // second, pausing 1 s at each end.
  engine::GameObject* nameBox = DialogKit::MakeRect(go, "name", {-120, 12}, {240, 26});
  // The text grows to the full width of the name, so the box has to clip whatever lies outside its
  // 240 units.
  nameBox->AddComponent<engine::ui::RectMask2D>();
  row->nameText = DialogKit::MakeText(nameBox, "Text", {0, 0}, {240, 26});
  row->nameText->wrap = false;
  row->nameText->alignment = engine::ui::TextAnchor::MiddleLeft;
  row->nameText->gameObject()->AddComponent<engine::ui::ContentSizeFitter>()->horizontalFit =
      engine::ui::ContentSizeFitter::FitMode::PreferredSize;  // as wide as the name
  row->nameSlide = nameBox->AddComponent<SlideTextWithSpeed>();
  row->nameSlide->stayDuration = 1;
  row->brandText = DialogKit::MakeText(go, "brand", {-120, -12}, {240, 26}, "- -");
  row->modelText = DialogKit::MakeText(go, "model", {120, -12}, {200, 26}, "- -");
  row->signalImage = DialogKit::MakeImage(go, "signal", {260, 0}, {30, 30});
  row->loadingImage = DialogKit::MakeImage(go, "loading", {220, 0}, {30, 30});
  row->loadingImage->gameObject()->SetActive(false);
  row->itemButton = go->AddComponent<engine::ui::Button>();
  return row;
}

// A name recognised by IsIrakeDevice decides brand and model on its own; the brand, model and
// manufacturer arguments are then not used.
void DeviceSearchItem::SetContent(const std::string& name, const std::string& brand, int rssi, int model,
                                  int manifactureId, int hardwareVersion, bool isNetDevice,
                                  Util::NoneParamFunction callback) {
  nameSlide->SetText(name);
  iconImage->SetSprite(iconSprites[isNetDevice ? 1 : 0]);
  if (DeviceUtils::IsIrakeDevice(name)) {
    brandText->SetText("Merach");
    modelText->SetText(DeviceUtils::GetIrakeDeviceModel(name));
  } else {
    brandText->SetText(brand);
    std::string typeName = BLEBridge::manager ? BLEBridge::manager->GetDeviceTypeName(manifactureId, model) : "";
    // Model 22 has two hardware versions under one type name: a type name of "X" with
    // hardwareVersion 2 is shown as "X V2".
    if (model == 22 && hardwareVersion == 2) typeName += " V2";
    modelText->SetText(typeName);
  }
  ChangeRSSI(rssi);
  // The search panel calls this again for each report it merges, so the old listener must go
  // first; otherwise one tap would start as many connections as there had been refreshes.
  itemButton->onClick.RemoveAllListeners();
  if (callback) itemButton->onClick.AddListener(std::move(callback));
}

void DeviceSearchItem::ChangeRSSI(int rssi) {
  signalIndex = DevicePageRules::SignalIndex(rssi);
  signalImage->SetSprite(signalImageSprites[signalIndex]);
}

void DeviceSearchItem::Update() {
  auto* connecting = ConnectingItem();
  loadingImage->gameObject()->SetActive(connecting == this);
  itemButton->SetInteractable(connecting == nullptr);
}

}  // namespace quorin
