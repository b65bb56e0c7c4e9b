/*
 * Keeps the state of the rider's current room, fills it from server JSON and answers the pages'
 * questions about it. The parsers return an empty string on success and an error text on refusal;
 * they read into locals and store them only once the required fields have passed, so a refused
 * answer leaves the old state standing. The request tasks build on them or on file-local readers
 * and report plain success or failure. CleanData takes the manager back to having no room, both in
 * memory and in the key-value store. Voice membership is tracked apart from the room fields, by
 * the id that was actually joined.
 */
#include "rooms/RoomManager.h"

#include <algorithm>
#include <set>

#include "engine/AppConfig.h"
#include "engine/Clipboard.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/storage/KeyValueStore.h"
#include "net/api/ApiCall.h"
#include "net/api/records/FieldReader.h"
#include "net/http/RequestUrl.h"
#include "net/http/TaskableHTTP.h"
#include "net/realtime/NetManager.h"
#include "net/session/NetworkController.h"
#include "shell/GameController.h"
#include "shell/LoadingUI.h"
#include "shell/UIManager.h"
#include "services/voice/VoiceManager.h"
#include "foundation/JsonNumbers.h"

namespace quorin {

using nlohmann::json;

namespace {

// Gives 0 when there is no GameController, so 0 has to be read as nobody.
uint32_t SelfId() {
  return GameController::manager ? static_cast<uint32_t>(GameController::manager->userInfo.id) : 0;
}

template <typename T>
void Publish() {
  if (GameController::manager) GameController::manager->tinyMsgHub.Publish(T{});
}

// Reads an integer member into a 32-bit field; false (with the reader's error) when it fails.
int32_t I32(api::FieldReader& r, const char* key) { return static_cast<int32_t>(r.Int(key)); }

// A number member that may be a float.
bool ReadFloat(const json& obj, const char* key, float& out) {
  // Accepts integers as well as fractions, so 12 reads as 12.0. On false, out is untouched and the
  // caller's default or earlier value stays.
  if (!obj.is_object() || !obj.contains(key) || !obj[key].is_number()) return false;
  out = obj[key].get<float>();
  return true;
}

// Takes a JSON boolean or an integer, where any non-zero number means true. For other values it
// returns false and leaves out as it was.
bool ReadFlag(const json& v, bool& out) {
  int64_t n = 0;
  if (v.is_boolean()) {
    out = v.get<bool>();
    return true;
  }
  if (api::ReadInteger(v, n)) {
    out = n != 0;
    return true;
  }
  return false;
}

std::string VoiceNode() {
  // The setting is registered on first use, with its default, and the check keeps later calls from
  // registering it again.
  if (!engine::AppConfig::IsRegistered(RoomManager::kVoiceNodeSetting))
    engine::AppConfig::Register(RoomManager::kVoiceNodeSetting, "udp://voice.quorin.net:10001", 0,
                                "voice node of room rides whose detail names none");
  return engine::AppConfig::GetString(RoomManager::kVoiceNodeSetting);
}

}  // namespace

RoomManager::RoomManager()
    : core(RoomApi::roomManager),
      roomID(core.roomID),
      houseownerID(core.owner),
      roomState(core.roomState),
      serverStatusTime(core.serverStatusTime),
      detailInfo(core.detailInfo),
      basicRoomSettingInfo(core.basicRoomSettingInfo) {
  detailInfo.gvoice_node = VoiceNode();
  // The hook captures this, so the destructor clears it.
  RoomApi::parseOnlineRoomState = [this](const json& data) { return ParseRoomState(data); };
  // Makes the newest manager the fallback that Instance() returns.
  last_ = this;
}

RoomManager::~RoomManager() {
  *alive_ = false;
  StopHeartBeatCor();
  RoomApi::parseOnlineRoomState = nullptr;
  // Clears the fallback only if it still points here; a manager constructed later keeps its place.
  if (last_ == this) last_ = nullptr;
}

// A clock set in clockMs takes precedence over the network time, which lets a test move time by
// hand.
int64_t RoomManager::NowMs() { return clockMs ? clockMs() : NetManager::GetTime(); }

// A manager registered with the GameController wins. Otherwise the result is the last one
// constructed, or null once that one is gone, so callers must check it.
RoomManager* RoomManager::Instance() {
  if (GameController::manager)
    if (auto* m = GameController::manager->Get<RoomManager>()) return m;
  return last_;
}

// --- predicates -------------------------------------------------------------------------------

void RoomManager::Eid(int32_t eid) {
  // The eid is held in two places, and both are written here so that they stay equal.
  detailInfo.eid = eid;
  core.eid = eid;
}

// The zero test matters because CleanData leaves houseownerID at 0: without it, a missing user
// would match a room that has no owner.
bool RoomManager::IsHouseowner() const { return SelfId() != 0 && static_cast<int64_t>(SelfId()) == houseownerID; }
bool RoomManager::IsSelfParticipant() const { return IsParticipant(SelfId()); }
bool RoomManager::IsWatchingPeople() const { return watchingInfoDic.count(SelfId()) != 0; }

// Joins the decimal digits of both numbers: room 1234 with time 1700 gives "12341700". A room
// number used again at another creation time therefore gets another voice id.
std::string RoomManager::VoiceRoomId() const { return std::to_string(roomID) + std::to_string(createRoomIDTime); }

bool RoomManager::RoomStart() const {
  auto* net = NetworkController::manager;
  // Prefers the server's clock and falls back to the network time. It does not go through NowMs,
  // so a clockMs override has no effect here.
  const int64_t now = net ? net->GetServerTime() : NetManager::GetTime();
  // start_at is in seconds and the clock in milliseconds: 1700000000 becomes 1700000000000. The
  // exact start moment already counts as started.
  return now >= detailInfo.start_at * 1000;
}

bool RoomManager::IsCoach() const {
  return detailInfo.regimentInfo && !IsMatch() && detailInfo.regimentInfo->coach == SelfId();
}
// Unlike IsCoach, this does not exclude matches; it only needs regiment data to be present.
bool RoomManager::IsCoachById(uint32_t id) const { return detailInfo.regimentInfo && id == detailInfo.regimentInfo->coach; }
bool RoomManager::IsVirtualCoach() const {
  // The id compared here is not sent by the server as such; ParseDetail derives it from the eid.
  return detailInfo.regimentInfo && !IsMatch() && detailInfo.regimentInfo->virtualCoachID == SelfId();
}

bool RoomManager::IsReady() const {
  // Only participants count, not watchers. With no participants, all_of is true, so an empty room
  // reports ready.
  return std::all_of(participantInfoDic.begin(), participantInfoDic.end(),
                     [](const auto& kv) { return kv.second.isReady; });
}

bool RoomManager::IsHall() const {
  // Both conditions are needed, because the same page also serves other show types such as
  // CreateRoom.
  return PageActive(static_cast<int>(UIPageType::RoomUI)) && roomShowType == RoomShowType::HomePage;
}

// --- parsers ----------------------------------------------------------------------------------

std::string RoomManager::ParseRoomInfo(const json& data) {
  api::FieldReader r(data, "room");
  const int64_t owner = r.Int("owner");
  const int32_t eid = I32(r, "eid");
  const int32_t no = I32(r, "no");
  // Starts from the current settings, so optional values the answer leaves out, such as distance
  // or IF, keep what they had.
  api::BasicRoomSettingInfo s = basicRoomSettingInfo;
  s.open = I32(r, "open");
  s.watch = I32(r, "watch");
  s.limit = I32(r, "limit");
  s.password = r.Text("password");
  s.code = r.Text("code");
  s.ownername = r.Text("ownername");
  if (!r.ok()) return r.error();
  if (data.contains("shopname") && data["shopname"].is_string()) {
    s.shopname = data["shopname"].get<std::string>();
  } else {
    // The venue is the exception among the optional fields: when it is absent, the old name is
    // dropped instead of kept.
    s.shopname.reset();
    engine::Log::Info("[Room] the room names no venue");
  }
  int64_t ts = serverStatusTime;
  // A missing timestamp keeps the previous one, but one that is present and unreadable refuses the
  // whole answer.
  if (data.contains("timestamp") && !api::ReadInteger(data["timestamp"], ts)) return "timestamp: not a number";
  const json& room = r.Object("room");
  if (!r.ok()) return r.error();
  api::FieldReader rr(room, "room.room");
  s.type = rr.Int("type");
  s.id = I32(rr, "id");
  s.name = rr.Text("title");
  s.duration = I32(rr, "duration");
  if (!rr.ok()) return rr.error();
  // A flag that cannot be read is only logged, and the earlier setting stays; it does not refuse
  // the answer.
  if (bool f = false; room.contains("isSteeringFeel") && ReadFlag(room["isSteeringFeel"], f)) s.isSteeringFeel(f);
  else if (room.contains("isSteeringFeel")) engine::Log::Info("isSteeringFeel: not a flag");
  {
    int64_t d = 0;
    float e = 0;
    // The values are read in pairs: elevation counts only beside a readable distance, and TSS only
    // beside a readable IF.
    if (room.contains("distance") && api::ReadInteger(room["distance"], d)) {
      s.distance = static_cast<int32_t>(d);
      if (ReadFloat(room, "elevation", e)) s.elevation = e;
    }
    float f = 0;
    if (ReadFloat(room, "IF", f)) {
      s.IF = f;
      if (ReadFloat(room, "TSS", f)) s.TSS = f;
    }
  }
  const json& players = r.Array("players");
  if (!r.ok()) return r.error();
  std::map<uint32_t, RoomPlayerInfo> participants, watchers;
  std::vector<RoomPlayerInfo> watchList;
  std::vector<api::RoomPlayer> corePlayers;
  // If the rider is not in the list, the seat stays as it was.
  int32_t newSeat = seat;
  for (size_t i = 0; i < players.size(); ++i) {
    api::FieldReader pr(players[i], "players[" + std::to_string(i) + "]");
    RoomPlayerInfo p;
    p.uid = static_cast<uint32_t>(pr.Int("uid"));
    p.memberType = static_cast<RoomMemberType>(pr.Int("type"));
    // Only the value 1 means ready.
    p.isReady = pr.OptInt("ready") == 1;
    p.order = static_cast<int32_t>(i);
    if (!pr.ok()) return pr.error();
    // A uid may appear once across participants and watchers together; a repeat refuses the whole
    // answer.
    if (participants.count(p.uid) || watchers.count(p.uid))
      return "players[" + std::to_string(i) + "]: uid " + std::to_string(p.uid) + " repeated";
    // Seats count from 1 in the order of the full list, watchers included: the rider at index 2
    // has seat 3.
    if (p.uid == SelfId()) newSeat = static_cast<int32_t>(i) + 1;
    corePlayers.push_back({p.uid, static_cast<int64_t>(p.memberType), p.isReady ? 1 : 0});
    if (p.memberType == RoomMemberType::WatchingPeople) {
      // Watchers are stored twice: the map serves lookups by uid, while the list keeps the
      // server's order.
      watchers[p.uid] = p;
      watchList.push_back(p);
    } else {
      participants[p.uid] = p;
    }
  }
  // No check can refuse the answer from here on, so the locals replace the members together.
  houseownerID = owner;
  Eid(eid);
  roomID = no;
  serverStatusTime = ts;
  basicRoomSettingInfo = std::move(s);
  participantInfoDic = std::move(participants);
  watchingInfoDic = std::move(watchers);
  watchingInfoList = std::move(watchList);
  core.players = std::move(corePlayers);
  seat = newSeat;
  return "";
}

std::string RoomManager::ParseRoomState(const json& data) {
  // Once the ride has started or the rider has left, a late status is accepted without effect, so
  // it cannot put the room back to waiting.
  if (roomState == RoomRoomState::StartGame || roomState == RoomRoomState::LeaveRoom) return "";
  api::FieldReader r(data, "room status");
  const int32_t eid = I32(r, "eid");
  if (!r.ok()) return r.error();
  // The room answer is read first so that a refused answer changes nothing.
  const int32_t before = Eid();
  const RoomRoomState stateBefore = roomState;
  if (auto err = ParseRoomInfo(data); !err.empty()) return err;
  // ParseRoomInfo has just stored the new eid. The old one is put back because the test below
  // compares old with new; without this they would always be equal and the start would go
  // unnoticed.
  Eid(before);
  roomState = stateBefore;
  // A new non-zero eid means the ride has begun. With 0 stored, an answer of 57 gives StartGame;
  // with 57 already stored, 57 again gives WaitingStart, and so does 0.
  if (eid != 0 && eid != Eid()) {
    Eid(eid);
    roomState = RoomRoomState::StartGame;
  } else {
    roomState = RoomRoomState::WaitingStart;
    Eid(eid);
  }
  // Stamped with local time in whole seconds on every accepted status, and saved as the start of
  // the window CanRejoinRoom checks.
  localStatusTime = NowMs() / 1000;
  UpdatePrefsTimeStamp(localStatusTime);
  return "";
}

std::string RoomManager::ParseMemberInfo(const json& list) {
  if (!list.is_array()) return "u_info: not an array";
  // Entries are collected first, so one bad entry refuses the list before memberInfos is touched.
  std::vector<RoomPlayerInfo> read;
  for (size_t i = 0; i < list.size(); ++i) {
    api::FieldReader r(list[i], "u_info[" + std::to_string(i) + "]");
    RoomPlayerInfo p;
    p.memberName = r.OptText("username");
    p.uid = static_cast<uint32_t>(r.Int("uid"));
    p.aid = r.OptText("avatar");
    p.order = static_cast<int32_t>(i);
    if (!r.ok()) return r.error();
    read.push_back(p);
  }
  // emplace also leaves a member known from an earlier answer unchanged, so a newer name or avatar
  // for that uid is not taken over.
  for (auto& p : read) memberInfos.emplace(p.uid, p);  // the first entry for a uid wins
  return "";
}

std::string RoomManager::ParseDetail(const json& data) {
  api::FieldReader r(data, "room detail");
  // Works on a copy, so optional fields missing from the answer keep their values. Lines and
  // directions are emptied because they are rebuilt by appending.
  api::RoomDetailInfo d = detailInfo;
  d.lines.clear();
  d.directions.clear();
  d.eid = r.Int("eid");
  d.rid = I32(r, "rid");
  d.name = r.Text("name");
  d.type = r.Text("type");
  const json& room = r.Object("room");
  d.start_at = r.Int("start_at");
  d.allowSpeedDevice = r.Bool("allow_speed_device");
  d.map_id = static_cast<uint32_t>(r.Int("map_id"));
  d.gvoice_node = r.Text("gvoice_node");
  if (!r.ok()) return r.error();
  api::FieldReader rr(room, "room detail.room");
  d.duration = rr.Int("duration");
  if (!rr.ok()) return rr.error();
  // Two durations exist: the one inside room goes to d.duration, and this optional top-level one
  // goes to d.time.
  if (int64_t t = 0; data.contains("duration") && api::ReadInteger(data["duration"], t)) d.time = t;
  const json& lines = r.OptArray("lines");
  for (size_t i = 0; i < lines.size(); ++i) {
    api::FieldReader lr(lines[i], "lines[" + std::to_string(i) + "]");
    const int32_t id = I32(lr, "id");
    const bool dir = lr.OptBool("dir");
    if (!lr.ok()) return lr.error();
    // lines and directions are parallel: entry i of one belongs to entry i of the other, so they
    // must be appended together.
    d.lines.push_back(id);
    d.directions.push_back(dir);
  }
  if (bool f = false; data.contains("isSteeringFeel") && ReadFlag(data["isSteeringFeel"], f)) {
    d.isSteeringFeel = f;
    // The text is read whenever the flag itself was readable, even if the flag is false.
    if (data.contains("steeringFeel") && data["steeringFeel"].is_string())
      d.steeringFeel = data["steeringFeel"].get<std::string>();
  }
  // These fields depend on one another: the address is read only beside a readable is_fit_line,
  // and the hash only beside an address. Only the value 1 turns the flag on.
  if (int64_t fit = 0; data.contains("is_fit_line") && api::ReadInteger(data["is_fit_line"], fit)) {
    d.isFitLine = fit == 1;
    if (data.contains("fit_line_url") && data["fit_line_url"].is_string()) {
      d.fitLineUrl = data["fit_line_url"].get<std::string>();
      if (data.contains("fit_line_hash") && data["fit_line_hash"].is_string())
        d.fitLineHash = data["fit_line_hash"].get<std::string>();
    }
  }
  if (d.type == "room_match") {
    api::DateRidingMatchDetailInfo m;
    // An empty object stands in for a missing match, so each ReadFloat below returns false and the
    // defaults remain.
    const json& match = data.contains("match") ? data["match"] : json::object();
    ReadFloat(match, "distance", m.distance);
    ReadFloat(match, "elevation", m.elevation);
    ReadFloat(match, "least_time", m.leastTime);
    ReadFloat(match, "start_distance", m.startDistance);
    d.matchInfo = m;
  } else {
    api::RegimentDetailInfo g;
    // Takes the last three decimal digits of the eid: 123456 gives 456. It is set before the
    // regiment is looked at, so it exists even when the server sends none.
    g.virtualCoachID = static_cast<uint32_t>(static_cast<uint64_t>(d.eid) % 1000);
    if (data.contains("regiment") && data["regiment"].is_object()) {
      api::FieldReader gr(data["regiment"], "regiment");
      g.coach = static_cast<uint32_t>(gr.OptInt("coach"));
      g.wid = static_cast<int32_t>(gr.OptInt("wid"));
      g.type = gr.OptText("type");
      g.difficulty = static_cast<int32_t>(gr.OptInt("difficulty"));
      // Bad regiment data is logged but does not refuse the detail.
      if (!gr.ok()) engine::Log::Warning("exception:", gr.error());
    }
    d.regimentInfo = g;
    d.wid = g.wid;
  }
  d.raw = data;
  detailInfo = std::move(d);
  // The whole detail was replaced without going through Eid(), so the second copy of the eid is
  // brought in line here.
  core.eid = detailInfo.eid;
  return "";
}

std::string RoomManager::ParseMatchList(const json& list) {
  if (!list.is_array()) return "lines: not an array";
  // The new list replaces the old one as a whole; fields an entry lacks do not refuse it.
  std::vector<BasicMatchInfo> out;
  for (const auto& v : list) {
    BasicMatchInfo m;
    api::FieldReader r(v, "line");
    m.id = static_cast<int32_t>(r.OptInt("id"));
    m.name = r.OptText("name");
    m.distance = static_cast<int32_t>(r.OptInt("distance"));
    ReadFloat(v, "elevation", m.elevation);
    m.duration = static_cast<int32_t>(r.OptInt("duration"));
    if (v.contains("isSteeringFeel")) ReadFlag(v["isSteeringFeel"], m.isSteeringFeel);
    out.push_back(m);
  }
  matchInfos = std::move(out);
  return "";
}

std::string RoomManager::Parse(const json& data) {
  // One reader serves both the ranking entries and the rider's own entry. Its error is empty when
  // every required field was read.
  auto one = [](const json& v, const std::string& where, UnlimitSceneRankInfo& out) {
    api::FieldReader r(v, where);
    out.rank = static_cast<int32_t>(r.Int("rank"));
    out.uid = static_cast<int32_t>(r.Int("uid"));
    out.name = r.Text("name");
    out.aid = r.OptText("aid");
    out.score = static_cast<float>(r.Number("score"));
    out.strokeCount = static_cast<int32_t>(r.Int("strokes"));
    return r.error();
  };
  api::FieldReader r(data, "rank");
  const json& ranks = r.Array("ranks");
  if (!r.ok()) return r.error();
  std::vector<UnlimitSceneRankInfo> list;
  for (size_t i = 0; i < ranks.size(); ++i) {
    UnlimitSceneRankInfo info;
    if (auto err = one(ranks[i], "ranks[" + std::to_string(i) + "]", info); !err.empty()) return err;
    list.push_back(info);
  }
  UnlimitRankList = std::move(list);
  UnlimitSceneRankInfo mine;
  // The rider's own rank is optional: if it is missing or unreadable, myRank is cleared while the
  // list just stored stays valid.
  if (data.contains("my") && one(data["my"], "my", mine).empty()) myRank = mine;
  else myRank.reset();
  return "";
}

void RoomManager::GetUserInfo(uint32_t uid, std::function<void()> succ) {
  // A known member needs no request, so succ runs before this call returns; otherwise it runs
  // later, from the answer. Callers must cope with both, and succ is not called when the answer is
  // refused.
  if (memberInfos.count(uid)) {
    if (succ) succ();
    return;
  }
  // The shared flag is copied into the callback so that it outlives the manager. The destructor
  // sets it to false, and the callback tests it before touching any member.
  auto alive = alive_;
  api::ApiCall::Post(
      RequestUrl::Format(RequestUrl::roomGetUserInfo, roomID), api::ApiCall::Body{{"uids", json::array({uid})}},
      [this, alive, succ](const json& data) -> std::string {
        if (!*alive) return "";
        // Without u_info this is a null value, which ParseMemberInfo refuses as not being an
        // array.
        const json& list = data.is_object() && data.contains("u_info") ? data["u_info"] : json();
        if (auto err = ParseMemberInfo(list); !err.empty()) return err;
        if (succ) succ();
        return "";
      },
      [](int64_t code) { engine::Log::Warning("[Room] member info code ", code); });
}

void RoomManager::CleanData() {
  StopHeartBeatCor();
  ++entryAttempt_;  // a running entry chain ends here
  detailInfo.eid = 0;
  // The seat is carried across the reset and written back near the end.
  const int32_t keepSeat = seat;
  roomState = RoomRoomState::None;
  isKeepRoom = false;
  createRoomIDTime = 0;
  roomID = 0;
  houseownerID = 0;
  participantInfoDic.clear();
  watchingInfoDic.clear();
  watchingInfoList.clear();
  memberInfos.clear();
  core.players.clear();
  core.members.clear();
  core.eid = 0;
  detailInfo = api::RoomDetailInfo{};
  // Has to follow the fresh RoomDetailInfo above, which discards the node set earlier.
  detailInfo.gvoice_node = VoiceNode();
  basicRoomSettingInfo = api::BasicRoomSettingInfo{};
  settingBefore = BasicRoomSettingBefore{};
  roomSettingParse.reset();
  // Callers that want another show type must set it after CleanData.
  roomShowType = RoomShowType::HomePage;
  serverStatusTime = 0;
  micOpen = false;
  speakerOpen = true;
  isShowNewerSub = false;
  isShowGuideUI = false;
  seat = keepSeat;
  auto& kv = engine::KeyValueStore::Get();
  kv.SetInt(kRoomId, 0);
  kv.SetInt(kRoomEid, 0);
  // A stamp of "0" lies far outside the 600-second window, so CanRejoinRoom refuses after a reset.
  kv.SetString(kRoomTimeStamp, "0");
  kv.Save();
}

void RoomManager::DissolveRoom() {
  // The heartbeat and the voice room are ended before the dissolve request goes out.
  StopHeartBeatCor();
  QuitVoice();
  RoomApi::DissolveRoom();
}

namespace {

engine::Task<TaskableAccessResult> Get(std::string path) {
  auto t = TaskableHTTP::Get(api::ApiCall::Url(path), api::ApiCall::Token());
  co_return co_await std::move(t);
}

// Only a row that is not an object is refused. Fields that are missing or of the wrong kind keep
// the defaults of BasicHallItemData.
std::string HallRow(const json& v, BasicHallItemData& out) {
  if (!v.is_object()) return "hall row: not an object";
  BasicHallItemData d;
  auto i32 = [&](const char* k, int32_t& f) {
    int64_t n = 0;
    if (v.contains(k) && api::ReadInteger(v[k], n)) f = static_cast<int32_t>(n);
  };
  auto txt = [&](const char* k, std::string& f) {
    if (v.contains(k) && v[k].is_string()) f = v[k].get<std::string>();
  };
  // The type goes through a plain integer because the i32 helper writes to an int32_t, not to the
  // enum.
  int32_t type = static_cast<int32_t>(d.type);
  i32("no", d.no), i32("open", d.open), i32("watch", d.watch), i32("type", type), i32("distance", d.distance);
  i32("ownerid", d.ownerid), i32("limit", d.limit), i32("num", d.num), i32("status", d.status);
  txt("title", d.title), txt("name", d.name), txt("ownername", d.ownername);
  d.type = static_cast<RoomType>(type);
  out = d;
  return "";
}

}  // namespace

// On any failure the result is false and hallItemList keeps its last good content, so the caller
// decides what to show.
engine::Task<bool> RoomManager::RequestHallData() {
  auto r = co_await Get(std::string(RequestUrl::roomHallData));
  if (r.hasError()) {
    engine::Log::Warning("request Hall Data error ", *r.exception);
    co_return false;
  }
  if (r.serverCode != 200 || !r.serverData.is_array()) co_return false;
  std::vector<BasicHallItemData> rows;
  for (const auto& v : r.serverData) {
    BasicHallItemData d;
    if (auto err = HallRow(v, d); !err.empty()) {
      engine::Log::Warning("request Hall Data error ", err);
      // One bad row refuses the whole list; no partial list is stored.
      co_return false;
    }
    rows.push_back(d);
  }
  hallItemList = std::move(rows);
  co_return true;
}

namespace {

std::string ReadSettings(const json& data, RoomSettingParse& out) {
  if (!data.is_object()) return "config: not an object";
  RoomSettingParse p;
  auto list = [&](const char* key) -> const json* {
    if (!data.contains(key) || !data[key].is_array()) return nullptr;
    return &data[key];
  };
  // All six lists are checked up front, which is what lets the loops below dereference list(key)
  // without a null test.
  for (const char* key : {"type", "lines", "workouts", "otm_workouts", "open", "watch"})
    if (!list(key)) return std::string(key) + ": missing";
  // value() throws when an entry is not an object or a field has the wrong type. The caller
  // catches that, and because p is local, out is still untouched.
  for (const auto& v : *list("type"))
    p.type.push_back({JsonValue(v, "id", 0), JsonValue(v, "status", 0), v.value("name", std::string())});
  for (const auto& v : *list("lines")) {
    BasicMatchInfo m;
    m.id = JsonValue(v, "id", 0), m.name = v.value("name", std::string()), m.distance = JsonValue(v, "distance", 0);
    m.elevation = v.value("elevation", 0.0f), m.duration = JsonValue(v, "duration", 0);
    if (v.contains("isSteeringFeel")) ReadFlag(v["isSteeringFeel"], m.isSteeringFeel);
    p.lines.push_back(m);
  }
  auto workouts = [&](const char* key, std::vector<BasicWorkoutsInfo>& outList) {
    for (const auto& v : *list(key))
      outList.push_back({JsonValue(v, "id", 0), v.value("name", std::string()), v.value("IF", 0.0f),
                         v.value("TSS", 0.0f), JsonValue(v, "duration", 0)});
  };
  workouts("workouts", p.workouts);
  workouts("otm_workouts", p.otm_workouts);
  for (const auto& v : *list("open")) p.open.push_back({JsonValue(v, "id", 0), v.value("name", std::string())});
  for (const auto& v : *list("watch")) p.watch.push_back({JsonValue(v, "id", 0), v.value("name", std::string())});
  out = std::move(p);
  return "";
}

}  // namespace

engine::Task<bool> RoomManager::RequestSettingData() {
  api::ApiCall::ShowOverlay();
  auto r = co_await Get(std::string(RequestUrl::roomSetting));
  // Hidden straight after the await and before the first return, so each failure path below also
  // leaves the overlay closed.
  api::ApiCall::HideOverlay();
  if (r.hasError()) {
    engine::Log::Warning("request Setting Data error ", *r.exception);
    co_return false;
  }
  if (r.serverCode != 200) co_return false;
  RoomSettingParse p;
  // ReadSettings reports missing lists by its return value but wrongly typed fields by exception,
  // so both ways are handled.
  try {
    if (auto err = ReadSettings(r.serverData, p); !err.empty()) {
      engine::Log::Warning("request Setting Data error ", err);
      co_return false;
    }
  } catch (const std::exception& e) {
    engine::Log::Warning("request Setting Data error ", e.what());
    co_return false;
  }
  roomSettingParse = std::move(p);
  co_return true;
}

engine::Task<bool> RoomManager::RequestLineList() {
  // Asks the same address as RequestSettingData but uses only its lines, and shows no overlay.
  auto r = co_await Get(std::string(RequestUrl::roomSetting));
  if (r.hasError() || r.serverCode != 200 || !r.serverData.is_object() || !r.serverData.contains("lines")) {
    engine::Log::Warning("request line list failed ", r.code());
    co_return false;
  }
  // An empty error text means the list was stored, hence true.
  co_return ParseMatchList(r.serverData["lines"]).empty();
}

// --- persistence ------------------------------------------------------------------------------

void RoomManager::UpdatePrefsTimeStamp(int64_t seconds) {
  // Whole seconds, exactly (a 32-bit float would round them to 128 s).
  auto& kv = engine::KeyValueStore::Get();
  kv.SetString(kRoomTimeStamp, std::to_string(seconds));
  kv.Save();
}

bool RoomManager::CanRejoinRoom() const {
  const std::string stored = engine::KeyValueStore::Get().GetString(kRoomTimeStamp, "0");
  int64_t then = 0;
  try {
    then = std::stoll(stored);
  } catch (...) {
    // Text that is not a number, or one too large for the type, makes stoll throw; that counts as
    // no room to return to.
    return false;
  }
  // The limit is exclusive: with a stamp of 1000, second 1599 still allows the return and second
  // 1600 does not.
  return NowMs() / 1000 - then < 600;
}

void RoomManager::Recover(int32_t roomId, int32_t eid) {
  auto& kv = engine::KeyValueStore::Get();
  // Writes the same two keys that CleanData sets to 0; the time stamp is left alone.
  kv.SetInt(kRoomId, roomId);
  kv.SetInt(kRoomEid, eid);
  kv.Save();
}

// --- pages ------------------------------------------------------------------------------------

void RoomManager::ShowPage(int page) {
  // A showPage hook replaces the UIManager entirely; with neither, the call does nothing.
  if (hooks.showPage) hooks.showPage(page);
  else if (UIManager::instance) UIManager::instance->ShowPage(static_cast<UIPageType>(page));
}

bool RoomManager::PageActive(int page) const {
  if (hooks.pageActive) return hooks.pageActive(page);
  if (!UIManager::instance) return false;
  auto* go = UIManager::instance->GetPage(static_cast<UIPageType>(page));
  // A page that exists but is switched off, by itself or through a parent, counts as not active.
  return go && go->activeInHierarchy();
}

// --- voice ------------------------------------------------------------------------------------

bool RoomManager::JoinVoice() {
  auto* voice = VoiceManager::instance;
  if (!voice || roomID == 0) return false;
  const std::string id = VoiceRoomId();
  // Leaves the earlier voice room first when the id has changed; for the same id nothing is left
  // and the join is simply repeated.
  if (!joinedVoiceRoom_.empty() && joinedVoiceRoom_ != id) QuitVoice();
  if (!voice->JoinRoom(id, true)) return false;
  // Recorded only after a successful join, because QuitVoice uses this id to decide whether there
  // is anything to leave.
  joinedVoiceRoom_ = id;
  return true;
}

void RoomManager::QuitVoice() {
  if (joinedVoiceRoom_.empty()) return;
  // Leaves by the recorded id, not by VoiceRoomId(), so it still names the right room after
  // CleanData has zeroed the room number.
  if (auto* voice = VoiceManager::instance) voice->QuitRoom(joinedVoiceRoom_);
  joinedVoiceRoom_.clear();
}

}  // namespace quorin
