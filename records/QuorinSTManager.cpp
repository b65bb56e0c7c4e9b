/*
 * Creates, resumes, closes and repairs the record stream files of rides, and keeps the manifest, a
 * JSON file holding the state of the ride in progress. A new ride goes through Init and
 * CreateEncoder, which also stores the manifest; ReCreateEncoder continues an existing stream.
 * EndEncoding closes a stream with its end marker, while EnSureFileClosed lets go of a file
 * without adding one. The open file, its encoder and its path in the shared held set belong
 * together. Files whose last bytes the disk refuses move to a shared list that a routine works off
 * once a second.
 */
#include "records/QuorinSTManager.h"

#include "engine/text/Texts.h"
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>

#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/Task.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/storage/Paths.h"
#include "foundation/InfoConfirmAlert.h"
#include "foundation/WarningAlert.h"
#include "records/DeviceHubAccess.h"
#include "records/QuorinSTDecoder.h"
#include "ride/bike/RideContext.h"
#include "ride/driver/BikeManager.h"
#include "shell/GameController.h"
#include "shell/I18N.h"
#include "shell/RideModeUtil.h"
#include "shell/SceneFlow.h"

namespace quorin {

namespace fs = std::filesystem;

namespace {

std::string DefaultUserId() { return engine::KeyValueStore::Get().GetString("UserID", ""); }

// The ride's clock: the file name, the header and every entry of a stream share it.
int64_t Now() { return QuorinSTManager::hooks.now ? QuorinSTManager::hooks.now() : RideClock::Now(); }
// The hook wins over the device hub. A hub value outside the three known modes is not rejected
// here: SportCode then gives 1 and Prefix gives "MATCH_".
ConnectMode CurrentConnectMode() {
  return QuorinSTManager::hooks.connectMode ? QuorinSTManager::hooks.connectMode()
                                            : static_cast<ConnectMode>(DeviceHubAccess::ConnectModeValue());
}


// These numbers go into the stream's Header entry, so changing one changes what existing files
// mean to a reader.
int SportCode(ConnectMode m) {
  switch (m) {
    case ConnectMode::Bicycle: return 1;
    case ConnectMode::SpinningBike: return 2;
    case ConnectMode::Rower: return 3;
  }
  return 1;
}

// Both bike modes share one prefix. ReCreateEncoder searches a file name for the prefix of the
// mode it is given, so a rower file is refused when resumed as a bike ride.
const char* Prefix(ConnectMode m) { return m == ConnectMode::Rower ? "ROWER_" : "MATCH_"; }

// `f` is a plain function pointer, so the lambdas passed in must capture nothing. Callers name T
// explicitly because it cannot be deduced from a lambda.
template <typename T>
nlohmann::json OrNull(const std::optional<T>& v, nlohmann::json (*f)(const T&)) {
  return v ? f(*v) : nlohmann::json(nullptr);
}

}  // namespace

// The ride state saved by default: the root's mode, flags and selected records.
RideManifest DefaultManifestState() {
  RideManifest m;
  auto* gc = GameController::manager;
  // Without the root object the manifest carries only default values; StoreManiFest still adds the
  // file path and the skip flag.
  if (!gc) return m;
  const RideSelections& s = gc->rideSelections;
  m.matchType = gc->CurMatchType();
  m.deviceType = CurrentConnectMode();
  m.bEnterFirstRidingClass = gc->bEnterFirstRidingClass;
  m.connectedSpeedDev = gc->connectedSpeedDev;
  m.isBlankDevice = gc->isBlankDevice;
  m.isSeries = gc->isSeries;
  m.isCamp = gc->isCamp;
  // The ride's power-limit checker reports the lock; a restored locked ride stays locked.
  m.isPowerLocked = gc->isPowerLocked;
  // The checker can only raise the flag. When it reports nothing, the value copied from the root
  // stands.
  if (auto* bm = BikeManager::manager; bm && bm->limitChecker && bm->limitChecker->IsCheat()) m.isPowerLocked = true;
  m.map = static_cast<int>(SceneFlow::GetTargetMap(m.matchType));
  m.freeRideTip197 = gc->freeRideTip197;
  m.connectedVornaEco = gc->connectedVornaEco;
  m.freeRideInfo = OrNull<FreeRideRouteInfo>(s.freeRide, [](const FreeRideRouteInfo& v) -> nlohmann::json {
    return {{"name", v.name}, {"sid", v.sid}, {"isSteeringFeel", v.isSteeringFeel}, {"steeringFeel", v.steeringFeel}};
  });
  m.seriesEventInfo = OrNull<SeriesEventInfo>(s.seriesEvent, [](const SeriesEventInfo& v) -> nlohmann::json {
    return {{"name", v.name},       {"meid", v.meid},
            {"eid", v.eid},         {"isfitLine", v.isfitLine},
            {"isSteeringFeel", v.isSteeringFeel}, {"steeringFeel", v.steeringFeel}};
  });
  m.selectedEntranceEventInfo = OrNull<EntranceEventInfo>(
      s.entranceEvent, [](const EntranceEventInfo& v) -> nlohmann::json { return {{"mid", v.mid}}; });
  m.eventInfo = OrNull<SelectedEventInfo>(s.event, [](const SelectedEventInfo& v) -> nlohmann::json {
    return {{"name", v.name}, {"eid", v.eid}, {"isSteeringFeel", v.isSteeringFeel}, {"steeringFeel", v.steeringFeel}};
  });
  // Both branches fill the same manifest field, so a reader needs matchType to know which kind of
  // workout the record describes.
  if (m.matchType == MatchType::MusicWorkout || m.matchType == MatchType::MusicMatch)
    m.workoutInfo = OrNull<MusicWorkoutInfo>(s.musicWorkout, [](const MusicWorkoutInfo& v) -> nlohmann::json {
      return {{"name", v.name}, {"id", v.id}, {"cid", v.cid}};
    });
  else
    m.workoutInfo = OrNull<NormalWorkoutInfo>(s.normalWorkout, [](const NormalWorkoutInfo& v) -> nlohmann::json {
      return {{"name", v.name}, {"cid", v.cid}, {"id", v.id}};
    });
  m.dateRidingDetailInfo = OrNull<RoomDetailInfo>(s.roomDetail, [](const RoomDetailInfo& v) -> nlohmann::json {
    return {{"name", v.name}, {"eid", v.eid}, {"isSteeringFeel", v.isSteeringFeel}, {"steeringFeel", v.steeringFeel}};
  });
  m.rowDetailInfo = OrNull<RowerRoomDetailInfo>(
      s.rowerRoomDetail, [](const RowerRoomDetailInfo& v) -> nlohmann::json { return {{"name", v.name}, {"eid", v.eid}}; });
  m.selectFitRouteInfo =
      OrNull<FitRouteInfo>(s.fitRoute, [](const FitRouteInfo& v) -> nlohmann::json { return {{"name", v.name}}; });
  m.fitRouteCommon =
      OrNull<FitRouteCommon>(s.fitRouteCommon, [](const FitRouteCommon& v) -> nlohmann::json { return {{"sid", v.sid}}; });
  m.exploreMapInfo = OrNull<ExploreMapDetail>(s.exploreMapDetail, [](const ExploreMapDetail& v) -> nlohmann::json {
    nlohmann::json j = {{"isSteeringFeel", v.isSteeringFeel}, {"steeringFeel", v.steeringFeel}};
    // The detail can exist without a map, in which case the key is still written, with null.
    j["map"] = v.map ? nlohmann::json{{"name", v.map->name}, {"id", v.map->id}} : nlohmann::json(nullptr);
    return j;
  });
  if (s.explorePoint) m.curSid = s.explorePoint->sid;
  // Picks the result that belongs to the current mode. Modes not listed leave modeResult at its
  // default; ParseManiFest hands the saved value back as lastRoadChallengeResult.
  switch (m.matchType) {
    case MatchType::Relax:
    case MatchType::FreeRide:
    case MatchType::MusicFreeRide: m.modeResult = gc->FreeRideResult; break;
    case MatchType::Competition: m.modeResult = gc->CompetitionResult; break;
    case MatchType::FitRoute: m.modeResult = gc->FitRouteResult; break;
    case MatchType::Match:
    case MatchType::MusicTeam:
    case MatchType::DateRidingMatch: m.modeResult = gc->MatchResult; break;
    case MatchType::RowerRoomMatch: m.modeResult = gc->RowRoomMatchResult; break;
    default: break;
  }
  return m;
}

// Wraps the current manifest hook in a new one, so several contributors can add to one manifest.
// If A joins and then B, a call runs DefaultManifestState, A's `add`, then B's `add`, and B can
// overwrite what A set. `joined` belongs to the caller and stops a second wrapping, which would
// run the same `add` twice; if the hook has been cleared since, the caller joins again.
void JoinManifestState(bool& joined, std::function<void(RideManifest&)> add) {
  if (joined && QuorinSTManager::hooks.manifestState) return;
  joined = true;
  auto prior = QuorinSTManager::hooks.manifestState;
  QuorinSTManager::hooks.manifestState = [prior, add = std::move(add)] {
    RideManifest m = prior ? prior() : DefaultManifestState();
    add(m);
    return m;
  };
}

// True when `path` names a file inside `folder` (both made absolute, ".." resolved).
bool QuorinSTManager::IsInside(const std::string& path, const std::string& folder) {
  // The test compares path components, not text, so "/d/rec2/a.st" is not taken to be inside
  // "/d/rec". For folder "/d/rec", "/d/rec/a.st" gives the relative path "a.st" and passes,
  // "/d/x.st" gives "../x.st" and fails, and the folder itself gives "." and fails. The file need
  // not exist, since weakly_canonical accepts a missing tail.
  std::error_code ec;
  fs::path p = fs::weakly_canonical(fs::absolute(path, ec), ec);
  if (ec) return false;
  fs::path f = fs::weakly_canonical(fs::absolute(folder, ec), ec);
  if (ec || f.empty()) return false;
  auto rel = p.lexically_relative(f);
  return !rel.empty() && *rel.begin() != ".." && rel != ".";
}

// A whole number written by SetString, if the text is one.
static std::optional<int64_t> ParseLong(const std::string& text) {
  // Needed because strtoll on empty text stops at the terminator and returns 0, which the check
  // below would accept as a number.
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  // strtoll sets errno on overflow but does not clear it on success, so a leftover error would
  // otherwise reject a good number.
  errno = 0;
  const long long v = std::strtoll(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0') return std::nullopt;
  return v;
}

// Uses local time and drops the milliseconds. When the local clock is set back, as at the end of
// summer time, two different instants can give the same text; CreateEncoder therefore also looks
// for an existing file of that name.
std::string FormatRecordTime(int64_t unixMs) {
  std::time_t secs = static_cast<std::time_t>(unixMs / 1000);
  std::tm tm{};
  localtime_r(&secs, &tm);
  char buf[64];
  // tm counts years from 1900 and months from 0, so tm_year 124 with tm_mon 0 prints as 2024-01.
  // The zero padding keeps the fields at a fixed width.
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d-%02d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buf;
}

// baseDir stays empty when there is no user id yet; CreateEncoder asks for it again.
QuorinSTManager::QuorinSTManager() { baseDir = GetFileFullName(recordFolder); }

// Bytes the disk still refuses outlive the manager, because EnSureFileClosed moves the file and
// its encoder to the shared list.
QuorinSTManager::~QuorinSTManager() { EnSureFileClosed(); }

// A setter: StoreManiFest saves this path as lastSTFile, so it must be set before the manifest is
// stored.
void QuorinSTManager::FullName(const std::string& path) {
  fullName_ = path;
  engine::Log::Info("[RECORD] record file ", path);
}

// An installed hook replaces the dialog entirely, including the quit action. Without a hook,
// `yesQuits` chooses a two-button dialog whose YES ends the main loop; otherwise the dialog has a
// single button and no action.
void QuorinSTManager::TellRider(const std::string& title, const std::string& text, bool yesQuits) {
  if (hooks.tellRider) {
    hooks.tellRider(title, text);
    return;
  }
  if (!GameController::manager || !GameController::manager->infoConfirmAlert) return;
  if (yesQuits)
    GameController::manager->infoConfirmAlert->ShowWithText(title, text, [] { engine::MainLoop::Get().Quit(); }, {},
                                                            "YES", "NO", ConfirmAlertType::Double, 20, 160);
  else
    GameController::manager->infoConfirmAlert->ShowWithText(title, text, {}, {}, "YES", "NO", ConfirmAlertType::Single);
}

std::string QuorinSTManager::CurrentUserId() { return hooks.userId ? hooks.userId() : DefaultUserId(); }

// Files are kept per user, so the result depends on who is signed in at the time of the call. An
// empty result means there is no user id or no folder, and callers must test for it before
// touching the disk.
std::string QuorinSTManager::GetFileFullName(const std::string& name) {
  std::string uid = CurrentUserId();
  if (uid.empty()) return "";
  std::string folder = engine::Paths::DataSubfolder(uid);
  if (folder.empty()) return "";
  return (fs::path(folder) / name).string();
}

namespace {

// The rider hears of a record that cannot be written once per ride; the encoder keeps what it
// could not write and writes it when the disk takes bytes again.
void WarnOnWriteFailures(QuorinSTEncoder& enc) {
  // The flag is shared through a pointer so that copies of the std::function see the same value.
  // It belongs to one encoder, so a new encoder may warn again. Closed and TooLong never reach the
  // rider, as the filter below lets only the three disk failures through.
  auto told = std::make_shared<bool>(false);
  enc.onError = [told](RecordWriteStatus s, const std::string&) {
    if (*told || (s != RecordWriteStatus::WriteFailed && s != RecordWriteStatus::FlushFailed &&
                  s != RecordWriteStatus::CacheFull))
      return;
    *told = true;
    const std::string text = Tr(QuorinSTManager::kWriteFailedText);
    engine::Log::Warning("[RECORD] the rider is told: ", text);
    if (QuorinSTManager::hooks.warnRider) QuorinSTManager::hooks.warnRider(text);
    else if (auto* gc = GameController::manager; gc && gc->fullScreenWarningAlert) gc->fullScreenWarningAlert->Show(text);
  };
}

}  // namespace

void QuorinSTManager::OpenEncoder(std::unique_ptr<RecordFile> file, int64_t startStamp) {
  // The file must be in file_ before the encoder is built, since the encoder keeps only a raw
  // pointer to it and does not own it.
  HoldFile(std::move(file));
  encoder = std::make_unique<QuorinSTEncoder>(file_.get(), startStamp);
  WarnOnWriteFailures(*encoder);
  duringRecording = true;
}

// Returns the encoder to the caller, but the file it writes to stays in file_, so the encoder must
// not be used after ReleaseFile. A null result means no stream was started; Init then resets the
// recording state.
std::unique_ptr<QuorinSTEncoder> QuorinSTManager::CreateEncoder(const std::string& uid, int64_t start) {
  if (baseDir.empty()) baseDir = GetFileFullName(recordFolder);
  if (baseDir.empty()) {
    engine::Log::Warning("Fatal Error Init Record File: no signed-in rider");
    return nullptr;
  }
  std::error_code ec;
  fs::create_directories(baseDir, ec);
  if (ec) {
    engine::Log::Warning("Fatal Error Init Record File: ", ec.message());
    return nullptr;
  }
  ConnectMode mode = CurrentConnectMode();
  startStamp = start;
  // The name carries the start to the second. Two rides begun within one second (a scripted
  // run, a ride started again at once) would share it, and the second would overwrite the first
  // on disk or on the server: a name is never given twice, the later ride's is a second on.
  const std::string lastKey = "record_name_second_" + uid;
  // With 1700000000 stored as the last second, a start of 1700000000500 ms gives max(1700000000,
  // 1700000001) = 1700000001. The same line covers a clock set back between rides. Only the name
  // moves on: startStamp and the header keep the real start.
  int64_t second = start / 1000;
  if (auto last = ParseLong(engine::KeyValueStore::Get().GetString(lastKey, ""))) second = std::max(second, *last + 1);
  auto nameAt = [&](int64_t s) { return std::string(Prefix(mode)) + uid + "-" + FormatRecordTime(s * 1000) + "-log.st"; };
  while (fs::exists(fs::path(baseDir) / nameAt(second), ec)) ++second;
  // Stored before the file is opened, so a second is used up even if the open fails.
  engine::KeyValueStore::Get().SetString(lastKey, std::to_string(second));
  fileName = nameAt(second);
  FullName((fs::path(baseDir) / fileName).string());
  std::string err;
  auto file = RecordFile::Open(fullName_, RecordFile::Mode::Create, &err);
  if (!file) {
    engine::Log::Warning("Fatal Error Init Record File: ", err);
    return nullptr;
  }
  HoldFile(std::move(file));
  duringRecording = true;
  auto enc = std::make_unique<QuorinSTEncoder>(file_.get(), start);
  enc->WriteHeader(1, start, SportCode(mode));
  // Installed only after the header is written: a header failure is reported through the null
  // result below, not through the rider's one write warning.
  WarnOnWriteFailures(*enc);
  if (enc->status() != RecordWriteStatus::Ok) {
    engine::Log::Warning("Fatal Error Init Record File: ", ToString(enc->status()));
    ReleaseFile();
    duringRecording = false;
    return nullptr;
  }
  // The encoder sits in the member while the manifest is gathered and is then moved out again, so
  // the member is empty until the caller stores the result, as Init does.
  encoder = std::move(enc);
  std::string merr;
  // A manifest that cannot be written does not stop the ride; the stream is recorded all the same.
  if (!StoreManiFest(&merr)) engine::Log::Warning("[RECORD] manifest not written: ", merr);
  return std::move(encoder);
}

// Uses `start` when given, otherwise the ride clock. On failure nothing stays open or held, so the
// call can be repeated.
bool QuorinSTManager::Init(const std::string& uid, std::optional<int64_t> start) {
  encoder = CreateEncoder(uid, start ? *start : Now());
  if (!encoder) {
    duringRecording = false;
    ReleaseFile();
    return false;
  }
  return true;
}

// Continues the stream in `fn`. `startStamp` is the time base that the entries already in the file
// use, and `resetStamp` is the moment of resuming. The prefix is checked before the file is
// opened, so a wrong mode leaves the file untouched.
bool QuorinSTManager::ReCreateEncoder(const std::string& fn, int64_t startStamp, int64_t resetStamp,
                                      ConnectMode cMode, std::string* error) {
  std::string name = fn;
  // Removing the folder keeps a "MATCH_" or "ROWER_" inside the folder's own path from being
  // mistaken for the file name. The emptiness test is essential: find("") always succeeds and
  // erasing nothing would loop forever.
  if (!baseDir.empty())
    for (size_t at; (at = name.find(baseDir)) != std::string::npos;) name.erase(at, baseDir.size());
  size_t at = name.find(Prefix(cMode));
  if (at == std::string::npos) {
    if (error) *error = "record file " + fn + " is not a " + Prefix(cMode) + " file";
    return false;
  }
  std::error_code ec;
  // If the size cannot be read, file_size returns the largest value rather than 0, so the file is
  // appended to and not created anew.
  bool fresh = !fs::exists(fn, ec) || fs::file_size(fn, ec) == 0;
  std::string err;
  auto file = RecordFile::Open(fn, fresh ? RecordFile::Mode::Create : RecordFile::Mode::Append, &err);
  if (!file) {
    if (error) *error = err;
    return false;
  }
  FullName(fn);
  fileName = name.substr(at);
  if (fresh) {
    // Nothing to continue: a stream must open with its header, so start one.
    engine::Log::Warning("[RECORD] ", fn, " was missing or empty; a new stream starts in it");
    // With no earlier entries to agree with, the moment of resuming becomes the time base, and it
    // must match the header's timestamp.
    OpenEncoder(std::move(file), resetStamp);
    encoder->WriteHeader(1, resetStamp, SportCode(cMode));
  } else {
    // The old start stamp stays the base, so offsets written from now on line up with those
    // already in the file. The reset entry itself carries the absolute time of resuming.
    OpenEncoder(std::move(file), startStamp);
    st::ResetTimeStamp ts;
    ts.set_timestamp(static_cast<uint64_t>(resetStamp));
    encoder->WriteReStamp(ts);
  }
  return true;
}

// False leaves the file open and held, so the caller can call again once the disk has space. The
// path is released only after a successful close.
bool QuorinSTManager::EndEncoding() {
  if (!encoder || !file_) {
    engine::Log::Warning("[RECORD] EndEncoding without a record file");
    return false;
  }
  // The end marker goes into the writer once; a later call only retries what the disk refused.
  if (!endQueued_) {
    endQueued_ = true;
    encoder->WriteEndMarker();
  } else {
    encoder->DumpToFile();
  }
  // Flush runs only when the encoder reports success and holds no bytes, since flushing or closing
  // earlier would end the file short of its marker.
  if (encoder->status() != RecordWriteStatus::Ok || encoder->pending() > 0 || !file_->Flush()) {
    engine::Log::Warning("[RECORD] end of record failed: ", ToString(encoder->status()), " ", file_->LastError(), " (",
                         encoder->pending(), " bytes wait for space)");
    return false;
  }
  if (!file_->Close()) {
    engine::Log::Warning("[RECORD] end of record failed: ", file_->LastError());
    return false;
  }
  Unhold();
  duringRecording = false;
  return true;
}

namespace {

// A record file whose last bytes the disk refused after its ride: kept open with its writer
// and the bytes it holds until the disk takes them.
struct KeptEnd {
  // The encoder points into the file, so it is declared second and thus destroyed first. Moving
  // the pair is fine because a unique_ptr move leaves the file object at its address.
  std::unique_ptr<RecordFile> file;
  std::unique_ptr<QuorinSTEncoder> encoder;
  std::string path;
};
// Shared by all managers and, unlike the held set, without a lock, so it must be used from one
// thread only.
std::vector<KeptEnd>& KeptEnds() {
  static std::vector<KeptEnd> kept;
  return kept;
}
// True while a retry routine exists, so several kept files share one routine.
bool retryRunning = false;

std::mutex& HeldMutex() {
  static std::mutex m;
  return m;
}
// Paths of the files currently open for writing. A multiset lets two holders of one path each
// count, so the path stays held until both have let go.
std::multiset<std::string>& Held() {
  static std::multiset<std::string> held;
  return held;
}

// Tries the kept files once a second of the loop while any is left.
engine::Task<void> RetryKeptEnds() {
  // The destructor clears the flag when the routine ends, and also if it is destroyed while
  // waiting, so a later kept file can start a new one.
  struct Running {
    ~Running() { retryRunning = false; }
  } running;
  while (!KeptEnds().empty()) {
    co_await engine::WaitSeconds(1);
    QuorinSTManager::WritePendingEnds();
  }
}

void ReleaseHeld(const std::string& path) {
  std::lock_guard<std::mutex> lock(HeldMutex());
  auto it = Held().find(path);
  // Erasing by iterator removes one entry; erasing by value would also drop the other holders of
  // the same path.
  if (it != Held().end()) Held().erase(it);
}

}  // namespace

// Takes over the file and marks its path as held, after letting go of any previous one. A null
// file just leaves nothing held.
void QuorinSTManager::HoldFile(std::unique_ptr<RecordFile> file) {
  ReleaseFile();
  file_ = std::move(file);
  // Each file needs its own end marker; without this reset, EndEncoding would take the marker as
  // already queued by the previous file.
  endQueued_ = false;
  if (!file_) return;
  heldPath_ = file_->Path();
  std::lock_guard<std::mutex> lock(HeldMutex());
  Held().insert(heldPath_);
}

// Does not write out what the encoder still holds; EnSureFileClosed is the way to close without
// losing those bytes. The file goes first, so its path is not reported free while it is still
// open.
void QuorinSTManager::ReleaseFile() {
  file_.reset();
  Unhold();
}

void QuorinSTManager::Unhold() {
  // Makes a second call harmless: with a cleared path it cannot take away the entry of another
  // holder.
  if (heldPath_.empty()) return;
  ReleaseHeld(heldPath_);
  heldPath_.clear();
}

// Compares the exact text of the path, so another spelling of the same file is not found.
bool QuorinSTManager::HeldOpen(const std::string& path) {
  std::lock_guard<std::mutex> lock(HeldMutex());
  return Held().count(path) > 0;
}

// Adds no end marker of its own: a ride that skipped EndEncoding leaves a stream that
// CloseAsWritten can finish later. A marker already queued by EndEncoding is among the pending
// bytes and goes out with them.
void QuorinSTManager::EnSureFileClosed() {
  if (!file_ || !file_->IsOpen()) return;
  if (encoder && encoder->pending() > 0 && !encoder->DumpToFile()) {
    // The disk still refuses the last bytes: they are kept, with the file, for when it takes
    // them; the file stays held, so no upload reads it cut.
    engine::Log::Warning("[RECORD] ", encoder->pending(), " bytes of ", heldPath_,
                         " wait for space; written once the disk takes them");
    KeptEnds().push_back(KeptEnd{std::move(file_), std::move(encoder), heldPath_});
    // Cleared without ReleaseHeld on purpose: the path stays in the held set, and WritePendingEnds
    // releases it once the bytes are out.
    heldPath_.clear();
    duringRecording = false;
    if (!retryRunning) {
      retryRunning = true;
      engine::StartRoutine(RetryKeptEnds());
    }
    return;
  }
  if (!file_->Close()) engine::Log::Warning("[RECORD] closing the record file failed: ", file_->LastError());
  Unhold();
}

// Tries every kept file once and returns how many still wait. A file leaves the list as soon as
// its bytes are written and flushed, even if closing it then reports an error.
int QuorinSTManager::WritePendingEnds() {
  auto& kept = KeptEnds();
  std::vector<std::string> written;
  for (auto it = kept.begin(); it != kept.end();) {
    if (!it->encoder->DumpToFile() || it->encoder->pending() > 0) {
      ++it;
      continue;
    }
    if (!it->file->Close()) engine::Log::Warning("[RECORD] closing the record file failed: ", it->file->LastError());
    engine::Log::Info("[RECORD] the kept end of ", it->path, " is written; the record is whole");
    ReleaseHeld(it->path);
    written.push_back(it->path);
    it = kept.erase(it);
  }
  // The callbacks run after the loop because one that changes the kept list would invalidate the
  // iterator.
  for (const auto& path : written)
    if (onPendingWritten) onPendingWritten(path);
  return static_cast<int>(kept.size());
}

namespace {

// The entries of a stream file as framed: where the whole ones end, whether the last whole one
// is the end marker, and how far the decoder accepts their bodies.
struct Framing {
  // All three are byte counts from the start: `size` is the whole file, `framed` the end of the
  // last complete entry, and `valid` how far the decoder got.
  int64_t size = 0, framed = 0, valid = 0;
  bool endsWithMarker = false, readable = false;
  // An entry takes at most 2 + 255 = 257 bytes, so a longer undecoded rest cannot be one cut-off
  // entry and makes this false.
  bool clean = false;  // whole valid entries, at most a cut-off last one after them
};

Framing FrameOf(const std::string& path) {
  Framing f;
  std::ifstream in(path, std::ios::binary);
  if (!in) return f;
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  f.readable = true;
  f.size = static_cast<int64_t>(bytes.size());
  auto res = QuorinSTDecoder::DecodeBytes(bytes.data(), bytes.size(), QuorinSTDecoder::Handlers::IgnoreAll());
  f.valid = res.consumed;
  // A record stream opens with its header; anything else is not cut into.
  f.clean = res.ok() && !bytes.empty() && bytes[0] == static_cast<uint8_t>(STEntryType::Header) &&
            f.size - f.valid <= 2 + QuorinSTEncoder::kMaxBody;
  size_t at = 0;
  // Steps from entry to entry: one at 0 with length byte 10 fills bytes 0 to 11, so the next
  // starts at 12. If bytes 12 and 13 are both 0, that is the marker and `at` ends at 14. The flag
  // is set afresh for each whole entry, so a marker followed by another whole entry does not
  // count.
  while (at + 2 <= bytes.size() && static_cast<int64_t>(at) < f.valid) {
    size_t len = bytes[at + 1];
    // The body runs past the end of the file, so `at` stays at the start of this entry, which is
    // where CloseAsWritten cuts.
    if (at + 2 + len > bytes.size()) break;
    f.endsWithMarker = bytes[at] == 0 && len == 0;
    at += 2 + len;
  }
  f.framed = static_cast<int64_t>(at);
  return f;
}

}  // namespace

// False for a missing, empty or cut-off file, and for one with bytes after its last whole entry.
bool QuorinSTManager::StreamClosedWhole(const std::string& path) {
  Framing f = FrameOf(path);
  return f.readable && f.size > 0 && f.framed == f.size && f.endsWithMarker;
}

// Cuts and appends in place, so it must not run on a file that a writer still has open. True means
// there is nothing more to do, not that the stream now ends with a marker: a file that is not
// clean is left unchanged and also gives true.
bool QuorinSTManager::CloseAsWritten(const std::string& path, std::string* error) {
  Framing f = FrameOf(path);
  if (!f.readable) {
    if (error) *error = "cannot read " + path;
    return false;
  }
  if (f.size > 0 && f.framed == f.size && f.endsWithMarker) return true;
  if (!f.clean) {
    // Not a clean prefix of entries: nothing is cut from it, it goes as it is.
    engine::Log::Warning("[RECORD] ", path, " does not read as whole entries; left as it is");
    return true;
  }
  std::error_code ec;
  // Must come before the marker is appended, or a reader would take the marker's bytes as part of
  // the broken entry's body. With size 120 and framed 112, the last 8 bytes go.
  if (f.framed < f.size) {
    fs::resize_file(path, static_cast<uintmax_t>(f.framed), ec);
    if (ec) {
      if (error) *error = "cannot cut " + path + ": " + ec.message();
      return false;
    }
  }
  // If the cut-off entry followed a marker, the cut has made that marker the last entry again and
  // no second one is added.
  if (!f.endsWithMarker || f.framed == 0) {
    std::string err;
    auto file = RecordFile::Open(path, RecordFile::Mode::Append, &err);
    const uint8_t marker[2] = {0, 0};
    // A short write counts as a failure. The null test comes first, and the message below relies
    // on it to choose between the open error and the file's own.
    if (!file || file->Write(marker, 2) != 2 || !file->Close()) {
      if (error) *error = file ? file->LastError() : err;
      return false;
    }
  }
  engine::Log::Warning("[RECORD] ", path, " was not closed; closed as far as it reached the disk (",
                       f.size - f.framed, " bytes of a cut-off entry dropped)");
  return true;
}

// A missing file is not an error, and a failed delete is only logged, so callers cannot tell from
// here whether the file is gone.
void QuorinSTManager::ClearSTFile(const std::string& fn) {
  if (fn.empty()) return;
  std::error_code ec;
  if (fs::exists(fn, ec) && !fs::remove(fn, ec) && ec)
    engine::Log::Warning("[RECORD] cannot delete ", fn, ": ", ec.message());
}

void QuorinSTManager::ClearManiFile() {
  std::string path = GetFileFullName(manifestFileName);
  if (!path.empty()) ClearSTFile(path);
}

// lastFilePath is text read from the manifest, so the file is deleted only if it lies in the
// current rider's record folder. The path is forgotten in either case.
void QuorinSTManager::ClearAllFile() {
  ClearManiFile();
  if (!lastFilePath.empty()) {
    std::string folder = GetFileFullName(recordFolder);
    if (IsInside(lastFilePath, folder))
      ClearSTFile(lastFilePath);
    else
      engine::Log::Warning("[RECORD] saved record file outside the record folder left alone: ", lastFilePath);
  }
  lastFilePath.clear();
}

// Reads savedManifest, so ParseManiFest must have loaded it first. The cases must match the fields
// DefaultManifestState fills for each mode.
std::string QuorinSTManager::GetMatchNameByMatchType(MatchType t) {
  const RideManifest& m = savedManifest;
  const nlohmann::json* rec = nullptr;
  switch (t) {
    case MatchType::Relax:
    case MatchType::FreeRide:
    case MatchType::MusicFreeRide: rec = &m.freeRideInfo; break;
    case MatchType::Workout: rec = &m.workoutInfo; break;
    case MatchType::Competition: rec = &m.seriesEventInfo; break;
    case MatchType::Match:
    case MatchType::TeamWorkout:
    case MatchType::MusicTeam: rec = &m.eventInfo; break;
    case MatchType::MusicWorkout:
    case MatchType::MusicMatch: rec = &m.workoutInfo; break;
    case MatchType::DateRidingMatch:
    case MatchType::DateRidingWorkout: rec = &m.dateRidingDetailInfo; break;
    case MatchType::RowerRoomMatch: rec = &m.rowDetailInfo; break;
    case MatchType::FitRoute: rec = &m.selectFitRouteInfo; break;
    default: return "";
  }
  // A record is null when nothing was selected, and its name may be absent or not a string; each
  // of these gives an empty name.
  if (rec->is_object() && rec->contains("name") && (*rec)["name"].is_string()) return (*rec)["name"].get<std::string>();
  return "";
}

// Finds the road on which a distance falls. With roads of 1000, 500 and 800 and a plan of 2300, a
// distance of 1200 passes the sum 1000 but not 1500 and gives 1; exactly 1000 still gives 0, and
// 2300 or more gives -1. An empty list gives 0 before the plan is looked at.
int QuorinSTManager::GetRouteIdx(float totaldistance, float plannedDistance, const std::vector<float>& roadLengths) {
  if (roadLengths.empty()) return 0;
  if (totaldistance >= plannedDistance) return -1;
  float sum = 0;
  for (size_t i = 0; i < roadLengths.size(); ++i) {
    sum += roadLengths[i];
    if (totaldistance <= sum) return static_cast<int>(i);
  }
  return 0;
}

// The path and the skip flag are set after the hook has run, so no contributor can overwrite the
// path or take back a skip that was marked.
bool QuorinSTManager::StoreManiFest(std::string* error) {
  std::string path = GetFileFullName(manifestFileName);
  if (path.empty()) {
    if (error) *error = "no signed-in rider";
    return false;
  }
  RideManifest m = hooks.manifestState ? hooks.manifestState() : DefaultManifestState();
  m.lastSTFile = fullName_;
  m.skipTraining = m.skipTraining || skipTrainingMarked;
  return RideManifest::WriteFileAtomic(path, m.ToText(), error);
}

// No manifest, or no signed-in user, counts as success with cleared mode records. False means a
// manifest exists but cannot be read or parsed.
bool QuorinSTManager::ParseManiFest(std::string* error) {
  std::string path = GetFileFullName(manifestFileName);
  std::error_code ec;
  if (path.empty() || !fs::exists(path, ec)) {
    lastFilePath.clear();
    // Without a manifest the mode records are cleared; the other saved records keep their values.
    RideManifest& kept = savedManifest;
    for (nlohmann::json* r : {&kept.freeRideInfo, &kept.exploreMapInfo, &kept.seriesEventInfo, &kept.eventInfo,
                              &kept.dateRidingDetailInfo, &kept.rowDetailInfo, &kept.workoutInfo})
      *r = nullptr;
    kept.matchType = MatchType::Relax;
    kept.map = 0;
    matchType = MatchType::Relax;
    map = 0;
    return true;
  }
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  if (!in.good() && !in.eof()) {
    if (error) *error = "cannot read " + path;
    return false;
  }
  std::string err;
  auto m = RideManifest::Parse(text.str(), &err);
  if (!m) {
    if (error) *error = err;
    return false;
  }
  // Members are assigned only from here on, after a complete parse, so a broken manifest leaves
  // the earlier state as it was.
  savedManifest = *m;
  lastFilePath = m->lastSTFile;
  map = static_cast<uint32_t>(m->map);
  lastRoadChallengeResult = m->modeResult;
  connectSpeedDev = m->connectedSpeedDev;
  connectVornaEco = m->connectedVornaEco;
  isBlankDevice = m->isBlankDevice;
  isSeries = m->isSeries;
  isCamp = m->isCamp;
  matchType = m->matchType;
  isInGuide = m->guideState;
  _curDeviceSportType = m->deviceType;
  skipTraining = m->skipTraining;
  InObserverMode = m->inObserverMode;
  curSid = static_cast<int32_t>(m->curSid);
  isKeepRoom = m->isKeepRoom;
  roomID = static_cast<int32_t>(m->roomID);
  createRoomIDTime = m->createRoomIDTime;
  houseownerID = static_cast<uint32_t>(m->houseownerID);
  // Null becomes an empty object, so code that goes through the participants finds an object in
  // either case.
  participantInfoDic = m->participantInfoDic.is_null() ? nlohmann::json::object() : m->participantInfoDic;
  isKeepRowRoom = m->isKeepRowRoom;
  rowRoomID = static_cast<int32_t>(m->rowRoomID);
  rowCreateRoomIdTime = m->rowCreateRoomIdTime;
  rowHouseownerID = static_cast<uint32_t>(m->rowHouseownerID);
  rowParticipantInfoDic = m->rowParticipantInfoDic.is_null() ? nlohmann::json::object() : m->rowParticipantInfoDic;
  // These flags live on the root; if it does not exist yet, they are found only in savedManifest.
  if (auto* gc = GameController::manager) {
    gc->bEnterFirstRidingClass = m->bEnterFirstRidingClass;
    gc->isPowerLocked = m->isPowerLocked;
    gc->freeRideTip197 = m->freeRideTip197;
  }
  return true;
}

// The ordered type keeps the keys in file order, so a manifest that is read, changed in one place
// and saved again keeps its layout and any keys RideManifest does not know.
std::optional<nlohmann::ordered_json> QuorinSTManager::GetManiFestJson() {
  std::string path = GetFileFullName(manifestFileName);
  std::error_code ec;
  if (path.empty() || !fs::exists(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  // The last argument turns exceptions off; bad text gives a discarded value instead, tested
  // below.
  auto j = nlohmann::ordered_json::parse(text.str(), nullptr, false);
  if (j.is_discarded()) {
    engine::Log::Warning("[RECORD] manifest is not JSON: ", path);
    return std::nullopt;
  }
  return j;
}

// Writes `data` exactly as given. Unlike StoreManiFest, it fills in neither the record path nor
// the skip flag.
bool QuorinSTManager::SaveJsonToManiFest(const nlohmann::ordered_json& data, std::string* error) {
  std::string path = GetFileFullName(manifestFileName);
  if (path.empty()) {
    if (error) *error = "no signed-in rider";
    return false;
  }
  return RideManifest::WriteFileAtomic(path, data.dump(), error);
}

// The member is set first, so even without a manifest the mark is not lost: the next StoreManiFest
// writes it. An existing manifest is edited in place rather than gathered again, which leaves its
// other values as they were saved.
bool QuorinSTManager::MarkSkipTraining(std::string* error) {
  skipTrainingMarked = true;
  auto j = GetManiFestJson();
  if (!j) {
    if (error) *error = "no manifest";
    return false;
  }
  (*j)["skipTraining"] = true;
  return SaveJsonToManiFest(*j, error);
}

}  // namespace quorin
