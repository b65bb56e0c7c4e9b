// The handle of an asset-system operation: done flag, status, result, error text, download
// progress, completion callbacks, and co_await support.
//
//   auto op = engine::Assets::DownloadDependenciesAsync({"default", "preload"});
//   op.OnCompleted([](const auto& h) { if (!h.Succeeded()) Log::Error(h.Error()); });
//   while (!op.IsDone()) { bar->Set(op.GetDownloadStatus().Percent()); co_await engine::NextFrame(); }
//
// Main thread. Copies share one operation; Assets::Release empties a handle.
#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Log.h"
#include "engine/Task.h"

namespace quorin::engine {

enum class OperationStatus { None, Succeeded, Failed };  // None: still running

// Bytes of a download operation.
struct DownloadStatus {
  int64_t totalBytes = 0;
  int64_t downloadedBytes = 0;
  bool isDone = false;
  // 0..1; a download with nothing to fetch reads 1 once done.
  float Percent() const {
    if (totalBytes <= 0) return isDone ? 1.0f : 0.0f;
    double p = static_cast<double>(downloadedBytes) / static_cast<double>(totalBytes);
    return static_cast<float>(p < 0 ? 0 : p > 1 ? 1 : p);
  }
};

namespace detail {
template <typename T>
struct OperationState {
  std::string name;  // what it does, for logs
  bool done = false;
  OperationStatus status = OperationStatus::None;
  T result{};
  std::string error;
  DownloadStatus download;
  std::vector<std::function<void()>> callbacks;

  void Finish(OperationStatus s, std::string err = {}) {
    if (done) return;
    done = true;
    status = s;
    error = std::move(err);
    download.isDone = true;
    if (s == OperationStatus::Failed) Log::Warning("[Assets] ", name, " failed: ", error);
    auto cbs = std::move(callbacks);
    callbacks.clear();
    for (auto& cb : cbs) cb();
  }
};
}  // namespace detail

template <typename T>
class AssetOperation {
 public:
  AssetOperation() = default;
  explicit AssetOperation(std::shared_ptr<detail::OperationState<T>> s) : s_(std::move(s)) {}

  // False for an empty or released handle.
  bool IsValid() const { return static_cast<bool>(s_); }
  bool IsDone() const { return s_ && s_->done; }
  OperationStatus Status() const { return s_ ? s_->status : OperationStatus::Failed; }
  bool Succeeded() const { return Status() == OperationStatus::Succeeded; }
  // The result (a default value until done, or after a failure unless stated otherwise).
  const T& Result() const {
    static const T empty{};
    return s_ ? s_->result : empty;
  }
  // Why it failed ("" on success or while running).
  const std::string& Error() const {
    static const std::string released = "released handle";
    return s_ ? s_->error : released;
  }
  // 0..1: the download share for downloads, else 0 until done and 1 after.
  float PercentComplete() const {
    if (!s_) return 0;
    if (s_->download.totalBytes > 0) return s_->download.Percent();
    return s_->done ? 1.0f : 0.0f;
  }
  DownloadStatus GetDownloadStatus() const { return s_ ? s_->download : DownloadStatus{}; }
  // Runs `fn` when the operation is done, at once when it already is.
  void OnCompleted(std::function<void(const AssetOperation<T>&)> fn) const {
    if (!s_ || !fn) return;
    if (s_->done) {
      fn(*this);
      return;
    }
    // The state holds its callbacks, so they hold it weakly: an operation that never finishes
    // (its loader was stopped) is freed with its callbacks instead of keeping itself alive.
    s_->callbacks.push_back([w = std::weak_ptr<detail::OperationState<T>>(s_), fn = std::move(fn)] {
      if (auto s = w.lock()) fn(AssetOperation<T>(std::move(s)));
    });
  }

  // co_await op;  resumes on the main thread once the operation is done.
  bool await_ready() const { return !s_ || s_->done; }
  void await_suspend(std::coroutine_handle<> h) const {
    auto state = s_;
    WaitRequest r;
    r.kind = WaitRequest::Kind::Condition;
    r.condition = [state] { return state->done; };
    detail::SuspendCurrent(h, std::move(r));
  }
  void await_resume() const {}

  std::shared_ptr<detail::OperationState<T>> State() const { return s_; }
  void Reset() { s_.reset(); }

 private:
  std::shared_ptr<detail::OperationState<T>> s_;
};

}  // namespace quorin::engine
