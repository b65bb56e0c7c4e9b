/*
 * Checks the cover and the intro animation that MatchVideoUI draws over a ride, against a local
 * HTTP server that answers the ad request and the picture downloads. The fixture puts a selected
 * event, a nickname and static hooks in place before it builds the overlay, because the cover
 * takes its content from them. The tests then change a hook or a manager, call a fill or the
 * animation again and read the overlay's public parts. Server answers need the main loop to run,
 * so those checks wait, while texts are read straight after a fill.
 */
#include "events/raceday/MatchVideoUI.h"

#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "events/raceday/MatchRankMan.h"
#include "events/store/EventManager.h"
#include "net/api/ApiTestSupport.h"
#include "net/pictures/PicturesTestSupport.h"
#include "net/pictures/PictureHolder.h"
#include "shell/RideModeUtil.h"

namespace quorin {
namespace {

using json = nlohmann::json;
using api_test::LocalHttpServer;

class ReplayOverlayTest : public api_test::ApiTest {
 protected:
  void SetUp() override {
    ManagerSlots::Install(17, "eventManager", [] { return std::make_unique<EventManager>(); });
    ManagerSlots::Install(18, "matchRankMan", [] { return std::make_unique<MatchRankMan>(); });
    ApiTest::SetUp();
    // The hooks are static and outlive a test: the cover test leaves `mode` at FreeRide, under
    // which a fill changes nothing, so they are emptied both before and after a test.
    MatchVideoUI::hooks = {};
    MatchVideoUI::hooks.mapId = [] { return int64_t{601}; };
    gc->SetCurMatchTypeDirectly(MatchType::Match);
    gc->userInfo.nickname = "Me";
    EventInfo e;
    e.eid = 7001;
    e.name = "Spring Cup";
    e.zirv_enroll_num = 40;
    e.zirv_pub_num = 2;
    // Has to be set before Build: the cover test reads the name and the scale without having
    // called SetContentCover itself.
    EventManager::Instance()->selectedInfo = e;
    api.Route("GET", "/api/v2/match/ad", [this](const LocalHttpServer::Request& r) {
      // Any sid but 7001 gets a successful reply without a highlight, as for an event that has no
      // sponsor.
      if (r.Param("sid") != "7001") return LocalHttpServer::Reply::Json(R"({"code":200,"data":{}})");
      json hl = {{"logo", api.BaseUrl() + "/pic/logo.png"}, {"bgi", api.BaseUrl() + "/pic/bg.png"}};
      return LocalHttpServer::Reply::Json(json{{"code", 200}, {"data", {{"highlight", hl}}}}.dump());
    });
    api.RoutePrefix("GET", "/pic/", [](const LocalHttpServer::Request&) {
      LocalHttpServer::Reply r;
      r.body = pictures_test::Png();
      r.contentType = "image/png";
      return r;
    });
    display = engine::GameObject::Create("Display");
    auto host = engine::GameObject::Create("Ride", display.get());
    overlay = MatchVideoUI::Build(display.get(), host.get());
    loop().RunFrames(3);
  }
  void TearDown() override {
    // The display goes first, while the hooks and the base fixture are still in place; `overlay`
    // points into its tree and must not be used from here on.
    display.reset();
    MatchVideoUI::hooks = {};
    ApiTest::TearDown();
  }
  std::shared_ptr<engine::GameObject> display;
  MatchVideoUI* overlay = nullptr;
};

TEST_F(ReplayOverlayTest, CoverShowsTheRaceAndTheSponsorAndItsCameraDrawsLayer29Only) {
  // Set up when it starts: hidden, its own camera above the ride's, disabled, layer 29 only.
  EXPECT_FALSE(overlay->gameObject()->activeSelf());
  ASSERT_NE(overlay->renderCamera, nullptr);
  EXPECT_EQ(overlay->renderCamera->depth, 1);
  EXPECT_EQ(overlay->renderCamera->cullingMask, 0x20000000);
  EXPECT_TRUE(overlay->renderCamera->clearDepthOnly);
  EXPECT_FALSE(overlay->renderCamera->enabled());
  EXPECT_EQ(overlay->canvasCamera, overlay->renderCamera);
  // An overlay camera never replaces the world's camera.
  auto world = engine::GameObject::Create("World");
  auto* worldCam = world->AddComponent<engine::render::Camera>();
  overlay->renderCamera->SetEnabled(true);
  EXPECT_EQ(engine::render::Camera::Main(), worldCam);

  EXPECT_EQ(overlay->nikNameText->text, "Me");
  EXPECT_EQ(overlay->nameText->text, "Spring Cup");
  EXPECT_FALSE(overlay->secondNameObj->activeSelf());
  // 40 from zirv_enroll_num plus 2 from zirv_pub_num.
  EXPECT_EQ(overlay->enrollNumText->text, "Event Scale: 42 people");
  EXPECT_FALSE(overlay->rankText->gameObject()->activeSelf());  // no own entry yet
  // The logo needs two round trips, the ad reply and then the picture, so the check polls instead
  // of running a fixed number of frames.
  ASSERT_TRUE(Wait([&] { return overlay->adLogo->gameObject()->activeSelf(); }));
  EXPECT_NE(PictureHolder::SpriteOf(overlay->adLogo), nullptr);
  ASSERT_TRUE(Wait([&] { return PictureHolder::SpriteOf(overlay->bg) != nullptr; }));
  auto asks = api.RequestsTo("/api/v2/match/ad");
  ASSERT_EQ(asks.size(), 1u);
  EXPECT_EQ(asks[0].Param("mapid"), "601");
  EXPECT_EQ(asks[0].Param("type"), std::to_string(Util::GetGameType(false, MatchType::Match)));

  // Ranks: "--" for -1, the rank in gold otherwise.
  MatchRankMan::Instance()->selfRankInfo = MatchRankInfo{};
  MatchRankMan::Instance()->selfRankInfo->rank = -1;
  overlay->SetContentCover();
  EXPECT_TRUE(overlay->rankText->gameObject()->activeSelf());
  EXPECT_EQ(overlay->rankText->text, "--");
  MatchRankMan::Instance()->selfRankInfo->rank = 3;
  overlay->SetContentCover();
  EXPECT_NE(overlay->rankText->text.find("<color=#FFD502>3</color>"), std::string::npos) << overlay->rankText->text;

  // A room race counts the room's riders and names the room; another mode changes nothing.
  MatchVideoUI::hooks.mode = [] { return MatchType::DateRidingMatch; };
  MatchVideoUI::hooks.roomParticipants = [] { return 5; };
  MatchVideoUI::hooks.roomName = [] { return std::string("Tuesday room"); };
  MatchVideoUI::hooks.roomEventId = [] { return int64_t{88}; };
  overlay->SetContentCover();
  EXPECT_EQ(overlay->enrollNumText->text, "Event Scale: 5 people");
  EXPECT_EQ(overlay->nameText->text, "Tuesday room");
  // The test runs no frames between the fill and this check, so the logo has to be hidden without
  // waiting for the room's ad reply.
  EXPECT_FALSE(overlay->adLogo->gameObject()->activeSelf());  // this room has no sponsor
  MatchVideoUI::hooks.mode = [] { return MatchType::FreeRide; };
  // A marker text, so that a fill which does take place would show up as a changed name.
  overlay->nameText->text = "kept";
  overlay->SetContentCover();
  EXPECT_EQ(overlay->nameText->text, "kept");
  EXPECT_TRUE(Drain());
  // Building the overlay made the first request, the two rank fills and the room fill one each,
  // the FreeRide fill none: 1 + 2 + 1 = 4.
  EXPECT_EQ(api.RequestsTo("/api/v2/match/ad").size(), 4u);  // one per race cover fill
}

TEST_F(ReplayOverlayTest, ASeriesRaceNamesTheSeriesAndItsLeg) {
  gc->isSeries = true;
  MatchVideoUI::hooks.seriesName = [] { return std::string("Winter Series"); };
  MatchVideoUI::hooks.legName = [] { return std::string("Leg 3"); };
  overlay->SetContentCover();
  EXPECT_EQ(overlay->nameText->text, "Winter Series");
  EXPECT_EQ(overlay->secondNameText->text, "Leg 3");
  // Reached even when a check above fails, since EXPECT does not leave the test, so the flag does
  // not stay set.
  gc->isSeries = false;
}

TEST_F(ReplayOverlayTest, CoverAndIntroShowOneAtATimeAndTheIntroEndsInWhite) {
  overlay->gameObject()->SetActive(true);
  overlay->ShowCover();
  EXPECT_TRUE(overlay->cover->activeSelf());
  EXPECT_FALSE(overlay->anim->activeSelf());
  overlay->ShowAnimUI();
  EXPECT_FALSE(overlay->cover->activeSelf());
  EXPECT_TRUE(overlay->anim->activeSelf());
  double doneAt = -1;
  const double t0 = loop().Time();
  overlay->PlayAnim([&] { doneAt = loop().Time() - t0; });
  // Read before a frame has run: PlayAnim itself has to put the start values in place, the picture
  // at -1000, the logo ten times its size and fully clear.
  EXPECT_FLOAT_EQ(overlay->image1->rectTransform()->anchoredPosition().x, -1000);
  EXPECT_FLOAT_EQ(overlay->logoRect->gameObject()->transform().localScale().x, 10);
  EXPECT_FLOAT_EQ(overlay->logoImage->color.a, 0);
  loop().RunFor(0.7);
  // The logo is in, the side pictures have arrived, the closing turn has not begun.
  EXPECT_NEAR(overlay->logoRect->gameObject()->transform().localScale().x, 1, 1e-3);
  EXPECT_NEAR(overlay->logoImage->color.a, 1, 1e-3);
  EXPECT_NEAR(overlay->image1->rectTransform()->anchoredPosition().x, 30, 1e-2);
  EXPECT_NEAR(overlay->image2->rectTransform()->anchoredPosition().y, 30, 1e-2);
  EXPECT_FLOAT_EQ(overlay->canvasGroup->alpha, 1);
  EXPECT_LT(doneAt, 0);
  loop().RunFor(0.8);
  // 0.7 s and 0.8 s make 1.5 s of loop time, past the end at 1.3 s; the tolerance leaves room for
  // the callback falling on a frame.
  EXPECT_NEAR(doneAt, 1.3, 0.05);
  EXPECT_NEAR(overlay->whiteImage->color.a, 1, 1e-3);
  EXPECT_NEAR(overlay->canvasGroup->alpha, 0, 1e-3);
  EXPECT_NEAR(overlay->animRect->gameObject()->transform().localScale().x, 10, 1e-3);
  // Played again, it starts over from the first picture.
  overlay->PlayAnim({});
  EXPECT_FLOAT_EQ(overlay->canvasGroup->alpha, 1);
  EXPECT_FLOAT_EQ(overlay->whiteImage->color.a, 0);
  overlay->HideAnim();
  EXPECT_FALSE(overlay->anim->activeSelf());
}

}  // namespace
}  // namespace quorin
