/*
 * Plays the BlueZ daemon from a list of device descriptions: an adapter object, device objects
 * that appear when discovery hears them, and GATT objects that exist only while a device is
 * connected. A tick on the bus thread streams notifications and repeats advertisements. Property
 * getters read the live state, so the code changes a field first and emits the signal after. All
 * state belongs to the bus thread once the fake has started; the public methods reach it through
 * On or Call.
 */
#include "testing/FakeBluez.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <sdbus-c++/sdbus-c++.h>

#include "engine/plugins/bluez/BluezProfiles.h"
#include "engine/plugins/sim/SimProfiles.h"
#include "testing/BusFake.h"

namespace quorin::testing {
namespace {

using engine::bluez::BluezProfiles;
using Options = std::map<std::string, sdbus::Variant>;

constexpr const char* kAdapter = "org.bluez.Adapter1";
constexpr const char* kDevice = "org.bluez.Device1";
constexpr const char* kGattService = "org.bluez.GattService1";
constexpr const char* kGattChar = "org.bluez.GattCharacteristic1";
constexpr const char* kAdapterPath = "/org/bluez/hci0";

// BlueZ style path with the colons replaced: 5A:00:00:00:00:01 gives
// /org/bluez/hci0/dev_5A_00_00_00_00_01.
std::string DevicePath(const std::string& address) {
  std::string p = std::string(kAdapterPath) + "/dev_" + address;
  std::replace(p.begin(), p.end(), ':', '_');
  return p;
}


}  // namespace

class FakeBluez::Impl {
 public:
  // A characteristic for the length of one connection. Its handlers hold a raw pointer to it, so
  // it lives behind a unique_ptr and keeps its address while the chars vector grows.
  struct Char {
    FakeBluezChar spec;
    std::string path;
    bool notifying = false;
    // Index of the next frame asked from the stream; it starts at 0 again on a new connection.
    int sent = 0;
    std::vector<uint8_t> value;
    std::unique_ptr<sdbus::IObject> object;
  };
  struct Service {
    std::string uuid, path;
    std::unique_ptr<sdbus::IObject> object;
  };
  // A device's description and its live state. The exported object's handlers keep a raw pointer
  // to it, so it must not move or go away before that object does.
  struct Dev {
    FakeBluezDevice spec;
    std::string path;
    // exported means that the object is on the bus; away means out of reach, which blocks both
    // advertising and connecting.
    bool exported = false, connected = false, resolved = false, away = false;
    int16_t rssi = -60;
    int connectCalls = 0, notifications = 0;
    // Kept after a disconnect, so it tells when services were last resolved; empty until the first
    // connection.
    std::optional<std::chrono::steady_clock::time_point> resolvedAt;
    std::unique_ptr<sdbus::IObject> object;
    std::vector<Service> services;
    std::vector<std::unique_ptr<Char>> chars;
  };

  // The tick runs every 50 ms, the pace that the streams and the repeated advertisements build on.
  Impl(std::string address, std::vector<FakeBluezDevice> devices) : bus_(std::move(address), [this] { Tick(); }, 50) {
    for (auto& d : devices) {
      auto dev = std::make_unique<Dev>();
      // The path and signal strength are taken before the description is moved out of d.
      dev->path = DevicePath(d.address);
      dev->rssi = d.rssi;
      dev->spec = std::move(d);
      devs_.push_back(std::move(dev));
    }
  }

  ~Impl() {
    bus_.Stop([this] {
      // Devices go before the adapter and the root, so their removal signals are sent while the
      // objects above them still exist.
      for (auto& d : devs_) Unexport(*d);
      adapter_.reset();
      root_.reset();
    });
  }

  bool Start(std::string* error) {
    return bus_.Start("org.bluez", [this] {
      root_ = sdbus::createObject(*bus_.Thread().Connection(), "/");
      // Clients discover the adapter, devices and GATT objects through the object manager at the
      // root, so it is set up before the adapter is exported.
      root_->addObjectManager();
      ExportAdapter();
    }, error);
  }

  template <typename F>
  auto On(F f) const -> decltype(f()) {
    return bus_.On(f);
  }

  Dev* Find(const std::string& address) {
    for (auto& d : devs_)
      if (d->spec.address == address) return d.get();
    return nullptr;
  }
  const Dev* Find(const std::string& address) const {
    for (auto& d : devs_)
      if (d->spec.address == address) return d.get();
    return nullptr;
  }

  // ---- bus thread ----
  void ExportAdapter() {
    adapter_ = sdbus::createObject(*bus_.Thread().Connection(), kAdapterPath);
    adapter_->registerMethod("StartDiscovery").onInterface(kAdapter).implementedAs([this] {
      // Set before the loop below, since Advertise ignores devices while discovery is off. Devices
      // in reach are therefore heard at once, without waiting for a tick.
      discovering_ = true;
      adapter_->emitPropertiesChangedSignal(kAdapter, {"Discovering"});
      for (auto& d : devs_) Advertise(*d);
    });
    adapter_->registerMethod("StopDiscovery").onInterface(kAdapter).implementedAs([this] {
      if (!discovering_) throw sdbus::Error("org.bluez.Error.Failed", "No discovery started");
      discovering_ = false;
      adapter_->emitPropertiesChangedSignal(kAdapter, {"Discovering"});
    });
    adapter_->registerMethod("SetDiscoveryFilter").onInterface(kAdapter).implementedAs([this](const Options& filter) {
      auto it = filter.find("UUIDs");
      // Each call replaces the whole filter; one without a UUIDs entry leaves it empty, which lets
      // every device through.
      filter_.clear();
      if (it != filter.end()) filter_ = it->second.get<std::vector<std::string>>();
    });
    adapter_->registerProperty("Address").onInterface(kAdapter).withGetter([] { return std::string("00:1A:7D:DA:71:13"); });
    adapter_->registerProperty("Powered").onInterface(kAdapter).withGetter([this] { return powered_; });
    adapter_->registerProperty("Discovering").onInterface(kAdapter).withGetter([this] { return discovering_; });
    adapter_->finishRegistration();
    adapter_->emitInterfacesAddedSignal();
  }

  // One shared UUID is enough. Both sides are compared in short form, so a filter with full UUIDs
  // still matches a device described as "1826". A device that lists no UUIDs passes only when the
  // filter is empty.
  bool Matches(const Dev& d) const {
    if (filter_.empty()) return true;
    for (auto& u : d.spec.uuids)
      for (auto& f : filter_)
        if (BluezProfiles::Short(u) == BluezProfiles::Short(f)) return true;
    return false;
  }

  // The device is heard: exported the first time, a new signal strength after.
  void Advertise(Dev& d) {
    if (d.away || !powered_ || !discovering_ || !Matches(d) || !adapter_) return;
    if (!d.exported) {
      Export(d);
      return;
    }
    // The strength alternates between the described value and one below, for example -60, -61,
    // -60, so every signal carries a real change.
    d.rssi = static_cast<int16_t>(d.rssi == d.spec.rssi ? d.spec.rssi - 1 : d.spec.rssi);
    d.object->emitPropertiesChangedSignal(kDevice, {"RSSI"});
  }

  void Export(Dev& d) {
    auto& o = d.object;
    o = sdbus::createObject(*bus_.Thread().Connection(), d.path);
    // The handlers keep this pointer rather than a copy, so the getters report the device as it is
    // when they are asked.
    Dev* dp = &d;
    o->registerMethod("Connect").onInterface(kDevice).implementedAs([this, dp] { Connect(*dp); });
    o->registerMethod("Disconnect").onInterface(kDevice).implementedAs([this, dp] { Disconnect(*dp); });
    o->registerProperty("Address").onInterface(kDevice).withGetter([dp] { return dp->spec.address; });
    o->registerProperty("Name").onInterface(kDevice).withGetter([dp] { return dp->spec.name; });
    o->registerProperty("Alias").onInterface(kDevice).withGetter([dp] { return dp->spec.name; });
    o->registerProperty("RSSI").onInterface(kDevice).withGetter([dp] { return dp->rssi; });
    o->registerProperty("UUIDs").onInterface(kDevice).withGetter([dp] {
      std::vector<std::string> full;
      // Descriptions may use short UUIDs; clients receive the full form.
      for (auto& u : dp->spec.uuids) full.push_back(BluezProfiles::Full(u));
      return full;
    });
    o->registerProperty("ManufacturerData").onInterface(kDevice).withGetter([dp] {
      std::map<uint16_t, sdbus::Variant> m;
      // Each manufacturer's bytes are wrapped in a variant, as the property's type on the bus is a
      // map from company number to variant.
      for (auto& [id, bytes] : dp->spec.manufacturer) m[id] = sdbus::Variant(bytes);
      return m;
    });
    o->registerProperty("Adapter").onInterface(kDevice).withGetter([] { return sdbus::ObjectPath(kAdapterPath); });
    o->registerProperty("Connected").onInterface(kDevice).withGetter([dp] { return dp->connected; });
    o->registerProperty("ServicesResolved").onInterface(kDevice).withGetter([dp] { return dp->resolved; });
    o->finishRegistration();
    o->emitInterfacesAddedSignal();
    d.exported = true;
  }

  // Takes the device off the bus with its GATT objects first. Clearing the flags lets a later
  // advertisement export it afresh; calling this on a device that was never exported is harmless.
  void Unexport(Dev& d) {
    RemoveGatt(d);
    if (d.object) {
      d.object->emitInterfacesRemovedSignal();
      d.object.reset();
    }
    d.exported = d.connected = d.resolved = false;
  }

  void Connect(Dev& d) {
    // Counted before the checks, so refused attempts and repeated calls count too.
    ++d.connectCalls;
    if (d.away || !powered_) throw sdbus::Error("org.bluez.Error.Failed", "le-connection-abort-by-local");
    if (d.connected) return;
    d.connected = true;
    d.object->emitPropertiesChangedSignal(kDevice, {"Connected"});
    // The GATT objects are exported between the two signals: a client that waits for
    // ServicesResolved finds every service and characteristic already there.
    ExportGatt(d);
    d.resolved = true;
    d.resolvedAt = std::chrono::steady_clock::now();
    d.object->emitPropertiesChangedSignal(kDevice, {"ServicesResolved"});
  }

  // The device object stays exported, so the client can connect again; only the GATT objects go.
  // Without a connection nothing is signalled.
  void Disconnect(Dev& d) {
    if (!d.connected) return;
    RemoveGatt(d);
    d.connected = d.resolved = false;
    d.object->emitPropertiesChangedSignal(kDevice, {"ServicesResolved", "Connected"});
  }

  void ExportGatt(Dev& d) {
    // One counter numbers services and characteristics together, in hex. A first service with
    // three characteristics takes service000a and char000b to char000d, and the next service is
    // service000e.
    int handle = 0x0a;
    for (auto& s : d.spec.services) {
      Service svc;
      svc.uuid = s.uuid;
      char buf[32];
      snprintf(buf, sizeof buf, "/service%04x", handle++);
      svc.path = d.path + buf;
      svc.object = sdbus::createObject(*bus_.Thread().Connection(), svc.path);
      // The getters capture copies of these strings because svc is a local that is moved into the
      // device's list at the end of the loop.
      std::string full = BluezProfiles::Full(s.uuid), devPath = d.path;
      svc.object->registerProperty("UUID").onInterface(kGattService).withGetter([full] { return full; });
      svc.object->registerProperty("Device").onInterface(kGattService).withGetter([devPath] { return sdbus::ObjectPath(devPath); });
      svc.object->registerProperty("Primary").onInterface(kGattService).withGetter([] { return true; });
      svc.object->finishRegistration();
      svc.object->emitInterfacesAddedSignal();
      for (auto& cs : s.chars) {
        auto ch = std::make_unique<Char>();
        ch->spec = cs;
        // Writes and notifications change this copy, so a reconnect starts again from the
        // described value.
        ch->value = cs.value;
        snprintf(buf, sizeof buf, "/char%04x", handle++);
        ch->path = svc.path + buf;
        Char* cp = ch.get();
        Dev* dp = &d;
        std::string svcPath = svc.path, cfull = BluezProfiles::Full(cs.uuid);
        auto& o = ch->object;
        o = sdbus::createObject(*bus_.Thread().Connection(), ch->path);
        o->registerMethod("ReadValue").onInterface(kGattChar).implementedAs([cp](const Options&) { return cp->value; });
        o->registerMethod("WriteValue").onInterface(kGattChar).implementedAs(
            [this, cp, dp](const std::vector<uint8_t>& bytes, const Options& options) { Write(*dp, *cp, bytes, options); });
        o->registerMethod("StartNotify").onInterface(kGattChar).implementedAs([cp] {
          // Either flag is enough to subscribe; with neither, the client gets NotSupported and
          // notifying stays false.
          if (std::find(cp->spec.flags.begin(), cp->spec.flags.end(), "notify") == cp->spec.flags.end() &&
              std::find(cp->spec.flags.begin(), cp->spec.flags.end(), "indicate") == cp->spec.flags.end())
            throw sdbus::Error("org.bluez.Error.NotSupported", "Operation is not supported");
          cp->notifying = true;
          cp->object->emitPropertiesChangedSignal(kGattChar, {"Notifying"});
        });
        o->registerMethod("StopNotify").onInterface(kGattChar).implementedAs([cp] { cp->notifying = false; });
        o->registerProperty("UUID").onInterface(kGattChar).withGetter([cfull] { return cfull; });
        o->registerProperty("Service").onInterface(kGattChar).withGetter([svcPath] { return sdbus::ObjectPath(svcPath); });
        o->registerProperty("Flags").onInterface(kGattChar).withGetter([cp] { return cp->spec.flags; });
        o->registerProperty("Notifying").onInterface(kGattChar).withGetter([cp] { return cp->notifying; });
        o->registerProperty("Value").onInterface(kGattChar).withGetter([cp] { return cp->value; });
        o->finishRegistration();
        o->emitInterfacesAddedSignal();
        d.chars.push_back(std::move(ch));
      }
      d.services.push_back(std::move(svc));
    }
  }

  // Characteristics go before the services that contain them, and each removal is signalled while
  // its object still exists. Clearing the list frees the Char objects, so their bus objects, whose
  // handlers point at them, are reset first.
  void RemoveGatt(Dev& d) {
    for (auto it = d.chars.rbegin(); it != d.chars.rend(); ++it) {
      (*it)->object->emitInterfacesRemovedSignal();
      (*it)->object.reset();
    }
    d.chars.clear();
    for (auto& s : d.services) {
      s.object->emitInterfacesRemovedSignal();
      s.object.reset();
    }
    d.services.clear();
  }

  void Write(Dev& d, Char& c, const std::vector<uint8_t>& bytes, const Options& options) {
    FakeBluezWrite w;
    w.address = d.spec.address;
    w.characteristic = BluezProfiles::Short(c.spec.uuid);
    w.bytes = bytes;
    auto t = options.find("type");
    // A write without a type option is recorded as "request".
    w.type = t != options.end() ? t->second.get<std::string>() : "request";
    w.refused = c.spec.failWrites;
    w.at = std::chrono::steady_clock::now();
    // Recorded before the refusal below, so Writes() also shows refused writes, marked as such.
    writes_.push_back(w);
    if (c.spec.failWrites) throw sdbus::Error("org.bluez.Error.Failed", "Operation failed with ATT error: 0x80");
    // The Fitness Machine control point answers each procedure with an indication.
    if (w.characteristic == "2ad9" && c.notifying && !bytes.empty()) {
      // The second byte repeats the first byte written: a write starting with 0x05 is answered by
      // 80 05 01. This answer bypasses SendValue, so it does not add to the notification count.
      c.value = {0x80, bytes[0], 0x01};
      c.object->emitPropertiesChangedSignal(kGattChar, {"Value"});
    }
    if (w.characteristic == BluezProfiles::kPageProtocol && d.spec.page.enabled && c.notifying) {
      auto reply = engine::sim::SimPageProtocol::Reply(d.spec.page, bytes);
      // An empty reply means that nothing is sent back.
      if (!reply.empty()) SendValue(d, c, std::move(reply));
    }
  }

  // The value is stored first because the change signal reads it through the property's getter.
  void SendValue(Dev& d, Char& c, std::vector<uint8_t> bytes) {
    c.value = std::move(bytes);
    ++d.notifications;
    c.object->emitPropertiesChangedSignal(kGattChar, {"Value"});
  }

  // Sends one stream frame per tick to each subscribed characteristic of a connected device.
  // Discovery repeats on every tenth tick, about twice a second, and ticks_ advances only while
  // discovery is on. Connected devices are left out of it.
  void Tick() {
    for (auto& d : devs_) {
      if (!d->connected) continue;
      for (auto& c : d->chars)
        if (c->notifying && c->spec.stream) SendValue(*d, *c, c->spec.stream(c->sent++));
    }
    // A scan hears every device in reach now and then.
    if (discovering_ && ++ticks_ % 10 == 0)
      for (auto& d : devs_)
        if (!d->connected) Advertise(*d);
  }

  void Drop(Dev& d) {
    // Marked away first, so the device can neither advertise nor accept a connection until
    // ReturnLink clears the mark.
    d.away = true;
    Disconnect(d);
  }

  void SetPowered(bool on) {
    if (on == powered_) return;
    powered_ = on;
    if (!on) {
      // Powering off ends discovery and the connections, but device objects stay exported.
      // Powering on again does not resume discovery; the client has to start it.
      discovering_ = false;
      for (auto& d : devs_) Disconnect(*d);
    }
    adapter_->emitPropertiesChangedSignal(kAdapter, {"Powered", "Discovering"});
  }

  void RemoveAdapter() {
    for (auto& d : devs_) Unexport(*d);
    if (adapter_) {
      adapter_->emitInterfacesRemovedSignal();
      adapter_.reset();
    }
    // With discovery off, the tick no longer tries to advertise the devices just removed.
    discovering_ = false;
  }

  BusFake bus_;
  std::unique_ptr<sdbus::IObject> root_, adapter_;
  std::vector<std::unique_ptr<Dev>> devs_;
  std::vector<std::string> filter_;
  std::vector<FakeBluezWrite> writes_;
  bool powered_ = true, discovering_ = false;
  int ticks_ = 0;
};

FakeBluez::FakeBluez(std::string busAddress, std::vector<FakeBluezDevice> devices)
    : impl_(std::make_unique<Impl>(std::move(busAddress), std::move(devices))) {}
FakeBluez::~FakeBluez() = default;

bool FakeBluez::Start(std::string* error) { return impl_->Start(error); }

// The list is copied on the bus thread, so the caller's copy is unaffected by later writes.
std::vector<FakeBluezWrite> FakeBluez::Writes() const {
  return impl_->On([this] { return impl_->writes_; });
}
std::vector<std::string> FakeBluez::Filter() const {
  return impl_->On([this] { return impl_->filter_; });
}
bool FakeBluez::Discovering() const {
  return impl_->On([this] { return impl_->discovering_; });
}
bool FakeBluez::IsConnected(const std::string& address) const {
  // Lookup and read happen in one closure on the bus thread; an unknown address answers false.
  return impl_->On([&] {
    auto* d = impl_->Find(address);
    return d && d->connected;
  });
}
std::optional<std::chrono::steady_clock::time_point> FakeBluez::ResolvedAt(const std::string& address) const {
  return impl_->On([&] {
    auto* d = impl_->Find(address);
    return d ? d->resolvedAt : std::nullopt;
  });
}
int FakeBluez::ConnectCalls(const std::string& address) const {
  return impl_->On([&] {
    auto* d = impl_->Find(address);
    return d ? d->connectCalls : 0;
  });
}
int FakeBluez::Notifications(const std::string& address) const {
  return impl_->On([&] {
    auto* d = impl_->Find(address);
    return d ? d->notifications : 0;
  });
}
void FakeBluez::DropLink(const std::string& address) {
  impl_->bus_.Thread().Call([&] {
    if (auto* d = impl_->Find(address)) impl_->Drop(*d);
  });
}
void FakeBluez::ReturnLink(const std::string& address) {
  impl_->bus_.Thread().Call([&] {
    if (auto* d = impl_->Find(address)) {
      // The device is heard at once if discovery is on and the filter admits it. The connection
      // itself is not restored; the client must connect again.
      d->away = false;
      impl_->Advertise(*d);
    }
  });
}
void FakeBluez::Notify(const std::string& address, const std::string& characteristic, const std::vector<uint8_t>& bytes) {
  impl_->bus_.Thread().Call([&] {
    auto* d = impl_->Find(address);
    if (!d) return;
    // The characteristic may be named in short or full form. A disconnected device has no
    // characteristics in this list, so nothing is sent for it.
    for (auto& c : d->chars)
      if (BluezProfiles::Short(c->spec.uuid) == BluezProfiles::Short(characteristic)) impl_->SendValue(*d, *c, bytes);
  });
}
void FakeBluez::SetPowered(bool on) {
  impl_->bus_.Thread().Call([&] { impl_->SetPowered(on); });
}
void FakeBluez::RemoveAdapter() {
  impl_->bus_.Thread().Call([&] { impl_->RemoveAdapter(); });
}

// Describes a trainer, a power meter and a heart rate strap, each with a device information
// service. The characteristics list UUID, flags, initial value and stream in that order; a stream
// is called with the frame number to make the next notification.
std::vector<FakeBluezDevice> FakeBluez::ThreeDevices() {
  using engine::sim::SimProfiles;
  auto info = [](const std::string& maker, const std::string& model, const std::string& serial) {
    auto text = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };
    return FakeBluezService{"180a", {{"2a29", {"read"}, text(maker), {}, false},
                                     {"2a24", {"read"}, text(model), {}, false},
                                     {"2a25", {"read"}, text(serial), {}, false}}};
  };
  FakeBluezDevice trainer;
  trainer.address = "5A:00:00:00:00:01";
  trainer.name = "QUORIN FAKE TRAINER";
  trainer.uuids = {"1826"};
  trainer.manufacturer = {{0xFFFF, {0x01, 0x02}}};
  trainer.services = {
      {"1826",
       {{"2acc", {"read"}, {0x02, 0x40, 0x00, 0x00, 0x0C, 0xE0, 0x00, 0x00}, {}, false},
        {"2ad2", {"notify"}, {}, [](int) { return SimProfiles::IndoorBikeData(30.0f, 85.0f, 200); }, false},
        {"2ad9", {"write", "indicate"}, {}, {}, false}}},
      info("Fake Trainer Co", "FT-1", "FT0001")};
  FakeBluezDevice meter;
  meter.address = "5A:00:00:00:00:02";
  meter.name = "QUORIN FAKE PM";
  meter.uuids = {"1818"};
  meter.services = {
      {"1818",
       {{"2a63", {"notify"}, {}, [](int n) {
          // 85 rpm: a crank revolution every 60/85 s, the event time in 1/1024 s.
          double t = n * 0.05;
          // Whole revolutions only: frame 30 is t = 1.5 s, or 2.125 turns, so revs is 2.
          auto revs = static_cast<uint16_t>(std::floor(t * 85.0 / 60.0));
          // Derived from revs rather than t, so the time stands still until the next full turn.
          // Two turns give 1446; the mask wraps it to 16 bits, so turn 91, at 65777, is sent as
          // 241.
          auto time = static_cast<uint16_t>(std::llround(revs * 60.0 / 85.0 * 1024.0) & 0xFFFF);
          return SimProfiles::CyclingPower(200, 100, revs, time);
        }, false}}},
      {"180f", {{"2a19", {"read", "notify"}, {87}, {}, false}}},
      info("Fake Meter Co", "PM-1", "PM0002")};
  FakeBluezDevice strap;
  strap.address = "5A:00:00:00:00:03";
  strap.name = "QUORIN FAKE HR";
  strap.uuids = {"180d"};
  strap.services = {{"180d", {{"2a37", {"notify"}, {}, [](int) { return SimProfiles::HeartRate(140); }, false}}},
                    info("Fake Strap Co", "HR-1", "HR0003")};
  return {trainer, meter, strap};
}

}  // namespace quorin::testing
