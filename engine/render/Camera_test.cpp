// The main camera: among the cameras that draw the world, the active and enabled one of highest
// depth (the first made among equals); an overlay camera only when no other is enabled.
#include "engine/render/Camera.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engine/render/RenderTexture.h"
#include "testing/EngineTest.h"

namespace quorin::engine::render {
namespace {

class MainCameraTest : public quorin::testing::EngineTest {};

// The rule read off each camera's own IsActiveAndEnabled, in the order the cameras were made.
Camera* PlainMain(const std::vector<Camera*>& made) {
  Camera* best = nullptr;
  Camera* overlay = nullptr;
  for (Camera* c : made) {
    if (c->targetTexture || !c->IsActiveAndEnabled()) continue;
    Camera*& slot = c->clearDepthOnly ? overlay : best;
    if (!slot || c->depth > slot->depth) slot = c;
  }
  return best ? best : overlay;
}

// 2,000 rounds of random changes to eight cameras (under parents turned off and on, disabled,
// drawing into textures, overlays, depths that tie) and cameras destroyed and made again.
TEST_F(MainCameraTest, IsTheEnabledCameraOfHighestDepthWhateverChanges) {
  std::mt19937 random(7);
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
  auto parent = GameObject::Create("Rig");
  std::vector<std::shared_ptr<GameObject>> objects;
  std::vector<Camera*> cameras;
  auto make = [&] {
    objects.push_back(GameObject::Create("Camera", pick(2) ? parent.get() : nullptr));
    cameras.push_back(objects.back()->AddComponent<Camera>());
  };
  for (int i = 0; i < 8; ++i) make();
  auto texture = std::make_shared<RenderTexture>("Picture", 4, 4);
  int found = 0;
  for (int round = 0; round < 2000; ++round) {
    const size_t k = static_cast<size_t>(pick(static_cast<int>(cameras.size())));
    Camera* c = cameras[k];
    switch (pick(8)) {
      case 0: c->SetEnabled(!c->enabled()); break;
      case 1: objects[k]->SetActive(!objects[k]->activeSelf()); break;
      case 2: parent->SetActive(!parent->activeSelf()); break;
      case 3: c->depth = pick(3); break;
      case 4: c->clearDepthOnly = !c->clearDepthOnly; break;
      case 5: c->targetTexture = c->targetTexture ? nullptr : texture; break;
      case 6:
        // Destroyed at once, or at the frame's end and asked about before it.
        if (pick(2)) {
          GameObject::DestroyImmediate(objects[k].get());
        } else {
          GameObject::Destroy(objects[k].get());
          ASSERT_EQ(Camera::Main(), PlainMain(cameras)) << "round " << round;
          loop().RunFrame();
        }
        objects.erase(objects.begin() + static_cast<std::ptrdiff_t>(k));
        cameras.erase(cameras.begin() + static_cast<std::ptrdiff_t>(k));
        make();
        break;
      default: break;
    }
    Camera* expected = PlainMain(cameras);
    ASSERT_EQ(Camera::Main(), expected) << "round " << round;
    found += expected != nullptr;
  }
  EXPECT_GT(found, 500);  // most rounds had a main camera, some none
  EXPECT_LT(found, 2000);
}

// Asks for the main camera as its object goes, beside a camera going with it.
class GoingProbe : public Component {
 public:
  Camera* camera = nullptr;
  Camera** seen = nullptr;  // the test's, kept past the probe
  Camera** plain = nullptr;
  void OnDestroy() override {
    *seen = Camera::Main();
    *plain = PlainMain({camera});
  }
};

// Its object's other components' destroy calls come after the camera was marked destroyed.
TEST_F(MainCameraTest, ACameraBeingDestroyedIsNoLongerTheMainOne) {
  auto go = GameObject::Create("Going");
  auto* camera = go->AddComponent<Camera>();
  auto* probe = go->AddComponent<GoingProbe>();
  Camera* seen = camera;
  Camera* plain = nullptr;
  probe->camera = camera;
  probe->seen = &seen;
  probe->plain = &plain;
  ASSERT_EQ(Camera::Main(), camera);
  GameObject::DestroyImmediate(go.get());
  EXPECT_EQ(seen, plain);
  EXPECT_EQ(seen, nullptr);
}

}  // namespace
}  // namespace quorin::engine::render
