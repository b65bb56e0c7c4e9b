#include "foundation/UtilColor.h"
#include "rooms/RoomHallUI.h"

#include <gtest/gtest.h>

#include "engine/image/Image.h"
#include "engine/render/LayoutCheck.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "foundation/InfoConfirmAlert.h"
#include "net/api/ApiTestSupport.h"
#include "shell/GameController.h"
#include "local/servers/OnlineRoomServer.h"

namespace quorin {
namespace {

class RoomHallTest : public api_test::ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    RoomApi::roomManager = {};
    server = std::make_unique<testing::OnlineRoomServer>(api, [](const std::string&) -> uint32_t { return 7; });
    rooms = std::make_unique<RoomManager>();
    // RoomManager::Instance() is the root's: the hall reaches this one through the root.
    RoomManager::clockMs = [this] { return nowMs; };
  }
  void TearDown() override {
    RoomManager::clockMs = nullptr;
    if (hallGo) engine::GameObject::Destroy(hallGo);
    loop().RunFrames(1);
    rooms.reset();
    RoomApi::roomManager = {};
    ApiTest::TearDown();
    server.reset();
  }
  std::unique_ptr<testing::OnlineRoomServer> server;
  std::unique_ptr<RoomManager> rooms;
  engine::GameObject* hallGo = nullptr;
  int64_t nowMs = 1'700'000'000'000;
};

// The tabs filter by the room's open value; a tap on the same room counts once per whole second;
// refresh is locked for 2 s; a failed fetch clears every row.
TEST_F(RoomHallTest, TabsTapsRefreshAndFailure) {
  const int race = server->CreateRoom(9, 11, "Fast", "1111", 1, 1);
  const int locked = server->CreateRoom(8, 12, "Steady", "2222", 2, 2);
  server->AddMember(race, 10, true);
  server->Start(locked);
  auto* hall = RoomHallUI::Build(nullptr);
  hallGo = hall->gameObject();
  ASSERT_TRUE(Wait([&] { return hall->Rows().size() == 2; }));
  EXPECT_TRUE(hall->Polling());
  auto* r0 = hall->Rows()[0];
  auto* r1 = hall->Rows()[1];
  EXPECT_EQ(r0->typeInfo->text, "竞速赛｜Fast");
  EXPECT_EQ(r0->peopleNumber->text, "2/8");
  EXPECT_TRUE(r0->numberInfo->activeSelf());
  EXPECT_EQ(r1->typeInfo->text, "训练｜Steady");
  EXPECT_TRUE(r1->stateInfo->activeSelf());  // riding now
  EXPECT_TRUE(r1->openImage->activeSelf());
  EXPECT_TRUE(r1->watchImage->activeSelf());

  // Tab "2": only the password room; tab "1": only the open one.
  hall->tabs[2]->SetIsOn(true);
  ASSERT_TRUE(Wait([&] { return hall->Rows().size() == 1 && hall->Rows()[0]->_item->no == locked; }));
  hall->tabs[1]->SetIsOn(true);
  ASSERT_TRUE(Wait([&] { return hall->Rows().size() == 1 && hall->Rows()[0]->_item->no == race; }));
  hall->tabs[0]->SetIsOn(true);
  ASSERT_TRUE(Wait([&] { return hall->Rows().size() == 2; }));

  // Two taps on one room within a second check it once; the next second again.
  const std::string check = "/api/v2/match/room/" + std::to_string(race) + "/checkinfo";
  hall->Rows()[0]->Tap();
  hall->Rows()[0]->Tap();
  Drain();
  EXPECT_EQ(api.RequestsTo(check).size(), 1u);
  nowMs += 1000;
  hall->Rows()[0]->Tap();
  Drain();
  EXPECT_EQ(api.RequestsTo(check).size(), 2u);

  // The room's answer stands in a dialog over the hall: the rider closes it first.
  if (auto* gc = GameController::manager; gc && gc->infoConfirmAlert && gc->infoConfirmAlert->IsShown()) {
    ASSERT_TRUE(gc->infoConfirmAlert->cancelBtn->Click() || gc->infoConfirmAlert->confirmBtn->Click());
  }
  // Refresh: locked for 2000 ms.
  ASSERT_TRUE(hall->refresh->Click());
  EXPECT_FALSE(hall->refresh->gameObject()->activeSelf());
  loop().RunFor(1.9);
  EXPECT_FALSE(hall->refresh->gameObject()->activeSelf());
  loop().RunFor(0.2);
  EXPECT_TRUE(hall->refresh->gameObject()->activeSelf());

  // A failed list clears the rows at the next poll.
  api.Route("GET", "/api/v2/match/room/index", [](const auto&) {
    return testing::LocalHttpServer::Reply::Json(R"({"code":500})");
  });
  loop().RunFor(10.1);
  ASSERT_TRUE(Wait([&] { return hall->Rows().empty(); }));
  EXPECT_TRUE(hall->noContent->activeSelf());
}

// The tab highlight slides behind the chosen tab in 0.2 s and rounds the outer corners of the
// first and last tab only; the help panel opens at the top of its text and closes.
TEST_F(RoomHallTest, TabHighlightAndHelp) {
  auto* hall = RoomHallUI::Build(nullptr);
  hallGo = hall->gameObject();
  RoomHallSwitchAnim* anim = hall->switchAnim;
  loop().RunFrames(2);
  EXPECT_EQ(anim->cornerRadii, (std::array<float, 4>{4, 0, 0, 4}));
  struct Case {
    size_t tab;
    std::array<float, 4> radii;
  } cases[] = {{2, {0, 4, 4, 0}}, {1, {0, 0, 0, 0}}, {0, {4, 0, 0, 4}}};
  for (const auto& c : cases) {
    hall->tabs[c.tab]->SetIsOn(true);
    loop().RunFrames(1);
    EXPECT_EQ(anim->cornerRadii, c.radii) << c.tab;
    loop().RunFor(0.25);
    const auto want = hall->tabs[c.tab]->gameObject()->transform().localPosition();
    const auto at = anim->toggleBg->gameObject()->transform().localPosition();
    EXPECT_NEAR(at.x, want.x, 0.5) << c.tab;
    EXPECT_EQ(hall->requestType, static_cast<int>(c.tab));
  }
  EXPECT_FALSE(hall->askAlert->activeSelf());
  hall->describleScrollPosition = 0.3f;
  ASSERT_TRUE(hall->ask->Click());
  EXPECT_TRUE(hall->askAlert->activeSelf());
  EXPECT_EQ(hall->describleScrollPosition, 1);
  ASSERT_TRUE(hall->closeAsk->Click());
  EXPECT_FALSE(hall->askAlert->activeSelf());
}

// The tabs are seen as tabs: each draws on its track with its caption, and the one that is on
// stands out in the highlight with dark ink while the others keep the track.
TEST_F(RoomHallTest, TheTabsAreDrawnAndTheChosenOneStandsOut) {
  auto canvas = engine::GameObject::Create("Canvas");
  canvas->AddComponent<engine::ui::Canvas>();
  engine::ui::Canvas::SetScreenSize(1920, 1080);
  engine::render::Renderer renderer(1920, 1080);
  auto* hall = RoomHallUI::Build(canvas.get());
  hallGo = hall->gameObject();
  loop().RunFrames(2);
  // A pixel just inside a tab's left edge (clear of its caption), from the top of the frame.
  auto plate = [&](const engine::Image& frame, size_t tab) {
    const engine::Rect r = engine::ui::RectTransform::WorldRectOf(hall->tabs[tab]->gameObject());
    return frame.GetPixel(static_cast<int>(r.x + 8), static_cast<int>(1080 - (r.y + r.height / 2)));
  };
  auto same = [](engine::Color32 a, engine::Color32 b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) < 12; };
  const engine::Color32 lit{(Util::kAccentRgb >> 16) & 0xFF, (Util::kAccentRgb >> 8) & 0xFF, Util::kAccentRgb & 0xFF, 255},
      track{38, 42, 53, 255};
  for (size_t on : {0u, 2u}) {
    hall->tabs[on]->SetIsOn(true);
    loop().RunFor(0.3);
    renderer.DrawFrame();
    const engine::Image frame = renderer.FrameImage();
    for (size_t t = 0; t < hall->tabs.size(); ++t) {
      EXPECT_TRUE(engine::render::LayoutCheck::ShowsItself(frame, hall->tabs[t]->gameObject())) << t;
      EXPECT_FALSE(hall->tabLabels[t]->text.empty()) << t;
      EXPECT_TRUE(same(plate(frame, t), t == on ? lit : track)) << "tab " << t << " with tab " << on << " on";
      EXPECT_EQ(hall->tabLabels[t]->color.r < 0.5f, t == on) << "the chosen caption is dark, the others light";
    }
  }
  engine::GameObject::Destroy(hallGo);
  hallGo = nullptr;
  loop().RunFrames(1);
}

}  // namespace
}  // namespace quorin
