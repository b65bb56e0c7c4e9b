/*
 * Runs one event loop that sleeps in poll on an eventfd and, when the bus is open, on the
 * connection's descriptor. Each pass runs the posted closures, then pending bus messages, then the
 * tick if it is due. Post fills queue_ under mutex_ and writes the eventfd to end the sleep; Call
 * is a Post that waits for its closure. The connection is created and released inside Run, which
 * keeps it on one thread.
 */
#include "engine/plugins/bluez/BusThread.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <chrono>
#include <sdbus-c++/sdbus-c++.h>

#include "engine/Log.h"

namespace quorin::engine::bluez {

BusThread::BusThread(std::string address, std::function<void()> tick, int tickMs)
    : address_(std::move(address)), tick_(std::move(tick)), tickMs_(tickMs > 0 ? tickMs : 100) {
  wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  // Started last, because Run polls wakeFd_ from its first pass.
  thread_ = std::thread([this] { Run(); });
}

BusThread::~BusThread() {
  // Set before the wake-up, so the woken loop sees it. The descriptor is closed only after the
  // join, since the loop polls it until then.
  stop_ = true;
  Wake();
  if (thread_.joinable()) thread_.join();
  if (wakeFd_ >= 0) close(wakeFd_);
}

void BusThread::Wake() {
  if (wakeFd_ < 0) return;
  uint64_t one = 1;
  ssize_t n = write(wakeFd_, &one, sizeof one);
  (void)n;
}

void BusThread::Post(std::function<void()> f) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(f));
  }
  Wake();
}

bool BusThread::Call(std::function<void()> f, double timeoutSeconds) {
  // Waiting here would block the very thread that has to run the closure.
  if (OnBusThread()) {
    f();
    return true;
  }
  // Shared, because after a timeout Call returns while the closure may still be queued. It can
  // then run later, so whatever `f` refers to must outlive it.
  auto state = std::make_shared<std::pair<std::mutex, std::condition_variable>>();
  auto done = std::make_shared<bool>(false);
  Post([f = std::move(f), state, done] {
    f();
    std::lock_guard lock(state->first);
    *done = true;
    state->second.notify_all();
  });
  std::unique_lock lock(state->first);
  return state->second.wait_for(lock, std::chrono::duration<double>(timeoutSeconds), [&] { return *done; });
}

std::string BusThread::OpenError() const {
  std::lock_guard lock(mutex_);
  return openError_;
}

void BusThread::Run() {
  try {
    connection_ = address_.empty() ? sdbus::createSystemBusConnection()
                                   : sdbus::createSessionBusConnectionWithAddress(address_);
  } catch (const sdbus::Error& e) {
    std::lock_guard lock(mutex_);
    openError_ = e.getName() + ": " + e.getMessage();
  } catch (const std::exception& e) {
    std::lock_guard lock(mutex_);
    openError_ = e.what();
  }
  // Also set after a failure: the loop goes on without a connection, and posted work still runs.
  opened_ = true;
  using Clock = std::chrono::steady_clock;
  auto nextTick = Clock::now() + std::chrono::milliseconds(tickMs_);
  while (!stop_) {
    int timeout = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(nextTick - Clock::now()).count());
    // A negative timeout would make poll wait without limit.
    if (timeout < 0) timeout = 0;
    pollfd fds[2] = {{wakeFd_, POLLIN, 0}, {-1, 0, 0}};
    nfds_t n = 1;
    if (connection_) {
      try {
        auto pd = connection_->getEventLoopPollData();
        fds[1] = {pd.fd, pd.events, 0};
        n = 2;
        int busTimeout = pd.getPollTimeout();
        // The nearer deadline wins: 80 ms to the tick and 15 ms from the bus give 15.
        if (busTimeout >= 0 && busTimeout < timeout) timeout = busTimeout;
      } catch (const sdbus::Error& e) {
        Log::Warning("[BusThread] ", e.getMessage());
      }
    }
    poll(fds, n, timeout);
    if (fds[0].revents & POLLIN) {
      uint64_t v = 0;
      // Reading resets the counter; otherwise poll would return at once on every pass.
      ssize_t r = read(wakeFd_, &v, sizeof v);
      (void)r;
    }
    std::deque<std::function<void()>> work;
    {
      std::lock_guard lock(mutex_);
      // Closures run without the lock, so they may call Post; that work waits for the next pass.
      work.swap(queue_);
    }
    auto guarded = [](const std::function<void()>& f) {
      try {
        f();
      } catch (const sdbus::Error& e) {
        Log::Warning("[BusThread] ", e.getName(), ": ", e.getMessage());
      } catch (const std::exception& e) {
        Log::Warning("[BusThread] ", e.what());
      }
    };
    for (auto& f : work) guarded(f);
    if (connection_) {
      try {
        // The cap lets posted work and the tick have their turn under steady bus traffic.
        for (int i = 0; i < 256 && connection_->processPendingRequest(); ++i) {
        }
      } catch (const sdbus::Error& e) {
        Log::Warning("[BusThread] ", e.getName(), ": ", e.getMessage());
      } catch (const std::exception& e) {
        Log::Warning("[BusThread] ", e.what());
      }
    }
    if (Clock::now() >= nextTick) {
      if (tick_ && connection_) guarded(tick_);
      nextTick = Clock::now() + std::chrono::milliseconds(tickMs_);
    }
  }
  // What was still queued runs before the connection goes (owners release their proxies).
  std::deque<std::function<void()>> work;
  {
    std::lock_guard lock(mutex_);
    work.swap(queue_);
  }
  for (auto& f : work) {
    try {
      f();
    } catch (...) {
    }
  }
  connection_.reset();
}

}  // namespace quorin::engine::bluez
