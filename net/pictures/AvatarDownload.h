// Riders' avatar pictures: one file per avatar id under "<data>/AvatarCache/<id>.png", checked
// against the catalogue's MD5, and a memory cache of their pictures.
//
//   AvatarDownload::avatarResourceDic["P50003"] = {"https://cdn/p3.png", "9e1c…"};
//   AvatarDownload::SetAvatarImage(ImageTarget::Of(avatarImg), user.avatarId);
//
// Main thread only.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/Task.h"
#include "engine/image/Texture2D.h"
#include "foundation/UtilCallbacks.h"
#include "net/pictures/PictureHolder.h"

namespace quorin {

// One entry of the avatar catalogue: the picture's address and the MD5 of its file.
struct AvatarInfo {
  std::string addr;
  std::string hash;
};

class AvatarDownload {
 public:
  static constexpr const char* kDefaultAvatar = "P50001";
  // The avatar catalogue (filled by the avatar manager when the catalogue arrives).
  static std::map<std::string, AvatarInfo> avatarResourceDic;
  // Avatar id -> picture; emptied by ImageCache::ClearImageCache.
  static std::map<std::string, std::shared_ptr<engine::Sprite>> spritesCacheDic;

  // The memory cache entry of `aid`, or nullptr.
  static std::shared_ptr<engine::Sprite> GetCachedAvatar(const std::string& aid);
  // Whether the catalogue has `aid`.
  static bool IsHaveAid(const std::string& aid);
  // True for an id that can name a file: letters, digits, '_' and '-' only.
  static bool IsSafeAid(const std::string& aid);
  // The avatar file of `aid`; "" for an id that is not a safe file name.
  static std::string AvatarPath(const std::string& aid);
  // Shows the avatar (from memory at once, else from the file or the network); unknown ids
  // show the default avatar.
  static void SetAvatarImage(ImageTarget image, const std::string& aid, Util::NoneParamFunction finishAction = {},
                             bool isShowLoding = false);
  // Brings the avatar file up to date and shows it; an empty target only fetches.
  static engine::Task<void> SetAvatarNetImage(ImageTarget image, std::string aid, Util::NoneParamFunction finishAction);
};

}  // namespace quorin
