/*
 * Turns ride samples, laps, device details and markers into entries made of a type byte, a length
 * byte and a message body, and sends them to a RecordOutput. The Write methods scale and limit the
 * values, and SaveToCache frames the message at pointer_ in cache_ and calls DumpToFile at once.
 * Bytes the output refuses stay in the cache and go out ahead of later entries. Fail records a
 * problem in status_ and failures_ and tells onError; the next complete write and flush sets
 * status_ back to Ok.
 */
#include "records/QuorinSTEncoder.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "devices/bridge/BLEBridge.h"
#include "devices/bridge/DeviceStatus.h"
#include "engine/Log.h"

namespace quorin {

namespace {
// Semicircles per degree: 2^31 / 180, rounded up. 180 degrees gives 2147483700, just past the
// int32 range, and TruncToInt32 limits it to 2147483647.
constexpr double kSemicircles = 11930465.0;
// The app's platform id (Util::GetPlatformID); the shell's header cannot be included beside the
// device hub's, whose ConnectMode it defines again.
constexpr int32_t kPlatformId = 12;
}

const char* ToString(RecordWriteStatus s) {
  switch (s) {
    case RecordWriteStatus::Ok: return "ok";
    case RecordWriteStatus::WriteFailed: return "write failed";
    case RecordWriteStatus::FlushFailed: return "flush failed";
    case RecordWriteStatus::CacheFull: return "cache full";
    case RecordWriteStatus::Closed: return "file closed";
    case RecordWriteStatus::TooLong: return "entry too long";
  }
  return "unknown";
}

// Cuts toward zero and saturates, because casting a NaN or out-of-range double to an integer is
// undefined behaviour. -3.9 gives -3, 3e9 gives 2147483647 and NaN gives 0.
int32_t TruncToInt32(double v) {
  if (std::isnan(v)) return 0;
  v = std::trunc(v);
  if (v >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  if (v <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

uint32_t TruncToUInt32(double v) {
  if (std::isnan(v) || v <= 0) return 0;
  v = std::trunc(v);
  if (v >= static_cast<double>(std::numeric_limits<uint32_t>::max())) return std::numeric_limits<uint32_t>::max();
  return static_cast<uint32_t>(v);
}

// posx leads to the longitude and posz to the latitude, but the returned pair has the latitude
// first.
std::pair<int32_t, int32_t> MapProjection::ToSemicircles(float posx, float posz) const {
  switch (kind) {
    case Kind::Downloadable: {
      float x = isReverseX ? posx : -(offsetX + posx);
      float z = isReverseZ ? posz : -(offsetZ + posz);
      // The product is a float, which near this size moves in steps of 32: 40 degrees gives
      // 477218592, not 477218600. Computing in double would change the stored positions.
      float lat = (z / scaleFactorZ + correspondingLatitude) * 11930465.0f;
      float lon = (x / scaleFactorX + correspondingLongitude) * 11930465.0f;
      return {TruncToInt32(lat), TruncToInt32(lon)};
    }
    case Kind::RealRoute: {
      auto [lat, lon] = location ? location() : std::pair<double, double>{0, 0};
      return {TruncToInt32(lat * kSemicircles), TruncToInt32(lon * kSemicircles)};
    }
    case Kind::BuiltInWorld:
      break;
  }
  // A linear map with the constants as the position of the world's origin. posx 100 gives 10737.5
  // + 1437171099.9, stored as 1437181837.
  return {TruncToInt32(static_cast<double>(posz) * 107.481664064064 + 429884195.30242),
          TruncToInt32(static_cast<double>(posx) * 107.37525615 + 1437171099.864)};
}

QuorinSTEncoder::QuorinSTEncoder(RecordOutput* fs, int64_t startStamp)
    : file_(fs), startStamp_(startStamp), cache_(kCacheSize) {
  // The manager is looked up on each call, not when the encoder is built, and a null manager
  // counts as no.
  isShowCyclingAnalysis = [] { return BLEBridge::manager && BLEBridge::manager->IsShowCyclingAnalysis(); };
}

void QuorinSTEncoder::Fail(RecordWriteStatus s, const std::string& text) {
  // A disk that stays unwritable fails once a second: log the first failure of a run and then
  // every hundredth; the callback hears every one.
  if (status_ == RecordWriteStatus::Ok || failures_ % 100 == 0)
    engine::Log::Warning("[RECORD] ", ToString(s), ": ", text, " (failure ", failures_ + 1, ")");
  // The log condition above needs the old status_ to recognise the first failure of a run, so it
  // is replaced only here. Both fields are up to date when onError runs.
  status_ = s;
  ++failures_;
  if (onError) onError(s, text);
}

void QuorinSTEncoder::SaveToCache(const google::protobuf::MessageLite& message, uint8_t type) {
  if (!file_ || !file_->IsOpen()) {
    Fail(RecordWriteStatus::Closed, "entry of type " + std::to_string(type) + " dropped");
    return;
  }
  // Room is checked against the largest packet, not this message's own length, so even a small
  // entry is dropped when the cache is nearly full.
  if (pointer_ + 2 + kMaxPacketLen > kCacheSize) {
    // The file has refused bytes for a long time; keep the pending whole entries, drop this one.
    if (!DumpToFile() && pointer_ + 2 + kMaxPacketLen > kCacheSize) {
      // The room was compared again because DumpToFile also returns false when only the flush
      // failed; the cache is empty then and the entry can still be stored.
      Fail(RecordWriteStatus::CacheFull, "entry of type " + std::to_string(type) + " dropped");
      return;
    }
  }
  size_t len = message.ByteSizeLong();
  // The length must fit in one byte. A longer one would be cut by the cast below, and a reader
  // would take the rest of the body for new entries.
  if (len > static_cast<size_t>(kMaxBody)) {
    Fail(RecordWriteStatus::TooLong,
         "entry of type " + std::to_string(type) + " has " + std::to_string(len) + " bytes; dropped");
    return;
  }
  // Bytes past pointer_ do not count until pointer_ moves, so a failed serialization leaves the
  // pending entries intact.
  uint8_t* at = cache_.data() + pointer_;
  at[0] = type;
  at[1] = static_cast<uint8_t>(len);
  if (len > 0 && !message.SerializeToArray(at + 2, static_cast<int>(len))) {
    Fail(RecordWriteStatus::TooLong, "entry of type " + std::to_string(type) + " could not be encoded");
    return;
  }
  pointer_ += static_cast<int>(len) + 2;
  DumpToFile();
}

// Returns true when nothing is pending or everything was written and flushed. After a false,
// pointer_ tells the cases apart: it is 0 if only the flush failed.
bool QuorinSTEncoder::DumpToFile() {
  if (pointer_ == 0) return true;
  if (!file_ || !file_->IsOpen()) {
    Fail(RecordWriteStatus::Closed, std::to_string(pointer_) + " bytes pending");
    return false;
  }
  int done = 0;
  while (done < pointer_) {
    int64_t n = file_->Write(cache_.data() + done, static_cast<size_t>(pointer_ - done));
    // A result of 0 ends the loop too, since repeating a write that makes no progress might never
    // finish.
    if (n <= 0) break;
    done += static_cast<int>(n);
  }
  // The rest may begin in the middle of an entry whose front is already in the file, so it must go
  // out next and unchanged. If 3 of 20 bytes were taken, 17 move to the front and pointer_ becomes
  // 17.
  if (done > 0 && done < pointer_) std::memmove(cache_.data(), cache_.data() + done, pointer_ - done);
  pointer_ -= done;
  if (pointer_ > 0) {
    // Only what the file did not take stays pending: bytes already written are never resent.
    Fail(RecordWriteStatus::WriteFailed, file_->LastError() + " (" + std::to_string(pointer_) + " bytes pending)");
    return false;
  }
  if (!file_->Flush()) {
    Fail(RecordWriteStatus::FlushFailed, file_->LastError());
    return false;
  }
  if (status_ != RecordWriteStatus::Ok) engine::Log::Info("[RECORD] writing recovered");
  // Also clears a status left by a dropped entry, such as TooLong. failures_ is not reset here.
  status_ = RecordWriteStatus::Ok;
  return true;
}

void QuorinSTEncoder::WriteHeader(int32_t version, int64_t timestamp, int32_t sport) {
  st::Header h;
  h.set_version(version);
  // The header holds absolute whole seconds, so 1700000000999 is stored as 1700000000; later
  // entries hold offsets from the start stamp.
  h.set_timestamp(static_cast<uint32_t>(timestamp / 1000));
  h.set_platform(kPlatformId);
  h.set_sport(sport);
  SaveToCache(h, static_cast<uint8_t>(STEntryType::Header));
}

void QuorinSTEncoder::WriteActStart(int64_t timestamp, int32_t acttype) {
  st::ActStart a;
  a.set_timestampoffset(SecondOffset(timestamp));
  a.set_acttype(acttype);
  SaveToCache(a, static_cast<uint8_t>(STEntryType::ActStart));
}

void QuorinSTEncoder::WriteRecord(float power, float speed, float cadence, float heartrate, float accumulateDistance,
                                  float elevation, float slope, int64_t timestamp, float posx, float posz,
                                  const DeviceStatus* dualPower, const DeviceStatus* dualFec) {
  // r_ is reused between calls, so each field used here is set every time. One set only under a
  // condition would carry the previous sample's value along.
  r_.set_timestampoffset(SecondOffset(timestamp));
  r_.set_power(TruncToInt32(power));
  r_.set_speed(TruncToInt32(speed * 1000.0f));
  r_.set_cadence(TruncToInt32(cadence));
  r_.set_heart(TruncToInt32(heartrate));
  r_.set_distance(TruncToInt32(accumulateDistance * 100.0f));
  r_.set_slope(TruncToInt32(slope * 100.0f));
  r_.set_targetpower(0);
  // An elevation of 12.7 gives 512 * 5 = 2560, and -600 gives -100 * 5 = -500. The product is
  // formed in 64 bits because a saturated value times 5 would overflow int32.
  r_.set_altitude(static_cast<int32_t>(static_cast<int64_t>(TruncToInt32(elevation + 500.0f)) * 5));
  auto [lat, lon] = projection.ToSemicircles(posx, posz);
  r_.set_positionlat(lat);
  r_.set_positionlong(lon);
  st::DualBalance* b = r_.mutable_balance();
  // The balance message stays inside r_ from call to call, so it is zeroed first; otherwise old
  // pedal values would remain once a device is gone.
  b->set_lef_right_balance(0);
  b->set_left_torque_effectiveness(0);
  b->set_right_torque_effectiveness(0);
  b->set_left_pedal_smoothness(0);
  b->set_right_pedal_smoothness(0);
  if (dualPower) {
    b->set_lef_right_balance(dualPower->LeftRightBalance());
    b->set_left_torque_effectiveness(dualPower->LeftTorqueEffectiveness());
    b->set_right_torque_effectiveness(dualPower->RightTorqueEffectiveness());
    b->set_left_pedal_smoothness(dualPower->LeftPedalSmoothness());
    b->set_right_pedal_smoothness(dualPower->RightPedalSmoothness());
  }
  if (dualFec && isShowCyclingAnalysis && isShowCyclingAnalysis()) {
    // 0 counts as no value from dualPower. With 48 there and 52 in dualFec, 48 stays; with 0 and
    // 52, 52 is stored. Torque effectiveness is not filled in from dualFec.
    if (b->lef_right_balance() == 0) b->set_lef_right_balance(dualFec->LeftRightBalance());
    if (b->left_pedal_smoothness() == 0) b->set_left_pedal_smoothness(dualFec->LeftPedalSmoothness());
    if (b->right_pedal_smoothness() == 0) b->set_right_pedal_smoothness(dualFec->RightPedalSmoothness());
  }
  SaveToCache(r_, static_cast<uint8_t>(STEntryType::Record));
}

void QuorinSTEncoder::WriteLapStart(int64_t timestamp) {
  st::LapStart l;
  l.set_timestampoffset(SecondOffset(timestamp));
  SaveToCache(l, static_cast<uint8_t>(STEntryType::LapStart));
}

void QuorinSTEncoder::WriteLapEnd(float totalEle, float totalDrop, int64_t tatalLaptime, float accumDis,
                                  float ridingTime, float cal, float maxPower, float maxSpeed, float maxCadence,
                                  float maxHeart, float avgPower, float avgCadence, float avgHeart, int64_t time) {
  st::LapEnd l;
  l.set_timestampoffset(SecondOffset(time));
  // Keeps the low 32 bits instead of saturating as the float totals do.
  l.set_totalelapsedtime(static_cast<int32_t>(static_cast<uint32_t>(tatalLaptime)));
  l.set_totaltime(TruncToInt32(ridingTime * 1000.0f));
  l.set_totalascent(TruncToUInt32(totalEle));
  l.set_totaldescent(TruncToUInt32(totalDrop));
  l.set_totaldistance(TruncToInt32(accumDis * 100.0f));
  l.set_totalcalories(TruncToUInt32(cal));
  l.set_maxpower(TruncToUInt32(maxPower));
  l.set_maxspeed(TruncToInt32(maxSpeed * 1000.0f));
  l.set_maxcadence(TruncToUInt32(maxCadence));
  l.set_maxheart(TruncToUInt32(maxHeart));
  l.set_avgpower(TruncToUInt32(avgPower));
  l.set_avgcadence(TruncToUInt32(avgCadence));
  l.set_avgheart(TruncToUInt32(avgHeart));
  // 100 over a riding time of 20 is stored as 5000. Without the zero check, 500.5 / 0 would be
  // infinity and end up as 2147483647.
  l.set_avgspeed(ridingTime == 0 ? 0 : TruncToInt32(accumDis / ridingTime * 1000.0f));
  SaveToCache(l, static_cast<uint8_t>(STEntryType::LapEnd));
}

void QuorinSTEncoder::WriteActEnd(float totalEle, float accumDis, float ridingTime, float cal, float maxPower,
                                  float maxSpeed, float maxCadence, float maxHeart, float avgPower, float avgSpeed,
                                  float avgCadence, float avgHeart, int64_t time, uint32_t totalStrokes) {
  st::ActEnd a;
  a.set_timestampoffset(SecondOffset(time));
  a.set_recordid("");
  a.set_totalascent(TruncToUInt32(totalEle));
  a.set_totaldistance(TruncToInt32(accumDis * 100.0f));
  a.set_totaltime(TruncToInt32(ridingTime * 1000.0f));
  // Taken from the end stamp, while totaltime comes from ridingTime, so the two can differ, as in
  // 3600500 against 3600000.
  a.set_totalelapsedtime(MsOffset(time));
  a.set_totalcalories(TruncToUInt32(cal));
  a.set_maxpower(TruncToUInt32(maxPower));
  a.set_maxspeed(TruncToInt32(maxSpeed * 1000.0f));
  a.set_maxcadence(TruncToUInt32(maxCadence));
  a.set_maxheart(TruncToUInt32(maxHeart));
  a.set_avgpower(TruncToUInt32(avgPower));
  a.set_avgspeed(TruncToInt32(avgSpeed * 1000.0f));
  a.set_avgcadence(TruncToUInt32(avgCadence));
  a.set_avgheart(TruncToUInt32(avgHeart));
  // A total of 0 leaves the field out, so a reader sees it as absent and not as a stored 0.
  if (totalStrokes != 0) a.set_totalstrokes(totalStrokes);
  SaveToCache(a, static_cast<uint8_t>(STEntryType::ActEnd));
}

void QuorinSTEncoder::WriteQuorinInstantMsg(int64_t time, uint32_t routeid, bool direction, float distance,
                                            int32_t coachRidingTime, int32_t electricEnergy,
                                            ElectricEnergyStatus electricEnergyStatus) {
  // oi_ is reused like r_, so all the fields used here are set on every call.
  oi_.set_msecoffset(MsOffset(time));
  oi_.set_routeid(routeid);
  oi_.set_direction(direction);
  oi_.set_positiondistance(TruncToUInt32(distance * 100.0f));
  oi_.set_coachridingtime(coachRidingTime);
  oi_.set_electricenergystatus(static_cast<uint32_t>(electricEnergyStatus));
  oi_.set_electricenergy(static_cast<uint32_t>(electricEnergy));
  SaveToCache(oi_, static_cast<uint8_t>(STEntryType::Instant));
}

void QuorinSTEncoder::WriteFreeRideStart(int64_t time, const std::string& lid) {
  st::ChallengeStart c;
  // Challenge entries keep the offset in milliseconds, where laps and records keep whole seconds.
  c.set_msecoffset(MsOffset(time));
  c.set_lid(lid);
  SaveToCache(c, static_cast<uint8_t>(STEntryType::ChallengeStart));
}

void QuorinSTEncoder::WriteFreeRideEnd(int64_t time, const std::string& lid, bool succ) {
  st::ChallengeEnd c;
  c.set_msecoffset(MsOffset(time));
  c.set_lid(lid);
  c.set_finish(succ);
  SaveToCache(c, static_cast<uint8_t>(STEntryType::ChallengeEnd));
}

void QuorinSTEncoder::WriteDevice(const st::DeviceEvent& e) {
  if (e.ByteSizeLong() <= static_cast<size_t>(kMaxBody)) {
    SaveToCache(e, static_cast<uint8_t>(STEntryType::Device));
    return;
  }
  // Device texts can be long; drop whole text fields, least useful first, until it fits.
  st::DeviceEvent cut = e;
  // The array order is the order of removal, and the loop stops as soon as the entry fits. The
  // uuid is not listed, so an entry with a 300-byte uuid stays too long and SaveToCache drops it.
  void (st::DeviceEvent::*clears[])() = {&st::DeviceEvent::clear_manufactuner_name_string,
                                         &st::DeviceEvent::clear_model_number_string, &st::DeviceEvent::clear_sn,
                                         &st::DeviceEvent::clear_name};
  for (auto clear : clears) {
    (cut.*clear)();
    if (cut.ByteSizeLong() <= static_cast<size_t>(kMaxBody)) break;
  }
  // Logged even if the shortened entry is still too long. The uuid is cut to 40 characters to keep
  // the line short.
  engine::Log::Warning("[RECORD] device entry of ", e.ByteSizeLong(), " bytes shortened to ", cut.ByteSizeLong(),
                       " (", e.uuid().substr(0, 40), ")");
  SaveToCache(cut, static_cast<uint8_t>(STEntryType::Device));
}

void QuorinSTEncoder::WriteDevice(const DeviceEventEntry& d) {
  st::DeviceEvent e;
  e.set_uuid(d.Uuid);
  e.set_type(d.Type);
  e.set_name(d.Name);
  e.set_c_info(d.Cinfo);
  e.set_devicenumber(d.Devicenumber);
  e.set_transmissiontype(d.Transmissiontype);
  e.set_manufactureid(d.Manufactureid);
  e.set_modelnumber(d.Modelnumber);
  // Optional values are copied only when present, so a reader can tell an absent one from one that
  // was set.
  if (d.ManufactunerNameString) e.set_manufactuner_name_string(*d.ManufactunerNameString);
  if (d.ModelNumberString) e.set_model_number_string(*d.ModelNumberString);
  e.set_sn(d.Sn);
  if (d.GearChangeData) e.set_gear_change_data(static_cast<int32_t>(*d.GearChangeData));
  if (d.Timestamp) e.set_timestamp(static_cast<int32_t>(*d.Timestamp));
  // Calls the message overload, which shortens the entry if its texts are too long.
  WriteDevice(e);
}

void QuorinSTEncoder::WriteReStamp(const st::ResetTimeStamp& ts) {
  // Written as the caller filled it in. The decoder rejects a stamp without its required fields
  // even when it has no handler for it.
  SaveToCache(ts, static_cast<uint8_t>(STEntryType::ResetTimeStamp));
}

// The marker is type 0 with length 0, framed by hand because it has no message. The decoder skips
// it but counts its two bytes.
void QuorinSTEncoder::WriteEndMarker() {
  if (!file_ || !file_->IsOpen()) {
    Fail(RecordWriteStatus::Closed, "end marker dropped");
    return;
  }
  // Only two bytes are needed, so the marker can still fit where SaveToCache would refuse an
  // entry.
  if (pointer_ + 2 > kCacheSize) {
    Fail(RecordWriteStatus::CacheFull, "end marker dropped");
    return;
  }
  cache_[pointer_] = 0;
  cache_[pointer_ + 1] = 0;
  pointer_ += 2;
  DumpToFile();
}

}  // namespace quorin
