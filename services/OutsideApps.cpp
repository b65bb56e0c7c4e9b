/*
 * Requests go to the system plugin by method name. Web addresses, download pages included, pass
 * through OpenURL and its check. An address the system cannot open is reported by a message to a
 * named scene object, which logs the failure and passes the address to the handler stored by
 * SetLinkNotOpened.
 */
#include "services/OutsideApps.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sstream>

#include "engine/AppConfig.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/plugins/NativePlugin.h"
#include "engine/plugins/system/SimSystem.h"
#include "engine/text/Texts.h"
#include "foundation/WarningAlert.h"
#include "shell/GameController.h"
#include "shell/I18N.h"

namespace quorin::Util {
namespace {

constexpr const char* kChatPackage = "com.tencent.mm";
constexpr const char* kSportPackage = "com.halvik.sport";
constexpr const char* kSportDownload = "https://www.halvik.com/sport/download";

engine::PluginObject System() { return engine::PluginObject(engine::SimSystem::kClassName); }

// The scene object the system answers an address it could not open to, and who is told.
constexpr const char* kLinkReceiver = "LinkOpener";
constexpr const char* kNotOpened = "OnNotOpened";
// The static is made on first use, and the receiver and SetLinkNotOpened share it through the
// returned reference.
std::function<void(const std::string&)>& NotOpenedHandler() {
  static std::function<void(const std::string&)> told;
  return told;
}

void EnsureLinkReceiver() {
  // Only a weak reference is kept here, so if the object is destroyed the next OpenURL makes a new
  // one.
  static std::weak_ptr<engine::GameObject> holder;
  if (!holder.expired()) return;
  auto go = engine::GameObject::Create(kLinkReceiver);
  // The answer may come after a scene change, so the receiver has to outlive the scene it was made
  // in.
  go->DontDestroyOnLoad();
  go->AddComponent<engine::MessageReceiver>()->On(kNotOpened, [](const std::string& url) {
    engine::Log::Warning("[Util] the system has no program for a web address");
    if (auto& told = NotOpenedHandler()) told(url);
  });
  holder = go;
}

std::string Setting(const char* key, const char* fallback) {
  std::string v = engine::AppConfig::GetString(key);
  return v.empty() ? fallback : v;
}

}  // namespace

bool IsWebAddress(const std::string& url) {
  std::string lower;
  lower.reserve(url.size());
  for (char c : url) {
    // Where char is signed, a byte above 0x7f would be negative: the 0x20 test would reject it,
    // and tolower is undefined for such values.
    unsigned char u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7f) return false;
    lower.push_back(static_cast<char>(std::tolower(u)));
  }
  size_t hostAt = 0;
  if (lower.rfind("https://", 0) == 0) hostAt = 8;
  else if (lower.rfind("http://", 0) == 0) hostAt = 7;
  else return false;
  return hostAt < lower.size() && lower[hostAt] != '/' && lower[hostAt] != '?' && lower[hostAt] != '#';
}

bool OpenURL(const std::string& url) {
  // Links come from servers: only web addresses reach the system, never other schemes.
  if (!IsWebAddress(url)) {
    engine::Log::Warning("[Util] not a web address, not opened");
    return false;
  }
  // The receiver must exist before the call that names it. Returning true means only that the
  // address was handed on.
  EnsureLinkReceiver();
  System().Call("openUrl", {url, std::string(kLinkReceiver), std::string(kNotOpened)});
  return true;
}

void SetLinkNotOpened(std::function<void(const std::string& url)> told) { NotOpenedHandler() = std::move(told); }

void CopyText(const std::string& text) { System().Call("copyText", {text}); }

bool OpenLocalFolder(const std::string& path) {
  std::error_code ec;
  // With the error_code overload, a lookup that fails counts as "not a folder" instead of
  // throwing.
  if (path.empty() || !std::filesystem::is_directory(path, ec)) {
    engine::Log::Warning("[Util] not a folder, not opened");
    return false;
  }
  System().Call("openFolder", {std::filesystem::absolute(path, ec).string()});
  return true;
}

void LaunchApp(const std::string& packageName, const std::string& downloadUrl) {
  auto system = System();
  std::string intent = system.CallString("getLaunchIntent", {packageName});
  if (!intent.empty()) {
    system.Call("startActivity", {intent});
    return;
  }
  engine::Log::Info("Package <", packageName, "> not exsits on device.");
  OpenURL(downloadUrl);
}

void TryOpenHalvikSport() {
  LaunchApp(Setting("sport_app_package", kSportPackage), Setting("sport_app_download_url", kSportDownload));
}

bool TryOpenWechat() {
  std::istringstream packages(System().CallString("installedPackages"));
  // Whole lines are compared, so a package whose name merely begins with kChatPackage does not
  // match.
  for (std::string line; std::getline(packages, line);)
    if (line == kChatPackage) return true;
  auto* gc = GameController::manager;
  if (gc && gc->fullScreenWarningAlert)
    gc->fullScreenWarningAlert->Show(
        Tr("You have not installed WeChat, please register after installing WeChat"), {}, 16);
  return false;
}

}  // namespace quorin::Util
