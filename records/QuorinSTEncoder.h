// QuorinSTEncoder: the writer of one record stream file. Every call frames one message as an
// entry (type byte, length byte, body) and hands it to the file before it returns, so a ride
// cut short by a crash keeps every entry written so far. Times are Unix milliseconds of the
// local clock; inside the file they are offsets from the start stamp.
//
//   QuorinSTEncoder enc(file.get(), nowMs);
//   enc.WriteHeader(1, nowMs, 1);
//   enc.WriteQuorinInstantMsg(t, road, true, 12.5f, 60, 0, ElectricEnergyStatus::NUll);
//   enc.WriteRecord(200, 8.3f, 90, 140, 1234.5f, 12.7f, 1.5f, t, posx, posz, nullptr, nullptr);
//   if (enc.status() != RecordWriteStatus::Ok) ShowDiskWarning();
//
// Main thread only; never shared between threads.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "records/RecordFile.h"
#include "records/proto/QuorinST.pb.h"
#include "shell/RideTypes.h"  // ElectricEnergyStatus

namespace quorin {

class DeviceStatus;
struct DeviceEventEntry;

namespace st = com::zemba::app::proto;

// Entry types of the record stream file.
enum class STEntryType : uint8_t {
  EndMarker = 0,
  Header = 1,
  ActStart = 2,
  ActEnd = 3,
  Record = 4,
  LapStart = 5,
  LapEnd = 6,
  ResetTimeStamp = 100,
  ChallengeStart = 101,
  ChallengeEnd = 102,
  Instant = 103,
  Device = 104,
};

// Outcome of the last write: anything but Ok means an entry is not (yet) in the file.
enum class RecordWriteStatus {
  Ok,
  WriteFailed,   // the file refused bytes; they stay pending and go out with the next write
  FlushFailed,   // the bytes were written but the flush failed
  CacheFull,     // the file stayed unwritable so long that a new entry was dropped
  Closed,        // the file is closed; the entry was dropped
  TooLong,       // the body cannot be framed in 255 bytes; the entry was dropped
};
const char* ToString(RecordWriteStatus s);

// How ride positions become latitude and longitude, by the kind of map the ride runs on.
struct MapProjection {
  enum class Kind {
    BuiltInWorld,  // about one unit per metre around 36.032 N, 120.462 E
    Downloadable,  // map ids 600 to 699, placed by the map's own table entry
    RealRoute,     // a recorded real-world route: `location` gives the rider's place
  };
  Kind kind = Kind::BuiltInWorld;
  // Downloadable maps (the map table entry).
  float offsetX = 0, offsetZ = 0;
  bool isReverseX = true, isReverseZ = true;
  float scaleFactorX = 1, scaleFactorZ = 1;
  float correspondingLatitude = 0, correspondingLongitude = 0;
  // Real routes: (latitude, longitude) in degrees of the rider's place on the route.
  std::function<std::pair<double, double>()> location;

  // True for the downloadable map ids.
  static bool IsZudadMap(int mapId) { return mapId >= 600 && mapId <= 699; }
  // (Positionlat, Positionlong) in semicircles of the world position (posx, posz).
  std::pair<int32_t, int32_t> ToSemicircles(float posx, float posz) const;
};

class QuorinSTEncoder {
 public:
  static constexpr int kCacheSize = 102400;
  static constexpr int kMaxPacketLen = 1024;
  static constexpr int kMaxBody = 255;

  // A writer over the open `fs` (not owned, never closed here) with the time base `startStamp`.
  // Writes nothing: the maker writes the Header (new file) or a ResetTimeStamp (resumed file).
  QuorinSTEncoder(RecordOutput* fs, int64_t startStamp);

  void WriteHeader(int32_t version, int64_t timestamp, int32_t sport);
  void WriteActStart(int64_t timestamp, int32_t acttype);
  // The per-second sample. dualPower / dualFec: the devices of the power-meter and trainer
  // slots, or nullptr.
  void WriteRecord(float power, float speed, float cadence, float heartrate, float accumulateDistance,
                   float elevation, float slope, int64_t timestamp, float posx, float posz,
                   const DeviceStatus* dualPower, const DeviceStatus* dualFec);
  void WriteLapStart(int64_t timestamp);
  void WriteLapEnd(float totalEle, float totalDrop, int64_t tatalLaptime, float accumDis, float ridingTime, float cal,
                   float maxPower, float maxSpeed, float maxCadence, float maxHeart, float avgPower, float avgCadence,
                   float avgHeart, int64_t time);
  void WriteActEnd(float totalEle, float accumDis, float ridingTime, float cal, float maxPower, float maxSpeed,
                   float maxCadence, float maxHeart, float avgPower, float avgSpeed, float avgCadence, float avgHeart,
                   int64_t time, uint32_t totalStrokes);
  void WriteQuorinInstantMsg(int64_t time, uint32_t routeid, bool direction, float distance, int32_t coachRidingTime,
                             int32_t electricEnergy, ElectricEnergyStatus electricEnergyStatus);
  void WriteFreeRideStart(int64_t time, const std::string& lid);
  void WriteFreeRideEnd(int64_t time, const std::string& lid, bool succ);
  // Frames the device event as type 104. One whose body would pass 255 bytes loses its text
  // fields (manufacturer name, model number, serial, name, in this order) until it fits.
  void WriteDevice(const st::DeviceEvent& e);
  // The device layer's entry (types 1 to 5).
  void WriteDevice(const DeviceEventEntry& e);
  void WriteReStamp(const st::ResetTimeStamp& ts);
  // The end marker (type 0, length 0).
  void WriteEndMarker();

  // Frames `message` as an entry of `type` and writes it out.
  void SaveToCache(const google::protobuf::MessageLite& message, uint8_t type);
  // Writes the pending bytes and flushes the file; returns whether everything went out.
  bool DumpToFile();

  int64_t startStamp() const { return startStamp_; }
  // Outcome of the last write and the number of failed writes so far.
  RecordWriteStatus status() const { return status_; }
  int failureCount() const { return failures_; }
  // Bytes waiting in the cache for a writable file.
  int pending() const { return pointer_; }
  // Called on every failure with its status and text (after the log line).
  std::function<void(RecordWriteStatus, const std::string&)> onError;

  // How positions are turned into latitude and longitude (default: the built-in world).
  MapProjection projection;
  // Whether the trainer may fill pedal balance and smoothness (default: asks the device hub).
  std::function<bool()> isShowCyclingAnalysis;

  // Second and millisecond offsets of `t` from the start stamp.
  uint32_t SecondOffset(int64_t t) const { return static_cast<uint32_t>((t - startStamp_) / 1000); }
  int32_t MsOffset(int64_t t) const { return static_cast<int32_t>(static_cast<uint32_t>(t - startStamp_)); }

  // The Record and instant messages reused for every sample (the last ones written).
  const st::Record& lastRecord() const { return r_; }
  const st::QuorinInstant& lastInstant() const { return oi_; }

 private:
  void Fail(RecordWriteStatus s, const std::string& text);

  RecordOutput* file_;
  int64_t startStamp_;
  std::vector<uint8_t> cache_;
  int pointer_ = 0;
  st::Record r_;
  st::QuorinInstant oi_;
  RecordWriteStatus status_ = RecordWriteStatus::Ok;
  int failures_ = 0;
};

// Truncation of a float toward zero into the integer field types, saturating instead of
// overflowing (NaN gives 0).
int32_t TruncToInt32(double v);
uint32_t TruncToUInt32(double v);

}  // namespace quorin
