// The health ecosystem's bridge against the simulated kit: authorisation, session start and
// subscription with the virtual device, live data and its clamps, the rower's strokes, the
// restart at ride entry, the time limits; the page's and the tile's states.
#include <gtest/gtest.h>

#include "devices/bridge/BLEBridge.h"
#include "devices/pages/ecology/EcologyManager.h"
#include "devices/pages/ecology/EcologyUI.h"
#include "engine/MainLoop.h"
#include "engine/plugins/health/SimHealthKit.h"
#include "engine/plugins/permission/SimPermissions.h"
#include "engine/plugins/sim/SimBluetooth.h"
#include "engine/ui/Canvas.h"
#include "foundation/InfoConfirmAlert.h"
#include "foundation/WarningAlert.h"
#include "shell/GameController.h"
#include "testing/TempDataDir.h"

namespace quorin {
namespace {

using engine::SimHealthKit;
using engine::sim::SimBluetooth;

// Runs the real manager, bridge and widgets against simulated phone services. Hooks and
// subscriptions write into the fixture's counters and lists, which start afresh for each test
// because gtest builds a new fixture every time.
class EcologyTest : public testing::DataDirTest {
 protected:
  void SetUp() override {
    testing::DataDirTest::SetUp();
    // Hooks are cleared and the simulators installed before the bridge object exists, so it never
    // starts against leftovers from another test.
    BLEBridge::hooks = BLEBridgeHooks{};
    SimBluetooth::Install(SimBluetooth::DefaultScript());
    engine::SimPermissions::Install();
    SimHealthKit::Install();
    // The defaults describe the good case, a spinning bike and an authorised rider; a test scripts
    // only where it departs from them.
    kit().machine = SimHealthKit::Machine::SpinningBike;
    kit().authorised = true;
    EcologyManager::hooks = {};
    // Reads `phone` when called, so a test can change the model after SetUp as long as it does so
    // before the manager asks.
    EcologyManager::hooks.phoneModel = [this] { return phone; };
    EcologyManager::hooks.dataCollection = [this](const std::string& page, const std::string& e) {
      // Entries take the form "Ecology/StartSportSucc", with the result code appended on failure.
      events.push_back(page + "/" + e);
    };
    EcologyManager::hooks.startToQuitGame = [this] { ++quits; };
    EcologyUI::reportClick = [this](const std::string&, const std::string& b) { clicks.push_back(b); };
    canvas = engine::GameObject::Create("Canvas");
    canvas->AddComponent<engine::ui::Canvas>();
    root = engine::GameObject::Create("GameController");
    gc = root->AddComponent<GameController>();
    // Comes back as the third argument of the resistance command in the trainer test.
    gc->userInfo.weight = 72;
    // Tests read dialog texts from these alerts and press their buttons directly, so both must be
    // real objects.
    gc->infoConfirmAlert = InfoConfirmAlert::Create(canvas.get());
    gc->fullScreenWarningAlert = WarningAlert::Create(canvas.get(), "FullScreenWarningAlert");
    // Counts what listeners are told, separately from the manager's own state.
    authToken = gc->tinyMsgHub.Subscribe<ReceiveEcologyAuthStatus>([this](const ReceiveEcologyAuthStatus&) { ++authMessages; });
    connectToken = gc->tinyMsgHub.Subscribe<ReceiveEcologyConnectStatus>(
        [this](const ReceiveEcologyConnectStatus&) { ++connectMessages; });
    hubObject = engine::GameObject::Create("BLEBridge");
    hub = hubObject->AddComponent<BLEBridge>();
    // Lets the new components start before the mode is set.
    loop().RunFrames(2);
    hub->SetMode(ConnectMode::SpinningBike);
  }
  void TearDown() override {
    engine::MainLoop::Reset();
    SimHealthKit::Uninstall();
    SimBluetooth::Uninstall();
    engine::SimPermissions::Uninstall();
    // The hooks are static and their lambdas capture this fixture; left in place they would point
    // to a destroyed object in the next test.
    EcologyManager::hooks = {};
    EcologyUI::reportClick = nullptr;
    BLEBridge::hooks = BLEBridgeHooks{};
    testing::DataDirTest::TearDown();
  }
  static engine::MainLoop& loop() { return engine::MainLoop::Get(); }
  static SimHealthKit::State& kit() { return SimHealthKit::Script(); }
  EcologyManager* Eco() { return EcologyManager::Ensure(); }
  // Authorises, starts and subscribes: the machine is connected.
  void Connect() {
    // Waits for the authorisation answer before starting, so the session does not depend on a
    // check still under way. A failed ASSERT_TRUE leaves only this helper: the calling test goes
    // on and may fail again further down.
    Eco()->CheckLoginStatus();
    ASSERT_TRUE(loop().RunUntil([&] { return !Eco()->IsCheckingAuth(); }, 5));
    Eco()->StartSport();
    ASSERT_TRUE(loop().RunUntil([&] { return !Eco()->IsStartingSport(); }, 5));
    ASSERT_TRUE(Eco()->IsConnectEcologyInCurMode());
  }
  // Lists the commands in the order the kit received them, for checks where the sequence matters.
  std::vector<std::string> Methods() const {
    std::vector<std::string> m;
    for (auto& c : kit().Commands()) m.push_back(c.method);
    return m;
  }

  std::string phone = "HUAWEI ELS-AN00";
  std::vector<std::string> events, clicks;
  int quits = 0, authMessages = 0, connectMessages = 0;
  std::shared_ptr<engine::GameObject> canvas, root, hubObject;
  GameController* gc = nullptr;
  BLEBridge* hub = nullptr;
  // Optional because the tokens exist only once SetUp has a hub to subscribe to.
  std::optional<SubscriptionToken> authToken, connectToken;
};

// Negative readings are raised to 0, with the level as the exception: -2 stays -2.
TEST(EcologyDataTest, SettersClampAndCodesHaveTheirTexts) {
  EcologyDeviceData d;
  d.Power(-20);
  d.Speed(-1.5f);
  d.Cadence(-3);
  d.Level(-2);
  d.Heart(-1);
  d.Cal(0);
  EXPECT_EQ(d.Power(), 0);
  EXPECT_EQ(d.Speed(), 0);
  EXPECT_EQ(d.Cadence(), 0);
  EXPECT_EQ(d.Level(), -2);  // kept as it comes
  EXPECT_EQ(d.Heart(), 0);
  // Code 3 and the timeout share the general failure text, while the other rows have wording of
  // their own.
  struct Case {
    int code;
    const char* text;
  } cases[] = {{0, "执行正常"},
               {4, "与运动健康App通信中断"},
               {151, "选择了与运动类型不一致的设备类型"},
               {1003, "用户未在华为运动健康App上同意隐私协议"},
               {3, "连接失败"},
               {EcologyDeviceError::ERR_TIMEOUT, "连接失败"}};
  for (auto& c : cases) EXPECT_EQ(EcologyDeviceError::GetErrorDetail(c.code), c.text) << c.code;
}

TEST_F(EcologyTest, OnAnotherMakersPhoneTheKitHearsNothing) {
  // Has to be set before the first Eco() call, as the model decides whether the manager gets a kit
  // object at all.
  phone = "Pixel 7";
  auto* eco = Eco();
  EXPECT_EQ(eco->huaweiHealth, nullptr);
  eco->CheckLoginStatus();
  eco->StartSport();
  eco->SendTargetPower(200, 80);
  // Gives a delayed command time to appear before the list is checked for emptiness.
  loop().RunFor(1);
  EXPECT_TRUE(kit().Commands().empty());
  EXPECT_FALSE(eco->IsConnectEcology());
  // A check that is never sent must not leave the busy flag up, or the page would wait for an
  // answer that cannot come.
  EXPECT_FALSE(eco->IsCheckingAuth());
}

TEST_F(EcologyTest, AnAcceptedSubscriptionPutsTheVirtualBikeInItsSlot) {
  EXPECT_TRUE(Eco()->IsHuaweiDevice());  // the maker's word in capitals
  Eco()->CheckLoginStatus();
  Eco()->CheckLoginStatus();  // refused while the first is out
  ASSERT_TRUE(loop().RunUntil([&] { return !Eco()->IsCheckingAuth(); }, 5));
  // Two calls but one command: the second was dropped while the first was waiting, so there is
  // also just one message.
  EXPECT_EQ(kit().Count("checkLoginStatus"), 1);
  EXPECT_TRUE(Eco()->IsAuth());
  EXPECT_EQ(authMessages, 1);
  Eco()->StartSport();
  // The flag rises inside StartSport itself, without a frame in between; the page relies on this
  // to lock its buttons.
  EXPECT_TRUE(Eco()->IsStartingSport());
  ASSERT_TRUE(loop().RunUntil([&] { return !Eco()->IsStartingSport(); }, 5));
  EXPECT_EQ(Methods(), (std::vector<std::string>{"checkLoginStatus", "startSport", "registerSportData"}));
  // Index 1 is startSport. Its argument names the machine: "0" for the bike here, "1" in the rower
  // test.
  EXPECT_EQ(kit().Commands()[1].args, std::vector<std::string>{"0"});
  // The bridge lists the session like an ordinary device, so code that asks by type needs no
  // special case.
  auto d = hub->GetDeviceInfoByType(BLEType::SpinningBike);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->Name, "Huawei Health Spinning Bike");
  EXPECT_EQ(d->UUID, "00000000");
  EXPECT_TRUE(d->isEcology);
  EXPECT_EQ(d->connectStatus, 1);
  EXPECT_TRUE(Eco()->IsConnetedEcologyBike());
  EXPECT_TRUE(Eco()->IsExclusiveDevice(BLEType::SpinningBike));
  EXPECT_FALSE(Eco()->IsExclusiveDevice(BLEType::Rower));
  EXPECT_EQ(gc->fullScreenWarningAlert->warningText->text, "You have successfully connected devices");
  EXPECT_EQ(events, (std::vector<std::string>{"Ecology/StartSportSucc", "Ecology/RegSportSucc"}));
  // Start and subscription together produce one message, not one per step.
  EXPECT_EQ(connectMessages, 1);
  // The hub takes power and cadence from the kit's data.
  kit().data.power = 180;
  kit().data.cadence = 85;
  // The reading arrives with the simulated kit's own data while the loop runs; the test does not
  // call OnSportData.
  ASSERT_TRUE(loop().RunUntil([&] { return Eco()->deviceData.Power() == 180; }, 3));
  EXPECT_FLOAT_EQ(BLEBridge::hooks.ecology.power ? BLEBridge::hooks.ecology.power() : 180.0f, 180.0f);
  // A machine change keeps the session; only the current-mode queries stop.
  hub->SetMode(ConnectMode::Bicycle);
  // Two different questions: whether a session exists, and whether it matches the bridge's mode.
  // Switching the mode changes only the second.
  EXPECT_FALSE(Eco()->IsConnectEcologyInCurMode());
  EXPECT_TRUE(Eco()->IsConnectEcology());
}

// The two fast rows settle the check before the session starts; the two slow ones let the session
// start first and the answer arrive afterwards. Only a no ends the session, in either order.
TEST_F(EcologyTest, SubscriptionOutcomesByAuthorisationAndAnswerTimes) {
  struct Case {
    const char* name;
    bool authorised;          // the check's answer
    double checkDelay;        // seconds the check's answer takes
    bool connected;           // the session stands at the end
  } cases[] = {
      {"authorised before", true, 0.05, true},
      {"refused", false, 0.05, false},
      // The check's answer comes after the subscription was accepted: a late yes keeps it,
      {"late yes", true, 1.0, true},
      // a late no ends it.
      {"late no", false, 1.0, false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Installing again empties the command list, so the endSport count below covers this row
    // alone.
    SimHealthKit::Install();
    kit().machine = SimHealthKit::Machine::SpinningBike;
    kit().authorised = true;  // the session itself starts
    // An answer holds a result code, a delay in seconds and a flag for "never answers". The
    // refusal uses 1003 while `authorised` stays true, so only the check says no.
    kit().Next("checkLoginStatus", std::vector<SimHealthKit::Answer>{{c.authorised ? 0 : 1003, c.checkDelay, false}});
    auto* eco = Eco();
    // The manager lives on across the rows, so the previous row's result has to be cleared.
    eco->isAuth = false;
    eco->CheckLoginStatus();
    // 0.05 s falls below the threshold and is waited for; 1.0 s does not, so StartSport goes out
    // while the check is still open.
    if (c.checkDelay < 0.5) {
      ASSERT_TRUE(loop().RunUntil([&] { return !eco->IsCheckingAuth(); }, 5));
    }
    eco->StartSport();
    ASSERT_TRUE(loop().RunUntil([&] { return !eco->IsStartingSport() && !eco->IsCheckingAuth(); }, 5));
    // Leaves time for the endSport that a refusal sets off to be answered.
    loop().RunFor(0.5);
    EXPECT_EQ(eco->IsConnetedEcologyBike(), c.connected);
    EXPECT_EQ(kit().Count("endSport"), c.connected ? 0 : 1);
    EXPECT_EQ(hub->GetDeviceInfoByType(BLEType::SpinningBike) != nullptr, c.connected);
    if (c.connected) {
      // Ends the surviving session so that the next row starts without one, and checks that its
      // device slot is emptied.
      eco->EndSport();
      ASSERT_TRUE(loop().RunUntil([&] { return !eco->IsEndingSport(); }, 5));
      EXPECT_FALSE(eco->IsConnectEcology());
      EXPECT_EQ(hub->GetDeviceInfoByType(BLEType::SpinningBike), nullptr);
    }
  }
}

TEST_F(EcologyTest, AFailedStartShowsTheRideTextAndUnansweredRequestsTimeOut) {
  // Queues one reply for the next start only; later starts are scripted separately.
  kit().Next("startSport", {151});
  Eco()->StartSport();
  ASSERT_TRUE(loop().RunUntil([&] { return !Eco()->IsStartingSport(); }, 5));
  // The rider gets the general disconnection text, not the detail for 151; the code itself shows
  // only in the event.
  ASSERT_TRUE(gc->infoConfirmAlert->IsShown());
  EXPECT_EQ(gc->infoConfirmAlert->contentText->text,
            "您的设备已断开连接，请检查华为运动健康是否后台运行， 并尝试重新连接设备。");
  EXPECT_EQ(events.back(), "Ecology/StartSportFail151");
  // A failed start is announced too, otherwise the page would stay in its busy state.
  EXPECT_EQ(connectMessages, 1);
  // A start the kit never answers fails after the time limit; a late answer changes nothing.
  kit().Next("startSport", std::vector<SimHealthKit::Answer>{{0, 30.0, false}});
  Eco()->StartSport();
  // Brackets the limit: one second before it the start is still pending, and two seconds later it
  // has failed.
  loop().RunFor(EcologyManager::kAnswerTimeout - 1);
  EXPECT_TRUE(Eco()->IsStartingSport());
  loop().RunFor(2);
  EXPECT_FALSE(Eco()->IsStartingSport());
  EXPECT_EQ(events.back(), "Ecology/StartSportFail-1");
  loop().RunFor(10);
  // A start that timed out must not go on to subscribe, even if the kit accepts it afterwards.
  EXPECT_EQ(kit().Count("registerSportData"), 0);
  EXPECT_FALSE(Eco()->IsConnectEcology());
  // An end that never comes frees the next end request.
  Connect();
  // The last field is true, so this request gets no answer at all.
  kit().Next("endSport", std::vector<SimHealthKit::Answer>{{0, 0, true}});
  Eco()->EndSport();
  loop().RunFor(EcologyManager::kAnswerTimeout + 1);
  EXPECT_FALSE(Eco()->IsEndingSport());
  EXPECT_TRUE(Eco()->IsConnetedEcologyBike());  // the session stays as it was
}

TEST_F(EcologyTest, LiveDataIsReadKeyByKeyAndStateChangesResetIt) {
  Connect();
  auto* eco = Eco();
  // The frequencies show rounding to the even neighbour: 22.5 becomes 22 and 23.5 becomes 24.
  struct Case {
    const char* text;
    int power, frequency, cadence;
  } cases[] = {
      {R"({"state":2,"resultCode":0,"paddleFrequency":22.5,"totalPaddle":5,"cadence":80,"calorie":1.5,"distance":10,"duration":3,"heart":120,"level":4,"power":-20,"speed":7.5})",
       0, 22, 80},
      {R"({"state":2,"resultCode":0,"paddleFrequency":23.5,"totalPaddle":5,"cadence":81,"calorie":1.5,"distance":10,"duration":3,"heart":120,"level":4,"power":150,"speed":7.5})",
       150, 24, 81},
      // "cadence" of the wrong kind: the keys before it are stored, the rest not.
      {R"({"state":2,"resultCode":0,"paddleFrequency":30,"totalPaddle":6,"cadence":"fast","calorie":1,"distance":1,"duration":1,"heart":1,"level":1,"power":999,"speed":1})",
       150, 30, 81},
  };
  // The rows build on each other. In the third, frequency 30 is stored before the bad "cadence"
  // stops the reading, so cadence 81 and power 150 remain from the second and the 999 is never
  // reached.
  for (auto& c : cases) {
    eco->OnSportData(c.text);
    EXPECT_EQ(eco->deviceData.Power(), c.power) << c.text;
    EXPECT_EQ(eco->deviceData.PaddleFrequency(), c.frequency) << c.text;
    EXPECT_EQ(eco->deviceData.Cadence(), c.cadence) << c.text;
  }
  eco->OnSportData("not json");  // dropped, nothing changes
  EXPECT_EQ(eco->deviceData.Power(), 150);
  // The heart rate is still the 120 of the second row, as the third row broke off before that key.
  EXPECT_TRUE(eco->IsHasHeart());
  // Paused: the values go to 0 and the session is marked stopped; in a ride a stop quits it.
  eco->OnSportData(SimHealthKit::DataText(EcologyDeviceState::SPORT_STATUS_PAUSED));
  EXPECT_EQ(eco->deviceData.Power(), 0);
  EXPECT_EQ(eco->deviceData.Level(), 4);  // not reset
  EXPECT_TRUE(eco->isActivelyStop);
  EXPECT_FALSE(eco->IsHasHeart());
  // A pause alone does not quit the ride; the stop below does, although the session is already
  // marked as stopped.
  EXPECT_EQ(quits, 0);
  eco->OnSportData(SimHealthKit::DataText(EcologyDeviceState::SPORT_STATUS_STOPPED));
  EXPECT_EQ(quits, 1);
}

TEST_F(EcologyTest, TheRowersStrokesAdvanceItsBoatAndAStoppedSessionRestartsAtTheNextEntry) {
  // The mode is set before connecting because Connect() insists that the session matches it.
  hub->SetMode(ConnectMode::Rower);
  kit().machine = SimHealthKit::Machine::Rower;
  // Stand in for the rider: the bridge reads `strokes` and writes it back, while `advanced` adds
  // up the strokes passed to the animation.
  int strokes = 0, advanced = 0;
  float rate = 0;
  BLEBridge::hooks.rider.hasBike = [] { return true; };
  BLEBridge::hooks.rider.strokeCount = [&] { return strokes; };
  BLEBridge::hooks.rider.setStrokeCount = [&](int n) { strokes = n; };
  BLEBridge::hooks.rider.setStrokeRate = [&](float r) { rate = r; };
  BLEBridge::hooks.rider.advanceAnimation = [&](int added, float, bool, bool) { advanced += added; };
  Connect();
  EXPECT_EQ(hub->GetDeviceInfoByType(BLEType::Rower)->Name, "Huawei Health Rower");
  EXPECT_EQ(kit().Commands()[1].args, std::vector<std::string>{"1"});
  kit().data.totalPaddle = 10;
  kit().data.paddleFrequency = 24;
  // The kit reports a running total, so the bridge has to take differences: 10 - 0 = 10 here, then
  // 13 - 10 = 3.
  Eco()->OnSportData(SimHealthKit::DataText(2));
  kit().data.totalPaddle = 13;
  Eco()->OnSportData(SimHealthKit::DataText(2));
  EXPECT_EQ(strokes, 13);
  EXPECT_EQ(advanced, 13);  // 10 from none, then 3
  EXPECT_FLOAT_EQ(rate, 24);
  // No trainer control reaches a rower; a paused session restarts when a ride is entered.
  Eco()->OnSportData(SimHealthKit::DataText(EcologyDeviceState::SPORT_STATUS_PAUSED));
  // Marks where the restart begins, so that Connect's own commands stay out of the comparison.
  size_t before = kit().Commands().size();
  Eco()->EnterGame();
  // The second registration is the restart's; the first came from Connect().
  ASSERT_TRUE(loop().RunUntil([&] { return kit().Count("registerSportData") == 2 && !Eco()->IsStartingSport(); }, 5));
  std::vector<std::string> after;
  for (size_t i = before; i < kit().Commands().size(); ++i) after.push_back(kit().Commands()[i].method);
  // The old session is ended and its subscription dropped before the new one is requested.
  EXPECT_EQ(after, (std::vector<std::string>{"endSport", "unregisterSportData", "startSport", "registerSportData"}));
  EXPECT_TRUE(Eco()->IsConnetedEcologyRower());
  EXPECT_FALSE(Eco()->isActivelyStop);
  // A running session is left alone.
  Eco()->EnterGame();
  loop().RunFor(1);
  // The single endSport belongs to the restart, so this second entry sent none.
  EXPECT_EQ(kit().Count("endSport"), 1);
}

TEST_F(EcologyTest, TrainerCommandsCarryWholeTargetsAndTheGradeAsAFraction) {
  Connect();
  // Fractions are cut off, not rounded: 201.9 becomes 201 and 85.6 becomes 85.
  Eco()->SendTargetPower(201.9f, 85.6f);
  // A grade of 5 percent goes out as 0.05, followed by the coefficient unchanged and the rider's
  // weight of 72 from SetUp.
  Eco()->SendResistance(5.0f, 8.5f);
  const auto& c = kit().Commands();
  ASSERT_GE(c.size(), 2u);
  // The two calls are the last two commands, power first, and need no frame to be sent.
  EXPECT_EQ(c[c.size() - 2].args, (std::vector<std::string>{"201", "85"}));
  ASSERT_EQ(c.back().args.size(), 3u);
  EXPECT_NEAR(std::stod(c.back().args[0]), 0.05, 1e-6);
  EXPECT_DOUBLE_EQ(std::stod(c.back().args[1]), 8.5);
  EXPECT_DOUBLE_EQ(std::stod(c.back().args[2]), 72);
}

TEST_F(EcologyTest, PageAndTileFollowTheBridge) {
  auto* page = EcologyUI::Build(canvas.get(), true);
  auto* tile = EcologyTypeItem::Create(canvas.get(), {0, 0}, true);
  page->gameObject()->SetActive(true);
  // Gives the page and the tile time to run Start, which wires the buttons and subscribes to the
  // hub.
  loop().RunFrames(2);
  // Not authorised: step 2 cannot be pressed.
  EXPECT_EQ(page->loginLabel->text, "点击授权");
  EXPECT_FALSE(page->loginSignGO->activeSelf());
  EXPECT_EQ(page->connectLabel->text, "连接设备");
  EXPECT_FALSE(page->connectBtn->IsInteractable());
  EXPECT_EQ(tile->tipText->text, "授权App");
  // "点击授权", then "我知道了": the re-check says not yet, the preparation dialog shows once.
  kit().approveOnLogin = false;
  // Logging in opens the service but leaves the rider unapproved, so the check that follows
  // answers no.
  kit().authorised = false;
  ASSERT_TRUE(page->loginBtn->Click());
  EXPECT_EQ(kit().Count("loginHealth"), 1);
  EXPECT_EQ(gc->infoConfirmAlert->contentText->text, "请刷新账户绑定状态");
  // Confirming sets the page's request flag and sends the check; without that press a negative
  // answer would raise no dialog.
  gc->infoConfirmAlert->ConfirmButtonOnClick();
  ASSERT_TRUE(loop().RunUntil([&] { return !Eco()->IsCheckingAuth(); }, 5));
  loop().RunFrames(1);
  ASSERT_TRUE(gc->infoConfirmAlert->IsShown());
  EXPECT_EQ(gc->infoConfirmAlert->contentText->text, "您的连接前准备未完成，请按步骤检查您的连接前准备工作。");
  gc->infoConfirmAlert->ConfirmButtonOnClick();
  // Authorised now: the next answer shows no dialog.
  kit().approveOnLogin = true;
  ASSERT_TRUE(page->loginBtn->Click());
  gc->infoConfirmAlert->ConfirmButtonOnClick();
  ASSERT_TRUE(loop().RunUntil([&] { return Eco()->IsAuth(); }, 5));
  loop().RunFrames(1);
  // The same presses as before, but a yes leaves RecheckResult nothing to complain about.
  EXPECT_FALSE(gc->infoConfirmAlert->IsShown());
  EXPECT_EQ(page->loginLabel->text, "取消授权");
  EXPECT_TRUE(page->loginSignGO->activeSelf());
  EXPECT_EQ(tile->tipText->text, "发现设备");
  EXPECT_TRUE(page->connectBtn->IsInteractable());
  // Connecting: busy until the bridge says so, then connected.
  ASSERT_TRUE(page->connectBtn->Click());
  // Checked without running a frame: OnClickConnect refreshes at once, with the manager already
  // marked as starting.
  EXPECT_FALSE(page->connectBtn->IsInteractable());
  EXPECT_FALSE(page->loginBtn->IsInteractable());
  EXPECT_TRUE(page->connectLoadingGO->activeSelf());
  ASSERT_TRUE(loop().RunUntil([&] { return Eco()->IsConnetedEcologyBike(); }, 5));
  loop().RunFrames(2);
  EXPECT_EQ(page->connectLabel->text, "断开连接");
  EXPECT_TRUE(page->connectSignGO->activeSelf());
  EXPECT_EQ(tile->tipText->text, "动感单车");
  EXPECT_EQ(tile->valueText->text, "0W");
  // Withdrawing: cancel changes nothing; confirm ends the session, then withdraws.
  ASSERT_TRUE(page->loginBtn->Click());
  gc->infoConfirmAlert->CancelButtonOnClick();
  // The cancel button has an empty callback, so the session and the authorisation both stand.
  EXPECT_EQ(kit().Count("endSport"), 0);
  ASSERT_TRUE(page->loginBtn->Click());
  gc->infoConfirmAlert->ConfirmButtonOnClick();
  // Read straight after the press, as both commands are sent inside the callback; only their
  // answers need the loop.
  auto m = Methods();
  ASSERT_GE(m.size(), 2u);
  EXPECT_EQ(m[m.size() - 2], "endSport");
  EXPECT_EQ(m.back(), "cancelScope");
  ASSERT_TRUE(loop().RunUntil([&] { return !Eco()->IsAuth() && !Eco()->IsEndingSport(); }, 5));
  EXPECT_FALSE(Eco()->IsConnectEcology());
  // The cancelled withdrawal leaves no entry: that click is reported from the confirm callback, so
  // CancelScope appears once for two presses.
  EXPECT_EQ(clicks, (std::vector<std::string>{"LoginHealth", "LoginHealth", "StartSport", "CancelScope"}));
}

}  // namespace
}  // namespace quorin
