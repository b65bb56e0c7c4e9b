// WahooNetManager: network trainers that offer their Bluetooth services over TCP. Discovery
// results (MDNSManager) become BLEBriefInfo entries keyed "address:port"; a connection runs on a
// worker task (connect, then a receive loop that cuts the byte stream into frames); received
// Indoor Bike Data go through the hub's parser on the main thread and, when the trainer is the
// default power device, drive the rider's bike (through the power limit once a second, capped
// like the last limit sample in between). Commands carry the Fitness Machine bytes inside
// network frames; every write to any stream takes the one write lock.
//
//   auto& net = WahooNetManager::Instance();
//   net.StartWahooScanDevice();                       // results land in scanDeviceDic
//   BLEBridge::manager->Connect(BLEType::Fec, net.scanDeviceDic.at("127.0.0.1:36866"));
//   net.SendSlope("127.0.0.1:36866", 2.5f);
//
// Main thread for everything public except GetConnectedDeviceList and the frame helpers (any
// thread); each connection's task runs on its own worker thread and reaches the main thread
// only by posting.
#pragma once

#include <atomic>
#include <climits>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "devices/bridge/BLEBriefInfo.h"
#include "devices/bridge/BleDeviceConstant.h"
#include "devices/network/DeviceWahooNetEntity.h"

namespace quorin {

struct MDNSData;

class WahooNetManager {
 public:
  static constexpr size_t kHeaderSize = 6;
  static constexpr size_t kBufferSize = 1024;
  static constexpr size_t kMaxPayload = kBufferSize - kHeaderSize;  // 1018
  static constexpr int kTimeoutMs = 10000;
  static constexpr const char* kIndoorBikeCharacteristic = BleDeviceConstant::FTMSIndoorBikeDataNotifyUuid;
  static constexpr const char* kControlPointCharacteristic = BleDeviceConstant::FTMSWriteUuid;
  static constexpr const char* kSubscription =
      "01050100001100002ad200001000800000805f9b34fb010103be00001000002ad900001000800000805f9b34fb0105bf00001100002ad9"
      "00001000800000805f9b34fb010105c000001100002ada00001000800000805f9b34fb01";

  // Cuts a TCP byte stream into whole frames: a frame split over reads is joined, several
  // frames in one read are all returned. A frame that does not start with version 0x01 or
  // announces more than kMaxPayload bytes is a protocol error (the stream cannot be resynced).
  class FrameReader {
   public:
    // Appends bytes; returns the frames completed by them (copies), or nullopt on a protocol
    // error (after which the reader stays failed).
    std::optional<std::vector<std::vector<uint8_t>>> Push(const uint8_t* data, size_t size);
    size_t Pending() const { return buffer_.size(); }

   private:
    std::vector<uint8_t> buffer_;
    bool failed_ = false;
  };

  static WahooNetManager& Instance();
  // Ends every connection task still running (the app's exit).
  ~WahooNetManager();

  // --- main-thread tables ---
  std::map<std::string, BLEBriefInfo> scanDeviceDic;
  std::map<std::string, DeviceWahooNetEntity> netEntities;
  std::vector<std::string> connectingDeviceList;
  int64_t powerCheckerTimer = INT64_MIN / 2;  // ms of the last sample through the limit
  int framesReceived = 0;  // notification frames handled (diagnostics)

  // Start and stop network discovery (the hub's scan start and stop).
  void StartWahooScanDevice();
  void StopWahooScanDevice();
  // Records a discovered trainer (replacing an earlier entry of the same uuid).
  void OnScanedDevice(const MDNSData& data);
  // Starts a connection unless the trainer is connected or connecting.
  void ConnectDevice(const std::string& uuid);
  // A slot holds a record of `uuid` with connectStatus 1.
  bool IsConnectedDevice(const std::string& uuid) const;
  bool IsConnectingDevice(const std::string& uuid) const;
  // Writes hex bytes to a connected trainer; false when nothing was written.
  bool SendMessage(const std::string& uuid, const std::string& hex);
  // The subscription write (Fitness Machine trainers only).
  void OpenNotification(const std::string& uuid);
  // Simulation grade (percent) and ERG target frames (Fitness Machine trainers only).
  void SendSlope(const std::string& uuid, float slope);
  void SendTargetPower(const std::string& uuid, int power, int cadence);
  // The keep-alive: two zero bytes to every open stream.
  void SendHeaeHeart();
  // Uuids with an open stream. Any thread.
  std::vector<std::string> GetConnectedDeviceList() const;
  // One whole received frame.
  void OnReceivedMessage(const std::string& address, const std::vector<uint8_t>& frame);
  // Unlinks the slot that holds the trainer (which disconnects it); disconnects directly when
  // no slot holds it.
  void StartDisconnectDevice(const std::string& address);
  // Cancels the task, closes the connection and forgets the trainer.
  void DisconnectDevice(const std::string& address);
  void OnDeviceConnectionStatusSuccess(const std::string& uuid);
  // Posts a diagnostic event (category "WahooNet") from any thread.
  static void SendDataMsg(const std::string& msg);
  // Closes every connection (the app's end, tests).
  void Shutdown();

  // Frame helpers; any thread.
  static int GetMsgId(const std::vector<uint8_t>& frame);
  static int GetMsgLangth(const std::vector<uint8_t>& frame);
  static std::vector<uint8_t> GetMsgData(const std::vector<uint8_t>& frame, int length);
  // The frames the app writes.
  static std::string SlopeFrame(float slope);
  static std::string TargetPowerFrame(int power);

  // Wires the hub's network hooks and the control loop's network commands.
  static void InstallHooks();

 private:
  struct Connection {
    uint64_t generation = 0;
    std::atomic<bool> cancel{false};
    std::atomic<int> fd{-1};
    std::atomic<bool> streamReady{false};
    std::thread task;
  };
  void Run(std::string uuid, std::shared_ptr<Connection> c);
  bool Current(const std::string& uuid, uint64_t generation) const;
  bool WriteBytes(const std::string& uuid, const std::vector<uint8_t>& bytes);
  void PostUnlink(const std::string& uuid, uint64_t generation);

  mutable std::mutex tables_;  // connections_ (tasks, clients, streams)
  std::map<std::string, std::shared_ptr<Connection>> connections_;
  std::mutex sign;  // every write to any stream
  uint64_t nextGeneration_ = 1;
};

}  // namespace quorin
