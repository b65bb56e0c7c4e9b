/*
 * Carries the hub's Bluetooth commands to bluetoothd over D-Bus and sends what comes back to the
 * hub object as text messages. Invoke posts each command to a bus thread, where the tables of
 * devices, services and characteristics are kept, so those need no lock; the status and last error
 * are read from outside and sit behind a mutex. BLETBInit has to come first: it opens the bus,
 * subscribes to signals and reads the existing objects. From then on signals update the tables and
 * drive connecting, reporting, notifications and reconnecting.
 */
#include "engine/plugins/bluez/BluezBluetooth.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <sdbus-c++/sdbus-c++.h>
#include <set>
#include <variant>
#include <vector>

#include "engine/Log.h"
#include "engine/plugins/NativePlugin.h"
#include "engine/plugins/bluez/BluezProfiles.h"
#include "engine/plugins/bluez/BusThread.h"

namespace quorin::engine::bluez {
namespace {

constexpr const char* kService = "org.bluez";
constexpr const char* kAdapter = "org.bluez.Adapter1";
constexpr const char* kDevice = "org.bluez.Device1";
constexpr const char* kGattService = "org.bluez.GattService1";
constexpr const char* kGattChar = "org.bluez.GattCharacteristic1";
constexpr const char* kObjectManager = "org.freedesktop.DBus.ObjectManager";

using Properties = std::map<std::string, sdbus::Variant>;
using Interfaces = std::map<std::string, Properties>;
using ManagedObjects = std::map<sdbus::ObjectPath, Interfaces>;

// Returns true only when the property is there with the asked type. Otherwise *out keeps its
// value, and callers rely on that: a change signal that carries just RSSI must not reset Connected
// or Powered.
template <typename T>
bool Prop(const Properties& p, const char* name, T* out) {
  auto it = p.find(name);
  if (it == p.end()) return false;
  try {
    if (!it->second.containsValueOfType<T>()) return false;
    *out = it->second.get<T>();
    return true;
  } catch (const sdbus::Error&) {
    return false;
  }
}

std::string Upper(std::string s) {
  // The cast to unsigned char is needed because toupper is undefined for negative char values.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Whether an object path lies below another. For the parent /a/dev_1, /a/dev_1/service2 does,
// while /a/dev_12 does not, because the next character is no slash; the parent itself does not
// either. The size test comes first so that the index is in range.
bool Under(const std::string& path, const std::string& parent) {
  return path.size() > parent.size() && path.compare(0, parent.size(), parent) == 0 && path[parent.size()] == '/';
}

bool HasFlag(const std::vector<std::string>& flags, const char* f) {
  return std::find(flags.begin(), flags.end(), f) != flags.end();
}

// The state the plug-in names for a D-Bus error of bluetoothd's side.
std::string StatusOfError(const std::string& name) {
  if (name == "org.freedesktop.DBus.Error.AccessDenied" || name == "org.bluez.Error.NotAuthorized" ||
      name == "org.bluez.Error.NotPermitted")
    return "not permitted";
  // Any other error lands here, a timeout or an empty name included.
  return "no bluetoothd";
}

std::unique_ptr<BluezBluetooth>& World() {
  static std::unique_ptr<BluezBluetooth> world;
  return world;
}

}  // namespace

class BluezBluetooth::Impl {
 public:
  explicit Impl(BluezOptions o) : opt(std::move(o)) {}
  ~Impl() { Close(); }

  void Close() {
    if (!bus) return;
    // The match slots and proxies hang on the connection, so they are released on its own thread
    // while it still exists; then the bus goes. A second Close finds no bus and returns.
    bus->Call([this] {
      matches.clear();
      proxies.clear();
    });
    bus.reset();
  }

  // ---- main thread ----
  std::string Invoke(const std::string& method, const std::vector<std::string>& args, int64_t number) {
    // Missing arguments read as empty strings. The posted work takes copies, because it runs after
    // this call may have returned.
    auto arg = [&](size_t i) { return i < args.size() ? args[i] : std::string(); };
    if (method == "BLETBInit") {
      attached = true;
      // A repeated BLETBInit keeps the bus and its tables; Init then reads the objects again and
      // answers with the status once more.
      if (!bus) bus = std::make_unique<BusThread>(opt.busAddress, [this] { Tick(); }, 100);
      bus->Post([this] { Init(); });
      return "";
    }
    // Commands before BLETBInit or after Detach are dropped without a message. The return value is
    // empty on every path, as results come back as messages to the hub.
    if (!attached || !bus) return "";
    if (method == "StartScan") {
      int type = static_cast<int>(number);
      bus->Post([this, type] { StartScan(type); });
    } else if (method == "StopScan") {
      bus->Post([this] { StopScan(); });
    } else if (method == "Connect") {
      bus->Post([this, a = arg(0)] { Connect(a); });
    } else if (method == "Disconnect") {
      bus->Post([this, a = arg(0)] { Disconnect(a); });
    } else if (BluezProfiles::IsWriteMethod(method)) {
      bus->Post([this, method, a = arg(0), hex = arg(1), extra = arg(2)] { Write(method, a, hex, extra); });
    } else {
      Log::Warning("[BlueZ] unknown method ", method);
    }
    return "";
  }

  void Detach() {
    // Cleared before the work is posted, so neither the scan end nor late replies reach the hub.
    // The bus stays open for a later BLETBInit.
    attached = false;
    if (!bus) return;
    bus->Post([this] {
      StopScan();
      for (auto& [path, d] : devs) {
        // A wanted device is told to disconnect even when its link is not up yet.
        if (d.wanted || d.connected) CallDevice(d.path, "Disconnect");
        d.wanted = false;
        d.reported = false;
        d.connecting = false;
      }
    });
  }

  std::string Status() const {
    std::lock_guard lock(textMutex);
    return status;
  }
  std::string LastError() const {
    std::lock_guard lock(textMutex);
    return lastError;
  }

  BluezOptions opt;
  std::unique_ptr<BusThread> bus;
  // Written by the main thread and read in Send on the bus thread, hence atomic.
  std::atomic<bool> attached{false};

 private:
  // A command waiting for its characteristic. triesLeft counts the first attempt too, so 3 means
  // one write and up to two repeats.
  struct Pending {
    std::vector<uint8_t> bytes;
    int triesLeft = 1;
  };
  // A remote characteristic, keyed in chars by its object path. While writing is set, the front of
  // the queue is the command under way; it is taken off only after its reply.
  struct Char {
    std::string path, uuid, service;
    std::vector<std::string> flags;
    bool notifying = false;
    bool writing = false;
    std::deque<Pending> queue;
  };
  // A device as bluetoothd knows it, together with what the hub wants of it. connected and
  // resolved mirror bluetoothd, while reported is what the hub was told; the two differ, for
  // example, while the link is up but its services are still being read.
  struct Dev {
    std::string path, address, name;
    // Placeholder until a signal strength arrives; hasRssi tells the two apart.
    int rssi = -127;
    bool hasRssi = false;
    std::vector<std::string> uuids;
    std::map<uint16_t, std::vector<uint8_t>> manufacturer;
    std::map<std::string, std::vector<uint8_t>> serviceData;
    bool connected = false, resolved = false;
    bool wanted = false;      // the hub asked for it and has not disconnected
    bool reported = false;    // the hub was told it is connected
    bool connecting = false;  // a Connect is under way
    bool seen = false;        // advertising during the running scan
    bool lacking = false;     // it did not offer the service it advertises
  };

  // ---- bus thread ----
  void SetStatus(const std::string& s) {
    std::lock_guard lock(textMutex);
    status = s;
  }
  void SetError(const std::string& e) {
    // Logged before the lock is taken, so that the mutex covers just the copy of the text.
    Log::Warning("[BlueZ] ", e);
    std::lock_guard lock(textMutex);
    lastError = e;
  }
  // The D-Bus error name in the last error ("" for none).
  std::string LastErrorName() const {
    std::lock_guard lock(textMutex);
    for (const char* n : {"org.freedesktop.DBus.Error.AccessDenied", "org.bluez.Error.NotAuthorized", "org.bluez.Error.NotPermitted"})
      if (lastError.find(n) != std::string::npos) return n;
    return "";
  }
  void Send(const char* method, const std::string& text) {
    if (attached) SendMessageToObject(kHubObject, method, text);
  }

  // Makes the proxy for an object path on first use and keeps it. The reference holds until the
  // proxies are cleared, which happens when bluetoothd leaves the bus and in Close.
  sdbus::IProxy& Proxy(const std::string& path) {
    auto& p = proxies[path];
    if (!p) p = sdbus::createProxy(*bus->Connection(), kService, path);
    return *p;
  }

  // Whole microseconds: 2.5 s gives 2500000.
  std::chrono::microseconds Timeout(double seconds) const {
    return std::chrono::microseconds(static_cast<int64_t>(seconds * 1e6));
  }

  // Sends a device method without waiting for it; a failure is logged but does not become the last
  // error. The lambda keeps the method pointer until the reply, so callers have to pass a string
  // literal.
  void CallDevice(const std::string& path, const char* method) {
    Proxy(path).callMethodAsync(method).onInterface(kDevice).withTimeout(Timeout(opt.callSeconds)).uponReplyInvoke(
        [method, path](const sdbus::Error* e) {
          if (e) Log::Info("[BlueZ] ", method, " ", path, ": ", e->getName());
        });
  }

  void Init() {
    auto* c = bus->Connection();
    if (!c) {
      SetStatus("no bus");
      SetError("no system bus: " + bus->OpenError());
      Send("OnBleStatusDisable", "");
      return;
    }
    // Subscribed once: a second set of matches would handle each signal twice. It is done before
    // Refresh, so that a change made while the objects are being read is not missed.
    if (matches.empty()) {
      std::string from = std::string("type='signal',sender='") + kService + "',";
      matches.push_back(c->addMatch(from + "interface='org.freedesktop.DBus.Properties',member='PropertiesChanged'",
                                    [this](sdbus::Message& m) { OnPropertiesChanged(m); }));
      matches.push_back(c->addMatch(from + "interface='" + kObjectManager + "'",
                                    [this](sdbus::Message& m) { OnObjectManager(m); }));
      // This signal comes from the bus itself, not from bluetoothd, and so needs its own sender in
      // the rule.
      matches.push_back(c->addMatch(
          "type='signal',sender='org.freedesktop.DBus',interface='org.freedesktop.DBus',member='NameOwnerChanged',arg0='" +
              std::string(kService) + "'",
          [this](sdbus::Message& m) { OnNameOwner(m); }));
    }
    Refresh();
    // Forced, so the hub gets an answer to BLETBInit even when the state is the same as before.
    SendStatus(true);
  }

  // Reads every object bluetoothd has.
  void Refresh() {
    ManagedObjects objects;
    try {
      Proxy("/").callMethod("GetManagedObjects").onInterface(kObjectManager).withTimeout(Timeout(opt.callSeconds)).storeResultsTo(objects);
    } catch (const sdbus::Error& e) {
      // Without an answer nothing known can be relied on, so devices, characteristics and the
      // adapter are all dropped before the status is set.
      ForgetAll();
      daemonStatus = StatusOfError(e.getName());
      SetError("bluetoothd: " + e.getName() + " " + e.getMessage());
      return;
    }
    daemonStatus.clear();
    // Emptied so that Apply chooses again. The objects are walked in path order, so with hci0 and
    // hci1 present, hci0 is taken.
    adapter.clear();
    for (auto& [path, ifaces] : objects) Apply(path, ifaces);
  }

  void Apply(const std::string& path, const Interfaces& ifaces) {
    for (auto& [name, props] : ifaces) {
      if (name == kAdapter) {
        if (adapter.empty()) adapter = path;
        // The power state counts from the chosen adapter only; a second one is passed over.
        if (path == adapter) Prop(props, "Powered", &powered);
      } else if (name == kDevice) {
        // An existing entry is updated in place, so its wanted and reported flags survive another
        // read of the objects.
        auto& d = devs[path];
        d.path = path;
        UpdateDevice(d, props, true);
      } else if (name == kGattService) {
        std::string uuid;
        Prop(props, "UUID", &uuid);
        services[path] = uuid;
      } else if (name == kGattChar) {
        auto& ch = chars[path];
        ch.path = path;
        Prop(props, "UUID", &ch.uuid);
        sdbus::ObjectPath service;
        // The path of the owning service; Resolved uses it to find that service's UUID.
        if (Prop(props, "Service", &service)) ch.service = service;
        Prop(props, "Flags", &ch.flags);
        Prop(props, "Notifying", &ch.notifying);
      }
    }
  }

  // Takes the device properties; returns whether the device advertised (a new signal strength
  // or advertising data).
  bool UpdateDevice(Dev& d, const Properties& p, bool added) {
    bool advertised = false;
    std::string s;
    if (Prop(p, "Address", &s)) d.address = Upper(s);
    // The alias only fills an empty name, and a real Name then replaces it. With the alias "A1"
    // and the name "Strap" the result is "Strap", also when Name comes in a later signal.
    if (Prop(p, "Alias", &s) && d.name.empty()) d.name = s;
    if (Prop(p, "Name", &s)) d.name = s;
    int16_t rssi = 0;
    if (Prop(p, "RSSI", &rssi)) d.rssi = rssi, d.hasRssi = true, advertised = true;
    Prop(p, "UUIDs", &d.uuids);
    auto m = p.find("ManufacturerData");
    if (m != p.end() && m->second.containsValueOfType<std::map<uint16_t, sdbus::Variant>>()) {
      // The property carries the whole map, so entries from the previous advertisement are removed
      // first.
      d.manufacturer.clear();
      for (auto& [id, v] : m->second.get<std::map<uint16_t, sdbus::Variant>>())
        if (v.containsValueOfType<std::vector<uint8_t>>()) d.manufacturer[id] = v.get<std::vector<uint8_t>>();
      advertised = true;
    }
    auto sd = p.find("ServiceData");
    if (sd != p.end() && sd->second.containsValueOfType<std::map<std::string, sdbus::Variant>>()) {
      d.serviceData.clear();
      for (auto& [uuid, v] : sd->second.get<std::map<std::string, sdbus::Variant>>())
        if (v.containsValueOfType<std::vector<uint8_t>>()) d.serviceData[uuid] = v.get<std::vector<uint8_t>>();
      advertised = true;
    }
    bool b = false;
    if (Prop(p, "Connected", &b)) d.connected = b;
    if (Prop(p, "ServicesResolved", &b)) d.resolved = b;
    return advertised || (added && d.hasRssi);
  }

  bool Ready() const { return daemonStatus.empty() && !adapter.empty() && powered; }

  void SendStatus(bool always) {
    // The first obstacle wins: no daemon, then no adapter, then no power.
    std::string s = !daemonStatus.empty() ? daemonStatus : adapter.empty() ? "no adapter" : !powered ? "adapter off" : "ready";
    bool was = lastReady;
    lastReady = s == "ready";
    SetStatus(s);
    // Unless forced, the hub hears only of a change between ready and not ready. Going from "no
    // adapter" to "adapter off" updates the status text but sends nothing.
    if (!always && was == lastReady) return;
    if (!lastReady && s != "ready") Log::Warning("[BlueZ] Bluetooth unavailable: ", s);
    Send(lastReady ? "OnBleStatusEnable" : "OnBleStatusDisable", "");
  }

  // Bluetooth went away (adapter off or gone, bluetoothd gone): like a phone whose Bluetooth was
  // switched off, every link and request ends.
  void BluetoothOff() {
    // The hub gets no failure per device here; the callers follow up with SendStatus. With wanted
    // cleared, no link comes back by itself when Bluetooth returns, so the hub has to connect
    // again.
    scanning = false;
    for (auto& [path, d] : devs) {
      d.wanted = d.reported = d.connecting = false;
      d.connected = d.resolved = false;
    }
  }

  void ForgetAll() {
    BluetoothOff();
    devs.clear();
    chars.clear();
    services.clear();
    adapter.clear();
    powered = false;
  }

  Dev* ByAddress(const std::string& address) {
    std::string a = Upper(address);
    for (auto& [path, d] : devs)
      if (d.address == a) return &d;
    return nullptr;
  }
  Dev* DeviceOf(const Char& ch) {
    for (auto& [path, d] : devs)
      if (Under(ch.path, d.path)) return &d;
    return nullptr;
  }

  void OnNameOwner(sdbus::Message& m) {
    std::string name, before, after;
    m >> name >> before >> after;
    if (name != kService) return;
    // An empty new owner means bluetoothd has left. Otherwise it has started or been replaced, and
    // its objects are read anew.
    if (after.empty()) {
      ForgetAll();
      daemonStatus = "no bluetoothd";
      proxies.clear();
      SetError("bluetoothd left the bus");
    } else {
      Refresh();
    }
    SendStatus(false);
  }

  void OnObjectManager(sdbus::Message& m) {
    sdbus::ObjectPath path;
    if (m.getMemberName() == "InterfacesAdded") {
      Interfaces ifaces;
      m >> path >> ifaces;
      // Taken before Apply, which may set the adapter and its power.
      bool wasReady = Ready();
      Apply(path, ifaces);
      auto it = devs.find(path);
      // A newly added device is listed by a running scan even without a signal strength.
      if (ifaces.count(kDevice) && it != devs.end()) Seen(it->second, true);
      if (ifaces.count(kAdapter) && !wasReady) SendStatus(false);
      return;
    }
    if (m.getMemberName() != "InterfacesRemoved") return;
    std::vector<std::string> names;
    m >> path >> names;
    for (auto& n : names) {
      if (n == kAdapter && path == adapter) {
        BluetoothOff();
        devs.clear();
        chars.clear();
        services.clear();
        adapter.clear();
        powered = false;
        SetError("the adapter " + std::string(path) + " is gone");
        SendStatus(false);
      } else if (n == kDevice) {
        auto it = devs.find(path);
        if (it == devs.end()) continue;
        // The hub is told only if it knew of the link; after the erase no reference to this entry
        // may be used.
        if (it->second.reported) Send("OnDeviceConnectionStatusFail", it->second.address);
        devs.erase(it);
        dirty = true;
      } else if (n == kGattChar) {
        chars.erase(path);
      } else if (n == kGattService) {
        services.erase(path);
      }
    }
  }

  void OnPropertiesChanged(sdbus::Message& m) {
    std::string iface;
    Properties changed;
    std::vector<std::string> invalidated;
    m >> iface >> changed >> invalidated;
    std::string path = m.getPath();
    if (iface == kAdapter && path == adapter) {
      bool was = powered;
      Prop(changed, "Powered", &powered);
      // Only the step from on to off ends the links; a change without Powered leaves the value as
      // it was.
      if (was && !powered) BluetoothOff();
      SendStatus(false);
    } else if (iface == kDevice) {
      auto it = devs.find(path);
      if (it == devs.end()) return;
      Dev& d = it->second;
      // Remembered before the update, since the drop shows only as a step from true to false.
      bool wasConnected = d.connected;
      bool advertised = UpdateDevice(d, changed, false);
      if (wasConnected && !d.connected) Dropped(d);
      // Connected and ServicesResolved may come in separate signals. After the first the test
      // still fails, the second completes it, and reported keeps it from running twice.
      if (d.connected && d.resolved && (d.connecting || d.wanted) && !d.reported) Resolved(d);
      if (advertised) Seen(d, false);
    } else if (iface == kGattChar) {
      auto it = chars.find(path);
      if (it == chars.end()) return;
      Char& ch = it->second;
      Prop(changed, "Notifying", &ch.notifying);
      std::vector<uint8_t> value;
      // Other changes of a characteristic, such as Notifying, carry no value and end here.
      if (!Prop(changed, "Value", &value)) return;
      Dev* d = DeviceOf(ch);
      const char* callback = BluezProfiles::NotifyCallback(ch.uuid);
      // Values are passed on only after the hub was told of the link, as the address, a comma and
      // the bytes in hex.
      if (d && d->reported && *callback) Send(callback, d->address + "," + BluezProfiles::Hex(value));
    }
  }

  // A device advertised: listed by a running scan, reconnected when its link was wanted.
  void Seen(Dev& d, bool added) {
    if (scanning && (added || d.hasRssi)) {
      d.seen = true;
      dirty = true;
    }
    // This also retries after a failed attempt, because wanted outlives the failure. The flag
    // connecting prevents a second Connect, and the hub gets no start message for such a
    // reconnect.
    if (d.wanted && !d.connected && !d.connecting && !d.lacking && Ready()) StartConnect(d, false);
  }

  void Dropped(Dev& d) {
    d.resolved = false;
    d.connecting = false;
    for (auto& [path, ch] : chars)
      if (Under(path, d.path)) ch.notifying = false, ch.writing = false, ch.queue.clear();
    if (d.reported) {
      d.reported = false;
      Log::Info("[BlueZ] link to ", d.address, " dropped");
      Send("OnDeviceConnectionStatusFail", d.address);
    }
    // wanted is still set if the hub did not ask for the end, so discovery now listens for the
    // device.
    UpdateDiscovery();
  }

  // Devices whose link the hub wants but that are not connected: the plug-in listens for them.
  bool Awaited(const Dev& d) const { return d.wanted && !d.connected && !d.reported && !d.lacking; }

  // Discovery runs while the hub scans or a wanted link is down (the device is reconnected
  // when it is heard again), filtered on what the hub searches and what the lost devices offer.
  void UpdateDiscovery() {
    if (!Ready()) return;
    // With no scan and one lost device offering 180d, the filter holds just 180d. During a scan
    // its UUIDs are added to the searched ones, each once.
    std::vector<std::string> uuids = scanning ? scanUuids : std::vector<std::string>{};
    bool awaited = false;
    for (auto& [path, d] : devs) {
      if (!Awaited(d)) continue;
      awaited = true;
      for (auto& u : d.uuids)
        if (std::find(uuids.begin(), uuids.end(), u) == uuids.end()) uuids.push_back(u);
    }
    try {
      if (!scanning && !awaited) {
        if (discovering) Proxy(adapter).callMethod("StopDiscovery").onInterface(kAdapter).withTimeout(Timeout(opt.callSeconds));
        discovering = false;
        return;
      }
      std::map<std::string, sdbus::Variant> filter{{"UUIDs", sdbus::Variant(uuids)},
                                                   {"Transport", sdbus::Variant(std::string("le"))}};
      // The filter is set again on each update, also while discovery runs; StartDiscovery is
      // called only when it does not.
      Proxy(adapter).callMethod("SetDiscoveryFilter").onInterface(kAdapter).withTimeout(Timeout(opt.callSeconds)).withArguments(filter);
      if (!discovering) {
        Proxy(adapter).callMethod("StartDiscovery").onInterface(kAdapter).withTimeout(Timeout(opt.callSeconds));
        discovering = true;
      }
    } catch (const sdbus::Error& e) {
      // This answer is taken as discovery already running, not as a failure.
      if (e.getName() == "org.bluez.Error.InProgress") discovering = true;
      else SetError("discovery: " + e.getName() + " " + e.getMessage());
    }
  }

  // ---- plug-in methods ----
  void StartScan(int type) {
    if (!Ready()) return;
    scanUuids = BluezProfiles::ScanUuids(type);
    scanning = true;
    UpdateDiscovery();
    // Discovery could not be started: the scan is taken back and the hub gets no OnBleScanning.
    if (!discovering) {
      scanning = false;
      if (StatusOfError(LastErrorName()) == "not permitted") SetStatus("not permitted");
      return;
    }
    // Devices with a known signal strength are listed at once; the others wait until they are
    // heard.
    for (auto& [path, d] : devs) d.seen = d.hasRssi;
    dirty = true;
    nextDiscovery = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    Send("OnBleScanning", std::to_string(type));
  }

  void StopScan() {
    bool was = scanning;
    scanning = false;
    // Sent only if a scan was running, so a stray StopScan stays silent.
    if (was) Send("OnBleScanOff", "");
    if (!discovering || adapter.empty()) return;
    bool awaited = std::any_of(devs.begin(), devs.end(), [this](const auto& e) { return Awaited(e.second); });
    // A lost device is still waited for: discovery goes on, with the filter narrowed to what such
    // devices offer, as scanning is already false.
    if (awaited && Ready()) {
      UpdateDiscovery();
      return;
    }
    try {
      Proxy(adapter).callMethod("StopDiscovery").onInterface(kAdapter).withTimeout(Timeout(opt.callSeconds));
    } catch (const sdbus::Error& e) {
      Log::Info("[BlueZ] StopDiscovery: ", e.getName());
    }
    discovering = false;
  }

  std::string DiscoveryText() const {
    std::string text;
    for (auto& [path, d] : devs) {
      // Devices whose link the hub was told of are left out, as are those without an address.
      if (!d.seen || d.reported || d.address.empty()) continue;
      bool matches = std::any_of(d.uuids.begin(), d.uuids.end(), [&](const std::string& u) {
        return std::any_of(scanUuids.begin(), scanUuids.end(),
                           [&](const std::string& s) { return BluezProfiles::Short(s) == BluezProfiles::Short(u); });
      });
      if (!matches) continue;
      if (!text.empty()) text += ";";
      // The lowest id when there are several (5 and 9 give 5), 0 when there are none.
      int manu = d.manufacturer.empty() ? 0 : d.manufacturer.begin()->first;
      text += BluezProfiles::DiscoveryEntry(d.address, d.name, d.rssi, BluezProfiles::ServiceBits(d.uuids, d.serviceData), manu);
    }
    return text;
  }

  void Tick() {
    if (!scanning) return;
    auto now = std::chrono::steady_clock::now();
    // With the last list sent at 0 ms, nextDiscovery is 1000: an unchanged list goes out from 1000
    // ms, a changed one already from 300. After StartScan the time is set 300 ms ahead with dirty
    // set, so the first tick can send.
    if (now < nextDiscovery && !(dirty && now >= nextDiscovery - std::chrono::milliseconds(700))) return;
    dirty = false;
    nextDiscovery = now + std::chrono::seconds(1);
    Send("OnBleDiscover", DiscoveryText());
  }

  void Connect(const std::string& address) {
    Dev* d = ByAddress(address);
    if (!d || !Ready() || d->lacking) {
      if (d && d->lacking) SetError(address + " does not offer the service it advertises");
      Send("OnDeviceConnectionStatusFail", address);
      return;
    }
    // Set before the attempt and kept if it fails, so the next advertisement tries again.
    d->wanted = true;
    // The link is already known to the hub; it gets the success message again and nothing is sent
    // to the device.
    if (d->reported) {
      Send("OnDeviceConnectionStatusSuccess", d->address);
      return;
    }
    if (d->connecting) return;
    StartConnect(*d, true);
  }

  void StartConnect(Dev& d, bool reportStart) {
    d.connecting = true;
    if (reportStart) Send("OnDeviceConnectionStatusStart", d.address);
    // bluetoothd may hold the link already, and then no signal would come to report it.
    if (d.connected && d.resolved) {
      Resolved(d);
      return;
    }
    // The reply looks the device up by path, because the entry may have been erased by then.
    std::string path = d.path;
    Proxy(path).callMethodAsync("Connect").onInterface(kDevice).withTimeout(Timeout(opt.connectSeconds)).uponReplyInvoke(
        [this, path](const sdbus::Error* e) {
          auto it = devs.find(path);
          if (it == devs.end()) return;
          Dev& dev = it->second;
          // AlreadyConnected counts as success; the report then waits for the services.
          if (e && e->getName() != "org.bluez.Error.AlreadyConnected") {
            dev.connecting = false;
            if (StatusOfError(e->getName()) == "not permitted") SetStatus("not permitted");
            SetError("connect " + dev.address + ": " + e->getName() + " " + e->getMessage());
            if (!dev.reported) Send("OnDeviceConnectionStatusFail", dev.address);
            return;
          }
          // A Disconnect in the meantime has cleared connecting, and a late reply then reports
          // nothing.
          if (dev.connecting && dev.connected && dev.resolved && !dev.reported) Resolved(dev);
        });
  }

  // The link is up and its services known: report it, its services and what it tells of itself,
  // and subscribe to what it sends.
  void Resolved(Dev& d) {
    d.connecting = false;
    std::map<std::string, std::vector<std::string>> byService;  // service uuid → characteristic uuids
    std::vector<Char*> mine;
    for (auto& [spath, uuid] : services)
      if (Under(spath, d.path)) byService[BluezProfiles::Short(uuid)];
    for (auto& [cpath, ch] : chars) {
      if (!Under(cpath, d.path)) continue;
      mine.push_back(&ch);
      auto s = services.find(ch.service);
      if (s != services.end()) byService[BluezProfiles::Short(s->second)].push_back(ch.uuid);
    }
    std::vector<const char*> reports;
    for (auto& [service, list] : byService)
      for (const char* r : BluezProfiles::SupportReports(service, list)) reports.push_back(r);
    // What it advertised must be there: a strap without its heart-rate service is no strap.
    static const char* kProfiles[] = {"1826", "1818", "1816", "180d", BluezProfiles::kFecService};
    std::vector<std::string> missing;
    bool anyProfile = false;
    for (const char* p : kProfiles) {
      bool advertised = std::any_of(d.uuids.begin(), d.uuids.end(), [&](const std::string& u) { return BluezProfiles::Short(u) == p; });
      // A device that advertises 180d and 1816 but offers just 1816 is accepted with a warning;
      // one that offers none of the profiles is refused.
      if (byService.count(p)) anyProfile = true;
      else if (advertised) missing.push_back(p);
    }
    if (!anyProfile) {
      // Nothing clears this flag while the entry lives, so Connect refuses the device until
      // bluetoothd removes it. wanted is cleared before the disconnect, so that the drop starts no
      // reconnect.
      d.lacking = true;
      d.wanted = false;
      SetError(d.address + " does not offer the service it advertises" + (missing.empty() ? "" : " (" + missing.front() + ")"));
      CallDevice(d.path, "Disconnect");
      Send("OnDeviceConnectionStatusFail", d.address);
      return;
    }
    for (auto& m : missing) Log::Warning("[BlueZ] ", d.address, " advertises ", m, " but does not offer it");
    // Set before the subscriptions and reads below, whose answers are discarded for a device that
    // is not reported.
    d.reported = true;
    Send("OnDeviceConnectionStatusSuccess", d.address);
    // The device is no longer waited for, so discovery may stop or narrow; a running scan is left
    // alone.
    if (!scanning) UpdateDiscovery();
    // The battery report comes after the profiles, as the simulated plug-in sends it.
    std::stable_partition(reports.begin(), reports.end(), [](const char* r) { return std::string_view(r) != "OnDeviceSupportBattery"; });
    for (const char* r : reports) Send(r, d.address);
    for (Char* ch : mine) {
      std::string c = BluezProfiles::Short(ch->uuid);
      bool subscribe = *BluezProfiles::NotifyCallback(c) || c == BluezProfiles::kTrainerExtension;
      // Needs notify or indicate among the flags and skips what is subscribed already.
      if (subscribe && (HasFlag(ch->flags, "notify") || HasFlag(ch->flags, "indicate")) && !ch->notifying) {
        std::string cpath = ch->path;
        Proxy(cpath).callMethodAsync("StartNotify").onInterface(kGattChar).withTimeout(Timeout(opt.callSeconds)).uponReplyInvoke(
            [this, cpath](const sdbus::Error* e) {
              if (e) SetError("subscribe " + cpath + ": " + e->getName() + " " + e->getMessage());
            });
      }
      const char* info = BluezProfiles::InfoCallback(c);
      // Characteristics with an info callback are sent as text; 2ad6 and 2a19 without one go out
      // as hex.
      if (*info || c == "2ad6" || c == "2a19") ReadChar(*ch, d.address, *info ? info : c == "2ad6" ? "OnRowResistanceLevelData" : "OnBattery", *info != 0);
    }
  }

  void ReadChar(const Char& ch, const std::string& address, const char* callback, bool text) {
    if (!HasFlag(ch.flags, "read")) return;
    std::string cpath = ch.path;
    std::map<std::string, sdbus::Variant> options;
    Proxy(cpath).callMethodAsync("ReadValue").onInterface(kGattChar).withTimeout(Timeout(opt.callSeconds)).withArguments(options).uponReplyInvoke(
        [this, address, callback, text, cpath](const sdbus::Error* e, std::vector<uint8_t> value) {
          if (e) {
            SetError("read " + cpath + ": " + e->getName() + " " + e->getMessage());
            return;
          }
          // The link may have ended or been given up while the read was under way.
          Dev* d = ByAddress(address);
          if (!d || !d->reported) return;
          if (!text) {
            Send(callback, address + "," + BluezProfiles::Hex(value));
            return;
          }
          // Trailing zero bytes and spaces are cut, and remaining control characters become
          // spaces: "AB" plus a zero byte gives "AB", and a newline between A and B gives "A B".
          std::string s(value.begin(), value.end());
          while (!s.empty() && (s.back() == '\0' || s.back() == ' ')) s.pop_back();
          for (char& c : s)
            if (static_cast<unsigned char>(c) < 0x20) c = ' ';
          Send(callback, address + "," + s);
        });
  }

  void Disconnect(const std::string& address) {
    Dev* d = ByAddress(address);
    if (!d) return;
    d->wanted = false;
    // Cleared before the link goes, so Dropped sends no failure for an end the hub asked for, and
    // without wanted there is no reconnect.
    d->reported = false;
    d->connecting = false;
    if (d->connected) CallDevice(d->path, "Disconnect");
  }

  void Write(const std::string& method, const std::string& address, const std::string& hex, const std::string& extra) {
    Dev* d = ByAddress(address);
    if (!d || !d->reported) return;
    // One method names its characteristic in the third argument; for the others the method name
    // decides.
    std::string target = method == "BLETBWriteCharaterictisWithData" ? extra : BluezProfiles::WriteCharacteristic(method);
    if (target.empty()) {
      Log::Info("[BlueZ] ", method, " has no characteristic on this back-end; not written");
      return;
    }
    Char* ch = nullptr;
    for (auto& [path, c] : chars)
      if (Under(path, d->path) && BluezProfiles::Short(c.uuid) == BluezProfiles::Short(target)) ch = &c;
    if (!ch) {
      SetError(method + ": " + address + " has no characteristic " + target);
      return;
    }
    Pending p;
    // Text that is not hex, or that gives no bytes, is refused; the error shows at most 64
    // characters of it.
    if (!BluezProfiles::ParseHex(hex, &p.bytes) || p.bytes.empty()) {
      SetError(method + ": not a command: '" + hex.substr(0, 64) + "'");
      return;
    }
    p.triesLeft = method == "WriteCharacteristicFTMSWithRetry" ? 3 : 1;
    ch->queue.push_back(std::move(p));
    NextWrite(*ch);
  }

  // One write at a time on a characteristic (a second one would be refused as in progress).
  void NextWrite(Char& ch) {
    if (ch.writing || ch.queue.empty()) return;
    ch.writing = true;
    // The command stays at the front until its reply, so a retry sends the same bytes.
    const Pending& p = ch.queue.front();
    // With response where the characteristic takes it, else without.
    std::string type = HasFlag(ch.flags, "write") || !HasFlag(ch.flags, "write-without-response") ? "request" : "command";
    std::map<std::string, sdbus::Variant> options{{"type", sdbus::Variant(type)}};
    std::string cpath = ch.path;
    Proxy(cpath).callMethodAsync("WriteValue").onInterface(kGattChar).withTimeout(Timeout(opt.callSeconds)).withArguments(p.bytes, options).uponReplyInvoke(
        [this, cpath](const sdbus::Error* e) {
          auto it = chars.find(cpath);
          if (it == chars.end()) return;
          Char& c = it->second;
          // Has to be cleared first, or the NextWrite calls below would return at once.
          c.writing = false;
          // Dropped empties the queue when the link ends, so there may be nothing left to settle.
          if (c.queue.empty()) return;
          if (e) {
            Pending& head = c.queue.front();
            std::string text = "write to " + c.uuid + " failed: " + e->getName() + " " + e->getMessage();
            SetError(text);
            if (Dev* d = DeviceOf(c)) Send("OnData", d->address + "," + text);
            // With triesLeft 3, the first two failures leave 2 and 1 and send again; the third
            // leaves 0 and the command is given up. Each failure is reported to the hub through
            // OnData.
            if (--head.triesLeft > 0) {
              NextWrite(c);
              return;
            }
          }
          // Reached on success and after the last failed try, so one bad command does not block
          // those behind it.
          c.queue.pop_front();
          NextWrite(c);
        });
  }

  std::vector<sdbus::Slot> matches;
  std::map<std::string, std::unique_ptr<sdbus::IProxy>> proxies;
  std::map<std::string, Dev> devs;
  std::map<std::string, Char> chars;
  std::map<std::string, std::string> services;
  // An empty daemonStatus means that bluetoothd answered the last read of its objects.
  std::string adapter, daemonStatus;
  bool powered = false, lastReady = false, scanning = false, discovering = false, dirty = false;
  std::vector<std::string> scanUuids;
  std::chrono::steady_clock::time_point nextDiscovery{};

  // Guards the two texts below; mutable so that the const getters can lock it.
  mutable std::mutex textMutex;
  std::string status, lastError;
};

void BluezBluetooth::Install(BluezOptions options) {
  // The earlier instance and its bus go before the new one is made, so at most one is held at a
  // time.
  Uninstall();
  World().reset(new BluezBluetooth());
  World()->impl_ = std::make_shared<Impl>(std::move(options));
  PluginRegistry::Register(kClassName, [](const PluginArgs&) { return std::make_unique<ForwardingPlugin<BluezBluetooth>>(); });
}

void BluezBluetooth::Uninstall() {
  if (!World()) return;
  // Unregistered first, so no plug-in object is created while the instance goes away.
  PluginRegistry::Unregister(kClassName);
  World().reset();
}

BluezBluetooth* BluezBluetooth::Instance() { return World().get(); }

BluezBluetooth::~BluezBluetooth() = default;

std::string BluezBluetooth::Status() const { return impl_->Status(); }
std::string BluezBluetooth::LastError() const { return impl_->LastError(); }
std::string BluezBluetooth::Invoke(const std::string& method, const std::vector<std::string>& args, int64_t number) {
  return impl_->Invoke(method, args, number);
}
void BluezBluetooth::Detach() { impl_->Detach(); }

bool BluezBluetooth::Available(const std::string& address, double seconds, std::string* why) {
  // The probe uses a bus thread of its own and leaves an installed plug-in alone.
  BusThread bus(address);
  bool found = false;
  std::string reason = "no answer";
  bool ran = bus.Call(
      [&] {
        auto* c = bus.Connection();
        if (!c) {
          reason = "no bus: " + bus.OpenError();
          return;
        }
        try {
          auto proxy = sdbus::createProxy(*c, kService, "/");
          ManagedObjects objects;
          proxy->callMethod("GetManagedObjects").onInterface(kObjectManager)
              .withTimeout(std::chrono::microseconds(static_cast<int64_t>(seconds * 1e6))).storeResultsTo(objects);
          // An adapter that is present but switched off counts as found.
          for (auto& [path, ifaces] : objects) found = found || ifaces.count(kAdapter) > 0;
          reason = found ? "" : "no adapter";
        } catch (const sdbus::Error& e) {
          reason = "bluetoothd: " + e.getName();
        }
      },
      seconds + 1);
  if (!ran) reason = "the bus did not answer";
  if (why) *why = reason;
  return found;
}

}  // namespace quorin::engine::bluez
