// The spectator's top-down live view over a scene's top-down camera: the route framed (half the
// largest span plus 70 m), the wide route line lifted by the view's offset, the camera given back
// as it was before the view (also after an origin shift), and a scene without such a camera.
#include "spectator/ObServerRawImage.h"

#include <gtest/gtest.h>

#include "engine/LayerMask.h"
#include "engine/Log.h"
#include "engine/ui/Canvas.h"
#include "ride/hud/scene/FollowCameras.h"
#include "ride/world/SceneShift.h"
#include "shell/GameController.h"
#include "spectator/ObserverMessages.h"
#include "testing/EngineTest.h"

namespace quorin {
namespace {

using engine::Vector3;

class ObServerRawImageTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::Log::SetEcho(false);
    root = engine::GameObject::Create("GameController");
    gc = root->AddComponent<GameController>();
    ui = engine::GameObject::Create("UI");
    ui->AddComponent<engine::ui::Canvas>();
  }
  // The scene's top-down camera, following nothing, 500 m half-height, 1300 m above (10, 0, 20).
  void MakeCamera() {
    camObject = engine::GameObject::Create("MiniMapCamera");
    camera = camObject->AddComponent<engine::render::Camera>();
    camera->orthographic = true;
    camera->orthographicSize = 500;
    follow = camObject->AddComponent<FocusCamera>();
    follow->camera = camera;
    camObject->transform().SetPosition({10, 1300, 20});
  }
  // A route whose bounds span 4000 m in x, 200 m in height and 3000 m in z.
  static std::vector<Vector3> Route() { return {{-1000, 0, 500}, {1000, 100, 2000}, {3000, 200, 3500}}; }

  std::shared_ptr<engine::GameObject> root, ui, camObject;
  GameController* gc = nullptr;
  engine::render::Camera* camera = nullptr;
  FocusCamera* follow = nullptr;
};

TEST_F(ObServerRawImageTest, FramesTheRouteAndGivesTheCameraBackAsItWas) {
  MakeCamera();
  ObServerRawImage* view = ObServerRawImage::Build(ui.get());
  ASSERT_EQ(view->focusCamera, camera);
  EXPECT_TRUE(view->shown());
  // No race roads here: the camera is taken (no longer following) and left where it was.
  EXPECT_FALSE(follow->enabled());
  EXPECT_EQ(camera->orthographicSize, 500);
  view->lineWorldPositionList = Route();
  view->RefreshUi();
  EXPECT_FLOAT_EQ(camera->orthographicSize, 4000 * 0.5f + 70);
  const Vector3 centre{1000, 105, 2000};  // the bounds' middle, with the view's 5 m lift
  EXPECT_EQ(camera->transform().Position(), centre + follow->cameraDelta);
  // The route as a line 80 wide on the map camera's layer, lifted by the view's offset.
  ASSERT_NE(view->lineRenderer, nullptr);
  ASSERT_EQ(view->lineRenderer->positions.size(), 3u);
  EXPECT_EQ(view->lineRenderer->positions[0], (Vector3{-1000, 5, 500}));
  EXPECT_EQ(view->lineRenderer->startWidth, 80);
  EXPECT_EQ(view->lineParent->layer, engine::LayerMask::NameToLayer("MinMap"));
  EXPECT_EQ(view->startEndParent->children().size(), 2u);

  // The origin moves while the view is shown: the line at once, the whole view again later; the
  // camera given back is the one from before the view, moved with the origin.
  auto shiftObject = engine::GameObject::Create("SceneShift");
  shiftObject->SetActive(false);  // the offset only, no streaming
  SceneShift* shift = shiftObject->AddComponent<SceneShift>();
  SceneShift::instance = shift;
  shift->currentOffset = {1000, 0, -1000};
  SceneShiftMoveMessage moved;
  gc->tinyMsgHub.Publish(moved);
  EXPECT_EQ(view->lineRenderer->positions[0], (Vector3{0, 5, -500}));
  const int before = view->refreshes;
  loop().RunFrames(21);
  EXPECT_EQ(view->refreshes, before + 1);
  loop().RunFor(2.1);
  EXPECT_EQ(view->refreshes, before + 3);
  EXPECT_EQ(camera->transform().Position(), centre + Vector3({1000, 0, -1000}) + follow->cameraDelta);
  view->gameObject()->SetActive(false);
  EXPECT_EQ(camera->orthographicSize, 500);
  EXPECT_EQ(camera->transform().Position(), (Vector3{1010, 1300, -980}));
  EXPECT_TRUE(follow->enabled());
  // Shown again it frames the route again; destroyed, it gives the camera back once more.
  view->gameObject()->SetActive(true);
  EXPECT_FLOAT_EQ(camera->orthographicSize, 2070);
  EXPECT_FALSE(follow->enabled());
  gc->tinyMsgHub.Publish(CloseOBMiniMapMessage{});
  loop().RunFrames(1);
  EXPECT_TRUE(ui->GetComponentsInChildren<ObServerRawImage>(true).empty());
  EXPECT_EQ(camera->orthographicSize, 500);
  EXPECT_TRUE(follow->enabled());
  SceneShift::instance = nullptr;
}

TEST_F(ObServerRawImageTest, WithoutATopDownCameraTheLineAndGatesAreStillPlaced) {
  ObServerRawImage* view = ObServerRawImage::Build(ui.get());
  EXPECT_EQ(view->focusCamera, nullptr);
  view->lineWorldPositionList = Route();
  view->RefreshUi();
  EXPECT_EQ(view->lineRenderer->positions.size(), 3u);
  ASSERT_NE(view->startDoorIcon, nullptr);
  // The start gate stands 20 m above the start (no race: the origin) plus the view's lift.
  EXPECT_EQ(view->startDoorIcon->transform().Position(), (Vector3{0, 25, 0}));
  view->gameObject()->SetActive(false);  // nothing to give back
  EXPECT_FALSE(view->shown());
}

}  // namespace
}  // namespace quorin
