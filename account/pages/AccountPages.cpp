/*
 * Connects the account pages to the shell by filling in its factories, templates, page table and
 * hooks; no page is built here. The shell later calls the registered lambdas, which build a page
 * under the parent it passes or forward to the login managers and AccountApi. A repeated call
 * assigns the same hooks and table entries again.
 */
#include "account/pages/AccountPages.h"

#include <nlohmann/json.hpp>

#include "account/api/AccountApi.h"
#include "account/pages/AccountSecurityAlert.h"
#include "account/pages/AccountSecurityUI.h"
#include "account/pages/AppleLoginManager.h"
#include "account/pages/BodyDataUI.h"
#include "account/pages/CountryMan.h"
#include "account/pages/CreatePlayerUI.h"
#include "account/pages/MyInfoUI.h"
#include "account/pages/RealNameVerificationUI.h"
#include "account/pages/WeChatLoginManager.h"
#include "engine/Log.h"
#include "shell/Resources.h"
#include "shell/UIManager.h"
#include "settings/SettingsHooks.h"
#include "settings/SettingsUI.h"

namespace quorin {

void InstallAccountPages() {
  CountryMan::Get().ParseCountries();
  SettingsUI::accountTab = [](engine::GameObject* parent) {
    return AccountSecurityUI::Build(parent)->gameObject();
  };
  Resources::RegisterTemplate("Pages/BodyDataUI", [](engine::GameObject* parent) {
    return BodyDataUI::Build(parent)->gameObject()->shared_from_this();
  });
  Resources::RegisterTemplate("Pages/RealNameVerificationUI", [](engine::GameObject* parent) {
    return RealNameVerificationUI::Build(parent)->gameObject()->shared_from_this();
  });
  Resources::RegisterTemplate("Pages/MyInfoUI", [](engine::GameObject* parent) {
    return MyInfoUI::Build(parent)->gameObject()->shared_from_this();
  });
  Resources::RegisterTemplate("Pages/CreatePlayerUI", [](engine::GameObject* parent) {
    return CreatePlayerUI::Build(parent)->gameObject()->shared_from_this();
  });
  // Missing, unreadable or non-object text all end as an empty object. The type test below is
  // needed because indexing a JSON array with a string key throws.
  nlohmann::json table = nlohmann::json::object();
  if (auto text = Resources::LoadText("Pages/url")) {
    try {
      table = nlohmann::json::parse(*text);
    } catch (const std::exception& e) {
      engine::Log::Error("[Account] page table unreadable: ", e.what());
    }
  }
  if (!table.is_object()) table = nlohmann::json::object();
  // Entries already in the table stay, and these four are overwritten. Each value is the template
  // name without its "Pages/" prefix, so "BodyData" leads to "Pages/BodyDataUI" above; the two
  // must be renamed together.
  table["BodyData"] = "BodyDataUI";
  table["CreatePlayer"] = "CreatePlayerUI";
  table["MyInfoUI"] = "MyInfoUI";
  table["RealNameVerificationUI"] = "RealNameVerificationUI";
  Resources::SetText("Pages/url", table.dump());

  AccountApi::hooks.closeAccountSecurityDialog = [] {
    if (auto* alert = AccountSecurityAlert::Get()) alert->CloseView();
  };
  AccountApi::hooks.showRealNamePage = [](bool show) {
    if (!UIManager::instance) return;
    if (show)
      UIManager::instance->ShowPage(UIPageType::RealNameVerificationUI);
    else if (UIManager::instance->GetPage(UIPageType::RealNameVerificationUI))
      UIManager::instance->HidePage(UIPageType::RealNameVerificationUI);
  };
  // Binding needs a manager object and does nothing when Get returns null; unbinding is a static
  // call and works without one.
  AccountSecurityUI::hooks.bindWeChat = [] {
    if (auto* m = WeChatLoginManager::Get()) m->BindWeChat();
  };
  AccountSecurityUI::hooks.unbindWeChat = [] { WeChatLoginManager::UnbindWeChat(); };
  AccountSecurityUI::hooks.bindApple = [] {
    if (auto* m = AppleLoginManager::Get()) m->BindApple();
  };
  AccountSecurityUI::hooks.unbindApple = [] { AppleLoginManager::UnbindApple(); };
  SettingsHooks::Get().forgetAccount = [] { AccountApi::ForgetAccountKeys(); };
}

}  // namespace quorin
