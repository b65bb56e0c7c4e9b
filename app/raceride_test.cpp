// An organised race ridden end to end on the local services: the detail fetched, the race entered
// two minutes before its start on the servers' clock, the bike held on the start road until the
// start, released at it, the finish at the race distance worked back to the line and reported to
// both servers, and the rider's rank shown with the riders tied ahead kept in the list.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "app/AppEvents.h"
#include "app/AppResults.h"
#include "engine/image/Image.h"
#include "engine/media/ScreenCapture.h"
#include "engine/AppConfig.h"
#include "app/AppDisplay.h"
#include "app/AppRide.h"
#include "app/PodiumStage.h"
#include "engine/text/Texts.h"
#include "local/LocalEvents.h"
#include "local/LocalServices.h"
#include "app/RideScript.h"
#include "app/SignedInRider.h"
#include "engine/MainLoop.h"
#include "engine/WebRequest.h"
#include "foundation/StringExtension.h"
#include "engine/render/Camera.h"
#include "engine/render/WorldMaterial.h"
#include "engine/render/WorldView.h"
#include "events/pages/MatchDetailUI.h"
#include "events/raceday/ActivityCtrlMan.h"
#include "events/raceday/EventPreUI.h"
#include "events/raceday/MatchRankMan.h"
#include "events/raceday/MatchRankResult.h"
#include "events/raceday/SelfMatchResultView.h"
#include "events/store/EventManager.h"
#include "foundation/InfoConfirmAlert.h"
#include "net/api/EventApi.h"
#include "net/session/NetworkController.h"
#include "ride/bike/MBike.h"
#include "ride/bike/NumberCardController.h"
#include "ride/driver/BikeManager.h"
#include "devices/bridge/BLEBridge.h"
#include "ride/gates/RaceGates.h"
#include "results/share/SceneRaceShow.h"
#include "ride/world/SceneShift.h"
#include "ride/hud/CountDownAnim.h"
#include "ride/hud/GameUIControl.h"
#include "ride/hud/map/GameMapUI.h"
#include "ride/hud/panels/MatchRankRows.h"
#include "ride/hud/panels/NearByUI.h"
#include "ride/hud/voice/ChatUI.h"
#include "ride/hud/panels/PanelKit.h"
#include "foundation/UtilText.h"
#include "results/finish/ResultText.h"
#include "ride/hud/scene/RideChecks.h"
#include "shell/I18N.h"
#include "shell/GameController.h"
#include "shell/UIManager.h"
#include "local/servers/LocalHttpServer.h"
#include "testing/TempDataDir.h"
#include "workouts/launch/JoinEventManager.h"

namespace quorin::app {
namespace {

class RaceRideTest : public testing::DataDirTest {};

TEST_F(RaceRideTest, HeldUntilTheStartReleasedAtItAndReportedAtTheDistance) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  LocalServices& services = rider.services;
  RideScriptOptions opt = rider.Script("signin; connect; race; ride 8; finish", kAlone);
  float heldDistance = -1;
  int heldSeconds = 0;
  int64_t startAt = 0;
  opt.eachSecond = [&](int) {
    auto* ctl = ActivityCtrlMan::Instance();
    auto* bm = BikeManager::manager;
    if (!ctl || !bm || !bm->primaryBike) return;
    if (auto rec = ctl->Record()) startAt = rec->start_at * 1000;
    if (ctl->Status() == ActivityCtrlMan::kLocked) {
      ++heldSeconds;
      heldDistance = std::max(heldDistance, bm->primaryBike->AccumulateDistance());
    }
  };
  ASSERT_NO_FATAL_FAILURE(rider.Ride(opt));
  std::ostringstream& out = rider.out;
  const std::string text = out.str();

  // The bike number cards were read before the entry.
  EventManager* em = EventManager::Instance();
  ASSERT_NE(em, nullptr);
  EXPECT_EQ(em->numberCards.size(), 3u);
  EXPECT_EQ(em->numberCards[2002], "102");
  auto cards = services.Http().RequestsTo("/api/v2/match/series/enrolls/cards/" +
                                          std::to_string(LocalEventFixture::kRaceId));
  EXPECT_EQ(cards.size(), 1u);
  // Held for most of the two minutes without moving, released at the start.
  EXPECT_GT(heldSeconds, 100);
  EXPECT_LT(heldDistance, 1.0f);
  EXPECT_NE(text.find("race start"), std::string::npos) << text;
  auto* ctl = ActivityCtrlMan::Instance();
  ASSERT_NE(ctl, nullptr);
  EXPECT_GE(ctl->releasedAtMs, startAt);
  EXPECT_LT(ctl->releasedAtMs, startAt + 600);  // the next half-second step

  // The result reached the API server once and the real-time server as its copy.
  auto posts = services.Http().RequestsTo("/api/v3/event/rank/" +
                                          std::to_string(LocalEventFixture::kRaceId));
  int posted = 0;
  nlohmann::json body;
  for (const auto& p : posts)
    if (p.method == "POST") {
      ++posted;
      body = nlohmann::json::parse(p.body, nullptr, false);
    }
  EXPECT_EQ(posted, 1);
  ASSERT_TRUE(body.is_object());
  EXPECT_EQ(body["eid"], LocalEventFixture::kRaceId);
  EXPECT_EQ(services.Realtime().CountReceived(1009), 1u);
  // The finish worked back to the line: no later than the last physics step's time.
  ASSERT_TRUE(body.contains("debuginfo") && body["debuginfo"].is_object()) << body.dump();
  EXPECT_LE(body["debuginfo"]["realFinishTime"].get<int64_t>(),
            body["debuginfo"]["finishTime"].get<int64_t>());
  EXPECT_GT(body["debuginfo"]["realFinishTime"].get<int64_t>(), startAt);
  EXPECT_NE(text.find("race finish at"), std::string::npos) << text;
  // Two riders tied at rank 1 stay in the list; the rider is third.
  EXPECT_NE(text.find("race rank 3 of 3"), std::string::npos) << text;
  EXPECT_NE(text.find("own row 3"), std::string::npos) << text;
  // The in-ride rank list fetched its rows from the server and highlights the rider's own.
  EXPECT_NE(text.find("rank panel: 3 rows, own row 3 highlighted"), std::string::npos) << text;
}

// The local race refuses speed-only devices: its page says so to a rider whose devices measure
// no power (none paired yet), and not once a smart trainer and a power meter are paired.
TEST_F(RaceRideTest, TheSpeedDeviceNoticeFollowsThePairedDevices) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  auto& loop = engine::MainLoop::Get();
  // The rider opens the race's page after signing in, and again once the devices are paired.
  std::vector<bool> shown;
  RideScriptOptions opt = rider.Script("signin; connect", kAlone);
  opt.afterAction = [&](size_t) {
    auto* net = NetworkController::manager;
    LocalEventFixture::startAt = net->GetServerTime() / 1000 + 3600;
    int read = 0;
    net->GetEventInfo(LocalEventFixture::kRaceId, [&] { read = 1; }, [&] { read = -1; });
    EXPECT_TRUE(loop.RunUntil([&] { return read != 0; }, 10));
    EventManager::Instance()->AdoptRaceData(LocalEventFixture::kRaceId);
    const EventInfo& race = *EventManager::Instance()->selectedInfo;
    EXPECT_FALSE(race.allowSpeedDevice);
    UIManager::instance->ShowPage(UIPageType::MatchDetailUI);
    MatchDetailUI* page = MatchDetailUI::Instance;
    if (!page || !loop.RunUntil([&] { return page->detailObj->activeSelf(); }, 10)) return false;
    page->SetEventInfo(race);
    EXPECT_EQ(page->allowSpeedText->text, "Speed-only devices cannot take part in this race");
    shown.push_back(page->allowSpeedBg->activeSelf());
    UIManager::instance->ShowPage(UIPageType::HomePage, true);
    loop.RunFrames(2);
    return true;
  };
  ASSERT_NO_FATAL_FAILURE(rider.Ride(opt));
  EXPECT_EQ(shown, (std::vector<bool>{true, false}));
  engine::MainLoop::Reset();
}

// A race entered a minute after its start joins it where it stands: the race's two other riders,
// on the road since the start, ride ahead of the rider as bikes in the scene and rows of the
// nearby list; the remaining distance counts down from the race's distance and no countdown
// runs. At the finish the ranking and the podium come from the same results (the two tied at 1
// share the top step, the rider 3rd), with one W/kg on the ranking, the own card and the result
// page, and the result is titled with the race's name and gives the race's distance although
// the rider rode on past the line.
TEST_F(RaceRideTest, ALateEntryJoinsTheRaceWhereItStands) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  RideScriptOptions opt = rider.Script("signin; connect; race -60; ride 7; finish", kAlone);
  struct Seen {
    int seconds = 0, countdownShown = 0, preRaceShown = 0;
    float fieldAhead = -1;  // m the race's riders were ahead of the rider at 10 s
    std::set<uint32_t> listed;  // riders on the race display's rows at 10 s
    std::string title, remaining, unit;
    float ridden = 0;
    std::string cardWkg, rankWkg;
    std::vector<std::pair<std::string, float>> podium;  // name, x of the figure
    int podiumShown = 0;                      // seconds the podium's picture stood on the screen
    std::set<std::string> overPodium;         // ride parts seen over it meanwhile
  } seen;
  auto ui = [] { return GameUIControl::instance; };
  opt.eachSecond = [&](int second) {
    auto* bm = BikeManager::manager;
    RideComposition* ride = RideComposition::current;
    if (!bm || !bm->primaryBike || !ride) return;
    ++seen.seconds;
    GameController::manager->isGaoguang = true;  // the full display: the podium after the finish
    if (CountDownAnim* count = ride->countDown;
        count && count->timeText->gameObject()->activeInHierarchy() && !count->timeText->text.empty())
      ++seen.countdownShown;
    if (EventPreUI::instance && EventPreUI::instance->window->activeInHierarchy()) ++seen.preRaceShown;
    if (second == 10) {
      MBike* me = bm->primaryBike;
      for (uint32_t id : {2001u, 2002u})
        if (MBike* b = bm->GetPlayerById(id); b && b->Tracker() && me->Tracker() && b->Tracker()->route == me->Tracker()->route)
          seen.fieldAhead = b->CurrentDistance() - me->CurrentDistance();
      // The race's display lists the riders by their places: the leading three on the
      // provisional podium rows, the others on the nearby rows.
      if (NearByUI* near = NearByUI::instance) {
        for (auto* row : near->nearbyDetailParent->GetComponentsInChildren<NearByItem>())
          if (row->hasMsg) seen.listed.insert(row->nearbyMsg.id());
        for (auto* row : near->matchRankParent->GetComponentsInChildren<MatchRankItem>())
          if (row->nearbyMsg) seen.listed.insert(static_cast<uint32_t>(row->nearbyMsg->uid));
      }
      if (auto* panel = ui()->gameMapUI->GetComponentInChildren<GameMapUI>(true)) {
        seen.remaining = panel->surplusDisText->text;
        seen.unit = panel->surplusDisCompanyText->text;
        seen.ridden = bm->statsData.AccumulateDistance();
      }
    }
    if (SelfMatchResultView* own = SelfMatchResultView::instance; own && own->dataGo->activeInHierarchy())
      seen.cardWkg = own->wkg->text;
    if (MatchRankResult* panel = MatchRankResult::instance)
      for (int i = 0; i < panel->rankParentTrans->ChildCount(); ++i)
        if (auto* row = panel->rankParentTrans->Child(i)->GetComponent<EventRankItem>();
            row && row->info.id == GameController::manager->userInfo.id && row->info.secs > 0)
          seen.rankWkg = row->wkgText->text;
    if (auto* stage = ride->gameObject()->GetComponentInChildren<PodiumStage>(true);
        stage && stage->gameObject()->activeInHierarchy() && seen.podium.empty()) {
      std::vector<engine::render::WorldRider> figures;
      stage->world().riders(figures);
      for (const auto& f : figures) seen.podium.push_back({f.name, f.position.x - stage->transform().Position().x});
    }
    // While the podium's picture stands, the ride's map, chat and the rank list's openers wait
    // beneath it.
    if (engine::GameObject* view = ride->gameObject()->FindDeep("PodiumView"); view && view->activeInHierarchy()) {
      ++seen.podiumShown;
      if (ui()->gameMapUI->activeInHierarchy()) seen.overPodium.insert("map");
      if (auto* chat = ui()->gameObject()->GetComponentInChildren<ChatUI>()) seen.overPodium.insert(chat->gameObject()->name());
      if (MatchRankResult* panel = MatchRankResult::instance; panel && (panel->openResultDetailBtn->gameObject()->activeInHierarchy() ||
                                                                        panel->openResultBtnMini->gameObject()->activeInHierarchy()))
        seen.overPodium.insert("rank openers");
    }
  };
  std::map<std::string, std::string> page;
  opt.atResultPage = [&] { page = ResultPageTexts(); };
  ASSERT_NO_FATAL_FAILURE(rider.Ride(opt));
  const std::string text = rider.out.str();

  // Under way at once: no countdown, no pre-race panel; the race's riders 500-odd m up the road
  // and on the nearby list with the rider.
  EXPECT_NE(text.find("started 60 s ago"), std::string::npos) << text;
  EXPECT_GT(seen.seconds, 300);
  EXPECT_EQ(seen.countdownShown, 0);
  EXPECT_EQ(seen.preRaceShown, 0);
  EXPECT_GT(seen.fieldAhead, 400);
  EXPECT_LT(seen.fieldAhead, 800);
  EXPECT_EQ(seen.listed, (std::set<uint32_t>{2001, 2002, rider.result.riderId}));
  // The remaining distance: the race's 2 km less what was ridden.
  ASSERT_EQ(seen.unit, "km");
  EXPECT_NEAR(std::stof(seen.remaining), (LocalEventFixture::kRaceDistance - seen.ridden) / 1000, 0.051);

  // The ranking: the two tied at 1, the rider 3rd; the podium has each on a step of their own
  // in the list's order, the rider on the third.
  EXPECT_NE(text.find("race rank 3 of 3"), std::string::npos) << text;
  MatchRankMan* ranks = MatchRankMan::Instance();
  ASSERT_TRUE(ranks && ranks->rows.size() == 3);
  EXPECT_EQ(ranks->rows[0].rank, 1);
  EXPECT_EQ(ranks->rows[1].rank, 1);
  EXPECT_EQ(ranks->rows[2].rank, 3);
  ASSERT_EQ(seen.podium.size(), 3u);
  std::set<int> steps;
  for (const auto& [name, x] : seen.podium) {
    int step = -1;
    for (int place = 0; place < 3; ++place)
      if (std::fabs(x - SceneRaceShow::StepTop({}, place).x) < 0.5f) step = place;
    EXPECT_GE(step, 0) << name << " stands off the steps";
    steps.insert(step);
    if (name == LocalServices::kRiderNickname) {
      EXPECT_EQ(step, 2);
    }
  }
  EXPECT_EQ(steps.size(), 3u) << "two riders on one step";
  EXPECT_GT(seen.podiumShown, 0);
  EXPECT_TRUE(seen.overPodium.empty()) << *seen.overPodium.begin();
  // One W/kg: the posted result's, as the ranking, the own card and the result page show it.
  nlohmann::json posted;
  for (const auto& p : rider.services.Http().RequestsTo("/api/v3/event/rank/" + std::to_string(LocalEventFixture::kRaceId)))
    if (p.method == "POST") posted = nlohmann::json::parse(p.body, nullptr, false);
  ASSERT_TRUE(posted.is_object());
  const std::string wkg = panels::Fixed(posted["WKG"].get<double>(), 1);
  EXPECT_EQ(seen.rankWkg, wkg + " W/kg");
  EXPECT_EQ(seen.cardWkg, wkg);
  EXPECT_EQ(page["WkgText"], wkg);
  // The result page: the race's name and its distance, though the rider rode on past the line.
  EXPECT_GT(rider.result.distance, LocalEventFixture::kRaceDistance + 200);
  EXPECT_EQ(page["GameNameText"], "Local race");
  EXPECT_EQ(page["DistanceText"], "2.0");
  // The ride's history entry is the race's: its name, and the figures at the line as the result
  // page shows them, nothing of what was ridden on after it.
  nlohmann::json summary;
  for (const auto& p : rider.services.Http().RequestsTo("/api/v2/riding/record"))
    if (p.method == "POST") summary = nlohmann::json::parse(p.body, nullptr, false);
  ASSERT_TRUE(summary.is_object());
  EXPECT_EQ(summary.value("name", ""), "Local race");
  EXPECT_EQ(summary.value("eid", 0), LocalEventFixture::kRaceId);
  EXPECT_EQ(ResultText::Format(summary["totalDistance"].get<double>() / 1000, 1), page["DistanceText"]);
  EXPECT_EQ(ResultText::Format(summary["elevation"].get<double>(), 1), page["ClimbText"]);
  EXPECT_EQ(ResultText::Format(summary["cal"].get<double>(), 1), page["KcalText"]);
  EXPECT_EQ(Util::SecondToStringWithFormat(summary["time"].get<float>(), "m:s:c"), page["TotalTimeText"]);
}

// The start gate's display as the rider sees it, in the 3D world and in the flat drawing: at
// 125 s to the start its four digits read 0, 2, 0, 5, and its light blinks once a second.
TEST_F(RaceRideTest, TheStartGatesDisplayCountsDownInBothDrawingsOfTheWorld) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  std::string error;
  DisplayOptions o;
  AppDisplay pictures;
  ASSERT_TRUE(pictures.Start(o, false, &error)) << error;
  RideScriptOptions opt = rider.Script("signin; connect; race; ride 3", kAlone);
  // The race entered two minutes ahead, then put back half a minute: the display is seen with
  // more than 125 s to go.
  opt.afterAction = [](size_t index) {
    EventManager* em = EventManager::Instance();
    if (index == 2 && em && em->selectedInfo) em->selectedInfo->start_at += 30;
    return true;
  };
  using engine::Color32;
  auto ink = [](Color32 c) { return c.r > 150 && c.r > c.g + 40 && c.g > 70 && c.b < 90; };
  auto lit = [](Color32 c) { return c.r > 200 && c.g < 90 && c.b < 80; };
  struct Seen {
    std::vector<std::string> digitPictures;
    int inkAt[4] = {0, 0, 0, 0};
    int light = -1;
    bool isLight = false;
  };
  std::optional<Seen> at125, at124Flat;
  opt.eachSecond = [&](int) {
    auto* bm = BikeManager::manager;
    auto* start = bm ? bm->gameObject()->GetComponentInChildren<OriginPoint>() : nullptr;
    engine::render::Camera* camera = engine::render::Camera::Main();
    if (!start || !start->placed || !start->visible || !camera) return;
    const int64_t left = start->start_at * 1000 - bm->ServerNow();
    // The display reads the nearest second: 02:05 from 125.5 s to 124.5 s before the start.
    const bool first = left >= 124'500 && left < 125'500 && !at125, second = left >= 123'500 && left < 124'500 && !at124Flat;
    if (!first && !second) return;
    // The next second is drawn flat.
    if (first) engine::AppConfig::Set("renderer", "3d");
    engine::MainLoop::Get().RunFrames(1);
    Seen seen;
    std::vector<engine::render::WorldBox> boxes;
    engine::render::WorldView::CollectBoxes(*camera, boxes);
    for (const auto& b : boxes)
      if (b.picture && b.picture->name.rfind("GateDigit_", 0) == 0) seen.digitPictures.push_back(b.picture->name);
    engine::Image shot = engine::ScreenCapture::CaptureScreenshotAsImage();
    const engine::Rect screen{0, 0, static_cast<float>(shot.width()), static_cast<float>(shot.height())};
    std::vector<engine::render::WorldBox> display;
    AddCountDownBoxes(start->position + SceneShift::Offset(), start->lookDirection, start->roadWith, start->digits,
                      start->isLight, display);
    auto count = [&](const engine::render::WorldBox& b, auto is) {
      engine::Vector2 p;
      if (!camera->WorldToScreen(b.centre, screen, &p)) return -1;
      int n = 0;
      for (int y = static_cast<int>(p.y) - 10; y <= static_cast<int>(p.y) + 10; ++y)
        for (int x = static_cast<int>(p.x) - 10; x <= static_cast<int>(p.x) + 10; ++x)
          if (x >= 0 && y >= 0 && x < shot.width() && y < shot.height()) n += is(shot.GetPixel(x, y));
      return n;
    };
    for (int i = 0; i < 4; ++i) seen.inkAt[i] = count(display[1 + i], ink);
    seen.light = count(display[5], lit);
    seen.isLight = start->isLight;
    if (first) {
      EXPECT_EQ(start->digits, (std::array<int, 4>{0, 2, 0, 5}));
      at125 = seen;
      engine::AppConfig::Set("renderer", "2d");
    } else {
      at124Flat = seen;
      engine::AppConfig::Set("renderer", "3d");
    }
  };
  ASSERT_NO_FATAL_FAILURE(rider.Ride(opt));
  ASSERT_TRUE(at125 && at124Flat);
  EXPECT_EQ(at125->digitPictures, (std::vector<std::string>{"GateDigit_0", "GateDigit_2", "GateDigit_0", "GateDigit_5"}));
  for (const Seen* seen : {&*at125, &*at124Flat}) {
    for (int i = 0; i < 4; ++i) EXPECT_GT(seen->inkAt[i], 0) << "digit " << i;
    // The light shows lit exactly when it is on.
    EXPECT_EQ(seen->light > 0, seen->isLight) << seen->light;
  }
  EXPECT_NE(at125->isLight, at124Flat->isLight);  // it blinked
  engine::MainLoop::Reset();
}

// A race ride stands the start gate 10 m ahead of the start, counting down, and hides it after a
// tenth of the race; the finish gate stands at the race distance once a tenth is ridden. The
// in-ride checks read the race's rules: a speed sensor as power source is warned of only in a
// race that excludes speed devices, and the power device is asked about only in a race that
// excludes spinning bikes.
TEST_F(RaceRideTest, ARaceRideShowsBothGatesAndChecksTheMachineAgainstTheRaceRules) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  RideScriptOptions opt = rider.Script("signin; connect; race; ride 3", kAlone);
  bool startGateCounted = false;
  std::array<int, 4> digitsAtMinute{-1, -1, -1, -1};
  opt.eachSecond = [&](int) {
    auto* bm = BikeManager::manager;
    auto* start = bm ? bm->gameObject()->GetComponentInChildren<OriginPoint>() : nullptr;
    if (!start || !start->placed || !start->visible) return;
    int64_t left = start->start_at * 1000 - bm->ServerNow();
    if (left > 60'000 && left < 62'000) {
      startGateCounted = true;
      digitsAtMinute = start->digits;
    }
  };
  ASSERT_NO_FATAL_FAILURE(rider.Ride(opt));
  std::ostringstream& out = rider.out;
  auto& loop = engine::MainLoop::Get();
  BikeManager* bm = BikeManager::manager;
  ASSERT_TRUE(bm && bm->primaryBike && bm->routeNet);
  auto* start = bm->gameObject()->GetComponentInChildren<OriginPoint>();
  auto* finish = bm->gameObject()->GetComponentInChildren<FinalPoint>();
  ASSERT_TRUE(start && finish);
  EventManager* em = EventManager::Instance();
  ASSERT_TRUE(em && em->selectedInfo && em->selectedInfo->matchInfo);
  const EventInfo& race = *em->selectedInfo;
  // The start gate stood 10 m along the first road from the start and counted a minute down.
  EXPECT_TRUE(start->placed);
  EXPECT_TRUE(startGateCounted);
  EXPECT_EQ(digitsAtMinute[0], 0);
  EXPECT_EQ(digitsAtMinute[1], 1);
  auto tracker = bm->routeNet->GetInitTracker(0, race.lines.front());
  ASSERT_TRUE(tracker);
  const float gateAt = race.matchInfo->startDistance + (race.directions.front() ? 10.0f : -10.0f);
  const engine::Vector3 expected = bm->routeNet->GetPointToDistance(*tracker, gateAt, 0, true);
  EXPECT_NEAR(start->position.x, expected.x, 0.01);
  EXPECT_NEAR(start->position.z, expected.z, 0.01);
  // A tenth of the race is behind: the start gate is gone, the finish gate stands.
  ASSERT_GT(bm->statsData.AccumulateDistance(), 0.1f * race.matchInfo->distance) << out.str();
  EXPECT_FALSE(start->visible);
  EXPECT_TRUE(finish->appeared);
  EXPECT_TRUE(finish->visible);
  EXPECT_FLOAT_EQ(finish->allDis, race.matchInfo->distance);
  auto [road, at] = FinishPlace(*bm->routeNet, *RaceCourseOfMode(),
                                [bm](int rd, bool dir) { return bm->primaryBike->GetNextRoute(rd, dir); });
  EXPECT_EQ(finish->finishRoad, road);
  EXPECT_FLOAT_EQ(finish->finishDistance, at);
  // The 3D world stands the finish's arch there, its beam showing the ride's arch space.
  {
    auto cameraObject = engine::GameObject::Create("ProbeCamera");
    auto* camera = cameraObject->AddComponent<engine::render::Camera>();
    std::vector<engine::render::WorldBox> boxes;
    engine::render::WorldView::CollectBoxes(*camera, boxes);
    ASSERT_NE(RideComposition::current, nullptr);
    auto* space = RideComposition::current->gameObject()->FindDeep("Ad_Arch");
    ASSERT_NE(space, nullptr);
    auto archPicture = space->GetComponent<engine::MeshRenderer>()->sharedMaterial->GetTexture("_MainTex");
    ASSERT_NE(archPicture, nullptr) << "the arch space's default picture";
    auto beam = std::find_if(boxes.begin(), boxes.end(), [&](const auto& b) { return b.picture == archPicture; });
    ASSERT_NE(beam, boxes.end());
    engine::Vector3 d = beam->centre - (finish->position + SceneShift::Offset());
    EXPECT_LT(std::hypot(d.x, d.z), 0.5f) << "across the road at the finish";
    // Where the rider started, the ground print and the roll banners show their spaces'
    // pictures; the highlight video's podium shows the podium space's.
    auto mainTex = [&](const char* name) {
      auto* holder = RideComposition::current->gameObject()->FindDeep(name);
      return holder ? holder->GetComponent<engine::MeshRenderer>()->sharedMaterial->GetTexture("_MainTex") : nullptr;
    };
    auto showing = [&](const std::shared_ptr<engine::Texture2D>& p) {
      return std::count_if(boxes.begin(), boxes.end(), [&](const auto& b) { return p && b.picture == p; });
    };
    EXPECT_EQ(showing(mainTex("Ad_Ground")), 1);
    // The two roll banners, and the world's advert board beside the road in the same material.
    EXPECT_EQ(showing(mainTex("Ad_Roll")), 3);
    // The rider wears the race number card: a plate with the number on the rider's back.
    auto* card = bm->primaryBike->gameObject()->GetComponent<NumberCardController>();
    ASSERT_TRUE(card && card->loaded);
    EXPECT_EQ(card->text, em->numberCards[bm->user.id]);
    EXPECT_FALSE(card->text.empty());
    auto* plate = card->card->GetComponent<NumberCardResource>();
    ASSERT_NE(plate, nullptr);
    // Seen from behind the rider (riders far off show no plate).
    cameraObject->transform().SetLocalPosition(bm->primaryBike->transform().Position() - bm->primaryBike->transform().Forward() * 6);
    std::vector<engine::render::WorldBox> near;
    engine::render::WorldView::CollectBoxes(*camera, near);
    auto shown = std::find_if(near.begin(), near.end(), [&](const auto& b) { return b.picture && b.picture == plate->Picture(); });
    ASSERT_NE(shown, near.end());
    EXPECT_LT(engine::Vector3::Distance(shown->centre, bm->primaryBike->transform().Position()), 1.5f);
    ASSERT_TRUE(SceneRaceShow::backdropPicture);
    EXPECT_EQ(SceneRaceShow::backdropPicture(), mainTex("Ad_Podium"));
  }

  // The ride checks against the race's rules.
  GameUIControl* ui = GameUIControl::instance;
  ASSERT_TRUE(ui);
  auto* checks = ui->gameObject()->GetComponent<RideChecks>();
  ASSERT_NE(checks, nullptr);
  BLEBridge* hub = BLEBridge::manager;
  ASSERT_NE(hub, nullptr);
  auto* gc = GameController::manager;
  auto* dialog = gc->infoConfirmAlert;
  // The simulated speed and cadence sensor joins the meter and the trainer.
  hub->StartScan(ToInt(BLEType::Speed));
  loop.RunFor(1.5);
  for (auto& info : hub->ListSearchable(ToInt(BLEType::Speed)))
    if (info.uuid == "5A:00:00:00:00:05") hub->Connect(BLEType::Speed, info);
  hub->StopScan();
  ASSERT_TRUE(loop.RunUntil(
      [&] {
        auto d = hub->GetDeviceInfoByType(BLEType::Speed);
        return d && d->connectStatus == 1;
      },
      10));
  const std::string speedWarning = I18N::GetText(
      "Sorry, the results of using speedometer equipment to complete the competition will not be recorded in this "
      "competition. Please replace the equipment in time, otherwise you will not be able to obtain effective results.");
  struct Case {
    bool speedAllowed;
    BLEType source;
    bool warned;
  } cases[] = {
      {true, BLEType::Power, false},
      {true, BLEType::Speed, false},
      {false, BLEType::Power, false},
      {false, BLEType::Speed, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.speedAllowed ? "speed allowed, " : "speed excluded, ") +
                 (c.source == BLEType::Speed ? "speed sensor" : "power meter"));
    if (dialog->IsShown()) dialog->CloseButtonOnClick();
    gc->connectedSpeedDev = false;
    ui->isSpeedTip = true;
    em->selectedInfo->allowSpeedDevice = c.speedAllowed;
    ASSERT_TRUE(hub->SetDefaultPowerDevice(ToInt(c.source)));
    loop.RunFor(0.5);
    EXPECT_EQ(gc->connectedSpeedDev, c.warned);
    EXPECT_EQ(dialog->IsShown() && dialog->contentText->text == speedWarning, c.warned);
  }
  if (dialog->IsShown()) dialog->CloseButtonOnClick();
  em->selectedInfo->allowSpeedDevice = true;
  ASSERT_TRUE(hub->SetDefaultPowerDevice(ToInt(BLEType::Power)));
  // The race control's device check after the start asks the server only when the race
  // excludes spinning bikes.
  ASSERT_TRUE(ActivityCtrlMan::Instance()->matchStart);
  for (bool spinningAllowed : {true, false}) {
    SCOPED_TRACE(spinningAllowed);
    em->selectedInfo->allowSpinningDevice = spinningAllowed;
    const int before = checks->eligibilityRequests;
    ASSERT_TRUE(ActivityCtrlMan::hooks.checkBlankDevice);
    ActivityCtrlMan::hooks.checkBlankDevice();
    loop.RunFor(5.0);
    EXPECT_EQ(checks->eligibilityRequests > before, !spinningAllowed);
  }
  engine::MainLoop::Reset();
}

// The event entry of each kind posts the launcher's fields: the selected event's first road and
// direction, its room and id; a race reads the number cards first; a watcher posts observer 1;
// a second launch while one is in flight posts nothing and tells the caller.
TEST_F(RaceRideTest, EventEntriesPostTheLauncherFields) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.SignIn());
  LocalServices& services = rider.services;
  // Entries are answered without a real-time node: the app stays on the home page.
  services.Http().Route("POST", "/api/v3/room/entry", [](const testing::LocalHttpServer::Request&) {
    return testing::LocalHttpServer::Reply::Json(R"({"code":200,"data":{"room":{"rid":31}}})");
  });
  auto& loop = engine::MainLoop::Get();
  EventManager* em = EventManager::Instance();
  auto* launcher = JoinEventManager::Instance();
  ASSERT_TRUE(em && launcher);
  struct Case {
    const char* type;
    bool observer;
    int mode;
    size_t cardRequests;
  } cases[] = {
      {"match", true, static_cast<int>(MatchType::Match), 1},
      {"regiment", false, static_cast<int>(MatchType::TeamWorkout), 0},
      {"music_regiment", false, static_cast<int>(MatchType::MusicTeam), 0},
  };
  const int eid = LocalEventFixture::kRaceId;
  const std::string cardsPath = "/api/v2/match/series/enrolls/cards/" + std::to_string(eid);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    nlohmann::json detail = {
        {"eid", eid},
        {"rid", 31},
        {"name", "Evening"},
        {"type", c.type},
        {"start_at", 1'900'000'000},
        {"time", 3600},
        {"map_id", 601},
        {"enrolled", true},
        {"enroll_num", 3},
        {"userLimit", 100},
        {"user_limit", 100},
        {"narraters", nlohmann::json::array()},
        {"match",
         {{"distance", 2000}, {"elevation", 12}, {"least_time", 3600}, {"start_distance", 0}}},
        {"lines", {{{"id", 4}, {"dir", false}}, {{"id", 2}, {"dir", true}}}},
        {"regiment", {{"coach", 77}, {"wid", 5}, {"mwid", 9}}}};
    ASSERT_EQ(em->ParseOneEvent(detail), "");
    em->selectedInfo = *em->GetEventInfoById(eid);
    const size_t before = services.Http().RequestsTo("/api/v3/room/entry").size();
    const size_t cardsBefore = services.Http().RequestsTo(cardsPath).size();
    int failed = 0, second = 0;
    launcher->EnterEvent(
        *em->selectedInfo, {}, [&] { ++failed; }, c.observer);
    if (c.cardRequests == 0) {
      // Posted at once and in flight: a second launch posts nothing and hears it.
      launcher->EnterEvent(
          *em->selectedInfo, {}, [&] { ++second; }, false);
      EXPECT_EQ(second, 1);
    }
    ASSERT_TRUE(loop.RunUntil(
        [&] { return services.Http().RequestsTo("/api/v3/room/entry").size() > before; }, 10));
    // The entry names no real-time node: the caller hears the failure.
    ASSERT_TRUE(loop.RunUntil([&] { return failed == 1; }, 10));
    auto entries = services.Http().RequestsTo("/api/v3/room/entry");
    ASSERT_EQ(entries.size(), before + 1);
    auto body = nlohmann::json::parse(entries.back().body, nullptr, false);
    EXPECT_EQ(body["type"], c.mode);
    EXPECT_EQ(body["map"], 601);
    EXPECT_EQ(body["lid"], 4);
    EXPECT_EQ(body["direction"], false);
    EXPECT_EQ(body["rid"], 31);
    EXPECT_EQ(body["cid"], eid);
    EXPECT_EQ(body["sid"], 0);
    EXPECT_EQ(body["recover"], 0);
    EXPECT_EQ(body["observer"], c.observer ? 1 : 0);
    EXPECT_EQ(services.Http().RequestsTo(cardsPath).size() - cardsBefore, c.cardRequests);
  }
  engine::MainLoop::Reset();
}

// The event page as the home page's entry opens it: the race list read from the server beside
// the race's detail, the join button waiting for the start; a list the server refuses leaves a
// notice with another try, which then loads. The rider quits, enrols again, is refused when the
// race is full, and enters twenty minutes before the start.
TEST_F(RaceRideTest, EventPageFromTheHomeEntry) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.SignIn());
  LocalServices& services = rider.services;
  auto& loop = engine::MainLoop::Get();
  auto* net = NetworkController::manager;
  ASSERT_TRUE(net && UIManager::instance);
  LocalEventFixture::startAt = net->GetServerTime() / 1000 + 7200;
  LocalEventFixture::listFails = true;
  int read = 0;
  net->GetEventInfo(
      LocalEventFixture::kRaceId, [&] { read = 1; }, [&] { read = -1; });
  ASSERT_TRUE(loop.RunUntil([&] { return read != 0; }, 10));
  ASSERT_EQ(read, 1);
  EventManager::Instance()->AdoptRaceData(LocalEventFixture::kRaceId);
  UIManager::instance->ShowPage(UIPageType::MatchDetailUI);
  MatchDetailUI* page = MatchDetailUI::Instance;
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(loop.RunUntil([&] { return page->noEventObj->activeSelf(); }, 10));
  EXPECT_TRUE(page->retryBtn->gameObject()->activeSelf());
  EXPECT_FALSE(page->detailObj->activeSelf());
  LocalEventFixture::listFails = false;
  ASSERT_TRUE(page->retryBtn->Click());
  ASSERT_TRUE(loop.RunUntil([&] { return page->detailObj->activeSelf(); }, 10));
  loop.RunFrames(2);
  EXPECT_FALSE(page->noEventObj->activeSelf());
  ASSERT_EQ(page->Rows().size(), 1u);
  EXPECT_EQ(page->Rows()[0]->eventInfo.eid, LocalEventFixture::kRaceId);
  EXPECT_TRUE(page->Rows()[0]->selected);
  EXPECT_EQ(page->nameText->text, "Local race");
  EXPECT_EQ(page->joinText->text, Tr("WaitMatchBegin"));  // enrolled, two hours to go
  EXPECT_EQ(services.Http().RequestsTo("/api/v2/match/homepage/getMatchList").size(), 2u);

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

  // Quitting from the dialog, then enrolling again with one press; a full race refuses.
  auto* alert = GameController::manager->infoConfirmAlert;
  ASSERT_NE(alert, nullptr);
  ASSERT_TRUE(page->joinBtn->Click());
  ASSERT_TRUE(loop.RunUntil([&] { return alert->IsShown(); }, 5));
  alert->cancelBtn->Press();  // the button that quits
  ASSERT_TRUE(loop.RunUntil([&] { return !LocalEventFixture::enrolled; }, 10));
  ASSERT_TRUE(loop.RunUntil([&] { return page->joinText->text == Tr("ApplyTo"); }, 10));
  EXPECT_EQ(EventManager::Instance()->selectedInfo->enroll_num, 2);
  loop.RunFor(6.5);  // the press block ends
  ASSERT_TRUE(page->joinBtn->Click());
  ASSERT_TRUE(loop.RunUntil([&] { return page->joinText->text == Tr("WaitMatchBegin"); }, 10));
  EXPECT_TRUE(LocalEventFixture::enrolled);
  EXPECT_EQ(EventManager::Instance()->selectedInfo->enroll_num, 3);
  auto enrolls = services.Http().RequestsTo("/api/v2/match/event/enroll");
  ASSERT_EQ(enrolls.size(), 2u);
  EXPECT_EQ(nlohmann::json::parse(enrolls[0].body),
            (nlohmann::json{{"eid", LocalEventFixture::kRaceId}, {"action", "quit"}}));
  EXPECT_EQ(nlohmann::json::parse(enrolls[1].body),
            (nlohmann::json{{"eid", LocalEventFixture::kRaceId}, {"action", "join"}}));
  // Quit again; a join the server refuses as full says so and changes nothing.
  loop.RunFor(6.5);
  ASSERT_TRUE(page->joinBtn->Click());
  ASSERT_TRUE(loop.RunUntil([&] { return alert->IsShown(); }, 5));
  alert->cancelBtn->Press();
  ASSERT_TRUE(loop.RunUntil([&] { return page->joinText->text == Tr("ApplyTo"); }, 10));
  LocalEventFixture::full = true;
  loop.RunFor(6.5);
  ASSERT_TRUE(page->joinBtn->Click());
  ASSERT_TRUE(loop.RunUntil([&] { return alert->IsShown(); }, 10));
  EXPECT_FALSE(LocalEventFixture::enrolled);
  EXPECT_FALSE(EventManager::Instance()->selectedInfo->enrolled);
  ASSERT_TRUE(alert->confirmBtn->Click());  // the rider closes the message
  LocalEventFixture::full = false;
  // Twenty minutes before the start the rider enters from the page: the devices are connected,
  // the room entry is posted and the race ride is built.
  LocalEventFixture::startAt = net->GetServerTime() / 1000 + 1200;
  page->requestMatchInfo(*EventManager::Instance()->selectedInfo);
  ASSERT_TRUE(loop.RunUntil([&] { return page->joinText->text == Tr("EnterTheEvent"); }, 10));
  loop.RunFor(6.5);
  const size_t entriesBefore = services.Http().RequestsTo("/api/v3/room/entry").size();
  ASSERT_TRUE(page->joinBtn->Click());
  ASSERT_TRUE(loop.RunUntil(
      [] {
        return RideComposition::current && RideComposition::current->driver &&
               RideComposition::current->driver->finishInit;
      },
      30));
  auto entries = services.Http().RequestsTo("/api/v3/room/entry");
  ASSERT_EQ(entries.size(), entriesBefore + 1);
  auto entry = nlohmann::json::parse(entries.back().body, nullptr, false);
  EXPECT_EQ(entry["type"], static_cast<int>(MatchType::Match));
  EXPECT_EQ(entry["cid"], LocalEventFixture::kRaceId);
  EXPECT_EQ(entry["observer"], 0);
  LocalEventFixture::enrolled = true;
  LocalEventFixture::enrollNum = 3;
  engine::MainLoop::Reset();
}

// The app ended during a race; at the next start the home page offers the race again and YES
// enters it with the saved record: the room entry asks for recovery and the race control
// neither restarts the record nor clears the statistics.
TEST_F(RaceRideTest, AnUnfinishedRaceResumesWithoutPlacement) {
  std::string error;
  std::ostringstream out;
  std::string recordPath;
  float ridden = 0;
  {
    LocalServices services;
    ASSERT_TRUE(services.Start(&error)) << error;
    RideScriptOptions opt;
    ASSERT_TRUE(RideScript::Parse("signin; connect; race; ride 2.5", &opt.actions, &error))
        << error;
    opt.printSeconds = false;
    opt.peers = false;
    opt.bots = false;
    RideResult r = RideScript::Run(services, opt, out);
    ASSERT_TRUE(r.ok) << r.failedStep << ": " << r.error << "\n" << out.str();
    // A race records from its start: the file is the ride's own, not the script's first look.
    ASSERT_TRUE(RideComposition::current);
    recordPath = RideComposition::current->record.man.FullName();
    ASSERT_FALSE(r.distances.empty()) << "the race was not ridden a second\n" << out.str();
    ridden = r.distances.back();
    engine::MainLoop::Reset();  // the app ends with the race under way
  }
  ASSERT_GT(ridden, 100.0f) << out.str();  // released at the start and ridden on
  ASSERT_TRUE(std::filesystem::exists(recordPath)) << "[" << recordPath << "]\n" << out.str();
  LocalServices services;
  ASSERT_TRUE(services.Start(&error)) << error;
  RideScriptOptions opt;
  ASSERT_TRUE(RideScript::Parse("signin; connect", &opt.actions, &error));
  opt.printSeconds = false;
  RideResult r = RideScript::Run(services, opt, out);
  ASSERT_TRUE(r.ok) << r.failedStep << ": " << r.error << "\n" << out.str();
  auto& loop = engine::MainLoop::Get();
  auto* alert = GameController::manager ? GameController::manager->infoConfirmAlert : nullptr;
  ASSERT_NE(alert, nullptr);
  ASSERT_TRUE(loop.RunUntil([&] { return alert->IsShown(); }, 10))
      << "no resume question on the home page";
  alert->confirmBtn->Press();
  ASSERT_TRUE(loop.RunUntil(
      [] {
        return RideComposition::current && RideComposition::current->driver &&
               RideComposition::current->driver->finishInit;
      },
      30));
  // The detail was read again and the race entered once, asking for recovery.
  const std::string race = std::to_string(LocalEventFixture::kRaceId);
  EXPECT_EQ(services.Http().RequestsTo("/api/v2/match/event/" + race).size(), 1u);
  auto entries = services.Http().RequestsTo("/api/v3/room/entry");
  ASSERT_EQ(entries.size(), 1u);
  auto entry = nlohmann::json::parse(entries[0].body, nullptr, false);
  EXPECT_EQ(entry["type"], static_cast<int>(MatchType::Match));
  EXPECT_EQ(entry["recover"], 1);
  EXPECT_EQ(entry["cid"], LocalEventFixture::kRaceId);
  EXPECT_EQ(RideComposition::current->record.man.FullName(), recordPath);
  EXPECT_EQ(RideComposition::current->record.restored.outcome, RestoredRide::Outcome::Restored);
  // The own bike goes on from the distance it had covered before the app ended.
  BikeManager* bm = RideComposition::current->driver;
  ASSERT_TRUE(bm->primaryBike);
  EXPECT_NEAR(bm->primaryBike->AccumulateDistance(), ridden, 40);
  // A few seconds on: the race runs (past its start) and the record is the saved one, not a
  // new record started at the start step.
  loop.RunFor(3.0);
  auto* ctl = ActivityCtrlMan::Instance();
  ASSERT_NE(ctl, nullptr);
  ASSERT_TRUE(ctl->Record());
  EXPECT_TRUE(ctl->Record()->reConnect);
  EXPECT_TRUE(ctl->matchStart);
  EXPECT_EQ(RideComposition::current->record.man.FullName(), recordPath);
  // The trainer's power reaches the bike as the devices send it; the bike goes on past the saved
  // distance once it comes.
  EXPECT_TRUE(loop.RunUntil([&] { return bm->primaryBike->AccumulateDistance() > ridden; }, 20))
      << bm->primaryBike->AccumulateDistance() << " m against " << ridden << " m saved";
  EXPECT_FALSE(ctl->CheckMatchComplete());

  // Ridden on to the finish: it fires at the race distance, not a whole race after the resume,
  // and the reported time is the moment the line was crossed.
  const float total = ctl->Record()->distance + ctl->Record()->overDistance;
  const std::string path = "/api/v3/event/rank/" + race;
  auto posted = [&] {
    for (const auto& p : services.Http().RequestsTo(path))
      if (p.method == "POST") return true;
    return false;
  };
  int64_t before = 0, crossed = 0;
  float secondsToGo = (total - bm->primaryBike->AccumulateDistance()) / 2.0f + 60;  // at 2 m/s or more
  for (int s = 0; s < static_cast<int>(secondsToGo) && !posted(); ++s) {
    const int64_t now = bm->bikeServerTimeStamp;
    loop.RunFor(1.0);
    if (crossed == 0 && bm->primaryBike->AccumulateDistance() >= total) {
      before = now;
      crossed = bm->bikeServerTimeStamp;
    }
  }
  ASSERT_TRUE(loop.RunUntil(posted, 10)) << "no result after the resume";
  ASSERT_GT(crossed, 0);
  nlohmann::json body;
  for (const auto& p : services.Http().RequestsTo(path))
    if (p.method == "POST") body = nlohmann::json::parse(p.body, nullptr, false);
  ASSERT_TRUE(body.is_object() && body.contains("debuginfo")) << body.dump();
  const nlohmann::json& dbg = body["debuginfo"];
  EXPECT_GE(dbg["accumulateDistance"].get<double>(), total);
  EXPECT_LT(dbg["accumulateDistance"].get<double>(), total + 30);
  EXPECT_GE(dbg["realFinishTime"].get<int64_t>(), before);
  EXPECT_LE(dbg["realFinishTime"].get<int64_t>(), crossed);
  EXPECT_EQ(dbg["time"].get<int64_t>(),
            dbg["realFinishTime"].get<int64_t>() - ctl->Record()->start_at * 1000);
  engine::MainLoop::Reset();
}

// A request to the local services with `token`, answered within 10 s; its reply's JSON.
nlohmann::json AskAs(LocalServices& services, const std::string& token, const std::string& method, const std::string& path,
                     const nlohmann::json& body = nullptr) {
  engine::WebRequest::Request req;
  req.url = services.ApiBaseUrl() + path;
  req.method = method;
  if (!body.is_null()) req.body = body.dump();
  req.headers = {{"Authorization", token}};
  std::optional<engine::WebRequest::Response> got;
  engine::WebRequest::Send(req, [&](const engine::WebRequest::Response& r) { got = r; });
  EXPECT_TRUE(engine::MainLoop::Get().RunUntil([&] { return got.has_value(); }, 10)) << path;
  return got ? nlohmann::json::parse(got->body, nullptr, false) : nlohmann::json();
}

// The local race's enrolment is each account's, its results are the race's: a second account on
// the machine is not enrolled because the local rider is and has no soon-start row for it; it
// joins and the local rider quits, each on its own, and after a restart each finds its own
// enrolment; the results both posted rank together, each account with its own row.
TEST_F(RaceRideTest, EachAccountEnrolsOnItsOwnAndTheResultsAreTheRaces) {
  using F = LocalEventFixture;
  const std::string second = "second@quorin.test", password = StringExtension::ConvertToMD5("second-ride-2");
  const std::string race = std::to_string(F::kRaceId), detail = "/api/v2/match/event/" + race;
  // The account's view of the race: its enrolment, the enrolled count, its soon-start rows, and
  // the ranks by rider with its own row's rank.
  auto view = [&](LocalServices& services, const std::string& token) {
    const nlohmann::json d = AskAs(services, token, "GET", detail)["data"];
    const nlohmann::json notices = AskAs(services, token, "GET", "/api/v2/match/homepage/getNoticeMsg?type=0");
    const nlohmann::json ranks = AskAs(services, token, "GET", "/api/v3/event/rank/" + race)["data"];
    std::string out = std::string(d.value("enrolled", false) ? "enrolled" : "not enrolled") + " of " +
                      std::to_string(d.value("enroll_num", 0)) + ", soon " +
                      std::to_string(notices["data"].value("order_activity", nlohmann::json::array()).size()) + ", ranks";
    for (const auto& row : ranks.value("ranks", nlohmann::json::array())) out += " " + std::to_string(row.value("id", 0));
    if (ranks.contains("currUser")) out += ", own " + std::to_string(ranks["currUser"].value("rank", 0));
    return out;
  };
  auto signIn = [&](LocalServices& services) {
    AskAs(services, "", "POST", "/api/account/v1/login", {{"account", second}, {"password", password}});
    return services.Accounts().TokenOf(second);
  };
  uint32_t local = 0, other = 0;
  {
    SignedInRider rider;
    rider.services.KeepDatabase(true);
    ASSERT_NO_FATAL_FAILURE(rider.SignIn("signin", kAlone));
    LocalServices& services = rider.services;
    F::startAt = services.Realtime().ServerTime() / 1000 + 600;  // the field rides after the results
    const std::string mine = GameController::manager->serverToken;
    local = services.RiderId();
    other = services.Accounts().AddAccount(second, password, "Second Rider");
    const std::string theirs = signIn(services);
    ASSERT_FALSE(theirs.empty());
    EXPECT_EQ(view(services, mine), "enrolled of 3, soon 1, ranks");
    EXPECT_EQ(view(services, theirs), "not enrolled of 3, soon 0, ranks");
    const nlohmann::json join = {{"eid", F::kRaceId}, {"action", "join"}}, quit = {{"eid", F::kRaceId}, {"action", "quit"}};
    EXPECT_EQ(AskAs(services, theirs, "POST", "/api/v2/match/event/enroll", join).value("code", 0), 200);
    EXPECT_EQ(AskAs(services, theirs, "POST", "/api/v2/match/event/enroll", join).value("code", 0), 200);  // once
    EXPECT_EQ(AskAs(services, mine, "POST", "/api/v2/match/event/enroll", quit).value("code", 0), 200);
    EXPECT_EQ(view(services, theirs), "enrolled of 3, soon 1, ranks");
    EXPECT_EQ(view(services, mine), "not enrolled of 3, soon 0, ranks");
    // The second account beats the local rider's time.
    const std::string rank = "/api/v3/event/rank/" + race;
    AskAs(services, mine, "POST", rank, {{"ridingTime", 300.0}, {"username", "Local Rider"}});
    AskAs(services, theirs, "POST", rank, {{"ridingTime", 280.0}, {"username", "Second Rider"}});
    AskAs(services, mine, "POST", rank, {{"ridingTime", 320.0}, {"username", "Local Rider"}});  // not its best
    const std::string ranks = " " + std::to_string(other) + " " + std::to_string(local);
    EXPECT_EQ(view(services, theirs), "enrolled of 3, soon 1, ranks" + ranks + ", own 1");
    EXPECT_EQ(view(services, mine), "not enrolled of 3, soon 0, ranks" + ranks + ", own 2");
    EXPECT_TRUE(services.Unrouted().empty()) << services.Unrouted().front();
    engine::MainLoop::Reset();
  }
  F::enrolled = true;  // the fixture's first state: the kept enrolment must stand over it
  {
    SignedInRider rider;
    rider.services.KeepDatabase(true);
    ASSERT_NO_FATAL_FAILURE(rider.SignIn("signin", kAlone));
    LocalServices& services = rider.services;
    const std::string ranks = " " + std::to_string(other) + " " + std::to_string(local);
    EXPECT_EQ(view(services, GameController::manager->serverToken), "not enrolled of 3, soon 0, ranks" + ranks + ", own 2");
    EXPECT_EQ(view(services, signIn(services)), "enrolled of 3, soon 1, ranks" + ranks + ", own 1");
    engine::MainLoop::Reset();
  }
  F::enrolled = true;
  F::enrollNum = 3;
  F::startAt = 0;
}

}  // namespace
}  // namespace quorin::app
