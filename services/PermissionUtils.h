// Asking for a runtime permission before a feature goes on: the app's own explanation first,
// then the system's question, remembered in the key-value store (marker "Location", "Camera",
// "Voice" or "Read"); once asked, a missing permission only leads to the settings dialog. Also
// saves picture bytes into the gallery album "QuorinMatch".
//
//   co_await PermissionUtils::PerMission(PermissionUtils::PermissionType::Location);
//   if (!PermissionUtils::CheckPermission(PermissionUtils::PermissionType::Location)) co_return;
//
// Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "engine/Task.h"

namespace quorin {

class PermissionUtils {
 public:
  enum class PermissionType : int32_t { Location = 0, Camera = 1, Voice = 2, Read = 3 };
  static constexpr const char* kAlbum = "QuorinMatch";

  static inline std::map<PermissionType, std::string> requestPermissionDic;
  static inline std::map<PermissionType, std::string> settingDic;

  // The asking flow; callers check CheckPermission afterwards.
  static engine::Task<void> PerMission(PermissionType type);
  // Whether the permission is granted now; a value outside the four types gives true.
  static bool CheckPermission(PermissionType type);
  // Asks the system now; true when granted (a value outside the four types: true, nothing asked).
  static bool RequestPermission(PermissionType type);
  // Shows the dialog that sends the rider to the system settings (not awaited).
  static void OpenSettingTip(PermissionType type);
  // Fills the dialog texts when empty.
  static void SetDic();
  // Starts saving the bytes to the gallery (after the Read flow); with `isShowSaveTip` a toast
  // follows a successful save. Returns at once.
  static void SaveImageToGallery(std::string bytes, std::string filename, bool isShowSaveTip = true);
  // The saving routine itself.
  static engine::Task<void> SaveImageTask(std::string bytes, std::string filename, bool isShowSaveTip);
  // Direct requests without the app's dialogs or markers: when the permission is missing, the
  // system's question is started (asked on the next frame) and the call returns at once,
  // without its answer.
  static void CheckBLEPermission();         // fine location
  static void CheckMicrophonePermission();  // the microphone
  static void CheckExternalStorageWritePermission();
  // True while fine location is not granted.
  static bool CheckHaveUnaut();
  // The marker key of a type ("" outside the four).
  static std::string MarkerOf(PermissionType type);
};

}  // namespace quorin
