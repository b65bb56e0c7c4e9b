// The podium rows of the race modes in the nearby panel: the race's finishers (from the server,
// and provisional ones from the leaders while places are open) as the finisher holder keeps
// them, drawn by a detailed row (`MatchRankItem`) and a compact row (`ShortMatchRankItem`) with
// the place art, the name and the gap to the followed rider; a tap follows that rider.
//
//   MatchFinishers::Get().server = {{2001, "Ann", 10000, 1, ""}};
//   row->SetContent(MatchFinishers::Get().server[0]);
//   row->distanceText->text;     // "-02:10" (the followed rider is 2:10 behind)
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Task.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "net/proto/Positions.pb.h"

namespace quorin {

struct MatchCompleteData {
  uint32_t uid = 0;
  std::string username;
  double distance = 0;  // m ridden
  int rank = 1;
  std::string header;   // avatar id
  double score = 0;     // the server's score of a finisher (0 for a provisional place)
  std::optional<std::string> key = std::nullopt;  // the finisher's ride record key (none: not known)
};

// The finishers of the race being ridden (the events' finisher manager fills it).
struct MatchFinishers {
  static MatchFinishers& Get();
  std::vector<MatchCompleteData> server;  // from the server, by rank
  std::vector<MatchCompleteData> nearBy;  // provisional, by rank
  std::optional<float> courseLength;      // the race's distance (m) when known
  // The finishers' recorded distance/time curves (Competition); none: no curves.
  std::function<bool(uint32_t uid)> hasFitData;
  std::function<bool(uint32_t uid, float seconds)> isOverEnd;
  std::function<float(int seconds, float distance, uint32_t uid)> timeDifference, distanceDifference;
  // Loads the race's finishers (Match: the event's, Competition: the series leg's and their
  // curves); none: nothing to load. A failure or exception leaves the lists as they are.
  static inline std::function<engine::Task<bool>()> fetch;
  // Rebuilds the provisional places from the leaders instead of the rule below (the events'
  // finisher manager installs it).
  static inline std::function<void(const std::vector<proto::MsgUserPositionMessage>* leaders)>
      rebuildNearBy;
  // The seconds rider `uid` took to the finish as the race's published results give them (0:
  // not in them yet; none: the finisher records' own times alone).
  static inline std::function<double(uint32_t uid)> finishSeconds;

  void Reset();
  bool IsHaveAllDataById(uint32_t uid) const;
  // The rider's finisher record: the server's first, else the provisional one; none without one.
  const MatchCompleteData* GetAllDataById(uint32_t uid) const;
  bool IsDataEmpty() const { return server.empty(); }
  // Fills the podium places the server has not given yet with the leaders past the finish.
  void UpdateRankDataByNearPosition(const std::vector<proto::MsgUserPositionMessage>* leaders);
  // The smaller of a distance and the course length (the distance without one).
  static double GetAdjustedDistance(double distance, std::optional<float> course);
  // The seconds rider `uid` took to the finish: the published results' time, else the time of
  // the rider's finisher record; 0 while the rider has not finished.
  double FinishSeconds(uint32_t uid) const;
};

class MatchRankItemBase : public engine::Component {
 public:
  virtual void SetContent(const MatchCompleteData& msg) = 0;
  virtual void OnPointerClick() = 0;
};

class MatchRankItem : public MatchRankItemBase {
 public:
  std::optional<MatchCompleteData> nearbyMsg;
  bool selected = false;
  engine::ui::Image *bg = nullptr, *rankImage = nullptr, *deviceIcon = nullptr, *cameraImage = nullptr;
  engine::GameObject* ground = nullptr;  // the row's dark inside
  engine::ui::Text *normalNameText = nullptr, *distanceText = nullptr, *wkgText = nullptr;
  std::string rankImages[3] = {"Rank/1", "Rank/2", "Rank/3"};
  std::string rankBgs[3] = {"RankBg/1", "RankBg/2", "RankBg/3"};
  std::string selectRankBgs[3] = {"RankBgSelected/1", "RankBgSelected/2", "RankBgSelected/3"};
  std::string colors[2] = {"#FFFFFF", "#C0FF35"};
  std::string preNormalAvatar;
  int nameLimitLength = 70;
  float height = 20;

  void Awake() override;
  void Update() override;
  void SetContent(const MatchCompleteData& msg) override;
  void OnPointerClick() override;
  void SetHeight(bool sel);
  // The gap of a finisher to the followed rider in a race ("00:00" for the followed rider); once
  // both are over the line, the difference of their finish times.
  static std::string MatchGap(const MatchCompleteData& msg, bool detailed);
  // The gap against the finisher's recorded curve in a series race ("--" without a curve).
  static std::string CurveGap(const MatchCompleteData& msg, bool detailed);
  // Whether the finisher's recorded ride is ahead of the own rider now (over the finish line
  // already, or a metre or more further along); false without a curve.
  static bool CurveAhead(const MatchCompleteData& msg);
};

class ShortMatchRankItem : public MatchRankItemBase {
 public:
  std::optional<MatchCompleteData> msg;
  bool selected = false;
  engine::ui::Image *bg = nullptr, *rankImage = nullptr;
  engine::ui::Text* distanceText = nullptr;
  std::string colors[2] = {"#FFFFFF", "#C0FF35"};
  float height = 20;

  void Awake() override;
  void Update() override;
  void SetContent(const MatchCompleteData& m) override;
  void OnPointerClick() override;
};

}  // namespace quorin
