#include "records/upload/RecordUploadMan.h"

#include "engine/text/Texts.h"
#include <chrono>
#include <thread>

#include <chrono>
#include <condition_variable>
#include <filesystem>

#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/SettleChecks.h"
#include "engine/Task.h"
#include "foundation/InfoConfirmAlert.h"
#include "net/api/ResultApi.h"
#include "net/http/HttpRequest.h"
#include "net/session/SessionExit.h"
#include "records/DeviceHubAccess.h"
#include "records/QuorinSTManager.h"
#include "records/RideRecorder.h"
#include "records/upload/ObjectStorageClient.h"
#include "records/upload/RecordRetransmissionMan.h"
#include "records/upload/UploadSupport.h"
#include "ride/bike/RideContext.h"
#include "shell/GameController.h"
#include "shell/I18N.h"
#include "shell/LoadingUI.h"

namespace quorin {

namespace fs = std::filesystem;

namespace {

constexpr int64_t kTicksAtUnixEpoch = 621355968000000000LL;

MatchType DefaultMatchType() { return GameController::manager ? GameController::manager->CurMatchType() : MatchType::Relax; }

std::string DefaultResultText(RecordUploadMan::Op op) {
  auto* gc = GameController::manager;
  if (!gc) return "";
  switch (op) {
    case RecordUploadMan::Op::Common: {
      MatchType t = gc->CurMatchType();
      return t == MatchType::Match || t == MatchType::DateRidingMatch ? gc->MatchResult : "";
    }
    case RecordUploadMan::Op::FreeRide: return gc->FreeRideResult;
    case RecordUploadMan::Op::Competition: return gc->CompetitionResult;
    case RecordUploadMan::Op::FitRoute: return gc->FitRouteResult;
    case RecordUploadMan::Op::RowRoomMatch: return gc->RowRoomMatchResult;
  }
  return "";
}

// The rider's two-button dialog of a failed upload; false when the app has none to show.
bool DefaultFailedDialog(RecordUploadMan::Op op, std::function<void()> leave, std::function<void()> retry) {
  auto* gc = GameController::manager;
  if (!gc || !gc->infoConfirmAlert) return false;
  bool upper = op == RecordUploadMan::Op::Common || op == RecordUploadMan::Op::RowRoomMatch;
  gc->infoConfirmAlert->ShowWithText(
      "Tips",
      // The key runs the title and the sentence together with two blanks; the tables give the
      // title and its sentence.
      Tr("Upload Failed  The record will be saved locally and uploaded again when the network is restored"),
      std::move(leave), std::move(retry), upper ? Tr("YES") : Tr("Yes"), Tr("RETRY"));
  return true;
}

bool HasConfirmDialog() { return GameController::manager && GameController::manager->infoConfirmAlert; }

// Runs the upload worker's outcome once it is set (on the main thread, in a frame).
engine::Task<void> TakeOutcome(engine::Completion<std::function<void()>> outcome) {
  std::function<void()> fn = co_await outcome;
  if (fn) fn();
}

// Posts `body` to `path` on the main thread and hands the outcome to `done` there.
engine::Task<void> PostOnMain(std::string path, std::string body, std::function<void(TaskableAccessResult)> done) {
  TaskableAccessResult r;
  try {
    auto req = HttpRequest::New(path);
    r = co_await req.Post(body);
  } catch (const std::exception& e) {
    r.exception = e.what();
  }
  done(std::move(r));
}

}  // namespace

void RecordUploadMan::Register() {
  // A rider who quits after a failed result send leaves the ride without its manifest (the
  // queue entry keeps the result).
  if (!ResultApi::resultHooks.clearManifest) ResultApi::resultHooks.clearManifest = [] { QuorinSTManager::ClearManiFile(); };
  // A race body built with the riding time still 0 fills it in; the ride keeps that time.
  if (!ResultApi::resultHooks.setRecordRidingTime)
    ResultApi::resultHooks.setRecordRidingTime = [](double seconds) {
      if (auto* gc = GameController::manager)
        if (auto* man = gc->Get<RecordUploadMan>()) man->recordRidingTime = seconds;
    };
  ManagerSlots::Install(kSlot, "recordUploadMan", [] { return std::make_unique<RecordUploadMan>(); });
}

void RecordUploadMan::Unregister() { ManagerSlots::Uninstall(kSlot); }

RecordUploadMan::~RecordUploadMan() {
  alive_->store(false);
  if (stop_) stop_->store(true);
  Join();
  std::vector<std::thread> stale;
  {
    std::lock_guard<std::mutex> lock(stalePuts_->m);
    stale.swap(stalePuts_->threads);
  }
  for (auto& t : stale)
    if (t.joinable()) t.join();
}

void RecordUploadMan::ShowOverlay(const std::string& text) {
  if (hooks.showOverlay) {
    hooks.showOverlay(text);
    return;
  }
  if (auto* gc = GameController::manager; gc && gc->loadingUI) gc->loadingUI->ShowWithText(text, 0);
}

void RecordUploadMan::HideOverlay() {
  if (hooks.hideOverlay) {
    hooks.hideOverlay();
    return;
  }
  if (auto* gc = GameController::manager; gc && gc->loadingUI) gc->loadingUI->Hide();
}

void RecordUploadMan::CheckValidate() {
  constexpr int kSpeedSlot = 2;
  int slot = hooks.defaultPowerDevice ? hooks.defaultPowerDevice() : DeviceHubAccess::DefaultPowerDevice();
  MatchType t = hooks.matchType ? hooks.matchType() : DefaultMatchType();
  if (slot == kSpeedSlot && (t == MatchType::FreeRide || t == MatchType::Competition)) recordValidate = false;
}

void RecordUploadMan::Join() {
  if (!worker_.joinable()) return;
  // The worker's requests run on the main thread: while it waits for one, a join here would
  // never end, so the worker is told to stop then (the ride stays queued for the next resend).
  while (workerDone_ && !workerDone_->load()) {
    if (waitingOnMain_ && waitingOnMain_->load() && stop_ && !stop_->load()) {
      engine::Log::Warning("[UPLOAD] the ride was left while its upload waited for the server; it is sent again later");
      stop_->store(true);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  worker_.join();
}

bool RecordUploadMan::CheckFinish(const std::function<void()>& func, const FinishInputs& in) {
  if (activityFinish) return false;
  // Millisecond differences are taken in 64-bit integers before dividing.
  const double elapsed = static_cast<double>(in.serverNowMs - in.startRidingTime) / 1000.0 + in.lastRacingTime;
  const double sinceEvent = static_cast<double>(in.serverNowMs - in.eventStartS * 1000) / 1000.0 + in.lastRacingTime;
  bool done = false;
  enum { kNone, kPowerTime, kElapsed, kElapsedRecord, kEvent, kFlagOnly } timeRule = kNone;
  bool music = false, result = false;
  switch (in.type) {
    case MatchType::Workout:
      done = in.powerRidingTime + in.skipedTime >= in.workoutDuration;
      timeRule = kPowerTime;
      break;
    case MatchType::MusicWorkout:
      done = in.cadenceRidingTime + in.skipedTime >= in.musicWorkoutDuration;
      timeRule = kElapsed;
      music = true;
      break;
    case MatchType::RowMusicWorkout:
      done = in.strokeRateTime + in.skipedTime >= in.musicWorkoutDuration;
      timeRule = kElapsed;
      music = true;
      break;
    case MatchType::MusicFreeRide:
      if (in.musicFreeRidePartBegun) break;
      [[fallthrough]];
    case MatchType::FreeRide:
      done = in.accumulateDistance > in.goalDistance;
      timeRule = kElapsedRecord;
      result = true;
      break;
    case MatchType::Competition:
    case MatchType::FitRoute:
      done = in.accumulateDistance > in.goalDistance;
      timeRule = kElapsedRecord;
      result = true;
      break;
    case MatchType::TeamWorkout:
    case MatchType::DateRidingWorkout:
      done = in.powerRidingTime >= in.workoutDuration;
      timeRule = kFlagOnly;
      break;
    case MatchType::MusicTeam:
      done = in.cadenceRidingTime >= in.musicWorkoutDuration;
      timeRule = kEvent;
      music = true;
      break;
    case MatchType::MusicMatch:
      done = in.musicMatchFinished && in.cadenceRidingTime >= in.musicWorkoutDuration;
      timeRule = kEvent;
      music = true;
      break;
    case MatchType::RowerRoomMatch:
      done = in.hasRowerRoomDetail && in.accumulateDistance > in.goalDistance;
      timeRule = kElapsed;
      result = true;
      break;
    default:
      break;
  }
  if (!done) return false;
  activityFinish = true;
  if (music) trainingFinished = true;
  switch (timeRule) {
    case kPowerTime:
      totalRidingTime = in.powerRidingTime;
      recordRidingTime = totalRidingTime;
      break;
    case kElapsed:
      totalRidingTime = elapsed;
      break;
    case kElapsedRecord:
      totalRidingTime = elapsed;
      recordRidingTime = totalRidingTime;
      break;
    case kEvent:
      totalRidingTime = sinceEvent;
      break;
    default:
      break;
  }
  if (timeRule != kFlagOnly) chartMaxIndex = in.chartLength;
  if (result && onBuildResult) onBuildResult(in.type);
  if (func) func();
  return true;
}

void RecordUploadMan::Init() {
  ridingRecord.reset();
  ridingRecordString.clear();
  onUploadingKey.clear();
  activityFinish = false;
  recordUploaded = false;
  recordValidate = true;
  rank = 0;
  recordRidingTime = 0;
  uploadKey.clear();
  uploadFailures = 0;
  summaryAccepted_ = false;
  rankAccepted_ = false;
  filePut_ = false;
  summaryInputs_.reset();
  totalRidingTime = 0;
  chartMaxIndex = 0;
  trainingFinished = false;
}

void RecordUploadMan::InitRidingRecord(const std::string& dt, int64_t times, const std::string& fitname) {
  ridingRecordString.clear();
  summaryAccepted_ = false;
  rankAccepted_ = false;
  filePut_ = false;
  summaryInputs_.reset();
  ridingRecord = RidingRecord{};
  ridingRecord->date = dt;
  ridingRecord->startRidingTime = times;
  ridingRecord->localfitName = fitname;
}

const std::string& RecordUploadMan::GenerateRidingRecordString() {
  if (!ridingRecordString.empty() || !ridingRecord) return ridingRecordString;
  RidingRecord::Inputs in = summaryInputs ? summaryInputs() : RidingRecord::Inputs{};
  // The result replies that precede the summary (race ranks, points, the workout's time) have
  // reached the result page by now; the summary carries what it holds.
  if (!in.resultRank && hooks.resultRank) in.resultRank = hooks.resultRank();
  summaryInputs_ = in;
  ridingRecordString = ridingRecord->Generate(in);
  return ridingRecordString;
}

void RecordUploadMan::RebuildSummaryWithResult() {
  if (!ridingRecord || !summaryInputs_ || !hooks.resultRank) return;
  RidingRecord::Inputs in = *summaryInputs_;
  in.resultRank = hooks.resultRank();
  std::string text = ridingRecord->Generate(in);
  if (text == ridingRecordString) return;
  ridingRecordString = std::move(text);
  MatchType type = hooks.matchType ? hooks.matchType() : DefaultMatchType();
  // The same entry, its summary now with the result; the rank text is accepted already.
  if (!onUploadingKey.empty())
    RecordRetransmissionMan::AddOneRecordToRetransmission(type, onUploadingKey, ridingRecordString,
                                                          ridingRecord->localfitName, "");
}

void RecordUploadMan::Upload(Op op, std::function<void()> callback) {
  if (busy_->load()) {
    engine::Log::Warning("[UPLOAD] an upload attempt is already running");
    return;
  }
  MatchType type = hooks.matchType ? hooks.matchType() : DefaultMatchType();
  std::string result = hooks.resultText ? hooks.resultText(op) : DefaultResultText(op);
  if (op == Op::Common || op == Op::RowRoomMatch) ShowOverlay("");
  if (!recordUploaded && ridingRecord) {
    int64_t ms = hooks.nowMs ? hooks.nowMs() : RideClock::Now();
    onUploadingKey = std::to_string(ms * 10000 + kTicksAtUnixEpoch);
    GenerateRidingRecordString();
    // The manifest is the ride's trace until the queue entry exists; it goes only after that.
    if (RecordRetransmissionMan::AddOneRecordToRetransmission(type, onUploadingKey, ridingRecordString,
                                                              ridingRecord->localfitName, result))
      QuorinSTManager::ClearManiFile();
    recordUploaded = true;
  }
  switch (op) {
    case Op::FreeRide:
      ShowOverlay(activityFinish ? Tr("Congratulations on completing the route challenge. Please wait while this ride is uploaded")
                                 : Tr("Please wait while this ride record is uploaded"));
      // The free-ride end entry precedes the closing entries of the stream.
      if (hooks.writeFreeRideEnd) hooks.writeFreeRideEnd(activityFinish);
      else if (RideRecorder::active) RideRecorder::active->FreeRideEnd(RideClock::Now(), activityFinish);
      break;
    case Op::Competition: ShowOverlay(Tr("Please wait while this ride record is uploaded")); break;
    case Op::FitRoute: ShowOverlay(activityFinish ? Tr("恭喜完成模拟路线，请等待骑行记录上传") : Tr("请等待骑行记录上传")); break;
    default: break;
  }
  if (hooks.finishStream) hooks.finishStream();
  if (summaryAccepted_) {  // only the result text is still missing
    ResultStep(op, std::move(callback));
    return;
  }
  SaveRidingInfoToServer(op, std::move(callback));
}

void RecordUploadMan::SaveRidingInfoToServer(Op op, std::function<void()> callback) {
  Join();
  if (!ridingRecord) {
    // Without a summary record there is nothing the server could take: the ride is not counted
    // as uploaded, and its manifest stays for the unfinished-ride check.
    engine::Log::Error("upload workout file FAILED ... OOPs.. the ride has no summary record");
    Failed(op, std::move(callback));
    return;
  }
  // The summary endpoint follows the rider's machine.
  bool rower = hooks.rower ? hooks.rower() : DeviceHubAccess::ConnectModeValue() == static_cast<int>(ConnectMode::Rower);
  std::string stPath = ridingRecord->localfitName;
  std::string key = ridingRecord->FitUrl();
  std::string entry = onUploadingKey.empty() ? "" : RecordRetransmissionMan::GetFileFullName(onUploadingKey);
  std::string summary = GenerateRidingRecordString();
  int tokenWait = tokenWaitMs, limit = attemptLimitMs;
  bool rankFirst = op == Op::FreeRide && !rankAccepted_ &&
                   !(hooks.resultText ? hooks.resultText(op) : DefaultResultText(op)).empty();
  bool skipPut = filePut_;
  // A summary sent before (an attempt whose answer was lost, or a start before a kill) may have
  // been taken: the server is asked before it is sent again.
  const bool sentBefore = !entry.empty() && RecordRetransmissionMan::EntryFlag(entry, "maniSent");
  std::error_code fec;
  if (!skipPut && fs::is_regular_file(stPath, fec)) {
    // Only a whole record is sent: one whose last bytes still wait for space on the disk stays
    // queued, and goes once it is written.
    if (QuorinSTManager::HeldOpen(stPath)) {
      engine::Log::Warning("[UPLOAD] the ride's record is not written whole yet (the storage is full); "
                           "it stays queued and is uploaded once it is");
      Failed(op, std::move(callback));
      return;
    }
    std::string why;
    if (!QuorinSTManager::StreamClosedWhole(stPath) && !QuorinSTManager::CloseAsWritten(stPath, &why)) {
      engine::Log::Warning("[UPLOAD] the ride's record cannot be closed: " + why + "; it stays queued");
      Failed(op, std::move(callback));
      return;
    }
  }
  auto alive = alive_;
  auto busy = busy_;
  auto stale = stalePuts_;
  busy->store(true);
  // `stop` tells the worker's waits that the manager is gone.
  auto stop = std::make_shared<std::atomic<bool>>(false);
  auto cb = std::make_shared<std::function<void()>>(std::move(callback));
  // The worker's outcome is taken on the main thread in a frame, not among the answers a frame
  // waits for: what it starts there (the result page and the page's own requests) begins at
  // that frame, as after any answer.
  engine::Completion<std::function<void()>> outcome;
  engine::StartRoutine(TakeOutcome(outcome));
  auto finish = [this, alive, busy, op, cb, rower, outcome](bool ok, std::string text, nlohmann::json data) {
    outcome.Set([this, alive, busy, op, cb, rower, ok, text, data] {
      busy->store(false);
      if (!alive->load()) return;
      if (!ok) {
        engine::Log::Warning(text);
        Failed(op, *cb);
        return;
      }
      summaryAccepted_ = true;
      QuorinSTManager::ClearManiFile();
      if (data.is_object() && data.contains("key") && data["key"].is_string()) uploadKey = data["key"].get<std::string>();
      // A cyclist's reply carries the rider's gold after this ride.
      if (!rower && data.is_object() && data.contains("totalGold") && data["totalGold"].is_number_integer()) {
        int32_t gold = data["totalGold"].get<int32_t>();
        if (hooks.setGold) hooks.setGold(gold);
        else if (auto* gc = GameController::manager) gc->userInfo.gold = gold;
      }
      if (hooks.onSummaryAccepted) hooks.onSummaryAccepted(data);
      ResultStep(op, *cb);
    });
  };
  // The file is in storage: the free-ride rank goes next, on the main thread.
  auto filed = [this, alive, busy, cb, outcome] {
    outcome.Set([this, alive, busy, cb] {
      busy->store(false);
      if (!alive->load()) return;
      filePut_ = true;
      FreeRideRankFirst(*cb);
    });
  };
  auto done = std::make_shared<std::atomic<bool>>(false);
  auto waiting = std::make_shared<std::atomic<bool>>(false);
  // A request through the main thread, marked so that a join on the main thread can stop it.
  auto postFromWorker = [waiting](const std::string& path, const std::string& body, int timeoutMs,
                                  const std::atomic<bool>* stopFlag) {
    waiting->store(true);
    auto r = UploadSupport::PostFromWorker(path, body, timeoutMs, stopFlag);
    waiting->store(false);
    return r;
  };
  workerDone_ = done;
  waitingOnMain_ = waiting;
  // The worker counts as outside work under way between its requests, until its outcome is set.
  worker_ = std::thread([=, work = engine::SettleChecks::Work()]() mutable {
    UploadSupport::CountedWorker counted(std::move(work));
    struct DoneMark {
      std::shared_ptr<std::atomic<bool>> done;
      ~DoneMark() { done->store(true); }
    } mark{done};
    auto t0 = std::chrono::steady_clock::now();
    auto elapsedMs = [&] {
      return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
    };
    std::atomic<bool>* stopFlag = stop.get();
    std::error_code ec;
    if (skipPut) {
      // Put in an earlier step of this upload.
    } else if (fs::is_regular_file(stPath, ec)) {
      int64_t size = static_cast<int64_t>(fs::file_size(stPath, ec));
      auto tok = postFromWorker("/api/v2/stuffs/record/uptoken", UploadSupport::UpTokenBody(key, size), tokenWait,
                                stopFlag);
      std::string token;
      if (tok && !UploadSupport::Refused(*tok) && tok->serverData.is_string()) token = tok->serverData.get<std::string>();
      if (tok && UploadSupport::Refused(*tok))
        UploadSupport::PostEvent("uploadTokenError", {{"code", tok->code()}, {"url", "/api/v2/stuffs/record/uptoken"}});
      if (token.empty()) return finish(false, "upload workout file FAILED ... OOPs.. no storage token", nullptr);
      if (elapsedMs() > limit) return finish(false, "Upload Time out", nullptr);
      ObjectStorageClient::PutExtra extra;
      extra.onBlockError = [](int64_t offset, const std::string& error) {
        UploadSupport::RaiseBlockError("RecordUploadMan", offset, error);
      };
      extra.cancel = std::make_shared<std::atomic<bool>>(false);
      // The put runs on its own thread; the attempt's limit covers it while it runs.
      struct PutState {
        std::mutex m;
        std::condition_variable cv;
        bool finished = false;
        ObjectStorageClient::PutRet ret;
      };
      auto state = std::make_shared<PutState>();
      std::thread put([state, token, key, stPath, extra] {
        auto r = ObjectStorageClient::PutFile(token, key, stPath, extra);
        UploadSupport::PostEvent("uploadError", {{"Exception", r.exception ? nlohmann::json(*r.exception) : nullptr},
                                                 {"ret", r.ToJson()}});
        std::lock_guard<std::mutex> lock(state->m);
        state->ret = std::move(r);
        state->finished = true;
        state->cv.notify_all();
      });
      bool inTime = false;
      {
        std::unique_lock<std::mutex> lock(state->m);
        auto deadline = t0 + std::chrono::milliseconds(limit);
        while (!state->finished && !stopFlag->load())
          if (state->cv.wait_until(lock, std::min(deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(100))) ==
                  std::cv_status::timeout &&
              std::chrono::steady_clock::now() >= deadline)
            break;
        inTime = state->finished && elapsedMs() <= limit;
      }
      if (!inTime) {
        // A late put does not count for this attempt: it is told to stop and left to end.
        extra.cancel->store(true);
        {
          std::lock_guard<std::mutex> lock(stale->m);
          stale->threads.push_back(std::move(put));
        }
        return finish(false, "Upload Time out", nullptr);
      }
      put.join();
      ObjectStorageClient::PutRet ret = state->ret;
      if (!ret.OK()) return finish(false, "upload workout file FAILED ... OOPs.. " + ret.error, nullptr);
      // Noted in the queue entry at once: a start after a kill from here on sends only the summary.
      if (!entry.empty()) RecordRetransmissionMan::MarkStreamAccepted(entry);
      engine::MainLoop::Post([key] { engine::Log::Info("upload riding fit file success ... Thanks.." + key); });
    } else {
      // Without its record the ride is not on the server: the summary alone would tell the rider
      // it was. The ride stays queued with whatever of it is left.
      return finish(false, "upload workout file FAILED ... OOPs.. the ride's record file is missing: " + stPath, nullptr);
    }
    if (rankFirst) return filed();
    if (sentBefore) {
      std::string recordKey;
      waiting->store(true);
      auto there = UploadSupport::SummaryOnServer(rower, summary, tokenWait, stopFlag, &recordKey);
      waiting->store(false);
      if (there == UploadSupport::OnServer::Unknown)
        return finish(false, "UPLOADING to SERVER failed!! the server's history cannot be read", nullptr);
      if (there == UploadSupport::OnServer::Yes) {
        engine::MainLoop::Post([] { engine::Log::Info("[UPLOAD] the server holds the summary already; not sent again"); });
        if (!entry.empty()) RecordRetransmissionMan::MarkSummaryAccepted(entry);
        return finish(true, "", nlohmann::json{{"key", recordKey}});
      }
    }
    const char* path = rower ? "/api/v1/rowing/record" : "/api/v2/riding/record";
    if (!entry.empty()) RecordRetransmissionMan::MarkSummarySent(entry);
    auto r = postFromWorker(path, summary, 0, stopFlag);
    if (!r) return finish(false, "UPLOADING to SERVER failed!!", nullptr);
    if (!entry.empty() && UploadSupport::RefusedByServer(*r)) RecordRetransmissionMan::MarkSummarySent(entry, false);
    if (UploadSupport::Refused(*r)) {
      UploadSupport::PostEvent("uploadRecordError", {{"code", r->code()}});
      return finish(false, "UPLOADING to SERVER failed!! code " + std::to_string(r->code()), nullptr);
    }
    if (!entry.empty()) RecordRetransmissionMan::MarkSummaryAccepted(entry);
    finish(true, "", r->serverData);
  });
  stop_ = stop;
}

void RecordUploadMan::DeleteTraces() {
  if (!onUploadingKey.empty()) RecordRetransmissionMan::RmOneRecordRetransmission(onUploadingKey);
  if (ridingRecord && QuorinSTManager::IsInside(ridingRecord->localfitName, UploadSupport::RecordFolder()))
    QuorinSTManager::ClearSTFile(ridingRecord->localfitName);
}

void RecordUploadMan::ResultStep(Op op, std::function<void()> callback) {
  std::string result = hooks.resultText ? hooks.resultText(op) : DefaultResultText(op);
  if (result.empty()) {
    DeleteTraces();
    if (callback) callback();
    return;
  }
  if (op == Op::FreeRide) {
    if (rankAccepted_) {  // the rank went before the summary
      DeleteTraces();
      if (callback) callback();
      return;
    }
    FreeRideResultStep(result, std::move(callback));
    return;
  }
  // The mode's result operation sends the text as it was stored (its reply fills the finish
  // page); the queue entry and the stream file go only once the server has accepted it.
  MatchType type = hooks.matchType ? hooks.matchType() : DefaultMatchType();
  MatchType mode = op == Op::Competition ? MatchType::Competition
                   : op == Op::Common    ? (type == MatchType::DateRidingMatch ? type : MatchType::Match)
                                         : type;
  const char* rankUrl = op == Op::Competition ? "/api/v3/challenge/rank/"
                        : op == Op::FitRoute  ? "/api/v2/match/myLine/end"
                        : op == Op::RowRoomMatch ? "/api/v2/match/row/event/{0}/rank"
                                                 : "/api/v3/event/rank/";
  auto alive = alive_;
  auto busy = busy_;
  busy->store(true);
  auto accepted = [this, alive, callback] {
    if (!alive->load()) return;
    DeleteTraces();
    if (callback) callback();
  };
  auto sent = [busy, accepted] {
    busy->store(false);
    accepted();
  };
  auto refused = [this, alive, busy, op, mode, result, rankUrl, accepted, callback] {
    busy->store(false);
    if (!alive->load()) return;
    UploadSupport::PostEvent("uploadRankError", {{"rankUrl", rankUrl}});
    engine::Log::Warning("[UPLOAD] result text refused; the ride stays queued");
    ++uploadFailures;
    if (hooks.showResendDialog) {
      auto retry = [this, alive, op, callback] {
        if (alive->load()) ResultStep(op, callback);
      };
      hooks.showResendDialog(retry, [] { QuorinSTManager::ClearManiFile(); });
      return;
    }
    // With no dialog to ask, the dialog's quit is taken: the queue sends the result later.
    if (!HasConfirmDialog()) {
      engine::Log::Error("[UPLOAD] result text refused and no dialog to ask the rider: leaving the ride, the ride stays queued");
      LeaveRide(true);
      return;
    }
    if (op == Op::FitRoute) ResultApi::FailSendFitRouteResultOf(result, accepted, true);
    else if (op == Op::RowRoomMatch) ResultApi::FailSendRowRoomResultOf(result, accepted, true);
    else ResultApi::FailSendResultOf(mode, result, accepted, true);
  };
  if (op == Op::FitRoute) ResultApi::SendFitRouteResultOf(result, sent, refused);
  else if (op == Op::RowRoomMatch) ResultApi::SendRowRoomMatchResultOf(result, sent, refused);
  else ResultApi::SendMatchResultOf(mode, result, 0, sent, refused);
}

void RecordUploadMan::FreeRideResultStep(const std::string& result, std::function<void()> callback) {
  std::string path;
  RecordRetransmissionMan::RankPath(MatchType::FreeRide, result, path);
  auto alive = alive_;
  auto busy = busy_;
  busy->store(true);
  engine::StartRoutine(PostOnMain(path, result, [this, alive, busy, path, callback](TaskableAccessResult r) {
    busy->store(false);
    if (!alive->load()) return;
    if (UploadSupport::Refused(r)) {
      UploadSupport::PostEvent("uploadRankError", {{"code", r.code()}, {"rankUrl", path}});
      engine::Log::Warning("[UPLOAD] result text refused, code " + std::to_string(r.code()));
      Failed(Op::FreeRide, callback, false);
      return;
    }
    DeleteTraces();
    if (r.serverData.is_object()) {
      auto& d = r.serverData;
      rank = d.contains("rank") && d["rank"].is_number_integer() ? d["rank"].get<int32_t>() : 0;
    }
    if (hooks.onRankAccepted) hooks.onRankAccepted(r.serverData);
    if (callback) callback();
  }));
}

void RecordUploadMan::FreeRideRankFirst(std::function<void()> callback) {
  std::string result = hooks.resultText ? hooks.resultText(Op::FreeRide) : DefaultResultText(Op::FreeRide);
  std::string path;
  RecordRetransmissionMan::RankPath(MatchType::FreeRide, result, path);
  auto alive = alive_;
  auto busy = busy_;
  busy->store(true);
  engine::StartRoutine(PostOnMain(path, result, [this, alive, busy, path, result, callback](TaskableAccessResult r) {
    busy->store(false);
    if (!alive->load()) return;
    if (UploadSupport::Refused(r)) {
      UploadSupport::PostEvent("uploadRankError", {{"code", r.code()}, {"rankUrl", path}});
      engine::Log::Warning("[UPLOAD] result text refused, code " + std::to_string(r.code()));
      Failed(Op::FreeRide, callback);
      return;
    }
    rankAccepted_ = true;
    ResultApi::MarkAccepted(path, result);
    if (r.serverData.is_object()) {
      auto& d = r.serverData;
      rank = d.contains("rank") && d["rank"].is_number_integer() ? d["rank"].get<int32_t>() : 0;
    }
    if (hooks.onRankAccepted) hooks.onRankAccepted(r.serverData);
    RebuildSummaryWithResult();
    SaveRidingInfoToServer(Op::FreeRide, callback);
  }));
}

void RecordUploadMan::LeaveRide(bool clearManifest) {
  if (clearManifest) QuorinSTManager::ClearManiFile();
  if (hooks.exitGame) hooks.exitGame();
  else Util::ExitGame();
}

void RecordUploadMan::Failed(Op op, std::function<void()> callback, bool hideOverlay) {
  auto alive = alive_;
  ++uploadFailures;
  if (hideOverlay) HideOverlay();
  // Leaving clears the manifest only when the queue holds the ride; otherwise the manifest is
  // the only trace left for the unfinished-ride check.
  std::error_code ec;
  bool queued = !onUploadingKey.empty() && fs::exists(RecordRetransmissionMan::GetFileFullName(onUploadingKey), ec);
  auto leave = [this, alive, queued] {
    if (queued && !alive->load()) QuorinSTManager::ClearManiFile();
    if (alive->load()) LeaveRide(queued);
  };
  auto retry = [this, alive, op, callback] {
    if (alive->load()) Upload(op, callback);
  };
  if (hooks.showFailedDialog) {
    hooks.showFailedDialog(leave, retry);
  } else if (!DefaultFailedDialog(op, leave, retry)) {
    // Nobody to ask: the dialog's confirm is taken, so the ride does not wait on a screen
    // without its overlay; the queue sends the ride later.
    engine::Log::Error("[UPLOAD] upload failed and no dialog to ask the rider: leaving the ride, the ride stays queued");
    leave();
  }
}

}  // namespace quorin
