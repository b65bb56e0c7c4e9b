/*
 * Runs both holders through a scene change and adds a duplicate of one, checking that the static
 * pointers still lead to the first components and that their data is intact.
 */
#include "services/PersistentHolders.h"

#include <gtest/gtest.h>

#include "engine/Scene.h"
#include "testing/EngineTest.h"

namespace quorin {
namespace {

class PersistentHoldersTest : public testing::EngineTest {};

TEST_F(PersistentHoldersTest, FirstInstanceStaysAcrossScenesLaterOnesGo) {
  engine::SceneManager::Register(1, "A", [] {});
  engine::SceneManager::Register(2, "B", [] {});
  engine::SceneManager::LoadSceneAsync(1);
  loop().RunFrames(2);
  auto first = engine::GameObject::Create("NativeManager");
  auto* native = first->AddComponent<NativeManager>();
  auto common = engine::GameObject::Create("CommonDataManager");
  auto* data = common->AddComponent<CommonDataManager>();
  // A recognisable value, read back after the scene change to show that the component kept its
  // contents.
  data->maleMaterialHeadList = {"MH0", "MH1"};
  auto second = engine::GameObject::Create("NativeManager");
  second->AddComponent<NativeManager>();
  // The duplicate is checked after a frame has run, not straight after AddComponent.
  loop().RunFrame();
  EXPECT_TRUE(second->destroyed());
  EXPECT_EQ(NativeManager::Instance, native);
  engine::SceneManager::LoadSceneAsync(2);
  loop().RunFrames(2);
  EXPECT_FALSE(first->destroyed());
  EXPECT_EQ(CommonDataManager::Instance, data);
  EXPECT_EQ(CommonDataManager::Instance->maleMaterialHeadList.at(1), "MH1");
}

}  // namespace
}  // namespace quorin
