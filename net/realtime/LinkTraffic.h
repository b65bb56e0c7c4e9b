// The process's real-time traffic, counted by every client link and every local server in it,
// for waits that hold a simulated ride's frames until what was sent has been answered; and the
// clock the links' time-sync requests run on.
//
//   if (LinkTraffic::clientSent == LinkTraffic::serverReceived) ...   // nothing on its way up
//   LinkTraffic::wireClock = &RideClockNow;   // a simulated ride's own clock
//
// Any thread.
#pragma once

#include <poll.h>

#include <atomic>
#include <chrono>
#include <cstdint>

namespace quorin::quorinnet {

struct LinkTraffic {
  // Client links: in their handshake, frames queued and not yet sent by the link's worker,
  // packets sent, packets received (counted once what they brought was posted to the main
  // thread).
  static inline std::atomic<int> handshaking{0};
  static inline std::atomic<int64_t> queued{0};
  static inline std::atomic<uint64_t> clientSent{0}, clientReceived{0};
  // Local servers: scripted messages not yet sent, packets received (counted once the answers
  // to them are sent) and packets sent.
  static inline std::atomic<int64_t> serverCommands{0};
  static inline std::atomic<uint64_t> serverReceived{0}, serverSent{0};

  // Whether frames wait for this traffic (a scripted ride with the services in this process):
  // an answer is then mostly microseconds away, and the links and local servers look for their
  // next packet for `kAwaitedSpinMicros` before they sleep, sparing a wake-up at every hop. A
  // scripted ride sends once a ridden second, some 0.4 to 1 ms of wall time apart: looking a
  // millisecond keeps the threads awake from one second's packets to the next.
  static inline std::atomic<bool> awaited{false};
  static constexpr int kAwaitedSpinMicros = 1000;
  // poll(2) for a link's or a server's wait on its sockets, looking for a moment first while
  // frames wait for the traffic.
  static int Poll(pollfd* fds, nfds_t count, int timeoutMs) {
    int rc = 0;
    if (awaited.load(std::memory_order_relaxed)) {
      const auto end = std::chrono::steady_clock::now() + std::chrono::microseconds(kAwaitedSpinMicros);
      while ((rc = ::poll(fds, count, 0)) == 0 && std::chrono::steady_clock::now() < end) {
      }
    }
    return rc == 0 ? ::poll(fds, count, timeoutMs) : rc;
  }

  // The clock (ms since 1970) the time-sync requests carry and their round trips are measured
  // on, for links connected from now on; none: the machine's UTC clock, whatever clock the
  // app's own time runs on. A simulated ride measures them on its own clock, so that its server
  // time is the same at any pace.
  static inline std::atomic<int64_t (*)()> wireClock{nullptr};
};

}  // namespace quorin::quorinnet
