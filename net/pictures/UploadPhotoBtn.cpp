#include "net/pictures/UploadPhotoBtn.h"

#include "engine/Log.h"
#include "foundation/DialogKit.h"
#include "net/pictures/PictureUpload.h"
#include "net/pictures/UploadImgBtn.h"
#include "net/pictures/UploadImgForWeb.h"
#include "shell/GameController.h"

namespace quorin {

namespace {
engine::ui::Button* MakeButton(engine::GameObject* parent, const std::string& name, engine::Vector2 pos,
                               engine::Vector2 size = {160, 60}) {
  return DialogKit::MakeButton(parent, name, pos, size, "").first;
}
}  // namespace

UploadPhotoBtn* UploadPhotoBtn::Create(engine::GameObject* parent, const std::string& name) {
  auto* root = DialogKit::MakeRect(parent, name, {0, 0}, {200, 200});
  auto* self = root->AddComponent<UploadPhotoBtn>();
  self->blockImage = DialogKit::MakeImage(root, "blockImage", {0, 0}, {200, 200});
  self->blockImage->raycastTarget = false;
  self->showImage = DialogKit::MakeRect(root, "showImage", {0, 0}, {200, 200})->AddComponent<engine::ui::RawImage>();
  self->showImage->raycastTarget = false;
  self->selfBtn = MakeButton(root, "selfBtn", {0, 0}, {200, 200});
  // The delete button sits on the photo's corner, above the picture button.
  self->delBtn = MakeButton(root, "delBtn", {90, 90}, {40, 40});
  self->choiceGO = DialogKit::MakeRect(root, "choiceGO", {0, -200}, {400, 100});
  self->takePhotoBtn = MakeButton(self->choiceGO, "takePhotoBtn", {-100, 0});
  self->galleryBtn = MakeButton(self->choiceGO, "galleryBtn", {100, 0});
  self->selfBtn->onClick.AddListener([self] { self->ToggleChoice(); });
  self->takePhotoBtn->onClick.AddListener([self] { self->Pick(true); });
  self->galleryBtn->onClick.AddListener([self] { self->Pick(false); });
  self->delBtn->onClick.AddListener([self] { self->Delete(); });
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

void UploadPhotoBtn::Delete() {
  ResetBtn();
  // The photo is gone: its textures are freed.
  tempTex.reset();
  preview.reset();
  showImage->texture.clear();
  if (delbtnCallback_) delbtnCallback_();
}

void UploadPhotoBtn::SaveImageToServer(Util::StringParamFunction succ, Util::NoneParamFunction fail) {
  std::string nickname, token;
  if (auto* gc = GameController::manager) {
    nickname = gc->userInfo.nickname;
    token = gc->serverToken;
  }
  auto handle = gameObject()->Handle();
  PictureUpload::SaveImageToServer(
      [this, handle]() -> std::shared_ptr<engine::Texture2D> {
        return handle.expired() || !haveImage ? nullptr : preview;
      },
      nickname, token, std::move(succ), std::move(fail));
}

}  // namespace quorin
