// Puts the home device page in the page manager's table ("Device" → the page template) so the
// home page's device entries, the side menu and the guides open it with UIManager::ShowPage.
//
//   RegisterDevicePages();
//   UIManager::instance->ShowPage(UIPageType::Device);
//
// Main thread only.
#pragma once

namespace quorin {

// Registers the page template and its table entry (again on each call).
void RegisterDevicePages();

}  // namespace quorin
