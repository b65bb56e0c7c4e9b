// The process's real-time traffic, counted by every client link and every local server in it,
// for waits that hold a simulated ride's frames until what was sent has been answered; and the
// clock the links' time-sync requests run on.
//
//   if (LinkTraffic::clientSent == LinkTraffic::serverReceived) ...   // nothing on its way up
//   LinkTraffic::wireClock = &RideClockNow;   // a simulated ride's own clock
//
// Any thread.
#pragma once

#include <atomic>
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
  // Datagrams the ENet hosts of this process's links and stand-in riders sent, each counted
  // after the call that sent it: a local server the frames help reads its socket again only
  // when this moved since its last read, or a command waits.
  static inline std::atomic<uint64_t> localDatagrams{0};
  // Counts what a host sent since `counted` (its count of datagrams sent then), from `sentNow`.
  static void CountDatagrams(uint32_t sentNow, uint32_t& counted) {
    if (sentNow != counted) localDatagrams.fetch_add(sentNow - counted);
    counted = sentNow;
  }

  // The clock (ms since 1970) the time-sync requests carry and their round trips are measured
  // on, for links connected from now on; none: the machine's UTC clock, whatever clock the
  // app's own time runs on. A simulated ride measures them on its own clock, so that its server
  // time is the same at any pace.
  static inline std::atomic<int64_t (*)()> wireClock{nullptr};
};

}  // namespace quorin::quorinnet
