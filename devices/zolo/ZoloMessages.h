// Hub messages and value types of the smart-shifting device: gears, battery, button events and
// scene lists, published on the root object's hub.
//
//   hub.Subscribe<ZoloGearMsg>([](const ZoloGearMsg& m) { ShowGear(m.currentGearRear); });
//
// Plain values; main thread.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "shell/MessageHub.h"

namespace quorin {

struct ButtonEventData {
  int address = 0, PageID = 0, Identifier = 0, DeviceType = 0, DeviceIndex = 0, ButtonClick = 0,
      ButtonRelease = 0, ButtonPress = 0, ButtonDoubleClick = 0, ButtonLongPress = 0;
  // One-line summary for the log.
  std::string ToString() const;
};

struct SceneListInfo {
  int SceneNumber = 0, ShiftMode = 0;
  std::string SceneName;
  int FrontGearCount = 0, RearGearCount = 0, FlywheelCount = 0, Type = 0;
  std::string ToString() const;
};

struct ButtonInfo {
  int Index = 0, Event = 0;
};
struct KeyInfo {
  int ExternalId = -1, QuorinId = -1;
  std::string QuorinName;
  int WheelGear = 0, ChainGear = 0, FuncId = 0;
  std::vector<ButtonInfo> Buttons;
};
struct ServerSceneInfo {
  int SceneId = 0;
  std::string SceneName;
  std::vector<KeyInfo> Keys;
};

struct ZoloGearMsg : HubMessage {
  int address = 0, currentGearRear = 0, currentGearFront = 0, totalGearRear = 0, totalGearFront = 0;
};
struct ZoloBatteryMsg : HubMessage {
  int batterySoc = 0;
};
struct ZoloButtonEventMsg : HubMessage {
  ButtonEventData buttoninfo;
  std::optional<ServerSceneInfo> currentServerScene;
};
struct ZoloSceneListMsg : HubMessage {
  std::vector<ServerSceneInfo> serverSceneList;
  std::vector<SceneListInfo> localScenesList;
};
struct ZoloCurrentSceneMsg : HubMessage {
  std::vector<ServerSceneInfo> serverSceneList;
  int currentSceneNumer = 0;
  std::optional<ServerSceneInfo> currentServerScene;  // already chosen when delivered
};

}  // namespace quorin
