/*
 * Tests the order store by itself, then the whole page against a local HTTP server. The fixture's
 * route answers from `pages` and `firstPage`, which a test may change between requests to alter
 * what the server reports. Requests are counted to prove that the end of the list does not ask too
 * often.
 */
#include "events/pages/MyEventOrderUI.h"

#include <gtest/gtest.h>

#include "engine/ui/RectTransform.h"
#include "net/api/ApiTestSupport.h"

namespace quorin {
namespace {

using json = nlohmann::json;
using api_test::LocalHttpServer;

// Makes n complete orders numbered from `first`. The empty thumb keeps the rows from starting
// picture downloads.
json Orders(int first, int n) {
  json list = json::array();
  for (int i = first; i < first + n; ++i)
    list.push_back({{"order_id", i}, {"order_sn", "SN" + std::to_string(i)}, {"good_name", "Pack"}, {"add_time", "t"},
                    {"good_price", "9.90"}, {"order_status", 1}, {"match_name", "Cup"}, {"thumb", ""}});
  return list;
}

TEST(EventOrders, PagesCountAndRefusals) {
  EventOrderManager m;
  ASSERT_EQ(m.ParseMatchRankInfo({{"page_count", 1}, {"orders", Orders(0, 5)}}, false), "");
  EXPECT_EQ(m.pageIndex, 2);  // one page reported: nothing more to ask
  ASSERT_EQ(m.ParseMatchRankInfo({{"page_count", 0}, {"orders", json::array()}}, false), "");
  EXPECT_EQ(m.pageIndex, 1);
  EXPECT_TRUE(m.orders.empty());
  ASSERT_EQ(m.ParseMatchRankInfo({{"page_count", 3}, {"orders", Orders(0, 5)}}, false), "");
  // An order without a key, or no page count: refused, the orders kept.
  json broken = Orders(5, 2);
  // Only the second of the two orders is broken, so this also shows that the good one before it is
  // not kept.
  broken[1].erase("thumb");
  EXPECT_NE(m.ParseMatchRankInfo({{"page_count", 3}, {"orders", broken}}, true), "");
  EXPECT_NE(m.ParseMatchRankInfo({{"orders", Orders(5, 2)}}, true), "");
  EXPECT_EQ(m.orders.size(), 5u);
  EXPECT_EQ(m.pageIndex, 2);
}

class OrdersPageTest : public api_test::ApiTest {
 protected:
  void SetUp() override {
    // The page reaches its orders through EventOrderManager::Instance(), so the slot needs a maker
    // for the store.
    ManagerSlots::Install(EventOrderManager::kSlot, "eventOrderMan", [] { return std::make_unique<EventOrderManager>(); });
    ApiTest::SetUp();
    api.Route("GET", "/api/v2/match/orders", [this](const LocalHttpServer::Request& r) {
      const int p = std::stoi(r.Param("p"));
      const int n = p == 1 ? firstPage : 4;
      // Numbers start at p * 100, which makes the first order of page 1 SN100 and that of page 2
      // SN200.
      return LocalHttpServer::Reply::Json(json{{"code", 200}, {"data", {{"page_count", pages}, {"orders", Orders(p * 100, n)}}}}.dump());
    });
    root = engine::GameObject::Create("Pages");
  }
  void TearDown() override {
    root.reset();
    ApiTest::TearDown();
  }
  int pages = 2, firstPage = 5;
  std::shared_ptr<engine::GameObject> root;
};

TEST_F(OrdersPageTest, FirstPageSlidesInAndTheEndLoadsTheNextOnce) {
  MyEventOrderUI* page = MyEventOrderUI::Build(root.get());
  ASSERT_TRUE(Wait([&] { return page->Rows().size() == 5; }));
  loop().RunFrames(2);
  EXPECT_EQ(page->listAlpha, 1);
  auto* first = page->Rows()[0]->gameObject()->GetComponent<engine::ui::RectTransform>();
  auto* last = page->Rows()[4]->gameObject()->GetComponent<engine::ui::RectTransform>();
  EXPECT_LT(last->anchoredPosition().x, -300);  // still sliding in, 0.24 s behind the first
  // Longer than the last row's 0.24 s delay plus its 0.2 s move.
  loop().RunFor(0.5);
  EXPECT_FLOAT_EQ(first->anchoredPosition().x, 0);
  EXPECT_FLOAT_EQ(last->anchoredPosition().x, 0);
  EXPECT_EQ(page->Rows()[0]->orderSnText->text, "Order Number: SN100");
  // Twice at the end while page 2 loads: one request.
  page->OnScrolled({0, 0});
  page->OnScrolled({0, 0});
  // Five rows from page 1 and four from page 2. pageIndex is now 3, above the two pages reported,
  // which stops the next scroll.
  ASSERT_TRUE(Wait([&] { return page->Rows().size() == 9; }));
  EXPECT_EQ(api.RequestsTo("/api/v2/match/orders").size(), 2u);
  // Every page read: the end asks for nothing more.
  page->OnScrolled({0, 0});
  ASSERT_TRUE(Drain());
  EXPECT_EQ(api.RequestsTo("/api/v2/match/orders").size(), 2u);
  // Shown again with fewer orders: the rows beyond them go.
  firstPage = 3;
  page->gameObject()->SetActive(false);
  // Showing the page again runs OnEnable, which asks for page 1 and replaces the nine stored
  // orders with three.
  page->gameObject()->SetActive(true);
  ASSERT_TRUE(Wait([&] { return page->Rows().size() == 3; }));
}

TEST_F(OrdersPageTest, NoOrdersShowsTheNotice) {
  pages = 0;
  firstPage = 0;
  MyEventOrderUI* page = MyEventOrderUI::Build(root.get());
  ASSERT_TRUE(Wait([&] { return page->noOrderGO->activeSelf(); }));
  loop().RunFor(0.5);
  EXPECT_EQ(page->noticeAlpha, 1);
  // An empty store stops the request, and so does pageIndex 1 against a page count of 0.
  page->OnScrolled({0, 0});
  ASSERT_TRUE(Drain());
  EXPECT_EQ(api.RequestsTo("/api/v2/match/orders").size(), 1u);
}

}  // namespace
}  // namespace quorin
