// The local stand-ins of a music race: the real-time server's matchmaking (riders asking for a
// race (1004) are paired by type, two or four; each gets the pairing (1005); once every one
// confirmed (1006) all get the race start (1007) with "begin_at" and "meid"), the API's race
// result built from the scores and streaks the riders' states carried, and the other riders of
// a race, each over its own ENet connection. The local services hold one (the race is ridden on
// the fixture world's roads here); the scripted ride seats the other riders before the rider
// asks and sends their states each ridden second.
//
//   services.MusicRace().SetClock([] { return RideClock::Now(); });
//   services.MusicRace().SeatRivals(1, 601, &error);   // one rival, waiting for a race
//   ... the rider asks, is paired, rides; each second:
//   services.MusicRace().RideSecond(second, RideClock::Now());
//
// Any thread; the stand-ins answer on the servers' threads.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

namespace quorin::app {

class LocalServices;
class LocalMusicRaceRival;

class LocalMusicRace {
 public:
  // What the matchmaking does: pair properly, name a wrong rider count, stay silent, or never
  // start a confirmed race.
  enum class Mode { Normal, WrongCount, Silent, NoStart };
  static constexpr int kFirstMeid = 5001;
  static constexpr int kStartLeadSeconds = 6;  // the race starts this long after the last confirmation

  // The other riders of a race of each type: one rival for a single race (1); two rivals and
  // the rider's mate for a two-on-two race (2). Each scores its rate a ridden second for its
  // first 50 s (its streak: the seconds so far).
  struct Seat {
    uint32_t uid;
    const char* name;
    int scorePerSecond;
  };
  static std::vector<Seat> SeatsOf(int type);
  static constexpr int kScoredSeconds = 50;

  // The clock of the pairings and starts (ms since 1970; none: the machine's UTC clock).
  LocalMusicRace(LocalServices& services, std::function<int64_t()> clockMs = {});
  ~LocalMusicRace();
  LocalMusicRace(const LocalMusicRace&) = delete;
  LocalMusicRace& operator=(const LocalMusicRace&) = delete;

  void SetClock(std::function<int64_t()> clockMs);
  void SetMode(Mode mode);
  // The seats of `type` connected on their own links (the ones seated before leave), known to
  // the nearby board by name, each asking for a race of class `mwid`; false with `error` when
  // one could not connect.
  bool SeatRivals(int type, int mwid, std::string* error);
  // The seated riders' states of ridden second `second` at `serverMs`; returns once the server
  // heard them all (at most half a second: they go over real sockets).
  void RideSecond(int second, int64_t serverMs);
  // The seated riders, in seat order (empty: none seated).
  const std::vector<std::unique_ptr<LocalMusicRaceRival>>& Rivals() const { return rivals_; }
  void StopRivals();
  // A rider the real-time server lets in with `token`.
  void AddRider(const std::string& token, uint32_t uid, const std::string& name, int sex = 1);
  // The result of race `meid` as the API answers it (null before the race was set): from the
  // riders' states while the race is this run's, else as the services' store kept it.
  nlohmann::json ResultOf(int meid) const;
  // The last race `uid` rode whose result is known (its "meid", "result" and "info"; null when
  // none): what the rider's record of that race shows.
  nlohmann::json LastResultOf(uint32_t uid) const;
  int LastMeid() const;
  // The highest score and the longest streak a rider's states carried.
  std::pair<int, int> ScoreOf(uint32_t uid) const;
  size_t PairingsSent() const;
  // Milliseconds of the clock from the pairing to each rider's confirmation, by rider.
  std::map<uint32_t, int64_t> ConfirmDelays() const;
  size_t StartsSent() const;

 private:
  struct Rider {
    std::string name;
    int sex = 1;
    int score = 0, streak = 0, cal = 0;
  };
  struct Race {
    int mrid = 0, meid = 0, type = 1;
    std::vector<std::pair<int, uint32_t>> riders;  // peer, uid
    std::vector<bool> confirmed;
    int64_t beginAt = 0;
    int64_t pairedAt = 0;
  };
  void OnMessage(int peer, int32_t msgno, const std::vector<uint8_t>& payload);
  // The result of a race of this run (mutex held).
  nlohmann::json Live(const Race& race) const;
  // Writes the result of race `meid` to the store when it changed (mutex held).
  void Keep(int meid, const nlohmann::json& result) const;
  LocalServices& services_;
  std::function<int64_t()> clock_;
  mutable std::mutex m_;
  Mode mode_ = Mode::Normal;
  std::map<std::string, uint32_t> uidOfToken_;
  std::map<uint32_t, Rider> riders_;
  std::map<int, std::vector<std::pair<int, uint32_t>>> waiting_;  // by type
  std::vector<Race> races_;
  // The results of the races ridden, by race: the store's (area "music-races"), kept across
  // starts, and brought up to date whenever a result is asked for.
  mutable std::map<int, nlohmann::json> kept_;
  int nextMeid_ = kFirstMeid;
  int nextMrid_ = 101;
  size_t pairings_ = 0, starts_ = 0;
  std::map<uint32_t, int64_t> confirmDelays_;
  int tap_ = 0;
  std::vector<std::unique_ptr<LocalMusicRaceRival>> rivals_;
  std::vector<Seat> seats_;
  uint32_t priorMap_ = 0;
};

// A second rider on the local real-time server: its own ENet client on a thread of its own,
// with the handshake, the race request, the confirmation of each pairing and riding states
// that carry its score and streak.
class LocalMusicRaceRival {
 public:
  LocalMusicRaceRival() = default;
  ~LocalMusicRaceRival();
  // Connects to 127.0.0.1:`port` and hands `token` in; false when the handshake fails within
  // `timeoutMs`.
  bool Start(uint16_t port, const std::string& token, uint32_t uid, int timeoutMs = 5000);
  void Stop();
  // Sends 1004 for race type `type` and class `mwid`.
  void AskForRace(int type, int mwid);
  // Sends a riding state of `serverMs` with the score in "elevation" and the streak in
  // "totalDistance", `distance` metres along road 1.
  void SendState(int64_t serverMs, int score, int streak, double distance);
  bool Paired() const { return paired_; }
  int64_t BeginAt() const { return beginAt_; }
  int Meid() const { return meid_; }

 private:
  void Run();
  void Queue(int32_t msgno, std::string payload, bool reliable);
  struct Impl;
  Impl* impl_ = nullptr;
  std::thread thread_;
  std::atomic<bool> running_{false}, ready_{false}, paired_{false};
  std::atomic<int64_t> beginAt_{0};
  std::atomic<int> meid_{0};
  uint32_t uid_ = 0;
};

}  // namespace quorin::app
