/*
 * Turns a ride's manifest into JSON text and back, and replaces a file on disk in one step. ToJson
 * writes a common part and then one block chosen by matchType; FromJson reads the common part and
 * picks its block the same way, so a member added on one side needs its pair on the other. Records
 * are kept as JSON text inside string members. Plain members other than the stream file's name
 * fall back to defaults when missing, while a missing record that the mode requires fails the
 * whole parse.
 */
#include "records/RideManifest.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace quorin {

namespace {

using OJson = nlohmann::ordered_json;

// A record as the JSON text stored in the manifest.
std::string RecordText(const nlohmann::json& record) { return record.is_null() ? "null" : record.dump(); }

// Keeps a reference to j, so it must not outlive it. A Reader has its own failed flag: one made
// with a null error serves for optional records, whose failures then do not count against the main
// reader.
struct Reader {
  const OJson& j;
  std::string* error;
  bool failed = false;

  const OJson* Find(const char* key) const {
    // Duplicate members: the last occurrence counts.
    const OJson* found = nullptr;
    for (auto it = j.begin(); it != j.end(); ++it)
      if (it.key() == key) found = &it.value();
    return found;
  }
  // A member of another type counts as absent: the number 1 gives the fallback, not true.
  bool Bool(const char* key, bool fallback) const {
    auto* v = Find(key);
    return v && v->is_boolean() ? v->get<bool>() : fallback;
  }
  // A number written as 6.0 is not an integer to the library and gives the fallback.
  int64_t Int(const char* key, int64_t fallback) const {
    auto* v = Find(key);
    return v && v->is_number_integer() ? v->get<int64_t>() : fallback;
  }
  std::string Text(const char* key) const {
    auto* v = Find(key);
    return v && v->is_string() ? v->get<std::string>() : std::string();
  }
  // A record stored as JSON text; a missing member or unreadable text fails when required.
  nlohmann::json Record(const char* key, bool required) {
    auto* v = Find(key);
    // A record stored as a plain JSON object counts as missing, since ToJson stores text. The text
    // "null" is present and readable, so it passes even when required and returns null.
    if (!v || !v->is_string()) {
      if (required) Fail(std::string("missing record \"") + key + "\"");
      return nullptr;
    }
    auto parsed = nlohmann::json::parse(v->get<std::string>(), nullptr, false);
    if (parsed.is_discarded()) {
      if (required) Fail(std::string("record \"") + key + "\" is not JSON");
      return nullptr;
    }
    return parsed;
  }
  // The first failure keeps its message, and reading goes on after it; FromJson looks at the flag
  // once, at its end.
  void Fail(const std::string& why) {
    if (!failed && error) *error = why;
    failed = true;
  }
};


}  // namespace

// Members come out in the order they are first set, because ordered_json keeps it. ToText relies
// on that: CompetitionResult must have a member before it, so that a comma precedes its name.
nlohmann::ordered_json RideManifest::ToJson() const {
  OJson j = OJson::object();
  j["lastSTFile"] = lastSTFile;
  j["matchType"] = static_cast<int>(matchType);
  j["guideState"] = guideState;
  j["deviceType"] = static_cast<int>(deviceType);
  j["isActivityCompetitionRide"] = isActivityCompetitionRide;
  j["map"] = map;
  j["freeRideTip197"] = freeRideTip197;
  j["bEnterFirstRidingClass"] = bEnterFirstRidingClass;
  j["connectedSpeedDev"] = connectedSpeedDev;
  j["connectedVornaEco"] = connectedVornaEco;
  j["isBlankDevice"] = isBlankDevice;
  j["isSeries"] = isSeries;
  if (isSeries) {
    j["SeriesEventInfo"] = RecordText(seriesEventInfo);
    j["selectedEntranceEventInfo"] = RecordText(selectedEntranceEventInfo);
  }
  j["isCamp"] = isCamp;
  if (isCamp) j["CampWorkoutInfo"] = RecordText(campWorkoutInfo);
  j["isPowerLocked"] = isPowerLocked;

  auto eventBlock = [&] {
    j["eventInfo"] = RecordText(eventInfo);
  };
  auto roomMembers = [&] {
    j["participantInfoDic"] = RecordText(participantInfoDic);
    j["isKeepRoom"] = isKeepRoom;
    j["roomID"] = roomID;
    j["createRoomIDTime"] = createRoomIDTime;
    j["houseownerID"] = houseownerID;
  };
  switch (matchType) {
    case MatchType::Relax:
    case MatchType::FreeRide:
    case MatchType::MusicFreeRide:
      j["FreeRideInfo"] = RecordText(freeRideInfo);
      j["RoadChallengeResult"] = modeResult;
      break;
    case MatchType::ExploreFreeRide:
      j["ExploreMapInfo"] = RecordText(exploreMapInfo);
      j["curSid"] = curSid;
      break;
    case MatchType::Competition:
      // With isSeries set the member exists already, so this assigns to it in its earlier place
      // and the object holds it once; ToText adds the second.
      j["SeriesEventInfo"] = RecordText(seriesEventInfo);
      j["CompetitionResult"] = modeResult;
      j["InObserverMode"] = inObserverMode;
      break;
    case MatchType::FitRoute:
      j["selectFitRouteInfo"] = RecordText(selectFitRouteInfo);
      j["fitRouteCommon"] = RecordText(fitRouteCommon);
      j["FitRouteResult"] = modeResult;
      break;
    case MatchType::Workout:
      j["workoutInfo"] = RecordText(workoutInfo);
      // Left out when null, unlike the other records here, which go out as the text "null".
      if (!preWorkoutInfo.is_null()) j["PreWorkoutInfo"] = RecordText(preWorkoutInfo);
      break;
    case MatchType::MusicWorkout:
    case MatchType::MusicMatch:
      j["workoutInfo"] = RecordText(workoutInfo);
      j["AddressableInfo"] = addressableInfo;
      if (!preWorkoutInfo.is_null()) j["PreWorkoutInfo"] = RecordText(preWorkoutInfo);
      break;
    case MatchType::Match:
    case MatchType::MusicTeam:
      eventBlock();
      j["MatchResult"] = modeResult;
      j["InObserverMode"] = inObserverMode;
      break;
    case MatchType::TeamWorkout:
      j["workoutInfo"] = RecordText(workoutInfo);
      eventBlock();
      break;
    case MatchType::DateRidingWorkout:
      j["dateRidingDetailInfo"] = RecordText(dateRidingDetailInfo);
      j["BasicRoomSettingInfo"] = RecordText(basicRoomSettingInfo);
      j["workoutInfo"] = RecordText(workoutInfo);
      roomMembers();
      break;
    case MatchType::DateRidingMatch:
      j["dateRidingDetailInfo"] = RecordText(dateRidingDetailInfo);
      j["BasicRoomSettingInfo"] = RecordText(basicRoomSettingInfo);
      j["MatchResult"] = modeResult;
      roomMembers();
      break;
    case MatchType::RowerRoomMatch:
      j["rowDetailInfo"] = RecordText(rowDetailInfo);
      j["rowParticipantInfoDic"] = RecordText(rowParticipantInfoDic);
      j["isKeepRowRoom"] = isKeepRowRoom;
      j["rowRoomID"] = rowRoomID;
      j["rowCreateRoomIdTime"] = rowCreateRoomIdTime;
      j["rowHouseownerID"] = rowHouseownerID;
      j["RowRoomMatchResult"] = modeResult;
      break;
    default:
      break;
  }
  // Kept across every later write once a step was skipped.
  if (skipTraining) j["skipTraining"] = true;
  return j;
}

std::string RideManifest::ToText() const {
  std::string text = ToJson().dump();
  // A series race names its series event twice, in the common part and in its mode block.
  if (matchType == MatchType::Competition && isSeries) {
    // Record values are JSON strings, so an unescaped member name only occurs at the top level.
    size_t at = text.find(",\"CompetitionResult\":");
    // Inserted in front of the comma, so the new member brings its own leading comma and the old
    // one still separates it from CompetitionResult. Building an OJson string from the record text
    // quotes and escapes it as in the first copy. The last copy counts on reading, and it holds
    // the same value.
    if (at != std::string::npos)
      text.insert(at, ",\"SeriesEventInfo\":" + OJson(RecordText(seriesEventInfo)).dump());
  }
  return text;
}

std::optional<RideManifest> RideManifest::Parse(const std::string& text, std::string* error) {
  auto j = OJson::parse(text, nullptr, false);
  if (j.is_discarded()) {
    if (error) *error = "manifest is not JSON";
    return std::nullopt;
  }
  return FromJson(j, error);
}

std::optional<RideManifest> RideManifest::FromJson(const nlohmann::ordered_json& j, std::string* error) {
  if (!j.is_object()) {
    if (error) *error = "manifest is not a JSON object";
    return std::nullopt;
  }
  Reader r{j, error};
  RideManifest m;
  auto* last = r.Find("lastSTFile");
  // The one plain member without a fallback. An empty name passes.
  if (!last || !last->is_string()) {
    r.Fail("missing \"lastSTFile\"");
    return std::nullopt;
  }
  m.lastSTFile = last->get<std::string>();
  m.freeRideTip197 = r.Bool("freeRideTip197", false);
  m.bEnterFirstRidingClass = r.Bool("bEnterFirstRidingClass", false);
  m.connectedSpeedDev = r.Bool("connectedSpeedDev", false);
  m.connectedVornaEco = r.Bool("connectedVornaEco", false);
  m.isBlankDevice = r.Bool("isBlankDevice", true);
  m.isSeries = r.Bool("isSeries", false);
  if (m.isSeries) {
    // Errors here are ignored; the pair stays unread from the failing member on.
    Reader lenient{j, nullptr};
    m.selectedEntranceEventInfo = lenient.Record("selectedEntranceEventInfo", false);
    // A null here means missing, unreadable or the text "null"; seriesEventInfo then stays null
    // unless the Competition block below reads it.
    if (!m.selectedEntranceEventInfo.is_null()) m.seriesEventInfo = lenient.Record("SeriesEventInfo", false);
  }
  m.isCamp = r.Bool("isCamp", false);
  if (m.isCamp) m.campWorkoutInfo = Reader{j, nullptr}.Record("CampWorkoutInfo", false);
  int64_t mt = r.Int("matchType", 0);
  // The range is checked before the cast. A number outside it, such as 18, becomes Relax, and then
  // the Relax block applies, which requires FreeRideInfo.
  m.matchType = mt >= -1 && mt <= 17 ? static_cast<MatchType>(mt) : MatchType::Relax;
  m.guideState = r.Bool("guideState", false);
  int64_t dt = r.Int("deviceType", 0);
  m.deviceType = dt >= 0 && dt <= 2 ? static_cast<ConnectMode>(dt) : ConnectMode::Bicycle;
  m.map = r.Int("map", 6);
  m.isActivityCompetitionRide = r.Bool("isActivityCompetitionRide", false);
  m.isPowerLocked = r.Bool("isPowerLocked", false);

  // A PreWorkoutInfo that is missing or unreadable stays null without failing the parse, since
  // this Reader's flag is thrown away.
  auto preWorkout = [&] { m.preWorkoutInfo = Reader{j, nullptr}.Record("PreWorkoutInfo", false); };
  auto workout = [&] {
    m.workoutInfo = r.Record("workoutInfo", true);
    m.skipTraining = r.Bool("skipTraining", false);
    preWorkout();
  };
  auto match = [&] {
    m.eventInfo = r.Record("eventInfo", true);
    // Set in memory while reading, so a manifest written from this object carries it too. The
    // is_object test leaves a null record null and keeps operator[] from throwing on an array or a
    // number.
    if (m.eventInfo.is_object()) m.eventInfo["reConnect"] = true;
    m.modeResult = r.Text("MatchResult");
    m.inObserverMode = r.Bool("InObserverMode", false);
  };
  auto dateRiding = [&] {
    m.dateRidingDetailInfo = r.Record("dateRidingDetailInfo", true);
    if (m.dateRidingDetailInfo.is_object()) m.dateRidingDetailInfo["reConnect"] = true;
    m.basicRoomSettingInfo = r.Record("BasicRoomSettingInfo", true);
    m.participantInfoDic = r.Record("participantInfoDic", true);
    m.modeResult = r.Text("MatchResult");
    m.isKeepRoom = r.Bool("isKeepRoom", false);
    m.roomID = r.Int("roomID", 0);
    m.createRoomIDTime = r.Int("createRoomIDTime", 0);
    m.houseownerID = r.Int("houseownerID", 0);
  };
  // Switches on the checked value, not the raw number.
  switch (m.matchType) {
    case MatchType::Relax:
    case MatchType::FreeRide:
    case MatchType::MusicFreeRide:
      m.freeRideInfo = r.Record("FreeRideInfo", true);
      m.modeResult = r.Text("RoadChallengeResult");
      break;
    case MatchType::Workout: workout(); break;
    case MatchType::TeamWorkout: workout(); match(); break;
    case MatchType::Match:
    case MatchType::MusicTeam: match(); break;
    case MatchType::Competition:
      m.seriesEventInfo = r.Record("SeriesEventInfo", true);
      m.modeResult = r.Text("CompetitionResult");
      m.inObserverMode = r.Bool("InObserverMode", false);
      break;
    case MatchType::MusicWorkout:
    case MatchType::MusicMatch:
      m.workoutInfo = r.Record("workoutInfo", true);
      preWorkout();
      m.skipTraining = r.Bool("skipTraining", false);
      m.addressableInfo = r.Text("AddressableInfo");
      break;
    case MatchType::ExploreFreeRide:
      m.exploreMapInfo = r.Record("ExploreMapInfo", true);
      m.curSid = r.Int("curSid", -1);
      break;
    case MatchType::RowerRoomMatch:
      m.rowDetailInfo = r.Record("rowDetailInfo", true);
      if (m.rowDetailInfo.is_object()) m.rowDetailInfo["reConnect"] = true;
      m.rowParticipantInfoDic = r.Record("rowParticipantInfoDic", true);
      m.isKeepRowRoom = r.Bool("isKeepRowRoom", false);
      m.rowRoomID = r.Int("rowRoomID", 0);
      m.rowCreateRoomIdTime = r.Int("rowCreateRoomIdTime", 0);
      m.rowHouseownerID = r.Int("rowHouseownerID", 0);
      m.modeResult = r.Text("RowRoomMatchResult");
      break;
    // Both blocks run even if the first fails; the message is then the one about workoutInfo,
    // which is read first.
    case MatchType::DateRidingWorkout: workout(); dateRiding(); break;
    case MatchType::DateRidingMatch: dateRiding(); break;
    case MatchType::FitRoute:
      m.selectFitRouteInfo = r.Record("selectFitRouteInfo", true);
      m.fitRouteCommon = r.Record("fitRouteCommon", true);
      m.modeResult = r.Text("FitRouteResult");
      break;
    default:
      break;
  }
  if (r.failed) return std::nullopt;
  return m;
}

// Writes a temporary file next to path, syncs it and renames it over path, so a reader finds the
// old text or the new one, not a part. The rename has to come last: done before the sync, a power
// cut could leave the new name on incomplete data. The temporary name is fixed, so two writes to
// the same path must not overlap.
bool RideManifest::WriteFileAtomic(const std::string& path, const std::string& text, std::string* error) {
  std::string tmp = path + ".tmp";
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  // Reads errno, so the paths below that close or unlink first save it and put it back.
  auto fail = [&](const char* what) {
    if (error) *error = std::string(what) + " " + tmp + ": " + std::strerror(errno);
    return false;
  };
  if (fd < 0) return fail("cannot create");
  size_t done = 0;
  // write may take a part: 4096 of 5000 bytes leaves 904 for the next round. Empty text skips the
  // loop and produces an empty file.
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // Zero counts as failure too, or the loop could spin without progress.
    if (n <= 0) {
      int saved = errno;
      ::close(fd);
      ::unlink(tmp.c_str());
      errno = saved;
      return fail("cannot write");
    }
    done += static_cast<size_t>(n);
  }
  // The file is closed even when the sync failed, so the descriptor does not leak; close may
  // change errno, hence the copy before it.
  bool synced = ::fsync(fd) == 0;
  int syncErr = errno;
  bool closed = ::close(fd) == 0;
  if (!synced || !closed) {
    int saved = synced ? errno : syncErr;
    ::unlink(tmp.c_str());
    errno = saved;
    return fail("cannot sync");
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    int saved = errno;
    ::unlink(tmp.c_str());
    errno = saved;
    return fail("cannot rename");
  }
  return true;
}

}  // namespace quorin
