/*
 * Shows a QR picture chosen by the connected sport on two pages and saves the shown one to the
 * gallery. Both pages work alike: OnEnable picks an address, notes it in ShownUrlOf for its image
 * and starts the download. SaveShownPicture uses that note to find the picture in ImageCache, so
 * there is nothing to save until the page has been enabled and the picture is cached.
 * Customer-service addresses come from ContactCustomerManager, which ParseData must fill first;
 * community addresses come from the boot configuration, or from pictureFor when it is set.
 */
#include "social/ContactCustomer.h"
#include "foundation/DialogKit.h"

#include <ctime>

#include "devices/bridge/BLEBridge.h"
#include "engine/AppConfig.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/text/Texts.h"
#include "foundation/PageGround.h"
#include "home/HomeKit.h"
#include "net/http/Telemetry.h"
#include "net/pictures/ImageCache.h"
#include "net/session/NetworkController.h"
#include "shell/GameController.h"
#include "shell/HubMessages.h"
#include "shell/UIManager.h"
#include "services/PermissionUtils.h"

namespace quorin {

using json = nlohmann::json;

CommunityUI* CommunityUI::instance = nullptr;

namespace {

// Without a bridge the pages show the bicycle picture.
ConnectMode BridgeMode() { return BLEBridge::manager ? BLEBridge::manager->connectMode() : ConnectMode::Bicycle; }

// The shown picture's address (the image shows the cached picture of it).
std::string& ShownUrlOf(engine::ui::Image* image) {
  // Keyed by the image pointer. Asking for an image that was never given an address creates an
  // empty entry, which SaveShownPicture treats as no picture.
  static std::map<engine::ui::Image*, std::string> urls;
  return urls[image];
}

}  // namespace

ContactCustomerManager* ContactCustomerManager::Instance() {
  auto* gc = GameController::manager;
  return gc ? gc->Get<ContactCustomerManager>() : nullptr;
}

void ContactCustomerManager::Install() {
  ManagerSlots::Install(kSlot, "customerManager", [] { return std::make_unique<ContactCustomerManager>(); });
}

// A non-empty setting wins over the built-in address.
std::string ContactCustomerManager::DefaultPicture() {
  std::string s = engine::AppConfig::GetString("service_qr_default");
  return s.empty() ? "https://static.quorin.app/service/qr_default.png" : s;
}

void ContactCustomerManager::ParseData(const json& data) {
  parsed = true;
  engine::Log::Info("++++++ ", data.dump());
  // Gives null for a missing or non-text member. The pointer leads into data, so the texts are
  // copied into the members below before data can go away.
  auto text = [&data](const char* k) -> const std::string* {
    if (!data.is_object() || !data.contains(k) || !data[k].is_string()) return nullptr;
    return data[k].get_ptr<const std::string*>();
  };
  // Read in order; the first missing member stops the reading (what was read stays).
  const std::string *bike = text("serBikeImg"), *spin = bike ? text("serSpinImg") : nullptr,
                    *boat = spin ? text("serBoatImg") : nullptr;
  if (bike) serBikeImg = *bike;
  if (spin) serSpinImg = *spin;
  if (boat) serRowerImg = *boat;
  // One gap replaces both addresses, even one just read: with only serBikeImg and serBoatImg
  // present, the boat is never looked up, bicycle and spinning bike get the default, and
  // serRowerImg keeps its earlier value.
  if (!bike || !spin || !boat) {
    engine::Log::Info("没有配置设置页客服");
    serBikeImg = serSpinImg = DefaultPicture();
  }
}

// Modes other than the two bikes get the rower's address, which is empty until one has been read.
std::string ContactCustomerManager::PictureFor(ConnectMode m) const {
  if (m == ConnectMode::SpinningBike) return serSpinImg;
  if (m == ConnectMode::Bicycle) return serBikeImg;
  return serRowerImg;
}

// The numbers are joined without zero padding, so the length varies: 2026, 2, 40, 10, 5, 3 gives
// "20262401053.png".
std::string SavedPictureName(int year, int month, int dayOfYear, int hour, int minute, int second) {
  return std::to_string(year) + std::to_string(month) + std::to_string(dayOfYear) + std::to_string(hour) +
         std::to_string(minute) + std::to_string(second) + ".png";
}

std::string SavedPictureNameNow() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  // tm counts years from 1900 and both months and days of the year from 0, hence the additions: 9
  // February has tm_yday 39 and becomes day 40.
  localtime_r(&now, &tm);
  return SavedPictureName(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_yday + 1, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

engine::Task<void> SaveShownPicture(engine::ui::Image* image) {
  // Taken before the first wait, so the name carries the time the save was asked for.
  const std::string name = SavedPictureNameNow();
  co_await engine::WaitEndOfFrame{};
  // A null image or an unset address ends in the warning below, as does a picture that is not in
  // the cache.
  const std::string url = image ? ShownUrlOf(image) : "";
  auto sprite = url.empty() ? nullptr : ImageCache::Find(url);
  if (!sprite || !sprite->texture) {
    engine::Log::Warning("[Social] no picture to save");
    co_return;
  }
  std::string png = sprite->texture->EncodeToPNG();
  PermissionUtils::SaveImageToGallery(std::move(png), name);
  co_await engine::WaitEndOfFrame{};
}

// --- customer-service tab -------------------------------------------------------------------

ContactCustomerUI* ContactCustomerUI::Build(engine::GameObject* parent) {
  auto* go = HomeKit::MakeRect(parent, "ContactCustomerUI", {0, 0}, {900, 600});
  // The tab is switched off while it is built, so OnEnable cannot run before qrImage is set; the
  // earlier state is restored at the end.
  const bool shown = go->activeSelf();
  go->SetActive(false);
  auto* tab = go->AddComponent<ContactCustomerUI>();
  // What the code is for, above it, and what the button under the page does with it, below.
  auto* title = HomeKit::MakeText(go, "titleText", {0, 250}, {900, 44}, Tr("Scan the code to talk to customer service"), 26);
  title->alignment = engine::ui::TextAnchor::MiddleCenter;
  tab->qrImage = HomeKit::MakeImage(go, "qrImage", {0, 0}, {360, 360});
  auto* hint = HomeKit::MakeText(go, "hintText", {0, -235}, {900, 36}, Tr("Save image keeps the code in your pictures"), 18);
  hint->alignment = engine::ui::TextAnchor::MiddleCenter;
  hint->color = {0.6f, 0.62f, 0.66f, 1};
  go->SetActive(shown);
  return tab;
}

void ContactCustomerUI::OnEnable() {
  auto* man = ContactCustomerManager::Instance();
  if (!man) return;
  shownUrl = man->PictureFor(mode ? mode() : BridgeMode());
  // Noted before the download starts, so a save looks for the address chosen last.
  ShownUrlOf(qrImage) = shownUrl;
  engine::StartRoutine(ImageCache::DownloadImage(shownUrl, ImageTarget::Of(qrImage)), gameObject()->Handle());
}

void ContactCustomerUI::SaveSettings(std::function<void()> succeed) {
  engine::Log::Info("+++++++++++++++++++ SaveSettings");
  // The settings page goes on once the picture has been handed to the gallery.
  engine::StartRoutine([](engine::ui::Image* image, std::function<void()> then) -> engine::Task<void> {
    // The image and the callback are parameters, not captures: a coroutine keeps its parameters in
    // its own frame, while captures would die with the temporary lambda at the end of the
    // statement.
    co_await SaveShownPicture(image);
    // Also runs when there was no picture to save, so the settings page is not held up.
    if (then) then();
  }(qrImage, std::move(succeed)), gameObject()->Handle());
}

// --- community page -------------------------------------------------------------------------

CommunityUI* CommunityUI::Build(engine::GameObject* parent) {
  auto go = engine::GameObject::Create("CommunityUI", parent);
  go->SetActive(false);  // shown (OnEnable) once built
  auto* page = go->AddComponent<CommunityUI>();
  PageGround::MakeGround(go.get());
  HomeKit::MakeImage(go.get(), "bg", {0, 0}, {1624, 750}, HomeKit::HexColor("#10131A"));
  page->qrImage = HomeKit::MakeImage(go.get(), "qrImage", {0, 0}, {400, 400});
  HomeKit::MakeText(go.get(), "tipText", {0, 250}, {900, 40}, Tr("Scan the code to join the rider community"))
      ->alignment = engine::ui::TextAnchor::MiddleCenter;
  DialogKit::MakePageTitle(go.get(), "titleText", Tr("Community"));
  page->backBtn = DialogKit::MakeBackButton(go.get(), "backBtn").first;
  page->saveBtn = HomeKit::MakeButton(go.get(), "savaBtn", {0, -300}, {260, 60}, Tr("Save"));
  // The home page message is published from HidePage's callback. Without a UIManager only the
  // camera is turned back.
  page->backBtn->onClick.AddListener([] {
    if (auto* cam = engine::GameObject::FindObject("Camera_00")) cam->transform().SetLocalRotation(engine::Quaternion::Identity());
    if (UIManager::instance) UIManager::instance->HidePage(UIPageType::CommunityUI, [] { HomeKit::Publish(HomepageUIMessage{}); });
  });
  page->saveBtn->onClick.AddListener([page] {
    Telemetry::SendButtonClickEvent("CommunityUI", "savaBtn");
    // Counts presses, whether or not a picture could be saved.
    ++page->saves;
    engine::StartRoutine(SaveShownPicture(page->qrImage), page->gameObject()->Handle());
  });
  instance = page;
  return page;
}

void CommunityUI::OnEnable() {
  instance = this;
  Telemetry::SendButtonClickEvent("CommunityUI", "Enter");
  const ConnectMode m = BridgeMode();
  if (pictureFor) {
    qrCodeUrl = pictureFor(m);
  } else {
    // Without a session an empty configuration stands in, so the address is empty.
    const auto& com = NetworkController::manager ? NetworkController::manager->bootConfig.comQrcode : api::ComQrcode{};
    // Bicycle and rower have their own pictures; the remaining modes share the spinning bike's.
    qrCodeUrl = m == ConnectMode::Bicycle ? com.comBikeImg : com.comSpinImg;
    if (m == ConnectMode::Rower) qrCodeUrl = com.comBoatImg;
  }
  engine::Log::Info("CommunityUI==qrCodeUrl===  ", qrCodeUrl);
  ShownUrlOf(qrImage) = qrCodeUrl;
  // The download can finish after the page is gone, so the callback checks this handle before it
  // touches this or qrImage.
  auto alive = gameObject()->Handle();
  engine::StartRoutine(ImageCache::DownloadImage(qrCodeUrl, ImageTarget::Of(qrImage), [this, alive] {
    if (!alive.expired()) qrImage->color = engine::Color::White();
  }), gameObject()->Handle());
}

void CommunityUI::OnDestroy() {
  // Leaves instance alone when another page has already replaced this one.
  if (instance == this) instance = nullptr;
}

}  // namespace quorin
