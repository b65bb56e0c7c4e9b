/*
 * Decides what happens to a ride whose manifest and stream file were left on disk.
 * TryToRestoreRecordInIndex parses the manifest, rules out broken, already queued and empty rides,
 * then asks MayResume whether the ride can still be entered. Depending on that it offers a dialog
 * leading to EnterAgain or ConvertStep, announces the conversion, or deletes the files. Dialog and
 * network callbacks run later and capture this object, so it must outlive them. State shared with
 * the rest of the app sits in the static members of QuorinSTManager and in GameController.
 */
#include "records/upload/UnfinishedRideCheck.h"
#include "engine/text/Texts.h"

#include <chrono>
#include <filesystem>

#include "engine/Log.h"
#include "foundation/InfoConfirmAlert.h"
#include "engine/Scene.h"
#include "net/api/RoomMessages.h"
#include "net/session/NetworkController.h"
#include "records/QuorinSTManager.h"
#include "records/upload/RecordRetransmissionMan.h"
#include "shell/LoadingUI.h"
#include "shell/SceneFlow.h"
#include "shell/GameController.h"
#include "shell/I18N.h"
#include "foundation/JsonNumbers.h"

namespace quorin {

namespace fs = std::filesystem;

namespace {

// Ticks are 100 ns, 10,000 to a millisecond, so Unix time 1 ms becomes 621355968000010000.
constexpr int64_t kTicksAtUnixEpoch = 621355968000000000LL;

// Missing, non-numeric or unfitting values read as 0. In MayResume a missing end time therefore
// lies in the past and rules out a resume.
int64_t Int(const nlohmann::json& j, const char* key) {
  if (!j.is_object() || !j.contains(key) || !j[key].is_number() || !JsonFits<int64_t>(j[key])) return 0;
  return j[key].get<int64_t>();
}

int64_t SystemNowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::string Text(const nlohmann::json& j, const char* key) {
  return j.is_object() && j.contains(key) && j[key].is_string() ? j[key].get<std::string>() : "";
}

}  // namespace

// A missing file just returns false, while an empty one is cleared here together with its
// manifest.
bool UnfinishedRideCheck::ShouldRestoreToLast() {
  const std::string& p = QuorinSTManager::lastFilePath;
  std::error_code ec;
  if (p.empty() || !fs::is_regular_file(p, ec)) return false;
  if (fs::file_size(p, ec) == 0) {
    QuorinSTManager::ClearAllFile();
    return false;
  }
  return true;
}

// Saved event times are in seconds and now is in milliseconds. A guide ride is refused before its
// mode is looked at, and modes without a case of their own may be resumed at any time.
bool UnfinishedRideCheck::MayResume(const RideManifest& m, int64_t now) const {
  if (m.guideState) return false;
  // The end itself is excluded: a start of 1000 and a length of 600 allow a resume at 1,599,999 ms
  // but not at 1,600,000 ms.
  auto after = [&](int64_t seconds) { return seconds * 1000 > now; };
  switch (m.matchType) {
    case MatchType::Workout:
    case MatchType::MusicWorkout:
      return !m.skipTraining;
    case MatchType::Competition:
      return Int(m.seriesEventInfo, "start_at") * 1000 < now && after(Int(m.seriesEventInfo, "end_at"));
    case MatchType::Match:
      return after(Int(m.eventInfo, "start_at") + Int(m.eventInfo, "time"));
    case MatchType::TeamWorkout:
      // Besides the time window, the machine in use must match the one the ride was saved with.
      // Without the hook it is taken to be a bicycle.
      return after(Int(m.eventInfo, "start_at") + Int(m.eventInfo, "time")) &&
             m.deviceType == (hooks.connectMode ? hooks.connectMode() : ConnectMode::Bicycle);
    case MatchType::MusicFreeRide:
    case MatchType::MusicTeam:
    case MatchType::MusicMatch:
    case MatchType::FreeRow:
    case MatchType::RowMusicWorkout:
      return false;
    case MatchType::DateRidingMatch: {
      // Without "matchInfo" the least time is 0, so the window closes at the start time.
      int64_t least = m.dateRidingDetailInfo.is_object() && m.dateRidingDetailInfo.contains("matchInfo")
                          ? Int(m.dateRidingDetailInfo["matchInfo"], "leastTime")
                          : 0;
      return after(Int(m.dateRidingDetailInfo, "start_at") + least);
    }
    case MatchType::RowerRoomMatch:
      return after(Int(m.rowDetailInfo, "start_at") + Int(m.rowDetailInfo, "duration"));
    case MatchType::DateRidingWorkout:
      return after(Int(m.dateRidingDetailInfo, "start_at") + Int(m.dateRidingDetailInfo, "duration"));
    default:
      return true;
  }
}

// True means the enter request was handed on, not that the ride was entered. The outcome arrives
// later through load or failed.
bool UnfinishedRideCheck::EnterAgain(const RideManifest& m) {
  auto* gc = GameController::manager;
  if (m.matchType != MatchType::FreeRide) {
    engine::Log::Warning("[UPLOAD] going back into a ride of mode " + std::to_string(static_cast<int>(m.matchType)) +
                         " is not available here; the ride stays for the next check");
    return false;
  }
  const nlohmann::json& route = m.freeRideInfo;
  std::vector<int> lines;
  if (route.is_object() && route.contains("lines") && route["lines"].is_array())
    for (auto& l : route["lines"])
      if (l.is_number_integer()) lines.push_back(l.get<int>());
  // Only the first saved direction counts, as it belongs to lines[0], the road the ride enters on.
  // Anything but a boolean there leaves it true.
  bool direction = true;
  if (route.is_object() && route.contains("directions") && route["directions"].is_array() &&
      !route["directions"].empty() && route["directions"][0].is_boolean())
    direction = route["directions"][0].get<bool>();
  // Checked before the app's selections are changed and before lines[0] is read below.
  if (lines.empty()) {
    engine::Log::Warning("[UPLOAD] the saved free ride has no route lines; it stays for the next check");
    return false;
  }
  if (gc) {
    gc->predefinedLines = lines;
    FreeRideRouteInfo info;
    info.name = Text(route, "name");
    info.sid = static_cast<int>(Int(route, "sid"));
    // A non-empty lines proves that route is an object, which value() requires. It still throws if
    // the member is not a boolean, and the resume callback catches that.
    info.isSteeringFeel = route.value("isSteeringFeel", false);
    info.steeringFeel = Text(route, "steeringFeel");
    gc->rideSelections.freeRide = info;
  }
  uint32_t map = static_cast<uint32_t>(route.contains("mapId") ? Int(route, "mapId") : m.map);
  auto load = [this] {
    if (auto* g = GameController::manager; g && g->loadingUI) g->loadingUI->Hide();
    if (hooks.loadRide) hooks.loadRide();
    else engine::SceneManager::LoadSceneAsync(SceneFlow::kRideLoadingScene);
  };
  // A refusal can arrive after EnterAgain returned true, when the resume callback has kept the
  // flag set. It is withdrawn here so that a later ride does not restore this one.
  auto failed = [] {
    QuorinSTManager::restoreLastUnfinish = false;
    engine::Log::Warning("[UPLOAD] the saved free ride could not be entered again");
  };
  int cid = static_cast<int>(Int(route, "sid"));
  if (hooks.enterRide) {
    hooks.enterRide(MatchType::FreeRide, map, lines[0], direction, 0, cid, 0, load, failed);
  } else if (auto* net = NetworkController::manager) {
    net->SendEnterRoom(MatchType::FreeRide, map, lines[0], direction, 0, cid, 1, load, failed, 0, false);
  } else {
    return false;
  }
  return true;
}

// Reads the stream path and challenge result from QuorinSTManager, so they must still belong to
// the ride in m. Without a server clock the offset is 0; with local 1000 and server 1500 it is
// 500.
RideConversion::Result UnfinishedRideCheck::ConvertStep(const RideManifest& m, const std::string& name) {
  int64_t local = hooks.localNowMs ? hooks.localNowMs() : SystemNowMs();
  int64_t server = hooks.serverNowMs ? hooks.serverNowMs() : local;
  RideConversion::Input in;
  in.map = static_cast<uint32_t>(m.map);
  in.type = m.matchType;
  in.name = name;
  in.key = std::to_string(local * 10000 + kTicksAtUnixEpoch);
  in.stFilepath = QuorinSTManager::lastFilePath;
  in.resultString = QuorinSTManager::lastRoadChallengeResult;
  in.cMode = m.deviceType;
  in.nowMs = local;
  in.serverMinusLocalMs = server - local;
  // Runs after the fixed members are filled, so the hook can see and replace them.
  if (hooks.fillRider) hooks.fillRider(in);
  if (beforeConvert) beforeConvert(m);
  auto res = RideConversion::ConvertFromSTMani(in);
  // After an error the manifest stays with the stream, so nothing of the ride is lost.
  if (res.outcome != RideConversion::Outcome::Failed) QuorinSTManager::ClearManiFile();
  // Narrower than the manifest's removal above, which also covers outcomes that are neither Failed
  // nor Queued.
  if (res.outcome == RideConversion::Outcome::Queued && afterConvert) afterConvert(m);
  return res;
}

// The order of the checks matters: the queue lookup and the stream check need the parsed manifest,
// and both must pass before a dialog can lead to a second record of the same ride.
UnfinishedRideCheck::Outcome UnfinishedRideCheck::TryToRestoreRecordInIndex() {
  // ConvertStep hands this text on as the ride's result, so a leftover from an earlier ride must
  // not remain.
  QuorinSTManager::lastRoadChallengeResult.clear();
  QuorinSTManager stMan;
  std::string error;
  if (!stMan.ParseManiFest(&error)) {
    // A manifest that cannot be read would fail every time the home page opens: it is moved
    // aside (kept for a look) and reported this once.
    std::string path = QuorinSTManager::GetFileFullName(QuorinSTManager::manifestFileName);
    std::string aside = path + ".bad";
    std::error_code ec;
    // A single aside file is kept, the latest. Errors of both file calls are ignored, and the
    // outcome is the same if the move fails.
    fs::remove(aside, ec);
    fs::rename(path, aside, ec);
    engine::Log::Error("[UPLOAD] unreadable ride manifest moved aside: " + error);
    if (hooks.reportBroken) hooks.reportBroken(aside, error);
    return Outcome::BrokenManifest;
  }
  // A ride whose record the upload queue already holds was finished: the app stopped between
  // queueing it and removing its manifest. The queue sends it; going back into it would ride on
  // in a record being uploaded, so only the manifest goes.
  if (!QuorinSTManager::lastFilePath.empty() && RecordRetransmissionMan::Holds(QuorinSTManager::lastFilePath)) {
    engine::Log::Info("[UPLOAD] the unfinished ride's record is already queued; its manifest is cleared");
    QuorinSTManager::ClearManiFile();
    return Outcome::Nothing;
  }
  if (!ShouldRestoreToLast()) {
    if (GameController::manager) GameController::manager->bEnterFirstRidingClass = false;
    QuorinSTManager::ClearAllFile();
    return Outcome::Nothing;
  }
  // A copy, since the dialog callbacks use the manifest after this function has returned.
  RideManifest m = QuorinSTManager::savedManifest;
  MatchType t = m.matchType;
  if (t == MatchType::DateRidingMatch || t == MatchType::DateRidingWorkout) {
    if (hooks.closeDateRidingRoom) hooks.closeDateRidingRoom();
    else if (GameController::manager) GameController::manager->tinyMsgHub.Publish(CloseDateRidingRoomMsg{});
  }
  if (t == MatchType::FreeRow || t == MatchType::RowMusicWorkout) {
    QuorinSTManager::ClearAllFile();
    return Outcome::Deleted;
  }
  int64_t now = hooks.serverNowMs ? hooks.serverNowMs() : SystemNowMs();
  // An activity competition ride is not offered for resuming, even when its mode and times would
  // allow it.
  bool may = !m.isActivityCompetitionRide && MayResume(m, now);
  std::string name = QuorinSTManager::GetMatchNameByMatchType(t);

  // Without a hook or an alert neither callback runs, so the files are left untouched.
  auto show = [&](const std::string& text, bool two, std::function<void()> yes, std::function<void()> no) {
    if (hooks.showDialog) {
      hooks.showDialog(text, two, std::move(yes), std::move(no));
    } else if (GameController::manager && GameController::manager->infoConfirmAlert) {
      GameController::manager->infoConfirmAlert->ShowWithText(
          "Tips", text, std::move(yes), std::move(no), two ? "YES" : Tr("OK"), "NO",
          two ? ConfirmAlertType::Double : ConfirmAlertType::Single);
    } else {
      engine::Log::Warning("[UPLOAD] no dialog for the unfinished ride; it stays for the next check");
    }
  };
  auto convert = [this, m, name] { ConvertStep(m, name); };
  if (may) {
    auto resume = [this, m] {
      // The saved flags and mode become the app's again before the ride is entered.
      if (auto* gc = GameController::manager) {
        gc->isCamp = m.isCamp;
        gc->isSeries = m.isSeries;
        gc->connectedSpeedDev = m.connectedSpeedDev;
        gc->connectedVornaEco = m.connectedVornaEco;
        gc->isBlankDevice = m.isBlankDevice;
        gc->CurMatchType(m.matchType);
      }
      // Set before entering, so that the flag is already in place if the ride starts loading
      // during the call.
      QuorinSTManager::restoreLastUnfinish = true;
      bool entered = false;
      try {
        entered = hooks.resume ? hooks.resume(m) : EnterAgain(m);
      } catch (const std::exception& e) {
        engine::Log::Error(std::string("[UPLOAD] resume failed: ") + e.what());
      }
      // A resume that did not get into the ride must not make some later ride restore this one.
      if (!entered) QuorinSTManager::restoreLastUnfinish = false;
    };
    auto decline = [this, m, convert] {
      auto* gc = GameController::manager;
      MatchType cur = gc ? gc->CurMatchType() : MatchType::Relax;
      // This tests the mode the app is in now, not the saved one. A coach's NO leaves the files in
      // place, so the ride can come up again at the next check.
      if ((cur == MatchType::TeamWorkout || cur == MatchType::DateRidingWorkout) && hooks.isCoach && hooks.isCoach())
        return;
      if ((m.matchType == MatchType::DateRidingMatch || m.matchType == MatchType::DateRidingWorkout) &&
          hooks.leaveDateRidingRoom)
        hooks.leaveDateRidingRoom(static_cast<int32_t>(m.roomID));
      convert();
    };
    show(Tr("Back to Unfinished Riding"), true, resume, decline);
    return Outcome::OfferedResume;
  }
  // Reached when no resume is possible. These modes are dropped without an upload; a Workout gets
  // here, for example, when its training was skipped.
  switch (t) {
    case MatchType::Workout:
    case MatchType::MusicWorkout:
    case MatchType::MusicTeam:
    case MatchType::MusicMatch:
      QuorinSTManager::ClearAllFile();
      return Outcome::Deleted;
    default:
      break;
  }
  // Without the hook the rider counts as no participant, so a date-riding match is deleted.
  auto participant = [&] { return hooks.isSelfParticipant ? hooks.isSelfParticipant(t) : false; };
  if (t == MatchType::DateRidingMatch && !participant()) {
    QuorinSTManager::ClearAllFile();
    return Outcome::Deleted;
  }
  bool observer = hooks.inObserverMode ? hooks.inObserverMode() : false;
  // Rower rooms need a participant, other modes reaching this point do not, and an observer's ride
  // is deleted in either case.
  if ((t != MatchType::RowerRoomMatch || participant()) && !observer) {
    // The conversion waits for the OK button; until then the manifest and stream stay on disk.
    show(Tr("Your unfinished event has already ended - your data will be uploaded automatically"), false,
         convert, {});
    return Outcome::NoticeShown;
  }
  QuorinSTManager::ClearAllFile();
  return Outcome::Deleted;
}

}  // namespace quorin
