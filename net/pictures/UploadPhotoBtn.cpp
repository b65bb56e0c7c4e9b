/*
 * Runs a picture slot that holds one photo until it is deleted. Widgets, picking and the size
 * dialog come from UploadImgBtn, loading from UploadImgForWeb; this class adds the delete button
 * and its own size rule. haveImage ties the steps together: ShowImage sets it, ResetBtn clears it,
 * and while it is set ToggleChoice keeps the panel shut. SaveImageToServer hands over a photo only
 * while it is set.
 */
#include "net/pictures/UploadPhotoBtn.h"

#include "engine/Log.h"
#include "foundation/DialogKit.h"
#include "net/pictures/PictureUpload.h"
#include "net/pictures/UploadImgBtn.h"
#include "net/pictures/UploadImgForWeb.h"

namespace quorin {

UploadPhotoBtn* UploadPhotoBtn::Create(engine::GameObject* parent, const std::string& name) {
  UploadImgBtn::Parts p = UploadImgBtn::MakeParts(parent, name);
  auto* self = p.root->AddComponent<UploadPhotoBtn>();
  self->blockImage = p.blockImage;
  self->showImage = p.showImage;
  self->selfBtn = p.selfBtn;
  self->choiceGO = p.choiceGO;
  self->takePhotoBtn = p.takePhotoBtn;
  self->galleryBtn = p.galleryBtn;
  // The delete button sits on the photo's corner, above the picture button.
  self->delBtn = DialogKit::MakeButton(p.root, "delBtn", {90, 90}, {40, 40}, "").first;
  self->selfBtn->onClick.AddListener([self] { self->ToggleChoice(); });
  self->takePhotoBtn->onClick.AddListener([self] { self->Pick(true); });
  self->galleryBtn->onClick.AddListener([self] { self->Pick(false); });
  self->delBtn->onClick.AddListener([self] { self->Delete(); });
  // Runs last, once delBtn exists, so that the delete button starts hidden too.
  self->ResetBtn();
  return self;
}

void UploadPhotoBtn::OnEnable() {
  if (galleryBtn) galleryBtn->gameObject()->SetActive(true);
  if (blockImage) blockImage->gameObject()->SetActive(true);
  ResetBtn();
}

void UploadPhotoBtn::ResetBtn() {
  haveImage = false;
  if (showImage) showImage->gameObject()->SetActive(false);
  if (choiceGO) choiceGO->SetActive(false);
  if (delBtn) delBtn->gameObject()->SetActive(false);
  openChoiceGO = false;
}

void UploadPhotoBtn::ToggleChoice() {
  if (haveImage) return;  // a held photo is removed with the delete button first
  openChoiceGO = !openChoiceGO;
  choiceGO->SetActive(openChoiceGO);
}

void UploadPhotoBtn::Pick(bool camera) {
  openChoiceGO = false;
  choiceGO->SetActive(false);
  UploadImgBtn::StartPick(gameObject(), camera, [this](const std::string& path) { HandlePick(path); });
}

// There is no extension check here; whether LoadPicked can decode the file decides. A cancelled
// pick returns quietly, an unreadable file is only logged, and both leave the held photo alone.
void UploadPhotoBtn::HandlePick(const std::string& path) {
  imagePath = path;
  if (path.empty()) return;
  int64_t preparedLen = 0;  // this button measures the PNG encoding instead
  auto tex = UploadImgForWeb::LoadPicked(path, preparedLen);
  if (!tex) {
    engine::Log::Warning("[Picker] the picked photo cannot be read: " + path);
    return;
  }
  tempTex = std::move(tex);
  ShowImage(tempTex);
}

// Encodes the texture it is given, so it depends on no earlier call, at the cost of a full PNG
// encoding each time. 20971520 bytes are already too many.
bool UploadPhotoBtn::IsCorrectImage(const engine::Texture2D& tex) {
  const int64_t len = static_cast<int64_t>(tex.EncodeToPNG().size());
  engine::Log::Info("+++photoByte " + std::to_string(len));
  return len < kMaxPngBytes;
}

void UploadPhotoBtn::ShowImage(std::shared_ptr<engine::Texture2D> tex) {
  if (!tex || !IsCorrectImage(*tex)) {
    UploadImgBtn::ShowTooLarge(showTips, kTooLargeKey);
    return;
  }
  preview = std::move(tex);
  showImage->texture = preview->name;
  showImage->gameObject()->SetActive(true);
  delBtn->gameObject()->SetActive(true);
  haveImage = true;
}

// ResetBtn hides the preview before its texture is dropped and its name cleared. The callback
// comes last, so it finds haveImage false and the photo gone.
void UploadPhotoBtn::Delete() {
  ResetBtn();
  // The photo is gone: its textures are freed.
  tempTex.reset();
  preview.reset();
  showImage->texture.clear();
  if (delbtnCallback_) delbtnCallback_();
}

void UploadPhotoBtn::SaveImageToServer(Util::StringParamFunction succ, Util::NoneParamFunction fail) {
  auto handle = gameObject()->Handle();
  // ResetBtn, which OnEnable also calls, clears haveImage but not preview; testing the flag keeps
  // a forgotten photo from being uploaded. The handle comes first in the condition, since
  // haveImage is itself a member of the object.
  PictureUpload::SaveForSignedInRider(
      [this, handle]() -> std::shared_ptr<engine::Texture2D> { return handle.expired() || !haveImage ? nullptr : preview; }, std::move(succ),
      std::move(fail));
}

}  // namespace quorin
