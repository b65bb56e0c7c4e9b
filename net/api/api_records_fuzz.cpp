// Fuzzes the readers of API replies: every record parser of the endpoint families takes the
// same JSON value and must return an error instead of throwing or crashing, and leave what it
// refused unchanged.
#include <cstddef>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "net/api/records/BootConfig.h"
#include "net/api/records/RaceData.h"
#include "net/api/records/RoomRecords.h"

using namespace quorin::api;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (quorin::engine::Log::SetEcho(false), true);
  (void)quiet;
  std::string text(reinterpret_cast<const char*>(data), size);
  auto j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded()) j = text;  // the texts themselves (trainer models) are outside input too

  BootConfig cfg;
  cfg.shopStatsUrl = "kept";
  if (!ParseBootConfigRecord(j, cfg).empty() && cfg.shopStatsUrl != "kept") __builtin_trap();
  std::vector<TrainerModel> models;
  (void)ParseTrainerModels(j.is_string() ? j.get<std::string>() : text, models);
  std::map<int64_t, AddressableMapInfo> maps;
  (void)ParseMapInfo(j, maps);
  std::vector<LocalEquip> equip;
  (void)ParseLocalEquip("bike", j, equip);

  EventInfo e;
  (void)ParseEventInfo(j, e);
  NumberCards cards;
  (void)ParseNumberCards(j, cards);
  SeriesEventInfo leg;
  (void)ParseSeriesLine(j, leg);
  std::vector<TeamUserInfo> team;
  (void)ParseTeamUserInfos(j, team);
  std::string err;
  TeamRankList ranks;
  ranks.rows.resize(2);
  if (ApplyTeamRankPage(1, j, "my_team", ranks, err) < 0 && ranks.rows.size() != 2) __builtin_trap();
  EnrollList enroll;
  (void)ApplyEnrollPage(0, j, enroll, err);
  ObserverData ob;
  (void)ParseObserverData(j, ob);
  RankFinishTip tip;
  (void)ParseRankFinishTip(j, tip);
  std::vector<EventRankRow> rows;
  (void)ParseEventRanks(j, rows);

  DateRidingRoom room;
  room.roomID = "1234";
  if (!ParseJoinRoom(j, room).empty() && room.roomID != "1234") __builtin_trap();
  (void)ParseRoomState(j, room);
  (void)ParseMatchList(j, true, room);
  (void)ParseMemberInfo(j, room.members);
  OnlineRoom online;
  (void)ParseRoomState(j, online);
  RoomDetailInfo detail;
  (void)ParseRoomDetail(j, detail);
  return 0;
}
