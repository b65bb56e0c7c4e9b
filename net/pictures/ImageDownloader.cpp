/*
 * Queues picture downloads, runs them under a concurrency limit and puts the results in the shared
 * cache. A request passes from the waiting queue through StartWaiting to Start, whose completion
 * handler settles it and then calls StartWaiting again, so each finished transfer pulls in the
 * next. All of this shares one State, in which a limit is just a number: Clear raises it, and a
 * transfer carrying an older number is treated as cancelled. DownloadImageAsync stays outside that
 * state, so Clear doesn't touch it.
 */
#include "net/pictures/ImageDownloader.h"

#include <deque>
#include <exception>
#include <map>

#include "engine/Log.h"
#include "engine/WebRequest.h"
#include "net/pictures/ImageCache.h"
#include "shell/GameController.h"

namespace quorin {

namespace {

struct Job {
  // Stamped when the job is queued and compared with State::limiter at completion to tell whether
  // a Clear came in between.
  uint64_t limiter = 0;
  std::string url;
  Util::NoneParamFunction success, fail;
};

struct State {
  uint64_t limiter = 1;                  // the current limit; Clear makes a new one
  std::map<uint64_t, int> running;       // transfers per limit
  std::deque<Job> waiting;
  std::map<uint64_t, uint64_t> requests;  // request id -> limit
};

State& S() {
  static State s;
  return s;
}

// Declared ahead because Start's completion handler calls it and it calls Start.
void StartWaiting();

// Why a reply is not a usable picture, or "".
std::string ReplyProblem(const engine::WebRequest::Response& r) {
  // A transport error takes precedence over the status. Only exactly 200 passes, so a 204 gives
  // "HTTP 204".
  if (!r.error.empty()) return r.error;
  if (r.status != 200) return "HTTP " + std::to_string(r.status);
  return "";
}

void Start(Job job) {
  auto& s = S();
  ++s.running[job.limiter];
  engine::WebRequest::Request req;
  req.url = job.url;
  req.timeoutSeconds = 20;
  // The id is known only once Send returns, after the handler has been built, so both share this
  // box and the handler reads it later.
  auto id = std::make_shared<uint64_t>(0);
  *id = engine::WebRequest::Send(std::move(req), [job, id](const engine::WebRequest::Response& r) {
    auto& st = S();
    st.requests.erase(*id);
    // The slot goes back to the limit it was taken from.
    if (--st.running[job.limiter] <= 0) st.running.erase(job.limiter);
    // After a Clear even a good reply counts as cancelled, so its picture never reaches the cache.
    std::string problem = job.limiter != st.limiter ? std::string("cancelled") : ReplyProblem(r);
    ImageCache::SpritePtr sprite;
    if (problem.empty()) {
      sprite = ImageCache::MakeSprite(r.body, job.url);
      if (!sprite) problem = "not a picture";
    }
    if (!problem.empty()) {
      engine::Log::Error("下载失败: " + problem);
      ImageDownloader::SafeInvoke(job.fail);
    } else {
      // Stored before success runs, so the callback can find it with ImageCache::Find. It stays
      // cached even if the callback throws and fail runs as well.
      ImageCache::cachedImageDic[job.url] = sprite;  // replaces (and frees) an older picture
      try {
        if (job.success) job.success();
      } catch (const std::exception& e) {
        engine::Log::Error(std::string("下载失败: ") + e.what());
        ImageDownloader::SafeInvoke(job.fail);
      }
    }
    // Runs after the callbacks, so downloads they queue line up behind those already waiting.
    StartWaiting();
  });
  s.requests[*id] = job.limiter;
}

void StartWaiting() {
  auto& s = S();
  // Counting against the current limit is enough: Clear empties the queue whenever it changes the
  // limit, so waiting jobs carry the current one.
  while (!s.waiting.empty() && s.running[s.limiter] < ImageDownloader::kMaxConcurrent) {
    Job job = std::move(s.waiting.front());
    s.waiting.pop_front();
    Start(std::move(job));
  }
}

}  // namespace

bool ImageDownloader::IsValidUrl(const std::string& url) { return !url.empty() && url.rfind("http", 0) == 0; }

void ImageDownloader::SafeInvoke(const Util::NoneParamFunction& callback) {
  if (!callback) return;
  try {
    callback();
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("回调异常: ") + e.what());
  } catch (...) {
    engine::Log::Error("回调异常: unknown error");
  }
}

void ImageDownloader::DownloadImage(const std::string& url, Util::NoneParamFunction success,
                                    Util::NoneParamFunction fail) {
  if (!IsValidUrl(url)) {
    SafeInvoke(fail);
    return;
  }
  // A cached picture takes no slot and calls success before returning, so callers must be ready
  // for a synchronous callback.
  if (ImageCache::Find(url)) {
    try {
      if (success) success();
    } catch (const std::exception& e) {
      engine::Log::Error(std::string("下载失败: ") + e.what());
      SafeInvoke(fail);
    }
    return;
  }
  auto& s = S();
  s.waiting.push_back({s.limiter, url, std::move(success), std::move(fail)});
  StartWaiting();
}

void ImageDownloader::Clear() {
  auto& s = S();
  // The queue is moved out, the ids copied and the limit raised before any callback runs. A fail
  // callback may then call DownloadImage again: its job joins the fresh limit and isn't swept up
  // in this pass.
  std::deque<Job> waiting = std::move(s.waiting);
  s.waiting.clear();
  auto requests = s.requests;
  ++s.limiter;  // running transfers end as cancelled against their old limit
  engine::Log::Info("清理所有下载任务");
  for (auto& job : waiting) SafeInvoke(job.fail);
  for (auto& [id, limiter] : requests) engine::WebRequest::Cancel(id);
}

int ImageDownloader::Running() {
  auto& s = S();
  auto it = s.running.find(s.limiter);
  return it == s.running.end() ? 0 : it->second;
}

int ImageDownloader::Waiting() { return static_cast<int>(S().waiting.size()); }

void ImageDownloader::DownloadImageAsync(const std::string& url, ImageTarget img, Util::NoneParamFunction func,
                                         Util::NoneParamFunction fail) {
  if (url.rfind("http", 0) != 0) {
    if (fail) fail();
    return;
  }
  engine::WebRequest::Request req;
  req.url = url;
  req.timeoutSeconds = 20;
  req.headers = {{"Version", GameController::appVersion}};
  engine::WebRequest::Send(std::move(req), [url, img, func, fail](const engine::WebRequest::Response& r) {
    std::string problem = ReplyProblem(r);
    if (!problem.empty()) {
      if (fail) fail();
      engine::Log::Error("Download failed: " + problem);
      return;
    }
    auto sprite = ImageCache::MakeSprite(r.body, url);
    if (!sprite) {
      if (fail) fail();
      engine::Log::Error("Download failed: not a picture");
      return;
    }
    // The result is ignored: when the image is gone, func still runs.
    img.Show(sprite);
    try {
      if (func) func();
    } catch (const std::exception& e) {
      if (fail) fail();
      engine::Log::Error(e.what());
    }
  });
}

}  // namespace quorin
