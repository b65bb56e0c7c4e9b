/*
 * Turns two feeds into the lists and look-ups the spectator screens read. The live-data reply
 * arrives through a direct call and rebuilds the rider list, the rows and the search entries;
 * group and position messages arrive through hub subscriptions that the instance renews whenever
 * the root changes. The two feeds meet in the rider-to-group map: whichever arrives, the group ids
 * are written again onto the bikes and the held riders. List and group updates publish their
 * message last, so a handler finds the new state in place. Pointers handed out by the look-ups
 * point into the held lists and last only until the next update replaces them.
 */
#include "spectator/ObserverManager.h"

#include <cstdlib>

#include <charconv>
#include <cstdio>

#include "engine/Log.h"
#include "events/store/EventManager.h"
#include "ride/bike/MBike.h"
#include "net/session/SessionRide.h"
#include "ride/driver/BikeManager.h"
#include "shell/GameController.h"
#include "spectator/RaceDataProvider.h"

namespace quorin {

ObserverManager* ObserverManager::instance = nullptr;
std::weak_ptr<engine::GameObject> ObserverManager::instanceObject_;
// Static, so the cached positions outlast the instance; a new instance starts with the records the
// old one stored.
std::map<uint32_t, proto::MsgUserPositionMessage> ObserverManager::msgPositionsCache;

namespace {

// An integer member read from its text: a JSON integer or a string of digits.
bool ReadInt32(const nlohmann::json& o, const char* key, int32_t& out, std::string& err) {
  auto it = o.find(key);
  if (it == o.end()) {
    err = std::string("missing \"") + key + "\"";
    return false;
  }
  std::string text;
  if (it->is_string()) text = it->get<std::string>();
  else if (it->is_number_integer()) text = it->dump();
  else {
    err = std::string("\"") + key + "\" is not an integer";
    return false;
  }
  int32_t v = 0;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // The parse must use up the whole text: "7;rm" stops at the semicolon and is refused, as is
  // "12.5" at the point. A number beyond 32 bits sets `ec`, and empty text fails as well.
  if (ec != std::errc() || p != text.data() + text.size() || text.empty()) {
    err = std::string("\"") + key + "\" is not an integer: " + text;
    return false;
  }
  out = v;
  return true;
}

bool ReadText(const nlohmann::json& o, const char* key, std::string& out, std::string& err) {
  auto it = o.find(key);
  if (it == o.end() || !it->is_string()) {
    err = std::string("\"") + key + "\" is missing or not a text";
    return false;
  }
  out = it->get<std::string>();
  return true;
}

// Gives an empty text both when there is no event manager and when the rider has no card, so
// callers need no check of their own.
std::string BikeNumberOf(uint32_t id) {
  EventManager* em = EventManager::Instance();
  if (!em) return "";
  auto it = em->numberCards.find(id);
  return it == em->numberCards.end() ? "" : it->second;
}

}  // namespace

ObserverGroupData ObserverGroupData::FromMessage(const proto::CliqueMessage& m) {
  ObserverGroupData d;
  d.serverTimeUsec = static_cast<int64_t>(m.servertimeusec());
  // Creates the list even if the message names no group, which keeps "a snapshot with zero groups"
  // distinct from "no snapshot yet".
  d.groups.emplace();
  for (const auto& g : m.groups()) {
    GroupData gd;
    gd.groupId = static_cast<int32_t>(g.groupid());
    gd.leaderId = static_cast<int32_t>(g.leaderid());
    gd.speed = static_cast<int32_t>(g.speed());
    gd.frontDistance = static_cast<int32_t>(g.frontdistance());
    gd.endDistance = static_cast<int32_t>(g.enddistance());
    gd.diffDistance = static_cast<int32_t>(g.diffdistance());
    gd.diffTime = static_cast<int32_t>(g.difftime());
    for (uint32_t id : g.memberids()) gd.memberIds.push_back(static_cast<int32_t>(id));
    d.groups->push_back(std::move(gd));
  }
  for (uint32_t id : m.transusers()) d.transUsers.push_back(static_cast<int32_t>(id));
  return d;
}

ObserverManager* ObserverManager::Existing() {
  // An engine reset may take the object without its teardown calls.
  if (instance && instanceObject_.expired()) instance = nullptr;
  return instance;
}

ObserverManager* ObserverManager::Instance() {
  if (Existing()) return instance;
  auto go = engine::GameObject::Create("ObserverManager");
  go->DontDestroyOnLoad();
  instanceObject_ = go;
  instance = go->AddComponent<ObserverManager>();
  // Subscribes at once instead of waiting for the first Update, so messages published before the
  // next frame are not missed.
  instance->Listen();
  return instance;
}

void ObserverManager::OnDestroy() {
  // The tokens belong to the hub they were taken from, so they are handed back only if that root
  // is still the current one. The handlers capture `this`, so they must not stay subscribed after
  // the component is gone.
  if (auto* gc = GameController::manager; gc && listeningTo_ == gc) {
    gc->tinyMsgHub.Unsubscribe(groupsToken_);
    gc->tinyMsgHub.Unsubscribe(positionsToken_);
  }
  if (instance == this) instance = nullptr;
}

void ObserverManager::Listen() {
  auto* gc = GameController::manager;
  // Runs every frame, so it has to be cheap and must not subscribe twice to the same root.
  // `listeningTo_` is only compared as an address and never dereferenced, so it may outlive the
  // root it names.
  if (!gc || listeningTo_ == gc) return;
  listeningTo_ = gc;
  groupsToken_ = gc->tinyMsgHub.Subscribe<ObserverGroupDataMsg>(
      [this](const ObserverGroupDataMsg& m) { StoreObserverGroupData(ObserverGroupData::FromMessage(m.groups)); });
  positionsToken_ = gc->tinyMsgHub.Subscribe<NearByPositionsMsg>(
      [this](const NearByPositionsMsg& m) { StoreMsgPosition(&m.positions); });
}

void ObserverManager::InObserverMode(bool on) {
  inObserverMode = on;
  engine::Log::Info("InObserverMode:", on ? "True" : "False");
}

void ObserverManager::Publish(ObserverUIMessageType type) {
  if (auto* gc = GameController::manager) {
    ObserverUIMsg m(type);
    m.sender = this;
    gc->tinyMsgHub.Publish(m);
  }
}

std::string ObserverManager::AvatarKey(int64_t avatar) {
  char buf[32];
  // Pads to four digits and never cuts: 7 gives "P50007" and 12345 gives "P512345". The longest
  // 64-bit number still fits the buffer.
  std::snprintf(buf, sizeof buf, "P5%04lld", static_cast<long long>(avatar));
  return buf;
}

std::string ObserverManager::AvatarKeyOfText(const std::string& avatar) {
  char* end = nullptr;
  // `end` has to reach the terminator, so "12a" counts as no number and gives the key of 0,
  // "P50000".
  const long long n = std::strtoll(avatar.c_str(), &end, 10);
  return AvatarKey(end && *end == '\0' && !avatar.empty() ? n : 0);
}

// Works in three stages: parse into locals, swap into the held state, then derive rows, card
// numbers and groups. The early returns all sit in the first stage; an error return added after
// the swap would leave half-updated state behind. The member checks come before any indexing
// because reading an absent key of a const JSON object is undefined.
std::string ObserverManager::StoreObserverNearByDataFromHTTP(const nlohmann::json& data) {
  // Everything is read into new lists first; the held ones change only once all of it is read.
  if (!data.is_object() || !data.contains("live_data") || !data["live_data"].is_array() ||
      !data.contains("team_list") || !data["team_list"].is_array())
    return "the live data has no \"live_data\" or \"team_list\" array";
  std::vector<ObserverNearByDataFromHTTP> riders;
  std::vector<int64_t> avatars;
  std::string err;
  for (const auto& e : data["live_data"]) {
    if (!e.is_object()) return "a rider of the live data is not an object";
    ObserverNearByDataFromHTTP r;
    auto id = e.find("id");
    if (id == e.end() || !id->is_number_integer()) return "a rider has no integer \"id\"";
    // Unlike the other integers, the id must be a JSON integer and not a digit string; its low 32
    // bits are kept.
    r.id = static_cast<uint32_t>(static_cast<uint64_t>(id->get<int64_t>()) & 0xffffffffu);
    if (!ReadInt32(e, "power", r.power, err) || !ReadInt32(e, "totalDistance", r.totalDistance, err) ||
        !ReadInt32(e, "heartRate", r.heartRate, err) || !ReadInt32(e, "cadence", r.cadence, err) ||
        !ReadInt32(e, "rank", r.rank, err) || !ReadInt32(e, "speed", r.speed, err) ||
        !ReadInt32(e, "realDistance", r.realDistance, err))
      return "rider " + std::to_string(r.id) + ": " + err;
    if (!ReadText(e, "username", r.username, err) || !ReadText(e, "team_name", r.team_name, err))
      return "rider " + std::to_string(r.id) + ": " + err;
    auto w = e.find("weight");
    if (w == e.end() || !w->is_number()) return "rider " + std::to_string(r.id) + ": \"weight\" is not a number";
    r.weight = w->get<float>();
    // The avatar number must be a whole number before it names a picture.
    int32_t avatar = 0;
    if (!ReadInt32(e, "avatar", avatar, err)) return "rider " + std::to_string(r.id) + ": " + err;
    r.avatar = std::to_string(avatar);
    riders.push_back(std::move(r));
    // Kept in step with `riders`, so index i means the same rider in both when the row's picture
    // key is made below.
    avatars.push_back(avatar);
  }
  std::map<std::string, ObserverTeamData> teams;
  for (const auto& t : data["team_list"]) {
    if (!t.is_object()) return "a team of the live data is not an object";
    ObserverTeamData td;
    if (!ReadText(t, "badge", td.badge, err) || !ReadText(t, "team_name", td.team_name, err)) return "team: " + err;
    // Keyed by name: if a reply lists a team twice, the later badge wins.
    teams[td.team_name] = td;
  }

  // Starts at the largest int so that the first rider always qualifies. With an empty list it
  // stays there and there is no first rider.
  firstRank = 2147483647;
  firstRidingState.reset();
  bool targetListed = false;
  const int32_t target = targetObserverUid.load();
  for (const auto& r : riders) {
    // Compared in 64 bits: a target of -1 must not match the unsigned id 4294967295.
    if (static_cast<int64_t>(r.id) == target) targetListed = true;
    // `<=` lets the later rider win a tie: with ranks 2, 1, 1 the third rider becomes the first
    // riding state.
    if (r.rank <= firstRank) {
      firstRidingState = r;
      firstRank = r.rank;
    }
  }
  // Merged, not replaced, so a team that this reply leaves out keeps the badge it had.
  for (auto& [name, t] : teams) observerTeamData[name] = t;
  // `riders` is empty from here on, so the code below has to read the member list.
  observerNearByDataFromHTTPs = std::move(riders);
  if (!targetListed) targetObserverUid = -1;

  std::vector<std::pair<OBNearByItemData, ObserverNearByData>> rows;
  for (size_t i = 0; i < observerNearByDataFromHTTPs.size(); ++i) {
    const auto& r = observerNearByDataFromHTTPs[i];
    ObserverNearByData s;
    s.uid = r.id;
    s.Username = r.username;
    s.bikeNo = BikeNumberOf(r.id);
    OBNearByItemData row;
    row.rank = r.rank;
    row.nickname = r.username;
    row.avatar = AvatarKey(avatars[i]);
    float weight = r.weight;
    if (weight == 0) {
      engine::Log::Error("[OB] rider ", r.id, " ", r.username, " has no weight: 75 kg taken");
      weight = 75;
    }
    row.wkg = static_cast<float>(r.power) / weight;
    if (!r.team_name.empty()) {
      auto t = observerTeamData.find(r.team_name);
      row.teamFlag = t == observerTeamData.end() ? "" : t->second.badge;
    }
    row.uid = r.id;
    row.totalDistance = static_cast<uint32_t>(r.totalDistance);
    // The position in the reply, not a rider id, so it can change from one poll to the next.
    row.mId = static_cast<int>(i);
    row.realDistance = r.realDistance;
    row.bikeNo = s.bikeNo;
    rows.emplace_back(std::move(row), std::move(s));
  }
  BuildDerivedLists(rows);
  for (auto& r : observerNearByDataFromHTTPs) r.cardNumber = BikeNumberOf(r.id);
  // The list has just been replaced and its riders carry group -1, so their groups must be filled
  // in before the message goes out.
  SetAllplayerGroupId();
  Publish(ObserverUIMessageType::NEAR_BY_UPDATE);
  return "";
}

void ObserverManager::BuildDerivedLists(const std::vector<std::pair<OBNearByItemData, ObserverNearByData>>& rows) {
  nearByDataList4Search.clear();
  nearByItemDataList.clear();
  for (const auto& [row, search] : rows) {
    nearByDataList4Search.push_back(search);
    nearByItemDataList.push_back(row);
  }
}

void ObserverManager::StoreObserverGroupData(const ObserverGroupData& data) {
  // Strictly newer only: after a snapshot stamped 100, another stamped 100 is not kept. The map
  // below still follows it, so GetUserGroupId (held snapshot) and GetGroupIDByBikeID (map) may
  // differ until a newer one arrives.
  if (_observerData.serverTimeUsec < data.serverTimeUsec) _observerData = data;
  UpdateBikeGroupMappings(data.groups ? *data.groups : std::vector<GroupData>{});
  SetAllplayerGroupId();
  Publish(ObserverUIMessageType::GROUP_UPDATE);
}

void ObserverManager::UpdateBikeGroupMappings(const std::vector<GroupData>& groups) {
  // Rebuilt from nothing each time, so a rider who has left every group drops out and reads as -1.
  _bikeIdToGroupId.clear();
  for (const auto& g : groups)
    for (int32_t id : g.memberIds) {
      auto it = _bikeIdToGroupId.find(id);
      if (it != _bikeIdToGroupId.end() && it->second != g.groupId)
        engine::Log::Warning("[OB] rider ", id, " is listed in groups ", it->second, " and ", g.groupId,
                             ": the later one is kept");
      _bikeIdToGroupId[id] = g.groupId;
    }
}

// Depends on the map alone, so it must run after the map or the rider list changes. Riders without
// a group get -1, and empty bike slots are skipped.
void ObserverManager::SetAllplayerGroupId() {
  if (BikeManager* bm = BikeManager::manager)
    for (auto& [id, bike] : bm->peers)
      if (bike) bike->groupId = GetGroupIDByBikeID(static_cast<int32_t>(id));
  for (auto& r : observerNearByDataFromHTTPs) r.groupId = GetGroupIDByBikeID(static_cast<int32_t>(r.id));
}

void ObserverManager::StoreMsgPosition(const proto::MsgUserPositionsMessage* msgPos) {
  if (!msgPos) return;
  // Overwrites rider by rider; those absent from the message keep their last known record.
  for (const auto& p : msgPos->positions()) msgPositionsCache[p.id()] = p;
}

void ObserverManager::AddCompareUser(int32_t userId, int32_t groupId) {
  for (int32_t id : compareUsers)
    if (id == userId) return;
  compareUsers.push_back(userId);
  // The comparison takes its group from the first rider: adding 2001 with group 4 and then 2002
  // with group 7 leaves it at 4 and publishes once.
  if (curCompareGroupId == -1) {
    curCompareGroupId = groupId;
    Publish(ObserverUIMessageType::SELECT_SAME_GROUP_COMPARE_USER);
  }
}

void ObserverManager::RemoveCompareUser(int32_t userId) {
  bool removed = false;
  for (auto it = compareUsers.begin(); it != compareUsers.end(); ++it)
    if (*it == userId) {
      compareUsers.erase(it);
      removed = true;
      break;
    }
  // Only the removal of the last rider frees the group and publishes; an unknown id changes
  // nothing, even when the set is already empty.
  if (removed && compareUsers.empty()) {
    curCompareGroupId = -1;
    Publish(ObserverUIMessageType::CANCLE_SELECT_SAME_GROUP_COMPARE_USER);
  }
}

// Publishes even when nothing was selected, unlike RemoveCompareUser.
void ObserverManager::ClearCompareUser() {
  compareUsers.clear();
  curCompareGroupId = -1;
  Publish(ObserverUIMessageType::CANCLE_SELECT_SAME_GROUP_COMPARE_USER);
}

const GroupData* ObserverManager::GetGroupData(int32_t groupId) const {
  if (!_observerData.groups) return nullptr;
  for (const auto& g : *_observerData.groups)
    if (g.groupId == groupId) return &g;
  return nullptr;
}

const std::vector<int32_t>* ObserverManager::GetGroupMemberIds(int32_t groupId) const {
  const GroupData* g = GetGroupData(groupId);
  return g ? &g->memberIds : nullptr;
}

int32_t ObserverManager::GetUserGroupId(int32_t userId) const {
  if (!_observerData.groups) return -1;
  int32_t found = -1;
  for (const auto& g : *_observerData.groups)
    for (int32_t id : g.memberIds)
      if (id == userId) found = g.groupId;
  return found;
}

int32_t ObserverManager::GetGroupIDByBikeID(int32_t bikeID) const {
  auto it = _bikeIdToGroupId.find(bikeID);
  return it == _bikeIdToGroupId.end() ? -1 : it->second;
}

const ObserverNearByDataFromHTTP* ObserverManager::GetRidingState(uint32_t uid) const {
  for (const auto& r : observerNearByDataFromHTTPs)
    if (r.id == uid) return &r;
  return nullptr;
}

const OBNearByItemData* ObserverManager::GetTargetItemData(int32_t uid) const {
  // Negative ids such as -1 mean no rider, so the search is skipped.
  if (uid < 0) return nullptr;
  for (const auto& r : nearByItemDataList)
    if (static_cast<int64_t>(r.uid) == uid) return &r;
  return nullptr;
}

const OBNearByItemData* ObserverManager::GetDisplayNearByItemDataByUid(int32_t uid) const {
  if (uid < 0) return nullptr;
  for (const auto& r : displayedNearByList)
    if (static_cast<int64_t>(r.uid) == uid) return &r;
  return nullptr;
}

const ObserverTeamData* ObserverManager::GetObserverTeamData(const std::string& teamName) const {
  auto it = observerTeamData.find(teamName);
  return it == observerTeamData.end() ? nullptr : &it->second;
}

void ObserverManager::FocusUser(uint32_t uid) {
  sync_messages::UserInfo u;
  // Filled through a local, so a failed look-up clears the previous rider's record instead of
  // leaving it on show.
  if (GameController::manager && GameController::manager->TryGetUser(uid, u)) focusUser = u;
  else focusUser.reset();
}

std::vector<RaceClimbInfo> ObserverManager::GetRaceClimbInfos() const {
  int mode = GameController::manager ? static_cast<int>(GameController::manager->CurMatchType()) : 0;
  return RaceDataProvider::ClimbInfos(mode);
}

// The start belongs to the climb and the end does not: one at 1000 with length 500 covers 1000 to
// 1499. If climbs overlap, the first in the list is returned, as a copy, because the list is a
// temporary.
std::optional<RaceClimbInfo> ObserverManager::GetRaceClimbInfo(int distance) const {
  for (const auto& c : GetRaceClimbInfos())
    if (c.position <= static_cast<float>(distance) && static_cast<float>(distance) < c.position + static_cast<float>(c.distance))
      return c;
  return std::nullopt;
}

}  // namespace quorin
