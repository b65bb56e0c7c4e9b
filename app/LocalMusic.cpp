/*
 * Serves a music class to the app's client: the class detail, the step lists of its workout and of
 * two goal classes, and the MP3 files they name. The MP3 bytes are generated once, on first need,
 * and shared by the handlers. Sizes and hashes in the step lists are computed from the same bytes
 * the file route sends, so the two agree. Detail and steps need a valid token, while the files are
 * served without one.
 */
#include "app/LocalMusic.h"

#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>

#include "net/http/RequestUrl.h"
#include "net/session/NetworkController.h"

namespace quorin::app {
namespace {

using json = nlohmann::json;
using Request = testing::LocalHttpServer::Request;
using Reply = testing::LocalHttpServer::Reply;
using F = LocalMusicFixture;

// Success wrapper of the JSON routes: the payload goes under "data", beside a code of 200.
Reply Envelope(const json& data) { return Reply::Json(json{{"code", 200}, {"data", data}}.dump()); }
Reply NotFound() { return Reply::Json(R"({"code":404,"msg":"not found"})"); }

// One class with a single week holding a single workout. The workout's mwid is the id under which
// the step route answers, so the two must stay the same constant.
json ClassDetail() {
  int total = 0;
  // Summed from the step lengths, so the listed time follows when a step is changed.
  for (int s : F::kStepSeconds) total += s;
  json summary = {{"mwid", F::kWorkoutId},
                  {"name", "Local beats"},
                  {"thumb", ""},
                  {"time", total},
                  {"posture", 1},
                  {"level", 2},
                  {"nums", 3}};
  return {{"classid", F::kClassId},
          {"classname", "Local music class"},
          {"difficulty", 2},
          {"publisher", "Quorin"},
          {"intro", "Three tracks"},
          {"thumb", ""},
          {"is_music", true},
          {"content", json::array({{{"name", "Week 1"}, {"workouts", json::array({summary})}}})}};
}

// Steps and file list of the class's workout. base is the server's address, put before each file's
// path to make a full download address.
json Class(const std::string& base, const std::map<std::string, std::string>& files) {
  json steps = json::array();
  for (size_t i = 0; i < std::size(F::kStepSeconds); ++i) {
    // Targets climb by 10 a step: 80 for step 0, 90 for step 1. The same index reads kTracks,
    // which therefore needs an entry for each step length.
    json s = {{"intensity", 1},
              {"duration", F::kStepSeconds[i]},
              {"posture", 1},
              {"music", F::kTracks[i]},
              {"target", json::array({{{"type", 3}, {"value", 80 + 10 * static_cast<int>(i)}}})}};
    // Just the first step carries a tip. Its key has to be among the files too, or the list below
    // would not offer it for download.
    if (i == 0)
      s["tips"] = json::array({{{"offset", 5},
                                {"tip", "Find your rhythm"},
                                {"last", 3},
                                {"key", F::kTip},
                                {"action", 0}}});
    steps.push_back(s);
  }
  json list = json::array();
  // rfind with position 0 tests for a prefix: "goal-a" is skipped, "my-goal" would be kept. Tracks
  // of the goal classes share this map, so their names must start with "goal" to stay out of this
  // workout's list.
  for (const auto& [key, bytes] : files)
    if (key.rfind("goal", 0) != 0)
      list.push_back({{"key", key},
                      {"addr", base + F::kFilePrefix + key},
                      {"size", bytes.size()},
                      {"hash", NetworkController::Md5Sum(bytes)},
                      {"time", 0}});
  return {{"cid", F::kWorkoutId},
          {"name", "Local beats"},
          {"posture", 1},
          {"duration", 60},
          {"level", 2},
          {"is_video", 0},
          {"files", list},
          {"steps", steps},
          // The class rides the fixture world's loop (its body and link).
          {"map_id", F::kMapId},
          {"map_label", "fixture"},
          {"lines", json::array({{{"id", 1}, {"dir", true}}, {{"id", 2}, {"dir", true}}})}};
}

// A goal class of the music free ride: 30 one-minute steps, a track every ten.
json GoalClass(int id, const std::string& base, const std::map<std::string, std::string>& files) {
  json steps = json::array();
  // i / 10 picks the track: step 0 takes track 0, step 10 track 1, step 20 track 2. The steps
  // between send an empty music name. More steps need more entries in kGoalTracks.
  for (int i = 0; i < F::kGoalSteps; ++i)
    steps.push_back({{"intensity", 1},
                     {"duration", F::kGoalStepSeconds},
                     {"posture", 1},
                     {"music", i % 10 == 0 ? F::kGoalTracks[i / 10] : ""},
                     {"target", json::array({{{"type", 3}, {"value", 85}}})}});
  // files.at throws for a missing key, so Files::Get must have made every goal track listed here.
  json list = json::array();
  for (const char* key : F::kGoalTracks)
    list.push_back({{"key", key},
                    {"addr", base + F::kFilePrefix + key},
                    {"size", files.at(key).size()},
                    {"hash", NetworkController::Md5Sum(files.at(key))},
                    {"time", 0}});
  // The duration is derived from the step constants: 30 steps of 60 s make 1800 s.
  return {{"cid", id},     {"name", "Goal " + std::to_string(id)},
          {"posture", 1},  {"duration", F::kGoalSteps * F::kGoalStepSeconds},
          {"level", 1},    {"is_video", 0},
          {"files", list}, {"steps", steps}};
}

}  // namespace

// Builds a constant-rate MP3 of at least the given length by repeating one frame; zero seconds
// give an empty string.
std::string LocalMusicFixture::Mp3(double seconds) {
  // 144 * 128000 / 44100 = 417 bytes a frame (no padding), 1152 samples a frame.
  constexpr size_t kFrame = 417;
  // Rounded up so the audio is never shorter than asked: 5 s need 191.4 frames, so 192 are
  // written, which is 80064 bytes and about 5.02 s.
  const int frames = static_cast<int>(std::ceil(seconds * 44100.0 / 1152.0));
  std::string out;
  out.reserve(kFrame * static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i) {
    std::string frame(kFrame, '\0');
    // These four bytes are the MPEG audio frame header. They declare the bit rate and sample rate
    // that kFrame was worked out from, so a change to either must be made in both places. The rest
    // of the frame stays zero.
    frame[0] = static_cast<char>(0xFF);
    frame[1] = static_cast<char>(0xFB);
    frame[2] = static_cast<char>(0x90);
    frame[3] = static_cast<char>(0x00);
    out += frame;
  }
  return out;
}

// Can be given an empty tokenValid; the guarded routes then refuse everyone.
void RouteLocalMusic(testing::LocalHttpServer& http,
                     std::function<bool(const std::string& token)> tokenValid) {
  // The files are made on the first request that needs them (the server's threads share them).
  struct Files {
    std::once_flag once;
    std::map<std::string, std::string> bytes;
    const std::map<std::string, std::string>& Get() {
      // Concurrent first requests wait here until one of them has filled the map. Nothing writes
      // to it afterwards, so the handlers read it without a lock.
      std::call_once(once, [this] {
        for (size_t i = 0; i < std::size(F::kTracks); ++i)
          bytes[F::kTracks[i]] = F::Mp3(F::kStepSeconds[i]);
        bytes[F::kTip] = F::Mp3(F::kTipSeconds);
        for (const char* t : F::kGoalTracks) bytes[t] = F::Mp3(5);
      });
      return bytes;
    }
  };
  // Shared by the step and file handlers, which keep it alive after this function returns.
  auto files = std::make_shared<Files>();
  // Read once, so the listed file addresses keep the server address of this moment.
  const std::string base = http.BaseUrl();
  // Wraps an answer that takes an id with the token check and the cutting of the path, so both
  // JSON routes refuse in the same way.
  auto guarded = [tokenValid](std::function<Reply(const std::string& id)> answer,
                              std::string prefix) {
    return [tokenValid, answer, prefix](const Request& r) {
      std::string token = r.Header("Authorization");
      if (token.empty() || !tokenValid || !tokenValid(token))
        return Reply::Json(R"({"code":401,"error":"token expired"})");
      // The route matched on this prefix, so the path is at least that long; prefix "/a/" and path
      // "/a/7" leave "7".
      return answer(r.path.substr(prefix.size()));
    };
  };
  std::string detail(RequestUrl::getMusicWorkoutDetailUrl),
      steps(RequestUrl::getMusicWorkoutStepUrl);
  http.RoutePrefix("GET", detail,
                   guarded(
                       [](const std::string& id) {
                         // Ids are compared as text, so "7/x" or "07" does not pass for 7.
                         return id == std::to_string(F::kClassId) ? Envelope(ClassDetail())
                                                                  : NotFound();
                       },
                       detail));
  http.RoutePrefix("GET", steps,
                   guarded(
                       [base, files](const std::string& id) {
                         if (id == std::to_string(F::kWorkoutId))
                           return Envelope(Class(base, files->Get()));
                         // Both goal classes get the same steps and tracks; they differ in id and
                         // name.
                         for (int goal : {F::kGoalDeadId, F::kGoalLiveId})
                           if (id == std::to_string(goal))
                             return Envelope(GoalClass(goal, base, files->Get()));
                         return NotFound();
                       },
                       steps));
  http.RoutePrefix("GET", F::kFilePrefix, [files](const Request& r) {
    const auto& all = files->Get();
    auto it = all.find(r.path.substr(std::string(F::kFilePrefix).size()));
    // A missing file is a real HTTP 404, unlike NotFound, which puts its code in a JSON body.
    if (it == all.end()) return Reply::Status(404);
    Reply reply = Reply::Text(it->second);
    reply.contentType = "audio/mpeg";
    return reply;
  });
}

}  // namespace quorin::app
