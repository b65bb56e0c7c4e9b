// Shared pieces of the ride upload: requests started on the main thread for a waiting worker,
// the proof code of the storage token request, the failure events and the rider's queue paths.
//
//   auto r = UploadSupport::PostFromWorker("/api/v2/riding/record", body, 0, &stop);  // worker
//   std::string code = UploadSupport::ProofCode("MATCH_1-log.st");
//
// PostFromWorker on worker threads only; the rest on any thread.
#pragma once

#include <atomic>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/SettleChecks.h"
#include "net/http/TaskableHTTP.h"

namespace quorin::UploadSupport {

// Starts POST API base + `path` (or a full address) with the rider's token and `body` on the
// main thread and waits for its outcome: at most `timeoutMs` (0 = until it ends or `stop` is set).
// nullopt when the wait ended first. On a counted worker (CountedWorker) the work under way
// passes to the main thread with the request and comes back with its answer.
std::optional<TaskableAccessResult> PostFromWorker(const std::string& path, const std::string& body,
                                                   int timeoutMs, const std::atomic<bool>* stop);
// A worker whose steps the main loop's outside-work checks see under way (engine/SettleChecks.h):
// the frames that wait for such work take each of its answers at the same frame however long
// the files, the sockets or the machine took. The main thread makes the Work when it hands the
// job over; the thread's first line takes it into one of these, which ends it with the thread.
//
//   std::thread([work = engine::SettleChecks::Work()]() mutable {
//     UploadSupport::CountedWorker counted(std::move(work));
//     auto r = UploadSupport::PostFromWorker(...);
//   });
class CountedWorker {
 public:
  explicit CountedWorker(engine::SettleChecks::Work work);
  ~CountedWorker();
  CountedWorker(const CountedWorker&) = delete;
  CountedWorker& operator=(const CountedWorker&) = delete;

 private:
  engine::SettleChecks::Work work_;
};

// Whether the server's ride history (its first page, the newest rides) holds the ride of
// `summary` (the same "startRidingTime"); `key` gets its record key. Asked before a summary
// whose earlier send may have been taken is sent again. No for a summary without a start
// time; Unknown when the history cannot be read. Worker threads only.
enum class OnServer { Yes, No, Unknown };
OnServer SummaryOnServer(bool rower, const std::string& summary, int timeoutMs, const std::atomic<bool>* stop,
                         std::string* key = nullptr);
// True when the request failed or the server answered anything but code 200.
inline bool Refused(const TaskableAccessResult& r) { return r.hasError() || r.code() != 200; }
// True when the server's own answer (an envelope) says it did not take the request; a reply
// that never came, broke off or could not be read leaves open whether it was taken.
inline bool RefusedByServer(const TaskableAccessResult& r) { return r.serverCode >= 0 && r.serverCode != 200; }
// MD5 of the proof prefix, `key` and the proof suffix (settings "record_proof_prefix" and
// "record_proof_suffix"), 32 lower-case hex digits.
std::string ProofCode(const std::string& key);
// Posts the failure event `name` with `members` to the log server (fire and forget, any thread).
// Callers pass codes and addresses only, never request bodies or proof codes.
void PostEvent(const std::string& name, const nlohmann::json& members);
// A failed block of the resumable storage upload: the root's upload-error handler gets the
// error's arguments {"offset", "error"} on the main thread (`sender` names the upload; any
// thread).
void RaiseBlockError(const std::string& sender, int64_t offset, const std::string& error);
// The storage token request body {"key", "size", "code"}.
std::string UpTokenBody(const std::string& key, int64_t size);
// The rider's record folder, where stream files live.
std::string RecordFolder();

}  // namespace quorin::UploadSupport
