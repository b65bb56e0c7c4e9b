/*
 * Builds the list of trainer models, lets the rider pick one and writes its coefficients and name
 * to the bridge's store. Enabling a panel creates the maker blocks and rows and disabling it
 * destroys them, while the choice outlives them in two static optionals. A row's toggle sets or
 * clears both optionals; the panel learns of it by polling Choice() in Update, which enables the
 * confirm button. Confirm then saves, hides the panel and runs the close action. ParseData refills
 * both optionals from the store and discards what they held.
 */
#include "devices/pages/SpeedDeviceOptionPanel.h"

#include <algorithm>
#include <cctype>

#include "devices/bridge/BLEBridge.h"
#include "engine/Log.h"
#include "engine/text/Texts.h"
#include "foundation/DialogKit.h"
#include "shell/I18N.h"
#include "foundation/UtilColor.h"

namespace quorin {

namespace {


std::string Upper(std::string s) {
  // std::toupper is undefined for negative values, so each byte goes in as unsigned char. It works
  // byte by byte and never changes the length.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}

// Takes 0xRRGGBB and returns it opaque: 0x252935 becomes 37/255, 41/255, 53/255.
engine::Color Hex(uint32_t rgb) {
  return {((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f, 1};
}

// Compares identity and coefficients but not userSettingLevel. A choice restored by ParseData
// carries only the coefficients and the model name, so it equals a row only if the row's id and
// maker match the defaults too.
bool Same(const DeviceTypeInfo& a, const DeviceTypeInfo& b) {
  return a.id == b.id && a.manufacturerEnName == b.manufacturerEnName && a.deviceEnName == b.deviceEnName &&
         a.numA == b.numA && a.numB == b.numB && a.numC == b.numC && a.numD == b.numD;
}

}  // namespace

// ------------------------------------------------------------------ model row

SpeedDeviceTypeItem* SpeedDeviceTypeItem::Create(engine::GameObject* parent, float y) {
  auto* go = DialogKit::MakeRect(parent, "SpeedDeviceTypeItem", {0, y}, {600, kHeight});
  auto* item = go->AddComponent<SpeedDeviceTypeItem>();
  item->toggleClickBg = DialogKit::MakeImage(go, "toggleClickBg", {0, 0}, {600, kHeight}, Hex(0x252935));
  item->hardwareNameToggle = go->AddComponent<engine::ui::Toggle>();
  item->lable = DialogKit::MakeText(go, "lable", {-150, 0}, {280, 40}, "", 18);
  item->setting = DialogKit::MakeText(go, "setting", {150, 0}, {280, 40}, "", 14);
  item->setting->gameObject()->SetActive(false);
  return item;
}

// Call it once per row: each call adds another listener. info is filled before the listener
// exists, so IsSelected always has the row's model to copy.
void SpeedDeviceTypeItem::SetContent(const DeviceTypeInfo& d, engine::ui::ToggleGroup* group) {
  hardwareNameToggle->SetGroup(group);
  lable->SetText(Upper(d.deviceEnName));
  setting->SetText("      " + Tr("USER SETTING") + " " + std::to_string(d.userSettingLevel));
  info = d;
  hardwareNameToggle->onValueChanged.AddListener([this](bool on) { IsSelected(on); });
  lable->color = Hex(0xC1C4C9);
}

void SpeedDeviceTypeItem::IsSelected(bool value) {
  setting->gameObject()->SetActive(value);
  lable->color = Hex(value ? 0xFFFFFF : 0xC1C4C9);
  toggleClickBg->color = Hex(value ? Util::kAccentRgb : 0x252935);
  if (value) {
    SpeedDeviceOptionPanel::selectInfo = info;
    GameSpeedDeviceOptionPanel::selectInfo = info;
    return;
  }
  // Clears a choice only while it is still this row's model. When the rider goes from one row to
  // another, the new row may report on before the old one reports off; the old row then finds the
  // new model and leaves it alone.
  for (auto* choice : {&SpeedDeviceOptionPanel::selectInfo, &GameSpeedDeviceOptionPanel::selectInfo})
    if (*choice && Same(**choice, info)) choice->reset();
}

// ------------------------------------------------------------------ maker block

SpeedDeviceCompanyItem* SpeedDeviceCompanyItem::Create(engine::GameObject* parent, float y) {
  auto* go = DialogKit::MakeRect(parent, "SpeedDeviceCompanyItem", {0, y}, {600, kTitleHeight});
  auto* block = go->AddComponent<SpeedDeviceCompanyItem>();
  block->topText = DialogKit::MakeText(go, "topText", {0, 0}, {600, kTitleHeight}, "", 20);
  block->electiveItemParent = DialogKit::MakeRect(go, "electiveItemParent", {0, 0}, {600, 0});
  return block;
}

// Counts the rows already made, so it is right only after SetContent: three rows give 40 + 3 * 60
// = 220.
float SpeedDeviceCompanyItem::Height() const {
  return kTitleHeight + SpeedDeviceTypeItem::kHeight * static_cast<float>(rows.size());
}

void SpeedDeviceCompanyItem::SetContent(const std::string& manufacturerEnName, engine::ui::ToggleGroup* group,
                                        const std::map<std::string, std::vector<DeviceTypeInfo>>& deviceInfoDic) {
  topText->SetText(Upper(manufacturerEnName));
  auto it = deviceInfoDic.find(manufacturerEnName);
  // An unknown maker leaves a block with its heading and no rows.
  if (it == deviceInfoDic.end()) return;
  for (const auto& model : it->second) {
    // rows.size() is read before the new row is added, so the first row sits at -40, the second at
    // -100.
    float y = -kTitleHeight - SpeedDeviceTypeItem::kHeight * static_cast<float>(rows.size());
    auto* row = SpeedDeviceTypeItem::Create(electiveItemParent, y);
    row->SetContent(model, group);
    rows.push_back(row);
  }
}

// ------------------------------------------------------------------ panels

void SpeedDeviceOptionPanel::Fill(SpeedDeviceOptionPanel* p, engine::GameObject* go) {
  p->_deviceTypeManager = DeviceTypeManager::current;
  p->itemParent = engine::GameObject::Create("itemParent", go).get();
  engine::GameObject::Create("header", p->itemParent);  // the fixed first element
  p->toggleGroup = go->AddComponent<engine::ui::ToggleGroup>();
  // Lets a tap on the selected row switch it off, which leaves no choice and so disables the
  // confirm button.
  p->toggleGroup->allowSwitchOff = true;
  p->confirmBtn = DialogKit::MakeButton(go, "confirmBtn", {0, -300}, {200, 50}, Tr("CONFIRM")).first;
  // Confirm reaches the choice through the virtual Choice(), so this one listener serves both
  // panel classes.
  p->confirmBtn->onClick.AddListener([p] { p->Confirm(); });
}

SpeedDeviceOptionPanel* SpeedDeviceOptionPanel::Build(engine::GameObject* parent) {
  auto* go = DialogKit::MakePanel(parent, "SpeedDeviceOptionPanel");
  // Hidden before the component is added, because OnEnable uses confirmBtn and itemParent, which
  // exist only after Fill.
  go->SetActive(false);
  auto* p = go->AddComponent<SpeedDeviceOptionPanel>();
  Fill(p, go);
  return p;
}

GameSpeedDeviceOptionPanel* GameSpeedDeviceOptionPanel::Build(engine::GameObject* parent) {
  auto* go = DialogKit::MakePanel(parent, "GameSpeedDeviceOptionPanel");
  go->SetActive(false);
  auto* p = go->AddComponent<GameSpeedDeviceOptionPanel>();
  Fill(p, go);
  return p;
}

void SpeedDeviceOptionPanel::ParseData() {
  selectInfo.reset();
  GameSpeedDeviceOptionPanel::selectInfo.reset();
  auto& store = BLEBridge::hooks.store;
  // -1 is the default passed for a missing key, so it stands for nothing saved. Without a getFloat
  // hook both choices stay empty as well.
  if (!store.getFloat || store.getFloat(kNumKeys[0], -1) == -1) return;
  DeviceTypeInfo info;
  info.numA = store.getFloat(kNumKeys[0], 0);
  info.numB = store.getFloat(kNumKeys[1], 0);
  info.numC = store.getFloat(kNumKeys[2], 0);
  info.numD = store.getFloat(kNumKeys[3], 0);
  // The model name goes with the coefficients, so confirming a restored choice keeps it.
  if (store.getString) info.deviceEnName = store.getString(kKey, "");
  selectInfo = info;
  GameSpeedDeviceOptionPanel::selectInfo = info;
}

void SpeedDeviceOptionPanel::SetContent() {
  // Fill may have run before the table was set, so it is looked up again here; with no table the
  // list stays empty.
  if (!_deviceTypeManager) _deviceTypeManager = DeviceTypeManager::current;
  if (!_deviceTypeManager) return;
  float y = 200;
  // makerOrder gives the display order, since the map itself is sorted by name. Makers without an
  // entry in the map take up no space.
  for (const auto& maker : _deviceTypeManager->makerOrder) {
    if (!_deviceTypeManager->deviceInfoDic.count(maker)) continue;
    auto* block = SpeedDeviceCompanyItem::Create(itemParent, y);
    block->SetContent(maker, toggleGroup, _deviceTypeManager->deviceInfoDic);
    // Must follow the block's SetContent, which makes the rows Height counts. A first maker with
    // two models is 160 high, so the next block starts at 200 - 160 = 40.
    y -= block->Height();
    blocks_.push_back(block);
  }
}

void SpeedDeviceOptionPanel::SaveData() {
  auto& choice = Choice();
  if (!choice) return;
  auto& store = BLEBridge::hooks.store;
  const float nums[4] = {choice->numA, choice->numB, choice->numC, choice->numD};
  if (store.setFloat)
    for (int i = 0; i < 4; ++i) store.setFloat(kNumKeys[i], nums[i]);
  if (store.setString) store.setString(kKey, choice->deviceEnName);
  engine::Log::Info("[Device] speed trainer ", choice->deviceEnName);
}

void SpeedDeviceOptionPanel::Confirm() {
  if (!Choice()) return;
  SaveData();
  // Hiding comes after saving and before the callback, so _function finds the keys written and the
  // panel closed.
  gameObject()->SetActive(false);
  if (_function) _function();
}

// The pointers are good only while the panel stays shown, as OnDisable destroys the rows.
std::vector<SpeedDeviceTypeItem*> SpeedDeviceOptionPanel::Rows() const {
  std::vector<SpeedDeviceTypeItem*> all;
  for (auto* b : blocks_) all.insert(all.end(), b->rows.begin(), b->rows.end());
  return all;
}

void SpeedDeviceOptionPanel::OnEnable() {
  confirmBtn->SetInteractable(false);
  SetContent();
}

void SpeedDeviceOptionPanel::OnDisable() {
  for (auto* b : blocks_) engine::GameObject::Destroy(b->gameObject());
  // The rows go with their blocks. Emptying the list keeps Rows() from returning destroyed items
  // and lets the next OnEnable start afresh; the header under itemParent stays.
  blocks_.clear();
}

void SpeedDeviceOptionPanel::Update() { confirmBtn->SetInteractable(Choice().has_value()); }

}  // namespace quorin
