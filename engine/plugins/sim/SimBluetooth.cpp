/*
 * Simulates a Bluetooth plug-in with scripted devices and one rider who drives them all. The app's
 * calls arrive at Invoke, which notes connection wishes with due times and turns trainer writes
 * into trainer state. A ticker object calls Tick once a frame to carry out what is due, advance
 * the counters and send notifications. Reports leave through Send or SendNamed, which post to the
 * main loop instead of calling the app directly. BLETBInit must come first: until it attaches the
 * world, and again after Detach, nothing is sent.
 */
#include "engine/plugins/sim/SimBluetooth.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstdint>

#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/plugins/NativePlugin.h"
#include "engine/plugins/sim/SimProfiles.h"

namespace quorin::engine::sim {
namespace {

// "<uuid>,<the bytes in hex>", made in one piece.
std::string Tagged(const std::string& uuid, const uint8_t* bytes, size_t size) {
  std::string s;
  // One place for the comma and two for each byte: a uuid of 17 characters with 8 bytes needs 34.
  s.reserve(uuid.size() + 1 + 2 * size);
  s.append(uuid);
  s.push_back(',');
  SimProfiles::AppendHex(s, bytes, size);
  return s;
}
std::string Tagged(const std::string& uuid, const std::vector<uint8_t>& bytes) {
  return Tagged(uuid, bytes.data(), bytes.size());
}
std::string Tagged(const std::string& uuid, const SimPayload& payload) {
  return Tagged(uuid, payload.bytes, payload.size);
}

std::unique_ptr<SimBluetooth>& World() {
  static std::unique_ptr<SimBluetooth> world;
  return world;
}

// Steps the world once a frame while the plug-in object lives.
class SimBluetoothTicker : public Component {
 public:
  void Update() override {
    // Looked up anew each frame, so the ticker holds no pointer that Install or Uninstall could
    // leave dangling.
    if (auto* w = SimBluetooth::Instance()) w->Tick();
  }
};

constexpr double kWheelCircumference = 2.05;  // metres

double RowerSpeed(double power) {
  // Asked every frame for every link with a power that changes a few times a second: the
  // last answer is kept (the very value the cube root gives for that power).
  thread_local double lastPower = 0, lastSpeed = 0;
  // The starting pair, no power and no speed, is itself a right answer, so no flag for a first
  // call is needed.
  if (power == lastPower) return lastSpeed;
  // Solves power = 2.8 v³ for v in m/s: 150 W gives about 3.77 m/s, which Notify turns into a pace
  // of 133 s for 500 m.
  lastSpeed = power > 0 ? std::cbrt(power / 2.8) : 0;
  lastPower = power;
  return lastSpeed;
}

// One bad digit voids the whole text, and the FE-C and extension handlers ignore the empty result.
// An odd digit at the end is dropped. "42C800" gives the bytes 0x42, 0xC8 and 0x00.
std::vector<uint8_t> FromHex(const std::string& hex) {
  std::vector<uint8_t> b;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    int hi = std::isxdigit(static_cast<unsigned char>(hex[i])) ? std::stoi(hex.substr(i, 1), nullptr, 16) : -1;
    int lo = std::isxdigit(static_cast<unsigned char>(hex[i + 1])) ? std::stoi(hex.substr(i + 1, 1), nullptr, 16) : -1;
    if (hi < 0 || lo < 0) return {};
    b.push_back(static_cast<uint8_t>(hi * 16 + lo));
  }
  return b;
}

// The power the whole mass takes at v m/s on the trainer's grade against rolling and air drag.
double SimulationPower(const SimTrainerState& t, double v) {
  double theta = std::atan(t.gradePercent / 100.0);
  // Rolling resistance and climbing act on the weight, while drag grows with the square of the
  // speed. On a steep descent the sum turns negative, which Output limits to zero and Speed reads
  // as less than the wanted power.
  double force = SimBluetooth::kSystemMass * 9.81 * (0.004 * std::cos(theta) + std::sin(theta)) + 0.5 * t.windCoefficient * v * v;
  return force * v;
}

// SimulationPower for the power a trainer reports: asked for every notification, with a grade,
// a wind and a speed that change a few times a ride, so the last answer is kept for the very
// same bits of all three.
double ReportedSimulationPower(const SimTrainerState& t, double v) {
  thread_local uint32_t lastGrade = 0, lastWind = 0;
  thread_local uint64_t lastSpeed = 0;
  thread_local double lastPower = 0;
  thread_local bool held = false;
  // Comparing bits instead of values keeps 0 and -0 apart and lets a NaN match itself.
  const uint32_t grade = std::bit_cast<uint32_t>(t.gradePercent), wind = std::bit_cast<uint32_t>(t.windCoefficient);
  const uint64_t speed = std::bit_cast<uint64_t>(v);
  if (held && grade == lastGrade && wind == lastWind && speed == lastSpeed) return lastPower;
  lastPower = SimulationPower(t, v);
  lastGrade = grade;
  lastWind = wind;
  lastSpeed = speed;
  held = true;
  return lastPower;
}

}  // namespace

// The flags add up over the profiles, so a device with CyclingPower and SpeedOnly keeps both crank
// and wheel counters.
SimCounters CountersOf(const std::vector<SimProfile>& profiles) {
  SimCounters c;
  for (SimProfile p : profiles) {
    c.crank = c.crank || p == SimProfile::CyclingPower || p == SimProfile::SpeedCadence;
    c.wheel = c.wheel || p == SimProfile::SpeedCadence || p == SimProfile::SpeedOnly;
    c.rower = c.rower || p == SimProfile::Rower;
  }
  return c;
}

SimRiderStep SimRider::At(double t) const {
  // Beyond the end of the last step its figures go on; without steps the default figures apply.
  SimRiderStep r = steps.empty() ? SimRiderStep{} : steps.back();
  // The first step whose end lies after t wins, so steps must be in ascending order. With ends at
  // 60 and 300, t = 60 already belongs to the second step.
  for (const auto& s : steps)
    if (t < s.untilSeconds) {
      r = s;
      break;
    }
  // An offset larger than the step's figure gives zero, not a negative power or cadence.
  auto add = [](float v, float d) { return std::max(0.0f, v + d); };
  r.power = add(r.power, offset.power);
  r.cadence = add(r.cadence, offset.cadence);
  r.speedKmh = add(r.speedKmh, offset.speedKmh);
  r.heartRate = add(r.heartRate, offset.heartRate);
  r.strokeRate = add(r.strokeRate, offset.strokeRate);
  return r;
}

void SimRider::HoldFrom(double t) {
  // Read before steps and offset are replaced, because At works from both.
  SimRiderStep now = At(t);
  now.untilSeconds = 1e9;
  steps = {now};
  // The frozen figures already contain the offset; left in place, it would count twice.
  offset = SimRiderStep{0, 0, 0, 0, 0, 0};
}

SimRiderStep SimBluetooth::AdjustRider(float power, float cadence, float heartRate, float strokeRate) {
  // What the person sets holds until the person changes it: the script's later steps no longer
  // move the legs.
  script_.rider.HoldFrom(Time());
  // The offset never takes a figure below zero for long: what the rider cannot give is not owed.
  SimRiderStep base = script_.rider.At(Time());
  SimRiderStep& o = script_.rider.offset;
  // With 30 W shown, a change of -50 W takes off only 30, so a following +10 shows 10 W at once.
  auto step = [](float& off, float shown, float d) { off += std::max(d, -shown); };
  step(o.power, base.power, power);
  step(o.cadence, base.cadence, cadence);
  step(o.heartRate, base.heartRate, heartRate);
  step(o.strokeRate, base.strokeRate, strokeRate);
  // In simulation mode the speed now follows from the power instead of the power from the speed. A
  // change of cadence or heart rate alone does not switch this on.
  if (power != 0) script_.rider.holdsPower = true;
  return script_.rider.At(Time());
}

SimBluetoothScript SimBluetooth::DefaultScript() {
  SimBluetoothScript s;
  auto device = [](std::string uuid, std::string name, int services, std::vector<SimProfile> profiles, std::string serial) {
    SimDevice d;
    d.uuid = std::move(uuid);
    d.name = std::move(name);
    d.serviceBits = services;
    d.profiles = std::move(profiles);
    d.serial = std::move(serial);
    d.manuId = 89;
    return d;
  };
  s.devices.push_back(device("5A:00:00:00:00:01", "QUORIN SIM TRAINER", 16, {SimProfile::IndoorBike}, "SIMT0001"));
  s.devices.push_back(device("5A:00:00:00:00:02", "QUORIN SIM PM", 2, {SimProfile::CyclingPower}, "SIMP0002"));
  s.devices.push_back(device("5A:00:00:00:00:03", "QUORIN SIM HR", 8, {SimProfile::HeartRate}, "SIMH0003"));
  s.devices.push_back(device("5A:00:00:00:00:04", "QUORIN SIM ROWER", 32, {SimProfile::Rower}, "SIMR0004"));
  // back() is the rower just added, so this must stay right behind its push. Only a device with a
  // range accepts resistance levels.
  s.devices.back().resistanceRange = SimDevice::ResistanceRange{1, 25, 1};
  s.devices.push_back(device("5A:00:00:00:00:05", "QUORIN SIM CSC", 4, {SimProfile::SpeedCadence}, "SIMC0005"));
  s.rider.steps = {{60, 150, 80, 28, 118, 22}, {300, 220, 90, 34, 145, 26}, {1e9, 180, 85, 31, 138, 24}};
  return s;
}

void SimBluetooth::Install(SimBluetoothScript script) {
  World() = std::make_unique<SimBluetooth>();
  World()->script_ = std::move(script);
  // Copied before AdjustRider can change the script's rider.
  World()->installedRider_ = World()->script_.rider;
  for (const auto& d : World()->script_.devices) {
    Link l;
    l.dev = d;
    l.counters = CountersOf(d.profiles);
    World()->links_.push_back(std::move(l));
  }
  // Tick erases drops as they come due, so it works on this copy and the script keeps its full
  // list.
  World()->pendingDrops_ = World()->script_.drops;
  PluginRegistry::Register(kClassName, [](const PluginArgs&) { return std::make_unique<ForwardingPlugin<SimBluetooth>>(); });
}

void SimBluetooth::Uninstall() {
  PluginRegistry::Unregister(kClassName);
  World().reset();
}

SimBluetooth* SimBluetooth::Instance() { return World().get(); }

SimBluetooth::~SimBluetooth() {
  // The ticker is held weakly because it may already have been destroyed elsewhere; lock then
  // gives null.
  if (auto t = ticker_.lock()) GameObject::Destroy(t.get());
}

// Seconds since BLETBInit, not since Install, so rider steps and scripted drops count from the
// moment the app starts the plug-in. Unscaled time keeps the game's time scale out of it.
double SimBluetooth::Time() const { return MainLoop::Get().UnscaledTime() - startTime_; }

// The pointer leads into links_ and holds only while that list is not resized; Install fills it
// before the world is used.
SimBluetooth::Link* SimBluetooth::Find(const std::string& uuid) {
  for (auto& l : links_)
    if (l.dev.uuid == uuid) return &l;
  return nullptr;
}
const SimBluetooth::Link* SimBluetooth::Find(const std::string& uuid) const {
  for (auto& l : links_)
    if (l.dev.uuid == uuid) return &l;
  return nullptr;
}

bool SimBluetooth::IsConnected(const std::string& uuid) const {
  auto* l = Find(uuid);
  return l && l->connected;
}

int SimBluetooth::ConnectRequests(const std::string& uuid) const {
  auto* l = Find(uuid);
  return l ? l->requests : 0;
}

int SimBluetooth::TargetPower(const std::string& uuid) const {
  auto* l = Find(uuid);
  return l ? l->targetPower : 0;
}

SimTrainerState SimBluetooth::Trainer(const std::string& uuid) const {
  auto* l = Find(uuid);
  return l ? l->trainer : SimTrainerState{};
}

int SimBluetooth::ResistanceLevel(const std::string& uuid) const {
  auto* l = Find(uuid);
  // -1 tells an unknown device from one whose level is 0.
  return l ? l->resistanceLevel : -1;
}

int SimBluetooth::ResistanceCommands(const std::string& uuid) const {
  auto* l = Find(uuid);
  return l ? l->resistanceCommands : 0;
}

int SimBluetooth::OutputPower(const std::string& uuid) const {
  auto* l = Find(uuid);
  return l ? Output(*l, script_.rider.At(Time())) : 0;
}

// The rider keeps the scripted cadence and speed (a fixed gear); the trainer decides the power
// that takes: ERG holds the target while the rider pedals, simulation applies rolling and
// climbing resistance of the whole mass plus air drag at the scripted speed, a resistance level
// scales the rider's effort (50 % is the script's own power).
int SimBluetooth::Output(const Link& l, const SimRiderStep& r) const {
  int scripted = static_cast<int>(std::lround(r.power));
  const SimTrainerState& t = l.trainer;
  switch (t.mode) {
    case SimTrainerMode::Free: return scripted;
    // A 200 W target gives 200 W while the cadence is above zero. Standing pedals, or a target of
    // zero or less, give the scripted power.
    case SimTrainerMode::Erg: return t.targetPower > 0 && r.cadence > 0 ? t.targetPower : scripted;
    case SimTrainerMode::Simulation: {
      if (r.cadence <= 0) return 0;
      // A rider who holds a power is measured as such (the speed follows from it instead).
      if (script_.rider.holdsPower) return std::clamp(scripted, 0, 4000);
      // The speed goes in as m/s, so 28 km/h becomes 7.78. A descent that would need negative
      // power reads as 0 W.
      return static_cast<int>(std::lround(std::clamp(ReportedSimulationPower(t, r.speedKmh / 3.6), 0.0, 4000.0)));
    }
    case SimTrainerMode::Resistance:
      // A resistance of 0.5 gives the factor 1 and 0.75 gives 1.5, so 150 W become 225 W. The
      // factor ends at 2.
      return static_cast<int>(std::lround(scripted * std::clamp(t.resistance * 2.0f, 0.0f, 2.0f)));
  }
  return scripted;
}

int SimBluetooth::MeasuredPower(const SimRiderStep& r) const {
  // On a trainer that holds an ERG target the legs give what it holds, whatever the rider
  // meant to push: a power meter on the same bike reads that.
  for (const Link& l : links_) {
    // The first connected ERG link with a trainer profile decides. Output then gives its target,
    // or the scripted power while the rider is not pedalling.
    if (!l.connected || l.trainer.mode != SimTrainerMode::Erg) continue;
    for (SimProfile p : l.dev.profiles)
      if (p == SimProfile::IndoorBike || p == SimProfile::FecTrainer || p == SimProfile::WahooExtension) return Output(l, r);
  }
  return static_cast<int>(std::lround(r.power));
}

float SimBluetooth::Speed(const Link& l, const SimRiderStep& r) const {
  const SimTrainerState& t = l.trainer;
  // Outside a held power in simulation mode, and without cadence, the script's speed stands.
  if (!script_.rider.holdsPower || t.mode != SimTrainerMode::Simulation || r.cadence <= 0) return r.speedKmh;
  // The power the trainer asks for grows with speed wherever it is positive, so the speed
  // that takes the held power lies by bisection between standing and 120 km/h; on a descent
  // steep enough to roll on its own the top of that range is taken.
  double lo = 0, hi = 120 / 3.6, want = std::max(0.0f, r.power);
  // Forty halvings shrink the 33.3 m/s range to far below anything the payload can show. With no
  // power wanted on a level road each middle is too fast, so lo stays at zero.
  for (int i = 0; i < 40; ++i) {
    double mid = (lo + hi) / 2;
    (SimulationPower(t, mid) < want ? lo : hi) = mid;
  }
  return static_cast<float>(lo * 3.6);
}

bool SimBluetooth::Reachable(const Link& l, double now) const {
  // A drop at 10 s for 5 s ends at 15 s, and that very moment already counts as reachable. A
  // negative downUntil means no drop is in force.
  return bluetoothOn_ && l.dev.poweredOn && now >= l.downUntil;
}

namespace {
const std::string& HubName() {
  static const std::string hub = SimBluetooth::kHubObject;  // made once, not for every notification
  return hub;
}
}  // namespace

void SimBluetooth::Send(const std::string& method, std::string text) {
  // What SendMessageToObject posts, with the text moved in rather than copied (the
  // notifications come many times a second).
  if (attached_) MainLoop::Post([method, text = std::move(text)] { DeliverMessage(HubName(), method, text); });
}

// The caller must pass a string that outlives the posted closure, as Notify does with its static
// names; a temporary would be gone by then.
void SimBluetooth::SendNamed(const std::string& method, std::string text) {
  // The name lives as long as the program: the closure keeps a reference, not a copy.
  if (attached_) MainLoop::Post([&method, text = std::move(text)] { DeliverMessage(HubName(), method, text); });
}

SimPageDevice* SimBluetooth::Page(const std::string& uuid) {
  auto* l = Find(uuid);
  // Hands out the live page state, not a copy, so a change shows in the next reply or pedal page.
  return l ? &l->dev.page : nullptr;
}

void SimBluetooth::SendPage(const std::string& uuid, const std::vector<uint8_t>& bytes) {
  auto* l = Find(uuid);
  if (l && l->connected) Send("OnDeviceReceiveCC05", uuid + "," + SimProfiles::Hex(bytes));
}

void SimBluetooth::SetDragLevel(const std::string& uuid, int level) {
  if (auto* l = Find(uuid)) l->dev.dragLevel = level;
}

void SimBluetooth::SetPowered(const std::string& uuid, bool on) {
  // Only the flag changes here. The next Tick finds a connected link out of reach and drops it
  // with a failure report.
  if (auto* l = Find(uuid)) l->dev.poweredOn = on;
}

void SimBluetooth::DropLink(const std::string& uuid, double seconds) {
  if (auto* l = Find(uuid)) DropNow(*l, Time(), seconds);
}

void SimBluetooth::DropNow(Link& l, double now, double seconds) {
  l.downUntil = now + seconds;
  // Cancels a connection under way without a report. wanted stays as it is, so Tick starts a new
  // attempt once downUntil has passed.
  l.connectAt = -1;
  if (l.connected) {
    l.connected = false;
    Send("OnDeviceConnectionStatusFail", l.dev.uuid);
  }
}

void SimBluetooth::SetBluetooth(bool on) {
  if (on == bluetoothOn_) return;
  bluetoothOn_ = on;
  if (!on) {
    for (auto& l : links_) {
      l.connected = false;
      l.connectAt = -1;
      // With the wish gone, switching Bluetooth on again reconnects nothing; the app has to call
      // Connect anew.
      l.wanted = false;
    }
    scanning_ = false;
    Send("OnBleStatusDisable", "");
  } else {
    Send("OnBleStatusEnable", "");
  }
}

void SimBluetooth::Detach() {
  // The links are cut without failure reports, and a later BLETBInit attaches again with a new
  // clock and ticker.
  attached_ = false;
  scanning_ = false;
  for (auto& l : links_) {
    l.connected = false;
    l.wanted = false;
    l.connectAt = l.failAt = -1;
  }
  if (auto t = ticker_.lock()) GameObject::Destroy(t.get());
  ticker_.reset();
}

std::string SimBluetooth::Invoke(const std::string& method, const std::vector<std::string>& args, int64_t intArg) {
  static const std::string kNone;
  // Missing arguments read as one static empty string, so the returned reference stays valid.
  auto arg = [&](size_t i) -> const std::string& { return i < args.size() ? args[i] : kNone; };
  if (method == "BLETBInit") {
    // A repeated init keeps the clock and the ticker and only sends the status again.
    if (!attached_) {
      attached_ = true;
      startTime_ = MainLoop::Get().UnscaledTime();
      auto go = GameObject::Create("__SimBluetooth");
      go->AddComponent<SimBluetoothTicker>();
      // The ticker has to survive a scene change, or connections and notifications would stop with
      // the scene.
      go->DontDestroyOnLoad();
      ticker_ = go;
      // The clock has just gone back to zero, and tick times from an earlier attachment would lie
      // ahead of it.
      for (auto& l : links_) l.lastTick = 0;
    }
    if (bluetoothOn_) Send("OnBleStatusEnable", "");
    return "";
  }
  if (!attached_) return "";
  double now = Time();
  if (method == "StartScan") {
    if (!bluetoothOn_) return "";
    scanning_ = true;
    // The first discovery report comes 0.3 s after the start, later ones at the script's own
    // interval.
    nextDiscover_ = now + 0.3;
    Send("OnBleScanning", std::to_string(intArg));
    return "";
  }
  if (method == "StopScan") {
    if (scanning_) Send("OnBleScanOff", "");
    scanning_ = false;
    return "";
  }
  if (method == "Connect") {
    std::string uuid = arg(0);
    Link* l = Find(uuid);
    if (!l) {
      Send("OnDeviceConnectionStatusFail", uuid);
      return "";
    }
    ++l->requests;
    // Stays set when a link drops, which lets Tick reconnect it; Disconnect or a refusal with a
    // reason clears it.
    l->wanted = true;
    if (l->connected) {
      Send("OnDeviceConnectionStatusSuccess", uuid);
      return "";
    }
    if (l->connectAt >= 0 || l->failAt >= 0) return "";  // already under way
    Send("OnDeviceConnectionStatusStart", uuid);
    // Neither due time is set, so after the start report no result follows. Another Connect begins
    // again with a new start report.
    if (l->dev.hangsOnConnect) return "";
    // This only sets the due time; Tick checks again whether the device can be reached when the
    // moment comes.
    if (Reachable(*l, now) && l->dev.refuseReason == 0) l->connectAt = now + script_.connectDelay;
    else l->failAt = now + script_.failDelay;
    return "";
  }
  if (method == "Disconnect") {
    if (Link* l = Find(arg(0))) {
      // Clearing the wish keeps Tick from reconnecting. No report is sent, and the trainer falls
      // back to its default state, so an ERG target does not last into the next connection.
      l->wanted = false;
      l->connected = false;
      l->connectAt = l->failAt = -1;
      l->targetPower = 0;
      l->trainer = {};
    }
    return "";
  }
  static const char* kWrites[] = {"WriteCharaterictis", "BLETBWriteCharaterictisWithData", "WriteCharacteristicFTMS",
                                  "WriteCharacteristicFTMSWithRetry", "WriteCharaterictisWahoo", "SendBikeComputerMsg",
                                  "SendIrakeHeartPacket", "SendIrakeDeviceDataPacket", "BLETBWriteCC05"};
  for (const char* w : kWrites) {
    if (method != w) continue;
    // Trimming waits for twice the kept number, so the shift of the whole list is rare. With a
    // limit of 100, a list of 200 shrinks to the newest 99, and the entry added next makes it 100.
    if (writes_.size() >= 2 * kKeptWrites) writes_.erase(writes_.begin(), writes_.end() - (kKeptWrites - 1));
    // Recorded before the link is looked at, so writes to unknown or unconnected devices are
    // listed too, though they have no effect.
    writes_.push_back({method, arg(0), arg(1), arg(2)});
    Link* l = Find(arg(0));
    if (!l || !l->connected) return "";
    // A write meant for a profile the device lacks is recorded but goes no further.
    auto has = [l](SimProfile p) { return std::find(l->dev.profiles.begin(), l->dev.profiles.end(), p) != l->dev.profiles.end(); };
    if (method == "WriteCharacteristicFTMS" || method == "WriteCharacteristicFTMSWithRetry")
      HandleControlPoint(*l, arg(1), method);
    else if (method == "WriteCharaterictis" && has(SimProfile::FecTrainer))
      HandleFecPage(*l, FromHex(arg(1)));
    else if (method == "WriteCharaterictisWahoo" && has(SimProfile::WahooExtension))
      HandleExtension(*l, FromHex(arg(1)));
    else if (method == "BLETBWriteCC05" && l->dev.page.enabled) {
      auto reply = SimPageProtocol::Reply(l->dev.page, FromHex(arg(1)));
      if (!reply.empty()) {
        SendPage(l->dev.uuid, reply);
        // A repeating page device sends the same reply twice, so the app has to cope with
        // duplicates.
        if (l->dev.page.repeat) SendPage(l->dev.uuid, reply);
      }
    }
    return "";
  }
  Log::Warning("[SimBluetooth] unknown method ", method);
  return "";
}

std::optional<uint8_t> ControlPointByte(std::string_view two) {
  // Two hex digits, as nearly every write has them, are read at once; anything else is read
  // as the trainer's number parse reads it (signs, blanks, a digit followed by other text).
  auto digit = [](char c) {
    return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
  };
  // Both characters are read without a length check, so the caller must pass a full pair, as
  // HandleControlPoint does. "7F" gives 7 * 16 + 15 = 127.
  const int hi = digit(two[0]), lo = digit(two[1]);
  if (hi >= 0 && lo >= 0) return static_cast<uint8_t>(hi * 16 + lo);
  try {
    // stoi stops at the first character it cannot use, so "4G" gives 4 and " 5" gives 5, while
    // "G4" throws and yields no value.
    return static_cast<uint8_t>(std::stoi(std::string(two), nullptr, 16));
  } catch (...) {
    return std::nullopt;
  }
}

void SimBluetooth::HandleControlPoint(Link& l, const std::string& hex, const std::string&) {
  std::vector<uint8_t> b;
  b.reserve(hex.size() / 2);
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    std::optional<uint8_t> v = ControlPointByte(std::string_view(hex).substr(i, 2));
    // One unreadable pair drops the whole write, and no reply is sent. An odd digit at the end is
    // just left out.
    if (!v) return;
    b.push_back(*v);
  }
  if (b.empty()) return;
  uint8_t op = b[0];
  uint8_t result = 0x01;  // success
  auto& t = l.trainer;
  switch (op) {
    // These codes change nothing here but are still answered with success.
    case 0x00: case 0x07: case 0x08: break;
    case 0x04:
      // The break leaves the switch with the state untouched, and the reply below still carries
      // the error code.
      if (!l.dev.resistanceRange) { result = 0x02; break; }  // no resistance control
      if (b.size() < 2) { result = 0x03; break; }
      // Only the level is noted; the trainer's mode, and with it the output power, stays as it
      // was.
      l.resistanceLevel = b[1];
      ++l.resistanceCommands;
      break;
    case 0x01:
      l.targetPower = 0;
      // Replaces the whole trainer state, the command count included.
      t = {};
      break;
    case 0x05:
      if (b.size() < 3) { result = 0x03; break; }  // invalid parameter
      // A signed number, low byte first: C8 00 gives 200 W. A negative target is stored, but
      // Output then uses the scripted power.
      l.targetPower = static_cast<int16_t>(b[1] | (b[2] << 8));
      t.mode = SimTrainerMode::Erg;
      t.targetPower = l.targetPower;
      ++t.commands;
      break;
    case 0x11:
      if (b.size() < 7) { result = 0x03; break; }
      l.targetPower = 0;
      t.mode = SimTrainerMode::Simulation;
      // Hundredths of a percent, low byte first: F4 01 is 500, a climb of 5 %. The wind
      // coefficient counts in hundredths as well, so 0x33 gives 0.51. Bytes 1, 2 and 5 are not
      // used.
      t.gradePercent = static_cast<float>(static_cast<int16_t>(b[3] | (b[4] << 8))) / 100.0f;
      t.windCoefficient = static_cast<float>(b[6]) / 100.0f;
      ++t.commands;
      break;
    default: result = 0x02;  // op code not supported
  }
  // The answer names the code it belongs to: an accepted target power gives the bytes 80, 05, 01.
  Send("OnFTMSControl", l.dev.uuid + "," + SimProfiles::Hex({0x80, op, result}));
}

// FE-C acknowledged data on the trainer's FE-C characteristic: a message whose checksum does not
// match is ignored, as the trainer would.
void SimBluetooth::HandleFecPage(Link& l, const std::vector<uint8_t>& b) {
  // Accepting just this one length also makes the fixed indexes below valid.
  if (b.size() != 13 || b[0] != 0xA4 || b[1] != 0x09) return;
  uint8_t x = 0;
  for (size_t i = 0; i < 12; ++i) x ^= b[i];
  if (x != b[12]) return;
  auto& t = l.trainer;
  switch (b[4]) {
    case 0x30:
      t.mode = SimTrainerMode::Resistance;
      // The byte counts half percents: 100 gives 0.5, the rider's own power in Output, and values
      // above 200 count as 200.
      t.resistance = std::min(b[11], uint8_t{200}) / 200.0f;
      break;
    case 0x31:
      t.mode = SimTrainerMode::Erg;
      // Quarter watts, low byte first: 20 03 is 800 and gives 200 W. Fractions are cut off.
      t.targetPower = (b[10] | (b[11] << 8)) / 4;
      break;
    case 0x32:
      // 0xFF leaves the coefficient as it was. This page does not change the mode, but it counts
      // as a command.
      if (b[9] != 0xFF) t.windCoefficient = b[9] / 100.0f;
      break;
    case 0x33:
      t.mode = SimTrainerMode::Simulation;
      // Hundredths of a percent, shifted by 200 so that descents fit: 20500 gives 205 - 200 = 5 %.
      t.gradePercent = static_cast<float>((b[9] | (b[10] << 8)) * 0.01 - 200.0);
      // A grade page sets the coefficient back, so a wind page has to come after it to have an
      // effect.
      t.windCoefficient = 0.51f;
      break;
    default: return;
  }
  ++t.commands;
}

// The trainer-extension characteristic: a grade counts only once simulation mode was set.
void SimBluetooth::HandleExtension(Link& l, const std::vector<uint8_t>& b) {
  if (b.empty()) return;
  auto& t = l.trainer;
  if (b[0] == 0x42 && b.size() >= 3) {
    t.mode = SimTrainerMode::Erg;
    t.targetPower = b[1] | (b[2] << 8);
    // A later grade is ignored until 0x43 sets simulation mode again.
    t.extensionSimMode = false;
  } else if (b[0] == 0x43 && b.size() >= 7) {
    // The trainer's mode itself changes only with the first grade; until then Output follows the
    // earlier mode.
    t.extensionSimMode = true;
    t.windCoefficient = static_cast<float>(b[5] | (b[6] << 8)) / 1000.0f;
  } else if (b[0] == 0x46 && b.size() >= 3 && t.extensionSimMode) {
    t.mode = SimTrainerMode::Simulation;
    // The middle of the 16-bit range is level ground: 32768 gives 0 % and 34406 about 5 %.
    t.gradePercent = static_cast<float>(((b[1] | (b[2] << 8)) / 32768.0 - 1.0) * 100.0);
  } else {
    return;
  }
  ++t.commands;
}

std::string SimBluetooth::DiscoveryText() const {
  std::string text;
  double now = Time();
  for (const auto& l : links_) {
    // A connected device is not listed; after a drop it appears again once it can be reached.
    if (l.connected || !Reachable(l, now)) continue;
    const auto& d = l.dev;
    if (!text.empty()) text += ";";
    // Eleven fields parted by commas, with devices parted by semicolons, so a device name must
    // contain neither. A page device adds a twelfth field.
    text += d.uuid + "," + d.name + "," + std::to_string(d.model) + "," + std::to_string(d.deviceNum) + "," +
            std::to_string(d.tranType) + "," + std::to_string(d.rssi) + "," + std::to_string(d.serviceBits) + "," +
            std::to_string(d.hdVersion) + "," + std::to_string(d.fwMajor) + "," + std::to_string(d.fwMinor) + "," +
            std::to_string(d.manuId);
    if (d.page.enabled) text += ",1";
  }
  return text;
}

void SimBluetooth::OnConnected(Link& l, double now) {
  l.connected = true;
  l.connectAt = -1;
  l.connectedAt = now;
  l.lastTick = now;
  l.nextNotify = now + l.dev.notifyInterval;
  // Counters and event times begin at zero with each connection, so the app sees them jump back
  // after a reconnect.
  l.crankRevs = l.wheelRevs = l.strokes = l.distance = 0;
  l.crankEventTime = l.wheelEventTime = 0;
  const std::string& u = l.dev.uuid;
  // Posted ahead of the support and information reports, so the link is announced before its
  // services.
  Send("OnDeviceConnectionStatusSuccess", u);
  for (SimProfile p : l.dev.profiles) {
    switch (p) {
      case SimProfile::IndoorBike: Send("OnDeviceSupportFTMS", u); break;
      case SimProfile::Rower: Send("OnDeviceSupportFTMSRower", u); break;
      case SimProfile::CyclingPower: Send("OnDeviceSupportPower", u); break;
      case SimProfile::SpeedCadence:
      case SimProfile::SpeedOnly: Send("OnDeviceSupportCSC", u); break;
      case SimProfile::HeartRate: Send("OnDeviceSupportHeart", u); break;
      case SimProfile::FecTrainer: Send("OnDeviceSupportFEC", u); break;
      case SimProfile::WahooExtension: Send("OnDeviceSupportWahoo", u); break;
    }
  }
  Send("OnDeviceSupportBattery", u);
  if (const auto& r = l.dev.resistanceRange) {
    // Low byte first: the range 1 to 25 in steps of 1 becomes 01 00 19 00 01 00.
    auto le16 = [](int v) { return std::vector<uint8_t>{static_cast<uint8_t>(v & 0xFF), static_cast<uint8_t>((v >> 8) & 0xFF)}; };
    std::vector<uint8_t> range;
    for (int v : {r->min, r->max, r->increment}) for (uint8_t x : le16(v)) range.push_back(x);
    Send("OnRowResistanceLevelData", u + "," + SimProfiles::Hex(range));
  }
  Send("OnDeviceInfoManu", u + "," + l.dev.manufacturer);
  Send("OnDeviceInfoMode", u + "," + l.dev.modelNumber);
  if (!l.dev.serial.empty()) Send("OnDeviceInfoSn", u + "," + l.dev.serial);
}

void SimBluetooth::Integrate(Link& l, double now) {
  double dt = now - l.lastTick;
  l.lastTick = now;
  // In the frame of the connection lastTick equals now, so counting begins with the next frame.
  if (dt <= 0) return;
  // Only the counters the link's profiles send are kept (a heart-rate strap or an indoor
  // bike sends none of them); a link's profiles never change, so which they are was found
  // when the link was made.
  const bool crank = l.counters.crank, wheel = l.counters.wheel, rower = l.counters.rower;
  if (!crank && !wheel && !rower) return;
  SimRiderStep r = script_.rider.At(now);
  // Counters advance continuously; the event time is the moment of the last whole revolution.
  auto advance = [&](double& count, double& eventTime, double perSecond) {
    // Standing still leaves both the count and the time of the last turn unchanged.
    if (perSecond <= 0) return;
    double before = std::floor(count);
    count += perSecond * dt;
    double after = std::floor(count);
    // The part beyond the last whole turn, divided by the rate, tells how long ago that turn
    // ended. At 1.5 turns a second, a count going from 2.9 to 3.2 finished turn 3 about 0.133 s
    // ago. The added second shifts all event times alike and leaves their differences as they are.
    if (after > before) eventTime = (now - l.connectedAt) + 1.0 - (count - after) / perSecond;
  };
  if (crank) advance(l.crankRevs, l.crankEventTime, r.cadence / 60.0);
  // 28 km/h is 7.78 m/s, or about 3.79 wheel turns a second.
  if (wheel) advance(l.wheelRevs, l.wheelEventTime, r.speedKmh / 3.6 / kWheelCircumference);
  if (rower) {
    l.strokes += r.strokeRate / 60.0 * dt;
    l.distance += RowerSpeed(r.power) * dt;
  }
}

void SimBluetooth::Notify(Link& l, double now) {
  // The notifications' method names, made once (each notification is sent by name).
  static const std::string kIndoorBike = "OnFTMSIndoorBike", kRower = "OnFTMSRower", kPower = "OnPower",
                           kCsc = "OnCsc", kHeart = "OnHeart", kFec = "OnFec", kBikeComputer = "OnBikeComputer";
  SimRiderStep r = script_.rider.At(now);
  const std::string& u = l.dev.uuid;
  int power = static_cast<int>(std::lround(r.power));
  // Units of 1/1024 s that wrap at 16 bits: 65 s is 66560 and goes out as 1024.
  auto ticks = [](double seconds) { return static_cast<uint16_t>(static_cast<int64_t>(std::llround(seconds * 1024.0)) & 0xFFFF); };
  for (SimProfile p : l.dev.profiles) {
    switch (p) {
      case SimProfile::IndoorBike: {
        int out = Output(l, r);
        SendNamed(kIndoorBike, Tagged(u, SimProfiles::IndoorBikePayload(Speed(l, r), r.cadence, out)));
        break;
      }
      case SimProfile::Rower: {
        double v = RowerSpeed(r.power);
        // Seconds for 500 m; a rower at rest sends 0, which avoids a division by zero.
        int pace = v > 0 ? static_cast<int>(std::lround(500.0 / v)) : 0;
        int elapsed = static_cast<int>(now - l.connectedAt);
        SendNamed(kRower, Tagged(u, SimProfiles::RowerPayload(r.strokeRate, static_cast<int>(l.strokes),
                                                                                static_cast<int>(l.distance), pace, power, elapsed)));
        break;
      }
      case SimProfile::CyclingPower:
        SendNamed(kPower, Tagged(u, SimProfiles::CyclingPowerPayload(
                                      MeasuredPower(r), 100, static_cast<uint16_t>(static_cast<int64_t>(l.crankRevs) & 0xFFFF),
                                      ticks(l.crankEventTime))));
        break;
      case SimProfile::SpeedCadence:
        SendNamed(kCsc, Tagged(u, SimProfiles::CscPayload(static_cast<uint32_t>(l.wheelRevs), ticks(l.wheelEventTime),
                                                                  static_cast<uint16_t>(static_cast<int64_t>(l.crankRevs) & 0xFFFF),
                                                                  ticks(l.crankEventTime))));
        break;
      case SimProfile::SpeedOnly: {
        auto revs = static_cast<uint32_t>(l.wheelRevs);
        uint16_t time = ticks(l.wheelEventTime);
        // The flag for wheel data alone, then the turns in four bytes and the event time in two,
        // low byte first, with no crank part.
        std::vector<uint8_t> b{0x01, static_cast<uint8_t>(revs), static_cast<uint8_t>(revs >> 8),
                               static_cast<uint8_t>(revs >> 16), static_cast<uint8_t>(revs >> 24),
                               static_cast<uint8_t>(time), static_cast<uint8_t>(time >> 8)};
        SendNamed(kCsc, Tagged(u, b));
        break;
      }
      case SimProfile::HeartRate:
        SendNamed(kHeart, Tagged(u, SimProfiles::HeartRatePayload(static_cast<int>(std::lround(r.heartRate)))));
        break;
      // This profile only takes writes and has no notification of its own.
      case SimProfile::WahooExtension: break;
      case SimProfile::FecTrainer: {
        // The two pages take turns, so each goes out at every second notification.
        l.fecToggle = !l.fecToggle;
        std::vector<uint8_t> msg;
        if (l.fecToggle) {
          // Speed in mm/s, so 36 km/h gives 10000. The time counts quarter seconds in one byte and
          // wraps after 64 s.
          msg = SimProfiles::FecGeneralPage(static_cast<uint16_t>(std::clamp(Speed(l, r) / 3.6 * 1000.0, 0.0, 65534.0)),
                                            static_cast<uint8_t>(static_cast<int64_t>((now - l.connectedAt) * 4) & 0xFF));
        } else {
          int out = Output(l, r);
          // The sum grows by one reading per power page and wraps at 16 bits: 65500 plus 200 gives
          // 164.
          l.fecAccPower = static_cast<uint16_t>(l.fecAccPower + out);
          msg = SimProfiles::FecTrainerPage(++l.fecEvent, static_cast<uint8_t>(std::clamp(r.cadence, 0.f, 254.f)), l.fecAccPower, out);
        }
        SendNamed(kFec, Tagged(u, msg));
        break;
      }
    }
  }
  // A negative level means the device sends no such text. Level 5 goes out as the characters of
  // "W925:5" in hex: 57 39 32 35 3A 35.
  if (l.dev.dragLevel >= 0) {
    std::string text = "W925:" + std::to_string(l.dev.dragLevel);
    SendNamed(kBikeComputer, Tagged(u, std::vector<uint8_t>(text.begin(), text.end())));
  }
}

void SimBluetooth::Tick() {
  if (!attached_) return;
  double now = Time();
  // Drops come before the links, so a connection due in the same frame is cancelled instead of
  // succeeding and breaking at once.
  for (auto it = pendingDrops_.begin(); it != pendingDrops_.end();) {
    if (now >= it->at) {
      if (Link* l = Find(it->uuid)) DropNow(*l, now, it->duration);
      it = pendingDrops_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto& l : links_) {
    if (l.connectAt >= 0 && now >= l.connectAt) {
      l.connectAt = -1;
      // The device may have gone out of reach since Connect was called, and the attempt then ends
      // in a failure report.
      if (Reachable(l, now)) OnConnected(l, now);
      else Send("OnDeviceConnectionStatusFail", l.dev.uuid);
    }
    if (l.failAt >= 0 && now >= l.failAt) {
      l.failAt = -1;
      if (l.dev.refuseReason != 0) {
        // A refusal with a reason ends the wish, so no background attempt follows, and the reason
        // is added to the report. A plain failure keeps the wish.
        l.wanted = false;
        Send("OnDeviceConnectionStatusFail", l.dev.uuid + "," + std::to_string(l.dev.refuseReason));
      } else {
        Send("OnDeviceConnectionStatusFail", l.dev.uuid);
      }
    }
    // A length of zero sets downUntil to now, which is not negative and so arms the reconnect
    // below for when the device is back.
    if (l.connected && !Reachable(l, now)) DropNow(l, now, 0);
    // The plug-in keeps a dropped link's connection request and reconnects by itself, in the
    // background (no start report, only the success).
    if (!l.connected && l.wanted && l.connectAt < 0 && l.failAt < 0 && Reachable(l, now) && l.downUntil >= 0) {
      // The negative value marks this drop as dealt with, so one drop starts one attempt; the next
      // drop arms it again.
      l.downUntil = -1;
      l.connectAt = now + script_.connectDelay;
    }
    if (l.connected) {
      // A link whose profiles send no counters has nothing to integrate (its last tick is
      // read by nothing else).
      if (l.counters.crank || l.counters.wheel || l.counters.rower) Integrate(l, now);
      // A long frame is made up for: with an interval of 0.25 s, a frame of 1 s sends about four
      // notifications, all with the same counter values. The interval must be above zero, or the
      // loop would not end.
      while (now >= l.nextNotify) {
        Notify(l, now);
        // Added to the due time instead of to now, so the rate does not drift with the frame
        // length.
        l.nextNotify += l.dev.notifyInterval;
      }
      // A page-protocol trainer whose pedal page was read keeps sending it.
      auto& page = l.dev.page;
      if (page.enabled && page.pedalPages && !page.silent && page.pedalInterval > 0 &&
          now - page.lastPedal >= page.pedalInterval) {
        // Counted from now, so a long frame gives one pedal page and not a burst.
        page.lastPedal = now;
        SendPage(l.dev.uuid, SimPageProtocol::PedalPage(page, page.root, 0xF2));
      }
    }
  }
  if (scanning_ && now >= nextDiscover_) {
    // Sent even when no device is in reach; the text is then empty.
    Send("OnBleDiscover", DiscoveryText());
    nextDiscover_ = now + script_.discoverInterval;
  }
}

}  // namespace quorin::engine::sim
