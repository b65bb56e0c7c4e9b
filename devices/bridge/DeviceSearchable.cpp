#include "devices/bridge/DeviceSearchable.h"

#include "devices/bridge/DeviceUtils.h"

namespace quorin {
namespace {
bool Has(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }
bool Starts(const std::string& s, const char* part) { return s.rfind(part, 0) == 0; }
}  // namespace

DeviceSearchable DeviceSearchable::TransformDeviceBit(int deviceBit, const std::string& deviceName, int manuId,
                                                      int modelId) {
  DeviceSearchable s;
  using T = BLEType;
  if (deviceBit & kServiceFec) s.SetSearchable(T::Fec);
  if (deviceBit & kServicePower) s.SetSearchable(T::Power);
  if (deviceBit & kServiceCsc) { s.SetSearchable(T::Speed); s.SetSearchable(T::Cadence); }
  if (deviceBit & kServiceHeart) s.SetSearchable(T::Heart);
  if (deviceBit & kServiceFtmsBike) { s.SetSearchable(T::Fec); s.SetSearchable(T::SpinningBike); }
  if (deviceBit & kServiceFtmsRower) s.SetSearchable(T::Rower);

  if (s.CanSearchBy(T::Fec)) s.SetNonSearchable(T::Power);
  if (s.CanSearchBy(T::Cadence)) s.SetSearchable(T::SpinningBike);

  std::string n = DeviceUtils::Lower(deviceName);
  auto spin = [&] { s.SetNonSearchable(T::Fec); s.SetSearchable(T::SpinningBike); };
  if (Starts(n, "btm20") || Starts(n, "smb1") || Starts(n, "fs-") || Starts(n, "ztsmartbike")) spin();
  if (Has(n, "sport")) s.SetSearchable(T::SpinningBike);
  if (Has(n, "zolo1")) s.SetSearchable(T::ZOLO);
  if (Starts(n, "pm5") && (deviceBit & kServiceFtmsBike)) { s.SetSearchable(T::Fec); s.SetSearchable(T::SpinningBike); }
  if ((Has(n, "merach") || Has(n, "mrk")) && (Has(n, "mr636") || Has(n, "mr667") || Has(n, "689") || Has(n, "s01")))
    spin();
  if (Has(n, "smart")) spin();
  if (Has(n, "irow")) s.SetSearchable(T::Rower);
  if (Has(n, "boats") || Has(n, "mok")) s.SetSearchable(T::Rower);
  if (Has(n, "kickr") && s.CanSearchBy(T::Power)) { s.SetNonSearchable(T::Power); s.SetSearchable(T::Fec); }
  if (Has(n, "domyos") && Has(n, "bik")) s.SetSearchable(T::SpinningBike);
  if (Has(n, "mb") && Has(n, "mbh")) s.SetSearchable(T::SpinningBike);

  if (modelId == 3) s.SetNonSearchable(T::Power);
  if (modelId == 81 || modelId == 83) s.SetSearchable(T::SpinningBike);
  if (modelId == 84 || modelId == 85 || modelId == 86 || modelId == 268 || modelId == 576 || modelId == 577) spin();
  if (IsDeviceVN47(manuId, modelId)) { s.SetNonSearchable(T::Speed); s.SetNonSearchable(T::SpinningBike); }
  return s;
}

}  // namespace quorin
