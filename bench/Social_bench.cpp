// Refilling the follows page's list of 2,000 followed riders when a follow changes: every row
// is reused and filled again (names, online state, flags, badges); avatars are not fetched.
// The page must refill in under 2 ms.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "social/MyPageUI.h"

namespace quorin {
namespace {

std::vector<api::FollowInfo> Follows(int n) {
  std::vector<api::FollowInfo> list;
  for (int i = 0; i < n; ++i)
    list.push_back({3000 + i, "Rider " + std::to_string(3000 + i), i % 2, "", i % 3 == 0, i % 5 == 0, i % 7 == 0 ? 2 : 1});
  return list;
}

void BM_RefillFollowsList(benchmark::State& state) {
  MyPageItem::loadAvatars = false;
  auto content = engine::GameObject::Create("content");
  auto list = Follows(static_cast<int>(state.range(0)));
  MyPageUI::FillRows(content.get(), list, false);  // the rows exist from the first fill
  for (auto _ : state) {
    list[0].follow = !list[0].follow;
    MyPageUI::FillRows(content.get(), list, false);
    benchmark::DoNotOptimize(content->ChildCount());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RefillFollowsList)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quorin
