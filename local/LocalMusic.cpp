/*
 * Serves a music class, two goal classes and the MP3 tones they play. The step answers give each
 * file's size and MD5, taken from the same bytes that the file route sends. All handlers share one
 * set of files, encoded once, either by the first request that needs it or by a worker that the
 * returned function starts.
 */
#include "local/LocalMusic.h"

#include <cmath>
#include <map>
#include <memory>
#include <future>
#include <mutex>
#include <nlohmann/json.hpp>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
}
#include "engine/media/FfmpegLibrary.h"

#include "engine/Log.h"
#include "net/http/RequestUrl.h"
#include "net/session/NetworkController.h"

namespace quorin::app {
namespace {

using json = nlohmann::json;
using Request = testing::LocalHttpServer::Request;
using Reply = testing::LocalHttpServer::Reply;
using F = LocalMusicFixture;

Reply Envelope(const json& data) { return Reply::Json(json{{"code", 200}, {"data", data}}.dump()); }
// This 404 is the code inside the JSON body; the file route answers with Reply::Status(404)
// instead.
Reply NotFound() { return Reply::Json(R"({"code":404,"msg":"not found"})"); }

// The summary's time is added up from kStepSeconds and so follows the fixture, while the text
// "Three tracks" is fixed.
json ClassDetail() {
  int total = 0;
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

// Step i takes its length from kStepSeconds and its track from kTracks, so the two arrays must run
// in parallel. The cadence target rises by 10 a step: 80, 90, 100.
json Class(const std::string& base, const std::map<std::string, std::string>& files) {
  json steps = json::array();
  for (size_t i = 0; i < std::size(F::kStepSeconds); ++i) {
    json s = {{"intensity", 1},
              {"duration", F::kStepSeconds[i]},
              {"posture", 1},
              {"music", F::kTracks[i]},
              // The step's cadence, the rider's FTP as its power and a heart-rate zone.
              {"target", json::array({{{"type", 3}, {"value", 80 + 10 * static_cast<int>(i)}},
                                      {{"type", 4}, {"value", 100}, {"unit", "%"}},
                                      {{"type", 5}, {"value", 60}},
                                      {{"type", 6}, {"value", 80}}})}};
    // The tip names kTip as its sound, so that key must also be in the file list built below.
    if (i == 0)
      s["tips"] = json::array({{{"offset", 5},
                                {"tip", "Find your rhythm"},
                                {"last", 3},
                                {"key", F::kTip},
                                {"action", 0}}});
    steps.push_back(s);
  }
  json list = json::array();
  // The shared map also holds the goal classes' tracks, which are left out here by their key:
  // rfind from position 0 can match only at the start. A track of this class whose key began with
  // "goal" would be dropped too.
  for (const auto& [key, bytes] : files)
    if (key.rfind("goal", 0) != 0)
      list.push_back({{"key", key},
                      {"addr", base + F::kFilePrefix + key},
                      {"size", bytes.size()},
                      {"hash", NetworkController::Md5Sum(bytes)},
                      {"time", 0}});
  // The duration of 60 is written out here and in the live class's detail, whereas ClassDetail
  // adds up the steps; a changed step length has to reach all three.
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
  // Steps 0, 10 and 20 name a track and the others carry an empty string. With 30 steps i / 10
  // runs from 0 to 2, so more steps would need more entries in kGoalTracks.
  for (int i = 0; i < F::kGoalSteps; ++i)
    steps.push_back({{"intensity", 1},
                     {"duration", F::kGoalStepSeconds},
                     {"posture", 1},
                     {"music", i % 10 == 0 ? F::kGoalTracks[i / 10] : ""},
                     {"target", json::array({{{"type", 3}, {"value", 85}}})}});
  json list = json::array();
  // at() throws on a missing key, so Files::Get has to fill in each goal track before this runs.
  for (const char* key : F::kGoalTracks)
    list.push_back({{"key", key},
                    {"addr", base + F::kFilePrefix + key},
                    {"size", files.at(key).size()},
                    {"hash", NetworkController::Md5Sum(files.at(key))},
                    {"time", 0}});
  return {{"cid", id},     {"name", "Goal " + std::to_string(id)},
          {"posture", 1},  {"duration", F::kGoalSteps * F::kGoalStepSeconds},
          {"level", 1},    {"is_video", 0},
          {"files", list}, {"steps", steps}};
}

}  // namespace

namespace {

// A tone of `hz` and `seconds`, MPEG-1 layer III at 128 kbit/s, 44.1 kHz mono, from libavcodec's
// MP3 encoder; "" (logged) when the encoder is missing or refuses.
std::string EncodeTone(double seconds, double hz) {
  // The FFmpeg libraries are loaded at run time, so this has to succeed before the first
  // libavcodec call.
  if (std::string why; !engine::ffmpeg::Load(&why)) {
    engine::Log::Error("[Music fixture] ", why);
    return {};
  }
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MP3);
  if (!codec) {
    engine::Log::Error("[Music fixture] no MP3 encoder in libavcodec");
    return {};
  }
  // The FFmpeg free functions take the address of a pointer, hence the small deleters; they
  // release everything on the early returns below.
  std::unique_ptr<AVCodecContext, void (*)(AVCodecContext*)> ctx(avcodec_alloc_context3(codec), [](AVCodecContext* c) {
    avcodec_free_context(&c);
  });
  std::unique_ptr<AVFrame, void (*)(AVFrame*)> frame(av_frame_alloc(), [](AVFrame* f) { av_frame_free(&f); });
  std::unique_ptr<AVPacket, void (*)(AVPacket*)> packet(av_packet_alloc(), [](AVPacket* p) { av_packet_free(&p); });
  if (!ctx || !frame || !packet) return {};
  constexpr int kRate = 44100;
  ctx->bit_rate = 128000;
  ctx->sample_rate = kRate;
  ctx->compression_level = 9;  // the encoder's fastest search: a test tone needs no finer one
  av_channel_layout_default(&ctx->ch_layout, 1);
  ctx->sample_fmt = AV_SAMPLE_FMT_NONE;
  // Either 16-bit layout will do: with one channel, planar and interleaved samples are the same,
  // all in data[0]. A codec offering neither leaves the format at NONE and is refused below.
  for (const AVSampleFormat* f = codec->sample_fmts; f && *f != AV_SAMPLE_FMT_NONE; ++f)
    if (*f == AV_SAMPLE_FMT_S16P || *f == AV_SAMPLE_FMT_S16) ctx->sample_fmt = *f;
  if (ctx->sample_fmt == AV_SAMPLE_FMT_NONE || avcodec_open2(ctx.get(), codec, nullptr) < 0) {
    engine::Log::Error("[Music fixture] the MP3 encoder refused 16-bit mono at 44.1 kHz");
    return {};
  }
  // frame_size is known only once the encoder is open, and av_frame_get_buffer needs format,
  // sample count and layout set first.
  frame->format = ctx->sample_fmt;
  frame->nb_samples = ctx->frame_size;
  av_channel_layout_copy(&frame->ch_layout, &ctx->ch_layout);
  if (av_frame_get_buffer(frame.get(), 0) < 0) return {};
  std::string out;
  // Takes out every packet that is ready; the loop ends when the encoder wants more input or has
  // finished. The packets joined in order are the MP3 stream.
  auto drain = [&] {
    while (avcodec_receive_packet(ctx.get(), packet.get()) == 0) {
      out.append(reinterpret_cast<const char*>(packet->data), static_cast<size_t>(packet->size));
      av_packet_unref(packet.get());
    }
  };
  // Whole frames are sent, so the sound is rounded up: 5 s are 220,500 samples, which at 1,152 a
  // frame make 192 frames, the last with 468 samples of tone and 684 of silence.
  const int64_t total = std::llround(seconds * kRate);
  for (int64_t done = 0; done < total; done += ctx->frame_size) {
    // The encoder may still hold the buffer of the frame sent before; this gives the frame its own
    // copy then, so data[0] must be read afterwards.
    if (av_frame_make_writable(frame.get()) < 0) return {};
    auto* samples = reinterpret_cast<int16_t*>(frame->data[0]);
    for (int i = 0; i < ctx->frame_size; ++i) {
      // Counting from the start of the tone keeps the sine's phase unbroken from one frame to the
      // next.
      int64_t n = done + i;
      // The last frame is filled up with silence.
      samples[i] = n < total ? static_cast<int16_t>(8000 * std::sin(2 * M_PI * hz * static_cast<double>(n) / kRate)) : 0;
    }
    frame->pts = done;
    if (avcodec_send_frame(ctx.get(), frame.get()) < 0) return {};
    drain();
  }
  // A null frame tells the encoder that the input has ended; without it and the last drain, the
  // samples it still holds back would be lost.
  avcodec_send_frame(ctx.get(), nullptr);
  drain();
  return out;
}

}  // namespace

std::string LocalMusicFixture::Mp3(double seconds, double hz) {
  // One encoding per length and pitch: the server's threads and the tests ask for the same files.
  static std::mutex lock;
  static std::map<std::pair<double, double>, std::string> made;
  // The lock is held while encoding, so a second caller for the same tone waits instead of
  // encoding it again. An empty result is kept as well and not tried again.
  std::lock_guard<std::mutex> hold(lock);
  auto it = made.find({seconds, hz});
  if (it == made.end()) it = made.emplace(std::make_pair(seconds, hz), EncodeTone(seconds, hz)).first;
  return it->second;
}

std::function<void()> RouteLocalMusic(testing::LocalHttpServer& http,
                                      std::function<bool(const std::string& token)> tokenValid) {
  // The files are encoded when first asked for, or beforehand on a worker once a run says it
  // will play music, so that its requests (on the server's threads) find them made, or wait
  // for them, without the ride's clock running on meanwhile. Runs without music never make them.
  struct Files {
    // `once` guards the encoding and `started` the launch of the worker, so a request and the
    // worker may both call Get: one encodes, the other waits.
    std::once_flag once, started;
    std::map<std::string, std::string> bytes;
    const std::map<std::string, std::string>& Get() {
      std::call_once(once, [this] {
        // The map is written only inside this call, so handlers can read it afterwards without a
        // lock. The goal tracks share one length and pitch, hence one encoding with equal sizes
        // and hashes.
        for (size_t i = 0; i < std::size(F::kTracks); ++i)
          bytes[F::kTracks[i]] = F::Mp3(F::kStepSeconds[i], F::kTrackHz[i]);
        bytes[F::kTip] = F::Mp3(F::kTipSeconds, F::kTipHz);
        for (const char* t : F::kGoalTracks) bytes[t] = F::Mp3(5);
      });
      return bytes;
    }
    // Last, so that it is destroyed first: the routes' end waits for the worker.
    std::future<void> made;
  };
  auto files = std::make_shared<Files>();
  const std::string base = http.BaseUrl();
  // Wraps an answer with the token check and hands it the rest of the path after the prefix, so
  // the prefix must be the one the route is registered with. An empty token or an unset check is
  // refused.
  auto guarded = [tokenValid](std::function<Reply(const std::string& id)> answer,
                              std::string prefix) {
    return [tokenValid, answer, prefix](const Request& r) {
      std::string token = r.Header("Authorization");
      if (token.empty() || !tokenValid || !tokenValid(token))
        return Reply::Json(R"({"code":401,"error":"token expired"})");
      return answer(r.path.substr(prefix.size()));
    };
  };
  std::string detail(RequestUrl::getMusicWorkoutDetailUrl),
      steps(RequestUrl::getMusicWorkoutStepUrl);
  http.RoutePrefix("GET", detail,
                   guarded(
                       [](const std::string& id) {
                         return id == std::to_string(F::kClassId) ? Envelope(ClassDetail())
                                                                  : NotFound();
                       },
                       detail));
  http.RoutePrefix("GET", steps,
                   guarded(
                       [base, files](const std::string& id) {
                         // Ids are compared as text and the files are fetched only after a match,
                         // so an unknown id never sets off the encoding.
                         if (id == std::to_string(F::kWorkoutId))
                           return Envelope(Class(base, files->Get()));
                         for (int goal : {F::kGoalDeadId, F::kGoalLiveId})
                           if (id == std::to_string(goal))
                             return Envelope(GoalClass(goal, base, files->Get()));
                         return NotFound();
                       },
                       steps));
  http.RoutePrefix("GET", F::kFilePrefix, [files](const Request& r) {
    const auto& all = files->Get();
    auto it = all.find(r.path.substr(std::string(F::kFilePrefix).size()));
    if (it == all.end()) return Reply::Status(404);
    Reply reply = Reply::Text(it->second);
    reply.contentType = "audio/mpeg";
    return reply;
  });
  return [files] {
    // Keeping the future in Files lets this return at once, as a discarded one would block until
    // the encoding ended. The worker can use a plain pointer because destroying Files waits for
    // it.
    std::call_once(files->started, [f = files.get()] { f->made = std::async(std::launch::async, [f] { f->Get(); }); });
  };
}

}  // namespace quorin::app
