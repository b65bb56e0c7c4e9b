// MatchRankMan: the rank store of the race being ridden. Each rank answer of the server rebuilds
// it: rows by rank (riders tied at one rank all kept, in answer order), placeholders for the
// ranks the server has not filled yet, the rider's own row, and after the close the rider's
// own placeholder when the rider has not finished.
//
//   auto* ranks = MatchRankMan::Instance();
//   ranks->ParseEventRankInfos(data["ranks"]);
//   label->SetText(ranks->GetRank());   // "3" or "--"
//
// The root owns one (`GameController.matchRankMan`). Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "shell/ManagerSlots.h"

namespace quorin {

// One rank row; rank -1 and secs -1 mark placeholders.
struct MatchRankInfo {
  int rank = 0;
  double secs = 0;
  std::string name;
  uint32_t id = 0;
  uint32_t device = 0;
  uint32_t NP = 0;
  float WKG = 0;
  float heartrate = 0;
  uint32_t limit = 0;  // power locks of that ride; non-zero rows are never the rider's own
  std::string ability;
  float weight = 0;
};

class MatchRankMan : public RootManager {
 public:
  static constexpr int kMaxRank = 1000;

  // Neighbours: the signed-in rider, known riders' names, the race state and the own
  // placeholder's values (defaults: the root's user record; race not closed).
  struct Hooks {
    std::function<uint32_t()> selfId;
    std::function<std::optional<std::string>(uint32_t id)> knownName;
    std::function<bool()> raceClosed, raceComplete;
    std::function<MatchRankInfo()> selfInfo;
    std::function<std::string(const std::string& key)> text;  // language texts
  };
  static inline Hooks hooks;

  // The rows by rank, tied riders in answer order.
  std::vector<MatchRankInfo> rows;
  std::optional<MatchRankInfo> selfRankInfo;
  int maxRank = 0;

  static MatchRankMan* Instance();
  // Rebuilds the store from the "ranks" array; a malformed row is skipped (logged).
  void ParseEventRankInfos(const nlohmann::json& data);
  // Rebuilds the store from the rank rows the session's last rank answer held.
  void AdoptRaceRanks();
  // Fills the rank gaps below maxRank with placeholders.
  void SetMatchRankInfoDic();
  MatchRankInfo GetSelfInfo() const;
  MatchRankInfo GetFakeInfo(int rank) const;
  // The rider's own rank in decimal, or "--".
  std::string GetRank() const;

 private:
  uint32_t SelfId() const;
};

}  // namespace quorin
