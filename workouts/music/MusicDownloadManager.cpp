/*
 * Fetches the files of a music class one at a time into a local folder and accepts each only when
 * its MD5 matches. StartToDownload stores the class and callbacks in members and starts
 * TryToDownloadMusic, which runs DownloadHelper once per attempt beside a DownloadDetect
 * countdown. These coroutines talk through shared flags: autoCancelDownloading and
 * manuCancelDownloading end the whole download, endDownloading only the current attempt. The run_
 * and watch_ counters retire coroutines of an earlier start, and a weak copy of life_ tells them
 * the manager is gone, so it is tested before any member after a wait.
 */
#include "workouts/music/MusicDownloadManager.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/WebRequest.h"
#include "engine/storage/Paths.h"
#include "foundation/UtilFiles.h"
#include "shell/GameController.h"

namespace quorin {
namespace {

MusicDownloadManager* testInstance = nullptr;

void Call(const Util::NoneParamFunction& f) {
  if (f) f();
}

// Digests are compared through this because the server may send hex in upper case. The unsigned
// char parameter keeps std::tolower defined for bytes above 127.
std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

double NowMs() { return engine::Time::unscaledTime() * 1000.0; }

// One file's transfer as the request reports it.
struct Transfer {
  bool done = false;
  double progress = 0;  // 0..1
  engine::WebRequest::Response reply;
};

}  // namespace

MusicDownloadManager::MusicDownloadManager() = default;

MusicDownloadManager::~MusicDownloadManager() {
  if (requestId_ != 0) engine::WebRequest::Cancel(requestId_);
}

MusicDownloadManager* MusicDownloadManager::Instance() {
  if (testInstance) return testInstance;
  return GameController::manager ? GameController::manager->Get<MusicDownloadManager>() : nullptr;
}

void MusicDownloadManager::SetInstance(MusicDownloadManager* m) { testInstance = m; }

void MusicDownloadManager::Install() {
  ManagerSlots::Install(kSlot, "musicDownloadManager", [] { return std::make_unique<MusicDownloadManager>(); });
}

std::string MusicDownloadManager::MusicFolder() {
  return (std::filesystem::path(engine::Paths::PersistentDataPath()) / "LocalMusic").string();
}

bool MusicDownloadManager::IsPlainName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  // The explicit length 3 keeps the NUL in the search set, which a plain C string would cut off.
  // Two dots in a row are refused anywhere, so "a..b.mp3" is not plain either.
  return name.find_first_of(std::string("/\\\0", 3)) == std::string::npos && name.find("..") == std::string::npos;
}

bool MusicDownloadManager::HasPlainNames(const MusicWorkout& w) {
  auto bad = [&](const std::string& what, const std::string& name) {
    engine::Log::Error("[Music] class ", w.id, ": the ", what, " name \"", name, "\" is not a plain file name");
    return false;
  };
  for (const MusicFileInfo& f : w.musicFileList)
    if (!IsPlainName(f.key)) return bad("file", f.key);
  for (const auto& s : w.stepList)
    if (s && !s->musicName.empty() && !IsPlainName(s->musicName)) return bad("track", s->musicName);
  for (const auto& t : w.tipList)
    if (t && !t->key.empty() && !IsPlainName(t->key)) return bad("tip", t->key);
  return true;
}

bool MusicDownloadManager::IsMusicDownloaded(const MusicWorkout& w) {
  std::error_code ec;
  for (const MusicFileInfo& f : w.musicFileList) {
    if (!IsPlainName(f.key)) return false;
    if (!std::filesystem::exists(std::filesystem::path(MusicFolder()) / f.key, ec)) return false;
  }
  return true;
}

void MusicDownloadManager::StartToDownload(MusicWorkoutPtr w, Util::DownloadCallback progress,
                                           Util::NoneParamFunction finish, Util::NoneParamFunction fail, int retry,
                                           float budget) {
  if (!w || w->musicFileList.empty()) {
    Call(finish);
    return;
  }
  if (!HasPlainNames(*w)) {
    Call(fail);
    return;
  }
  // A new download replaces one still running (whose callbacks no longer run).
  if (requestId_ != 0) engine::WebRequest::Cancel(requestId_);
  requestId_ = 0;
  musicWorkout = std::move(w);
  downloadProgressCallback = std::move(progress);
  downloadFinishCallback = std::move(finish);
  failCallback = std::move(fail);
  retryTimes = retry;
  downloadMaxTimeOut = budget;
  downloadTimeOut = budget;
  manuCancelDownloading = false;
  autoCancelDownloading = false;
  std::error_code ec;
  std::filesystem::create_directories(MusicFolder(), ec);
  running_ = true;
  // Raising run_ makes Stopped true for the coroutines of the previous start, so they return
  // without calling the callbacks just replaced.
  engine::StartDetached(TryToDownloadMusic(++run_));
}

// Only raises the flag. The transfer is cancelled when DownloadHelper next wakes, so callback runs
// before failCallback.
void MusicDownloadManager::CancelDownloading(Util::NoneParamFunction callback) {
  manuCancelDownloading = true;
  Call(callback);
}

engine::Task<void> MusicDownloadManager::TryToDownloadMusic(uint64_t run) {
  std::weak_ptr<int> life = life_;
  for (int attempt = 0; attempt < retryTimes; ++attempt) {
    // A new watch number retires the countdown of the previous attempt, which would otherwise cut
    // this one short.
    engine::StartDetached(DownloadDetect(++watch_));
    auto passEnded = std::make_shared<bool>(false);
    // State goes in as parameters, which the coroutine frame copies; captures would die with the
    // temporary lambda at the end of this statement.
    engine::StartDetached([](MusicDownloadManager* self, uint64_t r, std::shared_ptr<bool> ended, std::weak_ptr<int> alive)
                              -> engine::Task<void> {
      co_await self->DownloadHelper(r, [self] {
        self->downloadFinish = true;
        Call(self->downloadFinishCallback);
      });
      if (!alive.expired()) *ended = true;
    }(this, run, passEnded, life));
    co_await engine::WaitUntil([&] { return life.expired() || *passEnded || Stopped(run); });
    if (life.expired() || Stopped(run)) co_return;
    if (manuCancelDownloading || autoCancelDownloading) {
      // running_ falls before failCallback so that a callback starting a new download does not
      // have its running_ cleared afterwards.
      running_ = false;
      Call(failCallback);
      co_return;
    }
    if (downloadFinish) {
      running_ = false;
      co_return;
    }
    engine::Log::Warning("[Music] download attempt ", attempt + 1, " of ", retryTimes, " ended without success");
  }
  running_ = false;
  Call(failCallback);
}

// Counts in whole real seconds: a budget of 2 goes 1, 0 and ends after two ticks, one of 2.5 after
// three. It sets endDownloading rather than a cancel flag, so TryToDownloadMusic goes on to the
// next attempt.
engine::Task<void> MusicDownloadManager::DownloadDetect(uint64_t watch) {
  std::weak_ptr<int> life = life_;
  downloadTimeOut = downloadMaxTimeOut;
  while (true) {
    co_await engine::WaitSecondsRealtime(1.0);
    if (life.expired() || watch != watch_) co_return;
    if (downloadFinish || manuCancelDownloading || autoCancelDownloading) co_return;
    downloadTimeOut -= 1;
    if (downloadTimeOut <= 0) {
      endDownloading = true;
      co_return;
    }
  }
}

engine::Task<void> MusicDownloadManager::DownloadHelper(uint64_t run, Util::NoneParamFunction success) {
  std::weak_ptr<int> life = life_;
  engine::Log::Info("DownloadHelper ....... ");
  downloadFinish = false;
  manuCancelDownloading = false;
  autoCancelDownloading = false;
  endDownloading = false;
  remainTime = 0;
  // The local pointer keeps the file list alive across the waits even if another start replaces
  // musicWorkout.
  MusicWorkoutPtr w = musicWorkout;
  float downloaded = 0;
  size_t finished = 0;
  const float total = static_cast<float>(w->totalSize);
  const size_t count = w->musicFileList.size();
  auto report = [&] {
    if (downloadProgressCallback) downloadProgressCallback(downloaded, total);
  };
  for (const MusicFileInfo& f : w->musicFileList) {
    const std::string path = (std::filesystem::path(MusicFolder()) / f.key).string();
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) {
      if (Lower(Util::Md5SumOfFile(path)) == Lower(f.hash)) {
        ++finished;
        downloaded += static_cast<float>(f.size);
        report();
        continue;
      }
      Util::DeleteFile(path);
    }
    engine::Log::Info("Download : ", f.addr);
    if (setPageStatus) setPageStatus(true);
    auto transfer = std::make_shared<Transfer>();
    engine::WebRequest::Request req;
    req.url = f.addr;
    req.downloadPath = path;
    req.timeoutSeconds = 0;  // the budget watch bounds the attempt
    // Both callbacks hold the shared transfer and not this, so a late report writes to valid
    // memory. With an unknown length, progress stays 0.
    req.onProgress = [transfer](int64_t got, int64_t all) {
      if (all > 0) transfer->progress = std::clamp(static_cast<double>(got) / static_cast<double>(all), 0.0, 1.0);
    };
    requestId_ = engine::WebRequest::Send(std::move(req), [transfer](const engine::WebRequest::Response& r) {
      transfer->reply = r;
      transfer->done = true;
    });
    double speed = 0, lastProgress = 0, lastTime = NowMs();
    bool haveLast = false;
    while (!transfer->done) {
      co_await engine::NextFrame();
      if (life.expired() || Stopped(run)) co_return;
      if (transfer->done) break;
      if (manuCancelDownloading || endDownloading) {
        engine::WebRequest::Cancel(requestId_);
        requestId_ = 0;
        co_return;
      }
      const double p = transfer->progress, now = NowMs();
      // Speed is the bytes since the last frame over the seconds passed: a 4000-byte file going
      // from 0.25 to 0.5 in 100 ms gives 10000 bytes/s. With 2000 of 10000 bytes there, remainTime
      // is 0.8 s. The first frame only sets the baseline.
      if (haveLast && now > lastTime) speed = (p - lastProgress) * f.size / ((now - lastTime) / 1000.0);
      lastProgress = p;
      lastTime = now;
      haveLast = true;
      const double got = downloaded + p * f.size;
      if (showPageProgress) showPageProgress(static_cast<float>(got), total);
      if (speed > 0) remainTime = static_cast<float>((total - got) / speed);
    }
    requestId_ = 0;
    const engine::WebRequest::Response& r = transfer->reply;
    if (!r.Ok()) {
      engine::Log::Error("[Music] download of ", f.key, " failed: ",
                         r.error.empty() ? "HTTP " + std::to_string(r.status) : r.error);
      // Fails the class without using the remaining attempts; files already verified stay on disk
      // for the next start to skip.
      autoCancelDownloading = true;
      co_return;
    }
    // A file that arrived but is not the one the class names is an error, not a success.
    if (Lower(Util::Md5SumOfFile(path)) != Lower(f.hash)) {
      engine::Log::Error("[Music] download of ", f.key, " failed: its MD5 does not match");
      // IsMusicDownloaded looks only at presence, so a file with the wrong digest must not stay.
      Util::DeleteFile(path);
      autoCancelDownloading = true;
      co_return;
    }
    ++finished;
    downloaded += static_cast<float>(f.size);
    report();
    engine::Log::Info("File donwload at : ", path);
  }
  // Sizes that do not add up to totalSize set no flag, so the attempt counts as unsuccessful and
  // is repeated until the attempts run out.
  if (finished == count && std::fabs(downloaded - total) < 0.5f) {
    success();
  } else {
    engine::Log::Warning("[Music] class ", w->id, ": ", finished, " of ", count, " files, ", downloaded, " of ", total,
                         " bytes");
  }
}

}  // namespace quorin
