/*
 * Runs a device search for one slot and follows the chosen device until it connects or fails.
 * SetSearchDevice resets the hub and starts a delayed scan; from then on Update merges connected,
 * reported and network devices into rows on each frame. A tap on a row goes through
 * MarkConnecting, which makes Update call WatchConnection until success, an error or a timeout.
 * Failure dialogs lead back through Retry to SetSearchDevice, while success leaves by the back
 * button's path. The root's devCache ties a device's uuid to its row, and inRide selects the
 * reduced layout and different dialogs and timing.
 */
#include "devices/pages/DeviceSearchPanelUI.h"

#include "devices/bridge/BLEBridge.h"
#include "devices/bridge/DeviceLog.h"
#include "devices/bridge/DeviceUtils.h"
#include "devices/network/WahooNetManager.h"
#include "devices/pages/DevicePageRoot.h"
#include "devices/pages/DeviceSearchItem.h"
#include "engine/AppConfig.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/text/Texts.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "foundation/DialogKit.h"
#include "foundation/InfoConfirmAlert.h"
#include "foundation/LargeInfoConfirmAlert.h"
#include "foundation/UtilDelay.h"
#include "foundation/UtilUi.h"
#include "foundation/widgets/TextEffects.h"
#include "shell/GameController.h"
#include "shell/I18N.h"

namespace quorin {

namespace {

const engine::AppConfig::Setting kSupportSite{"support_site_url", "https://support.quorin.test", 0,
                                              "the product's support site (help pages opened in the browser)"};

BLEBridge* Hub() { return BLEBridge::manager; }


// The connection report of a device `slot` held when it connected, built when it is sent.
void SendConnectReport(const std::string& uuid, int slot) {
  // This runs seconds after the connection, so the hub and the device are looked up afresh, and
  // nothing is sent if either is gone by then.
  auto* hub = Hub();
  if (!hub) return;
  auto dev = hub->GetDeviceInfoByUUID(uuid);
  if (!dev) return;
  auto body = hub->DeviceInfoBody(*dev, "connect Success");
  body["type"] = DeviceUtils::GetUploadDeviceType(static_cast<BLEType>(slot));
  // The log sink also tells the API (its device-connection notice); both copies leave out the
  // device's address and serial until the rider consented.
  DeviceLog::Event("device", "connect", body);
}

void SendFail(const std::string& message, const std::string& name, const std::string& uuid) {
  nlohmann::ordered_json body;
  body["message"] = message;
  body["name"] = name;
  body["uuid"] = uuid;
  DeviceLog::Event("device", "fail", body);
}

}  // namespace

std::string DeviceSearchPanelUI::SupportSite() { return kSupportSite.Get(); }

// In a ride the heading, Bluetooth status and help link are not created and their pointers stay
// null, so code that uses them has to test the pointer or inRide first.
DeviceSearchPanelUI* DeviceSearchPanelUI::Build(engine::GameObject* parent, DevicePageRoot* root, bool inRide) {
  auto* go = DialogKit::MakePanel(parent, inRide ? "GameDeviceSearchPanelUI" : "DeviceSearchPanelUI");
  go->SetActive(false);
  auto* p = go->AddComponent<DeviceSearchPanelUI>();
  p->inRide = inRide;
  p->root = root;
  p->backButton = DialogKit::MakeButton(go, "backButton", {-300, 300}, {80, 50}, Tr("BACK")).first;
  if (!inRide) {
    // The slot's heading on a line of its own under the back button, reaching past the list's
    // edges as far as the back and status buttons' outer edges, so every slot's wording stands
    // whole (a heading longer than that runs through it).
    p->naviMsg = SlideLeftText::Create(go, "naviMsg", {0, 248}, {760, 36});
    auto [bleBtn, bleText] = DialogKit::MakeButton(go, "naviBleStatusButton", {300, 300}, {60, 50}, "");
    p->naviBleStatusButton = bleBtn;
    p->naviBleStatusText = bleText;
    p->naviBleStatusImage = bleBtn->gameObject()->GetComponent<engine::ui::Image>();
    auto [noScan, noScanText] = DialogKit::MakeButton(go, "noScanDeviceButton", {0, -300}, {300, 50}, Tr("CANNOT FIND MY DEVICE"));
    p->noScanDeviceButton = noScan;
    // The help link's caption on the page (no box behind it) over a line of underscores as
    // wide as the caption.
    noScan->gameObject()->GetComponent<engine::ui::Image>()->color = {0, 0, 0, 0.01f};
    auto* fit = noScanText->gameObject()->AddComponent<engine::ui::ContentSizeFitter>();
    fit->horizontalFit = engine::ui::ContentSizeFitter::FitMode::PreferredSize;
    auto* line = p->noScanDeviceButton->gameObject()->AddComponent<TextUnderLine>();
    line->parentText = noScanText;
    line->underlineText = DialogKit::MakeText(noScan->gameObject(), "underline", {0, -12}, {20, 30}, "_", noScanText->fontSize);
    line->underlineText->wrap = false;
  }
  p->itemParent = DialogKit::MakeRect(go, "itemParent", {0, -34}, {640, 460});
  p->itemParent->AddComponent<engine::ui::VerticalLayoutGroup>()->spacing = 4;
  // This header has to stay the first child: RowCount subtracts it and DeleteRows starts at index
  // 1 to keep it.
  DialogKit::MakeRect(p->itemParent, "header", {0, 0}, {640, 10})
      ->AddComponent<engine::ui::LayoutElement>()
      ->SetPreferredSize(640, 10);
  p->backButton->onClick.AddListener([p] { p->OnClickBackButton(); });
  if (!inRide) {
    p->naviBleStatusButton->onClick.AddListener([] {
      auto* gc = GameController::manager;
      auto* hub = Hub();
      // The button has something to say only while Bluetooth is off; with bleStatus set, a tap
      // does nothing.
      if (!gc || !gc->infoConfirmAlert || (hub && hub->bleStatus)) return;
      gc->infoConfirmAlert->ShowWithText(
          Tr("TIPS"), Tr("Bluetooth is turned off, you will not be able to search for and connect to devices via Bluetooth."),
          {}, {}, Tr("DETERMINE"), "", ConfirmAlertType::Single);
    });
    p->noScanDeviceButton->onClick.AddListener([p] { p->OnShowNoScanDeviceDialog(); });
  }
  return p;
}

// Header plus three rows gives 4 - 1 = 3; the lower bound of 0 covers a parent that has no
// children.
int DeviceSearchPanelUI::RowCount() const { return itemParent ? std::max(0, itemParent->ChildCount() - 1) : 0; }

// Gives null both for a uuid this search has not listed and for one whose row has since been
// deleted. MergeEntry has to tell these apart, so it looks in devCache itself first.
DeviceSearchItem* DeviceSearchPanelUI::RowOf(const std::string& uuid) const {
  if (!root) return nullptr;
  auto it = root->devCache.find(uuid);
  if (it == root->devCache.end()) return nullptr;
  auto go = it->second.lock();
  return go && !go->destroyed() ? go->GetComponent<DeviceSearchItem>() : nullptr;
}

// Leaves devCache alone, so a deleted device still counts as listed and gets no new row until
// SetSearchDevice clears the cache.
void DeviceSearchPanelUI::DeleteRows() {
  if (itemParent) Util::DeleteChildren(itemParent, 1);
}

void DeviceSearchPanelUI::OnEnable() {
  connectTimer = 0;
  searchTimer = 0;
  if (inRide) return;
  // Starts out true so that the no-device timer counts from the first searching frame, before
  // Update has worked out the real value.
  noDevice = true;
  // The location reminder (Android with the location service off); the search does not wait.
  if (hooks.locationServiceOn && !hooks.locationServiceOn()) {
    if (auto* gc = GameController::manager; gc && gc->infoConfirmAlert)
      gc->infoConfirmAlert->ShowWithText(
          Tr("TIPS"),
          Tr("Please open the positioning for Bluetooth search equipment (the top drop -down menu lights up the positioning icon)"),
          {}, {}, Tr("I got it"), "", ConfirmAlertType::Single);
  }
}

void DeviceSearchPanelUI::OnDisable() {
  currentSearchStatus_ = false;
  // A negative value switches the no-device timer off; OnEnable or Retry sets it back to 0.
  if (!inRide) searchTimer = -1;
  DeleteRows();
}

// Rows of an earlier search must be deleted before this call. It empties devCache, so a device
// whose old row still stood would be given a second one. Reconnecting stays paused from here until
// OnClickBackButton lifts the pause.
void DeviceSearchPanelUI::SetSearchDevice(BLEType slot) {
  auto* hub = Hub();
  if (!hub) {
    engine::Log::Warning("[DevicePages] no device hub to search with");
    return;
  }
  int s = ToInt(slot);
  DeviceLog::Event("device", "search/ble", nlohmann::ordered_json{{"type", DeviceUtils::GetUploadDeviceType(slot)}});
  if (naviMsg) naviMsg->SetText(Tr(DevicePageRules::NaviMsg(slot)));
  if (root) root->devCache.clear();
  hub->CurrentScanDeviceType = s;
  hub->SearchOperation(false);
  hub->StopScanAndConnect();
  hub->pause_re_connect = true;
  // The report is parsed whole on each frame, so entries left from the previous search would
  // reappear as rows at once.
  hub->devicesString.clear();
  // Searching counts as on before the scan starts: during the 2 second wait Update already lists
  // connected and network devices, and the no-device timer is already running.
  currentSearchStatus_ = true;
  // A second search begun within the wait replaces the first one's pending start, so a scan for
  // the earlier slot does not follow.
  if (delayScan_.IsRunning()) delayScan_.Stop();
  delayScan_ = StartCoroutine(DelayScanning(s));
}

engine::Task<void> DeviceSearchPanelUI::DelayScanning(int slot) {
  co_await engine::WaitSecondsRealtime(2);
  // The hub is fetched after the wait, not before, because it may have gone in the meantime.
  if (auto* hub = Hub()) hub->StartScan(slot);
}

// Serves both the rider's tap and a successful connection, since WatchConnection invokes the same
// button.
void DeviceSearchPanelUI::OnClickBackButton() {
  DeleteRows();
  // Read before the panel is hidden, as it would be false afterwards. A panel that was already
  // hidden must not switch the root to the type page.
  bool shown = gameObject()->activeSelf();
  gameObject()->SetActive(false);
  if (shown && root) root->ShowPage(DevicePageType::Type);
  if (delayScan_.IsRunning()) delayScan_.Stop();
  searchTimer = 0;
  if (auto* hub = Hub()) {
    hub->StopScan();
    hub->pause_re_connect = false;
  }
}

// A non-empty connectingUUID is what makes Update call WatchConnection. The row may be null: the
// connection is still watched, but no row shows a spinner or blocks taps. Resetting the timer
// gives each attempt its own 20 seconds.
void DeviceSearchPanelUI::MarkConnecting(DeviceSearchItem* row, const std::string& uuid) {
  connectingUUID = uuid;
  DeviceSearchItem::SetConnecting(row);
  connectTimer = 0;
}

// Offers devices the hub already holds for other slots; a tap copies the device to the current
// slot instead of connecting anew. Runs on each searching frame, with devCache keeping it to one
// row per device. The hub and root must exist, which Update checks beforehand.
void DeviceSearchPanelUI::AddConnectedCandidates() {
  auto* hub = Hub();
  int slot = hub->CurrentScanDeviceType;
  for (auto& [otherSlot, dev] : hub->FilterConnectedDevice(slot)) {
    if (!dev) continue;
    // Set before the filters below, so in a ride even a device that gets no row here stops the
    // no-device reminder.
    if (inRide) metDevice_ = true;
    std::string shown = dev->GetName(&hub->profiles);
    // The name is lowered first, so "Corvel" and "CORVEL" both match; such devices are not offered
    // for the Power slot.
    if (slot == ToInt(BLEType::Power) && DeviceUtils::Lower(shown).find("corvel") != std::string::npos) continue;
    if (DeviceUtils::IsIrakeDevice(dev->Name) && slot != ToInt(BLEType::SpinningBike)) continue;
    if (root->devCache.count(dev->UUID)) continue;
    auto* row = DeviceSearchItem::Create(itemParent, dev->UUID);
    // The tap comes long after this loop, so the callback keeps its own copy of the uuid.
    std::string uuid = dev->UUID;
    row->SetContent(dev->Name, hub->GetBrandByModelNum(dev->ManufactorId, dev->ModelId()), 0, dev->ModelId(),
                    dev->ManufactorId, dev->hdVersion, dev->isNetDevice, [this, row, uuid] {
                      if (auto* h = Hub()) h->CopyDeviceTo(static_cast<BLEType>(h->CurrentScanDeviceType), uuid);
                      MarkConnecting(row, uuid);
                    });
    root->devCache[uuid] = row->gameObject()->weak_from_this();
  }
}

// Adds or refreshes the row of one discovered device. It runs for the same device on each frame,
// so each step has to bear repeating. The hub and root must be set.
void DeviceSearchPanelUI::MergeEntry(const BLEBriefInfo& info, bool recordVersion) {
  auto* hub = Hub();
  if (inRide) metDevice_ = true;
  // A device the hub already contains gets neither a row nor a refresh from discovery.
  if (hub->ContainsDevice(info.uuid)) return;
  // Hardware version 2 with software "1.05" is stored as "2,1.05".
  if (recordVersion) hub->AddBleVersion(info.uuid, std::to_string(info.hdVersion) + "," + info.softVersion);
  int slot = hub->CurrentScanDeviceType;
  bool fits = BLEBridge::ContainsSearchType(info.deviceBit, slot);
  // The slot and the row are looked up when the tap comes, not when the row is filled. The entry
  // is captured by value because the parsed report is gone by then.
  auto connect = [this, info] {
    auto* h = Hub();
    if (!h) return;
    h->Connect(static_cast<BLEType>(h->CurrentScanDeviceType), info);
    MarkConnecting(RowOf(info.uuid), info.uuid);
  };
  auto it = root->devCache.find(info.uuid);
  if (it == root->devCache.end()) {
    // Nothing is cached for a device that does not fit, so it is tested again on the next frame
    // and can still get a row if its device bits change.
    if (!fits) return;
    auto* row = DeviceSearchItem::Create(itemParent, info.uuid);
    row->SetContent(info.name, hub->GetBrandByModelNum(info.manuId, info.model), info.rssi, info.model, info.manuId,
                    info.hdVersion, info.isNetDevice, connect);
    root->devCache[info.uuid] = row->gameObject()->weak_from_this();
    return;
  }
  auto* row = RowOf(info.uuid);
  if (!row) return;  // its row was deleted in this search
  // The row is hidden, not deleted, so its cache entry still leads to a live row.
  if (!fits) row->gameObject()->SetActive(false);
  row->SetContent(info.name, hub->GetBrandByModelNum(info.manuId, info.model), info.rssi, info.model, info.manuId,
                  info.hdVersion, info.isNetDevice, connect);
}

void DeviceSearchPanelUI::ShowWahooNetDevice() {
  for (auto& [uuid, info] : WahooNetManager::Instance().scanDeviceDic) {
    if (info.uuid.empty()) break;
    // Network devices have their version recorded only in a ride, whereas entries of the discovery
    // report have it recorded in both modes.
    MergeEntry(info, inRide);
  }
}

// The Bluetooth indicator is refreshed even when no search runs; everything after it needs an
// active search and a root, which the helpers use without checking.
void DeviceSearchPanelUI::Update() {
  auto* hub = Hub();
  if (!hub) return;
  // bleShown_ forces the first drawing; without it, a status equal to the initial
  // currentBleStatus_ would leave the button undrawn.
  if (!inRide && (!bleShown_ || hub->bleStatus != currentBleStatus_)) {
    bleShown_ = true;
    currentBleStatus_ = hub->bleStatus;
    if (naviBleStatusImage) naviBleStatusImage->SetSprite(bleStatusImageSprites[currentBleStatus_ ? 1 : 0]);
    if (naviBleStatusText) {
      naviBleStatusText->SetText(currentBleStatus_ ? "" : Tr("Bluetooth is off"));
      naviBleStatusText->gameObject()->SetActive(!currentBleStatus_);
    }
  }
  if (!currentSearchStatus_ || !root) return;
  float dt = static_cast<float>(engine::Time::deltaTime());

  // No-device timer.
  if (noDevice && searchTimer >= 0) {
    searchTimer += dt;
    float limit = inRide ? 15.0f : 10.0f;
    if (searchTimer > limit) {
      // On the page the dialog comes once, after 10 seconds, and -1 then keeps the timer off until
      // Retry. In a ride the count restarts, so the dialog can return after another 15 seconds.
      searchTimer = inRide ? 0 : -1;
      OnShowNoScanDeviceDialog();
    }
  }
  AddConnectedCandidates();
  // The discovery report, parsed whole every frame.
  const std::string& report = hub->devicesString;
  size_t start = 0;
  // Splits at semicolons and skips empty pieces. For "A;B" the pieces start at 0 and 2, then start
  // becomes 4, past the size of 3, and the loop ends. An empty report passes once without yielding
  // an entry, and a piece that FromList cannot read is dropped.
  while (start <= report.size()) {
    size_t end = report.find(';', start);
    if (end == std::string::npos) end = report.size();
    if (end > start) {
      if (auto info = BLEBriefInfo::FromList(SplitFields(report.substr(start, end - start)))) MergeEntry(*info, true);
    }
    start = end + 1;
  }
  ShowWahooNetDevice();
  // In a ride one sighting is enough, even without a row; on the page at least one row must be in
  // the list.
  noDevice = inRide ? !metDevice_ : RowCount() == 0;
  // Comes last because a successful connection hides the panel and deletes the rows.
  if (!connectingUUID.empty()) WatchConnection();
}

// Each of the three endings clears both connectingUUID and the shared connecting row: the first
// stops further calls from Update, the second lets the rows take taps again. Until one is reached,
// the method simply returns and waits for the next frame.
void DeviceSearchPanelUI::WatchConnection() {
  auto* hub = Hub();
  int slot = hub->CurrentScanDeviceType;
  connectTimer += static_cast<float>(engine::Time::deltaTime());
  auto* row = DeviceSearchItem::ConnectingItem();
  // Taken before the connecting row is cleared, since the failure reports need it; it is empty if
  // the row no longer exists.
  std::string shownName = row && row->nameText ? row->nameText->text : "";
  if (connectTimer > 20) {
    SendFail("time out", shownName, connectingUUID);
    connectTimer = 0;
    hub->UnlinkDevice(slot);
    connectingUUID.clear();
    DeviceSearchItem::SetConnecting(nullptr);
    OnShowConnectFailDialog(0);
    return;
  }
  auto dev = hub->GetDeviceInfoByUUID(connectingUUID);
  // No record of the device yet is not a failure; the 20 second limit ends the wait if none
  // appears.
  if (!dev) return;
  if (dev->connectStatus == 2) {
    SendFail("error", shownName, connectingUUID);
    // Copied before unlinking, so the dialog does not depend on what UnlinkDevice leaves of the
    // record.
    int reason = dev->failReason;
    hub->UnlinkDevice(slot);
    connectingUUID.clear();
    DeviceSearchItem::SetConnecting(nullptr);
    OnShowConnectFailDialog(reason);
    return;
  }
  if (dev->connectStatus != 1) return;
  // The report names the slot the device was connected to, taken now.
  std::string uuid = connectingUUID;
  // Captures values and not the panel, which is hidden a few lines below and may be gone after 5
  // seconds. The uuid copy is needed because connectingUUID is cleared next.
  Util::DelayExecuteWithSecond(5, [uuid, slot] { SendConnectReport(uuid, slot); });
  connectingUUID.clear();
  DeviceSearchItem::SetConnecting(nullptr);
  // Back to the overview first, so that the speed-trainer or flywheel choice stays on top.
  DevicePageRoot* r = root;
  // Runs OnClickBackButton through its listener: rows deleted, panel hidden, scan stopped and
  // reconnecting allowed again.
  backButton->onClick.Invoke();
  if (slot == ToInt(BLEType::Speed)) r->ShowSpeedTypePanel();
  if (slot == ToInt(BLEType::SpinningBike)) r->ShowFlywheelTypePanel();
  r->AfterConnected();
}

// Wraps an answer that needs the panel, so that a dialog holds only a weak reference. The callback
// receives the panel found at the time of the answer, not a pointer from when the dialog opened.
Util::NoneParamFunction DeviceSearchPanelUI::Later(std::function<void(DeviceSearchPanelUI*)> f) {
  // A dialog may outlive the page (a scene change): the answer then finds no panel and is dropped.
  std::weak_ptr<engine::GameObject> self = gameObject()->weak_from_this();
  return [self, f = std::move(f)] {
    auto go = self.lock();
    if (!go || go->destroyed()) return;
    if (auto* p = go->GetComponent<DeviceSearchPanelUI>()) f(p);
  };
}

// Repeats the search for the same slot. The rows go first because SetSearchDevice empties
// devCache, and setting searchTimer to 0 revives a no-device timer that had been switched off with
// -1. Without a hub the search stays off.
void DeviceSearchPanelUI::Retry() {
  currentSearchStatus_ = false;
  DeleteRows();
  searchTimer = 0;
  connectTimer = 0;
  if (auto* hub = Hub()) SetSearchDevice(static_cast<BLEType>(hub->CurrentScanDeviceType));
}

// Reached from the timer in Update and, on the page, from the help link. A ride offers the
// compatibility page in the browser; the page offers the help centre and also passes Retry, bound
// through Later because it needs the panel.
void DeviceSearchPanelUI::OnShowNoScanDeviceDialog() {
  auto* gc = GameController::manager;
  if (!gc) return;
  if (inRide) {
    if (!gc->infoConfirmAlert) return;
    gc->infoConfirmAlert->ShowWithText(
        Tr("TIPS"), Tr(DevicePageRules::kNoDeviceText),
        [] {
          std::string url = SupportSite() + DevicePageRules::kCompatiblePath;
          if (hooks.openURL) hooks.openURL(url);
          else engine::Log::Warning("[DevicePages] no browser for ", url);
        },
        {}, Tr("COMPATIBLE DEVICES"), "", ConfirmAlertType::Single, 20, 160, engine::ui::TextAnchor::MiddleCenter,
        true);
    return;
  }
  if (!gc->largeInfoConfirmAlert) return;
  gc->largeInfoConfirmAlert->ShowWithText(
      Tr("TIPS"), Tr(DevicePageRules::kNoDeviceText),
      [] {
        if (hooks.openHelpCentre) hooks.openHelpCentre(0);
      },
      {}, Tr("UPLOAD MY DEVICE"), "", ConfirmAlertType::Single, 20, Later([](DeviceSearchPanelUI* p) { p->Retry(); }));
}

// A timeout arrives here with reason 0, a reported error with the device's own failReason. In a
// ride the single button retries; on the page the first button opens the help centre and the
// second retries.
void DeviceSearchPanelUI::OnShowConnectFailDialog(int reason) {
  auto* gc = GameController::manager;
  if (!gc || !gc->infoConfirmAlert) return;
  std::string text = Tr(DevicePageRules::FailText(reason));
  if (inRide) {
    gc->infoConfirmAlert->ShowWithText(Tr("TIPS"), text, Later([](DeviceSearchPanelUI* p) { p->Retry(); }), {}, Tr("RETRY"), "",
                                       ConfirmAlertType::Single, 20, 160, engine::ui::TextAnchor::MiddleCenter, true);
    return;
  }
  gc->infoConfirmAlert->ShowWithText(
      Tr("TIPS"), text,
      [] {
        if (hooks.openHelpCentre) hooks.openHelpCentre(1);
      },
      Later([](DeviceSearchPanelUI* p) {
        // The failed search had usually found a row, which left this false; setting it lets the
        // timer count from the new search's first frame.
        p->noDevice = true;
        p->Retry();
      }),
      Tr("UPLOAD MY DEVICE"), Tr("RETRY"), ConfirmAlertType::Double, 20, 160, engine::ui::TextAnchor::MiddleCenter,
      true);
}

}  // namespace quorin
