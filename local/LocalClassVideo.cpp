/*
 * Serves one coached class from end to end: the class detail leads to its workout, each step of
 * the workout names a video id, and the play route turns that id into addresses under the static
 * prefix. The JSON is built from the fixture's constants on request, so those handlers share no
 * changing state. The files are the exception: a shared flag lets one static request encode them
 * all. A folder that cannot be made ends the setup before a single route is added.
 */
#include "local/LocalClassVideo.h"

#include <filesystem>
#include <memory>
#include <mutex>

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "net/http/RequestUrl.h"
#include "local/servers/ColourVideo.h"
#include "local/LocalWorkouts.h"

namespace quorin::app {
namespace {

using json = nlohmann::json;
using Request = testing::LocalHttpServer::Request;
using Reply = testing::LocalHttpServer::Reply;
using F = LocalClassVideoFixture;

// The targets climb by ten per step from 60, so the three steps ask for 60, 70 and 80 %; only the
// first carries intensity 2, the others 0.
json Workout() {
  json steps = json::array();
  for (int i = 0; i < F::kSteps; ++i)
    steps.push_back({{"intensity", i == 0 ? 2 : 0},
                     {"duration", {{"value", F::kStepSeconds}}},
                     {"target", json::array({{{"type", 4}, {"value", 60 + 10 * i}, {"unit", "%"}}})},
                     {"video",
                      {{"VideoId", F::kVideoIds[i]}, {"Duration", F::kVideoSeconds}, {"CoverURL", ""},
                       {"Status", "Normal"}, {"Width", 320}, {"Height", 180}}}});
  json w = {{"wid", F::kWorkoutId},
            {"name", "Coached ladder"},
            {"intro", "Three steps, each with its coach"},
            {"is_video", 1},
            {"entrance", {{"id", 1}, {"dir", true}}},
            {"steps", steps}};
  // Its intensity and training stress are what its steps make.
  auto [IF, TSS] = LocalWorkoutLoad(steps);
  w["IF"] = IF;
  w["TSS"] = TSS;
  return w;
}

// The whole workout is built again just to copy its IF and TSS, so the summary cannot disagree
// with what the workout route answers. The time is 3 steps of 20 s, 60 in all.
json ClassDetail() {
  const json workout = Workout();
  json summary = {{"wid", F::kWorkoutId}, {"name", "Coached ladder"}, {"IF", workout["IF"]}, {"TSS", workout["TSS"]},
                  {"intro", "Three coached steps"}, {"time", F::kSteps * F::kStepSeconds}, {"thumb", ""}};
  return {{"classid", F::kClassId}, {"classname", "Coached class"}, {"difficulty", 1},
          {"publisher", "Quorin"},  {"intro", "A class with its coach on video"},
          {"thumb", ""},            {"is_music", false},
          {"coach", {{"name", "Ada"}, {"desc", "Head coach"}, {"header", ""}}},
          {"content", json::array({{{"name", "Week 1"}, {"workouts", json::array({summary})}}})}};
}

Reply Envelope(const json& data) { return Reply::Json(json{{"code", 200}, {"data", data}}.dump()); }

// The two renditions of a video (the files are the same picture; the address names the quality).
json Detail(const std::string& base, const std::string& id) {
  // With id coach-warm and definition SD the address ends in /classvideo/coach-warm_SD.mp4; the
  // file names made below must follow the same pattern.
  auto info = [&](const std::string& def) {
    return json{{"Size", 1000},  {"Definition", def}, {"Duration", F::kVideoSeconds}, {"Format", "mp4"},
                {"PlayURL", base + F::kVideoPrefix + id + "_" + def + ".mp4"}, {"Width", 320}, {"Height", 180}};
  };
  return {{"Code", 0}, {"Error", ""}, {"Recommend", info("SD")}, {"List", json::array({info("LD"), info("SD")})}};
}

}  // namespace

bool RouteLocalClassVideo(testing::AssetServer& assets, std::function<bool(const std::string& token)> tokenValid) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::path(assets.Folder()) / "classvideo";
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) {
    engine::Log::Error("[LocalClassVideo] no folder for the coach videos: ", ec.message());
    return false;
  }
  // The videos are encoded when the first of them is asked for: most runs never play one.
  auto made = std::make_shared<std::once_flag>();
  // A once_flag cannot be copied, so the lambda holds it by shared pointer and every copy of the
  // lambda counts against the same flag.
  auto makeVideos = [made, dir = folder.string()] {
    std::call_once(*made, [&dir] {
      for (int i = 0; i < F::kSteps; ++i) {
        std::vector<engine::Color32> colours(F::kVideoSeconds, F::kColours[i]);
        std::string file = testing::ColourVideo::Make(dir, std::string(F::kVideoIds[i]) + "_SD.mp4", colours, 30, 320, 180, true);
        std::error_code copyError;
        if (!file.empty())
          fs::copy_file(file, fs::path(dir) / (std::string(F::kVideoIds[i]) + "_LD.mp4"), fs::copy_options::overwrite_existing, copyError);
        // A failure is only logged. The lambda still returns normally, so call_once counts as done
        // and the videos are not tried again until the routes are added anew.
        if (file.empty() || copyError) engine::Log::Error("[LocalClassVideo] the coach video ", F::kVideoIds[i], " could not be made");
      }
    });
  };
  auto& http = assets.http();
  http.ServeStatic(F::kVideoPrefix, folder.string(), makeVideos);
  // The play handler keeps this copy, so its addresses carry the base URL as it stood when the
  // routes were added.
  const std::string base = assets.BaseUrl();
  http.Route("GET", std::string(RequestUrl::getWorkoutDetailUrl) + std::to_string(F::kClassId),
             [tokenValid](const Request& r) {
               if (!tokenValid(r.Header("Authorization"))) return Reply::Json(R"({"code":401,"error":"token expired"})");
               return Envelope(ClassDetail());
             });
  http.Route("GET", std::string(RequestUrl::getRidingWorkoutStepUrl) + std::to_string(F::kWorkoutId),
             [tokenValid](const Request& r) {
               if (!tokenValid(r.Header("Authorization"))) return Reply::Json(R"({"code":401,"error":"token expired"})");
               return Envelope(Workout());
             });
  http.Route("POST", std::string(RequestUrl::getVideoDetailUrl), [tokenValid, base](const Request& r) {
    if (!tokenValid(r.Header("Authorization"))) return Reply::Json(R"({"code":401,"error":"token expired"})");
    // Parsing without exceptions turns a malformed body into a value that is not an object; the id
    // then stays empty, matches no known video and gets the 404.
    json body = json::parse(r.body, nullptr, false);
    std::string id = body.is_object() && body.contains("video_id") && body["video_id"].is_string()
                         ? body["video_id"].get<std::string>()
                         : "";
    for (const char* known : F::kVideoIds)
      if (id == known) return Envelope(Detail(base, id));
    return Reply::Json(R"({"code":404,"msg":"no such video"})");
  });
  return true;
}

}  // namespace quorin::app
