/*
 * Records the latest riding states of the riders up to the own finish and replays them against the
 * current server clock. PreStartPlay puts the bikes on their first stored state, StartPlay moves
 * the timestamps to the present, and repeated SendDue calls hand out what has fallen due. The own
 * queue is the time reference, so without enough own states the start calls do nothing.
 */
#include "events/raceday/MatchVideoManager.h"

#include <algorithm>

namespace quorin {

void MatchVideoManager::AddMsgRidingState(uint32_t uid, const proto::MsgRidingState& state) {
  if (!(hooks.recordingMode && hooks.recordingMode()) || matchFinish) return;
  // The state of the call that sees the finish is still kept; nothing after it.
  matchFinish = hooks.matchComplete && hooks.matchComplete();
  auto& q = matchVideoDic[uid];
  // Trimming before the push keeps at most five: the sixth state finds five, drops the oldest and
  // makes it five again.
  if (static_cast<int>(q.size()) > endSaveTime) q.pop_front();
  q.push_back(state);  // a copy: the caller reuses its state objects
}

void MatchVideoManager::RemovePlayer(uint32_t uid) {
  if (matchFinish || uid == selfId) return;
  matchVideoDic.erase(uid);
}

bool MatchVideoManager::GetHaveData(uint32_t uid) const {
  auto it = matchVideoDic.find(uid);
  return it != matchVideoDic.end() && static_cast<int>(it->second.size()) >= endSaveTime;
}

void MatchVideoManager::ResetAllPLayer() {
  if (!GetHaveSelfData()) return;
  if (hooks.place) hooks.place(selfId, matchVideoDic[selfId].front(), true);
  for (auto& [uid, q] : matchVideoDic)
    if (uid != selfId && static_cast<int>(q.size()) >= endSaveTime && hooks.place)
      hooks.place(uid, q.front(), true);
}

void MatchVideoManager::PreStartPlay() {
  if (!GetHaveSelfData()) return;
  isMatchVideo = true;
  ResetAllPLayer();
}

void MatchVideoManager::ResetAllMsg() {
  if (!GetHaveSelfData()) return;
  // Read before the loop, which rewrites this same state. With an own first state at 10000, a
  // peer's at 10500 and the clock at 50000, they become 50020 and 50520, so the gaps between
  // riders survive.
  basicTime = matchVideoDic[selfId].front().servertimeusec();
  nowTime = (hooks.serverNow ? hooks.serverNow() : 0) + addTime;
  for (auto& [uid, q] : matchVideoDic) {
    if (static_cast<int>(q.size()) < endSaveTime) continue;
    for (auto& s : q)
      s.set_servertimeusec(static_cast<uint64_t>(static_cast<int64_t>(s.servertimeusec()) + nowTime -
                                                 static_cast<int64_t>(basicTime)));
  }
}

void MatchVideoManager::StartPlay() {
  if (!GetHaveSelfData()) return;
  isMatchVideo = true;
  if (hooks.place) hooks.place(selfId, matchVideoDic[selfId].front(), false);
  SendedMsgDic.clear();
  ResetAllMsg();
}

void MatchVideoManager::SendDue() {
  const int64_t now = hooks.serverNow ? hooks.serverNow() : 0;
  for (auto& [uid, q] : matchVideoDic) {
    if (static_cast<int>(q.size()) < endSaveTime) continue;
    for (int i = 0; i < static_cast<int>(q.size()); ++i) {
      // Stopping at the first future state relies on the queue being in time order.
      if (static_cast<int64_t>(q[static_cast<size_t>(i)].servertimeusec()) > now) break;
      auto played = SendedMsgDic.find(uid);
      // The index of the last state played keeps later calls from sending it again.
      if (played != SendedMsgDic.end() && played->second >= i) continue;
      SendedMsgDic[uid] = i;
      if (hooks.send) hooks.send(uid, q[static_cast<size_t>(i)]);
    }
  }
}

double MatchVideoManager::GetRemainTime(float raceDistance, float speed) const {
  auto it = matchVideoDic.find(selfId);
  if (it == matchVideoDic.end() || it->second.empty()) return 0;
  const double left = std::max(0.0, static_cast<double>(raceDistance) - it->second.back().totaldistance());
  if (speed <= 0) return kMaxRemainSeconds;
  return std::min(kMaxRemainSeconds, left / speed);
}

}  // namespace quorin
