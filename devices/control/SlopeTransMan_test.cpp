/*
 * Runs the once-a-second trainer control against simulated Bluetooth trainers and compares the
 * bytes written with the expected commands. The fixture supplies a scripted rider, an FE-C trainer
 * and an extension trainer, and starts the routine on a root object. Tests set the match type, ERG
 * switch and ride targets, let whole seconds pass through Seconds(), then look at the writes and
 * often at the simulator's own state. Network and ecosystem devices are watched through hooks that
 * fill local lists. The last test builds the root by itself to check the registration.
 */
#include "devices/control/SlopeTransMan.h"

#include <gtest/gtest.h>

#include "devices/control/ControlTestSupport.h"
#include "devices/control/TrainerControl.h"
#include "devices/control/TrainerGrade.h"
#include "devices/parsers/HexUtil.h"
#include "shell/GameController.h"

namespace quorin {
namespace {

using engine::sim::SimDevice;
using engine::sim::SimProfile;
using engine::sim::SimTrainerMode;
std::string H(const Bytes& b) { return HexUtil::ByteArrayToString(b); }

constexpr const char* kFec = "5A:00:00:00:00:06";
constexpr const char* kWahoo = "5A:00:00:00:00:07";

// Holds its own SlopeTransMan instead of the one in the root's slot, so a test can stop it or call
// it directly.
class SlopeTransManTest : public ControlTest {
 protected:
  void Customize(engine::sim::SimBluetoothScript& s) override {
    // The rider's own 150 W differs from the targets used below, so a reading of 200 or 260 proves
    // that the trainer holds the target.
    s.rider.steps = {{1e9, 150, 90, 30, 140, 0}};
    SimDevice fec;
    fec.uuid = kFec;
    fec.name = "SIM FEC TRAINER";
    fec.serviceBits = 1;
    fec.profiles = {SimProfile::FecTrainer};
    SimDevice wahoo;
    wahoo.uuid = kWahoo;
    wahoo.name = "SIM EXT TRAINER";
    wahoo.serviceBits = 16;
    wahoo.profiles = {SimProfile::IndoorBike, SimProfile::WahooExtension};
    s.devices.push_back(fec);
    s.devices.push_back(wahoo);
  }
  void SetUp() override {
    ControlTest::SetUp();
    TrainerGrade::Reset();
    SlopeTransMan::hooks = {};
    // The root has to exist before the routine starts, because the routine runs on the root when
    // there is one.
    rootObject = engine::GameObject::Create("GameController");
    root = rootObject->AddComponent<GameController>();
    loop().RunFrames(1);
    stm.SetGradeAndTargetPowerThreadOn();
  }
  void TearDown() override {
    // The routine is stopped before its root goes. The hooks are emptied too, since they may refer
    // to a finished test's local lists.
    stm.Empty();
    SlopeTransMan::hooks = {};
    if (rootObject) engine::GameObject::DestroyImmediate(rootObject.get());
    ControlTest::TearDown();
  }
  // Runs whole control seconds and returns what `method` wrote to `uuid` meanwhile.
  std::vector<std::string> Seconds(int n, const std::string& method, const std::string& uuid) {
    // The mark is taken before time moves, so writes from connecting or from earlier steps are
    // left out.
    size_t mark = WriteMark();
    loop().RunFor(n);
    return Written(method, uuid, mark);
  }

  std::shared_ptr<engine::GameObject> rootObject;
  GameController* root = nullptr;
  SlopeTransMan stm;
};

TEST_F(SlopeTransManTest, FreeRideClimbReachesTheTrainerAPointASecond) {
  root->CurMatchType(MatchType::FreeRide);
  auto t = Connect(BLEType::Fec, kTrainer);
  ASSERT_TRUE(t && t->supportFTMS);
  // The road's 6 % times 0.7 gives 4.2, the grade the trainer should end on.
  ride.slopeForCal = 6 * 0.7f;  // a 6 % road scaled for the trainer
  auto w = Seconds(5, "WriteCharacteristicFTMS", kTrainer);
  ASSERT_GE(w.size(), 5u);
  std::vector<std::string> want;
  // The grade climbs at most one point a second, so the fifth step covers just the remaining 0.2.
  for (float g : {1.f, 2.f, 3.f, 4.f, 4.2f}) want.push_back(H(TrainerCommands::FtmsSimulation(g, 1)));
  // Connecting can add writes of its own, so the last five are compared; the size check above
  // keeps end() - 5 inside the vector.
  EXPECT_EQ(std::vector<std::string>(w.end() - 5, w.end()), want);
  // 4.2 % is 420 hundredths, 0x01A4, sent low byte first as a4 01. The last byte is the wind
  // factor 1 times 51, 0x33.
  EXPECT_EQ(w.back(), "110000a4012833");
  // The simulated trainer climbs: it takes more power at the rider's speed than on the flat.
  EXPECT_FLOAT_EQ(sim().Trainer(kTrainer).gradePercent, 4.2f);
  loop().RunFor(1);
  EXPECT_GT(t->Power(), 300);
  EXPECT_EQ(t->Power(), sim().OutputPower(kTrainer));

  ride.drafting = 0.6f;
  w = Seconds(1, "WriteCharacteristicFTMS", kTrainer);
  ASSERT_EQ(w.size(), 1u);
  // Twelve hex digits are six bytes, so this is the seventh, the wind byte. 0.6 x 51 is 30.6, cut
  // to 30.
  EXPECT_EQ(w[0].substr(12), "1e");  // wind 0.6 x 51 = 30

  // No ride scene, or the trainer not connected: nothing is sent.
  TrainerRide::SetCurrent(nullptr);
  EXPECT_TRUE(Seconds(2, "WriteCharacteristicFTMS", kTrainer).empty());
  TrainerRide::SetCurrent(&ride);
  t->connectStatus = 2;
  EXPECT_TRUE(Seconds(2, "WriteCharacteristicFTMS", kTrainer).empty());
}

TEST_F(SlopeTransManTest, WorkoutsHoldTheTargetOnAnFecTrainerAndMusicClassesFollowCadence) {
  root->CurMatchType(MatchType::Workout);
  root->ErgOn(true);
  auto t = Connect(BLEType::Fec, kFec);
  ASSERT_TRUE(t && t->supportFEC);
  ride.targetPower = 200;
  ride.targetCadence = 90;
  auto w = Seconds(3, "WriteCharaterictis", kFec);
  ASSERT_EQ(w.size(), 3u);
  for (auto& hex : w) EXPECT_EQ(hex, H(TrainerCommands::FecTargetPower(200, 90)));
  EXPECT_TRUE(SlopeTransMan::HoldsTarget());
  // One more second gives the simulated trainer time to act on the command before its power is
  // read.
  loop().RunFor(1);
  EXPECT_EQ(sim().Trainer(kFec).mode, SimTrainerMode::Erg);
  EXPECT_EQ(t->Power(), 200);  // the rider's script gives 150 W; the trainer holds 200
  ride.targetPower = 260;      // the next workout step
  w = Seconds(2, "WriteCharaterictis", kFec);
  EXPECT_EQ(w.back(), H(TrainerCommands::FecTargetPower(260, 90)));
  EXPECT_EQ(t->Power(), 260);
  // The ride ends holding the target: the trainer is let go on the flat grade, once.
  size_t mark = WriteMark();
  stm.LetGoOfTarget();
  // The first call emptied the note of who holds a target, so just one write is expected from the
  // two calls.
  stm.LetGoOfTarget();
  EXPECT_EQ(Written("WriteCharaterictis", kFec, mark), std::vector<std::string>{H(TrainerCommands::FecTrackResistance(1))});
  EXPECT_EQ(sim().Trainer(kFec).mode, SimTrainerMode::Simulation);

  // The target of 260 W is still set; with ERG off the workout falls back to the 1 % grade.
  root->ErgOn(false);
  w = Seconds(2, "WriteCharaterictis", kFec);
  ASSERT_FALSE(w.empty());
  EXPECT_EQ(w.back(), H(TrainerCommands::FecTrackResistance(1)));
  EXPECT_FLOAT_EQ(sim().Trainer(kFec).gradePercent, 1.0f);
  EXPECT_FALSE(SlopeTransMan::HoldsTarget());
  mark = WriteMark();
  stm.LetGoOfTarget();  // no target held: nothing to let go of
  EXPECT_TRUE(Written("WriteCharaterictis", kFec, mark).empty());

  root->ErgOn(true);
  ride.targetPower = 0;  // a step without target: the flat 1 % grade, never ERG 0 W
  w = Seconds(2, "WriteCharaterictis", kFec);
  EXPECT_EQ(w.back(), H(TrainerCommands::FecTrackResistance(1)));
  EXPECT_FALSE(SlopeTransMan::HoldsTarget());

  root->CurMatchType(MatchType::MusicWorkout);
  ride.targetPower = 200;
  ride.targetCadence = 80;
  // The wheel speed is a divisor in the resistance scale; at zero, a turning crank would push the
  // scale to its upper end.
  t->wheelSpeed = 8;
  w = Seconds(2, "WriteCharaterictis", kFec);
  ASSERT_FALSE(w.empty());
  // Ten hex digits cover the four leading bytes and the page. The bytes after them depend on
  // cadence and the learnt ratio, so they are not compared.
  EXPECT_EQ(w.back().substr(0, 10), "a4094f0530");  // page 48: resistance follows cadence
  loop().RunFor(1);
  EXPECT_EQ(sim().Trainer(kFec).mode, SimTrainerMode::Resistance);
  EXPECT_FALSE(SlopeTransMan::HoldsTarget());  // the rider's cadence sets the resistance
  // No ride: nothing is held.
  root->CurMatchType(MatchType::Workout);
  // True straight after the change of mode, with no step in between.
  EXPECT_TRUE(SlopeTransMan::HoldsTarget());
  TrainerRide::SetCurrent(nullptr);
  EXPECT_FALSE(SlopeTransMan::HoldsTarget());
  TrainerRide::SetCurrent(&ride);
}

TEST_F(SlopeTransManTest, ExtensionTrainersGetSimulationModeBeforeEachRunOfGrades) {
  root->CurMatchType(MatchType::FreeRide);
  ride.slopeForCal = 0.5f;
  // Marked before connecting, so that the first simulation-mode write is part of the list.
  size_t mark = WriteMark();
  auto t = Connect(BLEType::Fec, kWahoo);
  ASSERT_TRUE(t && t->supportWahoo);
  loop().RunFor(3);
  auto w = Written("WriteCharaterictisWahoo", kWahoo, mark);
  ASSERT_GE(w.size(), 4u);
  EXPECT_EQ(w[0], H(TrainerCommands::WahooSimMode()));
  EXPECT_EQ(std::count(w.begin(), w.end(), w[0]), 1);  // once, then a grade every second
  // A grade of 0.5 % is passed as the fraction 0.005.
  EXPECT_EQ(w.back(), H(TrainerCommands::WahooGrade(0.005f)));
  EXPECT_EQ(sim().Trainer(kWahoo).mode, SimTrainerMode::Simulation);
  EXPECT_FALSE(SlopeTransMan::HoldsTarget());

  root->CurMatchType(MatchType::Workout);
  root->ErgOn(true);
  ride.targetPower = 200;
  w = Seconds(1, "WriteCharaterictisWahoo", kWahoo);
  // 0x42 is the power command, and 200 W is 0x00C8 with its low byte first.
  EXPECT_EQ(w, std::vector<std::string>{"42c800"});
  EXPECT_TRUE(SlopeTransMan::HoldsTarget());
  mark = WriteMark();
  stm.LetGoOfTarget();  // simulation mode first, then the flat grade
  // The target command had cleared the simulation flag, so letting go needs the mode before the
  // grade.
  EXPECT_EQ(Written("WriteCharaterictisWahoo", kWahoo, mark),
            (std::vector<std::string>{H(TrainerCommands::WahooSimMode()), H(TrainerCommands::WahooGrade(0.01f))}));
  EXPECT_EQ(sim().Trainer(kWahoo).mode, SimTrainerMode::Simulation);
  w = Seconds(1, "WriteCharaterictisWahoo", kWahoo);  // the workout goes on: its target again
  EXPECT_EQ(w, std::vector<std::string>{"42c800"});
  loop().RunFor(0.5);
  EXPECT_EQ(t->Power(), 200);

  ride.targetPower = 0;  // ERG on without a target: the flat grade, not an ERG target of 0 W
  w = Seconds(2, "WriteCharaterictisWahoo", kWahoo);
  // Three writes in two seconds: the mode once, then one grade for each second.
  ASSERT_EQ(w.size(), 3u);
  EXPECT_EQ(w[0], H(TrainerCommands::WahooSimMode()));
  EXPECT_EQ(w[1], H(TrainerCommands::WahooGrade(0.01f)));
  EXPECT_NE(sim().Trainer(kWahoo).mode, SimTrainerMode::Erg);
  EXPECT_FALSE(SlopeTransMan::HoldsTarget());
}

TEST_F(SlopeTransManTest, NetworkTrainersAndTheEcosystemBikeGetTheirOwnCommands) {
  std::vector<std::string> net, eco;
  SlopeTransMan::hooks.netSendSlope = [&](const std::string& u, float s) { net.push_back(u + " slope " + std::to_string(s)); };
  SlopeTransMan::hooks.netSendTargetPower = [&](const std::string& u, int p, int c) {
    net.push_back(u + " power " + std::to_string(p) + " " + std::to_string(c));
  };
  SlopeTransMan::hooks.ecologySendTargetPower = [&](int p, int c) { eco.push_back("power " + std::to_string(p) + " " + std::to_string(c)); };
  SlopeTransMan::hooks.ecologySendResistance = [&](float s, float v) { eco.push_back("res " + std::to_string(s) + " " + std::to_string(v)); };
  auto d = Place(BLEType::Fec, "10.0.0.9:36866");
  d->isNetDevice = true;
  root->CurMatchType(MatchType::MusicWorkout);  // a music class on a bicycle: the scaled road grade
  ride.slopeForCal = 0.5f;
  // The extra tenth moves the checks clear of the whole second, so each one-second run below holds
  // one step.
  loop().RunFor(1.1);
  root->CurMatchType(MatchType::Workout);
  root->ErgOn(true);
  // The fraction shows the cut to whole watts: 180 is expected.
  ride.targetPower = 180.7f;
  ride.targetCadence = 85;
  loop().RunFor(1);
  EXPECT_TRUE(SlopeTransMan::HoldsTarget());
  ride.targetPower = 0;
  loop().RunFor(1);
  EXPECT_FALSE(SlopeTransMan::HoldsTarget());
  EXPECT_EQ(net, (std::vector<std::string>{"10.0.0.9:36866 slope 0.500000", "10.0.0.9:36866 power 180 85",
                                           "10.0.0.9:36866 slope 1.000000"}));

  // A health-ecosystem spinning bike: only the ecosystem hears of it.
  hub->SetMode(ConnectMode::SpinningBike);
  auto spin = Place(BLEType::SpinningBike, "SPIN");
  // With FTMS supported, the bike could take direct commands as well. The unchanged write mark
  // further down shows that it gets none.
  spin->supportFTMS = true;
  BLEBridge::hooks.ecology.isConnetedEcologyBike = [] { return true; };
  size_t mark = WriteMark();
  ride.targetPower = 150;
  loop().RunFor(1);
  EXPECT_TRUE(SlopeTransMan::HoldsTarget());
  root->CurMatchType(MatchType::FreeRide);
  // The mode alone decides this, before the next step has sent anything.
  EXPECT_FALSE(SlopeTransMan::HoldsTarget());
  // The full 6 is expected at once: the ecosystem's command takes the road slope without the limit
  // of a point a second.
  ride.roadSlope = 6;
  ride.speed = 7.5f;
  loop().RunFor(1);
  EXPECT_EQ(WriteMark(), mark);
  EXPECT_EQ(eco, (std::vector<std::string>{"power 150 85", "res 6.000000 7.500000"}));
}

TEST_F(SlopeTransManTest, TwoCallersShareOneGradePointPerSecond) {
  // The routine also asks for the grade, so it is stopped to leave the direct calls as the source
  // of movement.
  stm.Empty();
  ride.slopeForCal = 8;
  EXPECT_FLOAT_EQ(TrainerGrade::GetCurrentSlope(), 1);
  for (int i = 0; i < 6; ++i) {  // the control loop and the road-feel loop, half a second apart
    loop().RunFor(0.5);
    TrainerGrade::GetCurrentSlope();
  }
  // Six calls half a second apart cover 3 s, so the grade goes from 1 to 4. A full point for each
  // call would have reached 7.
  EXPECT_NEAR(TrainerGrade::LastSlopeSended(), 4.0f, 0.05f);
  // The arguments are the present grade, the wanted grade and the seconds passed: from 16 to -3 in
  // 0.1 s goes straight there, while from 2 to -3 after 5 s stops at 1.
  EXPECT_FLOAT_EQ(TrainerGrade::Step(16, -3, 0.1), -3);  // above 15 % the grade may jump
  EXPECT_FLOAT_EQ(TrainerGrade::Step(2, -3, 5), 1);       // a long pause still moves one point
}

}  // namespace
}  // namespace quorin

namespace quorin {
namespace {

class TrainerControlRegistration : public testing::DataDirTest {};

TEST_F(TrainerControlRegistration, TheRootBuildsTheControlLoopInItsSlot) {
  // Registration comes before the root is made, so that the root finds the control loop's entry
  // when it builds its slots.
  RegisterTrainerControl();
  auto go = engine::GameObject::Create("GameController");
  auto* root = go->AddComponent<GameController>();
  auto* stm = root->Get<SlopeTransMan>();
  ASSERT_NE(stm, nullptr);
  auto slots = root->BuiltSlots();
  EXPECT_NE(std::find(slots.begin(), slots.end(), 26), slots.end());
  stm->SetGradeAndTargetPowerThreadOn();
  auto first = stm->gradeCoroutine.Id();
  stm->SetGradeAndTargetPowerThreadOn();  // only the first call starts anything
  // The same routine id proves that the second call kept the first routine and did not replace it.
  EXPECT_EQ(stm->gradeCoroutine.Id(), first);
  EXPECT_TRUE(stm->gradeCoroutine.IsRunning());
  // Registration connects the device hub's hooks as well as filling the slot.
  EXPECT_TRUE(static_cast<bool>(BLEBridge::hooks.onFtmsSupported));
  // The root goes before the registration it was built from is taken back.
  engine::GameObject::DestroyImmediate(go.get());
  UnregisterTrainerControl();
}

}  // namespace
}  // namespace quorin
