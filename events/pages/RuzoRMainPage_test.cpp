/*
 * Drives the organiser page against a local HTTP server whose replies are built from the fixture's
 * likes and follow fields, so a test changes what later info replies report by setting a field.
 * Two clocks matter: the loop's virtual time, which runs while the page is open, and the store's
 * wall clock, which measures the time away. A visit starts with Open and ends by deactivating the
 * page's object.
 */
#include "events/pages/RuzoRMainPage.h"

#include <gtest/gtest.h>

#include "net/api/ApiTestSupport.h"

namespace quorin {
namespace {

using json = nlohmann::json;
using api_test::LocalHttpServer;

class OrganiserPageTest : public api_test::ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    api.Route("GET", "/api/v1/blue/info", [this](const LocalHttpServer::Request&) {
      return LocalHttpServer::Reply::Json(json{{"code", 200},
                                               {"data",
                                                {{"oid", 3}, {"name", "Lake Club"}, {"logo", ""}, {"followNum", "12"},
                                                 {"socialNum", std::to_string(likes)}, {"isFollow", follow}, {"desc", "We ride"}}}}
                                              .dump());
    });
    for (const char* p : {"/api/v1/blue/vFollow", "/api/v1/blue/vCancelFollow"})
      api.Route("POST", p, [](const LocalHttpServer::Request&) { return LocalHttpServer::Reply::Json(R"({"code":200,"data":{}})"); });
    api.Route("POST", "/api/v1/blue/vSocial", [this](const LocalHttpServer::Request&) {
      ++likes;
      return LocalHttpServer::Reply::Json(R"({"code":200,"data":{}})");
    });
    // The store is a singleton that outlives a test, so it starts fresh here and is reset again in
    // TearDown. The clock and the organiser id come after the reset, which would wipe them.
    RuzoRMan::Get() = RuzoRMan{};
    RuzoRMan::Get().now = [this] { return clock; };
    RuzoRMan::Get().ruzoR_id = 3;
    pages = engine::GameObject::Create("Pages");
    page = RuzoRMainPage::Build(pages.get());
    page->gameObject()->SetActive(false);
    ASSERT_TRUE(Drain());
  }
  void TearDown() override {
    pages.reset();
    RuzoRMan::Get() = RuzoRMan{};
    ApiTest::TearDown();
  }
  void Open() {
    page->gameObject()->SetActive(true);
    ASSERT_TRUE(Drain());
    loop().RunFrames(2);
  }
  // Steps virtual time and the store's wall clock together.
  void Spend(double seconds) {
    loop().RunFor(seconds);
    clock += std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000));
  }
  RuzoRMan::Clock::time_point clock = RuzoRMan::Clock::time_point{} + std::chrono::hours(500000);
  int likes = 4, follow = 2;
  std::shared_ptr<engine::GameObject> pages;
  RuzoRMainPage* page = nullptr;
};

TEST_F(OrganiserPageTest, ShowsTheOrganiserAndFollowSwitchesTheButtons) {
  Open();
  EXPECT_EQ(page->nameText->text, "Lake Club");
  EXPECT_EQ(page->supportNumText->text, "4");
  EXPECT_TRUE(page->isFollow);  // any value but 0 follows
  EXPECT_FALSE(page->followObj->activeSelf());
  EXPECT_TRUE(page->cancelFollowObj->activeSelf());
  // The cancel route does not touch this field, so the new state is set before the click for later
  // info replies to carry.
  follow = 0;
  ASSERT_TRUE(page->cancelFollowButton->Click());
  ASSERT_TRUE(Drain());
  loop().RunFrames(3);
  EXPECT_EQ(api.LastRequest("/api/v1/blue/vCancelFollow")->body, R"({"oid":3})");
  EXPECT_TRUE(page->followObj->activeSelf());
  follow = 1;
  ASSERT_TRUE(page->followButton->Click());
  ASSERT_TRUE(Drain());
  loop().RunFrames(3);
  EXPECT_TRUE(page->followAddTip->activeSelf());
  loop().RunFor(3.1);
  EXPECT_FALSE(page->followAddTip->activeSelf());
  page->gameObject()->SetActive(false);
  EXPECT_EQ(page->nameText->text, "---");
}

TEST_F(OrganiserPageTest, TheLikePauseIsKeptAcrossVisits) {
  struct Row {
    const char* name;
    double away;           // seconds between leaving and coming back
    bool pausedOnReturn;
  } rows[] = {{"back 5 s later", 5, true}, {"back 25 s later", 25, false}};
  // In both rows 10 s of the 30 s pause pass on the page, which leaves 20. After 5 s away 15
  // remain, so 14.5 s are too few and 1 more is enough; 25 s away use up the rest.
  for (const Row& r : rows) {
    RuzoRMan::Get().stayPageTimeDicRuzoR.clear();
    Open();
    ASSERT_TRUE(page->supportButton->Click()) << r.name;
    ASSERT_TRUE(Drain());
    loop().RunFrames(2);
    EXPECT_TRUE(page->supportAddTip->activeSelf()) << r.name;
    EXPECT_FALSE(page->supportButton->IsInteractable()) << r.name;
    ASSERT_FALSE(page->supportButton->Click()) << r.name;  // a second like waits
    Spend(10);
    page->gameObject()->SetActive(false);
    // Leaving frees the button although 20 s of the pause are left; the next Open applies the
    // pause again.
    EXPECT_TRUE(page->supportButton->interactable());
    clock += std::chrono::seconds(static_cast<int>(r.away));
    Open();
    EXPECT_EQ(!page->supportButton->IsInteractable(), r.pausedOnReturn) << r.name;
    if (r.pausedOnReturn) {
      Spend(14.5);
      EXPECT_FALSE(page->supportButton->IsInteractable()) << r.name;
      Spend(1);
      EXPECT_TRUE(page->supportButton->IsInteractable()) << r.name;
    }
    page->gameObject()->SetActive(false);
  }
  // One accepted like per row: the refused clicks sent nothing.
  EXPECT_EQ(api.RequestsTo("/api/v1/blue/vSocial").size(), 2u);
  // Leaving without a pause: back with the like button free.
  Open();
  EXPECT_TRUE(page->supportButton->IsInteractable());
}

}  // namespace
}  // namespace quorin
