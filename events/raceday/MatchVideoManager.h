// MatchVideoManager: the finish replay of a race. Until the own finish it keeps, for every rider,
// the last five riding states that passed through the ride; afterwards it shifts them to the
// present server time and feeds them back one by one, in order, so every bike rides the last
// seconds before the line again while the highlight video films it.
//
//   video.AddMsgRidingState(uid, state);     // each own published and each received state
//   if (video.GetHaveSelfData()) { video.StartPlay(); /* each frame: */ video.SendDue(); }
//
// Main thread only; one per ride driver.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>

#include "net/proto/RidingState.pb.h"

namespace quorin {

class MatchVideoManager {
 public:
  static constexpr int endSaveTime = 4;   // states a rider needs for the replay
  static constexpr int64_t addTime = 20;  // ms from a playback's start to the own first state
  // The longest wait for the own rider to reach the line after the last state (a stopped
  // bike would otherwise be waited for without end).
  static constexpr double kMaxRemainSeconds = 10;

  // Neighbours: the ride mode and own finish, the clock, and how a state is played back or a bike
  // placed (the ride driver installs them).
  struct Hooks {
    std::function<bool()> recordingMode;  // mode Match or DateRidingMatch
    std::function<bool()> matchComplete;
    std::function<int64_t()> serverNow;   // ms
    std::function<void(uint32_t uid, const proto::MsgRidingState& first, bool clearBuffers)> place;
    std::function<void(uint32_t uid, const proto::MsgRidingState& state)> send;
  } hooks;

  uint32_t selfId = 0;
  std::map<uint32_t, std::deque<proto::MsgRidingState>> matchVideoDic;
  std::map<uint32_t, int> SendedMsgDic;
  bool isMatchVideo = false;
  bool matchFinish = false;
  uint64_t basicTime = 0;
  int64_t nowTime = 0;

  void AddMsgRidingState(uint32_t uid, const proto::MsgRidingState& state);
  void RemovePlayer(uint32_t uid);
  bool GetHaveSelfData() const { return GetHaveData(selfId); }
  bool GetHaveData(uint32_t uid) const;
  void PreStartPlay();
  void StartPlay();
  // One step of the playback loop: plays every stored state that has fallen due, in order.
  void SendDue();
  // Seconds the own rider still needed to the line from the last own state at `speed` m/s,
  // bounded for a bike standing still; 0 without own states.
  double GetRemainTime(float raceDistance, float speed) const;
  void ResetAllMsg();
  void ResetAllPLayer();
};

}  // namespace quorin
