/*
 * Opens the settings from three places: as a page of the page manager, as a panel over a ride and
 * inside the login panel. InstallSettingsPages registers the page's builder and its entry in the
 * page table, which OpenSettings then looks up. The other two build a SettingHelpUI under the
 * parent they are given, with some rows switched off, and return the existing one on a repeat
 * call.
 */
#include "settings/SettingsEntry.h"

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/text/Texts.h"
#include "foundation/DialogKit.h"
#include "foundation/PageGround.h"
#include "shell/Resources.h"
#include "shell/UIManager.h"
#include "settings/SettingsHooks.h"
#include "settings/SettingsUI.h"

namespace quorin {

void InstallSettingsPages() {
  Resources::RegisterTemplate("Pages/SettingsUI", [](engine::GameObject* parent) {
    return SettingsUI::Build(parent)->gameObject()->shared_from_this();
  });
  nlohmann::json table = nlohmann::json::object();
  if (auto text = Resources::LoadText("Pages/url")) {
    try {
      table = nlohmann::json::parse(*text);
    } catch (const std::exception& e) {
      engine::Log::Error("[Settings] page table unreadable: ", e.what());
    }
  }
  // Entries already in the table are kept, and a missing or unreadable table starts out empty.
  // Text that parses to something else, such as an array, is replaced here, since indexing an
  // array by a string key throws.
  if (!table.is_object()) table = nlohmann::json::object();
  table["Settings"] = "SettingsUI";
  Resources::SetText("Pages/url", table.dump());
}

SettingsUI* OpenSettings() {
  auto* pages = UIManager::instance;
  if (!pages) {
    engine::Log::Warning("[Settings] no page manager to show the settings");
    return nullptr;
  }
  if (pages->GetPageUrlByType(UIPageType::Settings).empty()) {
    // A page table without the settings entry: the container is kept beside the pages.
    for (const auto& child : pages->gameObject()->children())
      if (auto* ui = child->GetComponent<SettingsUI>()) {
        child->SetActive(true);
        return ui;
      }
    return SettingsUI::Build(pages->gameObject());
  }
  pages->ShowPage(UIPageType::Settings);
  auto* page = pages->GetPage(UIPageType::Settings);
  // Null when the manager holds no such page after ShowPage, so callers have to check the result.
  return page ? page->GetComponent<SettingsUI>() : nullptr;
}

SettingHelpUI* OpenRideSettings(engine::GameObject* parent) {
  if (!parent) return nullptr;
  for (const auto& child : parent->children())
    if (auto* panel = child->GetComponent<SettingHelpUI>()) {
      panel->gameObject()->SetActive(true);
      return panel;
    }
  SystemSettingsUI::Layout layout;
  layout.accountButtons = false;
  layout.deleteMaps = false;
  SettingHelpUI* panel = SettingHelpUI::Build(parent, layout);
  // Reached only when the panel is first built, so reopening it does not run the hook a second
  // time.
  if (auto& add = SettingsHooks::Get().rideSettingsPageBuilt; add && panel->systemSettingsUI)
    add(*panel->systemSettingsUI);
  // Over the ride on a ground of its own: above the ride's panels and signs (below the
  // dialogs it opens), the ride dimmed around a plate that holds the rows.
  engine::GameObject* go = panel->gameObject();
  auto* canvas = go->AddComponent<engine::ui::Canvas>();
  canvas->overrideSorting = true;
  canvas->sortingOrder = kRideSettingsSortingOrder;
  panel->plate = PageGround::MakePopup(go, {1000, 1020});
  panel->title = DialogKit::MakeText(go, "titleText", {0, 0}, {500, 56}, Tr("Settings"), 30);
  // Comes last, once the plate and the title are set and the hook has had its turn at the rows.
  panel->FitPlate();
  return panel;
}

SettingHelpUI* FillLoginSettingsPanel(engine::GameObject* panel, engine::ui::Button* back) {
  if (!panel) return nullptr;
  for (const auto& child : panel->children())
    if (auto* help = child->GetComponent<SettingHelpUI>()) return help;
  SystemSettingsUI::Layout layout;
  layout.ergRow = layout.chartRow = false;
  layout.accountButtons = false;
  layout.quitRiding = false;
  layout.deleteMaps = false;
  return SettingHelpUI::Build(panel, layout, back);
}

}  // namespace quorin
