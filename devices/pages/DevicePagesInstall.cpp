/*
 * Registers the builders of the two home pages and merges their entries into the page table text,
 * so entries already in the table survive.
 */
#include "devices/pages/DevicePagesInstall.h"

#include <nlohmann/json.hpp>

#include "devices/pages/DeviceUI.h"
#include "devices/pages/ecology/EcologyUI.h"
#include "shell/Resources.h"

namespace quorin {

void RegisterDevicePages() {
  Resources::RegisterTemplate("Pages/DeviceUI", [](engine::GameObject* parent) {
    return DeviceUI::Build(parent)->gameObject()->shared_from_this();
  });
  nlohmann::json table = nlohmann::json::object();
  if (auto text = Resources::LoadText("Pages/url")) {
    // Parsing is told not to throw. Text that is broken or is not an object leaves the empty
    // table, and both entries below are still added.
    auto j = nlohmann::json::parse(*text, nullptr, false);
    if (j.is_object()) table = j;
  }
  table["Device"] = "DeviceUI";
  // The health ecosystem's page at home (its in-ride twin belongs to the ride display).
  Resources::RegisterTemplate("Pages/EcologyUI", [](engine::GameObject* parent) {
    auto* page = EcologyUI::Build(parent, false);
    page->gameObject()->SetActive(true);
    return page->gameObject()->shared_from_this();
  });
  table["EcologyUI"] = "EcologyUI";
  Resources::SetText("Pages/url", table.dump());
}

}  // namespace quorin
