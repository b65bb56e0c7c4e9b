/*
 * Keeps named pictures as files and shows them, using the MD5 of the file's own bytes as its
 * version, so no separate record of hashes is needed. UpdateSprite starts a detached routine that
 * either loads the file as it is or first compares it with the announced hash and downloads a
 * replacement. A download is checked completely in memory and swapped in by a rename, so a failed
 * check leaves the old file in place. Sprites are then loaded from disk, whether or not a download
 * took place.
 */
#include "net/pictures/ServerImageHelper.h"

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

ServerImageHelper& ServerImageHelper::Instance() {
  // Lives until the process exits, which lets detached routines hold a raw pointer to the helper
  // across their waits.
  static ServerImageHelper helper;
  return helper;
}

bool ServerImageHelper::IsPlainName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  // A zero byte is refused because file functions that take C strings would end the name there.
  // Dots inside a name are fine: "a..b" passes, while ".." alone does not.
  return name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

std::string ServerImageHelper::GetTargetFileName(const std::string& name, const std::string& dir) {
  if (!IsPlainName(name) || !IsPlainName(dir)) {
    engine::Log::Warning("[ServerImage] refused picture name " + dir + "/" + name);
    return "";
  }
  std::string folder = engine::Paths::DataSubfolder(dir);
  // An empty folder must give "" and not "/login", which would point at the root of the file
  // system.
  return folder.empty() ? "" : folder + "/" + name;
}

engine::Task<std::shared_ptr<engine::Sprite>> ServerImageHelper::LoadFromLocalFile(std::string name, std::string dir) {
  const std::string path = GetTargetFileName(name, dir);
  std::error_code ec;
  // The error_code overload keeps exists from throwing. A missing file is an ordinary case and is
  // not logged, unlike one that cannot be decoded.
  if (path.empty() || !fs::exists(path, ec)) co_return nullptr;
  engine::Image picture;
  if (engine::Image::LoadFile(path, picture) != engine::ImageError::None) {
    engine::Log::Warning("[ServerImage] cannot read " + path);
    co_return nullptr;
  }
  co_return engine::Sprite::Create(std::make_shared<engine::Texture2D>(std::move(picture), name), name);
}

engine::Task<bool> ServerImageHelper::DownloadFromServer(std::string url, std::string name, std::string dir,
                                                         std::string expectedHash) {
  // The address and the path are both checked before the request, so a refused name costs no
  // network traffic.
  if (!ImageCache::IsWebAddress(url)) co_return false;
  const std::string path = GetTargetFileName(name, dir);
  if (path.empty()) co_return false;
  engine::WebRequest::Request req;
  req.url = url;
  req.timeoutSeconds = 0;
  req.headers = {{"Version", GameController::appVersion}};
  auto reply = co_await engine::WebRequest::SendAsync(std::move(req));
  // Any other status counts as a failure, even 204 or another success code, since its body is not
  // the picture.
  if (!reply.error.empty() || reply.status != 200) {
    engine::Log::Info("[ServerImage] download of " + name + " failed: " +
                      (reply.error.empty() ? "status " + std::to_string(reply.status) : reply.error));
    co_return false;
  }
  // The digest is taken over the same bytes that are written below, so the next GetSprite finds
  // the file current and sends no request. Hex digits in upper or lower case compare as equal.
  if (!expectedHash.empty() && !Util::SameDigest(StringExtension::ConvertToMD5(reply.body), expectedHash)) {
    engine::Log::Info("[ServerImage] download of " + name + " does not match its hash; the old file stays");
    co_return false;
  }
  // Needed even after a matching hash, which proves only that the bytes are the announced ones: an
  // error text with its own correct MD5 is still turned away here.
  if (engine::Image::DetectFormat(reply.body) == engine::ImageFormat::Unknown) {
    engine::Log::Info("[ServerImage] download of " + name + " is not a picture");
    co_return false;
  }
  // The temporary file lies in the same folder, so the rename stays within one file system and
  // replaces the old picture in one step instead of overwriting it bit by bit.
  const std::string tmp = path + ".part";
  {
    // The inner block closes the stream before the rename, so buffered bytes are flushed and the
    // file is no longer open when it is moved.
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(reply.body.data(), static_cast<std::streamsize>(reply.body.size()));
    if (!out) {
      engine::Log::Info("[ServerImage] cannot write " + path);
      co_return false;
    }
  }
  std::error_code ec;
  fs::rename(tmp, path, ec);
  if (ec) {
    engine::Log::Info("[ServerImage] cannot write " + path + ": " + ec.message());
    // The message is logged first because remove reuses `ec` and overwrites the reason.
    fs::remove(tmp, ec);
    co_return false;
  }
  co_return true;
}

engine::Task<ServerImageHelper::CachedImage> ServerImageHelper::GetSpriteLocal(std::string name, std::string dir) {
  CachedImage result{"", name, "", nullptr};
  const std::string path = GetTargetFileName(name, dir);
  std::error_code ec;
  if (!path.empty() && fs::exists(path, ec)) {
    // Hash and sprite come from separate reads: a file that exists but cannot be decoded gives a
    // hash with a null sprite.
    result.hash = Util::Md5SumOfFile(path);
    result.sprite = co_await LoadFromLocalFile(name, dir);
  }
  co_return result;
}

engine::Task<ServerImageHelper::CachedImage> ServerImageHelper::GetSprite(std::string name, std::string url,
                                                                          std::string hash, std::string dir) {
  CachedImage result{url, name, "", nullptr};
  const std::string path = GetTargetFileName(name, dir);
  if (path.empty()) co_return result;
  std::error_code ec;
  // The order matters: a missing file goes straight to the download without being hashed. With
  // "login" on disk and its MD5 equal to `hash`, the whole branch is skipped.
  if (!fs::exists(path, ec) || !Util::SameDigest(Util::Md5SumOfFile(path), hash)) {
    bool replaced = co_await DownloadFromServer(url, name, dir, hash);
    (void)replaced;  // a failed download keeps the old file, which is still shown
  }
  result.sprite = co_await LoadFromLocalFile(name, dir);
  result.hash = hash;
  co_return result;
}

namespace {
engine::Task<void> UpdateSpriteRoutine(ServerImageHelper* helper, ImageTarget image, std::string name,
                                       std::string url, std::string hash, std::string dir) {
  ServerImageHelper::CachedImage record;
  // Without a hash there is nothing to compare the file with, so `url` is ignored and no request
  // is sent, even when the file is missing.
  if (hash.empty()) record = co_await helper->GetSpriteLocal(name, dir);
  else record = co_await helper->GetSprite(name, url, hash, dir);
  // A null sprite leaves the image with the picture it already has, such as a default set in the
  // scene.
  if (record.sprite) image.Show(record.sprite);
}
}  // namespace

void ServerImageHelper::UpdateSprite(ImageTarget image, std::string name, std::string url, std::string hash,
                                     std::string dir) {
  // The arguments are moved into the routine, which may still be waiting for the network long
  // after this call has returned.
  engine::StartDetached(UpdateSpriteRoutine(this, std::move(image), std::move(name), std::move(url), std::move(hash),
                                            std::move(dir)));
}

}  // namespace quorin
