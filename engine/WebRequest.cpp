#include "engine/WebRequest.h"
#include "engine/PendingRequests.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <chrono>
#include <iterator>
#include <set>
#include <system_error>
#include <thread>

#include "engine/AppConfig.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"

namespace quorin::engine {
namespace {

bool EqualsNoCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

// Keeps PendingCount right: released when the callback runs, or when the posted closure is
// dropped unrun (MainLoop::Reset, exit).
std::atomic<size_t> g_pending{0};
// When each request not yet called back was started.
std::mutex g_startsMutex;
std::multiset<std::chrono::steady_clock::time_point> g_starts;
// How many starts `g_starts` holds, readable without its lock: a frame with no request out
// asks no clock and takes no lock.
std::atomic<size_t> g_startCount{0};
struct PendingToken {
  const std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
  std::atomic<bool> released{false};
  PendingToken() {
    std::lock_guard lock(g_startsMutex);
    g_starts.insert(started);
    g_startCount.store(g_starts.size(), std::memory_order_release);
  }
  void Release() {
    if (released.exchange(true)) return;
    {
      std::lock_guard lock(g_startsMutex);
      if (auto it = g_starts.find(started); it != g_starts.end()) g_starts.erase(it);
      g_startCount.store(g_starts.size(), std::memory_order_release);
    }
    g_pending.fetch_sub(1);
  }
  ~PendingToken() { Release(); }
};

struct Job {
  uint64_t id = 0;
  WebRequest::Request req;
  WebRequest::Callback done;                              // async form
  std::shared_ptr<Completion<WebRequest::Response>> sync;  // blocking form
  std::shared_ptr<PendingToken> token;
  std::shared_ptr<std::atomic<bool>> cancelled = std::make_shared<std::atomic<bool>>(false);
  uint64_t loopGeneration = MainLoop::Generation();  // the app that asked: its answers go to it alone

  CURL* easy = nullptr;
  curl_slist* headerList = nullptr;
  char errorBuffer[CURL_ERROR_SIZE] = {0};
  WebRequest::Response resp;
  std::string failure;  // our own reason to abort the transfer (file, range)

  // Download to file.
  FILE* file = nullptr;
  int64_t resumeFrom = 0;
  bool fileDecided = false;  // status looked at and file opened (or refused)
  bool writeToFile = false;
  int64_t lastProgress = -1;

  ~Job() {
    if (file) std::fclose(file);
    if (headerList) curl_slist_free_all(headerList);
    if (easy) curl_easy_cleanup(easy);
  }
};

// Trusted roots instead of the system's (a staging server's own CA, tests). Verification stays on.
const AppConfig::Setting& CaFile() {
  static const AppConfig::Setting s{"tls_ca_file", "", 0, "PEM file of trusted TLS roots (default: the system's)"};
  return s;
}

bool IsSuccess(long status) { return status >= 200 && status < 300; }

long CurrentStatus(Job* job) {
  long status = 0;
  curl_easy_getinfo(job->easy, CURLINFO_RESPONSE_CODE, &status);
  return status;
}

// Decides, at the first body byte (or at the end for an empty body), whether and how the reply
// goes into the download file. Returns false to abort the transfer.
bool DecideFile(Job* job) {
  if (job->fileDecided) return job->failure.empty();
  job->fileDecided = true;
  long status = CurrentStatus(job);
  if (!IsSuccess(status)) return true;  // error replies go to Response::body, never the file
  bool append = false;
  if (job->resumeFrom > 0 && status == 206) {
    // The reply must continue exactly where our file ends.
    std::string range = job->resp.Header("Content-Range");
    long long start = -1;
    if (std::sscanf(range.c_str(), "bytes %lld-", &start) != 1 || start != job->resumeFrom) {
      job->failure = "range mismatch: asked from " + std::to_string(job->resumeFrom) + ", got '" + range + "'";
      return false;
    }
    append = true;
  }
  std::error_code ec;
  std::filesystem::path parent = std::filesystem::path(job->req.downloadPath).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  job->file = std::fopen(job->req.downloadPath.c_str(), append ? "ab" : "wb");
  if (!job->file) {
    job->failure = "cannot open " + job->req.downloadPath;
    return false;
  }
  job->writeToFile = true;
  return true;
}

size_t OnWrite(char* data, size_t size, size_t count, void* user) {
  auto* job = static_cast<Job*>(user);
  size_t n = size * count;
  if (!job->req.downloadPath.empty()) {
    if (!DecideFile(job)) return 0;
    if (job->writeToFile) {
      if (std::fwrite(data, 1, n, job->file) != n) {
        job->failure = "write failed on " + job->req.downloadPath;
        return 0;
      }
    } else {
      job->resp.body.append(data, n);
    }
  } else {
    job->resp.body.append(data, n);
  }
  if (job->req.onChunk) {
    auto fn = job->req.onChunk;
    auto cancelled = job->cancelled;
    MainLoop::Post([fn, cancelled, gen = job->loopGeneration, chunk = std::string(data, n)] {
      if (!*cancelled && gen == MainLoop::Generation()) fn(chunk);
    });
  }
  return n;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto* job = static_cast<Job*>(user);
  size_t n = size * count;
  std::string line(data, n);
  if (line.rfind("HTTP/", 0) == 0) {
    job->resp.headers.clear();  // a new reply (after 100 Continue or a redirect)
    return n;
  }
  size_t colon = line.find(':');
  if (colon != std::string::npos) job->resp.headers.emplace_back(Trim(line.substr(0, colon)), Trim(line.substr(colon + 1)));
  return n;
}

void PostProgress(Job* job, int64_t now, int64_t total) {
  job->lastProgress = now;
  int64_t offset = job->writeToFile ? job->resumeFrom : 0;
  int64_t received = offset + now;
  int64_t whole = total > 0 ? offset + total : -1;
  auto fn = job->req.onProgress;
  auto cancelled = job->cancelled;
  MainLoop::Post([fn, cancelled, gen = job->loopGeneration, received, whole] {
    if (!*cancelled && gen == MainLoop::Generation()) fn(received, whole);
  });
}

int OnProgress(void* user, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t, curl_off_t) {
  auto* job = static_cast<Job*>(user);
  if (!job->req.onProgress || dlNow == job->lastProgress) return 0;
  // Every 64 KiB and at the end: enough for a progress bar without flooding the main thread.
  if (dlNow - job->lastProgress >= 64 * 1024 || (dlTotal > 0 && dlNow >= dlTotal)) PostProgress(job, dlNow, dlTotal);
  return 0;
}

bool HasHeader(const WebRequest::Headers& headers, const char* name) {
  for (auto& h : headers)
    if (EqualsNoCase(h.first, name)) return true;
  return false;
}

// Fills the easy handle from the request. Returns an error text for a request we refuse.
std::string Prepare(Job* job) {
  const auto& r = job->req;
  for (auto& h : r.headers) {
    // A line break in a name or value would smuggle extra headers into the request.
    if (h.first.empty() || h.first.find_first_of("\r\n:") != std::string::npos ||
        h.second.find_first_of("\r\n") != std::string::npos)
      return "invalid header '" + h.first + "'";
  }
  static const char* kMethods[] = {"GET", "POST", "PUT", "HEAD", "DELETE", "PATCH", "OPTIONS"};
  if (std::none_of(std::begin(kMethods), std::end(kMethods), [&](const char* m) { return r.method == m; }))
    return "unsupported method '" + r.method + "'";

  CURL* e = job->easy = curl_easy_init();
  if (!e) return "curl_easy_init failed";
  curl_easy_setopt(e, CURLOPT_URL, r.url.c_str());
  curl_easy_setopt(e, CURLOPT_PRIVATE, job);
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, job->errorBuffer);
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  if (std::string ca = CaFile().Get(); !ca.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, ca.c_str());
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnWrite);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, job);
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, OnHeader);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, job);
  curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, OnProgress);
  curl_easy_setopt(e, CURLOPT_XFERINFODATA, job);
  if (r.timeoutSeconds > 0) curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(r.timeoutSeconds * 1000));

  if (r.method == "HEAD") {
    curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
  } else if (r.method == "GET") {
    curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
  } else {
    bool hasBody = r.method != "DELETE" || !r.body.empty();
    if (hasBody) {
      curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
      curl_easy_setopt(e, CURLOPT_POSTFIELDS, r.body.data());
    }
    if (r.method != "POST") curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, r.method.c_str());
  }

  if (!r.downloadPath.empty() && r.resume && r.method == "GET") {
    std::error_code ec;
    auto size = std::filesystem::file_size(r.downloadPath, ec);
    if (!ec && size > 0) {
      job->resumeFrom = static_cast<int64_t>(size);
      std::string range = std::to_string(size) + "-";
      curl_easy_setopt(e, CURLOPT_RANGE, range.c_str());  // copied by curl
    }
  }

  for (auto& h : r.headers) {
    // "Name;" is curl's way to send a header with an empty value.
    std::string line = h.second.empty() ? h.first + ";" : h.first + ": " + h.second;
    job->headerList = curl_slist_append(job->headerList, line.c_str());
  }
  // Only send what the caller asked for: no form content type, no 100-continue round trip.
  if (!HasHeader(r.headers, "Content-Type")) job->headerList = curl_slist_append(job->headerList, "Content-Type:");
  if (!HasHeader(r.headers, "Expect")) job->headerList = curl_slist_append(job->headerList, "Expect:");
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, job->headerList);
  return "";
}

// Runs a reply's preparation (when it asks for one) and hands the reply over.
void PrepareAndHandOver(std::unique_ptr<Job> job) {
  if (job->req.prepare && job->resp.error.empty()) {
    try {
      job->resp.prepared = job->req.prepare(job->resp);
    } catch (const std::exception& e) {
      Log::Error("[WebRequest] preparing a reply failed: ", e.what());
    } catch (...) {
      Log::Error("[WebRequest] preparing a reply failed");
    }
  }
  if (job->sync) {
    job->sync->Set(std::move(job->resp));
    return;
  }
  auto done = std::move(job->done);
  auto token = job->token;
  const uint64_t gen = job->loopGeneration;
  auto resp = std::make_shared<WebRequest::Response>(std::move(job->resp));
  job.reset();
  MainLoop::Post([done, token, resp, gen] {
    token->Release();
    // Asked by an app the loop's Reset took down: its callback's captures are gone with it.
    if (done && gen == MainLoop::Generation()) done(*resp);
  });
}

// Replies' preparations run on a few threads of their own, so that one big picture's check
// holds up neither the transfers nor the replies that come after it.
class Preparers {
 public:
  void Add(std::unique_ptr<Job> job) {
    {
      std::lock_guard lock(mutex_);
      queue_.push_back(std::move(job));
      if (idle_ == 0 && threads_.size() < kThreads) {
        try {
          threads_.emplace_back([this] { Run(); });
        } catch (const std::system_error&) {
          // No thread to be had: the ones there are take it, or this one at once.
          if (threads_.empty()) {
            job = std::move(queue_.back());
            queue_.pop_back();
          }
        }
      }
    }
    if (job) PrepareAndHandOver(std::move(job));
    else cv_.notify_one();
  }

  // Ends the threads once they have prepared and handed over what is waiting.
  void Stop() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    cv_.notify_all();
    for (std::thread& t : threads_) t.join();
    threads_.clear();
    for (auto& job : queue_) PrepareAndHandOver(std::move(job));
    queue_.clear();
  }
  ~Preparers() { Stop(); }

 private:
  static constexpr size_t kThreads = 4;

  void Run() {
    std::unique_lock lock(mutex_);
    while (true) {
      ++idle_;
      cv_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      --idle_;
      if (queue_.empty()) return;
      auto job = std::move(queue_.front());
      queue_.pop_front();
      lock.unlock();
      PrepareAndHandOver(std::move(job));
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<std::unique_ptr<Job>> queue_;
  std::vector<std::thread> threads_;
  size_t idle_ = 0;
  bool stopping_ = false;
};

// The transfers' worker's preparers while it runs (set before its thread starts, cleared after
// it ends).
Preparers* g_preparers = nullptr;

void Deliver(std::unique_ptr<Job> job) {
  if (job->file) {
    std::fclose(job->file);
    job->file = nullptr;
  }
  if (job->req.prepare && job->resp.error.empty() && g_preparers) {
    g_preparers->Add(std::move(job));
    return;
  }
  PrepareAndHandOver(std::move(job));
}

// Completes a finished transfer (result from curl) and hands the reply over.
void Finish(std::unique_ptr<Job> job, CURLcode result) {
  auto& resp = job->resp;
  if (result == CURLE_OK && !job->req.downloadPath.empty() && IsSuccess(CurrentStatus(job.get())))
    DecideFile(job.get());  // an empty 2xx body still creates (or truncates) the file
  resp.status = CurrentStatus(job.get());
  if (!job->failure.empty()) {
    resp.error = job->failure;
  } else if (result != CURLE_OK) {
    resp.error = job->errorBuffer[0] ? job->errorBuffer : curl_easy_strerror(result);
    resp.timedOut = result == CURLE_OPERATION_TIMEDOUT;
  }
  if (!resp.error.empty()) resp.status = 0;  // no complete reply came
  if (job->req.onProgress && result == CURLE_OK) {  // the last step, also when no total was known
    curl_off_t now = 0, total = 0;
    curl_easy_getinfo(job->easy, CURLINFO_SIZE_DOWNLOAD_T, &now);
    curl_easy_getinfo(job->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total);
    if (now != job->lastProgress) PostProgress(job.get(), now, total);
  }
  Deliver(std::move(job));
}

void FinishWithError(std::unique_ptr<Job> job, std::string error) {
  job->resp.status = 0;
  job->resp.error = std::move(error);
  Deliver(std::move(job));
}

// The single worker thread that runs every transfer on one curl multi handle.
class Worker {
 public:
  static Worker& Get() {
    static Worker worker;
    return worker;
  }

  uint64_t Submit(std::unique_ptr<Job> job) {
    uint64_t id;
    {
      std::lock_guard lock(mutex_);
      id = job->id = nextId_++;
      if (stopping_) {  // exiting: the request is dropped with its callback
        Abandon(*job);
        return id;
      }
      flags_[id] = job->cancelled;
      incoming_.push_back(std::move(job));
      StartThreadLocked();
    }
    curl_multi_wakeup(multi_);
    return id;
  }

  void Cancel(uint64_t id) {
    {
      std::lock_guard lock(mutex_);
      if (auto it = flags_.find(id); it != flags_.end()) *it->second = true;
      cancels_.push_back(id);
    }
    curl_multi_wakeup(multi_);
  }

  void CancelAll() {
    {
      std::lock_guard lock(mutex_);
      for (auto& [id, flag] : flags_) {
        *flag = true;
        cancels_.push_back(id);
      }
    }
    curl_multi_wakeup(multi_);
  }

  ~Worker() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    if (thread_.joinable()) {
      curl_multi_wakeup(multi_);
      thread_.join();
    }
    g_preparers = nullptr;
    preparers_.Stop();  // what they hold is handed over before curl goes
    for (auto& [id, job] : running_) {
      curl_multi_remove_handle(multi_, job->easy);
      Abandon(*job);
    }
    for (auto& job : incoming_) Abandon(*job);
    running_.clear();
    incoming_.clear();
    curl_multi_cleanup(multi_);
    curl_global_cleanup();
  }

 private:
  Worker() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    multi_ = curl_multi_init();
    g_preparers = &preparers_;
    // The posted-closure queue must outlive this worker: touch it now so that it is destroyed
    // after us at exit.
    MainLoop::Post([] {});
  }

  void StartThreadLocked() {
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
  }

  void Run() {
    while (true) {
      std::vector<std::unique_ptr<Job>> incoming;
      std::vector<uint64_t> cancels;
      {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        incoming.swap(incoming_);
        cancels.swap(cancels_);
      }
      for (auto& job : incoming) {
        std::string refused = Prepare(job.get());
        if (!refused.empty()) {
          Forget(job->id);
          FinishWithError(std::move(job), refused);
          continue;
        }
        CURL* easy = job->easy;
        uint64_t id = job->id;
        running_[id] = std::move(job);
        curl_multi_add_handle(multi_, easy);
      }
      for (uint64_t id : cancels) {
        auto it = running_.find(id);
        if (it == running_.end()) continue;  // already done
        auto job = std::move(it->second);
        running_.erase(it);
        curl_multi_remove_handle(multi_, job->easy);
        Forget(id);
        FinishWithError(std::move(job), "cancelled");
      }
      int still = 0;
      curl_multi_perform(multi_, &still);
      int left = 0;
      while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        char* priv = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &priv);
        auto* raw = reinterpret_cast<Job*>(priv);
        CURLcode result = msg->data.result;
        auto it = running_.find(raw->id);
        if (it == running_.end()) continue;
        auto job = std::move(it->second);
        running_.erase(it);
        curl_multi_remove_handle(multi_, job->easy);
        Forget(job->id);
        Finish(std::move(job), result);
      }
      curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
    }
  }

  // A request dropped at exit: a blocked caller still gets an answer.
  static void Abandon(Job& job) {
    if (!job.sync) return;
    WebRequest::Response r;
    r.error = "shutting down";
    job.sync->Set(std::move(r));
  }

  void Forget(uint64_t id) {
    std::lock_guard lock(mutex_);
    flags_.erase(id);
  }

  std::mutex mutex_;
  bool stopping_ = false;
  uint64_t nextId_ = 1;
  std::vector<std::unique_ptr<Job>> incoming_;
  std::vector<uint64_t> cancels_;
  std::map<uint64_t, std::shared_ptr<std::atomic<bool>>> flags_;  // id -> cancelled, not yet finished
  std::map<uint64_t, std::unique_ptr<Job>> running_;            // worker thread only
  CURLM* multi_ = nullptr;
  Preparers preparers_;
  std::thread thread_;
};

}  // namespace

std::string WebRequest::Response::Header(const std::string& name) const {
  for (auto& h : headers)
    if (EqualsNoCase(h.first, name)) return h.second;
  return "";
}

uint64_t WebRequest::Send(Request request, Callback done) {
  auto job = std::make_unique<Job>();
  job->req = std::move(request);
  job->done = std::move(done);
  g_pending.fetch_add(1);
  job->token = std::make_shared<PendingToken>();
  return Worker::Get().Submit(std::move(job));
}

void WebRequest::Cancel(uint64_t id) { Worker::Get().Cancel(id); }

void WebRequest::CancelAll() { Worker::Get().CancelAll(); }

Task<WebRequest::Response> WebRequest::SendAsync(Request request) {
  Completion<Response> done;
  Send(std::move(request), [done](const Response& r) { done.Set(r); });
  co_return co_await done;
}

WebRequest::Response WebRequest::SendBlocking(const Request& request) {
  auto job = std::make_unique<Job>();
  job->req = request;
  auto completion = std::make_shared<Completion<Response>>();
  job->sync = completion;
  Worker::Get().Submit(std::move(job));
  // The transfer's own timeout ends it; without one, wait as long as it takes.
  while (true) {
    auto r = completion->WaitBlocking(3600);
    if (r) return std::move(*r);
  }
}

size_t WebRequest::PendingCount() { return g_pending.load(); }

size_t PendingRequests::YoungerThan(double wallSeconds) {
  if (g_startCount.load(std::memory_order_acquire) == 0) return 0;
  const auto since = std::chrono::steady_clock::now() - std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                            std::chrono::duration<double>(wallSeconds));
  std::lock_guard lock(g_startsMutex);
  return static_cast<size_t>(std::distance(g_starts.lower_bound(since), g_starts.end()));
}

}  // namespace quorin::engine
