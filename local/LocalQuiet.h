// While the local services run in this process, each frame the tests or a scripted ride run
// waits until what the app asked of them is answered: no web request younger than a little
// while is waiting, no real-time link is in its handshake, and every packet each side sent has
// been taken by the other (its answers sent, or posted to the main thread), and no file or name
// the app's own workers look up is still under way. Virtual time holds
// meanwhile, so an answer is taken at the frame after the one that asked however long the
// sockets and the machine took, and the same run gives the same frames at any pace.
//
//   LocalQuiet quiet;
//   quiet.Install();    // frames wait from now on (the local services do this at their start)
//   quiet.Remove();
//
// Main thread only.
#pragma once

#include <chrono>
#include <cstdint>

namespace quorin::app {

class LocalQuiet {
 public:
  // A request or a link's traffic that stays unanswered this long (real time) no longer holds
  // the frames: a server that stopped answering is met on the clock of its time-outs.
  static constexpr double kPatienceSeconds = 2.0;

  ~LocalQuiet() { Remove(); }
  void Install();
  void Remove();
  // Whether nothing asked of the services is still on its way.
  bool Quiet();

 private:
  struct Counts {
    int work = 0;  // answers of the app's own worker threads under way
    int handshaking = 0;
    int64_t queued = 0, commands = 0;
    uint64_t clientSent = 0, clientReceived = 0, serverReceived = 0, serverSent = 0;
    bool operator==(const Counts&) const = default;
  };
  static Counts Read();

  int checkId_ = 0;
  // Packets that were never taken (lost, or their link went): the differences forgiven, from
  // those standing at Install on.
  int64_t upLost_ = 0, downLost_ = 0;
  // The traffic while it has not settled, and since when it stands so.
  Counts stuck_;
  bool stuckSeen_ = false;
  bool forgiven_ = false;
  std::chrono::steady_clock::time_point stuckSince_;
};

}  // namespace quorin::app
