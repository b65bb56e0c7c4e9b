// The Quorin app, headless: runs the main loop and prints what it does.
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/Scene.h"

using namespace quorin;

int main(int argc, char** argv) {
  double seconds = 1.0;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--help")) {
      std::puts("usage: quorin [--local-services] [--seconds N]");
      return 0;
    }
    if (!std::strcmp(argv[i], "--seconds") && i + 1 < argc) seconds = std::stod(argv[++i]);
  }
  auto& loop = engine::MainLoop::Get();
  engine::SceneManager::AddSceneLoadedListener([](const engine::Scene& s) {
    std::printf("scene entered: %s (%d)\n", s.name().c_str(), s.buildIndex());
  });
  engine::SceneManager::Register(0, "Launcher", [] { engine::GameObject::Create("Launcher"); });
  engine::SceneManager::LoadSceneAsync(0);
  loop.RunFor(seconds);
  std::printf("main loop ran %lld frames over %.1f s of virtual time\n",
              static_cast<long long>(loop.FrameCount()), loop.UnscaledTime());
  engine::MainLoop::Reset();
  return 0;
}
