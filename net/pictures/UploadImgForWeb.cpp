/*
 * Picks a picture for a web page without any widgets of its own, leaving the outcome in
 * checkState. TakePhoto and StartFollow both go through OpenPicker, whose handler passes the
 * answered path to HandlePick; that checks the extension, loads the file and lets ShowImage accept
 * or reject it. Code that sets a new checkState calls Showed afterwards, so the callback can read
 * the result at once. LoadPicked is static and also serves the two picture buttons.
 */
#include "net/pictures/UploadImgForWeb.h"

#include <algorithm>
#include <filesystem>

#include "engine/Log.h"
#include "engine/Task.h"
#include "engine/plugins/NativePlugin.h"
#include "engine/plugins/gallery/SimGallery.h"
#include "net/pictures/PictureUpload.h"

namespace quorin {

namespace {
constexpr const char* kPickedMethod = "OnPicturePicked";

std::string LowerExtension(const std::string& path) {
  std::string ext = std::filesystem::path(path).extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext;
}

// Nearest-neighbour scaling so that the longer side is at most `maxSide`.
engine::Image ScaleDown(const engine::Image& src, int maxSide) {
  // With maxSide 2048, a 4096 by 3000 picture gets f = 0.5 and becomes 2048 by 1500, its column
  // 2047 read from source column 4094. The lower bound of 1 keeps thin pictures alive: 8192 by 3
  // gives a height of 0.75, which truncates to 0.
  const int longer = std::max(src.width(), src.height());
  if (longer <= maxSide) return src;
  const double f = static_cast<double>(maxSide) / longer;
  const int w = std::max(1, static_cast<int>(src.width() * f));
  const int h = std::max(1, static_cast<int>(src.height() * f));
  engine::Image out(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) out.SetPixel(x, y, src.GetPixel(x * src.width() / w, y * src.height() / h));
  return out;
}

engine::Task<void> ClearCooldown(UploadImgForWeb* self) {
  co_await engine::WaitSeconds(static_cast<float>(UploadImgForWeb::kGalleryCooldownSeconds));
  self->inCd = false;
}
}  // namespace

void UploadImgForWeb::ResetBtn() {
  haveImage = false;
  showImage.reset();
}

// On a failed load photoLen keeps its earlier value. A scaled picture is measured by its JPG
// encoding, so a file above 5 MiB can still pass once reduced; a picture of exactly 2048 pixels is
// not scaled and counts with its size on disk.
std::shared_ptr<engine::Texture2D> UploadImgForWeb::LoadPicked(const std::string& path, int64_t& photoLen) {
  engine::Image picture;
  if (engine::Image::LoadFile(path, picture) != engine::ImageError::None) return nullptr;
  const bool scaled = std::max(picture.width(), picture.height()) > kMaxSide;
  if (scaled) {
    picture = ScaleDown(picture, kMaxSide);
    photoLen = static_cast<int64_t>(picture.EncodeToJPG().size());
  } else {
    std::error_code ec;
    auto size = std::filesystem::file_size(path, ec);
    photoLen = ec ? 0 : static_cast<int64_t>(size);
  }
  return std::make_shared<engine::Texture2D>(std::move(picture), path);
}

bool UploadImgForWeb::IsCorrectImage(const engine::Texture2D&) {
  engine::Log::Error("IsCorrectImage===" + std::to_string(photoLen));
  return photoLen < kMaxPhotoBytes;
}

void UploadImgForWeb::ShowImage(std::shared_ptr<engine::Texture2D> tex) {
  if (tex && IsCorrectImage(*tex)) {
    checkState = Accepted;
    haveImage = true;
    showImage = std::move(tex);
  } else {
    checkState = TooLarge;
  }
  Showed();
}

void UploadImgForWeb::HandlePick(const std::string& path, bool fromCamera) {
  // A cancelled camera changes nothing and stays silent, whereas a cancelled gallery pick is
  // reported as NoPicture.
  if (fromCamera && path.empty()) return;
  imagePath = path;
  if (path.empty()) {
    checkState = NoPicture;
  } else {
    const std::string ext = LowerExtension(path);
    if (ext != ".png" && ext != ".jpg" && ext != ".jpeg" && ext != ".heif" && ext != ".heic") {
      checkState = Unsupported;
    } else {
      tempTex = LoadPicked(path, photoLen);
      if (tempTex) {
        ShowImage(tempTex);
        // ShowImage has already called Showed; falling through would run the callback twice for
        // one pick.
        return;
      }
      checkState = NoPicture;
    }
  }
  Showed();
}

void UploadImgForWeb::OpenPicker(const std::string& method, bool camera) {
  engine::PluginObject gallery(engine::SimGallery::kClassName);
  if (!gallery.CallBool("requestPermission", {std::string(camera ? "camera" : "read")})) return;
  auto* go = gameObject();
  auto* receiver = go->GetComponent<engine::MessageReceiver>();
  if (!receiver) receiver = go->AddComponent<engine::MessageReceiver>();
  // The answer can arrive after the object is gone, so the handler tests the handle before it uses
  // `this`.
  auto handle = go->Handle();
  receiver->On(kPickedMethod, [this, handle, camera](const std::string& path) {
    if (!handle.expired()) HandlePick(path, camera);
  });
  if (camera) gallery.Call(method, {go->name(), std::string(kPickedMethod), int64_t{kMaxSide}});
  else gallery.Call(method, {go->name(), std::string(kPickedMethod), std::string("image/*")});
}

void UploadImgForWeb::TakePhoto() { OpenPicker("takePhoto", true); }

void UploadImgForWeb::StartFollow() {
  // The cool-down counts from the opening of the gallery, not from its answer: a second call after
  // 1 second reports NoPicture and opens nothing. TakePhoto does not look at inCd.
  if (inCd) {
    checkState = NoPicture;
    Showed();
    return;
  }
  inCd = true;
  engine::StartRoutine(ClearCooldown(this), gameObject()->Handle());
  photoLen = 0;
  OpenPicker("pickImage", false);
}

void UploadImgForWeb::SaveImageToServer(Util::StringParamFunction succ, Util::NoneParamFunction fail) {
  auto handle = gameObject()->Handle();
  // showImage is fetched when PictureUpload asks for it; a vanished object yields null instead.
  PictureUpload::SaveForSignedInRider(
      [this, handle]() -> std::shared_ptr<engine::Texture2D> { return handle.expired() ? nullptr : showImage; }, std::move(succ),
      std::move(fail));
}

}  // namespace quorin
