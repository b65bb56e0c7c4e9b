/*
 * Takes a full-screen picture in a coroutine spread over several frames. TakePhoto hides the
 * view's own controls and starts Shoot, which picks a name, waits for a frame without them,
 * captures, saves, and then brings the buttons back with a preview. Update hides the preview once
 * previewUntil_ has passed; a negative value there means no preview is waiting to close.
 */
#include "rewards/equip/TakePhotosUI.h"

#include <ctime>

#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/media/ScreenCapture.h"
#include "foundation/DialogKit.h"
#include "home/previews/IndexPlayer.h"
#include "ride/hud/scene/Showroom.h"
#include "shell/Resources.h"
#include "services/PermissionUtils.h"
#include "engine/image/Texture2D.h"
#include "engine/text/Texts.h"

namespace quorin {

TakePhotosUI* TakePhotosUI::Build(engine::GameObject* parent) {
  auto* go = DialogKit::MakeRect(parent, "TakePhotosUI", {0, 0}, {1280, 600});
  auto* ui = go->AddComponent<TakePhotosUI>();
  ui->backBtn = DialogKit::MakeButton(go, "BackBtn", {-600, 250}, {80, 60}, "<").first;
  ui->photoBtn = DialogKit::MakeButton(go, "PhotoBtn", {0, -250}, {100, 100}, Tr("Photo")).first;
  ui->preview = DialogKit::MakeRect(go, "Preview", {500, -200}, {240, 135});
  ui->previewImage = DialogKit::MakeImage(ui->preview, "Image", {0, 0}, {240, 135});
  ui->preview->SetActive(false);
  return ui;
}

std::string TakePhotosUI::FileName(const std::tm& t) {
  // tm holds years since 1900 and counts months and days of the year from 0, hence the added
  // offsets.
  return std::to_string(t.tm_year + 1900) + std::to_string(t.tm_mon + 1) + std::to_string(t.tm_yday + 1) +
         std::to_string(t.tm_hour) + std::to_string(t.tm_min) + std::to_string(t.tm_sec) + ".png";
}

void TakePhotosUI::Awake() {
  backBtn->onClick.AddListener([this] {
    if (onBack) onBack();
  });
  photoBtn->onClick.AddListener([this] { TakePhoto(); });
}

void TakePhotosUI::OnEnable() {
  preview->SetActive(false);
  previewUntil_ = -1;
  if (IndexPlayer::manager) IndexPlayer::manager->SetPlayerCamera(PlayerCameraType::WholeBody, 16);
  if (CmeraOrbit::manager) CmeraOrbit::manager->SetAtEquipTakePhotoPos(true);
}

void TakePhotosUI::Update() {
  if (previewUntil_ >= 0 && engine::Time::time() >= previewUntil_) {
    previewUntil_ = -1;
    preview->SetActive(false);
  }
}

void TakePhotosUI::TakePhoto() {
  // Stops the running countdown and hides the old preview, so that it cannot appear in the new
  // picture.
  previewUntil_ = -1;
  preview->SetActive(false);
  backBtn->gameObject()->SetActive(false);
  // With its button gone, the user cannot start a second shot while this one is running.
  photoBtn->gameObject()->SetActive(false);
  engine::StartRoutine(Shoot(), gameObject()->Handle());
}

engine::Task<void> TakePhotosUI::Shoot() {
  std::tm t{};
  if (localClock) {
    t = localClock();
  } else {
    std::time_t now = std::time(nullptr);
    localtime_r(&now, &t);
  }
  std::string name = FileName(t);
  // Two photos in one second keep both: the later one gets a suffix.
  for (int n = 1; usedNames_.count(name); ++n) name = FileName(t).insert(FileName(t).size() - 4, "_" + std::to_string(n));
  usedNames_.insert(name);
  // The buttons were switched off just before, so a frame has to be drawn without them before the
  // screen is read.
  co_await engine::WaitEndOfFrame{};
  engine::Image shot = engine::ScreenCapture::CaptureScreenshotAsImage();
  // The screen has no alpha: every pixel is stored opaque.
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x) {
      engine::Color32 c = shot.GetPixel(x, y);
      c.a = 255;
      shot.SetPixel(x, y, c);
    }
  PermissionUtils::SaveImageToGallery(shot.EncodeToPNG(), name);
  lastFileName = name;
  // Moves the pixels out of shot, so the PNG encoding has to come before this.
  lastPhoto = std::make_shared<engine::Image>(std::move(shot));
  co_await engine::WaitEndOfFrame{};
  backBtn->gameObject()->SetActive(true);
  photoBtn->gameObject()->SetActive(true);
  // The whole new picture in the preview (each photo under a name of its own).
  const std::string sprite = "EquipPhotos/" + name;
  // The sprite has to be registered before the preview image looks it up by name in the next step.
  Resources::SetSprite(sprite, engine::Sprite::Create(std::make_shared<engine::Texture2D>(*lastPhoto), sprite));
  previewImage->SetSprite(sprite);
  preview->SetActive(true);
  // With a closeTime of 3, a preview shown at 10 s is hidden by the first Update at 13 s or later.
  previewUntil_ = engine::Time::time() + closeTime;
}

}  // namespace quorin
