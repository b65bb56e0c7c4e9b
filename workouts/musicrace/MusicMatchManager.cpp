/*
 * Keeps the state of one music race and turns the server's JSON bodies into it. A match advances
 * through curMusicMatchState: a pairing is accepted only in StartMatch and a race start only in
 * ConfirmMatch, and the steps between are set from outside through the state setter. An accepted
 * body is parsed into musicMatchInfo, split into teams and then announced through Publish. The
 * time checks compare the start time with the server clock and hold only once the state is
 * FinishMatch.
 */
#include "workouts/musicrace/MusicMatchManager.h"

#include <algorithm>

#include "engine/Log.h"
#include "net/session/NetworkController.h"
#include "shell/GameController.h"

namespace quorin {
namespace {

using json = nlohmann::json;

// Leaves `out` untouched on failure, so callers keep their defaults. Only JSON integers pass: 12
// is read, while 12.0 and "12" are refused.
bool Int(const json& j, const char* key, int64_t& out) {
  if (!j.is_object() || !j.contains(key) || !j[key].is_number_integer()) return false;
  out = j[key].get<int64_t>();
  return true;
}

// The pairing keys shared by 1005 and 1007 ("mrid", "match_at", "info", "status", "type").
bool ReadPairing(const json& d, MusicMatchInfo& info, int& type) {
  int64_t mrid = 0, at = 0, t = 0;
  if (!Int(d, "mrid", mrid) || !Int(d, "match_at", at) || !Int(d, "type", t)) return false;
  if (!d.contains("info") || !d["info"].is_array() || !d.contains("status") || !d["status"].is_array())
    return false;
  info.mrid = static_cast<int>(mrid);
  info.matchTime = at;
  for (const auto& e : d["info"]) {
    // A bad entry stops the read with the earlier ones already in `info`, so a caller that must
    // not keep half a pairing has to pass a temporary.
    if (!e.is_number_integer()) return false;
    info.infos.push_back(static_cast<uint32_t>(e.get<int64_t>()));
  }
  for (const auto& e : d["status"]) {
    if (e.is_boolean())
      info.status.push_back(e.get<bool>());
    else if (e.is_number())
      info.status.push_back(e.get<double>() != 0);
    else
      return false;
  }
  // Written last, so the caller's type changes only when the whole pairing was readable.
  type = static_cast<int>(t);
  return true;
}

// Teams follow from list position alone: of four riders the first two are blue, of two riders the
// first is blue. A count that does not fit the type gets the four-rider split.
void SplitTeams(MusicMatchInfo& info, int type) {
  if (type == 2 && info.infos.size() == 4)
    info.isBlueTeam = {true, true, false, false};
  else if (type == 1 && info.infos.size() == 2)
    info.isBlueTeam = {true, false};
  else
    info.isBlueTeam = {true, true, false, false};
}

}  // namespace

const char* MusicMatchStateName(MusicMatchState s) {
  switch (s) {
    case MusicMatchState::CanStart: return "CanStart";
    case MusicMatchState::StartMatch: return "StartMatch";
    case MusicMatchState::GetMatchState: return "GetMatchState";
    case MusicMatchState::ConfirmMatch: return "ConfirmMatch";
    case MusicMatchState::FinishMatch: return "FinishMatch";
  }
  return "?";
}

// Result 0 means blue won and 1 means red won; any other value is a draw, including the initial
// gameResult of -1. For a red rider, result 1 gives Victory and 0 gives Lose.
MusicMatchVerdict MusicMatchVerdictFor(bool blueSide, int result) {
  if (result != 0 && result != 1) return MusicMatchVerdict::Draw;
  const bool won = blueSide ? result == 0 : result == 1;
  return won ? MusicMatchVerdict::Victory : MusicMatchVerdict::Lose;
}

const char* MusicMatchVerdictSprite(MusicMatchVerdict v) {
  switch (v) {
    case MusicMatchVerdict::Victory: return "img_victory";
    case MusicMatchVerdict::Lose: return "img_lose";
    case MusicMatchVerdict::Draw: return "img_draw";
  }
  return "img_draw";
}

void MusicMatchManager::Install() {
  ManagerSlots::Install(kSlot, "musicMatchManager", [] { return std::make_unique<MusicMatchManager>(); });
}

// A test instance wins over the root's.
MusicMatchManager* MusicMatchManager::Instance() {
  if (testInstance) return testInstance;
  return GameController::manager ? GameController::manager->Get<MusicMatchManager>() : nullptr;
}

// Keeps the bare pointer without owning it, so the caller must keep the object alive until it is
// replaced; nullptr hands back to the root's instance.
void MusicMatchManager::SetInstance(MusicMatchManager* m) { testInstance = m; }

// Configuration, race type, last result and isMatchFailExitGame survive this reset.
void MusicMatchManager::InitData() {
  curMusicMatchState = MusicMatchState::CanStart;
  totalScore = 0;
  musicMatchInfo = MusicMatchInfo{};
}

namespace {
int64_t ServerNow(const std::function<int64_t()>& clock) {
  if (clock) return clock();
  // Without a session the time is 0, so a race with a start time of 0 or later counts as neither
  // started nor ended.
  return NetworkController::manager ? NetworkController::manager->GetServerTime() : 0;
}
}  // namespace

bool MusicMatchManager::IsMusicMatchStart() const {
  // startTime is in seconds and the clock in milliseconds, hence the factor of 1000.
  return IsFinishMatch() && musicMatchInfo.startTime * 1000 < ServerNow(serverTime);
}

bool MusicMatchManager::IsMusicMatchEnd() const {
  // With a start of 1000 s and a course of 45 s the race has ended from 1045001 ms on; at exactly
  // 1045000 it has not.
  return IsFinishMatch() && (courseTime + musicMatchInfo.startTime) * 1000 < ServerNow(serverTime);
}

bool MusicMatchManager::IsBlueTeam(uint32_t uid) const {
  const auto& ids = musicMatchInfo.infos;
  auto it = std::find(ids.begin(), ids.end(), uid);
  if (it == ids.end()) return false;
  // The rider's index in `infos` is also the index into the team list: in {11, 22, 33, 44} rider
  // 33 is at 2, which is red.
  const size_t at = static_cast<size_t>(it - ids.begin());
  return at < musicMatchInfo.isBlueTeam.size() && musicMatchInfo.isBlueTeam[at];
}

bool MusicMatchManager::CountFitsType() const {
  const size_t n = musicMatchInfo.infos.size();
  return (musicMatchType == 1 && n == 2) || (musicMatchType == 2 && n == 4);
}

bool MusicMatchManager::ParseMusicMatchInfo(const json& date, const std::function<void()>& finish) {
  // The old pairing is dropped before reading, so a failed read does not leave the previous riders
  // in place.
  musicMatchInfo = MusicMatchInfo{};
  int type = musicMatchType;
  if (!ReadPairing(date, musicMatchInfo, type)) {
    engine::Log::Warning("[MusicMatch] pairing unreadable: ", date.dump());
    return false;
  }
  musicMatchType = type;
  SplitTeams(musicMatchInfo, type);
  if (finish) finish();
  return true;
}

bool MusicMatchManager::ParseGameInfo(const json& date, const std::function<void()>& finish) {
  // Read into a local and moved over only when every key was readable, so a bad race start leaves
  // the accepted pairing as it was.
  MusicMatchInfo info;
  int type = musicMatchType;
  int64_t begin = 0, meid = 0;
  if (!ReadPairing(date, info, type) || !Int(date, "begin_at", begin) || !Int(date, "meid", meid)) {
    engine::Log::Warning("[MusicMatch] race start unreadable: ", date.dump());
    return false;
  }
  info.startTime = begin;
  info.meid = static_cast<int>(meid);
  SplitTeams(info, type);
  musicMatchType = type;
  musicMatchInfo = std::move(info);
  if (finish) finish();
  return true;
}

// The order of "info" is the ranking: the first entry gets rank 1, counted across both teams.
// Absent or mistyped fields keep their defaults, but an entry that is not an object rejects the
// whole result.
bool MusicMatchManager::ParseMusicMatchResult(const json& data) {
  int64_t result = 0;
  if (!Int(data, "result", result) || !data.contains("info") || !data["info"].is_array()) {
    engine::Log::Warning("[MusicMatch] result unreadable: ", data.dump());
    return false;
  }
  // Filled apart from the members, so a rejection halfway leaves the previous result intact.
  std::vector<MusicMatchResultInfo> blue, red;
  int rank = 0;
  for (const auto& e : data["info"]) {
    ++rank;
    if (!e.is_object()) return false;
    MusicMatchResultInfo r;
    r.rank = rank;
    int64_t v = 0;
    if (Int(e, "uid", v)) r.uid = static_cast<int>(v);
    if (Int(e, "group", v)) r.group = static_cast<int>(v);
    if (Int(e, "sex", v)) r.sex = static_cast<int>(v);
    if (Int(e, "score", v)) r.score = static_cast<int>(v);
    if (Int(e, "combo", v)) r.combo = static_cast<int>(v);
    // Sent in hundredths: 1234 becomes 12.34.
    if (e.contains("cal") && e["cal"].is_number()) r.cal = e["cal"].get<float>() / 100.0f;
    if (e.contains("avatar") && e["avatar"].is_string()) r.avatar = e["avatar"].get<std::string>();
    if (e.contains("username")) {
      const auto& n = e["username"];
      if (n.is_string())
        r.userName = n.get<std::string>();
      else if (n.is_number_integer())
        r.userName = std::to_string(n.get<int64_t>());
      else if (n.is_number())
        r.userName = n.dump();
    }
    (r.group == 0 ? blue : red).push_back(std::move(r));
  }
  gameResult = static_cast<int>(result);
  blueTeamResult = std::move(blue);
  redTeamResult = std::move(red);
  return true;
}

void MusicMatchManager::Publish(int kind) {
  // A set link replaces the hub altogether; the message does not go to both.
  if (publish) {
    if (kind == 0) publish(MusicMatchRecMatchInfoMsg{{this}}, kind);
    if (kind == 1) publish(MusicMatchRecGameInfoMsg{{this}}, kind);
    if (kind == 2) publish(MusicMatchTimeoutMsg{{this}}, kind);
    return;
  }
  auto* gc = GameController::manager;
  if (!gc) return;
  if (kind == 0) gc->tinyMsgHub.Publish(MusicMatchRecMatchInfoMsg{{this}});
  if (kind == 1) gc->tinyMsgHub.Publish(MusicMatchRecGameInfoMsg{{this}});
  if (kind == 2) gc->tinyMsgHub.Publish(MusicMatchTimeoutMsg{{this}});
}

void MusicMatchManager::OnRecMusicMatchInfo(const json& body) {
  if (curMusicMatchState != MusicMatchState::StartMatch) {
    engine::Log::Warning("StartMatch 未完成 curMusicMatchState =", MusicMatchStateName(curMusicMatchState));
    return;
  }
  // The state moves on before the body is read, so a second pairing is turned away until the state
  // returns to StartMatch.
  curMusicMatchState = MusicMatchState::GetMatchState;
  if (!ParseMusicMatchInfo(body)) return;
  // The type compared here is the one just taken from the body, not the one the rider asked for.
  if (CountFitsType()) {
    Publish(0);
  } else {
    engine::Log::Warning("人数不对 ", musicMatchInfo.infos.size());
  }
}

void MusicMatchManager::OnRecMusicMatchGameInfo(const json& body) {
  if (curMusicMatchState != MusicMatchState::ConfirmMatch) {
    engine::Log::Warning("ConfirmMatch 未完成 curMusicMatchState =", MusicMatchStateName(curMusicMatchState));
    return;
  }
  if (!ParseGameInfo(body)) return;
  // Set only after a successful read, so an unreadable body leaves ConfirmMatch in place and a
  // later race start can still be accepted.
  curMusicMatchState = MusicMatchState::FinishMatch;
  if (setRoom)
    setRoom(musicMatchInfo.meid, static_cast<int32_t>(mapId));
  else if (auto* net = NetworkController::manager)
    net->roomMan.SetSelectedRoom(musicMatchInfo.meid, static_cast<int32_t>(mapId));
  // Comes last, so receivers already find the state at FinishMatch, the start time filled in and
  // the room selected.
  Publish(1);
}

void MusicMatchManager::SetConfig(int64_t startDistanceValue, int64_t delayInterval) {
  startDistance = static_cast<int>(startDistanceValue);
  // This is the matchmaking interval, separate from musicMatchInfo.matchTime, which comes from a
  // pairing.
  matchTime = static_cast<int>(delayInterval);
}

void MusicMatchManager::SetQuickPlay(int64_t mid, const std::vector<int64_t>& allowedTimes) {
  mwid = static_cast<int>(mid);
  allowedTimeList = allowedTimes;
  // The window check reads entry 0 as opening and entry 1 as closing, so the list must be
  // ascending: {79200, 68400} is stored as {68400, 79200}.
  std::sort(allowedTimeList.begin(), allowedTimeList.end());
}

std::string MusicMatchManager::StartMatchBody(int sex) const {
  // ordered_json keeps the keys in insertion order, where plain json would sort them by name; with
  // the defaults and sex 1 the body is {"type":1,"sex":1,"mwid":30}.
  nlohmann::ordered_json body = nlohmann::ordered_json::object();
  body["type"] = musicMatchType;
  body["sex"] = sex;
  body["mwid"] = mwid;
  return body.dump();
}

// Names the pairing held at this moment, so it has to be built before InitData resets mrid to 0.
std::string MusicMatchManager::CanStartGameBody() const { return json{{"mrid", musicMatchInfo.mrid}}.dump(); }

}  // namespace quorin
