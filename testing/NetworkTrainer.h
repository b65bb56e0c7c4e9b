// NetworkTrainer: a local stand-in for a smart trainer that offers its Bluetooth services over
// TCP. It listens on 127.0.0.1 (ephemeral port), speaks the network frame (version 01, message
// id, sequence, response code, big-endian payload length, 16-byte characteristic UUID and
// value), takes the app's bare "00 00" keep-alives, answers writes, and once Indoor Bike Data
// notifications are enabled sends them at its own rate. Its power follows ERG targets and the
// simulated grade written to the Fitness Machine control point, as a real trainer would.
//
//   quorin::testing::NetworkTrainer trainer;
//   trainer.Start();                                   // then advertise 127.0.0.1:trainer.Port()
//   trainer.SetChunking(NetworkTrainer::Chunking::Split);
//   trainer.TargetPower();                             // the last ERG target
//   trainer.DropConnection();                          // the link goes away
//
// Its own thread serves the socket; every accessor may be called from any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quorin::testing {

class NetworkTrainer {
 public:
  enum class Mode { Free, Erg, Simulation };
  // How notifications are written: one frame per write, each frame in two writes, or two frames
  // in one write.
  enum class Chunking { Whole, Split, Joined };

  NetworkTrainer();
  ~NetworkTrainer();
  NetworkTrainer(const NetworkTrainer&) = delete;
  NetworkTrainer& operator=(const NetworkTrainer&) = delete;

  // Listens on 127.0.0.1 at an ephemeral port; false when the socket could not be opened.
  bool Start();
  void Stop();
  int Port() const { return port_; }

  // The rider on the trainer (speed in km/h, cadence in rpm, power in W without control).
  void SetRider(float powerW, float cadenceRpm, float speedKmh);
  void SetChunking(Chunking c) { chunking_ = c; }
  // The time between notifications; the next one comes at most `seconds` from now (a long
  // interval set before does not hold it back).
  void SetNotifyInterval(double seconds) {
    notifyMs_ = static_cast<int>(seconds * 1000);
    intervalChanged_ = true;
  }
  // Closes the current connection (the trainer keeps listening).
  void DropConnection();

  bool Connected() const { return clientFd_.load() >= 0; }
  int Connections() const { return connections_.load(); }
  int KeepAlives() const { return keepAlives_.load(); }
  int NotificationsSent() const { return notifications_.load(); }
  bool NotificationsEnabled() const { return notifyOn_.load(); }
  Mode CurrentMode() const;
  int TargetPower() const;
  float GradePercent() const;
  // The power the trainer reports now.
  int OutputPower() const;
  // Every frame received (keep-alives not included), in order.
  std::vector<std::vector<uint8_t>> Frames() const;
  // The value bytes of every control-point write received.
  std::vector<std::vector<uint8_t>> ControlWrites() const;
  // Bytes that did not form a frame (a protocol error of the peer).
  int Garbage() const { return garbage_.load(); }

  // The 16-byte UUID of a 16-bit characteristic on the Bluetooth base UUID.
  static std::vector<uint8_t> CharacteristicUuid(uint16_t id);
  // Indoor Bike Data value: flags 0x0044, speed (0.01 km/h), cadence (0.5 rpm), power.
  static std::vector<uint8_t> IndoorBikeValue(float speedKmh, float cadenceRpm, int power);

 private:
  void Serve();
  void HandleInput(int fd);
  void HandleFrame(int fd, const std::vector<uint8_t>& frame);
  void Notify(int fd);
  void WriteAll(int fd, const std::vector<uint8_t>& bytes);
  void CloseClient();

  int listenFd_ = -1;
  int port_ = 0;
  std::atomic<int> clientFd_{-1};
  std::atomic<bool> running_{false};
  std::atomic<bool> dropRequested_{false};
  std::thread thread_;
  std::atomic<int> connections_{0}, keepAlives_{0}, notifications_{0}, garbage_{0};
  std::atomic<bool> notifyOn_{false};
  std::atomic<Chunking> chunking_{Chunking::Whole};
  std::atomic<int> notifyMs_{250};
  std::atomic<bool> intervalChanged_{false};
  std::vector<uint8_t> inbox_;  // serve thread only
  uint8_t seq_ = 0;             // serve thread only

  mutable std::mutex mutex_;
  Mode mode_ = Mode::Free;
  int targetPower_ = 0;
  float grade_ = 0, wind_ = 0.45f;
  float riderPower_ = 180, cadence_ = 90, speedKmh_ = 30;
  std::vector<std::vector<uint8_t>> frames_, controlWrites_;
};

}  // namespace quorin::testing
