/*
 * Feeds hand-built JSON replies to a TrainingMan and checks the dictionaries, step position and
 * targets that come out of it. The small builders make a minimal valid reply, and a test then
 * extends or spoils one part of it. The fixture gives the rider two different power references and
 * registers its own TrainingMan as the shared instance. Tests that need a running workout go
 * through Ride(), which parses and selects one, before they move the clock, skip, finish or read a
 * target. The parse calls checked here answer 0 on success and -1 on refusal.
 */
#include "workouts/model/TrainingMan.h"

#include <gtest/gtest.h>

#include "devices/bridge/BLEBridge.h"
#include "engine/Log.h"
#include "net/api/EventApi.h"
#include "shell/GameController.h"
#include "testing/EngineTest.h"

namespace quorin {
namespace {

using json = nlohmann::json;

// The duration sits in an object under "value", which is the shape the normal-workout parser
// reads. The steps of a music class carry a plain number instead, so this builder does not fit
// them.
json Step(int seconds, json targets = json::array(), int intensity = 0) {
  return {{"intensity", intensity}, {"duration", {{"value", seconds}}}, {"target", targets}};
}
// Type 4 marks a power target. The other types used below are 3 for cadence, 5 for the minimum and
// 6 for the maximum heart rate.
json Power(double value, const char* unit) { return {{"type", 4}, {"value", value}, {"unit", unit}}; }
// The wid becomes the key in workoutDict. Ride() looks up the default 77, so a test that passes
// another id has to select its workout itself.
json Workout(json steps, int wid = 77) {
  return {{"wid", wid}, {"name", "Ladder"}, {"IF", 0.8}, {"TSS", 40.5}, {"intro", "steady"}, {"steps", steps}};
}

// The fixture owns the game objects through root and hubGo, while gc and hub are plain pointers
// into them and go stale once those are reset. The TrainingMan is a member, so each test starts
// with empty dictionaries.
class TrainingManTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::Log::SetEcho(false);
    root = engine::GameObject::Create("GameController");
    gc = root->AddComponent<GameController>();
    gc->SetCurMatchTypeDirectly(MatchType::Workout);
    // The two references differ on purpose of the checks below: a 75 % target gives 150 W from the
    // FTP but 135 W from the spin ability, so the result shows which one was used.
    gc->userInfo.FTP = 200;
    gc->userInfo.spinAbility = 180;
    hubGo = engine::GameObject::Create("BLE");
    hub = hubGo->AddComponent<BLEBridge>();
    TrainingMan::SetInstance(&tm);
  }
  void TearDown() override {
    // The instance points at a member of this fixture, so it is cleared before the fixture goes
    // away, and before the objects it may look up are released.
    TrainingMan::SetInstance(nullptr);
    hubGo.reset();
    root.reset();
    EngineTest::TearDown();
  }
  // Parses `steps` as workout 77 and selects it.
  NormalWorkoutPtr Ride(json steps) {
    // EXPECT is used because ASSERT needs a function returning void. After a refused parse, at(77)
    // throws unless an earlier parse had already stored that workout.
    EXPECT_EQ(tm.ParseOneNormalWorkout(Workout(steps), nullptr), 0) << tm.lastError;
    tm.selectedNormalWorkout = tm.workoutDict.at(77);
    return tm.selectedNormalWorkout;
  }
  std::shared_ptr<engine::GameObject> root, hubGo;
  GameController* gc = nullptr;
  BLEBridge* hub = nullptr;
  TrainingMan tm;
};

// A repeat block is flattened in place: 60 + 2 x (30 + 30) + 120 = 300 s. The block with repeat 0
// adds nothing, so its 999 s step must not appear in the ends or in the total.
TEST_F(TrainingManTest, RepeatBlocksExpandWithRunningPositionsAndTimes) {
  json tipped = Step(30);
  // A step tip's offset counts from the start of its own step, so the two copies begin at 60 + 10
  // = 70 s and 120 + 10 = 130 s.
  tipped["tips"] = json::array({{{"offset", 10}, {"tip", "spin up"}, {"last", 5}}});
  json steps = json::array({Step(60),
                            {{"repeat", 2}, {"steps", json::array({tipped, Step(30)})}},
                            Step(120),
                            {{"repeat", 0}, {"steps", json::array({Step(999)})}}});
  json w = Workout(steps);
  w["tips"] = json::array({{{"offset", 1}, {"tip", "whole"}, {"last", 3}}});
  ASSERT_EQ(tm.ParseOneNormalWorkout(w, nullptr), 0) << tm.lastError;
  const NormalWorkout& n = *tm.workoutDict.at(77);
  ASSERT_EQ(n.stepList.size(), 6u);
  std::vector<int> ends;
  for (auto& s : n.stepList) ends.push_back(s->endTime);
  EXPECT_EQ(ends, (std::vector<int>{60, 90, 120, 150, 180, 300}));
  EXPECT_EQ(n.duration, 300);
  EXPECT_NE(n.stepList[1], n.stepList[3]);  // every repetition makes its own step
  ASSERT_EQ(n.tipList.size(), 3u);
  // Index 3 is the second copy of the tipped step, after the opening step and the first round's
  // two steps.
  EXPECT_EQ(n.tipList[1]->step, 3);
  EXPECT_FLOAT_EQ(n.tipList[1]->beginTime, 130);
  EXPECT_EQ(n.tipList[2]->step, -1);  // the workout-level tip follows the step tips
  // The begin time stays 0 although this tip carries an offset of 1.
  EXPECT_FLOAT_EQ(n.tipList[2]->beginTime, 0);
  // The reply has no keys for these three, so the record's defaults must stand.
  EXPECT_EQ(n.creater, "Quorin");
  EXPECT_EQ(n.lid, 0);
  EXPECT_FALSE(n.direction);
}

// A target of -1 means none was given, while a power of 0 means it was given but could not be read
// as a number. The rows check that "W" is stored as "w", that a cadence of 0.05 becomes 0, that
// the later of two power targets wins (85, not 80), that a null or unknown type is ignored, and
// that an unreadable value keeps its unit.
TEST_F(TrainingManTest, TargetsAndDefaultsOfAStep) {
  struct Case {
    json targets;
    float power, cadence;
    std::optional<std::string> unit;
  } cases[] = {
      {json::array({Power(75, "W")}), 75, -1, "w"},
      {json::array({{{"type", 3}, {"value", 0.05}}}), -1, 0, std::nullopt},
      {json::array({{{"type", 3}, {"value", 90}}, Power(80, "%"), Power(85, "%")}), 85, 90, "%"},
      {json::array({{{"type", nullptr}, {"value", 5}}, {{"type", 9}, {"value", 5}}}), -1, -1, std::nullopt},
      {json::array({{{"type", 4}, {"value", "x"}, {"unit", "%"}}}), 0, -1, "%"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(tm.ParseOneNormalWorkout(Workout(json::array({Step(60, c.targets)})), nullptr), 0) << c.targets;
    const WorkoutStep& s = *tm.workoutDict.at(77)->stepList[0];
    EXPECT_FLOAT_EQ(s.targetPower, c.power) << c.targets;
    EXPECT_FLOAT_EQ(s.targetCadence, c.cadence) << c.targets;
    EXPECT_EQ(s.unit, c.unit) << c.targets;
  }
}

// The stored record is passed in as the one to fill, so a parser that wrote fields before checking
// the whole reply would damage it. Each refusal must leave it as it was.
TEST_F(TrainingManTest, RequiredKeysAbortAndLeaveWhatWasStored) {
  Ride(json::array({Step(60)}));
  NormalWorkoutPtr before = tm.workoutDict.at(77);
  // A repeat block inside another repeat block is refused.
  json nested = json::array({{{"repeat", 2}, {"steps", json::array({{{"repeat", 2}, {"steps", json::array()}}})}}});
  json noUnit = json::array({Step(60, json::array({{{"type", 4}, {"value", 5}}}))});
  // Structured workouts have four intensity names, so 0 to 3 are valid and 4 is one past the end.
  // Music classes have five names and do accept 4.
  json badIntensity = json::array({Step(60, json::array(), 4)});
  // A duration given as text is refused, whereas a power value given as text only reads as 0.
  json stringDuration = json::array({{{"intensity", 0}, {"duration", {{"value", "60"}}}, {"target", json::array()}}});
  for (const json& steps : {nested, noUnit, badIntensity, stringDuration}) {
    EXPECT_EQ(tm.ParseOneNormalWorkout(Workout(steps), before), -1) << steps;
    EXPECT_FALSE(tm.lastError.empty());
  }
  json noName = Workout(json::array({Step(60)}));
  noName.erase("name");
  EXPECT_EQ(tm.ParseOneNormalWorkout(noName, before), -1);
  // This compares pointers, so the entry must still be the same object. The next two checks make
  // sure its contents were not half overwritten.
  EXPECT_EQ(tm.workoutDict.at(77), before);
  EXPECT_EQ(before->stepList.size(), 1u);
  EXPECT_EQ(before->name, "Ladder");
}

// Two billion rounds of two steps would overflow an int count and could not be held in memory, so
// the limit has to stop the expansion itself. The limit is inclusive: 5,000 x 2 = 10,000 steps
// pass and one more is refused.
TEST_F(TrainingManTest, MoreThanTenThousandStepsFailTheParse) {
  json block = {{"repeat", 2000000000}, {"steps", json::array({Step(1), Step(1)})}};
  EXPECT_EQ(tm.ParseOneNormalWorkout(Workout(json::array({block})), nullptr), -1);
  EXPECT_EQ(tm.workoutDict.count(77), 0u);
  json exact = {{"repeat", 5000}, {"steps", json::array({Step(1), Step(1)})}};
  ASSERT_EQ(tm.ParseOneNormalWorkout(Workout(json::array({exact})), nullptr), 0);
  EXPECT_EQ(tm.workoutDict.at(77)->stepList.size(), 10000u);
  EXPECT_EQ(tm.ParseOneNormalWorkout(Workout(json::array({exact, Step(1)})), nullptr), -1);
  // Tips copied by a repeat block are bounded too: 30 tips x 5,000 repetitions.
  json tipped = Step(1);
  tipped["tips"] = json::array();
  for (int i = 0; i < 30; ++i) tipped["tips"].push_back({{"offset", 0}, {"tip", "t"}, {"last", 1}});
  // This gives 5,000 steps, well under the step limit, but 150,000 tips, so only the bound on tips
  // can refuse it.
  json many = {{"repeat", 5000}, {"steps", json::array({tipped})}};
  // Id 79 is used because 77 is already stored by the successful parse above, which would spoil
  // the check that nothing was added.
  EXPECT_EQ(tm.ParseOneNormalWorkout(Workout(json::array({many}), 79), nullptr), -1);
  EXPECT_EQ(tm.workoutDict.count(79), 0u);
}

// Covers what sets a music class apart from a structured workout: audio keys are rewritten, the
// totals are summed from the parts, and the lines form a route that is repeated for the ride.
TEST_F(TrainingManTest, MusicClassFilesLinesAndMap) {
  json music = {{"cid", 9}, {"name", "Beat"}, {"posture", 1}, {"duration", 1}, {"level", 2}, {"map_id", 12},
                {"files", json::array({{{"key", "intro.ogg"}, {"addr", "a"}, {"size", 100}, {"hash", "h"}, {"time", 1}},
                                       {{"key", "b.ogg.ogg"}, {"addr", "b"}, {"size", 50}, {"hash", "h"}, {"time", 1}}})},
                {"steps", json::array({{{"intensity", 2}, {"duration", 40}, {"posture", 1}, {"music", "x.ogg"}, {"target", json::array()}},
                                       {{"intensity", 4}, {"duration", 20}, {"posture", 1}, {"music", "y"}, {"target", json::array()},
                                        {"tips", json::array({{{"offset", 5}, {"tip", "t"}, {"last", 2}, {"key", "k"}, {"action", 3}}})}}})},
                {"lines", json::array({{{"id", 5}, {"dir", true}}, {{"id", 7}, {"dir", false}}, {{"id", 5}, {"dir", true}}})}};
  ASSERT_EQ(tm.ParseOneMusicWorkout(nullptr, music), 0) << tm.lastError;
  const MusicWorkout& m = *tm.musicWorkoutDict.at(9);
  EXPECT_EQ(m.musicFileList[0].key, "intro.mp3");
  // Each ".ogg" in the key is replaced, not just the last one.
  EXPECT_EQ(m.musicFileList[1].key, "b.mp3.mp3");
  EXPECT_EQ(m.totalSize, 150);
  EXPECT_EQ(m.map_id, 6);  // "map_id" without "map_label"
  EXPECT_EQ(m.map_label, "default");
  // The sum of the steps, 40 + 20, wins over the reply's own duration of 1.
  EXPECT_EQ(m.duration, 60);
  EXPECT_EQ(m.stepList[1]->nameKey, "Cool Down");
  EXPECT_FLOAT_EQ(m.stepList[1]->beginTime, 40);
  EXPECT_EQ(m.stepList[0]->musicName, "x.mp3");
  // The tip belongs to the second step, which starts at 40 s, and its offset adds 5.
  EXPECT_FLOAT_EQ(m.tipList[0]->beginTime, 45);
  EXPECT_EQ(m.tipList[0]->step, 1);
  ASSERT_EQ(m.lines.size(), 2u);  // the repeated closing line is dropped
  std::vector<int> ids = m.GetLineId();
  // Two remaining lines times ten rounds give 20 ids that alternate 5, 7, so index 2 opens the
  // second round and index 19 closes the last.
  ASSERT_EQ(ids.size(), 20u);
  EXPECT_EQ(ids[2], 5);
  EXPECT_EQ(ids[19], 7);
  // A single line is both first and last. It must not be dropped as a repeated closing line, or
  // the route would be empty.
  music["lines"] = json::array({{{"id", 5}, {"dir", true}}});
  // Passing the stored class refills that same object, which is why m shows the new lines without
  // another lookup.
  ASSERT_EQ(tm.ParseOneMusicWorkout(tm.musicWorkoutDict.at(9), music), 0);
  EXPECT_EQ(m.lines.size(), 1u);
  // A reply without lines has to clear those of the previous parse, not keep them.
  music.erase("lines");
  ASSERT_EQ(tm.ParseOneMusicWorkout(tm.musicWorkoutDict.at(9), music), 0);
  EXPECT_TRUE(m.GetLineId().empty());
  EXPECT_TRUE(m.GetLineDir().empty());
}

// Class objects are shared with whoever holds them, so parsing again must update the known object
// and not swap in a new one. The category lists, by contrast, are rebuilt on each parse.
TEST_F(TrainingManTest, CatalogueKeepsTheFirstClassObjectAndOwnClasses) {
  auto klass = [](int id, bool has) {
    return json{{"classid", id}, {"classname", "c"}, {"type", "t"}, {"difficulty", 1}, {"is_music", false},
                {"thumb", "p"}, {"is_has", has}};
  };
  json cat = {{"name", "A"}, {"intro", ""}, {"image", ""}, {"personal", 0}, {"last_classid", 1},
              {"content", json::array({klass(1, true), klass(2, false)})},
              {"last_workout", {{"wid", 3}, {"train_at", 4}, {"process", 5}, {"cat_id", 6}}}};
  // A category without "content" is still listed, with no classes.
  json empty = {{"name", "B"}, {"intro", ""}, {"image", ""}, {"personal", 0}, {"last_classid", 0}};
  ASSERT_EQ(tm.ParseAllWorkoutCat(json::array({cat, empty})), 0) << tm.lastError;
  PreWorkoutPtr first = tm.preWorkoutDict.at(1);
  ASSERT_EQ(tm.cats.size(), 2u);
  ASSERT_EQ(tm.purchasedCats.size(), 2u);
  EXPECT_EQ(tm.cats[0]->workouts.size(), 2u);
  // The filter works on classes, not categories: only class 1 has is_has set, yet both categories
  // stay in the purchased list.
  EXPECT_EQ(tm.purchasedCats[0]->workouts.size(), 1u);
  EXPECT_TRUE(tm.cats[1]->workouts.empty());
  // The category's last_workout ends up on class 1, the one last_classid names.
  EXPECT_EQ(first->lastWorkout.process, 5);
  ASSERT_EQ(tm.ParseAllWorkoutCat(json::array({cat})), 0);
  EXPECT_EQ(tm.cats.size(), 1u);
  EXPECT_EQ(tm.preWorkoutDict.at(1), first);

  json detail = {{"classid", 1}, {"classname", "renamed"}, {"difficulty", 9}, {"publisher", "pub"}, {"intro", "i"},
                 {"thumb", "t"}, {"content", json::array({{{"name", "week 1"}, {"workouts", json::array({
                     {{"wid", 46580}, {"name", "ftp"}, {"IF", 1}, {"TSS", 2}, {"intro", ""}, {"time", 1200}, {"thumb", "c"}}})}}})}};
  ASSERT_EQ(tm.ParseNormalWorkoutList(detail), 0) << tm.lastError;
  EXPECT_EQ(first->classname, "c");  // a known class keeps its name
  EXPECT_EQ(first->publisher, "pub");
  // The detail reply carries no last workout, so the 5 from the catalogue goes back to 0.
  EXPECT_EQ(first->lastWorkout.process, 0);
  ASSERT_EQ(first->workoutLists.size(), 1u);
  EXPECT_EQ(tm.workoutDict.at(46580)->cid, 1);
  EXPECT_TRUE(tm.workoutDict.at(46580)->isFTP);
}

// The rider's rank is the 1-based position of selfUid among the rows, so selfUid is set before
// parsing. If the rider is not among them the rank is 0, and the rest still comes from the
// separate "rank" row.
TEST_F(TrainingManTest, LeaderboardFindsTheRidersOwnRow) {
  auto row = [](int uid) {
    return json{{"uid", uid}, {"username", "u"}, {"avatar", ""}, {"score", 10}, {"cadence_hits", 2},
                {"scores", json::array({1, 0, 3})}};
  };
  tm.selfUid = 30;
  ASSERT_EQ(tm.ParseMusicRank({{"ranks", json::array({row(10), row(20), row(30)})}, {"rank", row(30)}}), 0);
  EXPECT_EQ(tm.musicSelfRank.rank, 3);
  EXPECT_TRUE(tm.musicSelfRank.haveCadence);
  EXPECT_FALSE(tm.musicSelfRank.havePower);
  ASSERT_EQ(tm.ParseMusicRank({{"ranks", json::array({row(10)})}, {"rank", row(30)}}), 0);
  EXPECT_EQ(tm.musicSelfRank.rank, 0);
  EXPECT_EQ(tm.musicSelfRank.uid, 30);
  // The three rows of the earlier reply are gone, so a parse replaces the board and does not add
  // to it.
  EXPECT_EQ(tm.musicRankDic.size(), 1u);
  // Both pairs have the key 3, and the later value wins.
  ASSERT_EQ(tm.ParseTeamWorkoutParams(json::array({json::array({3, 10}), json::array({3, 12})})), 0);
  EXPECT_EQ(tm.teamWorkoutParamDict.at(3), 12);
}

// Watts come out whole, with halves going to the even neighbour: 212.5 gives 212 and 213.5 gives
// 214. A percentage is taken from the FTP on a bicycle and from the spin ability on a spinning
// bike, then scaled by the multiplier: 0.75 x 200 x 1.1 = 165. A step with only a cadence target
// gives 0.
TEST_F(TrainingManTest, TargetPowerOfTheCurrentStep) {
  struct Case {
    json target;
    ConnectMode mode;
    float multiplier, watts;
  } cases[] = {
      {Power(75, "%"), ConnectMode::Bicycle, 1, 150},
      {Power(75, "%"), ConnectMode::SpinningBike, 1, 135},
      {Power(212.5, "w"), ConnectMode::Bicycle, 1, 212},
      {Power(213.5, "w"), ConnectMode::Bicycle, 1, 214},
      {Power(75, "%"), ConnectMode::Bicycle, 1.1f, 165},
      {json{{"type", 3}, {"value", 80}}, ConnectMode::Bicycle, 1, 0},
  };
  for (const Case& c : cases) {
    // The mode and the multiplier outlive a case because hub and tm are shared by the loop, so
    // each case sets both.
    hub->SetMode(c.mode);
    Ride(json::array({Step(60, json::array({c.target}))}));
    tm.MultiParam(c.multiplier);
    EXPECT_FLOAT_EQ(tm.TargetPower(), c.watts) << c.target;
  }
}

// From 1, 31 steps down would reach 0.69 and 70 steps up from 0.7 would reach 1.4, so both loops
// run past their bound.
TEST_F(TrainingManTest, MultiplierStaysWithinItsBounds) {
  for (int i = 0; i < 31; ++i) tm.MultiParam(tm.MultiParam() - 0.01f);
  EXPECT_FLOAT_EQ(tm.MultiParam(), 0.7f);
  for (int i = 0; i < 70; ++i) tm.MultiParam(tm.MultiParam() + 0.01f);
  EXPECT_FLOAT_EQ(tm.MultiParam(), 1.3f);
}

// The two lookups treat a boundary differently. At 60 s JumpToStep stays on the step that ends
// there, while GetStep already returns the next one. Past the end JumpToStep holds the last step,
// and GetStep returns null from 180 s on.
TEST_F(TrainingManTest, StepAtAClock) {
  Ride(json::array({Step(60), Step(60), Step(60)}));
  struct Case {
    float t;
    int index;
  } cases[] = {{0, 0}, {60, 0}, {61, 1}, {500, 2}};
  for (const Case& c : cases) {
    tm.JumpToStep(c.t);
    EXPECT_EQ(tm.StepIndex(), c.index) << c.t;
  }
  EXPECT_EQ(tm.GetStep(60), tm.selectedNormalWorkout->stepList[1].get());
  EXPECT_EQ(tm.GetStep(180), nullptr);
}

// Skipping 20 s into a 60 s step records the 40 s that were left.
TEST_F(TrainingManTest, SkipEndsTheStepAtOnce) {
  Ride(json::array({Step(60), Step(60)}));
  tm.Skip(20);
  EXPECT_FLOAT_EQ(tm.skipedTime, 40);
  EXPECT_TRUE(tm.skipedTraining);
}

// Heart targets are percentages of the MHR: 80 % and 90 % of 180 give 144 and 162. The second half
// samples the heart rate in workout 35285, where only readings taken in the right step count.
TEST_F(TrainingManTest, HeartTargetsAndTheThresholdTest) {
  gc->userInfo.MHR = 180;
  Ride(json::array({Step(60, json::array({{{"type", 5}, {"value", 80}}, {{"type", 6}, {"value", 90}}}))}));
  EXPECT_FLOAT_EQ(tm.TargetMinHeart(), 144);
  EXPECT_FLOAT_EQ(tm.TargetMaxHeart(), 162);

  json steps = json::array();
  for (int i = 0; i < 23; ++i) steps.push_back(Step(10));
  ASSERT_EQ(tm.ParseOneNormalWorkout(Workout(steps, 35285), nullptr), 0);
  // Selected by hand, because Ride() would bring back workout 77.
  tm.selectedNormalWorkout = tm.workoutDict.at(35285);
  tm.JumpToStep(205);  // step 21 runs from 210
  tm.CalCulateTestHeart(150);
  EXPECT_FLOAT_EQ(tm.avgHeartRateForTest, 0);
  tm.JumpToStep(215);
  tm.CalCulateTestHeart(150);
  tm.CalCulateTestHeart(160);
  // A reading this close to zero must be left out: (150 + 160) / 2 = 155, while counting it would
  // pull the average down to about 103.
  tm.CalCulateTestHeart(0.05f);
  EXPECT_FLOAT_EQ(tm.avgHeartRateForTest, 155);
}

// With a single step, entering the next one finishes the workout and leaves the index at 0, so the
// current step stays valid. A second call must not move it either.
TEST_F(TrainingManTest, LastStepFinishesOnceAndEmptyDataResets) {
  Ride(json::array({Step(60)}));
  tm.EnterNextStep();
  EXPECT_TRUE(tm.isFinish);
  EXPECT_EQ(tm.StepIndex(), 0);
  EXPECT_FALSE(tm.stepStart);
  tm.EnterNextStep();
  EXPECT_EQ(tm.StepIndex(), 0);

  // ERG and the multiplier are moved off their defaults first, so the checks after EmptyData()
  // show a real reset.
  gc->ErgOn(false);
  tm.MultiParam(1.2f);
  tm.EmptyData();
  EXPECT_TRUE(gc->ErgOn());
  EXPECT_FLOAT_EQ(tm.MultiParam(), 1);
  EXPECT_FALSE(tm.selectedNormalWorkout);
  EXPECT_FALSE(tm.isFinish);
  EXPECT_TRUE(tm.stepStart);
}

// AdoptRaceData() parses the raw replies held by the session and returns how many workouts it took
// over, so the broken one is not counted.
TEST_F(TrainingManTest, TheSessionsPlainRepliesAreTakenOver) {
  auto& plain = EventApi::raceData;
  // raceData is static and outlives the fixture, so entries are cleared before the test and the
  // workouts again at its end.
  plain.workoutDict.clear();
  plain.musicWorkoutDict.clear();
  // The last value, 5, is the class id expected in cid after the takeover.
  plain.workoutDict[77] = {77, 1, Workout(json::array({Step(60), Step(30)})), 5};
  json broken = Workout(json::array({Step(60)}), 78);
  broken.erase("name");
  plain.workoutDict[78] = {78, 1, broken, 0};
  EXPECT_EQ(tm.AdoptRaceData(), 1);
  ASSERT_TRUE(tm.workoutDict.count(77));
  EXPECT_EQ(tm.workoutDict.at(77)->stepList.size(), 2u);
  EXPECT_EQ(tm.workoutDict.at(77)->cid, 5);
  EXPECT_EQ(tm.workoutDict.count(78), 0u);  // unreadable: left out
  EXPECT_EQ(tm.AdoptRaceData(), 0);           // held with its steps now
  plain.workoutDict.clear();
}

// On a spinning bike the watts are divided by the spin ability, so a reference of 0 must give 0
// and not a division by zero. The bicycle ignores that value: 150 / 200 = 0.75. With a spin
// ability of 300 the result is 0.5.
TEST_F(TrainingManTest, WattsTargetWithoutAReferenceHasNoFraction) {
  WorkoutStep s;
  s.unit = "w";
  s.targetPower = 150;
  EXPECT_FLOAT_EQ(s.TargetPowerPercent(ConnectMode::SpinningBike, 200, 0), 0);
  EXPECT_FLOAT_EQ(s.TargetPowerPercent(ConnectMode::Bicycle, 200, 0), 0.75f);
  EXPECT_FLOAT_EQ(s.TargetPowerPercent(ConnectMode::SpinningBike, 200, 300), 0.5f);
}

}  // namespace
}  // namespace quorin
