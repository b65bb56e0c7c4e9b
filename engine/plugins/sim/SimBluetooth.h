// The simulated Bluetooth plug-in: installs the plug-in class "quorin.halvik.com.bletb.Entry"
// and plays the plug-in's side of the device hub's contract over virtual time: Bluetooth
// status, scans with discovery messages, connects and disconnects, service reports, device
// information, and notifications in the standard profiles from a scripted rider, plus dropped
// links that the plug-in reconnects by itself when the device comes back.
//
//   auto script = engine::sim::SimBluetooth::DefaultScript();   // trainer, power meter, HR, rower, CSC
//   script.drops.push_back({"5A:00:00:00:00:03", 30.0, 5.0});   // HR strap gone for 5 s at t=30
//   engine::sim::SimBluetooth::Install(script);
//   // ... the hub's BLETBInit creates the plug-in object; callbacks go to "__BLEBridge".
//   engine::sim::SimBluetooth::Instance()->Writes();            // commands the app wrote
//
// Main thread only (callbacks are posted with SendMessageToObject).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/GameObject.h"
#include "engine/plugins/sim/SimPageProtocol.h"

namespace quorin::engine::sim {

// The rider's effort over time: each step holds until `untilSeconds` (the last holds on).
struct SimRiderStep {
  double untilSeconds = 1e9;
  float power = 0;      // W
  float cadence = 0;    // rpm
  float speedKmh = 0;   // bike speed
  float heartRate = 0;  // bpm
  float strokeRate = 0; // strokes per minute on the rower
};
struct SimRider {
  std::vector<SimRiderStep> steps;
  // Added to every step (a person at the keyboard raising or easing the effort); `untilSeconds`
  // is not used.
  SimRiderStep offset{0, 0, 0, 0, 0, 0};
  // Set once the person at the keyboard changes the effort: from then on the rider holds that
  // power and a trainer in simulation mode turns it into speed on the commanded grade (the
  // scripted rider keeps its gear and speed, and the trainer decides the power that takes).
  bool holdsPower = false;
  // The step in force `t` seconds after the script started, with the offset (never below 0).
  SimRiderStep At(double t) const;
  // From `t` on the rider holds what it gives then: the later steps no longer change it (a
  // person at the keys has taken the legs over).
  void HoldFrom(double t);
};

// WahooExtension: the trainer also offers the trainer-extension characteristic (ERG 0x42,
// simulation mode 0x43, grade 0x46); it reports its data through its other profiles.
// SpeedOnly: a speed sensor that sends wheel data only (the speed-and-cadence profile without
// crank data).
enum class SimProfile { IndoorBike, Rower, CyclingPower, SpeedCadence, HeartRate, FecTrainer, WahooExtension, SpeedOnly };

// How a simulated trainer resists: free (the scripted rider's power), ERG (holds a target while
// the rider pedals), simulation (the power the scripted speed takes on the commanded grade) or a
// fixed resistance level.
enum class SimTrainerMode { Free, Erg, Simulation, Resistance };

// What a simulated trainer was last told and what it makes of it.
struct SimTrainerState {
  SimTrainerMode mode = SimTrainerMode::Free;
  int targetPower = 0;          // W (ERG)
  float gradePercent = 0;       // simulation
  float windCoefficient = 0.51f;  // kg/m
  float resistance = 0;         // 0..1 (FE-C basic resistance)
  bool extensionSimMode = false;  // the trainer-extension simulation mode was set
  int commands = 0;             // control commands taken
};

// The integrated counters a device's profiles send: crank revolutions (power, speed and
// cadence), wheel revolutions (speed and cadence, speed only) and strokes with distance (rower).
struct SimCounters {
  bool crank = false, wheel = false, rower = false;
};
SimCounters CountersOf(const std::vector<SimProfile>& profiles);

struct SimDevice {
  std::string uuid;
  std::string name;
  int model = 0, deviceNum = 0, tranType = 0, rssi = -60;
  int serviceBits = 0;  // discovery service bits: 1 FE-C, 2 power, 4 CSC, 8 heart, 16 FTMS bike, 32 FTMS rower
  int hdVersion = 1, fwMajor = 10, fwMinor = 5, manuId = 0;
  std::vector<SimProfile> profiles;
  std::string manufacturer = "Quorin Sim", modelNumber = "S1", serial;
  double notifyInterval = 0.25;  // seconds between notifications
  bool poweredOn = true;
  // A connect request the device refuses: the failure carries this reason (0: accepts).
  int refuseReason = 0;
  // A connect request that starts and never ends (neither success nor failure).
  bool hangsOnConnect = false;
  // A trainer with a drag level reports it ("W925:<level>") with every notification (-1: none).
  int dragLevel = -1;
  SimPageDevice page;  // the maker's page protocol (CC05), when enabled
  // A rowing machine with resistance control reports its Supported Resistance Level Range
  // (minimum, maximum, increment) once connected and takes levels through the control point;
  // none: it reports no range and refuses the level procedure.
  struct ResistanceRange {
    int min = 0, max = 0, increment = 1;
  };
  std::optional<ResistanceRange> resistanceRange;
};

// A link that drops at `at` seconds and comes back `duration` seconds later.
struct SimDrop {
  std::string uuid;
  double at = 0;
  double duration = 0;
};

struct SimBluetoothScript {
  std::vector<SimDevice> devices;
  SimRider rider;
  std::vector<SimDrop> drops;
  double connectDelay = 0.2;      // connect request → success
  double failDelay = 0.5;         // connect request → failure for an unreachable device
  double discoverInterval = 1.0;  // seconds between discovery messages while scanning
};

// One byte of a control-point write given as two characters of hex text (nullopt: not a
// number), as the trainer reads it.
std::optional<uint8_t> ControlPointByte(std::string_view two);

class SimBluetooth {
 public:
  static constexpr const char* kClassName = "quorin.halvik.com.bletb.Entry";
  static constexpr const char* kHubObject = "__BLEBridge";

  // Trainer (FTMS bike), power meter, heart-rate strap, rower (FTMS rower) and a speed and
  // cadence sensor, with a rider that warms up and then rides steadily.
  static SimBluetoothScript DefaultScript();
  // Installs the plug-in class with this script (replacing an earlier one).
  static void Install(SimBluetoothScript script);
  static void Uninstall();
  // The simulated world, or nullptr when not installed.
  static SimBluetooth* Instance();

  // A command the app wrote to a device.
  struct Write {
    std::string method, uuid, hex, extra;
  };
  // The commands the app wrote, oldest first: all of them up to `kKeptWrites`, past that at
  // least the latest `kKeptWrites` (a long ride's log stays bounded).
  static constexpr size_t kKeptWrites = 1024;
  const std::vector<Write>& Writes() const { return writes_; }
  bool IsConnected(const std::string& uuid) const;
  bool IsScanning() const { return scanning_; }
  // How often the app asked to connect this device.
  int ConnectRequests(const std::string& uuid) const;
  // Switches a device on or off (off: it drops its link and no longer answers).
  void SetPowered(const std::string& uuid, bool on);
  // Drops a link now for `seconds`.
  void DropLink(const std::string& uuid, double seconds);
  // Switches the phone's Bluetooth (status callbacks; off drops every link).
  void SetBluetooth(bool on);
  // ERG target power set through the Fitness Machine control point (0: none).
  int TargetPower(const std::string& uuid) const;
  // The trainer's control state (default state for an unknown device).
  SimTrainerState Trainer(const std::string& uuid) const;
  // The power a trainer reports now for the scripted rider, after its control state.
  int OutputPower(const std::string& uuid) const;
  // The resistance level a rowing machine holds from the control point's level procedure (-1:
  // none yet), and how many level procedures it took.
  int ResistanceLevel(const std::string& uuid) const;
  int ResistanceCommands(const std::string& uuid) const;
  // Rider and bike mass of the resistance model (kg).
  static constexpr double kSystemMass = 85.0;
  // The page-protocol side of a device (nullptr for an unknown device).
  SimPageDevice* Page(const std::string& uuid);
  // Sets the drag level a drag-level trainer reports from its next notification on.
  void SetDragLevel(const std::string& uuid, int level);
  // Sends a page notification ("OnDeviceReceiveCC05") from a connected device.
  void SendPage(const std::string& uuid, const std::vector<uint8_t>& bytes);
  // Seconds since the plug-in object was created.
  double Time() const;
  // Changes the rider's effort from now on by these amounts (W, rpm, bpm, strokes a minute) and
  // holds it there (the script's later steps no longer apply); returns the effort now in force.
  SimRiderStep AdjustRider(float power, float cadence, float heartRate, float strokeRate);
  // The rider's effort now (before a trainer's control changes the power it reports).
  SimRiderStep RiderNow() const { return script_.rider.At(Time()); }
  // The rider as it stands: the script's steps with the offsets and held power the keys set.
  const SimRider& Rider() const { return script_.rider; }
  // Puts the rider back as the script was installed: no offset, no held power (a new ride
  // starts with the legs of a fresh start, whatever the keys set in the ride before).
  void ResetRider() { script_.rider = installedRider_; }

  // --- the plug-in's side (called by the plug-in object) ---
  std::string Invoke(const std::string& method, const std::vector<std::string>& args, int64_t intArg);
  void Tick();
  void Detach();

  ~SimBluetooth();

 private:
  // What every tick reads of a link comes first, side by side from the start of a cache line
  // (the device's record is long), then the counters a tick integrates.
  struct alignas(64) Link {
    SimCounters counters;  // of dev.profiles, which never change
    bool connected = false;
    bool wanted = false;        // the app asked to connect and has not disconnected
    double connectAt = -1;      // pending success time
    double failAt = -1;         // pending failure time
    double downUntil = -1;      // dropped link: unreachable until then
    double nextNotify = 0;
    double lastTick = 0;
    // integrated counters
    double crankRevs = 0, crankEventTime = 0, wheelRevs = 0, wheelEventTime = 0, strokes = 0, distance = 0;
    double connectedAt = 0;
    SimDevice dev;
    int requests = 0;
    int targetPower = 0;
    int resistanceLevel = -1, resistanceCommands = 0;
    SimTrainerState trainer;
    uint8_t fecEvent = 0;
    uint16_t fecAccPower = 0;
    bool fecToggle = false;
  };
  Link* Find(const std::string& uuid);
  const Link* Find(const std::string& uuid) const;
  bool Reachable(const Link& l, double now) const;
  void Send(const std::string& method, std::string text);
  // Send for a method name that lives as long as the program (a static of the caller).
  void SendNamed(const std::string& method, std::string text);
  void OnConnected(Link& l, double now);
  void DropNow(Link& l, double now, double seconds);
  void Notify(Link& l, double now);
  void Integrate(Link& l, double now);
  void HandleControlPoint(Link& l, const std::string& hex, const std::string& method);
  void HandleFecPage(Link& l, const std::vector<uint8_t>& b);
  void HandleExtension(Link& l, const std::vector<uint8_t>& b);
  int Output(const Link& l, const SimRiderStep& r) const;
  // The power the rider's legs give: what a connected trainer in ERG holds, else the rider's own.
  int MeasuredPower(const SimRiderStep& r) const;
  // The speed the rider rolls at on this trainer: the scripted speed, or for a rider who holds
  // a power on a trainer in simulation mode the speed that power keeps on its grade.
  float Speed(const Link& l, const SimRiderStep& r) const;
  std::string DiscoveryText() const;

  SimBluetoothScript script_;
  SimRider installedRider_;  // the rider as the script came
  std::vector<Link> links_;
  std::vector<Write> writes_;
  std::vector<SimDrop> pendingDrops_;
  bool bluetoothOn_ = true;
  bool scanning_ = false;
  bool attached_ = false;
  double startTime_ = 0;
  double nextDiscover_ = 0;
  std::weak_ptr<GameObject> ticker_;
};

}  // namespace quorin::engine::sim
