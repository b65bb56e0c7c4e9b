// VrelManager: the page-protocol session of one device record: one request with bookkeeping
// at a time with retries, reply matching, the connect sequence (identity pages, smart-shifting
// start-up, FTP, error log, pedal analysis), the page handlers and the trainer features.
//
//   auto& s = VrelManager::Session(dev);          // one per record
//   engine::StartDetached(s.SendMessage(dev.UUID));
//   s.ReceiveMessage("AA:BB,8BF1010100..");        // every CC05 notification
//   VrelManager::Install();                        // wires the hub's page-protocol hooks
//
// Main thread only.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "devices/bridge/BLEBridge.h"
#include "devices/vrel/VrelHooks.h"
#include "devices/vrel/VrelMessage.h"
#include "devices/zolo/ZOLOStatus.h"
#include "engine/Task.h"

namespace quorin {

struct ErrorInfo {
  std::string error_code;
  int frequency = 0;
};

class VrelManager {
 public:
  static VrelHooks hooks;

  ZOLOStatus zoloStatus;
  std::optional<VrelMessage> currentMessage;
  int status = 0;
  int retryCount = 0;
  int maxRetryCount = 3;
  double waitTime = 2.0;
  MessageStatus receiveRoadTurnOn = MessageStatus::none;
  std::map<int, std::string> BleRoadDic;

  VrelManager();
  int Status() const { return status; }
  void Status(int s) { status = s; }

  // The session of a record (created on first use; a new record of the same uuid gets a new one).
  static VrelManager& Session(const std::shared_ptr<DeviceStatus>& dev);
  static VrelManager* Find(const std::string& uuid);
  // Forgets every session (tests) and the battery polls.
  static void ResetSessions();
  // Sets the hub's hooks (connect success starts the sequence, CC05 texts reach the session),
  // the road-feel loop's page writers and the root object's FTP hook.
  static void Install();

  // --- session ---
  engine::Task<void> SendMessage(std::string uuid);
  engine::Task<void> SendRetry(std::string uuid, VrelMessage message);
  engine::Task<void> SendRetryCount(std::string uuid, VrelMessage message);
  void SendDeviceCC05(const std::string& uuid, std::optional<VrelMessage> message);
  void SendNoStatus(const std::string& uuid, std::optional<VrelMessage> message);
  void ReceiveMessage(const std::string& text);
  void HandleResourcesID(const std::string& uuid, int address, int resource, int page, const std::string& text);
  // Answers the pending request when the reply comes from its unit with its resource, page
  // and (for paged resources) sub-id.
  void Check(const std::vector<uint8_t>& reply);
  void ResetMessage();
  bool IsValidDevice(const std::string& uuid) const;
  bool IsZOLO(const std::string& uuid) const;
  bool IsVornaEco(const std::string& uuid) const;

  // --- builders ---
  static VrelMessage SetPageOne() { return {"80", "F1", 0x01, 0x01, std::string(18, 'F')}; }
  static VrelMessage SetPage11() { return {"80", "F1", 0x01, 0x11, std::string(34, 'F')}; }
  static VrelMessage SetPage13() { return {"80", "F1", 0x01, 0x13, std::string(70, 'F')}; }
  static VrelMessage SetPage14() { return {"80", "F1", 0x01, 0x14, std::string(38, 'F')}; }
  static VrelMessage SetMessageForQueryError() { return {"80", "F1", 0x01, 0x32, ""}; }
  static VrelMessage SetMessageForBanlance() { return {"80", "F2", 0x01, 0xF2, "1201000000000000"}; }
  static VrelMessage SetMessageForLightMode() { return {"80", "F2", 0x11, 0xE5, "0301FFFFFFFFFF"}; }
  static VrelMessage SetMessageForFtp();
  // The road-feel page of a feel id (unknown ids: no feel) with the rider's intensity setting,
  // or with `intension` (a fraction; none: 100 %).
  VrelMessage SetMessageForRoadFeel(int feelId) const;
  VrelMessage SetMessageForRoadFeel(int feelId, std::optional<float> intension) const;
  static VrelMessage SetMessageForRoadTurn(bool on) { return {"80", "F2", 0x11, 0xE5, std::string("07") + (on ? "01" : "00") + "FFFFFFFFFF"}; }
  static VrelMessage SetMessageForQueryRoadTurn() { return {"80", "F1", 0x11, 0xE5, "07FFFFFFFFFFFF"}; }
  static VrelMessage SetZOLOScenesRequest() { return {"8B", "F1", 0x01, 0xF2, "1305"}; }

  // --- handlers ---
  void HandlePageOne(const std::string& text);
  void HandlePage11(const std::string& text);
  void HandlePage13(const std::string& text);
  void HandlePage14(const std::string& text);
  void HandlePage32(const std::string& text);
  void HandlePageBanlance(const std::string& text);
  void HandlePageE5(const std::string& text);

  // --- features ---
  engine::Task<void> SendFtp(std::string uuid);
  void Ftp(const std::string& uuid);
  engine::Task<void> SendLight(std::string uuid);
  void light(const std::string& uuid);
  engine::Task<void> SendRoadTurn(std::string uuid, bool isTurnOn);
  void QueryRoadTurn(const std::string& uuid);
  engine::Task<void> QueryError(std::string uuid);
  void UploadError(const DeviceStatus& dev, const std::vector<ErrorInfo>& list);
  static void SendEventToDataCollection(const std::string& pageName, const std::string& eventContent,
                                        const std::string& bytes);
  engine::Task<void> SendAuthenticationMessage(std::string uuid);
  // Battery poll every 600 s; a second poll for a uuid already polled returns at once.
  engine::Task<void> GetBattrayLevel(std::string uuid);
  engine::Task<void> GetSceneListByServer(std::string uuid);
  // Writes the smart-shifting scene switch to scene `sceneNumber` (0 = next scene).
  void SwitchZoloScene(const std::string& uuid, int sceneNumber);
  // The gear entry of the ride record: when the record's gears changed, writes one device
  // entry (type 42 front, 43 rear) with the latest packed gears and clears the change; false
  // when none.
  static bool WriteGearEntry(const DeviceStatus& dev, const DeviceEventWriter& writer);
  // The ride's once-a-second call: the gear entry of the shifter in the ZOLO slot, written
  // into the running ride record (BLEBridge::hooks.recordWriter). While nothing is recorded
  // the change stays marked for a later second. Returns whether an entry was written.
  static bool WriteZoloGearData();
  // Percent-encodes everything but unreserved characters, for a path segment.
  static std::string EscapeSegment(const std::string& s);

 private:
  std::shared_ptr<DeviceStatus> Device(const std::string& uuid) const;
  bool BridgeAlive() const { return !hooks.bridgeAlive || hooks.bridgeAlive(); }
  engine::Task<void> WaitRootAddress(std::string uuid);
  std::string writtenAddress_;  // the address the pending request went to
  bool pendingToRoot_ = false;
};

}  // namespace quorin
