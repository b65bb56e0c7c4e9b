#include "records/upload/UploadSupport.h"

#include <chrono>
#include <future>
#include <memory>

#include "engine/AppConfig.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/SettleChecks.h"
#include "engine/Task.h"
#include "engine/WebRequest.h"
#include "foundation/StringExtension.h"
#include "net/http/HttpRequest.h"
#include "net/http/ServerConfig.h"
#include "records/QuorinSTManager.h"
#include "shell/GameController.h"

namespace quorin::UploadSupport {

namespace {

// The proof constants are shared with the server; they are settings so that a deployment can
// change them without a build, and never logged.
const engine::AppConfig::Setting kProofPrefix{"record_proof_prefix", "qrn#st7", engine::AppConfig::kSecret,
                                              "prefix of the record upload proof code"};
const engine::AppConfig::Setting kProofSuffix{"record_proof_suffix", "up!25", engine::AppConfig::kSecret,
                                              "suffix of the record upload proof code"};
const engine::AppConfig::Setting kEventGroup{"record_event_group", "storage", 0,
                                             "path segment of the record upload failure events"};

using Promise = std::promise<TaskableAccessResult>;

// A GET when `get` is set, else a POST of `body`.
// Whether this thread is a counted worker (CountedWorker).
thread_local bool t_counted = false;

// Where a counted worker's work is while one of its requests is out: still with the worker until
// the main thread has started the request (posted), then with the request (which the pending
// requests count), then back with the worker (answered, or the worker stopped waiting).
enum Holder : int { kPosted = 0, kRequest = 1, kAnswered = 2, kGaveUp = 3 };
using HolderPtr = std::shared_ptr<std::atomic<int>>;

// The work comes back to the worker (`to`: answered or given up), once.
void ReturnWork(const HolderPtr& holder, int to) {
  if (!holder) return;
  int state = holder->load();
  while (state == kPosted || state == kRequest)
    if (holder->compare_exchange_weak(state, to)) {
      if (state == kRequest) engine::SettleChecks::BeginWork();
      return;
    }
}

engine::Task<void> RunRequest(std::string path, std::string body, bool get, std::shared_ptr<Promise> done,
                              HolderPtr holder) {
  TaskableAccessResult r;
  try {
    auto req = HttpRequest::New(path);
    if (get) r = co_await req.Get();
    else r = co_await req.Post(body);
  } catch (const std::exception& e) {
    r.exception = e.what();
  }
  // The worker's next steps are under way from the answer on.
  ReturnWork(holder, kAnswered);
  done->set_value(std::move(r));
}

std::optional<TaskableAccessResult> RequestFromWorker(const std::string& path, const std::string& body, bool get,
                                                      int timeoutMs, const std::atomic<bool>* stop) {
  auto done = std::make_shared<Promise>();
  auto result = done->get_future();
  HolderPtr holder = t_counted ? std::make_shared<std::atomic<int>>(kPosted) : nullptr;
  engine::MainLoop::Post([path, body, get, done, holder] {
    engine::StartRoutine(RunRequest(path, body, get, done, holder));
    // The request is under way (and counted) now: the worker's work passes to it.
    int posted = kPosted;
    if (holder && holder->compare_exchange_strong(posted, kRequest)) engine::SettleChecks::EndWork();
  });
  auto start = std::chrono::steady_clock::now();
  while (result.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
    if ((stop && stop->load()) ||
        (timeoutMs > 0 && std::chrono::steady_clock::now() - start > std::chrono::milliseconds(timeoutMs))) {
      ReturnWork(holder, kGaveUp);
      return std::nullopt;
    }
  }
  try {
    return result.get();
  } catch (const std::future_error&) {  // the routine ended without an outcome (loop reset)
    ReturnWork(holder, kGaveUp);
    return std::nullopt;
  }
}

}  // namespace

CountedWorker::CountedWorker(engine::SettleChecks::Work work) : work_(std::move(work)) { t_counted = true; }

CountedWorker::~CountedWorker() {
  t_counted = false;
  work_.Done();
}

std::optional<TaskableAccessResult> PostFromWorker(const std::string& path, const std::string& body,
                                                   int timeoutMs, const std::atomic<bool>* stop) {
  return RequestFromWorker(path, body, false, timeoutMs, stop);
}

OnServer SummaryOnServer(bool rower, const std::string& summary, int timeoutMs, const std::atomic<bool>* stop,
                        std::string* key) {
  auto j = nlohmann::json::parse(summary, nullptr, false);
  if (!j.is_object() || !j.contains("startRidingTime") || !j["startRidingTime"].is_number_integer())
    return OnServer::No;
  const int64_t start = j["startRidingTime"].get<int64_t>();
  // The newest rides come first: a summary sent a moment before a stop is on the first page.
  auto r = RequestFromWorker(rower ? "/api/v1/rowing/record?p=1" : "/api/v2/match/riding/record?p=1", "", true,
                             timeoutMs, stop);
  if (!r || Refused(*r) || !r->serverData.is_object() || !r->serverData.contains("records") ||
      !r->serverData["records"].is_array())
    return OnServer::Unknown;
  for (const auto& rec : r->serverData["records"])
    if (rec.is_object() && rec.contains("startTime") && rec["startTime"].is_number_integer() &&
        rec["startTime"].get<int64_t>() == start) {
      if (key) *key = rec.contains("key") && rec["key"].is_string() ? rec["key"].get<std::string>() : "";
      return OnServer::Yes;
    }
  return OnServer::No;
}

std::string ProofCode(const std::string& key) {
  return StringExtension::ConvertToMD5(kProofPrefix.Get() + key + kProofSuffix.Get());
}

void PostEvent(const std::string& name, const nlohmann::json& members) {
  std::string base = ServerConfig::LogBaseUrl();
  if (base.empty()) return;
  engine::WebRequest::Request req;
  req.method = "POST";
  req.url = base + "/quorin/event/" + kEventGroup.Get() + "/" + name;
  req.headers = {{"Content-type", "application/json"}};
  req.body = members.dump();
  req.timeoutSeconds = 10;
  engine::WebRequest::Send(std::move(req), [](const engine::WebRequest::Response&) {});
}

void RaiseBlockError(const std::string& sender, int64_t offset, const std::string& error) {
  nlohmann::json args = {{"offset", offset}, {"error", error}};
  engine::MainLoop::Post([sender, args] {
    if (auto* gc = GameController::manager) gc->HandleUploadError(sender, args);
    else engine::Log::Warning("[Upload] block upload failed (", sender, "), no root to report it");
  });
}

std::string UpTokenBody(const std::string& key, int64_t size) {
  // Members in this order: key, size, code.
  return "{\"key\":" + nlohmann::json(key).dump() + ",\"size\":" + std::to_string(size) + ",\"code\":\"" +
         ProofCode(key) + "\"}";
}

std::string RecordFolder() { return QuorinSTManager::GetFileFullName(QuorinSTManager::recordFolder); }

}  // namespace quorin::UploadSupport
