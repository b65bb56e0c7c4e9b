// Enumerations shared by the device layer and its users: the device slots, the rider's machine
// and the flywheel kind of a spinning bike.
//
//   BLEType slot = BLEType::Heart;
//   int index = static_cast<int>(slot);   // 4, the slot index in BLEBridge::bleDevs
//
// Plain values; any thread.
#pragma once

#include "shell/RideTypes.h"  // ConnectMode, the rider's machine (one definition app-wide)

namespace quorin {

// Device slot, indexed in BLEBridge::bleDevs.
enum class BLEType : int { Fec = 0, Power = 1, Speed = 2, Cadence = 3, Heart = 4, SpinningBike = 5, Rower = 6, ZOLO = 7 };
inline constexpr int kBLETypeCount = 8;

// Flywheel kind of a spinning bike.
enum class DeviceFlywheel : int { DeadFly = 0, LiveFly = 1, Empty = 2 };

constexpr int ToInt(BLEType t) { return static_cast<int>(t); }
constexpr int ToInt(ConnectMode m) { return static_cast<int>(m); }

}  // namespace quorin
