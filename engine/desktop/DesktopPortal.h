// The desktop's portal (xdg-desktop-portal) over the session bus: the file chooser that picks
// one picture, and the handler that opens an address or a local file with the person's own
// programs. Where no portal answers, an address or a file goes to xdg-open instead, and a pick
// answers "no portal" so that the caller can use its own chooser. The bus is the setting
// "portal_bus_address" (empty: $DBUS_SESSION_BUS_ADDRESS; tests point it at a private bus).
//
//   engine::DesktopPortal::Get().PickPicture("Choose a picture", [](Pick pick, const std::string& path) {
//     if (pick == DesktopPortal::Pick::Chosen) Upload(path);
//   });
//   engine::DesktopPortal::Get().OpenUri("https://quorin.test/agreement");
//
// Main thread only; callbacks come on the main thread (through MainLoop::Post).
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace quorin::engine {

class DesktopPortal {
 public:
  static constexpr const char* kBusSetting = "portal_bus_address";
  enum class Pick { Chosen, Cancelled, NoPortal };
  using PickCallback = std::function<void(Pick pick, const std::string& path)>;

  // The one portal client (made on first use, on the bus the setting names then).
  static DesktopPortal& Get();
  // Closes the client and its bus; answers still under way are dropped.
  static void Shutdown();

  // Opens the portal's file chooser for one picture (PNG, JPEG, WebP, GIF, BMP).
  void PickPicture(const std::string& title, PickCallback done);
  // Hands a web address to the desktop's handler (the portal's OpenURI, else xdg-open).
  void OpenUri(const std::string& uri);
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
