// The room's records in the resume manifest of an interrupted room ride, and their restore.
#include "account/login/AccountUtil.h"
#include "engine/Log.h"
#include "rooms/RoomManager.h"
#include "foundation/JsonNumbers.h"

namespace quorin {

using nlohmann::json;

// The keys are the field names that Restore looks up, so a renamed key has to change in both
// places. d.wid is not written, because Restore takes it from regimentInfo.
json RoomManager::DetailJson() const {
  const auto& d = detailInfo;
  json j = {{"reConnect", d.reConnect}, {"eid", d.eid}, {"rid", d.rid}, {"name", d.name}, {"type", d.type},
            {"duration", d.duration}, {"time", d.time}, {"start_at", d.start_at}, {"enroll_num", d.enroll_num},
            {"allowSpeedDevice", d.allowSpeedDevice}, {"map_id", d.map_id}, {"gvoice_node", d.gvoice_node},
            {"lines", d.lines}, {"directions", d.directions}, {"isFitLine", d.isFitLine},
            {"fitLineUrl", d.fitLineUrl}, {"fitLineHash", d.fitLineHash}, {"isSteeringFeel", d.isSteeringFeel},
            {"steeringFeel", d.steeringFeel}};
  // Null stands for no match record. Restore accepts only an object here, so the optional comes
  // back unset and not filled with zeros.
  j["matchInfo"] = nullptr;
  if (d.matchInfo)
    j["matchInfo"] = {{"overDistance", d.matchInfo->overDistance}, {"distance", d.matchInfo->distance},
                      {"elevation", d.matchInfo->elevation}, {"leastTime", d.matchInfo->leastTime},
                      {"startDistance", d.matchInfo->startDistance}};
  j["regimentInfo"] = nullptr;
  if (d.regimentInfo)
    j["regimentInfo"] = {{"coach", d.regimentInfo->coach}, {"virtualCoachID", d.regimentInfo->virtualCoachID},
                         {"wid", d.regimentInfo->wid}, {"mwid", d.regimentInfo->mwid}, {"type", d.regimentInfo->type},
                         {"difficulty", d.regimentInfo->difficulty}, {"chartUrl", d.regimentInfo->chartUrl}};
  return j;
}

// An unset name or shopname is written as null, which keeps it distinct from an empty one after
// Restore.
json RoomManager::SettingsJson() const {
  const auto& s = basicRoomSettingInfo;
  json j = {{"name", s.name ? json(*s.name) : json(nullptr)}, {"type", s.type}, {"id", s.id},
            {"shopname", s.shopname ? json(*s.shopname) : json(nullptr)}, {"open", s.open}, {"watch", s.watch},
            {"limit", s.limit}, {"duration", s.duration}, {"distance", s.distance}, {"elevation", s.elevation},
            {"IF", s.IF}, {"TSS", s.TSS}, {"ownername", s.ownername}, {"code", s.code},
            {"_isSteeringFee", s._isSteeringFee}};
  // The password is stored only encrypted.
  j["password"] = s.password.empty() ? std::string() : Util::EncryptCredential(s.password);
  return j;
}

json RoomManager::ParticipantsJson() const {
  // Starts as an object so that an empty table is written as {} and not null. JSON keys are
  // strings, so uid 8 is stored under "8"; the number is repeated inside the entry, and Restore
  // reads that one.
  json j = json::object();
  for (const auto& [uid, p] : participantInfoDic)
    j[std::to_string(uid)] = {{"uid", p.uid}, {"memberName", p.memberName}, {"aid", p.aid}, {"isReady", p.isReady},
                              {"memberType", static_cast<int>(p.memberType)}, {"order", p.order}};
  return j;
}

// Returns an empty string on success and the reason otherwise. Everything is first read into the
// locals d, s and dic, and members change only after the last read, so a bad record leaves the
// current room as it was.
std::string RoomManager::Restore(const json& detail, const json& settings, const json& participants, bool keepRoom,
                                 int64_t room, int64_t createTime, int64_t owner) {
  // participants is not tested here: anything but an object simply gives an empty member table.
  if (!detail.is_object() || !settings.is_object()) return "room records: not objects";
  api::RoomDetailInfo d;
  api::BasicRoomSettingInfo s;
  std::map<uint32_t, RoomPlayerInfo> dic;
  try {
    d.reConnect = detail.value("reConnect", false);
    // Fields read with at() are required and throw when missing: eid, map_id, lines, directions,
    // the settings' type and id, and each member's uid. The others fall back to a default when
    // absent, but a value of the wrong type still throws.
    d.eid = JsonGet<int64_t>(detail.at("eid"));
    d.rid = JsonValue(detail, "rid", 0);
    d.name = detail.value("name", std::string());
    d.type = detail.value("type", std::string());
    d.duration = JsonValue(detail, "duration", int64_t{0});
    d.time = JsonValue(detail, "time", int64_t{0});
    d.start_at = JsonValue(detail, "start_at", int64_t{0});
    d.enroll_num = JsonValue(detail, "enroll_num", 0);
    d.allowSpeedDevice = detail.value("allowSpeedDevice", false);
    d.map_id = JsonGet<uint32_t>(detail.at("map_id"));
    d.gvoice_node = detail.value("gvoice_node", std::string());
    d.lines = JsonGet<std::vector<int32_t>>(detail.at("lines"));
    d.directions = detail.at("directions").get<std::vector<bool>>();
    d.isFitLine = detail.value("isFitLine", false);
    d.fitLineUrl = detail.value("fitLineUrl", std::string());
    d.fitLineHash = detail.value("fitLineHash", std::string());
    d.isSteeringFeel = detail.value("isSteeringFeel", false);
    d.steeringFeel = detail.value("steeringFeel", std::string());
    if (detail.contains("matchInfo") && detail["matchInfo"].is_object()) {
      const auto& m = detail["matchInfo"];
      d.matchInfo = api::DateRidingMatchDetailInfo{m.value("overDistance", 0.0f), m.value("distance", 0.0f),
                                                   m.value("elevation", 0.0f), m.value("leastTime", 0.0f),
                                                   m.value("startDistance", 0.0f)};
    }
    if (detail.contains("regimentInfo") && detail["regimentInfo"].is_object()) {
      const auto& g = detail["regimentInfo"];
      d.regimentInfo = api::RegimentDetailInfo{JsonValue(g, "coach", 0u), JsonValue(g, "virtualCoachID", 0u),
                                               JsonValue(g, "wid", 0), JsonValue(g, "mwid", 0),
                                               g.value("type", std::string()),
                                               JsonValue(g, "difficulty", 0), g.value("chartUrl", std::string())};
      // Rebuilds the copy that DetailJson leaves out; without a regiment record d.wid keeps its
      // default.
      d.wid = d.regimentInfo->wid;
    }
    if (settings.contains("name") && settings["name"].is_string()) s.name = settings["name"].get<std::string>();
    if (settings.contains("shopname") && settings["shopname"].is_string())
      s.shopname = settings["shopname"].get<std::string>();
    s.type = JsonGet<int64_t>(settings.at("type"));
    s.id = JsonGet<int64_t>(settings.at("id"));
    s.open = JsonValue(settings, "open", 0);
    s.watch = JsonValue(settings, "watch", 0);
    s.limit = JsonValue(settings, "limit", 0);
    s.duration = JsonValue(settings, "duration", 0);
    s.distance = JsonValue(settings, "distance", 0);
    s.elevation = settings.value("elevation", 0.0f);
    s.IF = settings.value("IF", 0.0f);
    s.TSS = settings.value("TSS", 0.0f);
    s.ownername = settings.value("ownername", std::string());
    s.code = settings.value("code", std::string());
    s._isSteeringFee = settings.value("_isSteeringFee", false);
    const std::string stored = settings.value("password", std::string());
    // An empty password was stored unencrypted, so there is nothing to decrypt. If decryption
    // fails, the restore still succeeds with an empty password, and a later JoinRoomFromHomepage
    // then sends none.
    if (!stored.empty()) {
      auto plain = Util::DecryptCredential(stored);
      if (!plain) engine::Log::Warning("[Room] the saved room password could not be read; it is left empty");
      else s.password = *plain;
    }
    if (participants.is_object())
      for (const auto& [key, v] : participants.items()) {
        RoomPlayerInfo p;
        p.uid = JsonGet<uint32_t>(v.at("uid"));
        p.memberName = v.value("memberName", std::string());
        p.aid = v.value("aid", std::string());
        p.isReady = v.value("isReady", false);
        p.memberType = static_cast<RoomMemberType>(JsonValue(v, "memberType", 2));
        p.order = JsonValue(v, "order", 0);
        // Keyed by the uid inside the entry, not by the JSON key; if two entries carried the same
        // uid, the later one would win.
        dic[p.uid] = p;
      }
  } catch (const std::exception& e) {
    // Covers missing fields, wrong types and numbers that do not fit. An eid of
    // 9111111111111111111111 is past 64 bits, so the restore is refused and a current roomID of
    // 1234 stays.
    return std::string("room records: ") + e.what();
  }
  detailInfo = std::move(d);
  // Read from detailInfo because d has just been moved from. core holds its own event id, which
  // has to agree with the detail.
  core.eid = detailInfo.eid;
  basicRoomSettingInfo = std::move(s);
  participantInfoDic = std::move(dic);
  // core keeps a second list of the players, rebuilt here from the restored table; without the
  // clear, players of the previous room would stay in it. Readiness becomes 1 or 0.
  core.players.clear();
  for (const auto& [uid, p] : participantInfoDic)
    core.players.push_back({uid, static_cast<int64_t>(p.memberType), p.isReady ? 1 : 0});
  // These four come from the arguments, not from the records. Room number and creation time
  // together form the voice room's name: 1234 and 55 give "123455".
  isKeepRoom = keepRoom;
  roomID = static_cast<int32_t>(room);
  createRoomIDTime = createTime;
  houseownerID = owner;
  return "";
}

}  // namespace quorin
