/*
 * Brings GTK up once for the process and drives it from a frame hook on the main loop. After a
 * successful Start each frame pumps GTK and then runs the followers. Stop ends this for good by
 * leaving the state Failed, so a later Start gives the stored reason.
 */
#include "engine/desktop/GtkMain.h"

#include <map>
#include <vector>

#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/desktop/DesktopModule.h"

namespace quorin::engine {

namespace {
// A module that cannot be loaded leaves Unknown, so it is tried again; Failed is final.
enum class State { Unknown, Up, Failed };
State state = State::Unknown;
std::string failure;
desktop::Module* gtk = nullptr;
int hook = 0;
int nextFollower = 1;

std::map<int, std::function<void()>>& Followers() {
  static std::map<int, std::function<void()>> f;
  return f;
}
}  // namespace

bool GtkMain::Start(std::string* why) {
  if (state == State::Unknown) {
    desktop::Module* module = DesktopModule::Load(&failure);
    if (!module) {
      if (why) *why = failure;
      return false;  // looked for again at the next start
    }
    if (!module->Start(&failure)) {
      state = State::Failed;
    } else {
      state = State::Up;
      gtk = module;
      hook = MainLoop::Get().AddFrameHook([] {
        Pump();
        std::vector<int> ids;
        // The ids are copied and each is looked up again before its call, so a follower can remove
        // another during the round.
        for (const auto& [id, follow] : Followers()) ids.push_back(id);
        for (int id : ids)
          if (auto it = Followers().find(id); it != Followers().end()) it->second();
      });
      Log::Info("[Desktop] GTK is up on the display");
    }
  }
  if (state == State::Failed && why) *why = failure;
  // GTK stays up for the process; a later start that asks for another module than the one
  // running it is told there is none of its own.
  if (state == State::Up && DesktopModule::Load(why) != gtk) return false;
  return state == State::Up;
}

bool GtkMain::Started() { return state == State::Up; }

desktop::Module* GtkMain::Gtk() { return state == State::Up ? gtk : nullptr; }

void GtkMain::Stop() {
  if (state != State::Up) return;
  Pump();
  // Unhooked before the module stops, so no later frame runs the followers.
  MainLoop::Get().RemoveFrameHook(hook);
  gtk->Stop();
  gtk = nullptr;
  state = State::Failed;
  failure = "GTK was stopped in this process";
}

void GtkMain::Pump() {
  if (state == State::Up) gtk->Pump();
}

int GtkMain::AddFollower(std::function<void()> follow) {
  const int id = nextFollower++;
  Followers()[id] = std::move(follow);
  return id;
}

void GtkMain::RemoveFollower(int id) { Followers().erase(id); }

}  // namespace quorin::engine
