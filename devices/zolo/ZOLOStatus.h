// ZOLOStatus: the smart-shifting state of one page-protocol session: gears, battery, button
// events, the handshake value, the device's and the server's scene lists, and the mapping of
// a button event to an app function.
//
//   session.zoloStatus.ParseGearData("uuid,8C..");   // gear page → ZoloGearMsg
//   int fn = ZOLOStatus::ZoloButtonClick(scene, event);  // app function id or -1
//
// Main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "devices/vrel/VrelMessage.h"
#include "devices/zolo/ZoloMessages.h"

namespace quorin {

class ZOLOStatus {
 public:
  int BleGearAddress = 0;
  int currentGearRear = 0, currentGearFront = 0, totalGearsRear = 0, totalGearsFront = 0;
  int totalScenes = 0, currentSceneNumber = 0;
  std::vector<SceneListInfo> localScenesList;
  std::vector<ServerSceneInfo> serverSceneList;
  std::optional<ServerSceneInfo> currentServerSceneInfo;
  int batterySoc = 0;
  bool GearChangeEvent = false;
  uint64_t password = 0;
  bool hasShownLowBatteryWarning = false;
  // Verdict of the last handshake page: -1 none yet, 0 accepted, else the device's error.
  int authResult = -1;

  // --- page handlers (callback text "uuid,hex") ---
  void ParseGearData(const std::string& text);
  void ParseBatteryData(const std::string& text);
  void ParseButtonEventData(const std::string& text);
  void JudgeAuthOrswitch(const std::string& text);
  void ParseAuthenticationData(const std::string& text);
  void ParseSPUIdentitySwitchData(const std::string& text);
  void ParseSceneListData(const std::string& text);
  void ParseSceneSwitchData(const std::string& text);
  // Publishes ZoloGearMsg with the gears as they stand.
  void SetGearUI(int address);
  // Low-battery toast (once per session at 5 % or less) and ZoloBatteryMsg.
  void SetBatteryUI(int soc);
  // Picks currentServerSceneInfo for the current scene number, then publishes ZoloCurrentSceneMsg.
  void SetCurrentSceneUI();
  void SetupSceneListUI();
  // Turns `password` into the handshake answer; returns its low 32 bits little-endian.
  std::vector<uint8_t> CreatePassword();

  // --- builders ---
  static VrelMessage SetReadAuthenticationMessage() { return {"80", "F1", 0x22, 0xE4, "0C01FFFFFFFFFF"}; }
  static VrelMessage SetWriteAuthenticationMessage() { return {"80", "F2", 0x22, 0xE4, "0C0100{0}"}; }
  static VrelMessage SetReadGearMessage(int unit) { return {Hex2(unit), "F1", 0x22, 0x01, "FFFFFFFFFFFFFF"}; }
  static VrelMessage SetBatteryMessage() { return {"91", "F1", 0x22, 0xF0, "07FFFFFFFFFFFF"}; }
  static VrelMessage SetButtonMessage() { return {"80", "F1", 0x10, 0xE5, "03FFFFFFFFFFFF"}; }
  static VrelMessage SetSwitchSpuMessage() { return {"80", "F2", 0x01, 0x12, "02FFFFFFFFFFFF"}; }
  static VrelMessage SetSceneListMessage() { return {"80", "F1", 0x01, 0xF2, "1305FFFFFFFFFF"}; }
  static VrelMessage SetSceneSwitchMessage() { return {"80", "F2", 0x22, 0xE4, "09{0}FFFFFFFFFF"}; }

  // --- handshake ---
  // CRC A of (low 32 bits XOR mask A) × 65536 + CRC B of the same with mask B; the masks are
  // the settings "zolo_auth_mask_a" and "zolo_auth_mask_b".
  static uint64_t ShiftingAuthorization(uint64_t value);

  // --- scenes and buttons ---
  // Scenes of the server's JSON array; missing or non-array: empty list, ok false.
  static std::vector<ServerSceneInfo> ParseServerSceneList(const nlohmann::json& json, bool* ok = nullptr);
  static std::vector<int> GetPressedButtonIndices(const ButtonEventData& e);
  static const KeyInfo* FindButtonInfoByIndex(const ServerSceneInfo& scene, int index);
  // The app function id of an event, -1 for none.
  static int ZoloButtonClick(const std::optional<ServerSceneInfo>& scene, const ButtonEventData& e);
  // Telemetry of a mapped button use through VrelHooks::sendExchange.
  static void SendAnalysisedZOLODevice2Server(const std::optional<ServerSceneInfo>& scene, const ButtonEventData& e);
  // Packed gears: total rear, current rear, total front, current front (least significant first).
  static uint32_t ParseGearChangeData(int currentGearRear, int currentGearFront, int totalGearsRear, int totalGearsFront);

  std::string uuid;  // the session's device
};

}  // namespace quorin
