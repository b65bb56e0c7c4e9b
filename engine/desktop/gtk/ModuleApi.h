// What the app and the desktop module give each other. The module is a shared object of its own
// (libquorin_desktop_gtk.so) that holds every part of the desktop that needs GTK: GTK's main
// context, the WebKitGTK web page with its script bridge, GTK's own file chooser and the
// desktop's clipboard. The app loads it (dlopen) only when a person's run in the window installs
// the desktop's plug-ins, so a scripted or headless run maps neither GTK nor WebKit.
//
// Everything crosses as these abstract classes and standard types: the module calls nothing of
// the app but through `Host`, and the app nothing of GTK but through `Module`.
//
//   auto entry = reinterpret_cast<desktop::ModuleEntry>(dlsym(handle, desktop::kEntryName));
//   desktop::Module* gtk = entry(desktop::kApiVersion, &host);   // nullptr: another version
//   if (gtk && gtk->Start(&why)) gtk->Pump();
//
// Main thread only, both ways.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace quorin::engine::desktop {

// Raised whenever a class below changes; the app refuses a module of another version.
inline constexpr int kApiVersion = 1;
inline constexpr const char* kEntryName = "quorin_desktop_module";
inline constexpr const char* kModuleFile = "libquorin_desktop_gtk.so";

// What the app lends the module.
class Host {
 public:
  enum class Level { Info, Warning };
  // Runs `fn` on the main thread at the start of the next frame (from any thread).
  virtual void Post(std::function<void()> fn) = 0;
  virtual void Log(Level level, const std::string& line) = 0;

 protected:
  ~Host() = default;
};

// What a page tells the app. The module hands each call on through Host::Post, and never after
// its page is gone.
class PageEvents {
 public:
  virtual void Started(const std::string& url) = 0;
  virtual void Loaded(const std::string& url) = 0;
  // A failed load (a refused answer is "HTTP <status>").
  virtual void Failed(const std::string& error) = 0;
  // A text the page's script posted; a value that is not a text comes as its JSON.
  virtual void Message(const std::string& text) = 0;
  // A "quorin:" address the page asked for (not loaded).
  virtual void Hooked(const std::string& url) = 0;
  // The person closed the page: its close control, Escape, or its window's close.
  virtual void CloseAsked() = 0;

 protected:
  ~PageEvents() = default;
};

// Where a page stands now: a rectangle of the app's window in its pixels (or the size of the
// page's own window when it has no parent), whether it is on the screen, its zoom.
struct Place {
  bool shown = false;
  int x = 0, y = 0, width = 1, height = 1;
  double zoom = 1;
  bool operator==(const Place&) const = default;
};

// One web page.
class Page {
 public:
  virtual ~Page() = default;
  // Loads an http or https address with extra request headers.
  virtual void Load(const std::string& url, const std::vector<std::pair<std::string, std::string>>& headers) = 0;
  virtual void EvaluateJavaScript(const std::string& script) = 0;
  virtual bool CanGoBack() const = 0;
  virtual void GoBack() = 0;
  // Moves, sizes, shows or hides the page as `place` says (called every frame).
  virtual void Follow(const Place& place) = 0;
  virtual bool Shown() const = 0;
  virtual std::string Title() const = 0;
  // The X window that holds the page (0 before it was first shown).
  virtual unsigned long NativeId() const = 0;
  // Draws the visible page into `argb` (premultiplied, row by row); false when WebKit gave no
  // picture within `wallSeconds`.
  virtual bool Snapshot(std::vector<uint32_t>* argb, int* width, int* height, double wallSeconds) = 0;
  // As the person's press on the page's close control.
  virtual void PressClose() = 0;
};

// A file or folder the person is asked for in GTK's chooser.
struct FileAsk {
  std::string title;
  bool folder = false;
  // MIME types the chooser offers under `filterName` ("image/png", ...); none: any file.
  std::string filterName;
  std::vector<std::string> types;
};

class Module {
 public:
  // Opens GTK on the display (once; later calls answer as the first did); false with the
  // reason when there is none.
  virtual bool Start(std::string* why) = 0;
  virtual bool Started() const = 0;
  // Runs what GTK has pending now (bounded, never waits).
  virtual void Pump() = 0;
  // Pumps until `done` or `wallSeconds` of real time pass (for a wait outside the frames).
  virtual bool PumpUntil(const std::function<bool()>& done, double wallSeconds) = 0;
  // Stops advancing GTK for good (GTK is not opened again in this process).
  virtual void Stop() = 0;
  // A page for `events`: inside the X window `parent` (the app's window), or in a window of
  // its own when `parent` is 0. Only after Start.
  virtual std::unique_ptr<Page> MakePage(PageEvents& events, unsigned long parent, bool transparent) = 0;
  // GTK's file chooser; `done` gets the chosen path, or "" when the person cancels.
  virtual void ChooseFile(const FileAsk& ask, std::function<void(const std::string& path)> done) = 0;
  // Puts `text` on the desktop's clipboard.
  virtual void SetClipboard(const std::string& text) = 0;

 protected:
  ~Module() = default;
};

// The module's one exported function: its Module for a host of `version`, or nullptr when the
// versions differ. The module keeps `host` for its whole life.
using ModuleEntry = Module* (*)(int version, Host* host);

}  // namespace quorin::engine::desktop
