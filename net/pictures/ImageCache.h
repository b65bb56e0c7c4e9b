// The app's picture caches: the address cache (pictures by web address or file path, the
// downloads' entries evicted oldest first beyond 200), the download queue that feeds it a few
// pictures at a time, the disk cache "PictureCache" that keeps pictures across runs, and the
// guarded downloader (at most six transfers, cancellable) that pages use for covers.
//
//   engine::StartRoutine(ImageCache::DownloadImage(url, ImageTarget::Of(cover), [] { Fade(); }));
//   ImageCache::downloadImageQueue.push_back({url, ImageTarget::Of(row)});
//   ImageCache::StartDownload();
//   ImageCache::SetCacheImage(ImageTarget::Of(logo), url);      // disk-backed
//
// A reply that is not status 200 or not a PNG/JPEG picture is a failure: nothing is cached,
// shown or written. Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>

#include "engine/Task.h"
#include "engine/image/Texture2D.h"
#include "foundation/UtilCallbacks.h"
#include "net/pictures/PictureHolder.h"

namespace quorin {

class ImageCache {
 public:
  using SpritePtr = std::shared_ptr<engine::Sprite>;

  struct DownloadImageInfo {
    std::string url;
    ImageTarget img;
    Util::NoneParamFunction func;
  };

  // The address cache: key (address or path) -> picture.
  static std::map<std::string, SpritePtr> cachedImageDic;
  // Keys DownloadImage added, oldest first; only these are evicted.
  static std::deque<std::string> cachedImageQueue;
  static constexpr size_t kMaxCachedImages = 200;
  // Pending queue downloads, oldest first.
  static std::deque<DownloadImageInfo> downloadImageQueue;
  // Queue downloads that may run at once.
  static int maxDownloadNum;
  static int currentDownloadNum;
  static bool allStartDown;

  // The cached picture under `key`, or nullptr.
  static SpritePtr Find(const std::string& key);
  // True when the text is an http or https address.
  static bool IsWebAddress(const std::string& url);

  // Shows the picture of `url` in `img` and runs `func` on success; in queue mode runs
  // `queenFunc` once at the end whatever happened.
  static engine::Task<void> DownloadImage(std::string url, ImageTarget img = {}, Util::NoneParamFunction func = {},
                                          bool isQueen = false, Util::NoneParamFunction queenFunc = {});
  // Starts the queue routine unless it runs already.
  static void StartDownload();
  // Stops the queue routine; pending records stay queued, running downloads finish.
  static void StopDownLoad();
  // True while the queue routine runs.
  static bool QueueRunning();
  // Downloads the picture, writes the body to `path`, caches it under `url` (not evicted),
  // shows it and runs `func`. Nothing is written for a failed download.
  static engine::Task<void> DownloadImageToLocal(std::string url, std::string path, ImageTarget image,
                                                 Util::NoneParamFunction func = {});
  // Shows the picture of a local file, cached under its path, then runs `finishCallback`.
  static engine::Task<void> LoadImageFormLocal(std::string path, ImageTarget image,
                                               Util::NoneParamFunction finishCallback = {});
  // Frees every cached picture and empties the address cache, its queue and the avatar cache.
  static void ClearImageCache();
  // Frees the sprite's texture and logs "已释放资源: <key>".
  static void DestroyCachedSprite(const std::string& key, const SpritePtr& sprite);

  // The disk cache: one file a picture, "<data>/PictureCache/<SHA-256 of the address in hex>".
  // Starts SetNetImageP as a detached routine.
  static void SetCacheImage(ImageTarget image, const std::string& url, Util::NoneParamFunction finishAction = {});
  // Shows the picture of `url` from memory, the disk file, or the network (then written as PNG).
  static engine::Task<void> SetNetImageP(ImageTarget image, std::string url, Util::NoneParamFunction finishAction);
  // The disk cache's pictures shown in this run, by their whole address.
  static bool HasCache(const std::string& url);
  static void SaveCache(const std::string& url, SpritePtr sprite);
  static SpritePtr GetCache(const std::string& url);
  // The disk cache file of `url`.
  static std::string DiskCachePath(const std::string& url);

  // A picture from PNG/JPEG bytes, or nullptr when they are not one.
  static SpritePtr MakeSprite(const std::string& bytes, const std::string& name);

  // Forgets everything (tests).
  static void ResetForTests();

 private:
  static engine::Task<void> QueueRoutine();
};

}  // namespace quorin
