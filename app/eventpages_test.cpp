// The organiser race's team enrolment as the running app has it: the rider chooses a team on the
// event page, creates it on the organiser's form, copies the invitation from the dialog after the
// form closes, uploads the team's badge as its owner from the team panel, then leaves the team;
// a friend's pasted invitation opens the race with the team dialog, and the rider joins that team;
// after the race the organiser's ranks list the riders and the teams, and the team expands; the
// race's poster is shared, the orders page loads its second page and the organiser's page takes a like.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>

#include "local/LocalEventPages.h"
#include "local/LocalEvents.h"
#include "local/LocalServices.h"
#include "app/RideScript.h"
#include "app/SignedInRider.h"
#include "engine/Clipboard.h"
#include "engine/MainLoop.h"
#include "engine/image/Image.h"
#include "engine/plugins/gallery/SimGallery.h"
#include "engine/plugins/system/SimSystem.h"
#include "engine/plugins/webview/SimWebView.h"
#include "engine/text/Texts.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "home/previews/IndexMapCtrl.h"
#include "home/previews/RouteMinMap.h"
#include "engine/ui/Text.h"
#include "events/pages/MatchDetailUI.h"
#include "events/pages/MatchTeamInfoPanel.h"
#include "events/pages/MyEventOrderUI.h"
#include "net/pictures/PictureHolder.h"
#include "events/pages/RuzoRMainPage.h"
#include "events/pages/RuzoRMatchRankUI.h"
#include "events/pages/TeamEnrollPanel.h"
#include "events/pages/TeamEnrolledTip.h"
#include "events/store/EventManager.h"
#include "foundation/InfoConfirmAlert.h"
#include "net/pictures/UploadImgBtn.h"
#include "net/session/NetworkController.h"
#include "shell/GameController.h"
#include "shell/I18N.h"
#include "shell/UIManager.h"
#include "services/SystemCopyBuffer.h"
#include "testing/TempDataDir.h"

namespace quorin::app {
namespace {

using testing::EventServer;

class EventPagesAppTest : public testing::DataDirTest {
 protected:
  // Reads the local race, an hour before its start, and shows its detail page.
  static void ShowRaceDetail(MatchDetailUI** shown) {
    auto* net = NetworkController::manager;
    ASSERT_TRUE(net && UIManager::instance && EventManager::Instance());
    LocalEventFixture::startAt = net->GetServerTime() / 1000 + 3600;
    int read = 0;
    net->GetEventInfo(LocalEventFixture::kRaceId, [&] { read = 1; }, [&] { read = -1; });
    ASSERT_TRUE(engine::MainLoop::Get().RunUntil([&] { return read != 0; }, 10));
    EventManager::Instance()->AdoptRaceData();
    UIManager::instance->ShowPage(UIPageType::MatchDetailUI);
    *shown = MatchDetailUI::Instance;
    ASSERT_NE(*shown, nullptr);
  }
};

TEST_F(EventPagesAppTest, TeamCreatedOnTheFormBadgeUploadedAndAFriendsInvitationJoined) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.SignIn("signin"));
  LocalServices& services = rider.services;
  auto& loop = engine::MainLoop::Get();
  auto* net = NetworkController::manager;
  auto* gc = GameController::manager;
  EventServer* organiser = LocalEventPagesServer();
  ASSERT_TRUE(net && gc && organiser && UIManager::instance);
  const uint32_t me = services.RiderId();
  organiser->SetRace(net->GetServerTime() / 1000 + 7200, static_cast<int>(LocalServices::kFixtureMapId));
  auto& dict = I18N::manager->current_dict;
  if (!dict) dict = nlohmann::json::object();
  (*dict)["matchTeamInvite"] = "团体参赛 快来加入“{0}”{1}-{2}]";
  (*dict)["RoomInviteCode"] = "[口令:";
  (*dict)["teamInviteTip"] = "Join {0}?";
  ASSERT_TRUE(TeamEnrollPanel::instance && TeamEnrolledTip::instance && MatchTeamInfoPanel::instance);

  // The organiser race on the event page.
  auto select = [&] {
    int read = 0;
    net->GetEventInfo(EventServer::kOrganiserEventId, [&] { read = 1; }, [&] { read = -1; });
    EXPECT_TRUE(loop.RunUntil([&] { return read != 0; }, 10));
    EventManager::Instance()->AdoptRaceData();
    MatchDetailUI::Instance->SetEventInfo(*EventManager::Instance()->selectedInfo);
    return read == 1;
  };
  UIManager::instance->ShowPage(UIPageType::MatchDetailUI);
  MatchDetailUI* page = MatchDetailUI::Instance;
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(select());
  ASSERT_TRUE(loop.RunUntil([&] { return page->detailObj->activeSelf(); }, 10));
  // The race's map (the fixture world) comes to the device from the page first.
  ASSERT_TRUE(loop.RunUntil([&] { return page->downloadOver || page->downloadMapBtn->gameObject()->activeSelf(); }, 10));
  if (!page->downloadOver) {
    ASSERT_TRUE(page->downloadMapBtn->Click());
    auto* sizeDialog = GameController::manager->infoConfirmAlert;
    ASSERT_TRUE(loop.RunUntil([&] { return sizeDialog->IsShown(); }, 5));
    ASSERT_TRUE(sizeDialog->confirmBtn->Click());
    ASSERT_TRUE(loop.RunUntil([&] { return page->downloadOver; }, 20));
  }
  loop.RunFrames(2);
  loop.RunFor(6.5);

  // Join: the unit choice, the team unit opens the organiser's form.
  ASSERT_TRUE(page->joinBtn->Click());
  ASSERT_TRUE(page->teamEnrollPanelObj->activeSelf());
  ASSERT_TRUE(page->teamEnrollBtn->Click());
  ASSERT_TRUE(loop.RunUntilFrozen([] {
    auto* v = engine::SimWebView::Current();
    return v && v->title() == "Organiser enrolment";
  }, 20));
  auto load = services.Http().LastRequest(EventServer::kFormPath);
  ASSERT_TRUE(load);
  EXPECT_EQ(load->Param("isTeam"), "1");
  EXPECT_EQ(load->Param("meid"), std::to_string(EventServer::kOrganiserEventId));
  engine::SimWebView* form = engine::SimWebView::Current();
  form->Navigate(form->url() + "&submit=create&team=Alpha");
  ASSERT_TRUE(loop.RunUntilFrozen([&] { return gc->recvTeamEnrollFromWeb == 1; }, 20));
  ASSERT_TRUE(engine::SimWebView::Current()->Press("close"));
  auto* alert = gc->infoConfirmAlert;
  ASSERT_TRUE(loop.RunUntil([&] { return alert->IsShown(); }, 10));
  EXPECT_EQ(alert->contentText->text, Tr("createdteamip"));
  ASSERT_TRUE(alert->confirmBtn->Click());
  const std::string myInvite = "团体参赛 快来加入“Alpha”[口令:7101-0]";
  EXPECT_EQ(engine::Clipboard::GetText(), myInvite);
  auto alpha = organiser->TeamNamed("Alpha");
  ASSERT_TRUE(alpha);
  EXPECT_EQ(alpha->owner, me);
  ASSERT_TRUE(page->teamBtn->gameObject()->activeSelf());
  EXPECT_EQ(page->teamNameTxt->text, "Alpha");

  // The owner's badge from the team panel: picked, stored, sent, and the page reads it back.
  ASSERT_TRUE(page->teamBtn->Click());
  MatchTeamInfoPanel* panel = MatchTeamInfoPanel::instance;
  ASSERT_TRUE(panel->gameObject()->activeSelf());
  ASSERT_TRUE(loop.RunUntil([&] { return panel->Rows().size() == 1; }, 10));
  ASSERT_TRUE(panel->leftBtn->gameObject()->activeSelf());
  const std::string picture = data().Path() + "/badge.png";
  std::ofstream(picture, std::ios::binary) << engine::Image(64, 64, {200, 255, 53, 255}).EncodeToPNG();
  engine::SimGallery::SetNextPick(picture);
  ASSERT_TRUE(panel->leftBtn->selfBtn->Click());
  ASSERT_TRUE(panel->leftBtn->galleryBtn->Click());
  ASSERT_TRUE(loop.RunUntil([&] { return !organiser->TeamNamed("Alpha")->badge.empty(); }, 20));
  ASSERT_EQ(panel->uploadImageKeys.size(), 1u);
  EXPECT_NE(organiser->TeamNamed("Alpha")->badge.find(panel->uploadImageKeys[0]), std::string::npos);
  ASSERT_TRUE(loop.RunUntil([&] { return !EventManager::Instance()->selectedInfo->badge.empty(); }, 10));
  panel->OnClose();

  // Leaving the team before the start: the team cancellation dialog.
  loop.RunFor(8.5);
  ASSERT_TRUE(page->joinBtn->Click());
  ASSERT_TRUE(loop.RunUntil([&] { return alert->IsShown() && alert->contentText->text == Tr("cancelTeamEnroll"); }, 10));
  ASSERT_TRUE(alert->confirmBtn->Click());
  ASSERT_TRUE(loop.RunUntil([&] { return !organiser->Enrolled(me); }, 10));

  // A friend's invitation on the clipboard, read on the home scene: the race with the dialog.
  organiser->CreateTeam(2001, "Bravo");
  engine::Clipboard::SetText("团体参赛 快来加入“Bravo”[口令:7101-0]");
  gc->Get<SystemCopyBuffer>()->CopyBuffer();
  ASSERT_TRUE(loop.RunUntil([&] { return alert->IsShown(); }, 10));
  EXPECT_EQ(alert->contentText->text, "Join Bravo?");
  ASSERT_TRUE(alert->confirmBtn->Click());
  TeamEnrollPanel* dialog = TeamEnrollPanel::instance;
  ASSERT_TRUE(loop.RunUntil([&] { return dialog->gameObject()->activeSelf(); }, 10));
  EXPECT_EQ(dialog->inputName->text(), "Bravo");
  ASSERT_TRUE(dialog->btnEnroll->Click());
  ASSERT_TRUE(loop.RunUntil([&] { return TeamEnrolledTip::instance->gameObject()->activeSelf(); }, 10));
  EXPECT_EQ(TeamEnrolledTip::instance->tipText->text, Tr("jointeamip"));
  auto bravo = organiser->TeamNamed("Bravo");
  ASSERT_TRUE(bravo);
  EXPECT_EQ(bravo->members, (std::vector<uint32_t>{2001, me}));
  ASSERT_TRUE(loop.RunUntil([&] { return page->teamNameTxt->text == "Bravo"; }, 10));

  // After the race: the organiser's ranks, the teams page by page, the rider's team expanded.
  for (uint32_t i = 1; i <= 10; ++i) organiser->CreateTeam(3000 + i, "Crew" + std::to_string(i));
  organiser->SetRace(net->GetServerTime() / 1000 - 7200, static_cast<int>(LocalServices::kFixtureMapId));
  ASSERT_TRUE(select());
  ASSERT_TRUE(page->rankToggle->gameObject()->activeInHierarchy());
  ASSERT_TRUE(page->rankToggle->Click());  // the ranks tab, lit in place of the detail's
  EXPECT_FALSE(page->inDetailPage);
  EXPECT_FALSE(page->joinBtn->gameObject()->activeSelf());
  EXPECT_NE(page->rankToggle->gameObject()->GetComponent<engine::ui::Image>()->color,
            page->detailToggle->gameObject()->GetComponent<engine::ui::Image>()->color);
  RuzoRMatchRankUI* ranks = page->ruzoRMatchRankUI;
  ASSERT_NE(ranks, nullptr);
  ASSERT_TRUE(loop.RunUntil([&] { return ranks->Rows().size() == 12 && ranks->teamDatas.size() == 10; }, 10));
  EXPECT_EQ(ranks->Rows()[0]->nicknameText->text, "Scripted Two");
  EXPECT_EQ(ranks->selfItem->rankText->text, "2");
  ranks->teamToggle->SetIsOn(true);
  EXPECT_EQ(ranks->selfItem->nicknameText->text, "Bravo");
  ranks->ScrollTeamTo(9);  // the list's end asks for page 2
  ASSERT_TRUE(loop.RunUntil([&] { return ranks->teamDatas.size() == 11; }, 10));
  EXPECT_EQ(services.Http().LastRequest("/api/v3/event/team/rank/7101")->Param("page"), "2");
  ranks->ScrollTeamTo(0);
  ASSERT_EQ(ranks->TeamRow(0)->nicknameText->text, "Bravo");
  ASSERT_TRUE(ranks->TeamRow(0)->showBtn->Click());
  ASSERT_EQ(ranks->teamDatas.size(), 13u);
  EXPECT_EQ(ranks->TeamRow(1)->memberNameTxt->text, "Scripted Two");
  EXPECT_EQ(ranks->TeamRow(2)->memberRankTxt->text, "2");
  ASSERT_TRUE(ranks->TeamRow(0)->hideBtn->Click());
  EXPECT_EQ(ranks->teamDatas.size(), 11u);

  // The race's poster shared from the rider's folder, fetched without the token.
  ASSERT_TRUE(page->detailToggle->Click());
  EXPECT_FALSE(ranks->gameObject()->activeSelf());
  EXPECT_TRUE(page->joinBtn->gameObject()->activeSelf());
  engine::SimSystem::Install();
  ASSERT_TRUE(page->shareButton->Click());
  ASSERT_TRUE(loop.RunUntil([] { return !engine::SimSystem::Shared().empty(); }, 10));
  const std::string poster = data().Path() + "/" + std::to_string(me) + "/poster.png";
  EXPECT_EQ(engine::SimSystem::Shared()[0].first, poster);
  EXPECT_TRUE(std::filesystem::exists(poster));
  EXPECT_EQ(services.Http().LastRequest("/web/organiser/poster.PNG")->Header("Authorization"), "");
  EXPECT_TRUE(page->shareButton->IsInteractable());

  // The orders page: the first page, then page 2 at the list's end.
  UIManager::instance->ShowPage(UIPageType::MyEventOrderUI);
  auto* ordersGo = engine::GameObject::FindObject("MyEventOrderUI");
  ASSERT_NE(ordersGo, nullptr);
  MyEventOrderUI* orders = ordersGo->GetComponent<MyEventOrderUI>();
  ASSERT_TRUE(loop.RunUntil([&] { return orders->Rows().size() == 10; }, 10));
  orders->OnScrolled({0, 0});
  ASSERT_TRUE(loop.RunUntil([&] { return orders->Rows().size() == 20; }, 10));
  EXPECT_EQ(services.Http().LastRequest("/api/v2/match/orders")->Param("p"), "2");
  EXPECT_EQ(orders->Rows()[19]->goodNameText->text, "Race pack 20");
  // Each order shows its own pack's picture, downloaded as a server's picture: the first pack on
  // its blue ground, the next on another.
  std::shared_ptr<engine::Sprite> first, second;
  ASSERT_TRUE(loop.RunUntil([&] {
    first = PictureHolder::SpriteOf(orders->Rows()[0]->image);
    second = PictureHolder::SpriteOf(orders->Rows()[1]->image);
    return first && first->texture && second && second->texture;
  }, 10));
  EXPECT_EQ(first->texture->width(), 160);
  EXPECT_EQ(first->texture->image().GetPixel(4, 4), (engine::Color32{56, 92, 217, 255}));
  EXPECT_NE(second->texture->image().GetPixel(4, 4), first->texture->image().GetPixel(4, 4));
  UIManager::instance->HidePage(UIPageType::MyEventOrderUI);

  // The race held offline: its type line opens the organiser's page of it once, until that
  // page is closed; an online race has no such line.
  organiser->SetOffline(true);
  ASSERT_TRUE(select());
  ASSERT_TRUE(page->matchTypeBtn->gameObject()->activeInHierarchy());
  auto text = [](const std::string& key) {
    const std::string t = I18N::GetText(key);
    return t.empty() ? key : t;
  };
  EXPECT_EQ(page->matchTypeText->text,
            text("MatchType") + "<color=#C0FF35>" + text("MatchTypeOffLine") + "</color>");
  ASSERT_TRUE(page->matchTypeBtn->Press());
  ASSERT_TRUE(loop.RunUntilFrozen([] {
    auto* v = engine::SimWebView::Current();
    return v && v->title() == "Organiser cup on the road";
  }, 20));
  EXPECT_EQ(engine::SimWebView::Current()->url().rfind(services.ApiBaseUrl() + EventServer::kOfflinePagePath, 0), 0u)
      << engine::SimWebView::Current()->url();
  EXPECT_FALSE(page->matchTypeBtn->IsInteractable());
  page->CloseRiraWebView();
  ASSERT_TRUE(loop.RunUntil([&] { return page->matchTypeBtn->IsInteractable(); }, 10));
  organiser->SetOffline(false);
  ASSERT_TRUE(select());
  EXPECT_FALSE(page->matchTypeBtn->gameObject()->activeSelf());

  // The organiser's page from the organiser's avatar on the event page: a like, then the
  // button rests for 30 s.
  ASSERT_TRUE(page->headMatch->gameObject()->activeInHierarchy());
  ASSERT_TRUE(page->headMatch->Press());
  ASSERT_NE(RuzoRMainPage::Instance, nullptr);
  RuzoRMainPage* club = RuzoRMainPage::Instance;
  ASSERT_TRUE(loop.RunUntil([&] { return club->nameText->text == "Local organiser"; }, 10));
  ASSERT_TRUE(club->supportButton->Click());
  ASSERT_TRUE(loop.RunUntil([&] { return club->supportNumText->text == "1"; }, 10));
  EXPECT_FALSE(club->supportButton->IsInteractable());
  loop.RunFor(30.5);
  EXPECT_TRUE(club->supportButton->IsInteractable());
  engine::MainLoop::Reset();
}

// A race's page shows its route: the route preview's minimap of the race's map in the page's
// map view, and the elevation strip of the race's roads, each piece as tall as the strip.
TEST_F(EventPagesAppTest, TheRacePageShowsItsRouteMapAndElevation) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.SignIn("signin"));
  auto& loop = engine::MainLoop::Get();
  MatchDetailUI* page = nullptr;
  ASSERT_NO_FATAL_FAILURE(ShowRaceDetail(&page));
  ASSERT_TRUE(loop.RunUntil([&] { return page->detailObj->activeSelf() && page->elevationTransform->ChildCount() > 0; }, 10));
  loop.RunFrames(2);
  const float height = engine::ui::RectTransform::Of(page->elevationTransform)->rect().height;
  for (int i = 0; i < page->elevationTransform->ChildCount(); ++i)
    EXPECT_FLOAT_EQ(engine::ui::RectTransform::Of(page->elevationTransform->Child(i))->rect().height, height);
  EXPECT_NE(page->routeMapView->GetComponent<MiniMapView>(), nullptr);
  ASSERT_TRUE(IndexMapCtrl::instance);
  // The race's route painted on it: its start marked.
  ASSERT_TRUE(loop.RunUntil([] {
    RouteMinMap* map = IndexMapCtrl::instance->ShownMap();
    return map && map->GetStartIcon() && map->GetStartIcon()->activeSelf();
  }, 10));
  engine::MainLoop::Reset();
}

// The local race's description comes in the language the rider chose, with the course's
// figures in it, and back in English after the switch back.
TEST_F(EventPagesAppTest, TheRaceDescriptionComesInTheChosenLanguage) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.SignIn("signin"));
  auto& loop = engine::MainLoop::Get();
  auto* net = NetworkController::manager;
  ASSERT_TRUE(net && I18N::manager && EventManager::Instance());
  LocalEventFixture::startAt = net->GetServerTime() / 1000 + 3600;
  const struct {
    const char* language;
    const char* words;
    const char* figures;
  } cases[] = {{"zh-cn", "率先冲线者获胜", "全程2公里"}, {"en", "The first over the line wins.", ": 2 km with"}};
  for (const auto& c : cases) {
    ASSERT_TRUE(I18N::manager->ChangeLang(c.language));
    int read = 0;
    net->GetEventInfo(LocalEventFixture::kRaceId, [&] { read = 1; }, [&] { read = -1; });
    ASSERT_TRUE(loop.RunUntil([&] { return read != 0; }, 10));
    ASSERT_EQ(read, 1) << c.language;
    EventManager::Instance()->AdoptRaceData();
    ASSERT_TRUE(EventManager::Instance()->selectedInfo.has_value());
    const std::string intro = EventManager::Instance()->selectedInfo->intro;
    EXPECT_NE(intro.find(c.words), std::string::npos) << c.language << ": " << intro;
    EXPECT_NE(intro.find(c.figures), std::string::npos) << c.language << ": " << intro;
  }
}

// The event page's list holds the races the rider's store holds, each row with its event's
// logo once read; a tap on the organiser race's row marks that row alone and shows its detail.
TEST_F(EventPagesAppTest, TheRaceListShowsEachRacesLogoAndMarksTheTappedRow) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.SignIn("signin"));
  auto& loop = engine::MainLoop::Get();
  auto* net = NetworkController::manager;
  MatchDetailUI* page = nullptr;
  ASSERT_NO_FATAL_FAILURE(ShowRaceDetail(&page));
  ASSERT_TRUE(loop.RunUntil([&] { return page->detailObj->activeSelf() && !page->Rows().empty(); }, 10));
  // The organiser's race read into the store (as its organiser's page reads it): the list built
  // again holds it.
  int read = 0;
  net->GetEventInfo(EventServer::kOrganiserEventId, [&] { read = 1; }, [&] { read = -1; });
  ASSERT_TRUE(loop.RunUntil([&] { return read != 0; }, 10));
  EventManager::Instance()->AdoptRaceData(LocalEventFixture::kRaceId);
  page->SetMatchItems();
  auto row = [&](int eid) -> MatchItem* {
    for (MatchItem* r : page->Rows())
      if (r->eventInfo.eid == eid) return r;
    return nullptr;
  };
  MatchItem* cup = row(EventServer::kOrganiserEventId);
  ASSERT_TRUE(cup && row(LocalEventFixture::kRaceId)) << page->Rows().size() << " rows";
  EXPECT_EQ(cup->nameText->text, "Organiser cup");
  ASSERT_TRUE(loop.RunUntil([&] { return PictureHolder::SpriteOf(cup->headImage) != nullptr; }, 10)) << "the organiser's logo";
  EXPECT_TRUE(row(LocalEventFixture::kRaceId)->selected);

  cup->ClickSelf();
  ASSERT_TRUE(loop.RunUntil([&] {
    auto* shown = EventManager::Instance()->selectedInfo ? &*EventManager::Instance()->selectedInfo : nullptr;
    return shown && shown->eid == EventServer::kOrganiserEventId && page->nameText->text == "Organiser cup";
  }, 10));
  loop.RunFor(2);
  ASSERT_NE(row(EventServer::kOrganiserEventId), nullptr);
  for (MatchItem* r : page->Rows()) EXPECT_EQ(r->selected, r->eventInfo.eid == EventServer::kOrganiserEventId) << r->eventInfo.name;
}

// The event page speaks the chosen language: English at first (the desktop's locale is C), every
// label, button and filled text Chinese at once after the switch, and no key shown raw.
TEST_F(EventPagesAppTest, TheEventPageSwitchesFromEnglishToChineseWithItsFilledTexts) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.SignIn("signin"));
  auto& loop = engine::MainLoop::Get();
  auto* net = NetworkController::manager;
  EventServer* organiser = LocalEventPagesServer();
  ASSERT_TRUE(net && organiser && UIManager::instance && I18N::manager);
  organiser->SetRace(net->GetServerTime() / 1000 + 7200, static_cast<int>(LocalServices::kFixtureMapId));
  UIManager::instance->ShowPage(UIPageType::MatchDetailUI);
  MatchDetailUI* page = MatchDetailUI::Instance;
  ASSERT_NE(page, nullptr);
  int read = 0;
  net->GetEventInfo(EventServer::kOrganiserEventId, [&] { read = 1; }, [&] { read = -1; });
  ASSERT_TRUE(loop.RunUntil([&] { return read != 0; }, 10));
  ASSERT_EQ(read, 1);
  EventManager::Instance()->AdoptRaceData();
  page->SetInfoType("match");
  page->SetEventInfo(*EventManager::Instance()->selectedInfo);
  ASSERT_TRUE(loop.RunUntil([&] { return page->detailObj->activeSelf(); }, 10));
  loop.RunFrames(2);
  page->downloadPercent->text = MatchDetailUI::ProgressText(0.42f);
  auto label = [](engine::ui::Button* b) { return b->gameObject()->GetComponentInChildren<engine::ui::Text>(true)->text; };

  // Each shown text in English, then in Chinese; the enrolment line holds its count and words.
  const struct {
    const char* what;
    std::function<std::string()> shown;
    const char* en;
    const char* zh;
    bool whole;
  } texts[] = {
      {"title", [&] { return page->curNameText->text; }, "Online races", "线上比赛", true},
      {"watch", [&] { return label(page->observerBtn); }, "Watch", "观战", true},
      {"race info", [&] { return label(page->elevationButton); }, "Race info", "赛事信息", true},
      {"join", [&] { return page->joinText->text; }, "Enrol", "报名", true},
      {"enrolled", [&] { return page->orderNumText->text; }, "0 enrolled", "0人已报名", false},
      {"download", [&] { return page->downloadPercent->text; }, "Downloading 42%...", "下载42%...", true},
      {"countdown", [] { return Tr("{0} until the start", "01:15"); }, "01:15 until the start", "距开始 01:15", true},
  };
  auto check = [&](const char* lang, bool zh) {
    EXPECT_EQ(I18N::manager->currentLang, lang);
    for (const auto& t : texts) {
      const std::string want = zh ? t.zh : t.en;
      if (t.whole)
        EXPECT_EQ(t.shown(), want) << t.what;
      else
        EXPECT_NE(t.shown().find(want), std::string::npos) << t.what << ": " << t.shown();
    }
  };
  check("en", false);
  ASSERT_TRUE(I18N::manager->ChangeLang("zh-cn"));
  loop.RunFrames(2);
  check("zh-cn", true);
  for (const auto* t : page->gameObject()->GetComponentsInChildren<engine::ui::Text>(true))
    for (const char* key : {"OnLineMatch", "MatchTypeApplyTip", "WaitMatchBegin", "ApplyTo", "MatchWinRule"})
      EXPECT_EQ(t->text.find(key), std::string::npos) << t->gameObject()->name() << ": " << t->text;
  ASSERT_TRUE(I18N::manager->ChangeLang("en"));
}

}  // namespace
}  // namespace quorin::app
