// BusThread: one thread that owns a D-Bus connection (sdbus-c++) and runs every piece of work
// on it: the connection's incoming messages, closures posted from other threads and a periodic
// tick. Nothing else touches the connection, so callers never block on the bus.
//
//   engine::bluez::BusThread bus("");                 // "" the system bus, else a bus address
//   bus.Post([&bus] { if (auto* c = bus.Connection()) ...; });
//   bus.Call([&] { ... });                             // runs there and waits for it (tests)
//
// Post, Call and the constructor/destructor from any thread but the bus thread itself;
// Connection() on the bus thread only.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace sdbus {
class IConnection;
}

namespace quorin::engine::bluez {

class BusThread {
 public:
  // Opens the bus at `address` ("" the system bus) on a new thread. `tick` (optional) runs on
  // the bus thread every `tickMs` milliseconds once the bus is open.
  explicit BusThread(std::string address, std::function<void()> tick = {}, int tickMs = 100);
  ~BusThread();
  BusThread(const BusThread&) = delete;
  BusThread& operator=(const BusThread&) = delete;

  // Queues `f` for the bus thread.
  void Post(std::function<void()> f);
  // Runs `f` on the bus thread and waits until it ran (at most `timeoutSeconds`); false when it
  // did not run in time or the thread is gone.
  bool Call(std::function<void()> f, double timeoutSeconds = 10);
  // The open connection, or nullptr when the bus could not be opened. Bus thread only.
  sdbus::IConnection* Connection() const { return connection_.get(); }
  // Why the bus could not be opened ("" when it is open or still opening). Any thread.
  std::string OpenError() const;
  // True once the thread tried to open the bus (successfully or not).
  bool Opened() const { return opened_; }
  // True on the bus thread.
  bool OnBusThread() const { return std::this_thread::get_id() == thread_.get_id(); }

 private:
  void Run();
  void Wake();

  std::string address_;
  std::function<void()> tick_;
  int tickMs_;
  std::unique_ptr<sdbus::IConnection> connection_;
  mutable std::mutex mutex_;
  std::deque<std::function<void()>> queue_;
  std::string openError_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> opened_{false};
  int wakeFd_ = -1;
  std::thread thread_;
};

}  // namespace quorin::engine::bluez
