/*
 * Finds a rider's avatar in memory, in its PNG file or on the network, and hands the picture to an
 * image target. SetAvatarImage answers from memory or starts SetAvatarNetImage, which compares the
 * file's MD5 with the catalogue entry to choose between reading the file and downloading it again.
 * A picture obtained either way is stored under its file path in ImageCache's map and under its id
 * here, so both maps share one sprite. The catalogue has to hold an id, the default one included,
 * before its picture can be loaded.
 */
#include "net/pictures/AvatarDownload.h"

#include <filesystem>
#include <fstream>

#include "engine/Log.h"
#include "engine/WebRequest.h"
#include "engine/storage/Paths.h"
#include "foundation/StringExtension.h"
#include "foundation/UtilFiles.h"
#include "net/pictures/ImageCache.h"
#include "shell/GameController.h"

namespace quorin {

namespace fs = std::filesystem;

std::map<std::string, AvatarInfo> AvatarDownload::avatarResourceDic;
std::map<std::string, std::shared_ptr<engine::Sprite>> AvatarDownload::spritesCacheDic;

std::shared_ptr<engine::Sprite> AvatarDownload::GetCachedAvatar(const std::string& aid) {
  auto it = spritesCacheDic.find(aid);
  return it == spritesCacheDic.end() ? nullptr : it->second;
}

bool AvatarDownload::IsHaveAid(const std::string& aid) { return avatarResourceDic.count(aid) > 0; }

bool AvatarDownload::IsSafeAid(const std::string& aid) {
  if (aid.empty() || aid.size() > 64) return false;
  // The unsigned type matters: std::isalnum is undefined for negative values, which a plain char
  // holding a non-ASCII byte can have. An id such as "a/b" or "a.b" stops at its second character,
  // so AvatarPath gives "" for it.
  for (unsigned char c : aid)
    if (!std::isalnum(c) && c != '_' && c != '-') return false;
  return true;
}

std::string AvatarDownload::AvatarPath(const std::string& aid) {
  if (!IsSafeAid(aid)) return "";
  return engine::Paths::PersistentDataPath() + "/AvatarCache/" + aid + ".png";
}

void AvatarDownload::SetAvatarImage(ImageTarget image, const std::string& aid, Util::NoneParamFunction finishAction,
                                    bool /*isShowLoding*/) {
  auto cached = GetCachedAvatar(aid);
  // A sprite whose texture ImageCache::DestroyCachedSprite has released cannot be shown, so it
  // takes the longer way below.
  if (cached && cached->texture) {
    image.Show(cached);
    return;
  }
  std::string id = IsHaveAid(aid) ? aid : std::string(kDefaultAvatar);
  // The routine can outlive this call, so it gets its own copy of the id and not the caller's
  // reference.
  engine::StartDetached(SetAvatarNetImage(std::move(image), std::move(id), std::move(finishAction)));
}

engine::Task<void> AvatarDownload::SetAvatarNetImage(ImageTarget image, std::string aid,
                                                     Util::NoneParamFunction finishAction) {
  auto entry = avatarResourceDic.find(aid);
  const std::string path = AvatarPath(aid);
  if (entry == avatarResourceDic.end() || path.empty()) {
    // An empty id ends here silently, while another id that has no catalogue entry or cannot name
    // a file is logged.
    if (!path.empty() || !aid.empty()) engine::Log::Warning("[Avatar] no usable avatar " + aid);
    co_return;
  }
  // Copied because the catalogue may change while the download is awaited, which could leave the
  // iterator dangling.
  const AvatarInfo info = entry->second;
  std::error_code ec;
  // The MD5 is computed just for a file that exists. A new hash in the catalogue makes the old
  // file stale, and then even a picture in memory is passed over and downloaded again.
  const bool current = fs::exists(path, ec) && Util::SameDigest(Util::Md5SumOfFile(path), info.hash);
  if (auto cached = GetCachedAvatar(aid); cached && cached->texture && current) {
    image.Show(cached);
    co_return;
  }
  fs::create_directories(fs::path(path).parent_path(), ec);
  std::shared_ptr<engine::Sprite> sprite;
  if (current) {
    engine::Image picture;
    if (engine::Image::LoadFile(path, picture) != engine::ImageError::None) {
      engine::Log::Warning("[Avatar] cannot read " + path);
      co_return;
    }
    sprite = engine::Sprite::Create(std::make_shared<engine::Texture2D>(std::move(picture), path), path);
  } else {
    if (!ImageCache::IsWebAddress(info.addr)) co_return;
    engine::WebRequest::Request req;
    req.url = info.addr;
    req.timeoutSeconds = 30;
    req.headers = {{"Version", GameController::appVersion}};
    auto reply = co_await engine::WebRequest::SendAsync(std::move(req));
    if (!reply.error.empty() || reply.status != 200) {
      engine::Log::Warning("[Avatar] download of " + aid + " failed: " +
                           (reply.error.empty() ? "status " + std::to_string(reply.status) : reply.error));
      co_return;
    }
    // The file is used only when it is the one the catalogue names.
    if (!Util::SameDigest(StringExtension::ConvertToMD5(reply.body), info.hash)) {
      engine::Log::Warning("[Avatar] download of " + aid + " does not match its hash");
      co_return;
    }
    sprite = ImageCache::MakeSprite(reply.body, path);
    if (!sprite) {
      engine::Log::Warning("[Avatar] download of " + aid + " is not a picture");
      co_return;
    }
    const std::string tmp = path + ".part";
    {
      std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
      out.write(reply.body.data(), static_cast<std::streamsize>(reply.body.size()));
      if (!out) {
        engine::Log::Error("[Avatar] cannot write " + path);
        co_return;
      }
    }
    fs::rename(tmp, path, ec);
    if (ec) {
      engine::Log::Error("[Avatar] cannot write " + path + ": " + ec.message());
      co_return;
    }
  }
  // The path key is not put in ImageCache's eviction queue, so downloads do not push avatars out,
  // but ClearImageCache still reaches them.
  ImageCache::cachedImageDic[path] = sprite;
  spritesCacheDic[aid] = sprite;
  image.Show(sprite);
  if (finishAction) finishAction();
}

}  // namespace quorin
