// The desktop's portal (xdg-desktop-portal) over the session bus: the file chooser that picks
// one file or folder of the kind asked, and the handler that opens an address or a local file
// with the person's own programs. Where no portal answers, or it has no program for an address,
// the address or file goes to the link opener (the setting "link_opener", xdg-open) instead, and
// a pick answers "no portal" so that the caller can use its own chooser. The bus is the setting
// "portal_bus_address" (empty: $DBUS_SESSION_BUS_ADDRESS; tests point it at a private bus).
//
//   engine::DesktopPortal::Get().Choose({"Choose a picture", false, "Pictures", {"image/png"}},
//                                     [](Pick pick, const std::string& path) {
//     if (pick == DesktopPortal::Pick::Chosen) Upload(path);
//   });
//   engine::DesktopPortal::Get().OpenUri("https://quorin.test/agreement", [] { SayNotOpened(); });
//
// Main thread only; callbacks come on the main thread (through MainLoop::Post).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/desktop/gtk/ModuleApi.h"

namespace quorin::engine {

class DesktopPortal {
 public:
  static constexpr const char* kBusSetting = "portal_bus_address";
  static constexpr const char* kOpenerSetting = "link_opener";
  enum class Pick { Chosen, Cancelled, NoPortal };
  using PickCallback = std::function<void(Pick pick, const std::string& path)>;

  // The one portal client (made on first use, on the bus the setting names then).
  static DesktopPortal& Get();
  // Closes the client and its bus; answers still under way are dropped.
  static void Shutdown();

  // Opens the portal's file chooser for one file of the types asked (any file when none), or
  // for a folder.
  void Choose(const desktop::FileAsk& ask, PickCallback done);
  // Hands a web address to the desktop's handler (the portal's OpenURI, else the link opener);
  // `notOpened` (optional) runs on the main thread when neither could open it.
  void OpenUri(const std::string& uri, std::function<void()> notOpened = {});
  // Opens a local file or folder with the person's program for it (the portal's OpenFile or
  // OpenDirectory with the file itself, else xdg-open).
  void OpenLocal(const std::string& path, bool folder);

  // The path of a "file://" address, percent escapes undone; "" for any other address.
  static std::string FilePathOf(const std::string& uri);

  ~DesktopPortal();
  class Impl;

 private:
  DesktopPortal();
  std::unique_ptr<Impl> impl_;
};

}  // namespace quorin::engine
