#include "engine/plugins/sim/SimPageProtocol.h"

#include <cstdio>

namespace quorin::engine::sim {

namespace {
using Bytes = std::vector<uint8_t>;
Bytes Sized(Bytes head, size_t size);
}  // namespace

std::vector<uint8_t> SimPageProtocol::PedalPage(SimPageDevice& d, uint8_t root, uint8_t fn) {
  d.electricEnergy += d.electricStep;
  const auto e = static_cast<uint32_t>(d.electricEnergy);
  return Sized({root, fn, 0x01, 0xF2, 0x12, 0, 64, 128, 70, 100, 40, 0, 254, 192, 250, 200, 230, 42, 0, 254, 0x85,
                static_cast<uint8_t>(d.electricStatus), static_cast<uint8_t>(e & 0xFF),
                static_cast<uint8_t>((e >> 8) & 0xFF), static_cast<uint8_t>((e >> 16) & 0xFF),
                static_cast<uint8_t>(e >> 24)},
               27);
}

namespace {
Bytes Sized(Bytes head, size_t size) {
  head.resize(size, 0);
  return head;
}
void Put(Bytes& b, size_t at, const std::string& s, size_t max) {
  for (size_t i = 0; i < s.size() && i < max; ++i) b[at + i] = static_cast<uint8_t>(s[i]);
}
}  // namespace

Bytes SimPageProtocol::GearPage(const SimPageDevice& d, uint8_t unit) {
  uint8_t cur = static_cast<uint8_t>((d.rearGear & 0x1F) | ((d.frontGear & 0x7) << 5));
  uint8_t tot = static_cast<uint8_t>((d.rearTotal & 0x1F) | ((d.frontTotal & 0x7) << 5));
  return Sized({unit, 0xF1, 0x22, 0x01, 1, 0, cur, tot}, 11);
}

Bytes SimPageProtocol::ButtonPage(uint8_t unit, uint8_t typeIndex, uint8_t press) {
  return Sized({unit, 0xF1, 0x10, 0xE5, 1, typeIndex, 0, 0, press}, 11);
}

Bytes SimPageProtocol::Reply(SimPageDevice& d, const Bytes& req) {
  if (!d.enabled || d.silent || req.size() < 4) return {};
  uint8_t unit = req[0], fn = req[1], res = req[2], page = req[3];
  int sub = req.size() > 4 ? req[4] : -1;
  char key[8];
  std::snprintf(key, sizeof key, "%02X%02X", res, page);
  if (auto it = d.lose.find(key); it != d.lose.end() && it->second > 0) {
    --it->second;
    return {};
  }
  uint8_t root = static_cast<uint8_t>(d.root | 0x80);
  if (res == 0x01 && page == 0x01)
    return Sized({root, fn, 0x01, 0x01, d.root, 0, 0, static_cast<uint8_t>(d.manuId), static_cast<uint8_t>(d.manuId >> 8)}, 13);
  if (res == 0x01 && page == 0x11)
    return Sized({root, fn, 0x01, 0x11, static_cast<uint8_t>(d.revision), static_cast<uint8_t>(d.firmware), 1,
                  static_cast<uint8_t>(d.hdVersion), static_cast<uint8_t>(d.manuId), static_cast<uint8_t>(d.manuId >> 8),
                  static_cast<uint8_t>(d.model), static_cast<uint8_t>(d.model >> 8)},
                 21);
  if (res == 0x01 && page == 0x12) return Sized({root, fn, 0x01, 0x12, 2, 1}, 11);
  if (res == 0x01 && page == 0x13) {
    Bytes r = Sized({root, fn, 0x01, 0x13, 0x01, 0x00}, 39);
    Put(r, 6, d.productName, 14);
    Put(r, 20, d.serial, 19);
    return r;
  }
  if (res == 0x01 && page == 0x14) {
    Bytes r = Sized({root, fn, 0x01, 0x14}, 23);
    Put(r, 4, d.brand, 19);
    return r;
  }
  if (res == 0x01 && page == 0x32) {
    Bytes r{root, fn, 0x01, 0x32};
    for (auto [code, n] : d.errors)
      for (int v : {code & 0xFF, code >> 8, n & 0xFF, n >> 8}) r.push_back(static_cast<uint8_t>(v));
    return r;
  }
  if (res == 0x01 && page == 0xF2 && sub == 0x12) {
    d.pedalPages = true;
    return PedalPage(d, root, fn);
  }
  if (res == 0x01 && page == 0xF2 && sub == 0x13 && d.shifting) {
    Bytes r{root, fn, 0x01, 0xF2, 0x13, 0, 2, 1};
    for (auto [num, name] : {std::pair<int, std::string>{1, "Road"}, {2, "Climb"}}) {
      for (int v : {num, 1, static_cast<int>(name.size())}) r.push_back(static_cast<uint8_t>(v));
      r.insert(r.end(), name.begin(), name.end());
      for (int v : {d.frontTotal, d.rearTotal, d.rearTotal, 0, 1}) r.push_back(static_cast<uint8_t>(v));
    }
    return r;
  }
  if (res == 0x11 && page == 0xE5 && req.size() >= 7) {
    if (sub == 0x06 && fn == 0xF2) d.ftp = req[5] | (req[6] << 8);
    if (sub == 0x07 && fn == 0xF2) d.roadTurn = req[5];
    if (sub == 0x01) {
      d.lastFeelSurface = req[5];
      d.lastFeelIntensity = req[6];
      return {};  // road feel is not answered
    }
    return Sized({root, fn, 0x11, 0xE5, static_cast<uint8_t>(sub), static_cast<uint8_t>(sub == 0x07 ? d.roadTurn : 0)}, 11);
  }
  if (!d.shifting) return {};
  if (res == 0x22 && page == 0xE4 && sub == 0x0C) {
    bool answer = fn == 0xF2;
    return {root, fn, 0x22, 0xE4, 0x0C, static_cast<uint8_t>(answer ? 2 : 1),
            static_cast<uint8_t>(answer ? d.authResult : 0), 0x78, 0x56, 0x34, 0x12};
  }
  if (res == 0x22 && page == 0x01 && (unit == 0x8C || unit == 0x8D)) return GearPage(d, unit);
  if (res == 0x22 && page == 0xF0)
    return {0x91, fn, 0x22, 0xF0, 7, 0xFF, 0x9C, 0x0F, 0xA0, static_cast<uint8_t>(d.battery), 25};
  return {};
}

}  // namespace quorin::engine::sim
