/*
 * Turns the server's JSON answers into the state of one rower room, answers questions about it and
 * keeps three keys in the key-value store. A status answer enters through ParseRoomState, which
 * hands the same JSON to ParseRoomInfo for the room and then derives the life-cycle state from the
 * change of race id. Each accepted status also stamps the store, and CanRejoinRoom measures its
 * window from that stamp. The identity and clock queries go through static hooks first, so one
 * replaced hook affects every instance.
 */
#include "rowing/rooms/RowerRoomManager.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <memory>
#include <set>

#include "engine/storage/KeyValueStore.h"
#include "net/api/records/FieldReader.h"
#include "shell/GameController.h"

namespace quorin {
namespace {

using api::FieldReader;
using nlohmann::json;

// The hook wins over the signed-in user. Without either the id is 0, which callers must read as
// nobody signed in.
uint32_t SelfId() {
  if (RowerRoomManager::selfId) return RowerRoomManager::selfId();
  return GameController::manager ? GameController::manager->userInfo.id : 0;
}

}  // namespace

uint32_t RowerRoomManager::SelfUid() { return SelfId(); }

RowerRoomManager* RowerRoomManager::Instance() {
  return GameController::manager ? GameController::manager->Get<RowerRoomManager>() : nullptr;
}

void RowerRoomManager::InstallSlot() {
  ManagerSlots::Install(kSlot, "rowerRoomManager", [] { return std::make_unique<RowerRoomManager>(); });
}

int64_t RowerRoomManager::Now() const { return NowS(); }

int64_t RowerRoomManager::NowS() {
  if (localSeconds) return localSeconds();
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// The test against 0 matters because houseownerID is also 0 before any answer and after CleanData;
// without it a signed-out user would own an empty room.
bool RowerRoomManager::IsHouseowner() const { return SelfId() != 0 && SelfId() == houseownerID; }
bool RowerRoomManager::IsSelfParticipant() const { return participantInfoDic.count(SelfId()) > 0; }
bool RowerRoomManager::IsWatchingPeople() const { return watchingInfoDic.count(SelfId()) > 0; }

std::string RowerRoomManager::VoiceRoomId() const { return std::to_string(roomID) + std::to_string(createRoomIDTime); }

// start_at is in seconds and is scaled to milliseconds before comparing. Without a serverMs hook
// the local clock stands in, with whole-second precision.
bool RowerRoomManager::RowerRoomStart() const {
  const int64_t now = serverMs ? serverMs() : Now() * 1000;
  return now >= detailInfo.start_at * 1000;
}

// Watchers are not consulted, but an empty seat listed among the participants counts, so one with
// ready 0 keeps the room unready.
bool RowerRoomManager::IsReady() const {
  for (const auto& [uid, p] : participantInfoDic)
    if (!p.isReady) return false;
  return true;
}

void RowerRoomManager::UpdatePrefsTimeStamp(int64_t time) {
  engine::KeyValueStore::Get().SetString(kTimeStampKey, std::to_string(time));
}

int64_t RowerRoomManager::PrefsTimeStamp() {
  auto& store = engine::KeyValueStore::Get();
  if (!store.HasKey(kTimeStampKey)) return 0;
  const std::string text = store.GetString(kTimeStampKey, "");
  int64_t v = 0;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // The number must use up the entire text: "1767225601" is accepted, while "1024.5" stops at the
  // point and falls through to the float read.
  if (!text.empty() && ec == std::errc() && p == text.data() + text.size()) return v;
  // An older version kept the stamp as a float.
  return static_cast<int64_t>(store.GetFloat(kTimeStampKey, 0));
}

// The bound is strict: 599 s after the stamp still allows a rejoin, 600 s does not. A cleared
// stamp of 0 fails against any present-day clock.
bool RowerRoomManager::CanRejoinRoom() const { return Now() - PrefsTimeStamp() < 600; }

// Fields go into locals first and the members are assigned only after the last check, so every
// early return leaves the room untouched. Keep new checks above the block of assignments.
std::string RowerRoomManager::ParseRoomInfo(const json& j) {
  FieldReader r(j, "room answer");
  const int64_t owner = r.Int("owner");
  const int64_t eid = r.Int("eid");
  const int64_t no = r.Int("no");
  const bool hasStamp = r.Has("timestamp");
  const int64_t stamp = hasStamp ? r.Int("timestamp") : 0;
  const json& room = r.Object("room");
  const std::string code = r.OptText("code");
  const json& players = r.Array("players");
  if (!r.ok()) return r.error();
  FieldReader s(room, "room answer.room");
  RoomSettingInfo setting;
  setting.type = static_cast<int>(s.Int("type"));
  setting.map_id = static_cast<int>(s.Int("map_id"));
  setting.did = static_cast<int>(s.Int("did"));
  setting.open = static_cast<int>(s.Int("open"));
  setting.watch = static_cast<int>(s.Int("watch"));
  setting.limit = static_cast<int>(s.Int("limit"));
  setting.name = s.OptText("name");
  setting.duration = static_cast<int>(s.OptInt("duration"));
  setting.distance = static_cast<int>(s.OptInt("distance"));
  setting.password = s.OptText("password");
  setting.code = code;
  if (!s.ok()) return s.error();
  std::map<uint32_t, RowerRoomPlayerInfo> seated, watching;
  std::vector<RowerRoomPlayerInfo> watchers;
  std::set<uint32_t> seen;
  for (size_t i = 0; i < players.size(); ++i) {
    FieldReader p(players[i], "room answer.players[" + std::to_string(i) + "]");
    RowerRoomPlayerInfo m;
    m.uid = static_cast<uint32_t>(p.Int("uid"));
    const int64_t type = p.Int("type");
    m.isReady = p.OptInt("ready") == 1;
    // The position counts the whole list, watchers included, so the seated orders can have gaps:
    // with a watcher at index 1 the seats are 0, 2, 3.
    m.order = static_cast<int>(i);
    if (!p.ok()) return p.error();
    // The range is checked before the cast, so no value outside 1 to 6 becomes a
    // RowerRoomMemberType.
    if (type < 1 || type > 6) return "room answer.players[" + std::to_string(i) + "]: unknown member type";
    m.memberType = static_cast<RowerRoomMemberType>(type);
    // One set covers both groups, so a uid that is seated and also watching is refused as well;
    // separate maps would not notice that.
    if (!seen.insert(m.uid).second) return "room answer: uid " + std::to_string(m.uid) + " is listed twice";
    if (m.memberType == RowerRoomMemberType::WatchingPeople) {
      watching[m.uid] = m;
      watchers.push_back(m);
    } else {
      seated[m.uid] = m;
    }
  }
  // The whole answer read: it replaces the room.
  houseownerID = static_cast<uint32_t>(owner);
  detailInfo.eid = static_cast<int>(eid);
  roomID = static_cast<int>(no);
  // The stamp is taken as it comes, even when smaller than the one held. An answer without the
  // field keeps the old value.
  if (hasStamp) serverStatusTime = stamp;
  roomSettingInfo = std::move(setting);
  participantInfoDic = std::move(seated);
  watchingInfoDic = std::move(watching);
  watchingInfoList = std::move(watchers);
  return "";
}

std::string RowerRoomManager::ParseRoomState(const json& j) {
  // While a race is starting or the rider is leaving, the answer is dropped unread and reported as
  // success, so a late status cannot pull the state back.
  if (roomState == RowerRoomRoomState::StartGame || roomState == RowerRoomRoomState::LeaveRoom) return "";
  FieldReader r(j, "room status");
  const int eid = static_cast<int>(r.Int("eid"));
  if (!r.ok()) return r.error();
  // Read the room first: a status that cannot be read changes nothing.
  const int before = detailInfo.eid;
  if (std::string err = ParseRoomInfo(j); !err.empty()) return err;
  // The comparison uses the id held before ParseRoomInfo overwrote it. With 0 held, an answer of
  // 88 starts the game; a second 88 equals the held id and gives WaitingStart.
  if (eid != 0 && eid != before) {
    detailInfo.eid = eid;
    roomState = RowerRoomRoomState::StartGame;
  } else {
    roomState = RowerRoomRoomState::WaitingStart;
  }
  localStatusTime = Now();
  UpdatePrefsTimeStamp(localStatusTime);
  return "";
}

std::string RowerRoomManager::ParseMatchDetail(const json& j) { return ReadRowerRoomDetail(j, detailInfo); }

std::string RowerRoomManager::ParseMemberInfo(const json& array) {
  if (!array.is_array()) return "member names: not a list";
  std::vector<RowerRoomPlayerInfo> read;
  for (size_t i = 0; i < array.size(); ++i) {
    FieldReader r(array[i], "member names[" + std::to_string(i) + "]");
    RowerRoomPlayerInfo m;
    m.memberName = r.OptText("username");
    m.uid = static_cast<uint32_t>(r.Int("uid"));
    m.aid = r.OptText("avatar");
    m.order = static_cast<int>(i);
    if (!r.ok()) return r.error();
    read.push_back(std::move(m));
  }
  // Nothing reaches the cache until the complete list has been read, so one bad entry adds no
  // names.
  for (auto& m : read) memberInfos.emplace(m.uid, std::move(m));  // a cached entry is kept
  return "";
}

// Clears the room but not everything in the manager: the hall list, clickRoomId, the ranks and
// localStatusTime keep their values.
void RowerRoomManager::CleanData() {
  roomState = RowerRoomRoomState::None;
  isKeepRowerRoom = false;
  roomID = 0;
  houseownerID = 0;
  createRoomIDTime = 0;
  participantInfoDic.clear();
  watchingInfoDic.clear();
  watchingInfoList.clear();
  memberInfos.clear();
  detailInfo = {};
  roomSettingInfo = {};
  settingBefore = {};
  rowerRoomSettingParse.reset();
  roomShowType = RoomShowType::HomePage;
  serverStatusTime = 0;
  micOpen = speakerOpen = true;
  auto& store = engine::KeyValueStore::Get();
  store.SetInt(kRoomIdKey, 0);
  store.SetInt(kEidKey, 0);
  UpdatePrefsTimeStamp(0);
}

// Only the heartbeat and the keep flag are affected; the room data and the stored keys stay.
void RowerRoomManager::Popup() {
  StopHeartBeatCor();
  isKeepRowerRoom = false;
}

void RowerRoomManager::Recover(int roomId, int eid) {
  auto& store = engine::KeyValueStore::Get();
  store.SetInt(kRoomIdKey, roomId);
  store.SetInt(kEidKey, eid);
}

json RowerRoomManager::StoredParticipants() const {
  json j = json::object();
  for (const auto& [uid, p] : participantInfoDic) j[std::to_string(uid)] = p.ToJson();
  return j;
}

std::string RowerRoomManager::RestoreParticipants(const json& j) {
  if (!j.is_object()) return "stored participants: not an object";
  std::map<uint32_t, RowerRoomPlayerInfo> out;
  for (auto it = j.begin(); it != j.end(); ++it) {
    RowerRoomPlayerInfo p;
    if (auto err = RowerRoomPlayerInfo::FromStored(it.value(), p); !err.empty()) return err;
    // The uid inside the record decides the map key, not the JSON key it was stored under.
    out[p.uid] = p;
  }
  participantInfoDic = std::move(out);
  return "";
}

}  // namespace quorin
