// Pictures the server publishes by name (the login and loading backgrounds): kept as files in
// "<data>/<dir>/<name>" and downloaded again only when the server's MD5 differs from the file's.
//
//   ServerImageHelper::Instance().UpdateSprite(ImageTarget::Of(bg), "login", url, md5, "NetImageCache");
//   ServerImageHelper::Instance().UpdateSprite(ImageTarget::Of(bg), "login", "", "", "NetImageCache");  // local only
//
// Names and folders must be plain file names (no separators, no ".."); others are refused.
// Main thread only.
#pragma once

#include <memory>
#include <string>

#include "engine/Task.h"
#include "engine/image/Texture2D.h"
#include "net/pictures/PictureHolder.h"

namespace quorin {

class ServerImageHelper {
 public:
  struct CachedImage {
    std::string url;
    std::string name;
    std::string hash;
    std::shared_ptr<engine::Sprite> sprite;
  };

  // The process-wide helper.
  static ServerImageHelper& Instance();

  // Shows the named picture in `image` (from the file as it is when `hash` is empty).
  void UpdateSprite(ImageTarget image, std::string name, std::string url, std::string hash, std::string dir);
  // Makes sure the file matches `hash` (downloading it when needed) and loads it.
  engine::Task<CachedImage> GetSprite(std::string name, std::string url, std::string hash, std::string dir);
  // Loads the file as it is; `hash` is the file's MD5, "" without a file.
  engine::Task<CachedImage> GetSpriteLocal(std::string name, std::string dir);
  // The file's full path (creating the folder); "" when the name or folder is not a plain name.
  std::string GetTargetFileName(const std::string& name, const std::string& dir);
  // The picture in the file, or nullptr.
  engine::Task<std::shared_ptr<engine::Sprite>> LoadFromLocalFile(std::string name, std::string dir);
  // Downloads `url` over the file when the reply is a status-200 picture whose MD5 is
  // `expectedHash` (any when empty); returns whether the file was replaced.
  engine::Task<bool> DownloadFromServer(std::string url, std::string name, std::string dir,
                                        std::string expectedHash = {});

  // True for a plain file name: not empty, no '/' or '\\', not "." or "..".
  static bool IsPlainName(const std::string& name);
};

}  // namespace quorin
