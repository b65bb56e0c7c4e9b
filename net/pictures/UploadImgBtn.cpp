/*
 * Builds a 200 by 200 picture slot and runs a pick from tap to preview. A tap on the slot toggles
 * the choice panel, either choice goes through Pick and StartPick to the gallery plug-in, and the
 * path it answers with reaches HandlePick. There the extension is checked and the file loaded,
 * which also sets photoLen; ShowImage then judges that length and makes the texture the preview
 * that SaveImageToServer uploads. MakeParts, StartPick and ShowTooLarge are static, so
 * UploadPhotoBtn uses them without an instance of this class.
 */
#include "net/pictures/UploadImgBtn.h"

#include <algorithm>
#include <filesystem>

#include "engine/Log.h"
#include "foundation/DialogKit.h"
#include "engine/plugins/NativePlugin.h"
#include "engine/plugins/gallery/SimGallery.h"
#include "engine/text/Texts.h"
#include "foundation/UtilHooks.h"
#include "net/pictures/PictureUpload.h"
#include "net/pictures/UploadImgForWeb.h"

namespace quorin {

namespace {
// Goes both to the message receiver and to the plug-in as the method to answer to; the two must
// stay the same string or the answer finds no handler.
constexpr const char* kPickedMethod = "OnPicturePicked";

engine::ui::Button* MakeButton(engine::GameObject* parent, const std::string& name, engine::Vector2 pos,
                               engine::Vector2 size = {160, 60}) {
  return DialogKit::MakeButton(parent, name, pos, size, "").first;
}
}  // namespace

UploadImgBtn::Parts UploadImgBtn::MakeParts(engine::GameObject* parent, const std::string& name) {
  Parts p;
  p.root = DialogKit::MakeRect(parent, name, {0, 0}, {200, 200});
  // The block image and the preview sit under the button and let taps through to it.
  p.blockImage = DialogKit::MakeImage(p.root, "blockImage", {0, 0}, {200, 200});
  p.blockImage->sprite = "Upload/Add";
  p.blockImage->coverAspect = true;  // the camera card keeps its shape in the square slot
  p.blockImage->raycastTarget = false;
  p.showImage = DialogKit::MakeRect(p.root, "showImage", {0, 0}, {200, 200})->AddComponent<engine::ui::RawImage>();
  p.showImage->raycastTarget = false;
  p.selfBtn = MakeButton(p.root, "selfBtn", {0, 0}, {200, 200});
  // The button is the slot itself: its face lets the camera card (or the photo) show through.
  if (auto* face = p.selfBtn->gameObject()->GetComponent<engine::ui::Image>()) face->color = engine::Color::Clear();
  p.choiceGO = DialogKit::MakeRect(p.root, "choiceGO", {0, -200}, {400, 100});
  p.takePhotoBtn = MakeButton(p.choiceGO, "takePhotoBtn", {-100, 0});
  p.galleryBtn = MakeButton(p.choiceGO, "galleryBtn", {100, 0});
  return p;
}

UploadImgBtn* UploadImgBtn::Create(engine::GameObject* parent, const std::string& name) {
  Parts p = MakeParts(parent, name);
  // The component lives on the root that MakeParts created, so gameObject() is the slot itself and
  // its name is the one the plug-in is given.
  auto* self = p.root->AddComponent<UploadImgBtn>();
  self->blockImage = p.blockImage;
  self->showImage = p.showImage;
  self->selfBtn = p.selfBtn;
  self->choiceGO = p.choiceGO;
  self->takePhotoBtn = p.takePhotoBtn;
  self->galleryBtn = p.galleryBtn;
  self->selfBtn->onClick.AddListener([self] { self->ToggleChoice(); });
  self->takePhotoBtn->onClick.AddListener([self] { self->Pick(true); });
  self->galleryBtn->onClick.AddListener([self] { self->Pick(false); });
  self->ResetBtn();
  return self;
}

// The widget pointers start as null and Create fills them in after AddComponent; the checks here
// and in ResetBtn cover a call that comes before that.
void UploadImgBtn::OnEnable() {
  if (galleryBtn) galleryBtn->gameObject()->SetActive(true);
  if (blockImage) blockImage->gameObject()->SetActive(true);
  ResetBtn();
}

void UploadImgBtn::ResetBtn() {
  haveImage = false;
  if (showImage) showImage->gameObject()->SetActive(false);
  if (choiceGO) choiceGO->SetActive(false);
  openChoiceGO = false;
}

void UploadImgBtn::ToggleChoice() {
  openChoiceGO = !openChoiceGO;
  choiceGO->SetActive(openChoiceGO);
}

void UploadImgBtn::Pick(bool camera) {
  // Flag and panel change together, so the next tap on the slot opens the panel again instead of
  // needing two taps.
  openChoiceGO = false;
  choiceGO->SetActive(false);
  StartPick(gameObject(), camera, [this](const std::string& path) { HandlePick(path); });
}

void UploadImgBtn::StartPick(engine::GameObject* go, bool camera, std::function<void(const std::string&)> onPicked) {
  engine::PluginObject gallery(engine::SimGallery::kClassName);
  // Asked first, so a refusal leaves before a receiver is added or a handler registered.
  if (!gallery.CallBool("requestPermission", {std::string(camera ? "camera" : "read")})) return;
  auto* receiver = go->GetComponent<engine::MessageReceiver>();
  if (!receiver) receiver = go->AddComponent<engine::MessageReceiver>();
  // Registered before the plug-in is called, since the plug-in gets just two strings, object name
  // and method name, to find its way back.
  receiver->On(kPickedMethod, std::move(onPicked));
  if (camera) gallery.Call("takePhoto", {go->name(), std::string(kPickedMethod), int64_t{UploadImgForWeb::kMaxSide}});
  else gallery.Call("pickImage", {go->name(), std::string(kPickedMethod), std::string("image/*")});
}

void UploadImgBtn::ShowTooLarge(const std::function<void(const std::string&, const std::string&)>& showTips,
                                const char* key) {
  // The key may be new to the language files; until they carry it, its English text is shown.
  std::string text = Util::LookupText(key);
  if (text.empty()) text = key;
  if (showTips) showTips("Tips", text);
  engine::Log::Warning("[Picker] " + text);
}

// An empty path means a cancelled pick: imgShowedCallback_ runs and the preview stays. A file that
// cannot be loaded ends the same way, while an unsupported extension gives a toast and a log line
// without the callback.
void UploadImgBtn::HandlePick(const std::string& path) {
  imagePath = path;
  if (path.empty()) {
    if (imgShowedCallback_) imgShowedCallback_();
    return;
  }
  std::string ext = std::filesystem::path(path).extension().string();
  // Lower case makes "a.JPG" match ".jpg"; a name without an extension yields an empty string and
  // is refused. The unsigned char parameter matters because std::tolower is undefined for negative
  // values.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  if (ext != ".png" && ext != ".jpg" && ext != ".jpeg" && ext != ".heif") {
    if (showToast) showToast(Tr("图片格式不支持"));
    engine::Log::Warning("[Picker] unsupported picture format: ", path);
    return;
  }
  // The web picker's loader: scaled to 2048 pixels, photoLen from the prepared file.
  tempTex = UploadImgForWeb::LoadPicked(path, photoLen);
  if (!tempTex) {
    if (imgShowedCallback_) imgShowedCallback_();
    return;
  }
  ShowImage(tempTex);
}

// Judges photoLen, not the texture passed in, so LoadPicked must have set photoLen for that same
// picture beforehand. The limit is exclusive: 5242879 bytes pass, 5242880 do not.
bool UploadImgBtn::IsCorrectImage(const engine::Texture2D&) {
  engine::Log::Error("IsCorrectImage===" + std::to_string(photoLen));
  return photoLen < kMaxPhotoBytes;
}

void UploadImgBtn::ShowImage(std::shared_ptr<engine::Texture2D> tex) {
  // A null texture is turned away with the same size dialog. The early return leaves preview and
  // haveImage as they were.
  if (!tex || !IsCorrectImage(*tex)) {
    ShowTooLarge(showTips, kTooLargeKey);
    return;
  }
  if (imgShowedCallback_) imgShowedCallback_();
  preview = std::move(tex);
  showImage->texture = preview->name;
  showImage->gameObject()->SetActive(true);
  haveImage = true;
}

void UploadImgBtn::SaveImageToServer(Util::StringParamFunction succ, Util::NoneParamFunction fail) {
  auto handle = gameObject()->Handle();
  // The picture is passed as a function, so preview is read when PictureUpload calls it, not at
  // the time of the click. The handle is tested first because `this` must not be touched once the
  // object is gone.
  PictureUpload::SaveForSignedInRider(
      [this, handle]() -> std::shared_ptr<engine::Texture2D> { return handle.expired() ? nullptr : preview; }, std::move(succ),
      std::move(fail));
}

}  // namespace quorin
