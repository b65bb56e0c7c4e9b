// The finish upload of the rider's own ride: queues the ride in the offline queue, ends the
// stream file, uploads it to object storage, posts the summary and the mode's result text, and
// deletes the queue entry and the stream file once the server has accepted all of it. A failed
// step leaves the ride queued and asks the rider to leave (the queue sends it later) or retry.
//
//   RecordUploadMan man;
//   man.InitRidingRecord("2025-12-18 09:00", startMs, stMan.fullName());
//   man.summaryInputs = [&] { return BuildInputsFromRide(); };
//   man.UploadCommonRecord([] { ShowResult(); });
//
// Main thread only; the upload runs on its own worker, which starts its requests on the main
// thread and hands every outcome back there.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "records/upload/RidingRecord.h"
#include "shell/ManagerSlots.h"
#include "shell/RideTypes.h"

namespace quorin {

class RecordUploadMan : public RootManager {
 public:
  static constexpr int kSlot = 24;
  // Installs the manager's factory in the root's slot "recordUploadMan"; Unregister removes it.
  static void Register();
  static void Unregister();

  // Which upload operation ended the ride; it picks the result text and its request.
  enum class Op { Common, FreeRide, Competition, FitRoute, RowRoomMatch };

  // What the manager reads of the app and shows the rider; defaults read the root state
  // object and use its confirm dialog. Tests replace them.
  struct Hooks {
    std::function<MatchType()> matchType;
    std::function<bool()> rower;  // the rider rows (default: the device hub's machine)
    // The operation's result text ("" when the ride has none).
    std::function<std::string(Op)> resultText;
    // Ends the stream file (writes its closing entries once).
    std::function<void()> finishStream;
    // Upload failed: `leave` exits the ride (the queue keeps it), `retry` tries again.
    std::function<void(std::function<void()> leave, std::function<void()> retry)> showFailedDialog;
    // The result text was refused: `retry` sends it again, `quit` leaves the ride.
    std::function<void(std::function<void()> retry, std::function<void()> quit)> showResendDialog;
    // Local clock in Unix ms (the queue key).
    std::function<int64_t()> nowMs;
    // Server reply of an accepted summary ("key", "totalGold", "medals").
    std::function<void(const nlohmann::json& data)> onSummaryAccepted;
    // Server reply of an accepted free-ride rank (the other modes' replies go to the finish
    // page through the result operations).
    std::function<void(const nlohmann::json& data)> onRankAccepted;
    // The busy overlay with `text` / hidden. Default: the root's loading overlay.
    std::function<void(const std::string& text)> showOverlay;
    std::function<void()> hideOverlay;
    // Leaves the ride (the upload-failed dialog's confirm). Default: the session's ExitGame.
    std::function<void()> exitGame;
    // Writes the free-ride end entry (route finished or not) while the ride still records.
    // Default: the ride's recorder.
    std::function<void(bool finished)> writeFreeRideEnd;
    // The device hub's default power source slot. Default: the hub's.
    std::function<int()> defaultPowerDevice;
    // The signed-in rider's gold after an accepted cyclist's summary. Default: the root's user.
    std::function<void(int32_t gold)> setGold;
    // The result page's rank, time and points for the summary, read when the summary is built
    // (none: the page holds neither a rank nor a time). Default: none.
    std::function<std::optional<RidingRecord::Inputs::ResultRank>()> resultRank;
  };
  Hooks hooks;
  // Builds the summary's inputs from the ride when the summary is first needed.
  std::function<RidingRecord::Inputs()> summaryInputs;

  // Timing limits: the storage token wait and the whole token-and-file attempt.
  int tokenWaitMs = 5000;
  int attemptLimitMs = 60000;

  std::string onUploadingKey;
  bool recordUploaded = false;
  bool recordValidate = true;
  int32_t rank = 0;
  bool activityFinish = false;
  double recordRidingTime = 0;
  std::optional<RidingRecord> ridingRecord;
  std::string ridingRecordString;
  std::string uploadKey;  // the server's record key of the accepted summary
  // Failed steps of this ride's upload so far (each one put its dialog to the rider).
  int uploadFailures = 0;

  // What the finish check reads of the ride each frame.
  struct FinishInputs {
    MatchType type = MatchType::Relax;
    float powerRidingTime = 0, cadenceRidingTime = 0, strokeRateTime = 0, accumulateDistance = 0;
    float skipedTime = 0;
    float workoutDuration = 0, musicWorkoutDuration = 0;
    float goalDistance = 0;            // route, series event, rower room or fit route length
    bool hasRowerRoomDetail = false;
    bool musicFreeRidePartBegun = false;
    bool musicMatchFinished = false;   // the music race is in its finish state
    int64_t serverNowMs = 0, startRidingTime = 0;
    int64_t eventStartS = 0;           // MusicTeam event / MusicMatch race start, seconds
    double lastRacingTime = 0;         // racing time restored after a crash
    int chartLength = 0;               // entries of the ride's sample time list
  };
  // Set by the finish check for the in-ride display and the result page.
  double totalRidingTime = 0;
  int chartMaxIndex = 0;
  bool trainingFinished = false;
  // Builds the mode's result text when its goal is reached (FreeRide, Competition,
  // RowerRoomMatch, FitRoute); the caller stores it where its mode keeps it.
  std::function<void(MatchType)> onBuildResult;

  // Every frame while riding: a speed sensor as the default power source in a FreeRide or a
  // Competition makes the ride not rankable (recordValidate false until the next Init).
  void CheckValidate();
  bool RecordValidate() const { return recordValidate; }

  // The finish check, every frame: when the ride's goal is reached for the first time sets
  // activityFinish and the ride time, builds the result text and runs `func`. True then.
  bool CheckFinish(const std::function<void()>& func, const FinishInputs& in);

  RecordUploadMan() = default;
  ~RecordUploadMan() override;
  RecordUploadMan(const RecordUploadMan&) = delete;
  RecordUploadMan& operator=(const RecordUploadMan&) = delete;

  bool HasEnterUploading() const { return recordUploaded; }
  // Resets the ride's state (the in-ride display was created).
  void Init();
  // A new summary record for the ride that starts recording now.
  void InitRidingRecord(const std::string& dt, int64_t times, const std::string& fitname);
  // Builds the summary text once per ride; returns it.
  const std::string& GenerateRidingRecordString();

  // The finish upload by operation; `callback` runs once the summary and, where the ride has one,
  // its result text have been accepted.
  void UploadCommonRecord(std::function<void()> callback) { Upload(Op::Common, std::move(callback)); }
  void UploadFreeRide(std::function<void()> callback) { Upload(Op::FreeRide, std::move(callback)); }
  void UploadCompetition(std::function<void()> callback) { Upload(Op::Competition, std::move(callback)); }
  void UploadFitRoute(std::function<void()> callback) { Upload(Op::FitRoute, std::move(callback)); }
  void UploadRowRoomMatch(std::function<void()> callback) { Upload(Op::RowRoomMatch, std::move(callback)); }
  void Upload(Op op, std::function<void()> callback);

  // True while an attempt's worker runs.
  bool Busy() const { return busy_->load(); }
  // Joins a finished or abandoned worker (shutdown, tests).
  void Join();

 private:
  struct Attempt;
  void SaveRidingInfoToServer(Op op, std::function<void()> callback);
  void ResultStep(Op op, std::function<void()> callback);
  void FreeRideResultStep(const std::string& result, std::function<void()> callback);
  // A route ridden in a free ride: the rank post goes between the file and the summary, so
  // that the summary carries the result page's rank; then the summary follows.
  void FreeRideRankFirst(std::function<void()> callback);
  // Builds the summary again from its first inputs with the result page's rank, and keeps the
  // queue entry in step (its rank text already accepted).
  void RebuildSummaryWithResult();
  void Failed(Op op, std::function<void()> callback, bool hideOverlay = true);
  // Leaves the ride with the ride queued; the manifest goes only when `clearManifest`.
  void LeaveRide(bool clearManifest);
  void ShowOverlay(const std::string& text);
  void HideOverlay();
  void DeleteTraces();

  bool summaryAccepted_ = false;
  bool rankAccepted_ = false;  // the free-ride rank post went before the summary
  bool filePut_ = false;       // this ride's stream file is in storage
  std::optional<RidingRecord::Inputs> summaryInputs_;  // what the summary was first built from
  std::shared_ptr<std::atomic<bool>> stop_;
  // The worker has ended; the worker waits for a request that runs on the main thread.
  std::shared_ptr<std::atomic<bool>> workerDone_, waitingOnMain_;
  std::shared_ptr<std::atomic<bool>> busy_ = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);
  std::thread worker_;
  // Put threads of attempts that ran out of time; they stop at their next request and are
  // joined when the manager goes.
  struct StalePuts {
    std::mutex m;
    std::vector<std::thread> threads;
  };
  std::shared_ptr<StalePuts> stalePuts_ = std::make_shared<StalePuts>();
};

}  // namespace quorin
