// The picture picker that in-app web pages drive: picks one picture through the gallery or the
// camera plug-in, checks its type and size, keeps it as the preview and uploads it. The outcome
// of a pick is left in `checkState` and told through `imgShowedCallback`.
//
//   auto* picker = go->AddComponent<UploadImgForWeb>();
//   picker->SetImgShowedCallback([picker] { if (picker->checkState == 0) picker->SaveImageToServer(ok, fail); });
//   picker->StartFollow();                      // opens the gallery (not twice within 3 s)
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/GameObject.h"
#include "engine/image/Texture2D.h"
#include "foundation/UtilCallbacks.h"

namespace quorin {

class UploadImgForWeb : public engine::Component {
 public:
  enum CheckState : int32_t { Accepted = 0, TooLarge = 1, NoPicture = 2, Unsupported = 3 };
  static constexpr int64_t kMaxPhotoBytes = 5242880;  // 5 MiB
  static constexpr int kMaxSide = 2048;
  static constexpr double kGalleryCooldownSeconds = 3;

  int32_t checkState = NoPicture;
  bool haveImage = false;
  std::string imagePath;
  std::shared_ptr<engine::Texture2D> tempTex;
  std::shared_ptr<engine::Texture2D> showImage;  // the preview; what gets uploaded
  bool inCd = false;
  int64_t photoLen = 0;

  void OnEnable() override { ResetBtn(); }

  void SetImgShowedCallback(Util::NoneParamFunction callback) { imgShowedCallback_ = std::move(callback); }
  // Camera pick for the page.
  void TakePhoto();
  // Gallery pick for the page; within the cool-down it reports NoPicture instead.
  void StartFollow();
  // Accepts the picture when IsCorrectImage (checkState 0, preview set) or rejects it (1).
  void ShowImage(std::shared_ptr<engine::Texture2D> tex);
  // True when the prepared picture file is below 5 MiB.
  bool IsCorrectImage(const engine::Texture2D& tex);
  // Forgets the picture.
  void ResetBtn();
  // Uploads the preview; `succ` receives the object key, `fail` runs on any failure.
  void SaveImageToServer(Util::StringParamFunction succ, Util::NoneParamFunction fail);

  // Loads a picked file scaled to at most 2048 pixels on its longer side; sets `photoLen` to
  // the size of the prepared file. nullptr for a file that is not a picture.
  static std::shared_ptr<engine::Texture2D> LoadPicked(const std::string& path, int64_t& photoLen);

 private:
  void OpenPicker(const std::string& method, bool camera);
  void HandlePick(const std::string& path, bool fromCamera);
  void Showed() {
    if (imgShowedCallback_) imgShowedCallback_();
  }

  Util::NoneParamFunction imgShowedCallback_;
};

}  // namespace quorin
