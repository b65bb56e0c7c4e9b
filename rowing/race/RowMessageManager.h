// The standings of a rower-room race: the latest position message (264) of each participant of
// the race, the order by distance rowed with the live rank, the order by lane, the rower a
// watcher's camera follows, and the watcher's end checks (everybody finished, everybody gone).
// Also the room's watcher list (280) and the body reader of both real-time bodies it reads.
//
//   RowMessageManager standings;          // one per race scene
//   standings.UpdateData();                // once a second, from the ride driver's latest 264
//   standings.UpdateRank();
//   int place = standings.LiveRank(uid);   // the server's rank, or the place by distance
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Task.h"
#include "net/proto/Positions.pb.h"

namespace quorin {

class BikeManager;
class MBike;

// The watcher list of real-time message 280.
struct UnlimitSceneWatchInfo {
  int count = 0;
  std::vector<uint32_t> top3;
  // "" or why the body cannot be read (then `out` is untouched).
  static std::string Read(const nlohmann::json& j, UnlimitSceneWatchInfo& out);
};

class RowMessageManager {
 public:
  using Position = proto::MsgUserPositionMessage;

  // What the standings read and do outside (defaults: the ride driver, the rower room, the
  // root's dialogs and hub, the session's exit).
  struct Hooks {
    std::function<BikeManager*()> driver;
    std::function<bool(uint32_t uid)> isParticipant;
    std::function<std::vector<uint32_t>()> participants;
    std::function<bool()> isSelfParticipant;
    std::function<uint32_t()> selfId;
    std::function<std::optional<float>()> raceDistance;  // none: no race detail
    std::function<bool()> raceStarted;
    std::function<bool()> inRaceScene;
    // A one-button dialog ("QUIT"): queued behind one showing when `queue`.
    std::function<void(const std::string& text, bool queue, std::function<void()> quit)> dialog;
    std::function<void()> publishEnded;  // ChangeRowRoomTextStatus
    std::function<void()> dropRideAndExit;
  };
  Hooks hooks;

  bool findSelfSymbol = false;
  uint32_t selfSymbol = 0;
  std::map<uint32_t, Position> rowRoomDataDic;
  std::vector<Position> mbikeByDistanceList;  // farthest first; position.x carries the live rank
  std::vector<Position> msgByRoadList;        // lowest lane first; position.x carries the live rank
  int count = 300;
  float focusTimer = 0;
  std::optional<UnlimitSceneWatchInfo> watchInfo;

  // The standings of the running race scene, or nullptr.
  static RowMessageManager* current;

  // Takes the received positions (the ride driver's latest 264) in.
  void UpdateData();
  // Takes one received list in: messages of the own race from participants replace the stored.
  void Take(const proto::MsgUserPositionsMessage& received);
  // Rebuilds both orders and the live ranks.
  void UpdateRank();
  // The rank shown for `uid`: the server's when it sent one, else the place by distance at the
  // last UpdateRank; 0 when not stored.
  int LiveRank(uint32_t uid) const;
  // Learns the own race symbol once (the lane panel shows the own message).
  void LearnSelfSymbol(uint32_t symbol);

  // Metres rowed by `bikeID`: the own boat's distance, else the stored message's, else 0.
  float GetFocusTotalDistance(uint32_t bikeID) const;
  // The leading rower still below the race distance with a boat in the scene, or none.
  std::optional<Position> GetInfoByFirst() const;
  // Points the camera at the own boat (participant) or the leader still racing (watcher).
  void SwitchView();
  // Every 0.5 s after the start: switches the view when the followed rower has been out of
  // sight for more than 300 s.
  void CheckFocusExist();
  // Starts the end watch once the race has started.
  void Check();
  // One step of the end watch; false once it ends.
  bool EndWatchStep();

  bool CheckAllComplete() const;
  // A participant is among the positions received since the previous check.
  bool GetParticipantInNearBy();
  // The followed rower (a participant) is among the positions received since the previous check.
  bool GetFoucusInNearBy();

  // The rank panel's order: messages with a rank by rank, then the rest farthest first, ties by uid.
  static void SortForRankPanel(std::vector<Position>& list);

 private:
  BikeManager* Driver() const;
  // The race distance (m), -1 without a race detail.
  float RaceDistance() const;
  // The positions received since the previous call of `mark`'s check (empty when none arrived).
  const proto::MsgUserPositionsMessage* Fresh(uint32_t& mark) const;
  void QuitRide();

  std::map<uint32_t, int> liveRanks_;  // beside the stored messages, never written into them
  uint32_t focusMark_ = 0, watchMark_ = 0;
  bool endWatchStarted_ = false;
};

}  // namespace quorin
