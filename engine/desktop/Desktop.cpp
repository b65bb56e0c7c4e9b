#include "engine/desktop/Desktop.h"

#include "engine/Log.h"
#include "engine/desktop/DesktopGallery.h"
#include "engine/desktop/DesktopPermissions.h"
#include "engine/desktop/DesktopPortal.h"
#include "engine/desktop/DesktopSystem.h"
#include "engine/desktop/GtkWebView.h"

namespace quorin::engine {

bool Desktop::Install(std::string* said) {
  DesktopSystem::Install();
  DesktopGallery::Install();
  DesktopPermissions::Install();
  // The web view, GTK's chooser and the clipboard are the desktop module's: without it (or a
  // display) the web pages stay simulated and the portal alone chooses files.
  std::string why;
  const bool web = GtkWebView::Install(&why);
  const std::string line = std::string(web ? "web pages in WebKitGTK" : "web pages simulated (" + why + ")") +
                           "; files from the desktop's file chooser, links and shares through the desktop";
  Log::Info("[Desktop] ", line);
  if (said) *said = line;
  return web;
}

void Desktop::Uninstall() {
  GtkWebView::Uninstall();
  DesktopSystem::Uninstall();
  DesktopGallery::Uninstall();
  DesktopPermissions::Uninstall();
  DesktopPortal::Shutdown();
}

}  // namespace quorin::engine
