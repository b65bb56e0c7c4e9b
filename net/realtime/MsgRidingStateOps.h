// Scale and pack helpers of the rider state (MsgRidingState, message 257), equipment packing,
// and the accessors of a rider profile (Profile, message 265). Free functions beside the
// generated messages, found by argument lookup.
//
//   quorin::proto::MsgRidingState s;
//   Clear(s);  SetSpeed(s, 8.333);  SetRoadInfo(s, 12, 1, 7, 0);
//   double v = GetSpeed(s);                     // 8.33
//   std::string avatar = GetAvatar(profile);    // "P50001"
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "net/proto/Profile.pb.h"
#include "net/proto/RidingState.pb.h"
#include "shell/UserInfo.h"

namespace quorin::proto {

// One entry of the local equipment catalogue: the item's equipment id and its local id.
struct LocalEquip {
  std::string eid;
  int32_t id = 0;
};
// The local equipment catalogue by type name ("dress", "jerseys", "bicycle", "helmet", "glasses").
using LocalEquipCatalogue = std::map<std::string, std::vector<LocalEquip>>;
// Applies the item with a local id of a type to a rider (the equipment manager's SetEquipment).
using SetEquipmentFn = std::function<void(const std::string& type, int32_t localId,
                                          sync_messages::UserInfo& rider)>;

// Main thread (one instance at a time).
// Speed and distance: v x 100 rounded half to even, 0 when v <= 0; read back / 100.
void SetSpeed(MsgRidingState& s, double v);
double GetSpeed(const MsgRidingState& s);
void SetDistance(MsgRidingState& s, double v);
double GetDistance(const MsgRidingState& s);
// Acceleration and offset: v x 100 rounded half to even, negative allowed; read back / 100.
void SetAccelaration(MsgRidingState& s, double v);
double GetAccelaration(const MsgRidingState& s);
void SetOffset(MsgRidingState& s, double v);
double GetOffset(const MsgRidingState& s);
// Server time of the sample, ms.
void SetServerTime(MsgRidingState& s, int64_t ms);
int64_t GetServerTime(const MsgRidingState& s);
// The rider id (field 1) read straight from the bytes of a state, without parsing the rest; 0
// when the bytes do not hold one before they go wrong.
uint32_t RiderIdInBytes(const void* data, size_t size);
// What `out.ParseFromArray(data, size)` does, to the message's every field and its result: a
// state as riders send it (known fields of their own kinds, in any order and repeated, every
// required one there, numbers that fit their fields) is read straight off its bytes, a crowd's
// states coming by the thousand a second into one kept message; anything else (an unknown
// field, a number wider than its field, a cut body, a required field missing) is left to
// protobuf's own parse.
bool ParseRidingState(const void* data, size_t size, MsgRidingState& out);
// Status bits 0 (power limit), 1 (speed locked), 2 (zero speed); setters make `status` present.
void SetLimitStatus(MsgRidingState& s, bool on);
bool IsLimit(const MsgRidingState& s);
void SetLockingSpeed(MsgRidingState& s, bool on);
bool IsLockingSpeed(const MsgRidingState& s);
void SetZeroSpeed(MsgRidingState& s, bool on);
bool IsZeroSpeed(const MsgRidingState& s);
// roadNo = nextDir | nextId << 1 | curDir << 9 | curId << 10 (ids 0-255, directions 0 or 1).
void SetRoadInfo(MsgRidingState& s, uint32_t curId, uint32_t curDir, uint32_t nextId, uint32_t nextDir);
// (id, direction) of the current road (bits 10-17, bit 9) and of the next (bits 1-8, bit 0).
std::pair<uint32_t, uint32_t> GetCurRoadInfo(const MsgRidingState& s);
std::pair<uint32_t, uint32_t> GetNextRoadInfo(const MsgRidingState& s);
// The ride id: bits 0-23 of `symbol`.
uint32_t GetSymbol(const MsgRidingState& s);
// The ride mode: bits 24-31 of `symbol`.
uint32_t GetMatchType(const MsgRidingState& s);
// True when a dress is worn (bit 0) and its effect plays (bit 11).
bool IsPlayEquipEffect(const MsgRidingState& s);
// Zeroes the required fields, sets the optional scalars to 0 and present, removes `position`
// (reuse of one instance per rider; unlike the message's own Clear, which unsets everything).
void Clear(MsgRidingState& s);

// The local id of the first catalogue item of `type` with equipment id `eid`, or -1.
int32_t FindLocalEquipIndex(const LocalEquipCatalogue& catalogue, const std::string& type,
                            const std::string& eid);
// Packs the rider's worn dress or equipment into `equit` (present). Local ids are 10 bits.
void SetEquipInfo(MsgRidingState& s, const sync_messages::UserInfo& userInfo,
                  const LocalEquipCatalogue& catalogue);
// Unpacks `equit` onto the rider through `setEquipment`; unless `isSignedInRider`, the
// rider's dress record is replaced by an empty one afterwards.
void ParseAndSetEquipInfo(const MsgRidingState& s, sync_messages::UserInfo& userInfo,
                          bool isSignedInRider, const SetEquipmentFn& setEquipment);

// Profile accessors: weight in kg (tenths / 10), height / 10 (integer division), avatar name
// "P5" + at least four digits, sex (bits 0-3) and skin (bits 4-7).
float GetWeight(const Profile& p);
int32_t GetHeight(const Profile& p);
std::string GetAvatar(const Profile& p);
int32_t GetSex(const Profile& p);
int32_t GetSkin(const Profile& p);

}  // namespace quorin::proto
