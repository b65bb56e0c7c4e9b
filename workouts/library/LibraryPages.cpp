/*
 * Registers the workout page's builder and adds its name to the page table, keeping other entries.
 */
#include "workouts/library/LibraryPages.h"

#include <nlohmann/json.hpp>

#include "shell/Resources.h"
#include "workouts/library/WorkoutUI.h"

namespace quorin {

void RegisterLibraryPages() {
  Resources::RegisterTemplate("Pages/WorkoutUI", [](engine::GameObject* parent) { return WorkoutUI::Build(parent); });
  nlohmann::json table = nlohmann::json::object();
  if (auto text = Resources::LoadText("Pages/url")) {
    // With exceptions off, bad text gives a non-object and the table starts empty.
    auto j = nlohmann::json::parse(*text, nullptr, false);
    if (j.is_object()) table = j;
  }
  table["Workout"] = "WorkoutUI";
  Resources::SetText("Pages/url", table.dump());
}

}  // namespace quorin
