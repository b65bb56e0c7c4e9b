// SimPageProtocol: the device side of the maker's page protocol (the private CC05
// characteristic) for the simulated plug-in: a maker's trainer answering its identity, FTP,
// road-turn, error-log and pedal-analysis pages, and a smart-shifting device answering the
// handshake, scene list, gear and battery pages and sending gear and button pages.
//
//   SimPageDevice page;  page.shifting = true;  page.model = 298;
//   auto reply = SimPageProtocol::Reply(page, requestBytes);   // empty: no answer
//
// Pure functions over the state they are given; main thread.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace quorin::engine::sim {

struct SimPageDevice {
  bool enabled = false;      // the device speaks the page protocol
  bool shifting = false;     // a smart-shifting device (handshake, scenes, gears, battery)
  int model = 333;           // model id reported on page 0x11
  uint8_t root = 0x0B;       // node address byte of page 1 (bit 7: boot mode)
  int firmware = 23, revision = 5, hdVersion = 2, manuId = 89;
  std::string serial = "SIM-0001", brand = "Halvik", productName = "Sim Trainer";
  int authResult = 0;        // the device's verdict on the handshake answer
  int rearGear = 5, rearTotal = 11, frontGear = 2, frontTotal = 2, battery = 80;
  std::vector<std::pair<int, int>> errors = {{10000, 3}};  // error log: code, frequency
  // Replies lost per request kind ("RRPP", resource and page in hex), and every reply sent twice.
  std::map<std::string, int> lose;
  bool repeat = false;
  bool silent = false;       // answers nothing
  int roadTurn = 1;
  int ftp = 0;               // last FTP written
  int lastFeelSurface = -1, lastFeelIntensity = -1;
  // The energy of a self-powered trainer on the pedal page: its status (1 the energy is not
  // used, 2 it is generated) and its counter in sixtieths of a watt-hour, which grows by
  // `electricStep` with every pedal page.
  int electricStatus = 1, electricEnergy = 16, electricStep = 0;
  // Once the pedal page was read, the device sends it by itself every `pedalInterval` seconds
  // (0: only when asked).
  bool pedalPages = false;
  double pedalInterval = 0, lastPedal = -1;
};

class SimPageProtocol {
 public:
  // The device's reply to a request (empty: none, or lost); updates `dev` for writes.
  static std::vector<uint8_t> Reply(SimPageDevice& dev, const std::vector<uint8_t>& request);
  // The pedal page (angles, torque, smoothness, balance and the energy counter, which it advances).
  static std::vector<uint8_t> PedalPage(SimPageDevice& dev, uint8_t root, uint8_t fn);
  // A gear page from unit 0x8C (rear) or 0x8D (front) with the device's gears.
  static std::vector<uint8_t> GearPage(const SimPageDevice& dev, uint8_t unit);
  // A button page from `unit` with the press mask (bit 0 the unit's first button).
  static std::vector<uint8_t> ButtonPage(uint8_t unit, uint8_t deviceTypeAndIndex, uint8_t pressMask);
};

}  // namespace quorin::engine::sim
