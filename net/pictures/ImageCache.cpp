/*
 * Loads pictures from the web or from files and keeps them in two separate maps: the address
 * cache, which DownloadImage bounds through an eviction queue, and a file-local map in front of
 * the disk cache. StartDownload runs QueueRoutine, which takes records from the download queue and
 * starts a detached DownloadImage for each while a slot is free; the slot comes back through the
 * queue callback. Replies pass through PictureOfReply before anything is cached, written or shown.
 * The state is static and unlocked, and a routine may find it changed after each wait.
 */
#include "net/pictures/ImageCache.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "engine/Log.h"
#include "engine/WebRequest.h"
#include "engine/assets/ContentHash.h"
#include "engine/storage/Paths.h"
#include "net/pictures/AvatarDownload.h"
#include "shell/GameController.h"

namespace quorin {

namespace fs = std::filesystem;

std::map<std::string, ImageCache::SpritePtr> ImageCache::cachedImageDic;
std::deque<std::string> ImageCache::cachedImageQueue;
std::deque<ImageCache::DownloadImageInfo> ImageCache::downloadImageQueue;
int ImageCache::maxDownloadNum = 3;
// Counts downloads started by the queue alone; a direct call of DownloadImage takes no slot.
int ImageCache::currentDownloadNum = 0;
bool ImageCache::allStartDown = false;

namespace {
engine::RoutineHandle downloadCor;
// True from StartDownload until the current routine ends or StopDownLoad is called; it keeps a
// second routine from starting.
bool downloadCorSet = false;
// Number of the current queue routine. Starting a routine and stopping the queue both raise it, so
// a routine that wakes with an older number knows it has been replaced.
uint64_t queueGeneration = 0;
// The disk cache's pictures shown in this run, by their whole address.
std::map<std::string, ImageCache::SpritePtr> spritesCacheDic;
// The folder an earlier version kept the disk cache in, named by a 32-bit hash of each address
// (two addresses could share a file): removed the first time the cache is used in a run.
constexpr const char* kOldDiskCacheFolder = "ImageCache";
bool oldDiskCacheChecked = false;

void RemoveOldDiskCache() {
  if (oldDiskCacheChecked) return;
  // Set before the attempt, so a removal that fails is not tried again in this run.
  oldDiskCacheChecked = true;
  std::error_code ec;
  const fs::path old = fs::path(engine::Paths::PersistentDataPath()) / kOldDiskCacheFolder;
  if (fs::is_directory(old, ec)) fs::remove_all(old, ec);
  if (ec) engine::Log::Warning("[Images] cannot remove the old picture cache " + old.string() + ": " + ec.message());
}

void Run(const Util::NoneParamFunction& f) {
  if (f) f();
}

// Replaces `path` with `bytes` through a temporary file; false (logged) on an error.
bool WriteFileAtomic(const std::string& path, const std::string& bytes) {
  std::error_code ec;
  fs::path p(path);
  // The error is not tested here: without the folder the open below fails, and that is what gets
  // logged.
  if (p.has_parent_path()) fs::create_directories(p.parent_path(), ec);
  std::string tmp = path + ".part";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      engine::Log::Error("[Images] cannot write " + path);
      fs::remove(tmp, ec);
      return false;
    }
  }
  fs::rename(tmp, path, ec);
  if (ec) {
    engine::Log::Error("[Images] cannot write " + path + ": " + ec.message());
    fs::remove(tmp, ec);
    return false;
  }
  return true;
}

// A GET of a picture address with the app's version header.
engine::WebRequest::Request PictureRequest(const std::string& url, double timeout) {
  engine::WebRequest::Request req;
  req.url = url;
  req.timeoutSeconds = timeout;
  req.headers = {{"Version", GameController::appVersion}};
  // A status-200 reply is checked and sized as a picture on the transfer's thread, so that a
  // big banner's decoding does not hold up a frame.
  req.prepare = [name = url](const engine::WebRequest::Response& r) -> std::any {
    // An empty value is enough here, because PictureOfReply refuses such a status before it looks
    // at the prepared picture.
    if (r.status != 200) return {};
    return engine::Texture2D::FromBytes(r.body, name);
  };
  return req;
}

// The picture in a reply, or nullptr (logged) when the reply is not a status-200 picture.
ImageCache::SpritePtr PictureOfReply(const engine::WebRequest::Response& r, const std::string& url) {
  if (!r.error.empty()) {
    engine::Log::Warning("[Images] download failed " + url + ": " + r.error);
    return nullptr;
  }
  if (r.status != 200) {
    engine::Log::Warning("[Images] download failed " + url + ": status " + std::to_string(r.status));
    return nullptr;
  }
  ImageCache::SpritePtr sprite;
  // The pointer form of any_cast gives null when no texture was prepared, and the body is then
  // decoded here. A prepared but null texture means that decoding has already failed, so it is not
  // tried a second time.
  if (const auto* made = std::any_cast<std::shared_ptr<engine::Texture2D>>(&r.prepared))
    sprite = *made ? engine::Sprite::Create(*made, url) : nullptr;
  else
    sprite = ImageCache::MakeSprite(r.body, url);
  if (!sprite) engine::Log::Warning("[Images] reply of " + url + " is not a picture");
  return sprite;
}
}  // namespace

ImageCache::SpritePtr ImageCache::MakeSprite(const std::string& bytes, const std::string& name) {
  engine::ImageError err = engine::ImageError::None;
  auto tex = engine::Texture2D::FromBytes(bytes, name, &err);
  if (!tex) return nullptr;
  return engine::Sprite::Create(std::move(tex), name);
}

ImageCache::SpritePtr ImageCache::Find(const std::string& key) {
  auto it = cachedImageDic.find(key);
  return it == cachedImageDic.end() ? nullptr : it->second;
}

bool ImageCache::IsWebAddress(const std::string& url) { return url.rfind("http", 0) == 0; }

engine::Task<void> ImageCache::DownloadImage(std::string url, ImageTarget img, Util::NoneParamFunction func,
                                             bool isQueen, Util::NoneParamFunction queenFunc) {
  // Each way out below runs queenFunc once, which is how the queue gets its slot back. Outside
  // queue mode it is emptied here, so those calls do nothing.
  if (!isQueen) queenFunc = {};
  if (!IsWebAddress(url)) {
    Run(queenFunc);
    co_return;
  }
  if (auto cached = Find(url)) {
    img.Show(cached);
    Run(func);
    Run(queenFunc);
    co_return;
  }
  auto reply = co_await engine::WebRequest::SendAsync(PictureRequest(url, 20));
  auto sprite = PictureOfReply(reply, url);
  if (!sprite) {
    Run(queenFunc);
    co_return;
  }
  // A replaced entry leaves the eviction queue too, so the queue counts distinct pictures.
  if (cachedImageDic.count(url)) std::erase(cachedImageQueue, url);
  // Another download of the same address may have finished during the wait. This one then takes
  // its place, and the address moves to the young end of the queue.
  cachedImageDic[url] = sprite;
  cachedImageQueue.push_back(url);
  img.Show(sprite);
  Run(func);
  // With 200 pictures held, one more makes the queue 201 long and the front address is dropped.
  // The picture just added stands at the back, so func above and the image still find it.
  while (cachedImageQueue.size() > kMaxCachedImages) {
    std::string oldest = cachedImageQueue.front();
    cachedImageQueue.pop_front();
    cachedImageDic.erase(oldest);  // freed unless an image still shows it
  }
  Run(queenFunc);
}

void ImageCache::StartDownload() {
  if (downloadCorSet) return;
  // Downloads of an earlier run still in flight keep counting against the limit.
  allStartDown = true;
  // Set before the routine starts, since the routine clears it when it ends.
  downloadCorSet = true;
  downloadCor = engine::StartDetached(QueueRoutine());
}

engine::Task<void> ImageCache::QueueRoutine() {
  const uint64_t generation = ++queueGeneration;
  // Records pushed during this pause are taken by the same run. Once the queue is found empty the
  // routine ends, and later records need another StartDownload.
  co_await engine::WaitSeconds(0.1f);
  while (!downloadImageQueue.empty() && allStartDown && generation == queueGeneration) {
    // One wait for each pass means that at most one download starts in a frame, and a full set of
    // slots is simply looked at again in the next one.
    co_await engine::WaitEndOfFrame();
    // The queue may have been stopped or restarted during the wait, so the loop's condition is
    // tested again before a record is taken.
    if (generation != queueGeneration || !allStartDown) break;
    if (currentDownloadNum < maxDownloadNum && !downloadImageQueue.empty()) {
      // The slot is taken before the start because a cached or non-web address can finish without
      // waiting for the network.
      ++currentDownloadNum;
      DownloadImageInfo info = std::move(downloadImageQueue.front());
      downloadImageQueue.pop_front();
      // The true is essential: without queue mode DownloadImage would drop the callback, the slot
      // would stay taken, and after three downloads the queue would stand still.
      engine::StartDetached(DownloadImage(info.url, info.img, info.func, true, [] { --currentDownloadNum; }));
    }
  }
  // A replaced routine must leave the flag alone, as it now belongs to its successor.
  if (generation == queueGeneration) downloadCorSet = false;
}

void ImageCache::StopDownLoad() {
  allStartDown = false;
  if (downloadCorSet) downloadCor.Stop();
  // Downloads in flight are detached and untouched by this. They still lower currentDownloadNum
  // when they end, so that count is not reset here.
  ++queueGeneration;
  downloadCorSet = false;
}

bool ImageCache::QueueRunning() { return downloadCorSet; }

engine::Task<void> ImageCache::DownloadImageToLocal(std::string url, std::string path, ImageTarget image,
                                                    Util::NoneParamFunction func) {
  if (!IsWebAddress(url)) co_return;
  if (auto cached = Find(url)) {
    image.Show(cached);
    Run(func);
    co_return;
  }
  auto reply = co_await engine::WebRequest::SendAsync(PictureRequest(url, 0));
  auto sprite = PictureOfReply(reply, url);
  if (!sprite) co_return;
  // The body is stored as it was received, and a failed write ends the call before the picture is
  // cached or shown.
  if (!WriteFileAtomic(path, reply.body)) co_return;
  cachedImageDic[url] = sprite;
  image.Show(sprite);
  Run(func);
}

engine::Task<void> ImageCache::LoadImageFormLocal(std::string path, ImageTarget image,
                                                  Util::NoneParamFunction finishCallback) {
  // An avatar that AvatarDownload stored under its file path is found here too.
  if (auto cached = Find(path)) {
    image.Show(cached);
    Run(finishCallback);
    co_return;
  }
  engine::Image picture;
  auto err = engine::Image::LoadFile(path, picture);
  if (err != engine::ImageError::None) {
    engine::Log::Warning(std::string("[Images] cannot load ") + path + ": " + engine::ToString(err));
    co_return;
  }
  auto sprite = engine::Sprite::Create(std::make_shared<engine::Texture2D>(std::move(picture), path), path);
  cachedImageDic[path] = sprite;
  image.Show(sprite);
  Run(finishCallback);
}

void ImageCache::ClearImageCache() {
  // Releasing the texture, and not just the map's reference, also takes it from images that still
  // hold the sprite.
  for (auto& [key, sprite] : cachedImageDic) DestroyCachedSprite(key, sprite);
  cachedImageDic.clear();
  cachedImageQueue.clear();
  // Avatar sprites sit in the address cache as well, so their textures are gone by now and their
  // id entries must go too. The disk cache's own map is left as it is.
  AvatarDownload::spritesCacheDic.clear();
}

void ImageCache::DestroyCachedSprite(const std::string& key, const SpritePtr& sprite) {
  if (!sprite || !sprite->texture) return;
  sprite->texture.reset();
  engine::Log::Info("已释放资源: " + key);
}

std::string ImageCache::DiskCachePath(const std::string& url) {
  // The digest has a fixed length and consists of hex digits, so slashes or query text in the
  // address cannot affect the file name.
  return engine::Paths::PersistentDataPath() + "/PictureCache/" + engine::ContentHash::Of(engine::HashKind::Sha256, url);
}

bool ImageCache::HasCache(const std::string& url) { return spritesCacheDic.count(url) > 0; }
void ImageCache::SaveCache(const std::string& url, SpritePtr sprite) { spritesCacheDic[url] = std::move(sprite); }
ImageCache::SpritePtr ImageCache::GetCache(const std::string& url) {
  auto it = spritesCacheDic.find(url);
  return it == spritesCacheDic.end() ? nullptr : it->second;
}

void ImageCache::SetCacheImage(ImageTarget image, const std::string& url, Util::NoneParamFunction finishAction) {
  engine::StartDetached(SetNetImageP(std::move(image), url, std::move(finishAction)));
}

engine::Task<void> ImageCache::SetNetImageP(ImageTarget image, std::string url, Util::NoneParamFunction finishAction) {
  if (auto cached = GetCache(url)) {
    image.Show(cached);
    co_return;
  }
  RemoveOldDiskCache();
  const std::string path = DiskCachePath(url);
  SpritePtr sprite;
  std::error_code ec;
  // A file that cannot be decoded leaves sprite null, which leads to the download below, and the
  // new file then replaces it.
  if (fs::exists(path, ec)) {
    engine::Image picture;
    if (engine::Image::LoadFile(path, picture) == engine::ImageError::None)
      sprite = engine::Sprite::Create(std::make_shared<engine::Texture2D>(std::move(picture), url), url);
    else
      engine::Log::Warning("[Images] unreadable cache file " + path + ", downloading again");
  }
  if (!sprite) {
    // Tested after memory and disk, since just the network needs a web address.
    if (!IsWebAddress(url)) co_return;
    auto reply = co_await engine::WebRequest::SendAsync(PictureRequest(url, 30));
    sprite = PictureOfReply(reply, url);
    if (!sprite) co_return;
    // The decoded picture is encoded again, so the cache file is PNG even when the reply was a
    // JPEG.
    if (!WriteFileAtomic(path, sprite->texture->EncodeToPNG())) co_return;
  }
  SaveCache(url, sprite);
  image.Show(sprite);
  Run(finishAction);
}

void ImageCache::ResetForTests() {
  // Comes first, so that no queue routine is left to work on the containers emptied below.
  // Textures are not released here, unlike in ClearImageCache.
  StopDownLoad();
  cachedImageDic.clear();
  cachedImageQueue.clear();
  downloadImageQueue.clear();
  spritesCacheDic.clear();
  oldDiskCacheChecked = false;
  currentDownloadNum = 0;
  allStartDown = false;
  AvatarDownload::spritesCacheDic.clear();
}

}  // namespace quorin
