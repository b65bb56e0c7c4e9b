// The series pages' tables and page behaviour on their own: the start button by enrolment,
// status and time, the leg panel's result line, the entrance countdown, the host's sub-pages
// by kind, a team list whose teams share a rank, and the detail page's slides.
#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/ui/RectTransform.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "events/pages/MatchTeamInfoPanel.h"
#include "home/previews/IndexMapCtrl.h"
#include "home/previews/RouteMinTrace.h"
#include "series/SeriesManager.h"
#include "series/pages/EnrolledInfoUI.h"
#include "series/pages/SeriesDetailUI.h"
#include "series/pages/SeriesEntranceUI.h"
#include "series/pages/SeriesRankUI.h"
#include "series/pages/SeriesUI.h"
#include "shell/GameController.h"
#include "testing/EngineTest.h"

namespace quorin {
namespace {

class SeriesPagesTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::Log::SetEcho(false);
    SeriesManager::InstallSlot();
    root = engine::GameObject::Create("GameController");
    gc = root->AddComponent<GameController>();
  }
  void TearDown() override {
    root.reset();
    engine::Log::SetEcho(true);
    EngineTest::TearDown();
  }
  SeriesManager* Store() { return SeriesManager::Instance(); }
  std::shared_ptr<engine::GameObject> root;
  GameController* gc = nullptr;
};

TEST(SeriesStartButton, CaptionAndStateByEnrolmentStatusAndTime) {
  SeriesDetailInfo series;
  series.enroll_start_at = 1000;
  series.enroll_end_at = 2000;
  struct Case {
    bool enrolled;
    int status, type;
    int64_t nowS;
    bool downloadOver;
    std::string caption;
    bool interactable, unchanged;
  } cases[] = {
      {true, 3, 1, 1500, true, "The game is over", false, false},
      {true, 2, 1, 1500, true, "Access to the competition", true, false},
      {true, 2, 2, 1500, false, "START RIDING", false, false},  // the map is still to come
      {true, 1, 2, 1500, true, "START RIDING", false, false},
      {true, 0, 2, 1500, true, "", false, true},
      {false, 3, 1, 1500, true, "The game is over", false, false},
      {false, 2, 1, 400, true, "", false, false},  // before the enrolment: the date + "To sign up"
      {false, 1, 1, 1500, true, "Match_apply", true, false},
      {false, 2, 2, 1500, false, "sign up a contest", false, false},
      {false, 2, 2, 2500, true, "ApplyEnd", false, false},
  };
  for (const auto& c : cases) {
    api::SeriesEventInfo leg;
    leg.enrolled = c.enrolled;
    leg.status = c.status;
    leg.type = c.type;
    auto s = SeriesDetailUI::StartButtonState(leg, series, c.nowS * 1000, c.downloadOver);
    SCOPED_TRACE(c.caption + " " + std::to_string(c.status) + " " + std::to_string(c.nowS));
    EXPECT_EQ(s.interactable, c.interactable);
    EXPECT_EQ(s.unchanged, c.unchanged);
    if (c.caption.empty() && !c.unchanged) EXPECT_NE(s.caption.find("To sign up"), std::string::npos);
    else EXPECT_EQ(s.caption, c.caption);
  }
}

TEST(SeriesResultLine, ByStatusTypeAndRank) {
  SeriesDetailInfo series;
  series.enroll_start_at = 1000;
  api::SeriesEventInfo leg;
  leg.status = 1;
  leg.type = 1;
  EXPECT_EQ(SeriesDetailUI::ResultLine(leg, series, 0),
            "Course Grades: <color=#FFFFFF>The game hasn't started yet</color>");
  leg.type = 2;
  EXPECT_EQ(SeriesDetailUI::ResultLine(leg, series, 500 * 1000), "Course Grades: <color=#FFFFFF>No result</color>");
  leg.enrolled = true;
  EXPECT_NE(SeriesDetailUI::ResultLine(leg, series, 500 * 1000).find("Routes open on "), std::string::npos);
  leg.status = 2;
  leg.rank = 0;
  EXPECT_EQ(SeriesDetailUI::ResultLine(leg, series, 0), "Course Grades: <color=#FFFFFF>No result</color>");
  leg.rank = 3;
  leg.score = 3723.45;
  EXPECT_EQ(SeriesDetailUI::ResultLine(leg, series, 0),
            "Course Grades: <color=#FFDB14>rank<size=22>3</size>   </color> (01:02:03.45)");
  leg.score = -5;
  EXPECT_NE(SeriesDetailUI::ResultLine(leg, series, 0).find("(00:00:00.00)"), std::string::npos);
}

TEST(SeriesCountdown, RemainingTimeAndTheEndedForms) {
  SeriesEntranceInfo s;
  s.vudu_enrolled = true;
  const int64_t now = 1'000'000;
  struct Case {
    int64_t left;
    std::string figure;
  } cases[] = {{30, "1 min"}, {3599, "59 min"}, {2 * 3600 + 5 * 60, "2 h 5 min"}, {86401, "2 days"}, {3 * 86400, "3 days"}};
  for (const auto& c : cases) {
    s.end_at = now + c.left;
    bool over = true;
    EXPECT_EQ(SeriesEntranceItem::Countdown(s, now * 1000, &over), "Series ends in <color=#C0FF35>" + c.figure + "</color>")
        << c.left;
    EXPECT_FALSE(over);
  }
  // Enrolment closed while the series runs, for a rider not enrolled; then the series over.
  s.vudu_enrolled = false;
  s.sign_end_at = now - 10;
  s.end_at = now + 100;
  bool over = false;
  EXPECT_EQ(SeriesEntranceItem::Countdown(s, now * 1000, &over), "Enrolment ended");
  EXPECT_TRUE(over);
  s.end_at = now - 1;
  EXPECT_EQ(SeriesEntranceItem::Countdown(s, now * 1000, &over), "Series ended");
}

TEST(SeriesRules, IndividualLineEndsWithABreak) {
  api::SeriesEventInfo leg;
  leg.has_integral = true;
  leg.integral_rule = "10 to the winner";
  EXPECT_EQ(SeriesDetailUI::IntegralRuleText(leg), "个人积分规则：10 to the winner\n");
  leg.has_team_integral = true;
  leg.team_integral_rule = "best three";
  EXPECT_EQ(SeriesDetailUI::IntegralRuleText(leg), "个人积分规则：10 to the winner\n团体积分规则：best three");
}

TEST_F(SeriesPagesTest, TheHostShowsOneSubPageByKind) {
  SeriesUI* page = SeriesUI::Create(root.get());
  struct Case {
    int type;
    bool entrance, detail, rank, enrolled;
  } cases[] = {{0, true, false, false, false}, {1, false, true, false, false}, {2, false, true, false, false},
               {3, false, false, true, false}, {4, false, false, true, false}, {5, false, false, false, true},
               {9, false, false, false, false}};
  for (const auto& c : cases) {
    page->ShowPage(c.type);
    SCOPED_TRACE(c.type);
    EXPECT_EQ(page->entranceUI->gameObject()->activeSelf(), c.entrance);
    EXPECT_EQ(page->detailUI->gameObject()->activeSelf(), c.detail);
    EXPECT_EQ(page->rankUI->gameObject()->activeSelf(), c.rank);
    EXPECT_EQ(page->enrolledInfoUI->gameObject()->activeSelf(), c.enrolled);
    if (c.type == 3 || c.type == 4) {
      EXPECT_EQ(page->rankUI->pageType, c.type);
    }
  }
  EXPECT_EQ(page->titleText->text, "Series");
  // Back from the enrolled page: the leg list, whatever the detail page showed before.
  page->detailUI->SetType(1);
  page->ShowPage(5);
  page->OnBack();
  EXPECT_EQ(page->pageType, SerisePageType::DetailListUI);
  EXPECT_TRUE(page->detailUI->gameObject()->activeSelf());
  // Back from either ranks table: the detail page in the view it had, the home model the
  // signed-in rider's again; from the other kinds the model is left alone.
  auto saved = seriesPageHooks;
  int restored = 0;
  seriesPageHooks.showOwnRiderModel = [&] { ++restored; };
  page->detailUI->SetType(1);
  for (int kind : {3, 4}) {
    page->ShowPage(kind);
    page->OnBack();
    EXPECT_EQ(page->pageType, SerisePageType::DetailInfoUI) << kind;
  }
  EXPECT_EQ(restored, 2);
  page->ShowPage(5);
  page->OnBack();
  page->ShowPage(1);
  page->OnBack();
  EXPECT_EQ(restored, 2);
  seriesPageHooks = saved;
  page->ShowPage(0);
  EXPECT_EQ(page->detailUI->GetSerisePageType(), 2);
  // A poster address is stored under a plain name with its picture extension.
  EXPECT_EQ(SeriesUI::PosterFileName("https://cdn.test/a/../po%2Fster.webp"), SeriesUI::PosterFileName("https://cdn.test/po2Fster.webp"));
  EXPECT_NE(SeriesUI::PosterFileName("https://cdn.test/poster.webp").find(".jpg"), std::string::npos);
}

TEST_F(SeriesPagesTest, TeamsOfOneRankExpandToTheirOwnRiders) {
  SeriesRankUI* rank = SeriesRankUI::Build(root.get());
  rank->SetType(4);
  auto team = [](const std::string& name, int r, int uid) {
    SeriesTeamRank t;
    t.team_name = name;
    t.rank = r;
    SeriesTeamRankItemData a, b;
    a.uid = uid;
    a.username = name + " a";
    b.uid = uid + 1;
    b.username = name + " b";
    t.player_rank = {a, b};
    return t;
  };
  Store()->addList = {team("Alpha", 1, 10), team("Bravo", 2, 20)};
  rank->OnTeamDataBack();
  Store()->addList = {team("Charlie", 1, 30)};  // page 2: the same rank as Alpha
  rank->OnTeamDataBack();
  auto shown = [&] {
    std::vector<std::string> out;
    for (const auto& r : rank->teamDatas) out.push_back(r.isTeam ? r.team_name : r.username);
    return out;
  };
  ASSERT_EQ(shown(), (std::vector<std::string>{"Alpha", "Bravo", "Charlie"}));
  rank->TeamRow(0)->ShowTeamInfo();
  EXPECT_EQ(shown(), (std::vector<std::string>{"Alpha", "Alpha a", "Alpha b", "Bravo", "Charlie"}));
  EXPECT_TRUE(rank->TeamRow(0)->hideBtn->gameObject()->activeSelf());
  rank->TeamRow(4)->ShowTeamInfo();
  EXPECT_EQ(shown(), (std::vector<std::string>{"Alpha", "Alpha a", "Alpha b", "Bravo", "Charlie", "Charlie a", "Charlie b"}));
  EXPECT_EQ(rank->TeamRow(1)->memberNameTxt->text, "Alpha a");
  EXPECT_FALSE(rank->TeamRow(1)->showBtn->gameObject()->activeSelf());  // riders have no expand button
  rank->TeamRow(0)->HideTeamInfo();
  EXPECT_EQ(shown(), (std::vector<std::string>{"Alpha", "Bravo", "Charlie", "Charlie a", "Charlie b"}));
  // An empty page ends the team paging until the next show.
  Store()->addList.clear();
  rank->OnTeamDataBack();
  Store()->seriesTeamRanks = {team("Alpha", 1, 10)};
  rank->RequestTeamRankData();
  EXPECT_FALSE(rank->requestTeamData);
}

TEST_F(SeriesPagesTest, SlidesEndCleanlyWithAndWithoutRows) {
  SeriesDetailUI* detail = SeriesDetailUI::Build(root.get());
  auto& loop = engine::MainLoop::Get();
  // No series read: no rows. The enter still ends on the leg panel, the exit back on the list.
  bool called = false;
  detail->keskorAnimEnter([&] { called = true; });
  EXPECT_FALSE(detail->animFinish);
  detail->keskorAnimExit();  // a tap while the slide runs does nothing
  loop.RunFor(1.5);
  EXPECT_TRUE(called);
  EXPECT_TRUE(detail->animFinish);
  EXPECT_EQ(detail->pageType, 1);
  detail->keskorAnimExit();
  loop.RunFor(1.5);
  EXPECT_TRUE(detail->animFinish);
  EXPECT_EQ(detail->pageType, 2);
  EXPECT_TRUE(detail->rightList->activeSelf());
  EXPECT_FALSE(detail->rightDetail->activeSelf());
  // With legs: the rows slide out and come back to their places.
  SeriesEntranceInfo s;
  s.mid = 5;
  Store()->Select(s);
  SeriesDetailInfo d;
  d.mid = 5;
  for (int i = 0; i < 3; ++i) {
    auto leg = std::make_shared<api::SeriesEventInfo>();
    leg->meid = 50 + i;
    leg->stage = i == 0 ? "S10" : "";
    d.seriesEventInfoList.push_back(leg);
  }
  Store()->SeriesDetailInfoDic[5] = d;
  detail->SetContentRightList();
  ASSERT_EQ(detail->Rows().size(), 3u);
  SeriesDetailItem* first = detail->Row(0);
  EXPECT_TRUE(first->indexImg->activeSelf());
  EXPECT_EQ(first->stageGlyphs[0]->text, "S");
  EXPECT_EQ(first->stageGlyphs[1]->text, "1");
  EXPECT_EQ(first->stageGlyphs[2]->text, "0");
  EXPECT_FALSE(detail->Row(1)->indexImg->activeSelf());
  const float x = engine::ui::RectTransform::Of(first->gameObject())->anchoredPosition().x;
  detail->keskorAnimEnter({});
  loop.RunFor(2);
  EXPECT_TRUE(detail->animFinish);
  EXPECT_EQ(detail->pageType, 1);
  detail->keskorAnimExit();
  loop.RunFor(2);
  EXPECT_TRUE(detail->animFinish);
  EXPECT_FLOAT_EQ(engine::ui::RectTransform::Of(first->gameObject())->anchoredPosition().x, x);
}

TEST_F(SeriesPagesTest, EachMapLegGetsItsOwnPictureInItsRowAndHidingThePageFreesThem) {
  using engine::render::RenderTexture;
  // The route preview: a built-in minimap with roads 3 (north) and 7 (south), and the preview
  // camera drawing what is on view into its target.
  auto home = engine::GameObject::Create("IndexMapCtrl");
  auto* ctrl = home->AddComponent<IndexMapCtrl>();
  auto mini = engine::GameObject::Create("MiniMap", home.get());
  auto* map = mini->AddComponent<RouteMinMap>();
  map->mapCamera = engine::GameObject::Create("Camera", mini.get())->AddComponent<PreviewCamera>();
  for (int id : {3, 7}) {
    auto* t = engine::GameObject::Create("Trace", mini.get())->AddComponent<RouteMinTrace>();
    t->roadId = id;
    t->totalDistance = 1000;
    for (int i = 0; i < 11; ++i) t->render.points.push_back({-40.0f + 8.0f * i, -20, id == 3 ? 20.0f : -20.0f});
    map->traces.push_back(t);
  }
  ctrl->mapList = {map, map};
  ctrl->indexMapCamera = engine::GameObject::Create("PreviewCamera", home.get())->AddComponent<PreviewCamera>();
  auto target = std::make_shared<RenderTexture>(160, 90, 24, engine::render::RenderTextureFormat::ARGB32, true);
  target->filterMode = engine::render::FilterMode::Point;
  ctrl->indexMapCamera->targetTexture = target;

  SeriesEntranceInfo s;
  s.mid = 6;
  Store()->Select(s);
  SeriesDetailInfo d;
  d.mid = 6;
  for (int i = 0; i < 3; ++i) {
    auto leg = std::make_shared<api::SeriesEventInfo>();
    leg->meid = 61 + i;
    leg->map_id = 6;
    leg->lines = {i == 0 ? 3 : 7};
    leg->directions = {true};
    leg->isfitLine = i == 2;
    leg->name = "Leg " + std::to_string(i + 1);
    d.seriesEventInfoList.push_back(leg);
  }
  Store()->SeriesDetailInfoDic[6] = d;
  SeriesDetailUI* detail = SeriesDetailUI::Build(root.get());
  detail->gameObject()->SetActive(true);  // shown; the detail request fails without a server
  auto& loop = engine::MainLoop::Get();
  ASSERT_TRUE(target->Create());
  const int live = RenderTexture::LiveCount();  // the camera's own target
  detail->GetRenderTextureAsync();
  loop.RunFrames(3);
  EXPECT_FALSE(detail->GetRenderTextureOver);
  ASSERT_TRUE(loop.RunUntil([&] { return detail->GetRenderTextureOver; }, 5));
  // One picture per map leg, none for the real-route one; each copy keeps the camera's settings.
  ASSERT_EQ(detail->renderTextureDic.size(), 2u);
  auto north = detail->GetRenderTextureByDic(61), south = detail->GetRenderTextureByDic(62);
  ASSERT_TRUE(north && south);
  EXPECT_EQ(detail->GetRenderTextureByDic(63), nullptr);
  EXPECT_EQ(north->width(), 160);
  EXPECT_TRUE(north->sRGB());
  EXPECT_EQ(north->filterMode, engine::render::FilterMode::Point);
  auto lit = [&](const RenderTexture& t, float z) {
    engine::Vector2 p = map->ToBox({0, 0, z}, {0, 0, 160, 90});
    engine::Color32 c = t.texture()->image().GetPixel(static_cast<int>(p.x), static_cast<int>(p.y));
    return c.r + c.g + c.b > 300;
  };
  EXPECT_TRUE(lit(*north, 20));
  EXPECT_FALSE(lit(*north, -20));
  EXPECT_TRUE(lit(*south, -20));
  EXPECT_FALSE(lit(*south, 20));
  // The rows fade their pictures in; the real-route row shows none.
  loop.RunFor(1.1);
  EXPECT_EQ(detail->Row(0)->mapImage->texture, north->name);
  EXPECT_TRUE(detail->Row(0)->mapImage->gameObject()->activeSelf());
  EXPECT_FLOAT_EQ(detail->Row(0)->mapImage->color.a, 1);
  EXPECT_EQ(detail->Row(1)->mapImage->texture, south->name);
  EXPECT_NE(engine::render::Renderer::FindSprite(south->name), nullptr);
  detail->SetContentRightList();  // rows filled after the run take their pictures at once
  EXPECT_EQ(detail->Row(1)->mapImage->texture, south->name);
  EXPECT_TRUE(detail->Row(2)->mapImage->texture.empty());
  EXPECT_FALSE(detail->Row(2)->mapImage->gameObject()->activeSelf());
  // In its place a plain ground with the route's sign and the leg's name; the map rows have none.
  EXPECT_TRUE(detail->Row(2)->routeGround->activeInHierarchy());
  EXPECT_EQ(detail->Row(2)->routeGroundName->text, "Leg 3");
  for (int i : {0, 1}) EXPECT_FALSE(detail->Row(i)->routeGround->activeSelf()) << i;
  // Hidden: the rows lose their pictures and the pictures are freed.
  detail->gameObject()->SetActive(false);
  EXPECT_TRUE(detail->renderTextureDic.empty());
  EXPECT_EQ(RenderTexture::LiveCount(), live);
  EXPECT_FALSE(north->IsCreated());
  EXPECT_EQ(engine::render::Renderer::FindSprite(north->name), nullptr);
  EXPECT_TRUE(detail->Row(0)->mapImage->texture.empty());
  EXPECT_FALSE(detail->Row(0)->mapImage->gameObject()->activeSelf());
  engine::GameObject::DestroyImmediate(home.get());
}

TEST_F(SeriesPagesTest, AWeChatEnrolmentLeavesTheStartButtonTouchable) {
  SeriesDetailUI* detail = SeriesDetailUI::Build(root.get());
  SeriesEntranceInfo s;
  s.mid = 8;
  Store()->Select(s);
  SeriesDetailInfo d;
  d.mid = 8;
  d.enroll_start_at = 0;
  d.enroll_end_at = 4'000'000'000;
  auto leg = std::make_shared<api::SeriesEventInfo>();
  leg->meid = 80;
  leg->status = 2;
  leg->match_from = 2;
  leg->wx_url = "https://wechat.test/enrol";
  d.seriesEventInfoList.push_back(leg);
  Store()->SeriesDetailInfoDic[8] = d;
  Store()->Select(leg);
  auto saved = seriesPageHooks;
  std::vector<std::string> opened;
  seriesPageHooks.openUrl = [&](const std::string& url) { opened.push_back(url); };
  seriesPageHooks.tryOpenWechat = [] { return false; };  // missing WeChat does not stop the page
  detail->SetContentRightDetailAsync();
  EXPECT_TRUE(detail->downloadOver);  // no downloadable map
  EXPECT_EQ(detail->startText->text, "sign up a contest");
  EXPECT_TRUE(detail->startButton->interactable());
  detail->OnStartPress();
  EXPECT_EQ(opened, (std::vector<std::string>{"https://wechat.test/enrol"}));
  EXPECT_TRUE(detail->StartTouchable());
  seriesPageHooks = saved;
}

}  // namespace
}  // namespace quorin
