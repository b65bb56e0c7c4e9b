// The series ranks page's hot path: a team expanded and collapsed again in a team list of
// 2,000 rows (400 teams of four riders shown with 400 riders of expanded teams). Target:
// under 0.2 ms for the pair.
#include <benchmark/benchmark.h>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "series/SeriesManager.h"
#include "series/pages/SeriesRankUI.h"
#include "shell/GameController.h"

namespace {

using namespace quorin;

void BM_SeriesTeamExpandCollapse(benchmark::State& state) {
  engine::Log::SetEcho(false);
  SeriesManager::InstallSlot();
  auto root = engine::GameObject::Create("GameController");
  root->AddComponent<GameController>();
  SeriesRankUI* rank = SeriesRankUI::Build(root.get());
  rank->SetType(4);
  std::vector<SeriesTeamRank> teams;
  for (int t = 0; t < 1600; ++t) {
    SeriesTeamRank team;
    team.team_name = "Team " + std::to_string(t);
    team.rank = t + 1;
    for (int m = 0; m < 4; ++m) {
      SeriesTeamRankItemData d;
      d.uid = t * 10 + m;
      d.username = "R" + std::to_string(d.uid);
      team.player_rank.push_back(d);
    }
    teams.push_back(std::move(team));
  }
  SeriesManager::Instance()->addList = teams;
  rank->OnTeamDataBack();
  for (int t = 0; t < 100; ++t) rank->OnShowTargetTeamUserRank(t);  // 1,600 teams + 400 riders
  const int target = 1000;
  for (auto _ : state) {
    rank->OnShowTargetTeamUserRank(target);
    rank->OnHideTargetTeamUserRank(target);
  }
  state.counters["rows"] = static_cast<double>(rank->teamDatas.size());
  root.reset();
}
BENCHMARK(BM_SeriesTeamExpandCollapse)->Unit(benchmark::kMicrosecond);

}  // namespace
