// A map's terrain description (a downloaded asset): any text builds its scenery or nothing, the
// scenery lives a few frames and is drawn for a camera, never a crash or a read beyond a value.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/render/Camera.h"
#include "ride/hud/scene/WorldScenery.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quorin;
  static const bool quiet = (engine::Log::SetEcho(false), true);
  (void)quiet;
  {
    auto terrain = engine::GameObject::Create("Terrain");
    auto eye = engine::GameObject::Create("Camera");
    auto* camera = eye->AddComponent<engine::render::Camera>();
    WorldScenery* s = WorldScenery::Build(terrain.get(), std::string(reinterpret_cast<const char*>(data), size));
    engine::MainLoop::Get().RunFrames(3);
    if (s) {
      std::vector<engine::render::WorldBox> boxes;
      s->Boxes(*camera, boxes);
    }
  }
  engine::MainLoop::Reset();
  return 0;
}
