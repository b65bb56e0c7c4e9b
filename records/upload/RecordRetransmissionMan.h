// The offline queue of rides that have not reached the server yet: one JSON entry file per ride
// in "<data>/<user id>/record_mani", sent again by a background pass until the server accepts it.
//
//   RecordRetransmissionMan::AddOneRecordToRetransmission(MatchType::Workout, key, summary, stPath, "");
//   RecordRetransmissionMan::TryToReTransmission();      // activity history shown / app start
//   RecordRetransmissionMan::isUploading = false;         // page hidden: the pass ends soon
//
// An entry that is no longer whole JSON is rebuilt from what it still holds, or set aside as
// "<entry>.bad" with the rider told (Hooks::setAside).
// Entry members: "mani" (summary JSON text), "stFilePath", "rankString" (or null), "matchType",
// "stAccepted" (true once the object storage holds the stream, so that a pass after a kill does not
// store it twice), "maniSent" (true from the moment the summary is first sent: a pass after a
// kill asks the server's history before sending it again) and "maniAccepted" (true once the
// server accepted the summary); older entries lack the three.
// Static service: everything but the pass itself runs on the main thread; the pass runs on its
// worker and starts its requests on the main thread.
#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "shell/RideTypes.h"

namespace quorin {

class RecordRetransmissionMan {
 public:
  static inline const std::string recordFolder = "record_mani";
  // Keep-going flag of the running pass.
  static inline std::atomic<bool> isUploading{false};

  // <data>/<user id>/record_mani/<name>; does not create the folder.
  static std::string GetFileFullName(const std::string& name);
  // The queue folder, created when missing.
  static std::string GetDirFullName();
  // Writes the entry `key` (created or overwritten in one piece). False with a log line on an
  // I/O error.
  static bool AddOneRecordToRetransmission(MatchType type, const std::string& key, const std::string& value,
                                           const std::string& stFilePath, const std::string& rankString);
  // Deletes the entry `key` if it exists.
  static void RmOneRecordRetransmission(const std::string& key);
  // Deletes the entry file (full path), then the stream file when it lies inside the rider's
  // record folder.
  static void RmFile(const std::string& recordFileName, const std::string& stFilePath);
  // Marks the entry's summary as accepted so that a later pass only repeats the rank step.
  static void MarkSummaryAccepted(const std::string& recordFileName);
  // Marks the entry's stream as stored so that a later pass does not store it again.
  static void MarkStreamAccepted(const std::string& recordFileName);
  // Marks that the entry's summary is being sent, before it goes: a later send asks the server
  // first whether it holds the ride. `sent` false clears it again (the server refused it).
  static void MarkSummarySent(const std::string& recordFileName, bool sent = true);
  // Whether the entry file holds member `name` as true (false when unreadable).
  static bool EntryFlag(const std::string& recordFileName, const char* name);
  // Requests a pass: sets isUploading and starts a worker over the folder's entries unless one is
  // alive.
  static void TryToReTransmission();
  // One queue entry as read.
  struct Entry {
    MatchType type = MatchType::Relax;
    std::string mani, stFilePath, rankString;
    bool summaryAccepted = false, streamAccepted = false, summarySent = false;
  };
  // The entry of an entry file's text. A text that is not whole JSON any more is rebuilt from
  // the members that still stand whole (`rebuilt` set), when the summary, the record file and
  // the type are among them; it then counts as sent, so that the server is asked first.
  static std::optional<Entry> ReadEntry(const std::string& text, bool* rebuilt = nullptr);
  // The record file an entry's text still names ("" when none).
  static std::string RecordNamedIn(const std::string& text);
  // Whether an entry of the queue names the record file `stFilePath` (by its file name).
  static bool Holds(const std::string& stFilePath);
  struct Hooks {
    // An entry could neither be read nor rebuilt and was set aside as `asidePath`: the rider is
    // told, with the record file it still names ("" when none). Main thread.
    std::function<void(const std::string& asidePath, const std::string& recordPath)> setAside;
  };
  static inline Hooks hooks;
  // Sends one entry; worker thread only (blocks while the main thread runs the requests).
  // Returns true when the entry is done (accepted or dropped).
  static bool SaveRidingInfoToServer(MatchType type, const std::string& recordFileName,
                                     const std::string& stFilePath, const std::string& recordString,
                                     const std::string& rankString, bool summaryAccepted,
                                     bool streamAccepted = false, bool summarySent = false);
  // True while a pass's worker runs.
  static bool PassRunning();
  // Stops the pass (after a request in flight is abandoned) and joins its worker: app shutdown
  // and tests. Main thread.
  static void Shutdown();
  // The entry files of the queue (full paths).
  static std::vector<std::string> Entries();
  // Deletes the temporary files a process killed between an entry's write and its rename left in
  // the queue folder (the entry itself stands whole); returns how many. Done by the first pass of
  // each queue folder in a process, while this app alone holds the data folder.
  static int ClearStaleTemporaries();
  // The rank address for `type` and the rank text, or "" when the type has no rank step;
  // false when the rank text lacks what the address needs.
  static bool RankPath(MatchType type, const std::string& rankString, std::string& path);

 private:
  static void Pass(std::vector<std::string> entries);
  // Sets the member `name` of the entry file to `value` (replaced whole); nothing when unreadable.
  static void MarkEntry(const std::string& recordFileName, const char* name, bool value = true);
  static inline std::thread thread_;
  static inline std::atomic<bool> running_{false};
  static inline std::atomic<bool> stop_{false};
};

}  // namespace quorin
