/*
 * Fills the slot rows of the device pages and the scene picker inside the ZOLO row. Create builds
 * the widgets, SetDeviceType binds them to a slot, and from then on Update reads the slot's device
 * from the hub each frame and derives colours, marks and value text from it. The ZOLO row gets
 * battery, gears and scenes by two paths that end in the same setters: hub messages as they
 * arrive, and a poll of the device's session about once a second. A picked scene is confirmed by
 * the rider before the switch is sent.
 */
#include "devices/pages/DeviceTypeItem.h"

#include "devices/bridge/BLEBridge.h"
#include "devices/bridge/DeviceTypeManager.h"
#include "devices/pages/DevicePageRules.h"
#include "devices/pages/DeviceUI.h"
#include "devices/pages/ecology/EcologyManager.h"
#include "devices/vrel/VrelManager.h"
#include "devices/zolo/ZOLOStatus.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/text/Texts.h"
#include "foundation/DialogKit.h"
#include "foundation/InfoConfirmAlert.h"
#include "foundation/UtilText.h"
#include "foundation/WarningAlert.h"
#include "net/pictures/ImageCache.h"
#include "shell/GameController.h"
#include "shell/I18N.h"
#include "foundation/UtilColor.h"

namespace quorin {

namespace {


// Splits 0xRRGGBB into channels from 0 to 1 with full alpha: 0x343D5A gives 52/255, 61/255 and
// 90/255, about 0.20, 0.24 and 0.35.
engine::Color Hex(uint32_t rgb) {
  return {((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f, 1};
}

void Show(engine::GameObject* go, bool on) { engine::SetActiveFast(go, on); }
// Null is skipped here because the object has to be reached through the component.
void Show(engine::Component* c, bool on) {
  if (c) engine::SetActiveFast(c->gameObject(), on);
}

// Null both when the hub is absent and when the slot is empty, so callers need a single test.
std::shared_ptr<DeviceStatus> ZoloDevice() {
  auto* hub = BLEBridge::manager;
  return hub ? hub->GetDeviceInfoByType(BLEType::ZOLO) : nullptr;
}

}  // namespace

// ------------------------------------------------------------------ scene entry

ZOLOSceneItem* ZOLOSceneItem::Create(engine::GameObject* parent, float y) {
  auto* go = DialogKit::MakeRect(parent, "ZOLOSceneItem", {0, y}, {200, 40});
  auto* item = go->AddComponent<ZOLOSceneItem>();
  item->button = go->AddComponent<engine::ui::Button>();
  DialogKit::MakeImage(go, "bg", {0, 0}, {200, 40}, Hex(0x343D5A));
  item->sceneName = DialogKit::MakeText(go, "sceneName", {0, 0}, {200, 40}, "", 16);
  // The entry is 40 high, so -20 from its centre puts the divider on the lower edge.
  item->line = DialogKit::MakeRect(go, "line", {0, -20}, {180, 1});
  return item;
}

void ZOLOSceneItem::SetContent(const std::string& text, std::function<void()> callback, bool lastOne) {
  sceneName->SetText(text);
  // Without this a second SetContent would stack callbacks and one tap would run both.
  button->onClick.RemoveAllListeners();
  button->onClick.AddListener([callback] {
    if (callback) callback();
  });
  line->SetActive(!lastOne);
}

// ------------------------------------------------------------------ row

DeviceTypeItem* DeviceTypeItem::Create(engine::GameObject* parent, const std::string& name, engine::Vector2 pos,
                                       bool withBrands) {
  auto* go = DialogKit::MakeRect(parent, name, pos, {140, 236});
  auto* row = go->AddComponent<DeviceTypeItem>();
  row->button = go->AddComponent<engine::ui::Button>();
  row->bgImage = DialogKit::MakeImage(go, "bgImage", {0, 0}, {140, 236}, Hex(0x252935));
  // Icon, name and values hang under this one object so that SetupBrandsUI can shift them together
  // by changing its y alone.
  row->contentObject = DialogKit::MakeRect(go, "contentObject", {0, kContentWithoutBrands}, {140, 160});
  auto* c = row->contentObject;
  row->typeIcon = DialogKit::MakeImage(c, "typeIcon", {0, 50}, {48, 48});
  row->typeText = DialogKit::MakeText(c, "typeText", {0, 10}, {130, 24}, "", 14);
  row->deviceNameText = DialogKit::MakeText(c, "deviceNameText", {0, -15}, {130, 24}, "", 12);
  row->valueText = DialogKit::MakeText(c, "valueText", {0, -40}, {130, 28}, "", 18);
  row->noSignalIcon = DialogKit::MakeImage(c, "noSignalIcon", {-30, -40}, {20, 20});
  row->noSignalText = DialogKit::MakeText(c, "noSignalText", {10, -40}, {100, 24}, Tr("NO SIGNAL"), 12);
  row->findDeviceText = DialogKit::MakeText(c, "findDeviceText", {0, -65}, {130, 24}, Tr("DEVICE FOUND"), 12);
  // Without brands brandObject stays null, which is what SetupBrandsUI tests before touching the
  // strip.
  if (withBrands) {
    row->brandObject = DialogKit::MakeRect(go, "brandObject", {0, -95}, {140, 30});
    // The four images sit 30 apart, at x = -45, -15, 15 and 45.
    for (int i = 0; i < 4; ++i)
      row->supportBrandImgs[i] =
          DialogKit::MakeImage(row->brandObject, "brand" + std::to_string(i), {-45.0f + 30 * i, 0}, {26, 26});
    // The fourth image is a button to the full brand list. It reads the slot at the tap, so it
    // follows a later SetDeviceType.
    row->supportBrandImgs[3]->gameObject()->AddComponent<engine::ui::Button>()->onClick.AddListener([row] {
      if (DeviceUI::instance) DeviceUI::instance->ShowBrands(row->_bleType);
    });
  }
  row->powerObj = DialogKit::MakeRect(c, "powerObj", {0, -65}, {130, 20});
  row->powerSlider = DialogKit::MakeImage(row->powerObj, "powerSlider", {-20, 0}, {60, 10});
  row->powerText = DialogKit::MakeText(row->powerObj, "powerText", {40, 0}, {50, 20}, "", 12);
  row->gearObj = DialogKit::MakeRect(c, "gearObj", {0, -85}, {130, 20});
  row->zoloSceneType = DialogKit::MakeText(row->gearObj, "zoloSceneType", {-20, 0}, {90, 20}, "", 12);
  row->changeSceneBtn = DialogKit::MakeButton(row->gearObj, "changeSceneBtn", {50, 0}, {30, 20}, "").first;
  row->zoloSceneParent = DialogKit::MakeRect(go, "zoloSceneParent", {0, 160}, {200, 200});
  row->zoloSceneContent = DialogKit::MakeRect(row->zoloSceneParent, "zoloSceneContent", {0, 0}, {200, 200});
  row->changeSceneBtn->onClick.AddListener([row] { row->zoloSceneParent->SetActive(!row->zoloSceneParent->activeSelf()); });
  row->zoloSceneParent->SetActive(false);
  return row;
}

// Binds the row to one slot: icon and label come from tables indexed by the slot's number, so both
// tables must keep the order of BLEType. Slots other than ZOLO are done after the brand strip, as
// Update alone keeps them current.
void DeviceTypeItem::SetDeviceType(BLEType type, bool isSelectPower, std::function<void(BLEType)> onClick) {
  int i = ToInt(type);
  engine::Log::Info("SetDeviceType: ", i, " _deviceTypeTextDic==", kDeviceTypeTextDic[i]);
  _isSelectPower = isSelectPower;
  _bleType = type;
  typeIcon->SetSprite(typeIconSprites[i]);
  typeText->SetText(Tr(kDeviceTypeTextDic[i]));
  button->onClick.RemoveAllListeners();
  button->onClick.AddListener([onClick, type] {
    if (onClick) onClick(type);
  });
  Show(powerObj, type == BLEType::ZOLO);
  Show(gearObj, type == BLEType::ZOLO);
  SetupBrandsUI();
  if (type != BLEType::ZOLO) return;
  auto* hub = RootMessageHub();
  if (!hub) return;
  // The handlers hold a raw `this`, so the tokens are kept for OnDestroy to cancel; a message
  // after that would reach a dead row.
  tokens_.push_back(hub->Subscribe<ZoloGearMsg>([this](const ZoloGearMsg& m) { SetupGearUI(m.currentGearRear, m.currentGearFront); }));
  tokens_.push_back(hub->Subscribe<ZoloBatteryMsg>([this](const ZoloBatteryMsg& m) { SetbatteryUI(m.batterySoc); }));
  tokens_.push_back(hub->Subscribe<ZoloSceneListMsg>(
      [this](const ZoloSceneListMsg& m) { SetupSceneListUI(m.serverSceneList, m.localScenesList); }));
  tokens_.push_back(hub->Subscribe<ZoloCurrentSceneMsg>(
      [this](const ZoloCurrentSceneMsg& m) { SetCurrentSceneUI(m.serverSceneList, m.currentSceneNumer); }));
}

void DeviceTypeItem::OnDestroy() {
  // The hub can be gone before the row is, in which case there is nothing to unsubscribe from.
  if (auto* hub = RootMessageHub())
    for (auto& t : tokens_) hub->Unsubscribe(t);
  tokens_.clear();
}

void DeviceTypeItem::OnEnable() { Show(zoloSceneParent, false); }

// The strip appears only with a home root present, a sport other than the bicycle and a brand
// entry for this slot. The content's height is set on both paths, since an earlier call may have
// left it at the other value.
void DeviceTypeItem::SetupBrandsUI() {
  if (!brandObject) return;
  auto* hub = BLEBridge::manager;
  auto* types = DeviceTypeManager::current;
  ConnectMode mode = hub ? hub->connectMode() : ConnectMode::Bicycle;
  const std::vector<SupportedBand>* brands = nullptr;
  if (types)
    if (auto it = types->supportBandDict.find(_bleType); it != types->supportBandDict.end()) brands = &it->second;
  bool used = DeviceUI::instance && mode != ConnectMode::Bicycle && brands;
  if (!used) {
    Show(brandObject, false);
    // A rower slot with no brands still takes the raised height, -15.8 instead of -36.1, so it
    // stands level with rower slots that have a strip.
    bool rowerWithout = DeviceUI::instance && mode == ConnectMode::Rower && !brands;
    {
      auto& tf = contentObject->transform();
      auto p = tf.localPosition();
      p.y = rowerWithout ? kContentWithBrands : kContentWithoutBrands;
      tf.SetLocalPosition(p);
    }
    return;
  }
  Show(brandObject, true);
  {
    auto& tf = contentObject->transform();
    auto p = tf.localPosition();
    p.y = kContentWithBrands;
    tf.SetLocalPosition(p);
  }
  // All images are hidden first; a picture is shown again only once its download has finished, so
  // no stale or blank logo is seen.
  for (auto* img : supportBrandImgs) Show(img, false);
  if (brands->size() > 3) Show(supportBrandImgs[3], true);
  // Two brands fill images 0 and 1; five fill 0 to 2 and the fourth image leads to the rest.
  for (size_t i = 0; i < std::min<size_t>(3, brands->size()); ++i) {
    auto* img = supportBrandImgs[i];
    // The row may be destroyed during the download, so the callback asks the target for the image
    // again instead of keeping the pointer.
    auto target = ImageTarget::Of(img);
    engine::StartRoutine(ImageCache::DownloadImage((*brands)[i].thumb, target, [target] {
      if (auto* shown = target.Get()) shown->gameObject()->SetActive(true);
    }));
  }
}

// Derives the whole look from three flags each frame. An empty slot is dark with grey text; a
// linked device has a white label and shows its value; a device without a link shows the no-signal
// marks, unless isVorna holds, in which case it shows its value.
void DeviceTypeItem::Update() {
  auto* hub = BLEBridge::manager;
  auto dev = hub ? hub->GetDeviceInfoByType(_bleType) : nullptr;
  // A slot whose machine the phone's health ecosystem serves shows as empty: its tile stands for it.
  const bool exclusive = EcologyManager::manager && EcologyManager::manager->IsExclusiveDevice(_bleType);
  bool empty = !dev || exclusive;
  bool connected = !empty && dev->connectStatus == 1;
  bool vorna = !empty && dev->isVorna();
  bgImage->color = Hex(empty ? 0x252935 : 0x343D5A);
  typeIcon->color = Hex(empty ? 0x6B6F75 : Util::kAccentRgb);
  typeText->color = Hex(empty ? 0x989DA3 : connected ? 0xFFFFFF : 0xC1C4C9);
  Show(deviceNameText, !empty);
  deviceNameText->color = Hex(connected ? 0x00A8D3 : 0xC1C4C9);
  Show(valueText, connected || vorna);
  Show(noSignalIcon, !empty && !connected && !vorna);
  Show(noSignalText, !empty && !connected && !vorna);
  Show(findDeviceText, exclusive || (!dev && hub && hub->ContainAvailableDevice(ToInt(_bleType))));
  if (_bleType == BLEType::ZOLO) SetZoloUI();
  // Must come before the first unguarded use of `dev`, which is null for a slot without a device.
  if (empty) {
    ResetZoloUI(true);
    return;
  }
  deviceNameText->SetText(dev->GetName(&hub->profiles));
  if (!connected) {
    // A scene can't be switched without a link, so an open picker is closed.
    Show(zoloSceneParent, false);
    ResetZoloUI(true);
    if (!vorna) return;
  } else {
    ResetZoloUI(false);
  }
  if (_bleType == BLEType::ZOLO) return;  // its value text is the gear display
  valueText->SetText(DevicePageRules::SlotValue(_bleType, *dev, [](const std::string& k) { return Tr(k); }));
}

// The timer starts at 4, above the limit of 1, so the first frame fills the display at once; later
// refreshes come a little over a second apart.
void DeviceTypeItem::SetZoloUI() {
  zoloTimer += static_cast<float>(engine::Time::deltaTime());
  if (zoloTimer <= 1) return;
  // Reset before the device test, so an absent device is looked for once a second and not each
  // frame.
  zoloTimer = 0;
  auto dev = ZoloDevice();
  if (!dev) return;
  auto& z = VrelManager::Session(dev).zoloStatus;
  SetbatteryUI(z.batterySoc);
  SetupGearUI(z.currentGearRear, z.currentGearFront);
  SetCurrentSceneUI(z.serverSceneList, z.currentSceneNumber);
  SetupSceneListUI(z.serverSceneList, z.localScenesList);
}

// Does nothing for other slots, whose battery and gear parts SetDeviceType has already hidden.
void DeviceTypeItem::ResetZoloUI(bool hide) {
  if (_bleType != BLEType::ZOLO) return;
  Show(powerObj, !hide);
  Show(gearObj, !hide);
}

// The limit is exclusive: 5 gives red, 6 gives white.
engine::Color DeviceTypeItem::BatteryColour(int percent) { return percent < 6 ? Hex(0xF94B4B) : Hex(0xFFFFFF); }

void DeviceTypeItem::SetbatteryUI(int percent) {
  if (!IsHaveZolo()) return;
  powerText->SetText(std::to_string(percent) + "%");
  // The fill runs from 0 to 1, so 80 percent becomes 0.8.
  powerSlider->SetFillAmount(static_cast<float>(percent) / 100.0f);
  powerSlider->color = BatteryColour(percent);
}

// Unknown halves become dashes on their own: rear 5 with front 0 reads "--/5档", and rear 0 with
// front 0 reads "--/--".
std::string DeviceTypeItem::GearText(int rear, int front) {
  std::string ring = front == 1 ? Tr("小盘") : front == 2 ? Tr("大盘") : "--";
  return rear != 0 ? Tr("{0}/{1}档", ring, rear) : ring + "/--";
}

void DeviceTypeItem::SetupGearUI(int currentGearRear, int currentGearFront) {
  if (!IsHaveZolo()) return;
  valueText->SetText(GearText(currentGearRear, currentGearFront));
}

void DeviceTypeItem::SetCurrentSceneUI(const std::vector<ServerSceneInfo>& scenes, int currentSceneNumber) {
  if (!IsHaveZolo()) return;
  // Cleared first, so a number that matches no listed scene leaves the text blank and not on the
  // previous scene.
  zoloSceneType->SetText("");
  for (const auto& s : scenes)
    if (s.SceneId == currentSceneNumber) zoloSceneType->SetText(s.SceneName);
}

// Destroys and rebuilds the entries on each call, so no pointer into sceneItems may be kept across
// a refresh.
void DeviceTypeItem::SetupSceneListUI(const std::vector<ServerSceneInfo>& scenes, const std::vector<SceneListInfo>& local) {
  if (!IsHaveZolo()) return;
  for (auto* item : sceneItems) engine::GameObject::Destroy(item->gameObject());
  sceneItems.clear();
  local_ = local;
  for (size_t i = 0; i < scenes.size(); ++i) {
    // Entries run downwards from 80 in steps of 40; five of them, 80 to -80, fill the 200 high
    // content exactly.
    auto* item = ZOLOSceneItem::Create(zoloSceneContent, 80.0f - 40.0f * static_cast<float>(i));
    ServerSceneInfo scene = scenes[i];
    // The scene is copied because `scenes` belongs to the caller, while local_ is read at the tap
    // and so is the latest list.
    item->SetContent(scene.SceneName, [this, scene] { OnSceneChosen(scene, local_); }, i + 1 == scenes.size());
    sceneItems.push_back(item);
  }
}

// Asks before switching, and switches only to a scene whose number is also in the device's local
// list. Without the dialog nothing is sent.
void DeviceTypeItem::OnSceneChosen(const ServerSceneInfo& scene, const std::vector<SceneListInfo>& local) {
  engine::Log::Info("SceneItem: ", scene.SceneName, " clicked");
  Show(zoloSceneParent, false);
  auto* gc = GameController::manager;
  if (!gc || !gc->infoConfirmAlert) return;
  // The dialog can outlive the row, so its answer checks this handle before using `this`. The
  // local list is captured by value, since a refresh may replace local_ while the question is
  // open.
  auto alive = gameObject()->Handle();
  int id = scene.SceneId;
  gc->infoConfirmAlert->ShowWithText(
      "Tips", Tr("确认要切换场景吗？"),
      [this, alive, id, local] {
        if (!alive.lock()) return;
        for (const auto& l : local)
          if (l.SceneNumber == id) {
            SwitchZoloScene(l.SceneNumber);
            Show(zoloSceneParent, false);
            return;
          }
            // Reached only when no local scene matched, as a match returns from the loop.
            if (auto* g = GameController::manager; g && g->fullScreenWarningAlert) g->fullScreenWarningAlert->Show(Tr("切换场景失败"));
      },
      {}, "YES", "", ConfirmAlertType::Single);
}

// Puts the decimal number, brought to an even length, in place of the "{0}" in the message's
// template: scene 12 inserts "12". The template must contain that mark, because
// std::string::replace throws when given the npos of a failed find.
std::string DeviceTypeItem::SceneSwitchData(int n) {
  std::string data = ZOLOStatus::SetSceneSwitchMessage().data;
  std::string digits = Util::FormatToEvenLength(std::to_string(n));
  for (auto& ch : digits) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  data.replace(data.find("{0}"), 3, digits);
  return data;
}

void DeviceTypeItem::SwitchZoloScene(int sceneNumber) {
  // Looked up again here, as the device may have left while the rider was answering.
  auto dev = ZoloDevice();
  if (!dev) return;
  VrelMessage message = ZOLOStatus::SetSceneSwitchMessage();
  message.data = SceneSwitchData(sceneNumber);
  VrelManager::Session(dev).SendNoStatus(dev->UUID, message);
}

bool DeviceTypeItem::IsHaveZolo() { return ZoloDevice() != nullptr; }

}  // namespace quorin
