/*
 * Answers the app's workout, ranking and avatar requests on the local HTTP server with JSON built
 * from fixture constants. RouteLocalWorkouts serves one ladder class and its workout;
 * RouteLocalLibrary serves the catalogue, further classes, rankings and the pictures, among them
 * those the ladder class links to. Both wrap their JSON handlers in a token guard, while the
 * pictures need no token. Load figures and charts are worked out from the same steps the app
 * receives, so a list, a workout and its picture agree. A rider's best score is not kept here:
 * each ranking request looks it up in the history.
 */
#include "local/LocalWorkouts.h"

#include "local/LocalHistory.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "local/LocalRewards.h"
#include "engine/image/Image.h"
#include "foundation/StringExtension.h"
#include "local/servers/LocalPictures.h"

#include "net/http/RequestUrl.h"

namespace quorin::app {
namespace {

using json = nlohmann::json;
using Request = testing::LocalHttpServer::Request;
using Reply = testing::LocalHttpServer::Reply;

// Intensity is 2 for a warm-up, 0 for an effort, 1 for an easy step and 3 for a cool down, as
// LibrarySteps uses them. Target type 4 is the power in percent of FTP, the only one that the load
// and the charts read; type 3 is fixed at 90 here.
json Step(int intensity, int seconds, int percent) {
  return {{"intensity", intensity},
          {"duration", {{"value", seconds}}},
          {"target", json::array({{{"type", 4}, {"value", percent}, {"unit", "%"}}, {{"type", 3}, {"value", 90}}})}};
}

// The time and the power targets of `steps`, repeats unrolled: seconds, and the sum of each
// second's target (a share of FTP) to the fourth power.
void Weigh(const json& steps, double* seconds, double* fourth) {
  // Adds to the two sums and never clears them, so the caller starts both at zero and a repeat can
  // recurse into the same pair.
  for (const json& s : steps) {
    // An entry with "repeat" is a container: only its inner steps count, once for each round.
    if (s.contains("repeat")) {
      for (int i = 0; i < s.value("repeat", 1); ++i) Weigh(s.value("steps", json::array()), seconds, fourth);
      continue;
    }
    // The contains test has to come first, because indexing a const json object by a missing key
    // is undefined. A step without a duration weighs nothing.
    const double t = s.contains("duration") ? s["duration"].value("value", 0.0) : 0.0;
    double share = 0;
    // With no type 4 target the share stays 0, so the step adds time but no power and pulls the
    // average down.
    for (const json& target : s.value("target", json::array()))
      if (target.value("type", 0) == 4) share = target.value("value", 0.0) / 100;
    *seconds += t;
    *fourth += t * share * share * share * share;
  }
}

}  // namespace

// Gives the pair IF and TSS. LibrarySteps(70), four minutes at 50, 70, 55 and 45 percent, has a
// mean fourth power of about 0.1088, whose fourth root 0.574 rounds to an IF of 0.57; the TSS is
// then 100 * 240 / 3600 * 0.57 * 0.57, rounded to 2.17.
std::pair<double, double> LocalWorkoutLoad(const json& steps) {
  double seconds = 0, fourth = 0;
  Weigh(steps, &seconds, &fourth);
  // An empty list, or steps without any time, would otherwise divide by zero on the next line.
  if (seconds <= 0) return {0, 0};
  const double IF = std::round(100 * std::pow(fourth / seconds, 0.25)) / 100;
  // Uses the IF already rounded to two places, so the TSS can be recomputed from the two figures
  // the app is sent. One hour at an IF of 1 gives 100.
  return {IF, std::round(100 * seconds / 3600 * IF * IF * 100) / 100};
}

namespace {

// A workout's summary members of its load, from its steps.
void SetLoad(json& w, const json& steps) {
  // The load is worked out in full before anything is written to w, so `steps` may be a member of
  // w itself, as it is in Workout.
  auto [IF, TSS] = LocalWorkoutLoad(steps);
  w["IF"] = IF;
  w["TSS"] = TSS;
}

// The repeat runs twice, so unrolled the workout has six steps: 0, then 1 and 2, then the same two
// again as 3 and 4, then 5. That is why the last step reads entry 5 of the fixture's arrays and
// the closing tip names step 5.
json Workout() {
  using F = LocalWorkoutFixture;
  // Held in a variable because only this step of the repeat gets a tip of its own. The tip's words
  // are fixed and do not follow kStepPercent.
  json hold = Step(0, F::kStepSeconds[1], F::kStepPercent[1]);
  hold["tips"] = json::array({{{"offset", 5}, {"tip", "Hold 75 % and keep the cadence near 90"}, {"last", 4}}});
  json w = {{"wid", F::kWorkoutId},
            {"name", "Local ladder"},
            {"intro", "A short ladder of rising steps round the Lakeside Loop"},
            {"entrance", {{"id", 1}, {"dir", true}}},
            {"steps", json::array({Step(2, F::kStepSeconds[0], F::kStepPercent[0]),
                                   {{"repeat", 2}, {"steps", json::array({hold, Step(0, F::kStepSeconds[2], F::kStepPercent[2])})}},
                                   Step(3, F::kStepSeconds[5], F::kStepPercent[5])})},
            {"tips", json::array({{{"offset", 0}, {"tip", "Well done"}, {"last", 3}, {"step", 5}}})}};
  // Comes last because it needs the finished steps; the summary in ClassDetail takes its load from
  // these same steps.
  SetLoad(w, w["steps"]);
  return w;
}

// `base` is the server's address, put before the picture paths so that the app gets whole
// addresses. The cover and chart routes behind them are added by RouteLocalLibrary.
json ClassDetail(const std::string& base) {
  using F = LocalWorkoutFixture;
  json summary = {{"wid", F::kWorkoutId}, {"name", "Local ladder"},
                  {"intro", "A short ladder"}, {"time", F::kLength},
                  {"thumb", base + LocalLibraryFixture::kChartPrefix + std::to_string(F::kWorkoutId) + ".png"}};
  SetLoad(summary, Workout()["steps"]);
  // A workout of the class whose steps the server cannot give whole (its reply lacks them).
  json broken = summary;
  // Only the id and the name change: the time, the load and the chart address stay those of the
  // whole workout, so the list looks normal and the lack shows when the workout itself is asked
  // for.
  broken["wid"] = F::kBrokenWorkoutId;
  broken["name"] = "Tempo ladder";
  return {{"classid", F::kClassId},  {"classname", "Local class"}, {"difficulty", 2},
          {"publisher", "Quorin"},   {"intro", "Two ladder workouts that build steady power"},
          {"thumb", base + LocalLibraryFixture::kCoverPrefix + std::to_string(F::kClassId) + ".png"},
          {"is_music", false},
          {"content", json::array({{{"name", "Week 1"}, {"workouts", json::array({summary, broken})}}})}};
}

// The app's result code travels inside the JSON body, next to the data.
Reply Envelope(const json& data) { return Reply::Json(json{{"code", 200}, {"data", data}}.dump()); }
// A miss is told by the code in the body too, unlike the picture routes, which answer with
// Reply::Status(404).
Reply NotFound() { return Reply::Json(R"({"code":404,"msg":"not found"})"); }

}  // namespace

void RouteLocalWorkouts(testing::LocalHttpServer& http, std::function<bool(const std::string& token)> tokenValid) {
  // Works in layers: the first call takes the answer, the second the path prefix, and the result
  // is the handler run for each request. All are captured by value, since the handlers live on
  // after this function returns.
  auto guarded = [tokenValid](std::function<Reply(const std::string& id)> answer) {
    return [tokenValid, answer](const std::string& prefix) {
      return [tokenValid, answer, prefix](const Request& r) {
        std::string token = r.Header("Authorization");
        // An empty token, an empty tokenValid function and a refused token all end in the same 401
        // body, before the answer runs.
        if (token.empty() || !tokenValid || !tokenValid(token)) return Reply::Json(R"({"code":401,"error":"token expired"})");
        // What follows the prefix is the id. It is compared as text with the known ids, so "12x"
        // or an empty rest matches no number and ends as not found.
        return answer(r.path.substr(prefix.size()));
      };
    };
  };
  std::string classPrefix(RequestUrl::getWorkoutDetailUrl), workoutPrefix(RequestUrl::getRidingWorkoutStepUrl);
  // Read once, while routing, and copied into the handler: the server must already know its
  // address here.
  const std::string base = http.BaseUrl();
  http.RoutePrefix("GET", classPrefix, guarded([base](const std::string& id) {
                     return id == std::to_string(LocalWorkoutFixture::kClassId) ? Envelope(ClassDetail(base)) : NotFound();
                   })(classPrefix));
  http.RoutePrefix("GET", workoutPrefix, guarded([](const std::string& id) {
                     if (id == std::to_string(LocalWorkoutFixture::kBrokenWorkoutId)) {
                       json w = Workout();
                       w["wid"] = LocalWorkoutFixture::kBrokenWorkoutId;
                       // The reply is still a success with name, tips and load; only the steps are
                       // missing. The load was set inside Workout, before they are erased.
                       w.erase("steps");
                       return Envelope(w);
                     }
                     return id == std::to_string(LocalWorkoutFixture::kWorkoutId) ? Envelope(Workout()) : NotFound();
                   })(workoutPrefix));
}

}  // namespace quorin::app

// --- the workout library -------------------------------------------------------------------

namespace quorin::app {
namespace {

using LF = LocalLibraryFixture;

// Four minutes: a warm-up, an effort at `percent`, an easy minute and a cool down.
json LibrarySteps(int percent) {
  // The four minutes add up to the 240 seconds that the callers of Summary pass; changing a
  // duration here means changing that number there.
  return json::array({Step(2, 60, 50), Step(0, 60, percent), Step(1, 60, 55), Step(3, 60, 45)});
}

// A workout's effort (percent of FTP): week 2's second workout is the hardest.
int WorkoutEffort(int wid) { return wid == LF::kWeek2Second ? 80 : 70; }

// A library workout's summary: its load is what its steps make.
json Summary(const std::string& base, int wid, const std::string& name, int seconds) {
  // `seconds` is sent as given and not checked against the steps, whereas the load below is
  // computed from them.
  json w = {{"wid", wid},       {"name", name},
            {"intro", "A structured workout round the Lakeside Loop"}, {"time", seconds},
            {"thumb", base + LF::kChartPrefix + std::to_string(wid) + ".png"}};
  SetLoad(w, LibrarySteps(WorkoutEffort(wid)));
  return w;
}

json LibraryWorkout(const std::string& base, int wid, const std::string& name) {
  // Starts from the summary so that both carry the same load and name. The 240 only fills the
  // parameter, as the time is erased again on the next line.
  json w = Summary(base, wid, name, 240);
  w.erase("time");
  w["is_video"] = 0;
  w["entrance"] = {{"id", 1}, {"dir", true}};
  w["steps"] = LibrarySteps(WorkoutEffort(wid));
  return w;
}

// The default name doubles as the mark of an unknown id: ChartPng draws no chart for it. A new
// week workout needs a case here, a place in WeeksClass and an entry in LF::kWeekWorkouts, from
// which the step routes are made.
const char* WorkoutName(int wid) {
  switch (wid) {
    case 511: return "Base one";
    case 512: return "Base two";
    case 521: return "Tempo one";
    case 522: return "Tempo two";
    case LF::kOwnWorkoutId: return "My sweet spot";
    default: return "Workout";
  }
}


// A class of the catalogue with its cover's address (the cover carries its name).
json Class(const std::string& base, int classid, const std::string& name, int difficulty, bool has, bool music = false) {
  // The cover route builds its pictures from the catalogue, so a class made here gets a cover only
  // once Catalogue lists it under type 0, 1 or 4.
  return {{"classid", classid}, {"classname", name}, {"type", music ? "Music" : "Endurance"},
          {"difficulty", difficulty}, {"is_music", music},
          {"thumb", base + LF::kCoverPrefix + std::to_string(classid) + ".png"}, {"is_has", has}};
}

// The class's coach, as the catalogue carries it (a class's detail keeps the coach it had).
json WithCoach(json c, const std::string& base) {
  c["coach"] = {{"name", "Coach Ada"}, {"desc", "Base first"}, {"header", base + LF::kCoachPhoto}};
  return c;
}

// A category of the catalogue. The stand-in keeps no training history (a ride's record does not
// say which class it came from), so no class of it is the one trained last.
json Category(const std::string& name, bool music, json classes) {
  return {{"name", name},     {"intro", ""}, {"image", ""},           {"personal", 0},
          {"last_classid", 0},  {"is_music", music},     {"content", std::move(classes)}};
}

// Types other than 0, 1 and 2 fall through to the rowing list at the end; the catalogue route lets
// just 4 get that far.
json Catalogue(int type, const std::string& base) {
  if (type == 0)
    return json::array(
        {Category("Endurance", false,
                  json::array({Class(base, LocalWorkoutFixture::kClassId, "Local class", 2, false),
                               WithCoach(Class(base, LF::kWeeksClassId, "Two weeks", 3, true), base)})),
         Category("Climbing", false, json::array({Class(base, LF::kClimbClassId, "Climbing", 7, false)})),
         // Music classes ridden on a bicycle (the task centre's jump turns to them).
         Category("Music", true, json::array({Class(base, LF::kMusicClassId, "Second beats", 1, false, true)}))});
  // Both types list the same classes and differ only in the category's name, which is why the
  // covers are built from type 1 alone.
  if (type == 1 || type == 2) {
    json c = json::array({Class(base, 66, "Local music class", 2, true, true),
                          Class(base, LF::kMusicClassId, "Second beats", 1, false, true)});
    return json::array({Category(type == 2 ? "Live classes" : "Classes", true, c)});
  }
  return json::array({Category("Rowing", true,
                               json::array({Class(base, LF::kRowClassId, "Row basics", 2, true, true)}))});
}

// Also serves as the mould for the climbing class, whose route replaces the id, the name and the
// content.
json WeeksClass(const std::string& base) {
  auto week = [&](const char* name, int a, int b) {
    return json{{"name", name},
                {"workouts", json::array({Summary(base, a, WorkoutName(a), 240),
                                          Summary(base, b, WorkoutName(b), 240)})}};
  };
  return {{"classid", LF::kWeeksClassId}, {"classname", "Two weeks"}, {"difficulty", 3},
          {"publisher", "Quorin"},        {"intro", "Two weeks of base and tempo"}, {"thumb", ""},
          {"is_music", false},            {"coach", {{"name", "Coach Ada"}, {"desc", "Base first"}, {"header", ""}}},
          {"content", json::array({week("Week 1", 511, 512), week("Week 2", 521, 522)})}};
}

// The rider's own workouts take the shape of a class detail with a single group; classid 0 stands
// where a catalogue class has its id.
json OwnWorkouts(const std::string& base) {
  return {{"classid", 0},        {"classname", "My workouts"}, {"difficulty", 0},
          {"publisher", "Quorin"}, {"intro", ""},              {"thumb", ""},
          {"is_music", false},
          {"content", json::array({{{"name", "Mine"},
                                    {"workouts", json::array({Summary(base, LF::kOwnWorkoutId,
                                                                      WorkoutName(LF::kOwnWorkoutId),
                                                                      240)})}}})}};
}

// Only the score varies the figures: cadence_hits is a whole-number tenth of it, so 9857 gives
// 985, and the list of scores is fixed.
json RankRow(int uid, const std::string& name, int score, const std::string& avatar) {
  return {{"uid", uid}, {"username", name}, {"avatar", avatar}, {"score", score},
          {"cadence_hits", score / 10}, {"scores", json::array({1, 1, 0})}};
}

}  // namespace

int LocalMusicClassPlace(int score) {
  // Counts the rows that beat the score, starting from place 1. Row k holds 10000 - 100 * k, so
  // 9750 is beaten by 9900 and 9800 and comes third, provided neither row is the one skipped at
  // kRiderRank. The comparison is strict: a tie puts the rider ahead.
  int place = 1;
  for (int k = 1; k <= LF::kRankRows; ++k)
    if (k != LF::kRiderRank && 10000 - 100 * k > score) ++place;
  return place;
}

namespace {

json Ranking(uint32_t rider, std::optional<int> best) {
  // The class's other riders, best first, and the rider at the place of the best total of the
  // rides of the class the rider has sent (not in the ranking before one).
  json ranks = json::array();
  // The 0 is never used as a place, since each use below first tests that there is a best score.
  const int place = best ? LocalMusicClassPlace(*best) : 0;
  auto own = [&] { return RankRow(static_cast<int>(rider), "Me", *best, LF::kAvatarIds[0]); };
  for (int k = 1; k <= LF::kRankRows; ++k) {
    // Must skip the same row as LocalMusicClassPlace, or the place would not fit the rows listed
    // here.
    if (k == LF::kRiderRank) continue;
    // For place 3 the rider goes in once two rows are listed. After that the list is longer than
    // place - 1, so the rider cannot be added twice.
    if (best && static_cast<int>(ranks.size()) == place - 1) ranks.push_back(own());
    // The avatar index is 1 or 2, which keeps entry 0 for the rider and needs at least three
    // avatars in the fixture.
    ranks.push_back(RankRow(9000 + k, "Rider " + std::to_string(k), 10000 - 100 * k, LF::kAvatarIds[1 + k % 2]));
  }
  // A rider behind all the others was not placed inside the loop and is added at the end.
  if (best && static_cast<int>(ranks.size()) == place - 1) ranks.push_back(own());
  // Sent even when the rider has no ride yet, then with score 0 and no matching row in "ranks".
  json self = RankRow(static_cast<int>(rider), "Me", best.value_or(0), LF::kAvatarIds[0]);
  return {{"ranks", ranks}, {"rank", self}};
}

// The steps of a workout as its chart draws them: each step's time and power target, repeats
// unrolled.
void ChartSteps(const json& steps, std::vector<testing::LocalPictures::ChartStep>* out) {
  // Walks the steps in the same way as Weigh, but keeps them apart: the ladder workout gives six
  // entries, since its repeat is written out twice.
  for (const json& s : steps) {
    if (s.contains("repeat")) {
      for (int i = 0; i < s.value("repeat", 1); ++i) ChartSteps(s.value("steps", json::array()), out);
      continue;
    }
    // A step without a power target stays at 0 percent and still takes its time on the chart.
    int percent = 0;
    for (const json& t : s.value("target", json::array()))
      if (t.value("type", 0) == 4) percent = t.value("value", 0);
    out->push_back({s.contains("duration") ? s["duration"].value("value", 0) : 0, percent});
  }
}

// The chart picture of a workout the local library knows, drawn from its own steps (the page
// names the workout over it); empty for another id.
std::string ChartPng(const std::string& base, int wid) {
  json w;
  if (wid == LocalWorkoutFixture::kWorkoutId) w = Workout();
  else if (std::string(WorkoutName(wid)) != "Workout")
    w = LibraryWorkout(base, wid, WorkoutName(wid));
  else return "";
  std::vector<testing::LocalPictures::ChartStep> steps;
  ChartSteps(w.value("steps", json::array()), &steps);
  return testing::LocalPictures::WorkoutChart("", steps);
}

// An avatar of the catalogue (a person) or the coach's photo (initials) on its colour.
std::string AvatarPng(uint32_t rgb, const std::string& name = "") {
  // Shifts bind tighter than the mask, so each byte is moved down and then cut out: 0xFF8000
  // becomes red 1, green about 0.5 and blue 0.
  engine::Color c{static_cast<float>(rgb >> 16 & 0xFF) / 255, static_cast<float>(rgb >> 8 & 0xFF) / 255,
                  static_cast<float>(rgb & 0xFF) / 255, 1};
  return testing::LocalPictures::Avatar(name, c, 96);
}

json AvatarCatalogue(const std::string& base, uint32_t rider) {
  json avatars = json::array();
  // The ids, the new flags and the colours are parallel arrays read by one index. The hash is
  // taken over the picture made from the same colour as the avatar route uses, so it fits the
  // served bytes only while both calls stay alike and the drawing gives the same bytes each time.
  for (size_t i = 0; i < std::size(LF::kAvatarIds); ++i)
    avatars.push_back({{"aid", LF::kAvatarIds[i]},
                       {"name", std::string("Avatar ") + std::to_string(i + 1)},
                       {"is_default", i == 0},
                       {"is_has", true},
                       {"is_new", LF::kAvatarIsNew[i]},
                       {"addr", base + LF::kAvatarPrefix + LF::kAvatarIds[i] + ".png"},
                       {"hash", StringExtension::ConvertToMD5(AvatarPng(LF::kAvatarColours[i]))}});
  // An empty choice means the rider has picked none, and the first avatar, the one marked as
  // default, is given as current.
  const std::string chosen = LocalRewardsFixture::ChosenAvatar(rider);
  return {{"current_aid", chosen.empty() ? std::string(LF::kAvatarIds[0]) : chosen}, {"avatars", avatars}};
}

}  // namespace

bool LocalLibraryHasNewAvatar() {
  // Reads the same flags that the avatar catalogue sends as is_new, so the two answers cannot
  // disagree.
  for (bool fresh : LF::kAvatarIsNew)
    if (fresh) return true;
  return false;
}

namespace {

// The rowing class: one workout whose steps ask for three rowing postures at stroke rates.
json RowClass() {
  // The 180 seconds and the count of 3 stand for RowWorkout's three steps of 60 seconds and must
  // change with them.
  json summary = {{"mwid", LF::kRowWorkoutId}, {"name", "Row basics"}, {"thumb", ""}, {"time", 180},
                  {"posture", 1}, {"level", 2}, {"nums", 3}};
  return {{"classid", LF::kRowClassId}, {"classname", "Row basics"}, {"difficulty", 2},
          {"publisher", "Quorin"},      {"intro", "Three postures"}, {"thumb", ""}, {"is_music", true},
          {"content", json::array({{{"name", "Week 1"}, {"workouts", json::array({summary})}}})}};
}

json RowWorkout() {
  // These steps carry the duration as a plain number and the power in watts, unlike those made by
  // Step. They must not be given to Weigh or ChartSteps, which expect an object with "value" there
  // and read type 4 as a percentage.
  json steps = json::array();
  const int rates[] = {22, 26, 20};
  // Each step's power target in watts names its resistance band: low, middle, high.
  const int watts[] = {100, 150, 200};
  // The loop follows the length of kRowPostures, so rates and watts need at least as many entries.
  for (size_t i = 0; i < std::size(LF::kRowPostures); ++i)
    steps.push_back({{"intensity", 0}, {"duration", 60}, {"posture", LF::kRowPostures[i]}, {"music", ""},
                     {"target", json::array({{{"type", 3}, {"value", rates[i]}},
                                             {{"type", 4}, {"value", watts[i]}, {"unit", "w"}}})}});
  return {{"cid", LF::kRowWorkoutId}, {"name", "Row basics"}, {"posture", 1}, {"duration", 180},
          {"level", 2},              {"is_video", 0},        {"files", json::array()}, {"steps", steps}};
}

}  // namespace

// riderOf turns a token into a rider id, and 0 means that the token belongs to nobody.
void RouteLocalLibrary(testing::LocalHttpServer& http, std::function<uint32_t(const std::string& token)> riderOf) {
  const std::string base = http.BaseUrl();
  auto guarded = [riderOf](std::function<Reply(const Request&)> answer) {
    return [riderOf, answer](const Request& r) {
      // Handlers behind this guard can ask riderId again and count on an account, as long as
      // riderOf answers the same for the same token.
      if (!riderOf || riderOf(r.Header("Authorization")) == 0) return Reply::Json(R"({"code":401,"error":"token expired"})");
      return answer(r);
    };
  };
  // The rider a request is of (after the guard: an account's).
  auto riderId = [riderOf](const Request& r) { return riderOf(r.Header("Authorization")); };
  http.Route("GET", "/api/v2/match/workout/catalog", guarded([base](const Request& r) {
               std::string t = r.Param("type");
               // Only these exact texts pass, so the std::stoi below cannot meet an empty or
               // non-numeric value.
               if (t != "0" && t != "1" && t != "2" && t != "4") return NotFound();
               return Envelope(Catalogue(std::stoi(t), base));
             }));
  // The path also starts with the prefix that RouteLocalWorkouts answers, and that handler knows
  // only its own class. With both on one server, the exact route has to win.
  http.Route("GET", std::string(RequestUrl::getWorkoutDetailUrl) + std::to_string(LF::kWeeksClassId),
             guarded([base](const Request&) { return Envelope(WeeksClass(base)); }));
  http.Route("GET", std::string(RequestUrl::getWorkoutDetailUrl) + std::to_string(LF::kClimbClassId),
             guarded([base](const Request&) {
               json c = WeeksClass(base);
               c["classid"] = LF::kClimbClassId;
               c["classname"] = "Climbing";
               // The single group has no workouts, so this class needs no step routes.
               c["content"] = json::array({{{"name", "Climbs"}, {"workouts", json::array()}}});
               return Envelope(c);
             }));
  http.Route("GET", std::string(RequestUrl::myWorkoutUrl), guarded([base](const Request&) { return Envelope(OwnWorkouts(base)); }));
  std::vector<int> workouts(std::begin(LF::kWeekWorkouts), std::end(LF::kWeekWorkouts));
  workouts.push_back(LF::kOwnWorkoutId);
  // One exact route for each workout, with the id captured by value because the loop variable is
  // gone when a request comes.
  for (int wid : workouts)
    http.Route("GET", std::string(RequestUrl::getRidingWorkoutStepUrl) + std::to_string(wid),
               guarded([base, wid](const Request&) {
                 return Envelope(LibraryWorkout(base, wid, WorkoutName(wid)));
               }));
  // Rankings of the music classes' workouts: the rider's place follows the rides of the class
  // the rider has sent (the history's).
  auto bestOf = [&http](uint32_t rider, int mwid) -> std::optional<int> {
    // Looked up on each request and not while routing, so a history set up later is still found.
    // Without one the result is empty and Ranking leaves the rider out of the rows.
    LocalHistory* history = HistoryStandIns(http);
    return history ? history->BestClassScore(rider, mwid) : std::nullopt;
  };
  for (int mwid : {601, LF::kMusicWorkoutId})
    http.Route("GET", "/api/v2/match/workout/music/" + std::to_string(mwid) + "/rank",
               guarded([riderId, bestOf, mwid](const Request& r) {
                 const uint32_t rider = riderId(r);
                 return Envelope(Ranking(rider, bestOf(rider, mwid)));
               }));
  // The second music class, and the class the questionnaire recommends (its one workout too).
  for (const auto& music : {std::pair{LF::kMusicClassId, "Second beats"}, std::pair{LF::kRecommendedClassId, "Easy spin"}}) {
    const int classid = music.first;
    // Points at a string literal, which lasts as long as the program, so the handler may keep the
    // bare pointer.
    const char* name = music.second;
    http.Route("GET", std::string(RequestUrl::getMusicWorkoutDetailUrl) + std::to_string(classid),
               guarded([classid, name](const Request&) {
                 // Both classes list this same workout, so one steps route and one ranking route
                 // serve the two.
                 json summary = {{"mwid", LF::kMusicWorkoutId}, {"name", "Second beats"}, {"thumb", ""}, {"time", 120},
                                 {"posture", 2}, {"level", 1}, {"nums", 2}};
                 return Envelope({{"classid", classid}, {"classname", name}, {"difficulty", 1},
                                  {"publisher", "Quorin"}, {"intro", "Two tracks"}, {"thumb", ""}, {"is_music", true},
                                  {"content", json::array({{{"name", "Week 1"}, {"workouts", json::array({summary})}}})}});
               }));
  }
  http.Route("GET", std::string(RequestUrl::getMusicWorkoutStepUrl) + std::to_string(LF::kMusicWorkoutId),
             guarded([](const Request&) {
               json steps = json::array();
               // Three steps of 40 seconds make the 120 given as the duration here and as the time
               // in the class's summary.
               for (int c : {80, 96, 70})
                 steps.push_back({{"intensity", 0}, {"duration", 40}, {"posture", 1}, {"music", ""},
                                  {"target", json::array({{{"type", 3}, {"value", c}}})}});
               return Envelope({{"cid", LF::kMusicWorkoutId}, {"name", "Second beats"}, {"posture", 2},
                                {"duration", 120}, {"level", 1}, {"is_video", 0}, {"files", json::array()},
                                {"steps", steps}});
             }));
  // The rower's class, its steps and its ranking.
  http.Route("GET", std::string(RequestUrl::getRowerWorkoutDetailUrl) + std::to_string(LF::kRowClassId),
             guarded([](const Request&) { return Envelope(RowClass()); }));
  http.Route("GET", std::string(RequestUrl::getRowerWorkoutStepUrl) + std::to_string(LF::kRowWorkoutId),
             guarded([](const Request&) { return Envelope(RowWorkout()); }));
  http.Route("GET", "/api/v2/match/workout/boatmusic/" + std::to_string(LF::kRowWorkoutId) + "/rank",
             guarded([riderId, bestOf](const Request& r) {
               const uint32_t rider = riderId(r);
               // The rowing ranking uses the same made-up rows and the same lookup as the music
               // classes, with only the workout id differing.
               return Envelope(Ranking(rider, bestOf(rider, LF::kRowWorkoutId)));
             }));
  // The avatar catalogue the home page asks for, and its pictures (no token: a picture store).
  http.Route("GET", std::string(RequestUrl::getAvatarUrl),
             guarded([base, riderId](const Request& r) { return Envelope(AvatarCatalogue(base, riderId(r))); }));
  http.RoutePrefix("GET", LF::kAvatarPrefix, [](const Request& r) {
    std::string name = r.path.substr(std::string(LF::kAvatarPrefix).size());
    // Compares the whole file name with each known id, so a different ending or a longer path gets
    // the 404 below.
    for (size_t i = 0; i < std::size(LF::kAvatarIds); ++i)
      if (name == std::string(LF::kAvatarIds[i]) + ".png") {
        // The string holds PNG bytes, so the content type has to be replaced after Reply::Text has
        // made the reply.
        Reply reply = Reply::Text(AvatarPng(LF::kAvatarColours[i]));
        reply.contentType = "image/png";
        return reply;
      }
    return Reply::Status(404);
  });
  // The coach's photo (no token: a picture store).
  http.Route("GET", LF::kCoachPhoto, [](const Request&) {
    Reply reply = Reply::Text(AvatarPng(LF::kCoachColour, ""));  // a person, not letters
    reply.contentType = "image/png";
    return reply;
  });
  http.RoutePrefix("GET", LF::kChartPrefix, [base](const Request& r) {
    std::string name = r.path.substr(std::string(LF::kChartPrefix).size());
    // std::atoi gives 0 for text that does not start with a number, and ignores whatever follows
    // the digits.
    int wid = std::atoi(name.c_str());
    // Rebuilding the name from the number catches what atoi let through: "0511.png" parses as 511
    // but is not "511.png", so it gets a 404.
    std::string png = wid > 0 && name == std::to_string(wid) + ".png" ? ChartPng(base, wid) : "";
    if (png.empty()) return Reply::Status(404);
    Reply reply = Reply::Text(png);
    reply.contentType = "image/png";
    return reply;
  });
  // The classes' covers (no token: a picture store): each class's kind drawn on its colour,
  // with no words on it (the page names the class in the rider's language).
  struct Cover {
    std::string icon;
    engine::Color colour;
  };
  // Filled once while routing, from the catalogue itself, so each class listed there has a cover
  // without a second table to keep up.
  std::map<int, Cover> classes;
  for (int type : {0, 1, 4})
    for (const json& category : Catalogue(type, base))
      for (const json& c : category["content"]) {
        const std::string kind = category["name"].get<std::string>();
        std::string icon = c.value("is_music", false) ? "music-note" : kind == "Climbing" ? "image-filter-hdr" : "bike";
        // The rowing class is flagged as music too, so this has to come after the choice above to
        // replace the note.
        if (type == 4) icon = "rowing";
        // A class listed under two types is written twice; the second music class gets the same
        // icon and colour both times, as both follow from its flag and name.
        classes[c["classid"].get<int>()] = {icon, testing::LocalPictures::ColourOf(c["classname"].get<std::string>())};
      }
  // The handler owns a copy of the map, since the local one ends with this function.
  http.RoutePrefix("GET", LF::kCoverPrefix, [classes](const Request& r) {
    std::string name = r.path.substr(std::string(LF::kCoverPrefix).size());
    int classid = std::atoi(name.c_str());
    auto it = classes.find(classid);
    // The lookup comes first, then the same exact name test as for the charts, so each cover has a
    // single valid address.
    if (it == classes.end() || name != std::to_string(classid) + ".png") return Reply::Status(404);
    Reply reply = Reply::Text(testing::LocalPictures::Poster(it->second.icon, it->second.colour, 320, 180));
    reply.contentType = "image/png";
    return reply;
  });
}

}  // namespace quorin::app
