/*
 * Turns an advertised service list into flags and a bit mask, so later code need not compare
 * identifier texts again.
 */
#include "devices/network/DeviceWahooNetEntity.h"

#include "devices/bridge/BLEBriefInfo.h"
#include "devices/bridge/DeviceUtils.h"

namespace quorin {

DeviceWahooNetEntity DeviceWahooNetEntity::From(const std::string& address, int port, const std::string& sn,
                                                const std::string& uuids) {
  DeviceWahooNetEntity e;
  e.Address = address;
  e.Prot = port;
  e.SN = sn;
  // The identifier constants are lower case and compared exactly, so the list is lowered first:
  // "0x1816,0x180D" then sets 4 and 8, giving 0x0C. Unknown identifiers set nothing, and repeats
  // change nothing.
  e.Uuids = DeviceUtils::Lower(uuids);
  for (const auto& id : SplitFields(e.Uuids, ',')) {
    if (id == BleServiceId::FEC_SERVICE) e.SupportFec = true, e.DeviceServiceBit |= 1;
    else if (id == BleServiceId::POWER_SERVICE) e.SupportPower = true, e.DeviceServiceBit |= 2;
    else if (id == BleServiceId::CSC_SERVICE) e.SupportCSC = true, e.DeviceServiceBit |= 4;
    else if (id == BleServiceId::HEART_SERVICE) e.SupportHeart = true, e.DeviceServiceBit |= 8;
    else if (id == BleServiceId::FTMS_SERVICE) e.SupportFtms = true, e.DeviceServiceBit |= 0x10;
  }
  return e;
}

}  // namespace quorin
