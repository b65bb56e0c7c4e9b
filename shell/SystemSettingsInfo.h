// The rider's device-local settings and their file "settings.stf": one binary object stream
// (the .NET remoting binary format) holding the record with 14 named members.
//
//   auto info = SystemSettingsInfo::ParseSystemInfo();     // std::nullopt when unreadable
//   if (!info) info = SystemSettingsInfo::Fresh(0);
//   info->bgVolumeValue = 0.8f;
//   std::string error;
//   SystemSettingsInfo::SaveSystemInfo(*info, &error);
//
// Main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorin {

struct SystemSettingsInfo {
  bool powerShow = false;
  int32_t graphQuality = 0;
  int32_t screenSizeIdx = 0;
  float bgVolumeValue = 0;
  float envirVolumeValue = 0;
  float tipVolumeValue = 0;
  std::string language;
  float voiceVolume = 0;
  float videoVoiceVolume = 0;
  static constexpr const char* fileName = "settings.stf";
  int32_t subModel = 0;
  float roadIntension = 0;
  bool dualPowerOn = false;
  bool roadTurnOn = true;
  bool videoAutoPlayTurnOn = true;

  // The record built at start-up when no readable file exists.
  static SystemSettingsInfo Fresh(int32_t screenSizeIdx);

  // Writes the record to "settings.stf" in the persistent data folder (through a temporary
  // file and a rename, so a crash never leaves half a file). False with `error` on failure.
  static bool SaveSystemInfo(const SystemSettingsInfo& info, std::string* error = nullptr);
  // Reads the file; nullopt when it is missing, empty, damaged, of another format or lacks a
  // required member (an empty file is created when there is none, as the start-up expects).
  static std::optional<SystemSettingsInfo> ParseSystemInfo();
  // Deletes the file; nothing happens when there is none.
  static void DelFile();
  // The file's full path.
  static std::string FilePath();

  // The stream bytes of a record, and the record of stream bytes (nullopt when unreadable).
  static std::vector<uint8_t> Serialize(const SystemSettingsInfo& info);
  static std::optional<SystemSettingsInfo> Deserialize(const std::vector<uint8_t>& bytes);

  SystemSettingsInfo Clone() const { return *this; }
  // Only 1 means on.
  void SetRoadTurnOn(int32_t value) { roadTurnOn = value == 1; }
  void SetDualPowerOn(int32_t value) { dualPowerOn = value == 1; }
  void SetVideoAutoPlay(int32_t value) { videoAutoPlayTurnOn = value == 1; }
  bool GetRoadTurnOn() const { return roadTurnOn; }
  bool GetDualPowerOn() const { return dualPowerOn; }
  bool GetVideoAutoPlay() const { return videoAutoPlayTurnOn; }

  bool operator==(const SystemSettingsInfo&) const = default;
};

}  // namespace quorin
