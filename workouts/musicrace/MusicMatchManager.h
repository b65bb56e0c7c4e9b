// MusicMatchManager: what a music race ("pedal PK") needs between its pages: the race
// configuration (grid distance, matchmaking interval, class, daily opening window), the
// matchmaking state machine, the matched riders and their teams, the start time and the
// result. The real-time handlers feed it the pairing (1005) and the race start (1007); the
// matchmaking window sends the request (1004) and the confirmation (1006).
//
//   auto* m = MusicMatchManager::Instance();
//   m->InitData();                                 // the race index page is shown
//   m->OnRecMusicMatchInfo(pairing);               // a 1005 body
//   bool blue = m->IsBlueTeam(uid);
//
// The root owns one (`GameController.musicMatchManager`, slot 51). Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "shell/ManagerSlots.h"
#include "shell/MessageHub.h"

namespace quorin {

enum class MusicMatchType { singleModel = 1, doubleModel = 2 };

enum class MusicMatchState { CanStart = 0, StartMatch = 1, GetMatchState = 2, ConfirmMatch = 3, FinishMatch = 4 };

// The state's own name, as the log lines write it.
const char* MusicMatchStateName(MusicMatchState s);

struct MusicMatchInfo {
  int mrid = 0;
  int meid = 0;
  int64_t matchTime = 0;  // "match_at", stored unchanged
  int64_t startTime = 0;  // seconds since 1970, server clock
  std::vector<uint32_t> infos;
  std::vector<bool> status;
  std::vector<bool> isBlueTeam{true, true, false, false};
};

struct MusicMatchResultInfo {
  int rank = 0;
  int uid = 0;
  int group = 0;  // 0 blue, other red
  std::string userName;
  int sex = 0;
  std::string avatar;
  int score = 0;
  int combo = 0;
  float cal = 0;  // kcal
};

// Hub messages of the race (each carries only its sender).
struct MusicMatchRecMatchInfoMsg : HubMessage {};
struct MusicMatchRecGameInfoMsg : HubMessage {};
struct MusicMatchTimeoutMsg : HubMessage {};

// The outcome of a race for a rider of one side.
enum class MusicMatchVerdict { Victory, Lose, Draw };
MusicMatchVerdict MusicMatchVerdictFor(bool blueSide, int result);
// The language image key of a verdict: "img_victory", "img_lose" or "img_draw".
const char* MusicMatchVerdictSprite(MusicMatchVerdict v);

class MusicMatchManager : public RootManager {
 public:
  static constexpr int kSlot = 51;
  // Installs the root's slot.
  static void Install();
  // The root's instance (or the one a test set); nullptr before the root built it.
  static MusicMatchManager* Instance();
  static void SetInstance(MusicMatchManager* m);

  int startDistance = 300;
  int matchTime = 12;
  int musicMatchType = 1;
  int64_t courseTime = 45;
  bool isMatchFailExitGame = false;
  bool isClickCancelMatchBtn = false;
  int mwid = 30;
  std::vector<int64_t> allowedTimeList;
  int lid = 2;
  uint32_t mapId = 6;
  int gameResult = -1;
  MusicMatchInfo musicMatchInfo;
  std::vector<MusicMatchResultInfo> redTeamResult, blueTeamResult;
  MusicMatchState curMusicMatchState = MusicMatchState::CanStart;
  int totalScore = 0;

  // Links (defaults: the session's server clock, its room and the root's hub).
  std::function<int64_t()> serverTime;                      // ms
  std::function<void(int32_t room, int32_t map)> setRoom;   // the ride's current room
  std::function<void(const HubMessage& m, int kind)> publish;  // kind 0 pairing, 1 start, 2 time-out

  // State CanStart, totalScore 0, a fresh musicMatchInfo.
  void InitData();
  bool IsFinishMatch() const { return curMusicMatchState == MusicMatchState::FinishMatch; }
  // Strictly after the start (end) millisecond of server time, once the race is set.
  bool IsMusicMatchStart() const;
  bool IsMusicMatchEnd() const;
  // The team of the first position of `uid` in the pairing; false (red) when not in it or
  // beyond the team list.
  bool IsBlueTeam(uint32_t uid) const;
  MusicMatchState CurMusicMatchState() const { return curMusicMatchState; }
  void CurMusicMatchState(MusicMatchState s) { curMusicMatchState = s; }
  // Whether the race type and the rider count agree (1 with 2 riders, 2 with 4).
  bool CountFitsType() const;

  // Reads a pairing / race start into a new musicMatchInfo; false (and the log) when a key is
  // missing or of the wrong kind (the info then holds what was read).
  bool ParseMusicMatchInfo(const nlohmann::json& date, const std::function<void()>& finish = {});
  bool ParseGameInfo(const nlohmann::json& date, const std::function<void()>& finish = {});
  // Reads a race result; false when it is not one (the lists keep what they held).
  bool ParseMusicMatchResult(const nlohmann::json& data);

  // The real-time handlers: a pairing (1005) and a race start (1007), each only in its state.
  void OnRecMusicMatchInfo(const nlohmann::json& body);
  void OnRecMusicMatchGameInfo(const nlohmann::json& body);

  // The configuration of the boot record ("matching_mode_conf") and of the quick-play entry
  // of type 5 ("detail"."mid", "detail"."allowed_time").
  void SetConfig(int64_t startDistanceValue, int64_t delayInterval);
  void SetQuickPlay(int64_t mid, const std::vector<int64_t>& allowedTimes);

  // The 1004 and 1006 bodies.
  std::string StartMatchBody(int sex) const;
  std::string CanStartGameBody() const;

 private:
  void Publish(int kind);
  static inline MusicMatchManager* testInstance = nullptr;
};

}  // namespace quorin
