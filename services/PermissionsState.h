// One runtime permission asked of the platform by its Android name, the answer mapped to a
// PermissionState; and the app's page in the system settings.
//
//   if (PermissionsState::GetMicrophonePermissionState() == PermissionState::Allow) StartVoice();
//
// Main thread only; a question returns when the rider has answered it.
#pragma once

#include <cstdint>
#include <string>

namespace quorin {

enum class PermissionState : int32_t { NotAllow = 0, Allow = 1, WaitAsk = 2, UnnecessaryPlatform = 3 };

// The name of a state, as logged.
const char* PermissionStateName(PermissionState state);

class PermissionsState {
 public:
  static constexpr const char* kMicrophone = "android.permission.RECORD_AUDIO";
  static constexpr const char* kCamera = "android.permission.CAMERA";
  static constexpr const char* kWritePhoto = "android.permission.WRITE_EXTERNAL_STORAGE";
  static constexpr const char* kReadPhoto = "android.permission.READ_EXTERNAL_STORAGE";
  static constexpr const char* kFineLocation = "android.permission.ACCESS_FINE_LOCATION";

  // Asks for `permission`: granted -> Allow, refused but may be asked again -> WaitAsk, else NotAllow.
  static PermissionState Request(const std::string& permission);
  // Whether `permission` is granted now (no question).
  static bool Check(const std::string& permission);
  static PermissionState GetMicrophonePermissionState() { return Request(kMicrophone); }
  static PermissionState GetCameraPermissionState() { return Request(kCamera); }
  static PermissionState GetWritePhotoPermissionState() { return Request(kWritePhoto); }
  static PermissionState GetReadPhotoPermissionState() { return Request(kReadPhoto); }
  static PermissionState GetFineLocationPermissionState() { return Request(kFineLocation); }
  // Opens the app's own page in the system settings.
  static void OpenAppSettings();
  // Hands picture bytes to the gallery service's album; true when it saved them.
  static bool SaveToGallery(const std::string& album, const std::string& fileName, const std::string& bytes);
};

}  // namespace quorin
