// The spectator picture map: the route cut into joined pieces of at most 10,000 points, the
// projection through the world's calibration, the route fitted into 812 x 375 whichever side
// limits, the close message, and no calibration in a world without one.
#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "shell/GameController.h"
#include "spectator/ObMiniMapUI.h"
#include "spectator/ObserverMessages.h"
#include "testing/EngineTest.h"

namespace quorin {
namespace {

using engine::Vector2;
using engine::Vector3;
using engine::ui::RectTransform;

TEST(ObMiniMapSplitTest, PiecesOfTenThousandPointsJoinedEndToStart) {
  std::vector<Vector3> route;
  for (int i = 0; i < 25000; ++i) route.push_back({static_cast<float>(i), 0, 0});
  auto pieces = ObMiniMapUI::SplitPath(route, ObMiniMapUI::MAX_VERTEX_PER_LINE);
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_EQ(pieces[0].size(), 10000u);
  EXPECT_EQ(pieces[1].size(), 10000u);
  EXPECT_EQ(pieces[2].size(), 5002u);
  for (size_t k = 1; k < pieces.size(); ++k) EXPECT_EQ(pieces[k].front().x, pieces[k - 1].back().x) << k;
  EXPECT_EQ(pieces[2].back().x, 24999);
  // No piece holds more than the cap, joints included; every point is drawn once.
  size_t drawn = 0;
  for (auto& p : pieces) {
    EXPECT_LE(p.size(), 10000u);
    drawn += p.size();
  }
  EXPECT_EQ(drawn, 25000u + 2);
  EXPECT_EQ(ObMiniMapUI::SplitPath(std::vector<Vector3>(10000), 10000).size(), 1u);
  EXPECT_TRUE(ObMiniMapUI::SplitPath({}, 10000).empty());
}

class ObMiniMapTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::Log::SetEcho(false);
    root = engine::GameObject::Create("GameController");
    gc = root->AddComponent<GameController>();
    ui = engine::GameObject::Create("UI");
    ui->AddComponent<engine::ui::Canvas>();
  }
  void TearDown() override {
    ObMiniMapUI::sceneBuildIndex = nullptr;
    EngineTest::TearDown();
  }
  // A map of scene `scene` before its first frame (its start not run).
  ObMiniMapUI* Map(int scene) {
    ObMiniMapUI::sceneBuildIndex = [scene] { return scene; };
    auto* map = ObMiniMapUI::Build(ui.get());
    map->SetMiniMapData(true);
    return map;
  }
  std::shared_ptr<engine::GameObject> root, ui;
  GameController* gc = nullptr;
};

TEST_F(ObMiniMapTest, TheCalibrationPointsLandOnTheirIconPositions) {
  ObMiniMapUI* map = Map(7);
  ASSERT_TRUE(map->currentMapData);
  EXPECT_EQ(map->currentMapData->mapType, MiniMapType::teleixiyZoomed);
  const MiniMapData& d = *map->currentMapData;
  EXPECT_EQ(RectTransform::Of(map->minimapRect)->sizeDelta, d.miniMapSize);
  auto near = [](Vector2 a, Vector2 b) { return std::abs(a.x - b.x) < 0.01f && std::abs(a.y - b.y) < 0.01f; };
  EXPECT_TRUE(near(map->GetPlayerIconPos(d.playerMinPos), d.playerIconMinPos));
  EXPECT_TRUE(near(map->GetPlayerIconPos(d.playerMaxPos), d.playerIconMaxPos));
  // The height does not count; a map half the size halves the positions.
  EXPECT_TRUE(near(map->GetPlayerIconPos(d.playerMaxPos + Vector3{0, 300, 0}), d.playerIconMaxPos));
  RectTransform::Of(map->minimapRect)->sizeDelta = d.miniMapSize * 0.5f;
  EXPECT_TRUE(near(map->GetPlayerIconPos(d.playerMaxPos), d.playerIconMaxPos * 0.5f));
  // A world without a calibration projects everything to (0, 0).
  ObMiniMapUI* none = Map(42);
  EXPECT_FALSE(none->currentMapData);
  EXPECT_EQ(none->GetPlayerIconPos(d.playerMaxPos), (Vector2{0, 0}));
}

TEST_F(ObMiniMapTest, TheRouteWithItsMarginFitsWhicheverSideLimits) {
  struct {
    Vector2 span;  // the route's projected size before the fit (units)
  } cases[] = {{{1000, 100}}, {{100, 1000}}, {{400, 100}}};
  for (const auto& c : cases) {
    ObMiniMapUI* map = Map(7);
    const MiniMapData& d = *map->currentMapData;
    // World points whose projections span c.span from a corner of the calibration.
    const float ux = (d.playerMaxPos.x - d.playerMinPos.x) / (d.playerIconMaxPos.x - d.playerIconMinPos.x);
    const float uz = (d.playerMaxPos.z - d.playerMinPos.z) / (d.playerIconMaxPos.y - d.playerIconMinPos.y);
    map->lineWorldPositionList = {d.playerMinPos, d.playerMinPos + Vector3{c.span.x * ux, 0, c.span.y * uz}};
    map->SetMiniMapCenterPosition();
    const float k = std::max((c.span.x + 20) / 812, (c.span.y + 20) / 375);
    const Vector2 size = RectTransform::Of(map->minimapRect)->sizeDelta;
    EXPECT_NEAR(size.x, d.miniMapSize.x / k, 1e-2) << c.span.x;
    EXPECT_NEAR(size.y, d.miniMapSize.y / k, 1e-2) << c.span.x;
    // The route's size scales with the map; its centre sets the map's place.
    auto pts = map->ConvertWorldPositionsToUI(map->lineWorldPositionList);
    EXPECT_NEAR(std::abs(pts[1].x - pts[0].x), c.span.x / k, 1e-2);
    const Vector2 centre{(pts[0].x + pts[1].x) / 2, (pts[0].y + pts[1].y) / 2};
    const Vector2 at = RectTransform::Of(map->minimapRect)->anchoredPosition();
    EXPECT_NEAR(at.x, size.x / 2 - centre.x, 1e-2);
    EXPECT_NEAR(at.y, -size.y / 2 - centre.y, 1e-2);
  }
}

TEST_F(ObMiniMapTest, LinesAreRedrawnInPiecesAndTheCloseMessageEndsTheView) {
  ObMiniMapUI* map = Map(7);
  loop().RunFrames(2);  // started: no race selected, no route
  EXPECT_TRUE(map->lineWorldPositionList.empty());
  ShowOBLineMessage m;
  for (int i = 0; i < 12000; ++i) m.linePositionList.push_back({static_cast<float>(i), 0, static_cast<float>(i)});
  gc->tinyMsgHub.Publish(m);
  ASSERT_EQ(map->lineRenderers.size(), 2u);
  EXPECT_EQ(map->lineRenderers[0]->points.size(), 10000u);
  EXPECT_EQ(map->lineRenderers[1]->points.size(), 2001u);
  EXPECT_FLOAT_EQ(map->lineRenderers[1]->thickness, 2);
  // A shorter line hides the second piece, a longer one shows it again.
  m.linePositionList.resize(500);
  gc->tinyMsgHub.Publish(m);
  EXPECT_FALSE(map->lineRenderers[1]->gameObject()->activeSelf());
  m.linePositionList.resize(10500);
  gc->tinyMsgHub.Publish(m);
  EXPECT_EQ(map->lineRenderers.size(), 2u);
  EXPECT_TRUE(map->lineRenderers[1]->gameObject()->activeSelf());
  gc->tinyMsgHub.Publish(CloseOBMiniMapMessage{});
  loop().RunFrames(1);
  EXPECT_EQ(ui->FindDeep("ObMiniMapUI"), nullptr);
}

}  // namespace
}  // namespace quorin
