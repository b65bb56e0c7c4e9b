// A stand-in voice room server on 127.0.0.1 (ephemeral port) for the voice service: it opens
// each link with a challenge and greets engines whose answer proves the expected application
// id and key (others are refused), lets them join and quit rooms as speaker (role 1) or
// listener (role 2), and relays each speaker's talking level and voice frames to the other
// members of its rooms (frames under the talker's greeted id, whatever id they carry).
//
//   testing::LocalVoiceRoom voice("100000001", "0123456789abcdef0123456789abcdef");
//   ASSERT_TRUE(voice.Start());
//   engine::AppConfig::Set("voice_app_id", "100000001");
//   voice.Address();   // "127.0.0.1:<port>", what room entry answers as "gvoice_node"
//
// Any thread; the server runs on a thread of its own.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace quorin::testing {

class LocalVoiceRoom {
 public:
  LocalVoiceRoom(std::string appId, std::string appKey);
  ~LocalVoiceRoom();

  bool Start(uint16_t port = 0);
  void Stop();
  uint16_t Port() const { return port_; }
  std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }

  // Role of `openId` in `room` (0: not a member).
  int RoleOf(const std::string& room, const std::string& openId) const;
  int Members(const std::string& room) const;
  // Join requests `openId` made for `room` (a rejoin counts again).
  int Joins(const std::string& room, const std::string& openId) const;
  // Greetings refused for a wrong id or key.
  int Refused() const { return refused_; }
  // Voice frames relayed (one count per frame, however many members heard it).
  int FramesRelayed() const { return framesRelayed_; }
  // The bytes read from and written to the engines, the first 64 kB of them (the greetings and
  // what follows; tests look for secrets in it).
  std::string Wire() const;

 private:
  struct Client {
    std::string openId;
    std::string inbuf;
    std::string challenge;
    bool greeted = false;
    int level = 0;
  };
  void Run();
  void Handle(int fd, Client& c, const std::string& line);
  void Relay(int fd, const std::string& line);
  void Leave(int fd, const std::string& room);
  void Write(int fd, const std::string& line);

  std::string appId_, appKey_;
  int listenFd_ = -1;
  uint16_t port_ = 0;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<int> refused_{0};
  std::atomic<int> framesRelayed_{0};
  static constexpr size_t kWireKept = 65536;
  std::string wire_;
  mutable std::mutex m_;
  std::map<int, Client> clients_;
  std::map<std::string, std::map<int, int>> rooms_;  // room -> fd -> role
  std::map<std::pair<std::string, std::string>, int> joins_;  // (room, open id) -> requests
};

}  // namespace quorin::testing
