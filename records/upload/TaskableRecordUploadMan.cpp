/*
 * Uploads a ride in three dependent steps: a storage token for the stream file, the file itself,
 * then the summary text, with a failure at one step ending the routine with false. The file goes
 * out on its own thread while the routine waits on the main loop for either its end or the
 * deadline. The two sides share a PutState, and the thread is parked in pending until JoinPending
 * collects it.
 */
#include "records/upload/TaskableRecordUploadMan.h"

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "net/http/HttpRequest.h"
#include "records/upload/ObjectStorageClient.h"
#include "records/upload/UploadSupport.h"

namespace quorin {

namespace fs = std::filesystem;

namespace {

std::mutex pendingMu;
std::vector<std::thread> pending;

// Held through a shared_ptr by both the upload thread and the waiting routine, so a thread that
// loses the race still writes to live memory.
struct PutState {
  std::atomic<bool> finished{false};
  std::atomic<bool> ok{false};
};

}  // namespace

void TaskableRecordUploadMan::JoinPending() {
  std::vector<std::thread> threads;
  {
    std::lock_guard lock(pendingMu);
    // Swapping the list out lets the joins run without the lock, so a new upload can be registered
    // meanwhile.
    threads.swap(pending);
  }
  for (auto& t : threads)
    if (t.joinable()) t.join();
}

engine::Task<bool> TaskableRecordUploadMan::SaveRidingInfoToServer(RidingRecord ridingRecord,
                                                                   std::string ridingRecordString) {
  engine::Log::Info("Enter SaveRidingInfoToServer");
  try {
    const std::string key = ridingRecord.FitUrl();
    const std::string path = ridingRecord.localfitName;
    std::error_code ec;
    auto size = fs::file_size(path, ec);
    if (ec) {
      engine::Log::Error("Get Up Token Failed... no stream file " + key);
      co_return false;
    }
    auto tokenReq = HttpRequest::New("/api/v2/stuffs/record/uptoken");
    auto tok = co_await tokenReq.Post(UploadSupport::UpTokenBody(key, static_cast<int64_t>(size)));
    if (UploadSupport::Refused(tok) || !tok.serverData.is_string() || tok.serverData.get<std::string>().empty()) {
      engine::Log::Error("Get Up Token Failed...");
      co_return false;
    }
    std::string token = tok.serverData.get<std::string>();

    auto state = std::make_shared<PutState>();
    {
      std::lock_guard lock(pendingMu);
      pending.emplace_back([state, token, key, path] {
        ObjectStorageClient::PutExtra extra;
        extra.onBlockError = [](int64_t offset, const std::string& error) {
          UploadSupport::RaiseBlockError("TaskableRecordUploadMan", offset, error);
        };
        auto ret = ObjectStorageClient::PutFile(token, key, path, extra);
        // ok must be stored before finished: the routine reads ok once it sees finished.
        state->ok = ret.OK();
        state->finished = true;
      });
    }
    // The limit starts after the token reply, so the token request does not use it up.
    double deadline = engine::MainLoop::Get().UnscaledTime() + putLimitSeconds;
    engine::WaitUntil raced([state, deadline] {
      return state->finished.load() || engine::MainLoop::Get().UnscaledTime() > deadline;
    });
    co_await raced;  // named: GCC 12 destroys lambda temporaries of a co_await twice
    // Read again after the wait, so an upload that has finished by now counts even if the deadline
    // has passed too. A losing thread is not cancelled and may still complete the file.
    bool putWon = state->finished.load();
    engine::Log::Info(std::string("WIn is ") + (putWon ? "1" : "0"));
    if (!putWon || !state->ok.load()) {
      engine::Log::Error("upload workout file FAILED ... OOPs.. " + key);
      co_return false;
    }
    auto summaryReq = HttpRequest::New("/api/v2/riding/record");
    auto r = co_await summaryReq.Post(ridingRecordString);
    if (UploadSupport::Refused(r)) {
      engine::Log::Error("Upload record fail");
      co_return false;
    }
    // The server has already accepted the summary here, so an exception from the callback is
    // logged and must not turn the result into a failure.
    try {
      if (onSummaryAccepted) onSummaryAccepted(r.serverData);
    } catch (const std::exception& e) {
      engine::Log::Error(std::string("[UPLOAD] applying the summary reply: ") + e.what());
    }
    co_return true;
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("[UPLOAD] SaveRidingInfoToServer: ") + e.what());
    co_return false;
  }
}

}  // namespace quorin
