#include "net/realtime/NetworkInfo.h"

#include <gtest/gtest.h>

#include <random>
#include <thread>

namespace quorin::quorinnet {
namespace {

void ExpectSame(const NetworkInfo::Values& a, const NetworkInfo::Values& b, int step) {
  EXPECT_EQ(a.server_time, b.server_time) << "step " << step;
  EXPECT_EQ(a.local_time, b.local_time) << "step " << step;
  EXPECT_EQ(a.server_time_cache, b.server_time_cache) << "step " << step;
  EXPECT_EQ(a.local_time_cache, b.local_time_cache) << "step " << step;
  EXPECT_EQ(a.delay, b.delay) << "step " << step;
  EXPECT_EQ(a.delayMs, b.delayMs) << "step " << step;
}

// Every read gives the fields as the last write left them, whichever thread wrote and however
// many reads came between the writes (a read may keep what it read before).
TEST(NetworkInfoTest, EveryReadSeesTheLastWrite) {
  NetworkInfo::Reset();
  NetworkInfo::Values model;
  std::mt19937 rng(134);
  std::uniform_int_distribution<int64_t> figure(-5, 1'000'000);
  for (int step = 0; step < 5000; ++step) {
    const int64_t a = figure(rng), b = figure(rng);
    switch (rng() % 7) {
      case 0:
        NetworkInfo::SetServerTime(a);
        model.server_time = a;
        break;
      case 1:
        NetworkInfo::SetDelay(static_cast<float>(b));
        model.delay = static_cast<float>(b);
        break;
      case 2:
        NetworkInfo::Update([&](NetworkInfo::Values& v) {
          v.local_time += a - v.server_time;
          v.server_time = a;
          v.server_time_cache = b;
        });
        model.local_time += a - model.server_time;
        model.server_time = a;
        model.server_time_cache = b;
        break;
      case 3: {  // written by another thread
        std::thread([&] { NetworkInfo::Update([&](NetworkInfo::Values& v) { v.local_time_cache = a, v.delayMs = b; }); })
            .join();
        model.local_time_cache = a;
        model.delayMs = b;
        break;
      }
      case 4:
        if (rng() % 20 == 0) {
          NetworkInfo::Reset();
          model = NetworkInfo::Values{};
        }
        break;
      default:  // reads only
        break;
    }
    ExpectSame(NetworkInfo::Get(), model, step);
    ExpectSame(NetworkInfo::Get(), model, step);
    EXPECT_EQ(NetworkInfo::Delay(), model.delay) << "step " << step;
  }
  NetworkInfo::Reset();
}

// A reader beside a writer sees each write whole (the two fields the writer keeps equal stay
// equal) and never goes back to an older one.
TEST(NetworkInfoTest, ReadsBesideAWriterAreWholeAndInOrder) {
  NetworkInfo::Reset();
  constexpr int64_t kWrites = 20000;
  std::thread writer([] {
    for (int64_t i = 1; i <= kWrites; ++i)
      NetworkInfo::Update([i](NetworkInfo::Values& v) {
        v.server_time = i;
        v.local_time = i;
      });
  });
  int64_t last = -1;
  bool whole = true, ordered = true;
  while (last < kWrites) {
    NetworkInfo::Values v = NetworkInfo::Get();
    whole = whole && (v.server_time == v.local_time || (v.server_time == -1 && v.local_time == 0));
    ordered = ordered && v.server_time >= last;
    last = v.server_time;
  }
  writer.join();
  EXPECT_TRUE(whole);
  EXPECT_TRUE(ordered);
  EXPECT_EQ(NetworkInfo::Get().server_time, kWrites);
  NetworkInfo::Reset();
}

}  // namespace
}  // namespace quorin::quorinnet
