/*
 * Registers two GET routes whose JSON bodies are built anew for each reply from the constants of
 * LocalWorkoutFixture. A request passes the token check first, then the rest of its path is
 * compared with the fixture's ids, and a matching body goes out in an envelope. Nothing is kept
 * between requests but the caller's token check.
 */
#include "app/LocalWorkouts.h"

#include <nlohmann/json.hpp>

#include "net/http/RequestUrl.h"

namespace quorin::app {
namespace {

using json = nlohmann::json;
using Request = testing::LocalHttpServer::Request;
using Reply = testing::LocalHttpServer::Reply;

json Step(int intensity, int seconds, int percent) {
  return {{"intensity", intensity},
          {"duration", {{"value", seconds}}},
          {"target", json::array({{{"type", 4}, {"value", percent}, {"unit", "%"}}, {{"type", 3}, {"value", 90}}})}};
}

// Indexes 3 and 4 of the fixture arrays are the second pass of the repeat block, so they must
// equal 1 and 2 and are not read here. Expanded, the workout lasts 60 + 2 * (40 + 20) + 60 = 240
// seconds, which is kLength: change them together.
json Workout() {
  using F = LocalWorkoutFixture;
  json hold = Step(0, F::kStepSeconds[1], F::kStepPercent[1]);
  hold["tips"] = json::array({{{"offset", 5}, {"tip", "Hold 75 % and keep the cadence near 90"}, {"last", 4}}});
  return {{"wid", F::kWorkoutId},
          {"name", "Local ladder"},
          {"IF", 0.78},
          {"TSS", 12.4},
          {"intro", "A short ladder on the fixture world"},
          {"entrance", {{"id", 1}, {"dir", true}}},
          {"steps", json::array({Step(2, F::kStepSeconds[0], F::kStepPercent[0]),
                                 {{"repeat", 2}, {"steps", json::array({hold, Step(0, F::kStepSeconds[2], F::kStepPercent[2])})}},
                                 Step(3, F::kStepSeconds[5], F::kStepPercent[5])})},
          {"tips", json::array({{{"offset", 0}, {"tip", "Well done"}, {"last", 3}, {"step", 5}}})}};
}

json ClassDetail() {
  using F = LocalWorkoutFixture;
  json summary = {{"wid", F::kWorkoutId}, {"name", "Local ladder"}, {"IF", 0.78}, {"TSS", 12.4},
                  {"intro", "A short ladder"}, {"time", F::kLength}, {"thumb", ""}};
  // A workout of the class whose steps the server cannot give whole (its reply lacks them).
  json broken = summary;
  broken["wid"] = F::kBrokenWorkoutId;
  broken["name"] = "Broken ladder";
  return {{"classid", F::kClassId},  {"classname", "Local class"}, {"difficulty", 2},
          {"publisher", "Quorin"},   {"intro", "Workouts of the fixture world"},
          {"thumb", ""},             {"is_music", false},
          {"content", json::array({{{"name", "Week 1"}, {"workouts", json::array({summary, broken})}}})}};
}

Reply Envelope(const json& data) { return Reply::Json(json{{"code", 200}, {"data", data}}.dump()); }
Reply NotFound() { return Reply::Json(R"({"code":404,"msg":"not found"})"); }

}  // namespace

void RouteLocalWorkouts(testing::LocalHttpServer& http, std::function<bool(const std::string& token)> tokenValid) {
  // The first call takes the answer, the second the prefix to cut off. Captures are by value
  // because the handlers run after this function has returned.
  auto guarded = [tokenValid](std::function<Reply(const std::string& id)> answer) {
    return [tokenValid, answer](const std::string& prefix) {
      return [tokenValid, answer, prefix](const Request& r) {
        std::string token = r.Header("Authorization");
        // An empty tokenValid refuses every request; calling it would throw
        // std::bad_function_call. The header's value is passed on whole.
        if (token.empty() || !tokenValid || !tokenValid(token)) return Reply::Json(R"({"code":401,"error":"token expired"})");
        // The id is compared as text: "501" after the prefix matches, "0501" is not found.
        return answer(r.path.substr(prefix.size()));
      };
    };
  };
  std::string classPrefix(RequestUrl::getWorkoutDetailUrl), workoutPrefix(RequestUrl::getRidingWorkoutStepUrl);
  http.RoutePrefix("GET", classPrefix, guarded([](const std::string& id) {
                     return id == std::to_string(LocalWorkoutFixture::kClassId) ? Envelope(ClassDetail()) : NotFound();
                   })(classPrefix));
  http.RoutePrefix("GET", workoutPrefix, guarded([](const std::string& id) {
                     if (id == std::to_string(LocalWorkoutFixture::kBrokenWorkoutId)) {
                       json w = Workout();
                       w["wid"] = LocalWorkoutFixture::kBrokenWorkoutId;
                       // The reply still carries code 200, the name and the tips, so only the
                       // absent key tells a client that the steps are lacking.
                       w.erase("steps");
                       return Envelope(w);
                     }
                     return id == std::to_string(LocalWorkoutFixture::kWorkoutId) ? Envelope(Workout()) : NotFound();
                   })(workoutPrefix));
}

}  // namespace quorin::app
