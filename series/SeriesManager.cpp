/*
 * Holds the series data that pages and the leg entry share, and fills it in two ways. The list,
 * detail and rank table replies are parsed here, while team ranks and enrolled lists are adopted
 * from EventApi::raceData, which must already hold the new page. A detail request needs a selected
 * series, and its reply is stored by `mid`, where CurrentDetail looks it up. Selecting a series or
 * leg also updates the root's ride selections. Request callbacks fetch Instance() again instead of
 * keeping a pointer to the store.
 */
#include "series/SeriesManager.h"

#include "engine/Log.h"
#include "net/api/ApiCall.h"
#include "net/api/EventApi.h"
#include "shell/GameController.h"

namespace quorin {

// The root is asked on each call, so a pointer obtained before the root had its manager refers to
// the fallback, whose contents are not carried over.
SeriesManager* SeriesManager::Instance() {
  if (auto* gc = GameController::manager)
    if (auto* m = gc->Get<SeriesManager>()) return m;
  static SeriesManager fallback;
  return &fallback;
}

void SeriesManager::InstallSlot() {
  ManagerSlots::Install(kSlot, "seriesManager", [] { return std::make_unique<SeriesManager>(); });
}

// `done` runs after the list was parsed into the store. A failed request is only logged, so a
// caller that waits for `done` hears nothing.
void SeriesManager::GetEntranceData(std::function<void()> done) {
  api::ApiCall::Get(
      "/api/v2/match/homepage/getSeriesMatchList",
      [done](const nlohmann::json& data) -> std::string {
        engine::Log::Info("GetEntranceData=", data.dump());
        if (std::string err = Instance()->ParseEntranceData(data); !err.empty()) return err;
        if (done) done();
        return "";
      },
      [](int64_t code) { engine::Log::Warning("code : ", code); });
}

std::string SeriesManager::ParseEntranceData(const nlohmann::json& data) {
  return ParseSeriesEntranceList(data, seriesEntranceInfoList);
}

// Without a selected series no request is sent and `failed` gets -1. Otherwise the overlay goes up
// before the request, and both callbacks take it down first.
void SeriesManager::GetDetailData(std::function<void()> done, std::function<void(int64_t)> failed) {
  if (!selectedEntranceEventInfo) {
    engine::Log::Warning("[Series] the detail needs a selected series");
    if (failed) failed(-1);
    return;
  }
  api::ApiCall::ShowOverlay();
  api::ApiCall::Get(
      "/api/v2/match/series/" + std::to_string(selectedEntranceEventInfo->mid),
      [done](const nlohmann::json& data) -> std::string {
        api::ApiCall::HideOverlay();
        engine::Log::Info("GetDetailData======data : ", data.dump());
        if (std::string err = Instance()->ParseDetailData(data); !err.empty()) return err;
        if (done) done();
        return "";
      },
      [failed](int64_t code) {
        api::ApiCall::HideOverlay();
        engine::Log::Warning("GetData======code : ", code);
        // The store is updated and the series page told before the caller's own `failed` runs.
        if (code == 422) {
          Instance()->has_integral = false;
          if (hooks.seriesDown) hooks.seriesDown();
        }
        if (failed) failed(code);
      });
}

// Parsing goes into a local record, so a bad reply leaves the stored detail as it was. A good one
// replaces the earlier detail of the same `mid`; a leg selected from that one stays alive but is
// no longer in the dictionary until RepointSelectedLeg finds its successor.
std::string SeriesManager::ParseDetailData(const nlohmann::json& data) {
  SeriesDetailInfo d;
  if (std::string err = ParseSeriesDetail(data, d); !err.empty()) return err;
  const int mid = d.mid;
  SeriesDetailInfoDic[mid] = std::move(d);
  return "";
}

void SeriesManager::GetMatchUserInfo(int64_t userId, std::function<bool(const nlohmann::json&)> done) {
  engine::Log::Info("--GetUserInfo--", userId);
  api::ApiCall::Get(
      "/api/v1/blue/userMatchInfo?&userid=" + std::to_string(userId),
      [done](const nlohmann::json& data) -> std::string {
        if (!data.is_object() || !data.contains("userinfo") || !data["userinfo"].is_object())
          return "userinfo: missing";
        if (done) done(data["userinfo"]);
        return "";
      },
      [](int64_t code) { engine::Log::Warning("code : ", code); });
}

SeriesLegPtr SeriesManager::GetSeriesEventInfo(const SeriesDetailInfo& detail, int meid) {
  for (const auto& leg : detail.seriesEventInfoList)
    if (leg && leg->meid == meid) return leg;
  return nullptr;
}

// Null means either that no series is selected or that its detail has not been stored yet.
const SeriesDetailInfo* SeriesManager::CurrentDetail() const {
  if (!selectedEntranceEventInfo) return nullptr;
  auto it = SeriesDetailInfoDic.find(selectedEntranceEventInfo->mid);
  return it == SeriesDetailInfoDic.end() ? nullptr : &it->second;
}

// The selection is a copy, so refilling the series list does not disturb it. The selected leg is
// not changed here.
void SeriesManager::Select(const SeriesEntranceInfo& series) {
  selectedEntranceEventInfo = series;
  if (auto* gc = GameController::manager) gc->rideSelections.entranceEvent = EntranceEventInfo{series.mid};
}

// A null leg clears the selection: the event id becomes 0 and the root's ride leg is reset. The
// event id is set before the root is looked up, so it follows the selection even without a root.
void SeriesManager::Select(SeriesLegPtr leg) {
  selectedSeriesEventInfo = std::move(leg);
  // The leg's result and ranks are the ones of the event behind it.
  EventApi::raceData.selectedSeriesLegEid = selectedSeriesEventInfo ? selectedSeriesEventInfo->eid : 0;
  auto* gc = GameController::manager;
  if (!gc) return;
  if (!selectedSeriesEventInfo) {
    gc->rideSelections.seriesEvent.reset();
    return;
  }
  // Two types share the name SeriesEventInfo: the api one is the full leg record, the other the
  // smaller copy kept for the ride. A later change to the leg does not reach that copy until the
  // leg is selected again.
  const api::SeriesEventInfo& l = *selectedSeriesEventInfo;
  SeriesEventInfo ride;
  ride.name = l.name;
  ride.meid = l.meid;
  ride.eid = static_cast<int>(l.eid);
  ride.isfitLine = l.isfitLine;
  ride.isSteeringFeel = l.isSteeringFeel;
  ride.steeringFeel = l.steeringFeelLines;
  gc->rideSelections.seriesEvent = ride;
}

bool SeriesManager::RepointSelectedLeg() {
  const SeriesDetailInfo* d = CurrentDetail();
  if (!d || !selectedSeriesEventInfo) return false;
  SeriesLegPtr fresh = GetSeriesEventInfo(*d, selectedSeriesEventInfo->meid);
  if (!fresh) return false;
  Select(fresh);
  return true;
}

// With `add` false the table is emptied and the expected page set to 1 before the reply is
// checked, so a bad reply leaves an empty table.
std::string SeriesManager::ParseSeriesRankInfo(const nlohmann::json& data, bool add) {
  if (!add) {
    seriesRankList.clear();
    page = 1;
  }
  if (!data.is_object()) return "ranks: not an object";
  auto p = data.find("page");
  if (p == data.end() || !p->is_number_integer()) return "ranks: page: missing or not an integer";
  if (p->get<int64_t>() != page) return "";  // a late or repeated page adds nothing
  for (const char* k : {"size", "count"})
    if (!data.contains(k) || !data[k].is_number_integer()) return std::string("ranks: ") + k + ": missing or not an integer";
  if (!data.contains("has_integral") || !data["has_integral"].is_boolean()) return "ranks: has_integral: missing or not a flag";
  size = data["size"].get<int>();
  count = data["count"].get<int>();
  has_integral = data["has_integral"].get<bool>();
  auto ranks = data.find("ranks");
  if (ranks == data.end() || !ranks->is_array()) return "ranks: ranks: missing or not an array";
  for (const auto& row : *ranks) {
    SeriesRankInfo r;
    if (std::string err = ParseSeriesRankRow(row, r); !err.empty()) return err;
    seriesRankList.push_back(std::move(r));
  }
  // With 45 riders and a size of 20 the last page is 45 / 20 + 1 = 3; `page` can rise to 4 and
  // then stays there. A size of 0 gives one page and avoids the division.
  const int last = size > 0 ? count / size + 1 : 1;
  if (page <= last) ++page;
  auto my = data.find("my");
  if (my == data.end() || !my->is_object()) return "ranks: my: missing or not an object";
  SeriesRankInfo self;
  // The rider's own row starts with the id and nickname of the signed-in user, then the "my"
  // object is read into it. It replaces the stored row only once that succeeds.
  if (auto* gc = GameController::manager) {
    self.uid = static_cast<int32_t>(gc->userInfo.id);
    self.username = gc->userInfo.nickname;
  }
  if (std::string err = ParseSeriesRankMy(*my, self); !err.empty()) return err;
  SelfSeriesRankInfo = std::move(self);
  return "";
}

std::string SeriesManager::AdoptSeriesTeamRank(bool add) {
  const api::TeamRankList& list = EventApi::raceData.seriesTeamRank;
  addList.clear();
  if (!add) {
    seriesTeamRanks.clear();
    // A fresh table starts with an empty own team rather than none. When a further page brings no
    // own team, the earlier one is kept.
    myTeamRank = SeriesTeamRank{};
  }
  has_team_integral = list.hasIntegral;
  teamPage = list.page;
  if (list.own) {
    SeriesTeamRank own;
    own.team_name = list.own->teamName;
    own.integral = static_cast<int32_t>(list.own->integral);
    own.rank = static_cast<int32_t>(list.own->rank);
    // A score counts only with a rank of 1 or more: rank 0 with a score of 310 is stored as score
    // 0.
    own.score = own.rank >= 1 ? list.own->score : 0;
    myTeamRank = own;
  }
  for (const api::TeamRankRow& row : list.added) {
    SeriesTeamRank t;
    t.team_name = row.teamName;
    t.integral = static_cast<int32_t>(row.integral);
    t.rank = static_cast<int32_t>(row.rank);
    t.score = row.score;
    // A team whose player list is not an array is kept without players. An unreadable player stops
    // the whole call: earlier teams stay in both lists, this one is not added.
    if (row.playerRank.is_array())
      for (const auto& p : row.playerRank) {
        SeriesTeamRankItemData d;
        if (std::string err = ParseSeriesTeamRankItem(p, d); !err.empty()) return err;
        t.player_rank.push_back(std::move(d));
      }
    // The copy has to come before the move, which leaves `t` without its contents.
    addList.push_back(t);
    seriesTeamRanks.push_back(std::move(t));
  }
  return "";
}

int SeriesManager::AdoptSeriesEnrollList(int t, bool add) {
  // The lists of newly added rows are emptied before `t` is checked, so an unknown `t` leaves no
  // rows from an earlier page behind.
  addEnrollMemberList.clear();
  addEnrollTeamList.clear();
  if (t != 1 && t != 2) return 0;
  const api::EnrollList& list = t == 2 ? EventApi::raceData.teamEnrollList : EventApi::raceData.enrollList;
  if (!add) {
    if (t == 2) {
      teamMe.reset();
      seriesTeamInfoList.clear();
    } else {
      noTeamMe.reset();
      seriesEnrollMemberInfoList.clear();
    }
  }
  std::optional<nlohmann::json> me;
  if (list.me.is_object()) me = list.me;
  if (t == 2) {
    // The rider's own entry is replaced only when the page carries one, so further pages without
    // it keep the entry already known.
    if (me) teamMe = me;
    teamEnrollTotal = list.total;
    teamEnrollPage = list.page;
  } else {
    if (me) noTeamMe = me;
    enrollTotal = list.total;
    enrollPage = list.page;
  }
  for (const auto& row : list.added) {
    if (t == 1) {
      SeriesEnrollMemberInfo m;
      if (std::string err = ParseOneMember(row, m); !err.empty()) {
        engine::Log::Warning("GetSeriesEnrollList==22=", err);
        break;
      }
      seriesEnrollMemberInfoList.push_back(m);
      addEnrollMemberList.push_back(std::move(m));
    } else {
      SeriesEnrollTeamInfo team;
      if (std::string err = ParseSeriesEnrollTeam(row, team); !err.empty()) {
        engine::Log::Warning("GetSeriesEnrollList==22=", err);
        break;
      }
      seriesTeamInfoList.push_back(team);
      addEnrollTeamList.push_back(std::move(team));
    }
  }
  // Counts the rows the page delivered, not the rows read: the loop stops at the first unreadable
  // row, so a page of 20 whose sixth row fails adds 5 and still returns 20.
  return static_cast<int>(list.added.size());
}

// The pointer leads into the stored lists and is valid only until they are next filled or cleared.
// An unknown uid or another `t` gives null.
const SeriesEnrollMemberInfo* SeriesManager::GetSeriesEnrollMemberInfoByUid(int uid, int t) const {
  if (t == 1) {
    for (const auto& m : seriesEnrollMemberInfoList)
      if (m.uid == uid) return &m;
  } else if (t == 2) {
    for (const auto& team : seriesTeamInfoList)
      for (const auto& m : team.members)
        if (m.uid == uid) return &m;
  }
  return nullptr;
}

std::vector<EnrolledInfo4UI> SeriesManager::GetTeamMembers(int teamIndex) const {
  std::vector<EnrolledInfo4UI> out;
  for (const auto& m : memberDatas)
    if (m.teamIndex == teamIndex) out.push_back(m);
  return out;
}

}  // namespace quorin
