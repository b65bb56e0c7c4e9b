// The series store: the series list, the detail of every series opened (with its legs), the
// series and leg the rider works with, and the requests of the list, a detail and a rider's
// match profile. Pages and the leg entry read and write its fields.
//
//   auto* sm = SeriesManager::Instance();
//   sm->GetEntranceData([sm] { Show(sm->seriesEntranceInfoList); });
//   sm->Select(sm->seriesEntranceInfoList[0]);
//   sm->GetDetailData([sm] { ShowLegs(sm->CurrentDetail()); });
//
// The root owns one (`GameController.seriesManager`). Main thread only.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "net/api/records/RaceData.h"
#include "series/SeriesRecords.h"
#include "shell/ManagerSlots.h"

namespace quorin {

class SeriesManager : public RootManager {
 public:
  static constexpr int kSlot = 39;
  // The root's store, or a process-wide one without a root.
  static SeriesManager* Instance();
  static void InstallSlot();

  std::vector<SeriesEntranceInfo> seriesEntranceInfoList;
  std::map<int, SeriesDetailInfo> SeriesDetailInfoDic;
  // The current leg and series. The leg is shared: a new parse of its series builds new legs,
  // and the selected one stays alive until a page re-points it by `meid`.
  SeriesLegPtr selectedSeriesEventInfo;
  std::optional<SeriesEntranceInfo> selectedEntranceEventInfo;
  std::vector<api::TeamUserInfo> teamUserInfoList;
  bool has_integral = false, has_team_integral = false;

  // What the store calls outside itself (the series page host publishes the return to the list).
  struct Hooks {
    std::function<void()> seriesDown;  // a detail answered 422: the series is withdrawn
  };
  static inline Hooks hooks;

  // GET the series list; `done` after it was read (not on a failure).
  void GetEntranceData(std::function<void()> done = {});
  // Reads a list reply ("local"); "" or why it stopped.
  std::string ParseEntranceData(const nlohmann::json& data);
  // GET the selected series' detail; `done` after it was stored. `failed` gets the code.
  void GetDetailData(std::function<void()> done = {}, std::function<void(int64_t)> failed = {});
  // Reads a detail reply and stores it under its `mid` once every leg was read.
  std::string ParseDetailData(const nlohmann::json& data);
  // Reads route lines into a leg ({"lines", "start_distance", steering}).
  std::string ParseLine(api::SeriesEventInfo& leg, const nlohmann::json& data) { return ParseLegLines(data, leg); }
  // GET a rider's match profile; `done` gets the "userinfo" object.
  void GetMatchUserInfo(int64_t userId, std::function<bool(const nlohmann::json& userinfo)> done);

  // --- rank tables and enrolled lists ---
  std::optional<SeriesRankInfo> SelfSeriesRankInfo;
  std::vector<SeriesEnrollTeamInfo> seriesTeamInfoList;
  std::vector<SeriesEnrollMemberInfo> seriesEnrollMemberInfoList;
  int page = 1, teamPage = 1;
  int size = 0, count = 0;
  std::vector<SeriesRankInfo> seriesRankList;
  std::vector<SeriesTeamRank> addList, seriesTeamRanks;
  std::optional<SeriesTeamRank> myTeamRank;
  int enrollPage = 1, teamEnrollPage = 1;
  int64_t enrollTotal = 0, teamEnrollTotal = 0;
  std::optional<nlohmann::json> noTeamMe, teamMe;
  std::vector<SeriesEnrollMemberInfo> addEnrollMemberList;
  std::vector<SeriesEnrollTeamInfo> addEnrollTeamList;
  std::vector<EnrolledInfo4UI> teamDatas, memberDatas;

  // Reads one page of an individual rank table (`add` false starts anew); "" or why it stopped.
  std::string ParseSeriesRankInfo(const nlohmann::json& data, bool add);
  // Takes the team rank page the server layer just applied (its list of teams and own team);
  // "" or why a team could not be read.
  std::string AdoptSeriesTeamRank(bool add);
  // Takes the enrolled-list page (t 1 riders, t 2 teams) the server layer just applied; the
  // number of entries of the page.
  int AdoptSeriesEnrollList(int t, bool add);
  // The enrolled rider with this uid among the riders (t 1) or the team members (t 2).
  const SeriesEnrollMemberInfo* GetSeriesEnrollMemberInfoByUid(int uid, int t) const;
  // The member rows of one team, in order.
  std::vector<EnrolledInfo4UI> GetTeamMembers(int teamIndex) const;

  // The first leg of `detail` with this `meid`, or none.
  static SeriesLegPtr GetSeriesEventInfo(const SeriesDetailInfo& detail, int meid);
  // The selected series' detail, if it was read.
  const SeriesDetailInfo* CurrentDetail() const;
  // Selects a series; a leg (also copied into the root's ride selections for the ride).
  void Select(const SeriesEntranceInfo& series);
  void Select(SeriesLegPtr leg);
  // Re-points the selected leg into the current detail (after a new parse); false when the
  // detail has no leg of that id.
  bool RepointSelectedLeg();
};

}  // namespace quorin
