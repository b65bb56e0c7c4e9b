// The picture button of a page (the team picture of an organised event): a click opens a choice
// panel with a camera and a gallery button; the picked picture is checked (type, below 5 MiB)
// and shown in the preview, from where SaveImageToServer uploads it.
//
//   auto* btn = UploadImgBtn::Create(panel);
//   btn->showTips = [&](const std::string& title, const std::string& text) { alert->ShowWithText(title, text); };
//   btn->showToast = [&](const std::string& text) { tip->ShowWithText(text, 2, TipType::Normal); };
//   btn->selfBtn->Click();  btn->galleryBtn->Click();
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

class UploadImgBtn : public engine::Component {
 public:
  static constexpr int64_t kMaxPhotoBytes = 5242880;  // 5 MiB
  // The rejection text names the limit that applies here.
  static constexpr const char* kTooLargeKey =
      "The picture size exceeds 5MB, please re-select a picture smaller than 5MB to upload.";

  // Builds the button with its preview, block image and choice panel under `parent`.
  static UploadImgBtn* Create(engine::GameObject* parent, const std::string& name = "UploadImgBtn");

  engine::ui::Button* selfBtn = nullptr;
  engine::ui::RawImage* showImage = nullptr;
  engine::GameObject* choiceGO = nullptr;
  engine::ui::Button* takePhotoBtn = nullptr;
  engine::ui::Button* galleryBtn = nullptr;
  engine::ui::Image* blockImage = nullptr;
  bool haveImage = false;
  std::string imagePath;
  bool openChoiceGO = false;
  std::shared_ptr<engine::Texture2D> tempTex;
  std::shared_ptr<engine::Texture2D> preview;  // the texture showImage shows; what gets uploaded
  int64_t photoLen = 0;

  // The page's "Tips" dialog (title, text) and toast; without them the message is only logged.
  std::function<void(const std::string& title, const std::string& text)> showTips;
  std::function<void(const std::string& text)> showToast;

  void OnEnable() override;
  void SetImgShowedCallback(Util::NoneParamFunction callback) { imgShowedCallback_ = std::move(callback); }
  // Accepts the picture into the preview, or shows the size dialog and keeps the old one.
  void ShowImage(std::shared_ptr<engine::Texture2D> tex);
  // True when the prepared picture file is below 5 MiB.
  bool IsCorrectImage(const engine::Texture2D& tex);
  // Forgets the picture and closes the choice panel.
  void ResetBtn();
  // Uploads the preview; `succ` receives the object key, `fail` runs on any failure.
  void SaveImageToServer(Util::StringParamFunction succ, Util::NoneParamFunction fail);

  // The widgets both picture buttons are made of, under a new `name` object of `parent`.
  struct Parts {
    engine::GameObject* root = nullptr;
    engine::ui::Image* blockImage = nullptr;
    engine::ui::RawImage* showImage = nullptr;
    engine::ui::Button* selfBtn = nullptr;
    engine::GameObject* choiceGO = nullptr;
    engine::ui::Button* takePhotoBtn = nullptr;
    engine::ui::Button* galleryBtn = nullptr;
  };
  static Parts MakeParts(engine::GameObject* parent, const std::string& name);
  // Shared with the photo button: asks for the camera or read permission and opens the camera
  // (at most kMaxSide pixels) or the gallery ("image/*"); the answer (a path, "" when cancelled)
  // reaches `onPicked` on the main thread through `go`. Refused permission: nothing happens.
  static void StartPick(engine::GameObject* go, bool camera, std::function<void(const std::string&)> onPicked);
  // Shared with the photo button: the size dialog, with the language text of `key` (its own text
  // until the language files carry it).
  static void ShowTooLarge(const std::function<void(const std::string&, const std::string&)>& showTips,
                           const char* key);

 private:
  void ToggleChoice();
  void Pick(bool camera);
  void HandlePick(const std::string& path);

  Util::NoneParamFunction imgShowedCallback_;
};

}  // namespace quorin
