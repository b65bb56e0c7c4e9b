// Music races end to end on the local services, as the scripted ride enters them: the race's
// other riders seated by the local services on their own connections, the rider on the
// simulated spinning bike enters the race from the quick-play page, the race class is
// downloaded, the real-time server pairs the riders, all confirm without a touch, the race
// starts for all at the same second, each sees the others' scores, and the finish page shows
// the result.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <sstream>
#include <thread>

#include "app/AppRide.h"
#include "engine/text/Texts.h"
#include "local/LocalMusic.h"
#include "local/LocalMusicRace.h"
#include "local/LocalOpenRooms.h"
#include "local/LocalServices.h"
#include "local/LocalHistory.h"
#include "net/api/ProfileApi.h"
#include "results/history/ActivityRecordManager.h"
#include "app/RideScript.h"
#include "app/SignedInRider.h"
#include "engine/Log.h"
#include "engine/plugins/avplayer/SimNativeAVPlayer.h"
#include "workouts/musicrace/MusicMatchLinks.h"
#include "services/QuickJumpManager.h"
#include "shell/UIManager.h"
#include "shell/HubMessages.h"
#include "devices/bridge/BLEBridge.h"
#include "foundation/InfoConfirmAlert.h"
#include "net/api/ContentApi.h"
#include "net/api/EventApi.h"
#include "ride/bike/MBike.h"
#include "ride/bike/RideContext.h"
#include "ride/driver/BikeManager.h"
#include "ride/hud/GameUIControl.h"
#include "ride/hud/panels/NearByUI.h"
#include "foundation/UtilColor.h"
#include "workouts/musicrace/MusicMatchNearByItem.h"
#include "shell/GameController.h"
#include "shell/SceneFlow.h"
#include "testing/TempDataDir.h"
#include "workouts/launch/JoinEventManager.h"
#include "workouts/musicrace/MusicMatchManager.h"
#include "workouts/musicrace/MusicMatchResultUI.h"
#include "workouts/musicrace/MusicMatchWindow.h"

namespace quorin::app {
namespace {

class MusicRaceTest : public testing::DataDirTest {
 protected:
  void SetUp() override {
    testing::DataDirTest::SetUp();
    // The app starts afresh: no race class (with its media addresses on an earlier test's
    // servers) is kept from before.
    EventApi::raceData = {};
    // The scripted ride runs at 19:33 UTC; the opening hours are of the local day.
    setenv("TZ", "UTC", 1);
    tzset();
    engine::Log::SetEcho(getenv("MUSIC_ECHO") != nullptr);
  }
  void TearDown() override {
    ContentApi::contentData.quickPlayPage = {};
    testing::DataDirTest::TearDown();
  }
};

MusicMatchWindow* Window() {
  if (!RideComposition::current || !RideComposition::current->display) return nullptr;
  auto* root = RideComposition::current->display->uiLayerParent;
  engine::GameObject* go = root ? root->FindDeep("MusicMatchWindow") : nullptr;
  return go ? go->GetComponent<MusicMatchWindow>() : nullptr;
}

TEST_F(MusicRaceTest, TwoRidersArePairedConfirmedStartedTogetherAndGetOppositeVerdicts) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  LocalServices& services = rider.services;
  std::string error;
  LocalMusicRace& race = services.MusicRace();
  const uint32_t kRivalId = LocalMusicRace::SeatsOf(1).at(0).uid;

  // The music race makes the simulated trainer a spinning bike by itself.
  RideScriptOptions opt;
  opt.rider = {{0, 180, 80, 120}};  // 80 rpm: the first step's target
  ASSERT_TRUE(RideScript::Parse("signin; connect; musicrace 1; start; ride 1.3; finish", &opt.actions, &error))
      << error;
  opt.printSeconds = false;
  opt.peers = false;
  opt.bots = false;
  std::vector<std::string> firstCountdown;
  int64_t appStart = 0;
  float seenRivalScore = 0;
  bool rivalBlue = true, appBlue = false;
  opt.eachSecond = [&](int) {
    if (auto* m = MusicMatchManager::Instance()) {
      appStart = m->musicMatchInfo.startTime;
      rivalBlue = m->IsBlueTeam(kRivalId);
      appBlue = m->IsBlueTeam(services.RiderId());
    }
    if (auto* w = Window(); w && firstCountdown.empty()) firstCountdown = w->countdownShown;
    if (auto* bm = BikeManager::manager)
      if (MBike* b = bm->GetPlayerById(kRivalId)) seenRivalScore = b->elevationOrScore;
  };
  std::string verdict, blueTotal, redTotal;
  bool resultFound = false;
  std::vector<std::string> rowNames, rowScores, rowRanks;
  opt.atResultPage = [&] {
    auto* ui = GameUIControl::instance;
    engine::GameObject* go = ui && ui->gameResultUI ? ui->gameResultUI->gameObject()->FindDeep("MusicMatchResultUI") : nullptr;
    auto* panel = go ? go->GetComponent<MusicMatchResultUI>() : nullptr;
    resultFound = panel != nullptr;
    if (!panel) return;
    engine::MainLoop::Get().RunFor(2);  // the result reply
    verdict = panel->resultImage->gameObject()->activeSelf() ? panel->resultImage->sprite : "";
    blueTotal = panel->blueTeamTotalScore->text;
    redTotal = panel->redTeamTotalScore->text;
    for (auto* row : panel->musicMatchResultItem)
      if (row->gameObject()->activeSelf()) {
        rowNames.push_back(row->userNameText->text);
        rowScores.push_back(row->scoreText->text);
        rowRanks.push_back(row->rankText->text);
      }
  };
  std::ostringstream out;
  engine::Log::StartCapture();
  RideResult r = RideScript::Run(services, opt, out);
  engine::Log::StopCapture();
  ASSERT_TRUE(r.ok) << r.failedStep << ": " << r.error << "\n" << out.str();
  ASSERT_TRUE(resultFound) << out.str();
  ASSERT_EQ(race.Rivals().size(), 1u);
  // The rival's packets are waited for like the app's own: none is taken for lost, so no frame
  // stood waiting out the patience for it.
  EXPECT_FALSE(engine::Log::CapturedContains("real-time traffic did not settle"));
  const LocalMusicRaceRival& rival = *race.Rivals()[0];
  EXPECT_NE(out.str().find("connected spinning bike"), std::string::npos) << out.str();

  // Paired once, each confirmed 3 s after the pairing by itself (the rival at once).
  EXPECT_EQ(race.PairingsSent(), 1u);
  EXPECT_EQ(race.StartsSent(), 1u);
  auto delays = race.ConfirmDelays();
  ASSERT_EQ(delays.count(services.RiderId()), 1u);
  EXPECT_NEAR(static_cast<double>(delays[services.RiderId()]), 3000, 100);
  // Both got the same start; a single race: one blue, one red.
  EXPECT_TRUE(rival.Paired());
  EXPECT_EQ(rival.BeginAt(), appStart);
  EXPECT_NE(appBlue, rivalBlue);
  ASSERT_FALSE(firstCountdown.empty());
  // Each saw the other's score: the app the rival's bike, the server the app's states.
  EXPECT_GT(seenRivalScore, 0.0f);
  auto [appScore, appStreak] = race.ScoreOf(services.RiderId());
  EXPECT_GT(appScore, 0);
  EXPECT_GT(appStreak, 0);

  // The result: the same totals for both, opposite verdicts.
  nlohmann::json result = race.ResultOf(rival.Meid());
  ASSERT_TRUE(result.is_object()) << "race " << rival.Meid();
  const int code = result["result"].get<int>();
  ASSERT_NE(code, 2) << result.dump();  // the app's score is far above 3 a second
  const char* appVerdict = MusicMatchVerdictSprite(MusicMatchVerdictFor(appBlue, code));
  const char* rivalVerdict = MusicMatchVerdictSprite(MusicMatchVerdictFor(rivalBlue, code));
  EXPECT_NE(std::string(appVerdict), rivalVerdict);
  EXPECT_EQ(verdict, appVerdict);
  const auto [rivalScore, rivalStreak] = race.ScoreOf(kRivalId);
  EXPECT_GT(rivalStreak, 0);
  const int blueScore = appBlue ? appScore : rivalScore, redScore = appBlue ? rivalScore : appScore;
  EXPECT_EQ(rivalScore, 150);
  EXPECT_EQ(blueTotal, Tr("Blue Team total score: {0}", blueScore));
  EXPECT_EQ(redTotal, Tr("Red Team total score: {0}", redScore));
  ASSERT_EQ(rowNames.size(), 2u);
  // The winner's row first.
  EXPECT_EQ(rowNames[0], LocalServices::kRiderNickname) << out.str();
  EXPECT_EQ(rowScores[0], std::to_string(appScore));
  EXPECT_EQ(rowNames[1], "Rival Rider");
  // Places go by score: the winner's row is first place.
  EXPECT_EQ(rowRanks, (std::vector<std::string>{"1", "2"}));
  // The race's music played on the media player at the rider's music volume (0.5), never at
  // full volume.
  const auto& calls = engine::SimNativeAVPlayer::Calls();
  auto play = std::find_if(calls.begin(), calls.end(), [](const std::string& c) { return c.rfind("Play(", 0) == 0; });
  ASSERT_NE(play, calls.end());
  const std::string id = play->substr(5, play->size() - 6);
  EXPECT_NE(std::find(calls.begin(), calls.end(), "SetVolume(" + id + ", 0.5)"), calls.end());
  EXPECT_EQ(std::find(calls.begin(), calls.end(), "SetVolume(" + id + ", 1)"), calls.end());
}

TEST_F(MusicRaceTest, FourRidersRaceTwoOnTwoAndEachSideGetsItsVerdict) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  LocalServices& services = rider.services;
  std::string error;
  LocalMusicRace& race = services.MusicRace();
  // Three riders on their own connections ask first: the first two are blue, the third rides
  // with the app on red; each scores its rate a ridden second.
  const auto seats = LocalMusicRace::SeatsOf(2);
  ASSERT_EQ(seats.size(), 3u);
  std::array<uint32_t, 3> ids{};
  std::array<const char*, 3> names{};
  std::array<int, 3> perSecond{};
  for (size_t i = 0; i < seats.size(); ++i) {
    ids[i] = seats[i].uid;
    names[i] = seats[i].name;
    perSecond[i] = seats[i].scorePerSecond;
  }
  EXPECT_EQ(names[2], std::string("Mate C"));
  EXPECT_EQ(perSecond, (std::array<int, 3>{1, 1, 2}));

  RideScriptOptions opt;
  opt.rider = {{0, 180, 80, 120}};
  ASSERT_TRUE(RideScript::Parse("signin; connect; musicrace 2; start; ride 1.3; finish", &opt.actions, &error))
      << error;
  opt.printSeconds = false;
  opt.peers = false;
  opt.bots = false;
  int slotsShown = 0;
  std::array<float, 3> seen{};
  std::array<bool, 3> blue{};
  bool appBlue = true;
  size_t maxRows = 0;
  float listHeightWithRows = -1;  // the list's height once the four rows are in it
  engine::Color ownRowColour{}, ownRowBg{}, rivalRowBg{};
  std::string rivalRowScore, mateRowName;
  uint32_t focusedAfterClick = 0;
  opt.eachSecond = [&](int second) {
    if (auto* m = MusicMatchManager::Instance()) {
      for (size_t i = 0; i < ids.size(); ++i) blue[i] = m->IsBlueTeam(ids[i]);
      appBlue = m->IsBlueTeam(services.RiderId());
    }
    if (auto* w = Window(); w && slotsShown == 0 && w->matchSuccGO && w->matchSuccGO->activeSelf()) {
      for (auto* slot : w->musicMatchAvaterItems) slotsShown += slot && slot->gameObject()->activeSelf();
    }
    if (auto* bm = BikeManager::manager)
      for (size_t i = 0; i < ids.size(); ++i)
        if (MBike* b = bm->GetPlayerById(ids[i])) seen[i] = std::max(seen[i], b->elevationOrScore);
    // The nearby list: a race row per rider, in the colours of its side.
    if (auto* nearby = NearByUI::instance; nearby && nearby->nearbyDetailParent) {
      std::vector<MusicMatchNearByItem*> rows;
      for (auto& child : nearby->nearbyDetailParent->children())
        if (auto* row = child->GetComponent<MusicMatchNearByItem>(); row && child->activeSelf()) rows.push_back(row);
      maxRows = std::max(maxRows, rows.size());
      if (rows.size() == 4) listHeightWithRows = nearby->listHeight;
      for (auto* row : rows) {
        const uint32_t id = row->nearbyMsg.id();
        if (id == services.RiderId()) {
          ownRowColour = row->nameText->color;
          ownRowBg = row->avatarBgImage->color;
        }
        if (id == ids[0] && row->scoreText->text != "--") rivalRowScore = row->scoreText->text;
        if (id == ids[0]) rivalRowBg = row->avatarBgImage->color;
        if (id == ids[2] && !row->nameText->text.empty()) mateRowName = row->nameText->text;
      }
      // A click on the first rival's row follows that rider.
      if (second == 40 && !rows.empty())
        for (auto* row : rows)
          if (row->nearbyMsg.id() == ids[0]) row->OnPointerClick();
      if (second == 42)
        if (auto* bm = BikeManager::manager; bm && bm->GetFocusPlayer()) focusedAfterClick = bm->GetFocusPlayer()->bikeID;
    }
  };
  std::string verdict, blueTotal, redTotal;
  std::vector<std::string> rowNames;
  nlohmann::json served;
  opt.atResultPage = [&] {
    auto* ui = GameUIControl::instance;
    engine::GameObject* go = ui && ui->gameResultUI ? ui->gameResultUI->gameObject()->FindDeep("MusicMatchResultUI") : nullptr;
    auto* panel = go ? go->GetComponent<MusicMatchResultUI>() : nullptr;
    if (!panel) return;
    engine::MainLoop::Get().RunFor(2);
    served = race.ResultOf(race.Rivals().at(0)->Meid());
    verdict = panel->resultImage->gameObject()->activeSelf() ? panel->resultImage->sprite : "";
    blueTotal = panel->blueTeamTotalScore->text;
    redTotal = panel->redTeamTotalScore->text;
    for (auto* row : panel->musicMatchResultItem)
      if (row->gameObject()->activeSelf()) rowNames.push_back(row->userNameText->text);
  };
  std::ostringstream out;
  RideResult r = RideScript::Run(services, opt, out);
  ASSERT_TRUE(r.ok) << r.failedStep << ": " << r.error << "\n" << out.str();

  EXPECT_EQ(race.PairingsSent(), 1u);
  EXPECT_EQ(race.StartsSent(), 1u);
  EXPECT_EQ(slotsShown, 4);
  const auto& rivals = race.Rivals();
  ASSERT_EQ(rivals.size(), 3u);
  for (auto& rival : rivals) {
    EXPECT_TRUE(rival->Paired());
    EXPECT_EQ(rival->BeginAt(), rivals[0]->BeginAt());
    EXPECT_EQ(rival->Meid(), rivals[0]->Meid());
  }
  // Two on two: the first two rivals blue, the mate and the app red.
  EXPECT_TRUE(blue[0]);
  EXPECT_TRUE(blue[1]);
  EXPECT_FALSE(blue[2]);
  EXPECT_FALSE(appBlue);
  for (size_t i = 0; i < ids.size(); ++i) EXPECT_GT(seen[i], 0.0f) << names[i];
  // The nearby list showed the four riders as race rows: own row in its own colour, each
  // rider's avatar ring in the side's colour, scores once the bikes had states.
  EXPECT_EQ(maxRows, 4u);
  // The list opens to the race rows' height (it was kept shut when it counted only its own kind
  // of row).
  EXPECT_GE(listHeightWithRows, 4 * 20.0f);
  EXPECT_EQ(ownRowColour, Util::GetColorFromString("#C0FF35"));
  EXPECT_EQ(ownRowBg, Util::GetColorFromString("#FF58A0"));
  EXPECT_EQ(rivalRowBg, Util::GetColorFromString("#28C4ED"));
  EXPECT_FALSE(rivalRowScore.empty());
  EXPECT_EQ(mateRowName, "Mate C");
  EXPECT_EQ(focusedAfterClick, ids[0]);

  // Blue scored 50 + 50, red the mate's 100 and the app's far more: red wins.
  const int appScore = race.ScoreOf(services.RiderId()).first;
  EXPECT_EQ(race.ScoreOf(ids[0]).first, 50);
  EXPECT_EQ(race.ScoreOf(ids[2]).first, 100);
  nlohmann::json result = race.ResultOf(rivals[0]->Meid());
  ASSERT_TRUE(result.is_object());
  EXPECT_EQ(result["result"].get<int>(), 1) << result.dump();
  EXPECT_EQ(verdict, "img_victory") << served.dump();
  EXPECT_EQ(std::string(MusicMatchVerdictSprite(MusicMatchVerdictFor(true, 1))), "img_lose");
  EXPECT_EQ(blueTotal, Tr("Blue Team total score: {0}", 100));
  EXPECT_EQ(redTotal, Tr("Red Team total score: {0}", 100 + appScore));
  // The winning side's rows first, then the losers'.
  ASSERT_EQ(rowNames.size(), 4u) << out.str();
  EXPECT_TRUE((rowNames[0] == LocalServices::kRiderNickname && rowNames[1] == "Mate C") ||
              (rowNames[0] == "Mate C" && rowNames[1] == LocalServices::kRiderNickname));
  EXPECT_TRUE((rowNames[2] == "Rival A" && rowNames[3] == "Rival B") ||
              (rowNames[2] == "Rival B" && rowNames[3] == "Rival A"));
}

TEST_F(MusicRaceTest, OutsideTheOpeningHoursTheRaceShowsGameNotStarted) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  LocalServices& services = rider.services;
  std::string error;
  // The start page's music race opens 0:00-1:00 (the ride runs at 19:33).
  testing::OpenRoomServer* pages = LocalOpenRoomServer();
  ASSERT_NE(pages, nullptr);
  pages->SetStartPage(nlohmann::json::parse(R"({"mains": [{"name": "Train", "desc": "", "list": [
      {"name": "Music race", "desc": "", "img": "", "label": "", "style": 2, "type": 5,
       "detail": {"title": "Beat", "mid": 601, "allowed_time": [0, 3600]}}]}], "subs": []})"));
  LocalMusicRace& race = services.MusicRace();
  RideScriptOptions opt;
  ASSERT_TRUE(RideScript::Parse("signin; connect; musicrace 1", &opt.actions, &error)) << error;
  opt.printSeconds = false;
  opt.peers = false;
  opt.bots = false;
  std::ostringstream out;
  RideResult r = RideScript::Run(services, opt, out);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.failedStep, "musicrace");
  auto* gc = GameController::manager;
  ASSERT_TRUE(gc && gc->infoConfirmAlert);
  EXPECT_TRUE(gc->infoConfirmAlert->IsShown());
  EXPECT_EQ(gc->infoConfirmAlert->titleText->text, Tr("Game Not Started"));
  const std::string content = gc->infoConfirmAlert->contentText->text;
  EXPECT_EQ(content.substr(content.size() - 9), "0:00-1:00");
  EXPECT_EQ(services.Http().RequestsTo("/api/v2/match/workout/music/601").size(), 0u);
  EXPECT_EQ(race.PairingsSent(), 0u);
}


TEST_F(MusicRaceTest, OnABicycleTheRaceEntriesOfferTheSwitchToTheSpinningBikeFirst) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  LocalServices& services = rider.services;
  std::string error;
  RideScriptOptions opt;
  opt.spinningBike = false;  // a bicycle trainer
  ASSERT_TRUE(RideScript::Parse("signin; connect", &opt.actions, &error)) << error;
  opt.printSeconds = false;
  opt.peers = false;
  opt.bots = false;
  std::ostringstream out;
  RideResult r = RideScript::Run(services, opt, out);
  ASSERT_TRUE(r.ok) << r.failedStep << ": " << r.error << "\n" << out.str();
  auto* gc = GameController::manager;
  ASSERT_TRUE(gc && gc->infoConfirmAlert && BLEBridge::manager);
  auto* jumps = gc->Get<QuickJumpManager>();
  ASSERT_TRUE(jumps);
  int sportChanges = 0;
  [[maybe_unused]] auto token = gc->tinyMsgHub.Subscribe<ChangeSportTypeMessage>([&](const ChangeSportTypeMessage&) { ++sportChanges; });
  auto& loop = engine::MainLoop::Get();
  InfoConfirmAlert* alert = gc->infoConfirmAlert;
  ASSERT_EQ(BLEBridge::manager->connectMode(), ConnectMode::Bicycle);

  // The link: the offer; cancelled, nothing changes and no race class is asked for.
  jumps->Jump(5, 0, "1", 0, 0);
  loop.RunFor(0.5);
  ASSERT_TRUE(alert->IsShown());
  const std::string offer = Tr("In the current version, pedal PK is only available to spinning users");
  EXPECT_EQ(alert->contentText->text, offer);
  alert->cancelBtn->Click();
  loop.RunFor(0.5);
  EXPECT_EQ(BLEBridge::manager->connectMode(), ConnectMode::Bicycle);
  EXPECT_EQ(sportChanges, 0);

  // The quick-join action: confirmed, the machine turns into a spinning bike, the race page
  // stays closed.
  MusicMatchLinks::SetClickMusicMatch();
  loop.RunFor(0.5);
  ASSERT_TRUE(alert->IsShown());
  alert->confirmBtn->Click();
  loop.RunFor(0.5);
  EXPECT_EQ(BLEBridge::manager->connectMode(), ConnectMode::SpinningBike);
  EXPECT_EQ(BLEBridge::manager->deviceFlywheel, DeviceFlywheel::DeadFly);
  EXPECT_EQ(sportChanges, 1);
  EXPECT_FALSE(UIManager::instance && UIManager::instance->IsPage(UIPageType::MusicMatchIndexUI));

  // Back on the bicycle, the link confirmed: switched, then the join goes on.
  BLEBridge::manager->SetMode(ConnectMode::Bicycle);
  jumps->Jump(5, 0, "1", 0, 0);
  loop.RunFor(0.5);
  ASSERT_TRUE(alert->IsShown());
  EXPECT_EQ(alert->contentText->text, offer);
  alert->confirmBtn->Click();
  loop.RunFor(3);
  EXPECT_EQ(BLEBridge::manager->connectMode(), ConnectMode::SpinningBike);
  EXPECT_EQ(sportChanges, 2);
  // The switch dropped the bicycle trainer, so the join stops at the device check, which
  // asks for a spinning bike (or a cadence sensor); no race class was fetched yet.
  EXPECT_TRUE(alert->IsShown());
  EXPECT_NE(alert->contentText->text, offer);
  EXPECT_TRUE(alert->contentText->text == Tr("NO TIP CONNECT SPINNINGBIKEORCADENCE") ||
              alert->contentText->text == Tr("NO TIP CONNECT SPINNINGBIKE"))
      << alert->contentText->text;
  EXPECT_TRUE(services.Http().RequestsTo("/api/v2/match/workout/music/601").empty());
}


// A music race's result is the server's to keep: after the race the app and its services start
// again on the same data folder, and the race's record in the history fills its race panel with
// the race's riders and verdict.
TEST_F(MusicRaceTest, ARacesRecordFillsItsRacePanelAfterARestart) {
  std::string key;
  int riders = 0;
  {
    SignedInRider rider;
    rider.services.KeepDatabase(true);
    ASSERT_NO_FATAL_FAILURE(rider.Start());
    RideScriptOptions opt = rider.Script("signin; connect; musicrace 1; start; ride 1.3; finish", kAlone);
    opt.rider = {{0, 180, 80, 120}};
    ASSERT_NO_FATAL_FAILURE(rider.Ride(opt));
    LocalHistory* history = HistoryStandIns(rider.services.Http());
    ASSERT_NE(history, nullptr);
    ASSERT_EQ(history->Keys().size(), 1u);
    key = history->Keys().front();
    riders = static_cast<int>(rider.services.MusicRace().ResultOf(rider.services.MusicRace().LastMeid())["info"].size());
    ASSERT_EQ(riders, 2);
    EXPECT_TRUE(rider.services.Unrouted().empty()) << rider.services.Unrouted().front();
    engine::MainLoop::Reset();
  }
  {
    SignedInRider rider;
    rider.services.KeepDatabase(true);
    ASSERT_NO_FATAL_FAILURE(rider.SignIn("signin", kAlone));
    int read = 0;
    ProfileApi api;
    api.GetRecordDetail(key, [&] { read = 1; }, [&](int64_t) { read = -1; });
    ASSERT_TRUE(engine::MainLoop::Get().RunUntil([&] { return read != 0; }, 10));
    ASSERT_EQ(read, 1);
    auto* records = ActivityRecordManager::Instance();
    ASSERT_EQ(records->AddRecordDetail(key, ProfileApi::profileData.recordDetails.at(key)), "");
    const RecordDetailInfo& info = records->recordDetails.at(key);
    ASSERT_TRUE(info.extraPk) << "the record has no race";
    ASSERT_EQ(static_cast<int>(info.extraPk->info.size()), riders);
    bool own = false;
    for (const auto& row : info.extraPk->info) own = own || static_cast<uint32_t>(row.uid) == rider.services.RiderId();
    EXPECT_TRUE(own);
    auto host = engine::GameObject::Create("RecordPage");
    auto* panel = MusicMatchResultForRec::Attach(host.get());
    ASSERT_TRUE(panel->SetContent(info));
    EXPECT_TRUE(panel->resultImage->gameObject()->activeSelf());
    ASSERT_NE(panel->musicMatchResultItem[0], nullptr);
    EXPECT_TRUE(panel->musicMatchResultItem[0]->gameObject()->activeSelf());
    EXPECT_TRUE(panel->musicMatchResultItem[2]->gameObject()->activeSelf());
    EXPECT_FALSE(panel->musicMatchResultItem[0]->userNameText->text.empty());
    engine::MainLoop::Reset();
  }
}

}  // namespace
}  // namespace quorin::app
