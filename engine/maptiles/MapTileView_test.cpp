// The map tile view against the local tile service: projection around the centre (with and
// without terrain height), the redraw and tile events, failed tiles reloaded by id, the disk
// cache (only decoded 2xx tiles, a damaged stored tile fetched again, the bound), and the
// view drawn by the renderer.
#include "engine/maptiles/MapTileView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/WorldView.h"
#include "testing/EngineTest.h"
#include "local/servers/LocalHttpServer.h"
#include "local/servers/MapTileServer.h"
#include "testing/TempDataDir.h"

namespace quorin::engine::maptiles {
namespace {

constexpr LatLng kHere{47.30, 8.50};
constexpr int kZoom = 15;

TEST(TileIdTest, ProjectionRoundTripsAndNamesTiles) {
  struct Case {
    LatLng at;
    int zoom;
    TileId tile;
  } cases[] = {
      {{0, 0}, 1, {1, 1, 1}},
      {{47.30, 8.50}, 15, {15, 17157, 11485}},
      {{-33.86, 151.21}, 12, {12, 3768, 2457}},
      {{89.9, -179.99}, 3, {3, 0, 0}},  // beyond the square world: the top row
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TileAt(c.at, c.zoom), c.tile) << c.at.lat << "," << c.at.lng;
    if (std::abs(c.at.lat) < 85) {
      LatLng back = FromPixels(ToPixels(c.at, c.zoom), c.zoom);
      EXPECT_NEAR(back.lat, c.at.lat, 1e-9);
      EXPECT_NEAR(back.lng, c.at.lng, 1e-9);
    }
  }
  EXPECT_FALSE((TileId{2, 4, 0}.Valid()));
  EXPECT_FALSE((TileId{23, 0, 0}.Valid()));
  EXPECT_EQ((TileId{15, 3, 4}.Key()), "15/3/4");
  // Only the tile's integers go into an address.
  EXPECT_EQ(MapTileView::UrlFor("http://h/{z}/{x}/{y}.png?k={z}", {15, 3, 4}), "http://h/15/3/4.png?k=15");
  // A pixel at zoom 15 near 47° north is about 3.2 m of ground.
  EXPECT_NEAR(MetresPerPixel(47.3, 15), 3.24, 0.01);
}

TEST(TileDecoderTest, HeightsRoundTripAndBadBytesAreRefused) {
  Image img(2, 1);
  img.SetPixel(0, 0, EncodeHeight(-12.5));
  img.SetPixel(1, 0, EncodeHeight(1234.25));
  HeightGrid g;
  ASSERT_EQ(DecodeHeightTile(img.EncodeToPNG(), g), "");
  EXPECT_NEAR(g.metres[0], -12.5f, 0.01f);
  EXPECT_NEAR(g.metres[1], 1234.25f, 0.01f);
  EXPECT_NEAR(g.At(0.5, 0.5), (1234.25f - 12.5f) / 2, 0.01f);
  Image out;
  EXPECT_NE(DecodeTileImage("", out), "");
  EXPECT_NE(DecodeTileImage("not a picture", out), "");
  EXPECT_NE(DecodeTileImage(std::string(kMaxTileBytes + 1, 'x'), out), "");
  EXPECT_NE(DecodeTileImage(Image(kMaxTileEdge + 1, 1).EncodeToPNG(), out), "");
  EXPECT_TRUE(out.Empty());
}

class MapTileViewTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ASSERT_TRUE(http.Start());
  }
  // A view on the local tiles with its events recorded.
  std::unique_ptr<MapTileView> MakeView() {
    auto v = std::make_unique<MapTileView>();
    v->imageUrl = tiles.ImageUrl();
    v->heightUrl = tiles.HeightUrl();
    v->onRedrawStart = [this](const std::vector<TileId>& ids) { redraws.push_back(ids); };
    v->onTileDone = [this](const TileId& id) { done.push_back(id); };
    v->onTileFailed = [this](const TileId& id) { failed.push_back(id); };
    v->onRedrawDone = [this] { ++redrawsDone; };
    return v;
  }
  // A view of flat ground (no heights) centred here, its tiles all in.
  std::unique_ptr<MapTileView> FlatViewHere() {
    auto v = MakeView();
    v->heightUrl = "";
    v->SetCenter(kHere, kZoom);
    return Settle(*v) ? std::move(v) : nullptr;
  }
  bool Settle(MapTileView& v) {
    return loop().RunUntil([&] {
      if (WebRequest::PendingCount() != 0) return false;
      for (const TileId& id : v.TileIds())
        if (v.Find(id)->state == MapTileView::TileState::Loading) return false;
      return true;
    }, 20);
  }
  // The view's frame through a camera at `position` turned by `pitch` degrees, drawn once with
  // the view's layer over a plain world view.
  Image FrameThrough(MapTileView& v, Vector3 position, float pitch) {
    auto camObj = GameObject::Create("MapCamera");
    auto* cam = camObj->AddComponent<render::Camera>();
    cam->depth = 5;
    camObj->transform().SetLocalPosition(position);
    camObj->transform().SetLocalRotation(Quaternion::Euler(pitch, 0, 0));
    loop().RunFrame();
    render::Renderer renderer(320, 180);
    render::WorldView world;
    renderer.SetWorldView(&world);
    int layer = render::WorldView::AddLayer(
        [&](render::CairoPainter& p, const render::Camera& c, Rect screen) { v.Draw(p, c, screen); });
    renderer.DrawFrame();
    render::WorldView::RemoveLayer(layer);
    Image frame = renderer.FrameImage();
    // Without the layer the sky and ground of the plain world view are seen instead.
    renderer.DrawFrame();
    plainFrame = renderer.FrameImage();
    return frame;
  }
  Image plainFrame;

  testing::TempDataDir data;
  testing::LocalHttpServer http;
  testing::MapTileServer tiles{http};
  std::vector<std::vector<TileId>> redraws;
  std::vector<TileId> done, failed;
  int redrawsDone = 0;
};

TEST_F(MapTileViewTest, ARedrawLoadsTheTilesAroundTheCentreAndPlacesTheGroundOnThem) {
  auto view = MakeView();
  view->SetCenter(kHere, kZoom);
  ASSERT_EQ(redraws.size(), 1u);
  EXPECT_EQ(redraws[0].size(), 9u);  // the centre tile and its eight neighbours
  ASSERT_TRUE(Settle(*view));
  EXPECT_EQ(done.size(), 9u);
  EXPECT_EQ(redrawsDone, 1);
  EXPECT_TRUE(failed.empty());
  // The centre is the world's origin; north is +z, east +x, a map pixel a unit.
  Vector3 o = view->ToWorld(kHere, false);
  EXPECT_NEAR(o.x, 0, 1e-3);
  EXPECT_NEAR(o.z, 0, 1e-3);
  Vector3 north = view->ToWorld({kHere.lat + 0.001, kHere.lng}, false);
  EXPECT_NEAR(north.x, 0, 1e-3);
  EXPECT_NEAR(north.z, 111.2 / MetresPerPixel(kHere.lat, kZoom), 0.5);
  EXPECT_GT(view->ToWorld({kHere.lat, kHere.lng + 0.001}, false).x, 0);
  // Heights come from the height tiles, in world units.
  const double metres = testing::MapTileServer::HeightAt(kHere.lat, kHere.lng);
  EXPECT_NEAR(view->HeightAt(kHere), metres, 0.5);
  EXPECT_NEAR(view->ToWorld(kHere, true).y, metres / MetresPerPixel(kHere.lat, kZoom), 0.3);
  EXPECT_EQ(view->ToWorld(kHere, false).y, 0);
  // A small move within the centre tile loads nothing; moving a tile east loads one column.
  view->SetCenter({kHere.lat, kHere.lng + 0.0001}, kZoom);
  EXPECT_EQ(redraws.size(), 1u);
  EXPECT_NEAR(view->ToWorld(kHere, false).x, -0.0001 * 256 * 32768 / 360, 0.05);
  const double tileLng = 360.0 / 32768;
  view->SetCenter({kHere.lat, kHere.lng + tileLng}, kZoom);
  ASSERT_EQ(redraws.size(), 2u);
  EXPECT_EQ(redraws[1].size(), 3u);
  EXPECT_EQ(view->TileIds().size(), 9u);
  ASSERT_TRUE(Settle(*view));
  EXPECT_EQ(redrawsDone, 2);
  // Tile requests carry no token or other credentials.
  for (auto& r : http.Requests()) EXPECT_EQ(r.Header("Authorization"), "") << r.path;
}

TEST_F(MapTileViewTest, AFailedTileIsToldAndLoadsAgainByItsId) {
  const TileId centre = TileAt(kHere, kZoom);
  const TileId garbled{kZoom, centre.x + 1, centre.y};
  const TileId dropped{kZoom, centre.x, centre.y + 1};
  tiles.Fail(centre, 503);
  tiles.Garble(garbled);
  tiles.Drop(dropped);
  auto view = MakeView();
  view->SetCenter(kHere, kZoom);
  ASSERT_TRUE(Settle(*view));
  EXPECT_EQ(failed.size(), 3u);
  EXPECT_EQ(done.size(), 6u);
  EXPECT_EQ(redrawsDone, 0);  // the redraw is not done while tiles are missing
  EXPECT_EQ(view->Find(centre)->state, MapTileView::TileState::Failed);
  EXPECT_EQ(view->HeightAt(kHere), 0);
  // A tile that fails again is told again.
  view->Dispose(centre);
  view->Reload(centre);
  ASSERT_TRUE(Settle(*view));
  EXPECT_EQ(failed.size(), 4u);
  // Served again, each reload brings its tile, and the redraw is done with the last.
  for (const TileId& id : {centre, garbled, dropped}) tiles.Clear(id);
  failed.clear();
  for (const TileId& id : {centre, garbled, dropped}) {
    view->Dispose(id);
    view->Reload(id);
  }
  ASSERT_TRUE(Settle(*view));
  EXPECT_TRUE(failed.empty());
  EXPECT_EQ(done.size(), 9u);
  EXPECT_EQ(redrawsDone, 1);
  EXPECT_EQ(view->Find(centre)->state, MapTileView::TileState::Done);
  EXPECT_GT(view->HeightAt(kHere), 300);
  // The failed and garbled replies were never stored: a new view asks the server for them once
  // more and takes everything else from the disk.
  tiles.ClearLog();
  done.clear();
  auto again = MakeView();
  again->SetCenter(kHere, kZoom);
  ASSERT_TRUE(Settle(*again));
  EXPECT_EQ(done.size(), 9u);
  EXPECT_EQ(tiles.RequestCount(), 0u) << "every tile of the second view should come from the disk cache";
}

TEST_F(MapTileViewTest, TheDiskCacheRefetchesADamagedTileAndStaysWithinItsBound) {
  const TileId centre = TileAt(kHere, kZoom);
  {
    auto view = MakeView();
    view->SetCenter(kHere, kZoom);
    ASSERT_TRUE(Settle(*view));
  }
  TileCache probe(MapTileView().cacheFolder, 1u << 30);
  const std::string file = probe.PathOf(TileKind::Image, centre);
  ASSERT_TRUE(std::filesystem::exists(file));
  std::ofstream(file, std::ios::binary | std::ios::trunc) << "damaged";
  tiles.ClearLog();
  done.clear();
  {
    auto view = MakeView();
    view->SetCenter(kHere, kZoom);
    ASSERT_TRUE(Settle(*view));
    EXPECT_TRUE(failed.empty());
    EXPECT_EQ(done.size(), 9u);
  }
  EXPECT_EQ(tiles.RequestCount(), 1u);
  EXPECT_EQ(tiles.RequestsFor(centre), 1u);
  EXPECT_GT(std::filesystem::file_size(file), 100u);  // stored whole again
  // No temporary file stays behind.
  for (auto& e : std::filesystem::directory_iterator(std::filesystem::path(file).parent_path()))
    EXPECT_EQ(e.path().extension(), ".tile") << e.path();
  // A small bound keeps only the newest tiles.
  TileCache small(MapTileView().cacheFolder, 3 * std::filesystem::file_size(file));
  small.Write(TileKind::Image, {kZoom, 1, 1}, std::string(std::filesystem::file_size(file), 'x'));
  EXPECT_LE(small.StoredBytes(), 3 * std::filesystem::file_size(file));
  EXPECT_LE(small.StoredFiles(), 3u);
  EXPECT_TRUE(small.Read(TileKind::Image, {kZoom, 1, 1}).has_value());
}

TEST_F(MapTileViewTest, TheRendererDrawsTheTilesUnderACameraFromAbove) {
  auto view = FlatViewHere();
  ASSERT_TRUE(view) << "the flat view did not settle";
  Image frame = FrameThrough(*view, {0, 60, 0}, 90);
  // The middle of the frame shows the ground colour the tile service gives the centre.
  Color32 mid = frame.GetPixel(160, 90), want = testing::MapTileServer::ColourAt(kHere.lat, kHere.lng);
  EXPECT_NEAR(mid.r, want.r, 6);
  EXPECT_NEAR(mid.g, want.g, 6);
  EXPECT_NEAR(mid.b, want.b, 6);
  Color32 plain = plainFrame.GetPixel(160, 90);
  EXPECT_FALSE(std::abs(plain.r - want.r) < 6 && std::abs(plain.g - want.g) < 6);
}

TEST_F(MapTileViewTest, UnderALowCameraTheMapReachesTheBottomOfTheFrame) {
  auto view = FlatViewHere();
  ASSERT_TRUE(view) << "the flat view did not settle";
  // Five units over the centre looking down at 45 degrees: the pieces under the camera reach
  // behind it, and the ground just ahead of it is drawn all the same.
  Image frame = FrameThrough(*view, {0, 5, 0}, 45);
  Color32 bottom = frame.GetPixel(160, 178), want = testing::MapTileServer::ColourAt(kHere.lat, kHere.lng);
  EXPECT_NEAR(bottom.r, want.r, 12);
  EXPECT_NEAR(bottom.g, want.g, 12);
  EXPECT_NEAR(bottom.b, want.b, 12);
}

}  // namespace
}  // namespace quorin::engine::maptiles
