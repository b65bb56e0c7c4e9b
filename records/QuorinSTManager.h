// QuorinSTManager: the record session of one ride. It names and creates the ride's stream file
// in the rider's record folder ("<data>/<user id>/records/MATCH_<uid>-<local time>-log.st"),
// re-opens an unfinished ride's file for appending, ends the recording with the end marker, and
// keeps the ride manifest "<data>/<user id>/MATCH_MANI". Its static fields carry a saved ride
// from the home page into the next ride.
//
//   QuorinSTManager stMan;                            // held by the ride driver
//   auto back = stMan.TryToRestoreRecordInGame(now, ctx);
//   stMan.encoder->WriteRecord(...);                  // once a second while duringRecording
//   stMan.EndEncoding();
//
// Main thread only (static fields included).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "records/QuorinSTEncoder.h"
#include "records/RecordFile.h"
#include "records/RideManifest.h"
#include "records/RideRestore.h"
#include "shell/RideTypes.h"

namespace quorin {

// What the record session reads of the app; each member has a default that reads the app's
// own state, tests replace them.
struct RecordSessionHooks {
  // Shows the rider a record problem (the hook, else the root's confirm dialog); with
  // `yesQuits` the dialog's YES ends the app.
  static void TellRider(const std::string& title, const std::string& text, bool yesQuits);
  // The signed-in rider's id in decimal ("" when nobody is signed in). Default: "UserID" in
  // the key-value store.
  std::function<std::string()> userId;
  // The rider's machine. Default: the device hub's connect mode.
  std::function<ConnectMode()> connectMode;
  // The ride's clock in Unix ms, for the file name, the header and the entries. Default: the
  // ride clock (RideClock::Now).
  std::function<int64_t()> now;
  // The ride state the manifest saves (lastSTFile is filled by the manager). Default: built
  // from the root state object's mode and selected records.
  std::function<RideManifest()> manifestState;
  // Tells the rider something went wrong with the record (title, text). Default: the root's
  // confirm dialog with one button.
  std::function<void(const std::string& title, const std::string& text)> tellRider;
  // Warns the rider during the ride, without stopping it (the record cannot be written).
  // Default: the root's full-screen toast.
  std::function<void(const std::string& text)> warnRider;
};

// The ride state saved when no manifestState hook is set (a hook may build on it).
RideManifest DefaultManifestState();

// Lays one owner's fields over the manifest state that the owners joined before it build (the
// default state first). Each owner joins once, with its own `joined` flag; once the hook was
// cleared (a new app) it joins again.
void JoinManifestState(bool& joined, std::function<void(RideManifest&)> add);

class QuorinSTManager {
 public:
  static inline const std::string manifestFileName = "MATCH_MANI";
  static inline const std::string recordFolder = "records";

  // --- saved ride, shared by every manager (home page -> next ride) ---
  static inline std::string lastFilePath;
  static inline uint32_t map = 0;
  static inline std::string lastRoadChallengeResult;
  static inline bool restoreLastUnfinish = false;
  // The manifest as last read by ParseManiFest (its records: freeRideInfo, eventInfo, ...).
  static inline RideManifest savedManifest;
  // A class step was skipped in this ride: every later manifest write keeps "skipTraining", so
  // that a later write (the power lock, a speed sensor seen) cannot turn a skipped workout back
  // into one the home page offers to resume.
  static inline bool skipTrainingMarked = false;
  static inline RecordSessionHooks hooks;

  // --- this ride ---
  bool duringRecording = false;
  std::unique_ptr<QuorinSTEncoder> encoder;
  std::string fileName;
  bool InObserverMode = false;
  bool isKeepRowRoom = false;
  int32_t rowRoomID = 0;
  int64_t rowCreateRoomIdTime = 0;
  uint32_t rowHouseownerID = 0;
  nlohmann::json rowParticipantInfoDic = nlohmann::json::object();
  bool isKeepRoom = false;
  int32_t roomID = 0;
  int64_t createRoomIDTime = 0;
  uint32_t houseownerID = 0;
  nlohmann::json participantInfoDic = nlohmann::json::object();
  bool isCamp = false;
  bool isSeries = false;
  bool connectSpeedDev = false;
  bool connectVornaEco = false;
  bool isBlankDevice = true;
  int32_t curSid = -1;
  MatchType matchType = MatchType::Relax;
  bool isInGuide = false;
  bool skipTraining = false;
  ConnectMode _curDeviceSportType = ConnectMode::Bicycle;
  std::string baseDir;
  float lastRacingTime = 0;
  int64_t startStamp = 0;  // the new stream's start (Unix ms), as in its name and header

  QuorinSTManager();
  ~QuorinSTManager();
  QuorinSTManager(const QuorinSTManager&) = delete;
  QuorinSTManager& operator=(const QuorinSTManager&) = delete;

  // Absolute path of the stream file; setting it logs the new path.
  const std::string& FullName() const { return fullName_; }
  void FullName(const std::string& path);

  // Shows the rider a record problem (the hook, else the root's confirm dialog); with
  // `yesQuits` the dialog's YES ends the app.
  static void TellRider(const std::string& title, const std::string& text, bool yesQuits);
  // The warning a ride shows once when its record cannot be written (a full disk).
  static inline const std::string kWriteFailedText =
      "The storage is full: this ride's record cannot be saved until some space is freed.";
  // The signed-in rider's id ("" when nobody is signed in).
  static std::string CurrentUserId();
  // <data folder>/<signed-in user id>/<name>, the user read at each call; "" without a user.
  static std::string GetFileFullName(const std::string& name);

  // Starts a new stream file for `uid` whose name and header carry `start` (Unix ms, the ride
  // clock; default: now), then the manifest; false with a warning when it cannot be created
  // (then nothing is recorded).
  bool Init(const std::string& uid, std::optional<int64_t> start = std::nullopt);
  // Continues the stream file `fn`: opens it for appending and writes a ResetTimeStamp of
  // `resetStamp`; a missing or empty file starts a new stream with its header instead. False
  // with `error` when `fn` lacks the prefix of `cMode` or cannot be opened.
  bool ReCreateEncoder(const std::string& fn, int64_t startStamp, int64_t resetStamp, ConnectMode cMode,
                       std::string* error);
  // Writes the end marker, closes the file and ends the recording; on an error the warning is
  // logged, the file stays and duringRecording stays true. Returns whether it ended. Called
  // again after a failure, it only tries once more to write what is still pending.
  bool EndEncoding();
  // True once the end marker was handed to the writer but the disk has not taken all of it:
  // the closing entries are written, the file is not whole yet.
  bool EndWaiting() const { return endQueued_ && duringRecording; }
  // Closes the file if one is open (warning on an error). A file whose bytes the disk still
  // refuses is not closed: it is kept with its pending bytes until they are written (see
  // WritePendingEnds).
  void EnSureFileClosed();

  // --- record files this process still writes (any thread may ask) ---
  // True while a record session of this process holds `path` open, or keeps bytes of it that
  // the disk refused: such a stream is not whole yet and must not be read for upload.
  static bool HeldOpen(const std::string& path);
  // True when the stream file at `path` reads as whole entries that end with the end marker.
  static bool StreamClosedWhole(const std::string& path);
  // Closes a stream that no session holds any more as far as it reached the disk: a cut-off
  // last entry is cut away and the end marker appended (nothing when it is whole already, or
  // when it does not read as whole entries: then it is left as it is). False with the reason
  // when the file cannot be read or written.
  static bool CloseAsWritten(const std::string& path, std::string* error = nullptr);
  // Writes once more the pending bytes of the record files kept after their ride (a full
  // disk); each one written whole is closed. Returns how many are still waiting. Main thread.
  static int WritePendingEnds();
  // Runs on the main thread when a kept record file has been written whole.
  static inline std::function<void(const std::string& path)> onPendingWritten;

  // True when `path` names a file inside `folder` (both made absolute, ".." resolved).
  static bool IsInside(const std::string& path, const std::string& folder);
  // Deletes the file `fn` when it exists.
  static void ClearSTFile(const std::string& fn);
  // Deletes the rider's manifest when it exists.
  static void ClearManiFile();
  // Deletes the manifest and the saved stream file, the latter only when it lies in the
  // rider's record folder; empties lastFilePath.
  static void ClearAllFile();

  // Display name of the saved ride of mode `t` (from its saved record), "" for modes without.
  static std::string GetMatchNameByMatchType(MatchType t);
  // Index of the planned road holding `totaldistance` metres: -1 at or past `plannedDistance`,
  // 0 when the roads end first or the mode has no planned route (`roadLengths` empty).
  static int GetRouteIdx(float totaldistance, float plannedDistance, const std::vector<float>& roadLengths);

  // Writes the manifest for the current ride (atomically). False with the reason on an error.
  bool StoreManiFest(std::string* error = nullptr);
  // Reads the rider's manifest into the saved-ride fields; no manifest clears them. False with
  // the reason when the manifest cannot be read.
  bool ParseManiFest(std::string* error = nullptr);
  // The manifest's JSON tree, or nullopt (missing file, or not JSON: logged).
  static std::optional<nlohmann::ordered_json> GetManiFestJson();
  // Replaces the manifest with `data` (atomically). False with the reason on an error.
  static bool SaveJsonToManiFest(const nlohmann::ordered_json& data, std::string* error = nullptr);
  // The workout skip action: marks "skipTraining" in the manifest, now and in every later write
  // of this ride.
  static bool MarkSkipTraining(std::string* error = nullptr);

  // Starts the ride's recording at `current_time_stamp` (Unix ms): a new stream file with its
  // ActStart (and ChallengeStart in a free ride), or, when the rider chose to resume, the saved
  // ride read back and continued in its file. See RestoredRide for what comes back.
  RestoredRide TryToRestoreRecordInGame(int64_t current_time_stamp, const RideRestoreContext& ctx);

 private:
  std::unique_ptr<QuorinSTEncoder> CreateEncoder(const std::string& uid, int64_t start);
  void OpenEncoder(std::unique_ptr<RecordFile> file, int64_t startStamp);
  void RestoreInto(RestoredRide& out, int64_t now, const RideRestoreContext& ctx);

  // Takes `file` as the stream's file and registers it as held open.
  void HoldFile(std::unique_ptr<RecordFile> file);
  // Drops the file (its writer must go too) and the registration.
  void ReleaseFile();
  // Drops the registration only: the closed file stays for the writer, which reports later
  // writes as going to a closed file.
  void Unhold();

  std::string fullName_;
  std::unique_ptr<RecordFile> file_;
  std::string heldPath_;    // the path registered as held open ("" when none)
  bool endQueued_ = false;  // the end marker is in the writer (written or pending)
};

// The local date and time of `unixMs` as "yyyy-MM-dd-HH-mm-ss".
std::string FormatRecordTime(int64_t unixMs);

}  // namespace quorin
