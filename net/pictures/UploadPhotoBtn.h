// The photo button of the help centre's feedback page: the picture button with a delete button.
// A click opens the choice panel (only while no photo is held); the picked photo is checked
// (its PNG encoding below 20 MiB) and shown with the delete button, which forgets it again.
//
//   auto* photo = UploadPhotoBtn::Create(page);
//   photo->SetDelBtnCallback([&] { RefreshSendButton(); });
//   photo->SaveImageToServer([&](const std::string& key) { pics.push_back(key); }, [&] { ShowError(); });
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/GameObject.h"
#include "engine/image/Texture2D.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "foundation/UtilCallbacks.h"

namespace quorin {

class UploadPhotoBtn : public engine::Component {
 public:
  static constexpr int64_t kMaxPngBytes = 20971520;  // 20 MiB
  static constexpr const char* kTooLargeKey =
      "The picture size exceeds 20MB, please re-select a picture smaller than 20MB to upload.";

  // Builds the button with its preview, delete button, block image and choice panel.
  static UploadPhotoBtn* Create(engine::GameObject* parent, const std::string& name = "UploadPhotoBtn");

  engine::ui::Button* selfBtn = nullptr;
  engine::ui::RawImage* showImage = nullptr;
  engine::ui::Button* delBtn = nullptr;
  engine::GameObject* choiceGO = nullptr;
  engine::ui::Button* takePhotoBtn = nullptr;
  engine::ui::Button* galleryBtn = nullptr;
  engine::ui::Image* blockImage = nullptr;
  bool haveImage = false;
  std::string imagePath;
  bool openChoiceGO = false;
  std::shared_ptr<engine::Texture2D> tempTex;
  std::shared_ptr<engine::Texture2D> preview;  // the texture showImage shows; what gets uploaded

  // The page's "Tips" dialog (title, text); without it the message is only logged.
  std::function<void(const std::string& title, const std::string& text)> showTips;

  void OnEnable() override;
  // Runs after the delete button forgot the photo.
  void SetDelBtnCallback(Util::NoneParamFunction callback) { delbtnCallback_ = std::move(callback); }
  // Accepts the photo into the preview with the delete button, or shows the size dialog and
  // keeps the photo held before.
  void ShowImage(std::shared_ptr<engine::Texture2D> tex);
  // True when `tex` encoded as PNG is below 20 MiB.
  bool IsCorrectImage(const engine::Texture2D& tex);
  // Forgets the photo; hides the preview, the choice panel and the delete button.
  void ResetBtn();
  // Uploads the preview; `succ` receives the object key, `fail` runs on any failure.
  void SaveImageToServer(Util::StringParamFunction succ, Util::NoneParamFunction fail);

 private:
  void ToggleChoice();
  void Pick(bool camera);
  void HandlePick(const std::string& path);
  void Delete();

  Util::NoneParamFunction delbtnCallback_;
};

}  // namespace quorin
