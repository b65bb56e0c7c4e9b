// The local services' fault mode: per family of endpoints, the failures real servers and
// networks show (error statuses, replies that never come or stop half-way, bodies that are not
// what they claim, huge or trickling ones), and on the real-time link drops, silence, garbage
// frames, replayed old ones, refused tokens and a server clock set off from the machine's. The command line's `--faults SPEC` and tests both use it.
//
//   std::vector<LocalFaults::Fault> plan;
//   if (!LocalFaults::Parse("storage=503:2,realtime=drop", &plan, &error)) Fail(error);
//   for (auto& f : plan) services.Faults().Add(f);
//   ...
//   EXPECT_EQ(services.Faults().Delivered(LocalFaults::Family::Storage), 2);
//
// Add, Clear and Delivered from any thread; the faults are dealt on the servers' threads.
#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "local/servers/LocalHttpServer.h"
#include "local/servers/realtime/LocalRealtimeServer.h"

namespace quorin::app {

class LocalFaults {
 public:
  // In the order of the family table (LocalFaults.cpp).
  enum class Family {
    Accounts, Config, Home, Events, Rooms, Workouts, Records, Riding, Assets, Storage, Logs, Devices, Pictures, Realtime
  };
  enum class Kind {
    // HTTP families
    Status500, Status502, Status503, Timeout, Reset, Truncated, Malformed, WrongType, Huge, Trickle,
    // the real-time link
    Drop, Silent, Garbage, Replay, Refuse,
    // the real-time server's clock set off from the machine's for as long as the fault stands
    // (`seconds`), from its first time answer on
    Clock,
  };
  struct Fault {
    Family family = Family::Accounts;
    Kind kind = Kind::Status500;
    int count = -1;  // how many requests (real-time: episodes) it hits; -1 every one
    int seconds = 0;  // Clock: how far the server's clock runs ahead (behind: below 0)
  };

  // Reads "family=fault[:count],..." (e.g. "storage=503:3,accounts=timeout,realtime=drop:2");
  // the real-time clock fault takes its offset in seconds instead ("realtime=clock:-250").
  // False with `error` naming the bad part.
  static bool Parse(const std::string& spec, std::vector<Fault>* out, std::string* error);
  // The families and faults, for the usage text.
  static std::string Usage();
  static const char* Name(Family f);
  static const char* Name(Kind k);
  // True for the faults of the real-time link.
  static bool IsRealtime(Kind k);

  LocalFaults();
  ~LocalFaults();
  LocalFaults(const LocalFaults&) = delete;
  LocalFaults& operator=(const LocalFaults&) = delete;

  // Deals the faults on these servers from now on (main thread, once they are started);
  // `timeoutSeconds` is the app's request time limit, which a timeout outlasts.
  void Attach(testing::LocalHttpServer& api, testing::LocalHttpServer& storage, testing::LocalHttpServer& logs,
              testing::LocalRealtimeServer& realtime, double timeoutSeconds);
  // Takes the faults off the servers again (before they stop).
  void Detach();
  void Add(const Fault& fault);
  // No fault from now on (a server that is back).
  void Clear();
  // How many faults were dealt to the family so far.
  int Delivered(Family family) const;
  // The family a request path of the API server belongs to, if any.
  static std::optional<Family> FamilyOf(const std::string& path);

 private:
  struct Active {
    Fault fault;
    int left = -1;
  };
  std::optional<testing::LocalHttpServer::Reply> Intercept(Family family, const testing::LocalHttpServer::Request& req,
                                                            const std::function<testing::LocalHttpServer::Reply()>& answer);
  // Takes one use of the first fault of `family` of the given sort, if one is left.
  std::optional<Kind> Take(Family family, bool realtime);
  void OnRealtime(int peer, int32_t msgno, const std::vector<uint8_t>& payload);
  void RealtimeWorker();

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<Active> faults_;
  std::vector<int> delivered_;
  double timeoutSeconds_ = 30;
  testing::LocalHttpServer *api_ = nullptr, *storage_ = nullptr, *logs_ = nullptr;
  testing::LocalRealtimeServer* realtime_ = nullptr;
  int tap_ = -1;
  // Real-time episodes: the states seen, the old ones kept for replays, the episodes due.
  int states_ = 0;
  std::deque<std::vector<uint8_t>> oldStates_;
  std::deque<Kind> due_;
  bool stopping_ = false;
  bool refusing_ = false;  // the ride's token is refused at every connect from now on
  int clockSeconds_ = 0;   // the real-time server's clock off the machine's by this much
  std::thread worker_;
};

}  // namespace quorin::app
