// Real-time receive path: 100,000 combined frames of 20 rider states each, read entry by entry as
// the main thread reads the frames the link hands it (checked as they arrived, on the link's
// thread) and dispatched through MessageDispatcher to a handler that decodes each state as the
// app's rider-state handler does (proto::ParseRidingState into one kept message), against raw
// Protocol Buffers parsing of the same 2,000,000 bodies. Target: decode + dispatch at or under raw
// parsing (counter "ratio_to_raw"; "with_check_to_raw" counts the arrival's check in too).
// "protobuf_handler_to_raw" is the same walk and dispatch with a handler that parses with
// protobuf's generated parser, as this benchmark's handler did before: framing and dispatch over
// the parse alone.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <random>
#include <vector>

#include "engine/Log.h"
#include "net/proto/RidingState.pb.h"
#include "net/realtime/FrameCodec.h"
#include "net/realtime/Message.h"
#include "net/realtime/MessageDispatcher.h"
#include "net/realtime/MsgRidingStateOps.h"

namespace {

using namespace quorin;
using Bytes = std::vector<uint8_t>;

constexpr int kStatesPerFrame = 20;
constexpr int kDistinctFrames = 1000;
constexpr int kFrames = 100000;

struct Corpus {
  std::vector<quorinnet::FrameCodec::CombinedFrame> frames;  // kDistinctFrames combined frames
  std::vector<std::string> bodies;                   // the same states, one body each
};

const Corpus& GetCorpus() {
  static const Corpus corpus = [] {
    Corpus c;
    std::mt19937 rng(42);
    for (int f = 0; f < kDistinctFrames; ++f) {
      std::vector<std::pair<int32_t, Bytes>> entries;
      for (int i = 0; i < kStatesPerFrame; ++i) {
        proto::MsgRidingState s;
        proto::Clear(s);
        s.set_id(100000 + rng() % 50000);
        s.set_power(rng() % 600);
        proto::SetSpeed(s, (rng() % 1500) / 100.0);
        proto::SetDistance(s, (rng() % 2000000) / 100.0);
        proto::SetOffset(s, static_cast<int>(rng() % 800) / 100.0 - 4);
        proto::SetRoadInfo(s, rng() % 200, rng() & 1, rng() % 200, rng() & 1);
        s.set_elevation(rng() % 900);
        s.set_ridingtime(rng() % 7200);
        s.set_totaldistance(rng() % 80000);
        proto::SetServerTime(s, 1766700000000 + f * 1000);
        s.set_symbol(2u << 24 | 12);
        s.mutable_position()->set_x(rng() % 100000);
        s.mutable_position()->set_z(rng() % 100000);
        s.set_cadence(rng() % 120);
        s.set_heartrate(rng() % 200);
        std::string body = s.SerializeAsString();
        c.bodies.push_back(body);
        entries.emplace_back(quorinnet::Message::MSG_RIDING_INFO_SYNC, Bytes(body.begin(), body.end()));
      }
      Bytes frame;
      if (!quorinnet::FrameCodec::CreateCombinedFrame(entries, frame)) std::abort();
      auto checked = quorinnet::FrameCodec::ReadCombinedFrame(std::make_shared<const Bytes>(std::move(frame)));
      if (!checked) std::abort();
      c.frames.push_back(std::move(*checked));
    }
    return c;
  }();
  return corpus;
}

void BM_RealtimeCombinedFramesDecodeDispatch(benchmark::State& state) {
  const Corpus& corpus = GetCorpus();
  quorinnet::MessageDispatcher dispatcher;
  quorinnet::MessageDispatcher protobufDispatcher;
  proto::MsgRidingState decoded;
  uint64_t sum = 0;
  dispatcher.SetDispatcher(quorinnet::Message::MSG_RIDING_INFO_SYNC,
                           [&](int32_t, quorinnet::PayloadStream* s) {
                             if (proto::ParseRidingState(s->Data(), s->Size(), decoded)) sum += decoded.id();
                           });
  protobufDispatcher.SetDispatcher(quorinnet::Message::MSG_RIDING_INFO_SYNC,
                                   [&](int32_t, quorinnet::PayloadStream* s) {
                                     if (decoded.ParseFromArray(s->Data(), static_cast<int>(s->Size())))
                                       sum += decoded.id();
                                   });
  double dispatchSeconds = 0, rawSeconds = 0, checkSeconds = 0, protobufSeconds = 0;
  using clock = std::chrono::steady_clock;
  for (auto _ : state) {
    auto t0 = clock::now();
    for (int f = 0; f < kFrames; ++f)
      quorinnet::FrameCodec::ForEachEntry(corpus.frames[f % kDistinctFrames],
                                          [&](int32_t msgno, quorinnet::PayloadStream& s) { dispatcher.Dispatch(msgno, &s); });
    auto t1 = clock::now();
    // The same bodies parsed directly, no framing and no dispatch.
    for (int f = 0; f < kFrames; ++f) {
      const int base = (f % kDistinctFrames) * kStatesPerFrame;
      for (int i = 0; i < kStatesPerFrame; ++i) {
        const std::string& body = corpus.bodies[base + i];
        if (decoded.ParseFromArray(body.data(), static_cast<int>(body.size()))) sum += decoded.id();
      }
    }
    auto t2 = clock::now();
    // The link thread's check of each frame as it arrives.
    for (int f = 0; f < kFrames; ++f)
      if (!quorinnet::FrameCodec::ReadCombinedFrame(corpus.frames[f % kDistinctFrames].bytes())) std::abort();
    auto t3 = clock::now();
    // The walk and dispatch again, each state parsed by protobuf in the handler.
    for (int f = 0; f < kFrames; ++f)
      quorinnet::FrameCodec::ForEachEntry(corpus.frames[f % kDistinctFrames], [&](int32_t msgno, quorinnet::PayloadStream& s) {
        protobufDispatcher.Dispatch(msgno, &s);
      });
    auto t4 = clock::now();
    protobufSeconds += std::chrono::duration<double>(t4 - t3).count();
    dispatchSeconds += std::chrono::duration<double>(t1 - t0).count();
    rawSeconds += std::chrono::duration<double>(t2 - t1).count();
    checkSeconds += std::chrono::duration<double>(t3 - t2).count();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
  benchmark::DoNotOptimize(sum);
  const double messages = static_cast<double>(state.iterations()) * kFrames * kStatesPerFrame;
  state.counters["msgs_per_s"] = messages / dispatchSeconds;
  state.counters["raw_msgs_per_s"] = messages / rawSeconds;
  state.counters["ratio_to_raw"] = dispatchSeconds / rawSeconds;
  state.counters["with_check_to_raw"] = (dispatchSeconds + checkSeconds) / rawSeconds;
  state.counters["protobuf_handler_to_raw"] = protobufSeconds / rawSeconds;
  state.SetItemsProcessed(static_cast<int64_t>(messages));
}
BENCHMARK(BM_RealtimeCombinedFramesDecodeDispatch)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
