// Bluetooth service and characteristic identifiers of the devices the app talks to, in the lower
// case the app uses them in (the 16-bit base-UUID format keeps its own spelling).
//
//   std::string uuid = BleDeviceConstant::FromBase("2ad9");  // 00002ad9-0000-1000-8000-00805F9B34FB
//   hex.find(BleDeviceConstant::FTMSIndoorBikeDataNotifyUuid);
//
// Constants; any thread.
#pragma once

#include <string>

namespace quorin::BleDeviceConstant {

// A format: the 16-bit id goes in place of {0}.
inline constexpr const char* BaseUuid = "0000{0}-0000-1000-8000-00805F9B34FB";
inline constexpr const char* FtmsServiceUuid = "00001826-0000-1000-8000-00805f9b34fb";
inline constexpr const char* FecServiceUuid = "6e40fec1-b5a3-f393-e0a9-e50e24dcca9e";
inline constexpr const char* PowerServiceUuid = "00001818-0000-1000-8000-00805f9b34fb";
inline constexpr const char* HeartServiceUuid = "0000180d-0000-1000-8000-00805f9b34fb";
inline constexpr const char* SpeedCadenceServiceUuid = "00001816-0000-1000-8000-00805f9b34fb";
inline constexpr const char* FecNotifyUuid = "6e40fec2-b5a3-f393-e0a9-e50e24dcca9e";
// The network trainers' Indoor Bike Data and control point, as they appear in frame hex.
inline constexpr const char* FTMSIndoorBikeDataNotifyUuid = "00002ad200001000800000805f9b34fb";
inline constexpr const char* PowerNotifyUuid = "00002a6300001000800000805f9b34fb";
inline constexpr const char* HeartNotifyUuid = "00002a3700001000800000805f9b34fb";
inline constexpr const char* SpeedCadenceNotifyUuid = "00002a5b00001000800000805f9b34fb";
inline constexpr const char* FecWriteUuid = "6e40fec3-b5a3-f393-e0a9-e50e24dcca9e";
inline constexpr const char* FTMSWriteUuid = "00002ad900001000800000805f9b34fb";
inline constexpr const char* WahooWriteUuid = "a026e005-0a7d-4ab3-97fa-f1500f9feb8b";
inline constexpr const char* DeviceInfoServiceUuid = "0000180a-0000-1000-8000-00805f9b34fb";
inline constexpr const char* DeviceInfoManufacturerNameReadUuid = "00002a29-0000-1000-8000-00805f9b34fb";
inline constexpr const char* DeviceInfoModelNumberReadUuid = "00002a24-0000-1000-8000-00805f9b34fb";
inline constexpr const char* DeviceInfoSerialNumberReadUuid = "00002a25-0000-1000-8000-00805f9b34fb";
inline constexpr const char* UartServiceUuid = "6e400001-b5a3-f393-e0a9-e50e24dcca9e";
inline constexpr const char* UartServiceWriteUuid = "6e400002-b5a3-f393-e0a9-e50e24dcca9e";
inline constexpr const char* UartServiceNotifyUuid = "6e400003-b5a3-f393-e0a9-e50e24dcca9e";
inline constexpr const char* BikeComputerServiceUuid = "8ce5cc01-0a4d-11e9-ab14-d663bd873d93";
inline constexpr const char* BikeComputerServiceWriteUuid = "8ce5cc02-0a4d-11e9-ab14-d663bd873d93";
inline constexpr const char* BikeComputerNotifyUuid = "8ce5cc03-0a4d-11e9-ab14-d663bd873d93";
inline constexpr const char* IrakeServiceUuid = "59554c55-8000-6666-8888-4d4552414348";

// BaseUuid with `id16` (four hex digits) in place of {0}.
inline std::string FromBase(const std::string& id16) {
  std::string s = BaseUuid;
  return s.replace(s.find("{0}"), 3, id16);
}

}  // namespace quorin::BleDeviceConstant
