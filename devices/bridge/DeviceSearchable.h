// DeviceSearchable: the kinds of device search (by BLEType bit) that may list a discovered
// device, built from its advertised services, name and model.
//
//   auto s = DeviceSearchable::TransformDeviceBit(0x10, "KICKR CORE 1234", 1, 0);
//   s.CanSearchBy(BLEType::Fec);   // true
//
// Plain value; any thread.
#pragma once

#include <string>

#include "devices/DeviceTypes.h"

namespace quorin {

class DeviceSearchable {
 public:
  // Service bits of a discovery entry.
  static constexpr int kServiceFec = 1 << 0, kServicePower = 1 << 1, kServiceCsc = 1 << 2,
                       kServiceHeart = 1 << 3, kServiceFtmsBike = 1 << 4, kServiceFtmsRower = 1 << 5;

  int bit = 0;

  void Combine(const DeviceSearchable& other) { bit |= other.bit; }
  bool CanSearchBy(BLEType t) const { return CanSearchBy(ToInt(t)); }
  bool CanSearchBy(int t) const { return t >= 0 && t < 31 && (bit >> t) & 1; }
  void SetSearchable(BLEType t) { SetSearchable(ToInt(t)); }
  void SetSearchable(int t) { if (t >= 0 && t < 31) bit |= 1 << t; }
  void SetNonSearchable(BLEType t) { SetNonSearchable(ToInt(t)); }
  void SetNonSearchable(int t) { if (t >= 0 && t < 31) bit &= ~(1 << t); }

  // The search kinds of a device from its service bits, its name and its ids.
  static DeviceSearchable TransformDeviceBit(int deviceBit, const std::string& deviceName, int manuId, int modelId);
};

// True for manufacturer 255 with model 7 or 8.
inline bool IsDeviceVN47(int manuId, int modelId) { return manuId == 255 && (modelId == 7 || modelId == 8); }

}  // namespace quorin
