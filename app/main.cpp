// The Quorin app, headless: starts the local services when asked, runs the main loop through
// the launcher into the login scene and prints what it does.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "engine/AppConfig.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/Scene.h"
#include "engine/storage/Paths.h"
#include "account/login/LoginPageCtrl.h"
#include "shell/GameController.h"
#include "shell/ShellScenes.h"
#include "testing/AccountServer.h"
#include "testing/LocalHttpServer.h"

using namespace quorin;

namespace {

void Usage() {
  std::puts(
      "usage: quorin [options]\n"
      "  --local-services   start the local stand-in servers on 127.0.0.1 and use them\n"
      "  --data-dir DIR     persistent data folder (default: $QUORIN_DATA_DIR or the user's data folder)\n"
      "  --seconds N        seconds of virtual time to run (default 3)\n"
      "  --realtime         pace frames to the wall clock (default: as fast as possible)\n"
      "  --verbose          print the engine log\n");
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 3.0;
  bool localServices = false, realtime = false, verbose = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      Usage();
      return 0;
    } else if (a == "--local-services") {
      localServices = true;
    } else if (a == "--seconds" && i + 1 < argc) {
      seconds = std::stod(argv[++i]);
    } else if (a == "--data-dir" && i + 1 < argc) {
      engine::Paths::SetPersistentDataPath(argv[++i]);
    } else if (a == "--realtime") {
      realtime = true;
    } else if (a == "--verbose") {
      verbose = true;
    } else {
      std::fprintf(stderr, "unknown option %s\n", a.c_str());
      Usage();
      return 2;
    }
  }
  engine::Log::SetEcho(verbose);

  std::unique_ptr<testing::LocalHttpServer> api;
  std::unique_ptr<testing::AccountServer> accounts;
  if (localServices) {
    api = std::make_unique<testing::LocalHttpServer>();
    if (!api->Start()) {
      std::fprintf(stderr, "cannot start the local API server\n");
      return 1;
    }
    engine::AppConfig::Set("api_base_url", api->BaseUrl());
    accounts = std::make_unique<testing::AccountServer>(*api);
    accounts->SetNodes({{"local", "127.0.0.1", 1, 0}});
    std::printf("local API server at %s\n", api->BaseUrl().c_str());
  }

  auto& loop = engine::MainLoop::Get();
  loop.SetPacing(realtime);
  engine::SceneManager::AddSceneLoadedListener([](const engine::Scene& s) {
    std::printf("[%7.2fs] scene entered: %s (%d)\n", engine::Time::unscaledTime(), s.name().c_str(), s.buildIndex());
  });
  RegisterShellScenes();
  LoginPageCtrl::RegisterLoginScene();
  engine::SceneManager::LoadSceneAsync(0);
  loop.RunFor(seconds);
  if (auto* root = GameController::manager) {
    std::printf("root object %s with %zu managers; settings language %s\n", root->gameObject()->Path().c_str(),
                root->BuiltSlots().size(), root->settingsInfo ? root->settingsInfo->language.c_str() : "-");
  }
  std::printf("main loop ran %lld frames over %.1f s of virtual time\n", static_cast<long long>(loop.FrameCount()),
              loop.UnscaledTime());
  engine::MainLoop::Reset();
  accounts.reset();
  if (api) api->Stop();
  return 0;
}
