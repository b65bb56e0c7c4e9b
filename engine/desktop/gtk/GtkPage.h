// The desktop module's web page: a WebKitGTK view under a bar with the page's title and a close
// control, inside the app's X window (a GtkPlug whose window is a child of it, placed and sized
// by the app every frame) or, without one, in a GTK window of its own. Escape in the page, the
// close control and the own window's close ask the app to close it.
//
//   auto page = std::make_unique<desktop::GtkPage>(host, events, appWindowId, false);
//   page->Load("http://127.0.0.1:8080/web/series?id=4", {});
//   page->Follow({true, 0, 0, 960, 540, 1.0});
//
// Main thread only (inside the module).
#pragma once

#include "engine/desktop/gtk/ModuleApi.h"

namespace quorin::engine::desktop {

class GtkPage final : public Page {
 public:
  static constexpr const char* kHandler = "quorin";
  GtkPage(Host& host, PageEvents& events, unsigned long parent, bool transparent);
  ~GtkPage() override;
  GtkPage(const GtkPage&) = delete;
  GtkPage& operator=(const GtkPage&) = delete;

  void Load(const std::string& url, const std::vector<std::pair<std::string, std::string>>& headers) override;
  void EvaluateJavaScript(const std::string& script) override;
  bool CanGoBack() const override;
  void GoBack() override;
  void Follow(const Place& place) override;
  bool Shown() const override { return shown_; }
  std::string Title() const override;
  unsigned long NativeId() const override;
  bool Snapshot(std::vector<uint32_t>* argb, int* width, int* height, double wallSeconds) override;
  void PressClose() override;

  struct Widgets;

 private:
  Host& host_;
  std::unique_ptr<Widgets> w_;
  bool shown_ = false;
  Place place_;
};

}  // namespace quorin::engine::desktop
