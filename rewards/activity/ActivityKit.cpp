/*
 * Stateless helpers that put the activity pages' texts, pictures, dialogs and page changes through
 * the shared managers. Where the game controller or page manager is absent, the step that needs it
 * is skipped, except that Download then runs its task detached.
 */
#include "rewards/activity/ActivityKit.h"

#include <cctype>

#include "engine/text/Texts.h"
#include "foundation/InfoConfirmAlert.h"
#include "foundation/StringExtension.h"
#include "foundation/UtilText.h"
#include "net/api/ApiCall.h"
#include "net/pictures/ImageCache.h"
#include "shell/GameController.h"
#include "shell/HubMessages.h"
#include "shell/I18N.h"

namespace quorin::ActivityKit {

std::string Text(const std::string& key, const std::vector<FormatArg>& args) {
  std::string t = Tr(key);
  // A key no table has: its values still show after it.
  if (t == key && t.find("{0}") == std::string::npos) {
    // Format needs places for the values: an unknown key "Foo" with two arguments becomes "Foo
    // {0}, {1}" here and shows both values after formatting.
    for (size_t i = 0; i < args.size(); ++i) t += (i ? ", {" : " {") + std::to_string(i) + "}";
  }
  // Without arguments the text bypasses Format, so braces in it stay as written.
  return args.empty() ? t : StringExtension::Format(t, args);
}

bool Blank(const std::string& s) {
  // An empty string never enters the loop and counts as blank. The cast is needed because isspace
  // is undefined for negative values, which UTF-8 bytes give where char is signed.
  for (char c : s)
    if (!std::isspace(static_cast<unsigned char>(c))) return false;
  return true;
}

void Download(const std::string& url, engine::ui::Image* image) {
  if (Blank(url) || !image) return;
  auto task = ImageCache::DownloadImage(url, ImageTarget::Of(image));
  if (GameController::manager) engine::StartRoutine(std::move(task), GameController::manager->gameObject()->Handle());
  else engine::StartDetached(std::move(task));
}

void Toast(const std::string& text) { api::ApiCall::Toast(text); }

void InfoDialog(const std::string& titleKey, const std::string& contentKey) {
  auto* gc = GameController::manager;
  if (!gc || !gc->infoConfirmAlert) return;
  gc->infoConfirmAlert->ShowWithText(Text(titleKey), Text(contentKey), {}, {}, Text("I see"), "",
                                     ConfirmAlertType::Single);
}

void ShowPage(UIPageType page, bool closeOther) {
  if (UIManager::instance) UIManager::instance->ShowPage(page, closeOther);
}

void DestroyPage(UIPageType page) {
  if (UIManager::instance) UIManager::instance->DestoryPage(page);
}

void BackHome() {
  ShowPage(UIPageType::HomePage, true);
  if (auto* gc = GameController::manager) gc->tinyMsgHub.Publish(HomepageUIMessage{});
}

std::string LocalTime(int64_t seconds) { return Util::TimeStampToTimeStr(seconds, "yyyy.MM.dd HH:mm"); }

std::string Limit(const engine::ui::Text* text, const std::string& value, int units) {
  // Without a text component there is nothing to measure by, so the value comes back uncut.
  return text ? Util::GetLimitNumString(text, value, units) : value;
}

}  // namespace quorin::ActivityKit
