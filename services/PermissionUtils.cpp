/*
 * Leads the rider through granting a permission, and saves pictures once photo access is there.
 * PerMission is the centre: it checks the grant, then the stored marker, then shows the app's
 * explanation, asks the system, and falls back to the settings dialog. It returns no result, so a
 * caller such as SaveImageTask must call CheckPermission after awaiting it. The direct requests go
 * round the dialogs and markers and post the system's question to the main loop.
 */
#include "services/PermissionUtils.h"

#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/text/Texts.h"
#include "foundation/InfoConfirmAlert.h"
#include "foundation/WarningAlert.h"
#include "shell/GameController.h"
#include "shell/I18N.h"
#include "services/PermissionsState.h"

namespace quorin {

using Type = PermissionUtils::PermissionType;

// The name serves as both key and value in the store. Renaming one would make riders who were
// already asked go through the explanation again.
std::string PermissionUtils::MarkerOf(PermissionType type) {
  switch (type) {
    case Type::Location: return "Location";
    case Type::Camera: return "Camera";
    case Type::Voice: return "Voice";
    case Type::Read: return "Read";
  }
  return "";
}

void PermissionUtils::SetDic() {
  // Filled anew each time: the texts follow a change of language.
  {
    // Assigning a whole new map replaces the old texts, so nothing in an earlier language stays
    // behind.
    requestPermissionDic = {
        {Type::Location, Tr("开通位置权限，以使用【发现设备】功能连接蓝牙设备,是否允许？")},
        {Type::Camera, Tr("开通相机和访问照片权限，以使用【上传设备照片】功能反馈问题，是否允许？")},
        {Type::Voice, Tr("开通麦克风权限，以使用【教练语音】、【约骑语音】等功能，是否允许？")},
        {Type::Read, Tr("开通访问照片权限，以使用【分享】、【保存】、【上传设备照片】等功能，是否允许？")},
    };
  }
  {
    settingDic = {
        {Type::Location, Tr("请前往系统设置中打开位置权限，以便正常使用【发现设备】功能连接蓝牙设备")},
        {Type::Camera, Tr("请前往系统设置中打开相机和访问照片权限，以便正常使用【上传设备照片】功能反馈问题")},
        {Type::Voice, Tr("请前往系统设置中打开麦克风权限，以便正常使用【教练语音】、【约骑语音】等功能")},
        {Type::Read, Tr("请前往系统设置中打开照片权限,以便正常使用【分享】、【保存】、【上传设备照片】功能反馈问题")},
    };
  }
}

bool PermissionUtils::CheckPermission(PermissionType type) {
  switch (type) {
    case Type::Location: return PermissionsState::Check(PermissionsState::kFineLocation);
    case Type::Voice: return PermissionsState::Check(PermissionsState::kMicrophone);
    case Type::Camera:
    case Type::Read: {
      bool granted = PermissionsState::Check(type == Type::Camera ? PermissionsState::kCamera
                                                                  : PermissionsState::kReadPhoto);
      engine::Log::Info("state:", granted ? "Allow" : "NotAllow");
      return granted;
    }
  }
  // Reached by a value cast from outside the enum; true lets the caller go on, and
  // RequestPermission agrees with it.
  return true;
}

bool PermissionUtils::RequestPermission(PermissionType type) {
  const char* permission = nullptr;
  switch (type) {
    case Type::Location: permission = PermissionsState::kFineLocation; break;
    case Type::Camera: permission = PermissionsState::kCamera; break;
    case Type::Voice: permission = PermissionsState::kMicrophone; break;
    case Type::Read: permission = PermissionsState::kReadPhoto; break;
  }
  if (!permission) return true;
  PermissionState state = PermissionsState::Request(permission);
  engine::Log::Info("state:", PermissionStateName(state));
  // Every state other than Allow counts as refused.
  return state == PermissionState::Allow;
}

namespace {
// Starts the system's question for `permission` when it is missing; its answer is not awaited.
void AskIfMissing(const char* permission) {
  if (PermissionsState::Check(permission)) return;
  // The lambda keeps the bare pointer until a later frame, so the caller must pass a string that
  // lives on, such as a constant.
  engine::MainLoop::Post([permission] {
    engine::Log::Info("[Permission] asked for ", permission, ": ", PermissionStateName(PermissionsState::Request(permission)));
  });
}
}  // namespace

void PermissionUtils::CheckBLEPermission() { AskIfMissing(PermissionsState::kFineLocation); }
void PermissionUtils::CheckMicrophonePermission() { AskIfMissing(PermissionsState::kMicrophone); }
void PermissionUtils::CheckExternalStorageWritePermission() { AskIfMissing(PermissionsState::kWritePhoto); }
bool PermissionUtils::CheckHaveUnaut() { return !PermissionsState::Check(PermissionsState::kFineLocation); }

void PermissionUtils::OpenSettingTip(PermissionType type) {
  // Filled here too, since this can be called without PerMission having run.
  SetDic();
  auto* gc = GameController::manager;
  if (!gc || !gc->infoConfirmAlert) {
    engine::Log::Warning("[Permission] no dialog for the settings tip");
    return;
  }
  gc->infoConfirmAlert->ShowWithText("Tips", settingDic[type], [] { PermissionsState::OpenAppSettings(); }, {},
                                     Tr("去设置"), Tr("取消"), ConfirmAlertType::Double, 20, 160);
}

engine::Task<void> PermissionUtils::PerMission(PermissionType type) {
  SetDic();
  // Values outside the four types also leave here, so the text lookups further down see known
  // types.
  if (CheckPermission(type)) {
    engine::Log::Info("权限正常");
    co_return;
  }
  engine::Log::Info("权限不正常");
  const std::string marker = MarkerOf(type);
  auto& store = engine::KeyValueStore::Get();
  // A marker means the system's question was put once before; the rider is now sent to the
  // settings, even if the grant was given then and later withdrawn.
  if (!marker.empty() && store.HasKey(marker)) {
    engine::Log::Info("有标识");
    OpenSettingTip(type);
    co_return;
  }
  engine::Log::Info("无标识");
  auto* gc = GameController::manager;
  // Stays false when there is no dialog, so the system is never asked without the rider's consent.
  bool yes = false;
  if (gc && gc->infoConfirmAlert) {
    // A request replaced by another dialog, or a dialog that goes away, counts as "否".
    std::optional<bool> answer =
        co_await gc->infoConfirmAlert->ShowWithTextAsync("Tips", requestPermissionDic[type], Tr("是"), Tr("否"));
    yes = answer.value_or(false);
  }
  engine::Log::Info("res", yes ? "True" : "False");
  // No marker is written on this path, so the next call explains and asks again.
  if (!yes) {
    OpenSettingTip(type);
    co_return;
  }
  bool allowed = RequestPermission(type);
  engine::Log::Info("isAllow:", allowed ? "True" : "False");
  if (!allowed) OpenSettingTip(type);
  if (!marker.empty()) {
    // Written after a grant and a refusal alike, for example Voice = Voice.
    store.SetString(marker, marker);
    store.Save();
  }
}

// Bytes and name are moved into the routine, which holds them itself while it waits for the rider;
// the caller's buffers may go at once.
void PermissionUtils::SaveImageToGallery(std::string bytes, std::string filename, bool isShowSaveTip) {
  auto task = SaveImageTask(std::move(bytes), std::move(filename), isShowSaveTip);
  if (GameController::manager) engine::StartRoutine(std::move(task), GameController::manager->gameObject()->Handle());
  else engine::StartDetached(std::move(task));
}

engine::Task<void> PermissionUtils::SaveImageTask(std::string bytes, std::string filename, bool isShowSaveTip) {
  co_await PerMission(Type::Read);
  // The flow may have ended in a refusal, so the grant is read again before saving.
  if (!CheckPermission(Type::Read)) co_return;
  bool saved = PermissionsState::SaveToGallery(kAlbum, filename, bytes);
  if (!saved) {
    engine::Log::Warning("[Permission] the gallery did not save ", filename);
    co_return;
  }
  // Fetched after the wait, as the controller may have changed while a dialog was open.
  auto* gc = GameController::manager;
  if (isShowSaveTip && gc && gc->fullScreenWarningAlert)
    gc->fullScreenWarningAlert->Show(Tr("The pictures have been saved to the album"));
}

}  // namespace quorin
