// Cover and logo downloads for list pages: the guarded form runs at most six transfers at once,
// can be cancelled as a whole with Clear, and stores the picture in the shared address cache
// (ImageCache::cachedImageDic, not evicted); the plain form puts the picture straight into an
// image without caching.
//
//   ImageDownloader::DownloadImage(cover, [=] { img.Show(ImageCache::Find(cover)); }, [] { Hide(); });
//   ImageDownloader::Clear();            // when the page goes away: every running one fails
//   ImageDownloader::DownloadImageAsync(logoUrl, ImageTarget::Of(logo), {}, {});
//
// A reply that is not status 200 or not a picture fails. Main thread only.
#pragma once

#include <string>

#include "foundation/UtilCallbacks.h"
#include "net/pictures/PictureHolder.h"

namespace quorin {

class ImageDownloader {
 public:
  static constexpr int kMaxConcurrent = 6;

  // Fetches `url` into the shared cache; `success` or `fail` runs (either may be empty).
  static void DownloadImage(const std::string& url, Util::NoneParamFunction success, Util::NoneParamFunction fail);
  // Fetches `url` and shows it in `img` (which may be gone by then); `func` or `fail` runs.
  static void DownloadImageAsync(const std::string& url, ImageTarget img, Util::NoneParamFunction func,
                                 Util::NoneParamFunction fail);
  // Cancels every running or waiting DownloadImage (each runs `fail`) and starts a fresh limit.
  static void Clear();
  // Runs the callback, logging "回调异常: <error>" for an error it raises.
  static void SafeInvoke(const Util::NoneParamFunction& callback);
  // True for a non-empty text beginning with "http".
  static bool IsValidUrl(const std::string& url);
  // Guarded downloads transferring under the current limit, and those waiting for a slot.
  static int Running();
  static int Waiting();
};

}  // namespace quorin
