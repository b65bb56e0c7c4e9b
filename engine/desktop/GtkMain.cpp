#include "engine/desktop/GtkMain.h"

#include <gtk/gtk.h>

#include <chrono>
#include <cstdlib>

#include "engine/Log.h"
#include "engine/MainLoop.h"

namespace quorin::engine {

namespace {
enum class State { Unknown, Up, Failed };
State state = State::Unknown;
std::string failure;
int hook = 0;
}  // namespace

bool GtkMain::Start(std::string* why) {
  if (state == State::Unknown) {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!display || !*display) && (!wayland || !*wayland)) {
      state = State::Failed;
      failure = "no display (DISPLAY is not set)";
    } else if (!gtk_init_check(nullptr, nullptr)) {
      state = State::Failed;
      failure = "GTK cannot open the display";
    } else {
      state = State::Up;
      hook = MainLoop::Get().AddFrameHook(&GtkMain::Pump);
      Log::Info("[Desktop] GTK is up on the display");
    }
  }
  if (state == State::Failed && why) *why = failure;
  return state == State::Up;
}

bool GtkMain::Started() { return state == State::Up; }

void GtkMain::Stop() {
  if (state != State::Up) return;
  Pump();
  MainLoop::Get().RemoveFrameHook(hook);
  state = State::Failed;
  failure = "GTK was stopped in this process";
}

void GtkMain::Pump() {
  if (state != State::Up) return;
  for (int i = 0; i < 1000 && g_main_context_pending(nullptr); ++i) g_main_context_iteration(nullptr, FALSE);
}

bool GtkMain::PumpUntil(bool (*done)(void*), void* data, double wallSeconds) {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(wallSeconds);
  while (!done(data)) {
    if (state != State::Up || std::chrono::steady_clock::now() >= end) return false;
    if (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
    else g_usleep(1000);
  }
  return true;
}

}  // namespace quorin::engine
