// Spectator mode: storing a 2,000-rider live list with 100 teams and a 2,000-member group
// snapshot (compared with parsing the reply's text), a name-and-number search over 2,000
// riders after the first query, and a race-information refresh over 2,000 riders with a
// screen of rows (target: within 2x of one filter-and-sort of the list), and the spectator
// map's gathering, projection, fit and split of a 100,000-point route (target: under 50 ns a
// point).
#include <benchmark/benchmark.h>

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/ui/Canvas.h"
#include "events/store/EventManager.h"
#include "shell/GameController.h"
#include "shell/ManagerSlots.h"
#include "spectator/ObMiniMapUI.h"
#include "spectator/ObserverManager.h"
#include "spectator/RaceInformationUI.h"
#include "spectator/SearchHelper.h"

namespace quorin {
namespace {

// Ids run up from 100000 and distances fall as the rank rises, so the list comes out already in
// rank order. Rider 250 of 2,000 with 100 teams gets id 100250, "Team 50", rank 251 and
// totalDistance 9750. `teams` must not be 0, since it is a divisor.
nlohmann::json LiveReply(int riders, int teams) {
  nlohmann::json live = nlohmann::json::array(), list = nlohmann::json::array();
  for (int i = 0; i < riders; ++i)
    live.push_back({{"id", 100000 + i}, {"team_name", "Team " + std::to_string(i % teams)}, {"weight", 70.5},
                    {"avatar", std::to_string(i % 90)}, {"username", "Rider " + std::to_string(i)},
                    {"power", 200 + i % 50}, {"totalDistance", 10000 - i}, {"heartRate", "150"}, {"cadence", 90},
                    {"rank", i + 1}, {"speed", 900}, {"realDistance", 9000 - i}});
  for (int t = 0; t < teams; ++t)
    list.push_back({{"badge", "https://127.0.0.1/b/" + std::to_string(t) + ".png"}, {"team_name", "Team " + std::to_string(t)}});
  return {{"live_data", live}, {"team_list", list}};
}

// Puts riders into groups of 20 under the same ids LiveReply hands out, so a snapshot speaks of
// the riders in the stored list. Group 3 holds 100040 to 100059. A remainder under 20 is dropped:
// 2,010 riders still make 100 groups.
ObserverGroupData Snapshot(int riders, int64_t t) {
  ObserverGroupData d;
  d.serverTimeUsec = t;
  // The optional list has to exist before the loop pushes through it.
  d.groups.emplace();
  for (int g = 0; g < riders / 20; ++g) {
    GroupData gd;
    gd.groupId = g + 1;
    for (int k = 0; k < 20; ++k) gd.memberIds.push_back(100000 + g * 20 + k);
    d.groups->push_back(gd);
  }
  return d;
}

// The yardstick for the store benchmark below: the same reply, parsed from text. Building and
// dumping it stay outside the timed loop.
void BM_ParseLiveReplyText(benchmark::State& state) {
  const std::string text = LiveReply(2000, 100).dump();
  for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(text));
}
BENCHMARK(BM_ParseLiveReplyText)->Unit(benchmark::kMillisecond);

// The reply is built once up front, but each snapshot is built inside the loop, so its
// construction is part of the measured time.
void BM_StoreLiveReplyAndSnapshot(benchmark::State& state) {
  const nlohmann::json reply = LiveReply(2000, 100);
  ObserverManager* ob = ObserverManager::Instance();
  int64_t t = 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ob->StoreObserverNearByDataFromHTTP(reply));
    // The time goes up before each use, so the first snapshot carries 2 and no two snapshots share
    // a time.
    ob->StoreObserverGroupData(Snapshot(2000, ++t));
  }
}
BENCHMARK(BM_StoreLiveReplyAndSnapshot)->Unit(benchmark::kMillisecond);

// Every third rider has a Chinese name, which brings the pinyin converter into the search; the
// others are plain Latin. Rider 12 carries the query in both fields: its name ends in 12 and its
// number is 112.
void BM_SearchNameAndNumber(benchmark::State& state) {
  std::vector<ObserverNearByData> people;
  for (int i = 0; i < 2000; ++i)
    people.push_back({(i % 3 ? "Rider " : "骑手") + std::to_string(i), std::to_string(100 + i), static_cast<uint32_t>(i)});
  SearchHelper helper(MakeIcuPinyinConverter());
  benchmark::DoNotOptimize(helper.SearchByNameAndNumber(people, "12"));  // the first query fills the caches
  for (auto _ : state) benchmark::DoNotOptimize(helper.SearchByNameAndNumber(people, "12"));
}
BENCHMARK(BM_SearchNameAndNumber)->Unit(benchmark::kMicrosecond);


// A race information panel in a ride with 2,000 riders listed.
struct InfoPanel {
  // `panel` is a bare pointer to a component under `ui`, so it must not be used once `ui` is
  // reset.
  std::shared_ptr<engine::GameObject> root, ui;
  RaceInformationUI* panel = nullptr;
  // The order matters: the event manager's slot is installed before its Instance() is used, and
  // the race, the riders and the scene hook are in place before the panel is built and its first
  // frames run.
  InfoPanel() {
    engine::MainLoop::Reset();
    engine::Log::SetEcho(false);
    ManagerSlots::Install(17, "eventManager", [] { return std::make_unique<EventManager>(); });
    root = engine::GameObject::Create("GameController");
    auto* gc = root->AddComponent<GameController>();
    gc->SetCurMatchTypeDirectly(MatchType::Match);
    EventInfo e;
    MatchEventInfo m;
    m.distance = 20000;
    e.matchInfo = m;
    EventManager::Instance()->selectedInfo = e;
    ObserverManager::Instance()->StoreObserverNearByDataFromHTTP(LiveReply(2000, 100));
    ui = engine::GameObject::Create("UI");
    ui->AddComponent<engine::ui::Canvas>();
    RaceInformationUI::hooks.sceneBuildIndex = [] { return 7; };
    panel = RaceInformationUI::Build(ui.get());
    engine::MainLoop::Get().RunFrames(2);
    panel->SetUpList();
  }
  // The hooks are static and would carry over into the next benchmark, so they are cleared. The
  // panel's objects go before the controller, and the loop is reset last.
  ~InfoPanel() {
    RaceInformationUI::hooks = {};
    ui.reset();
    root.reset();
    engine::MainLoop::Reset();
  }
};

// Building the panel is not timed. The "rows" counter tells how many rows the refresh kept on
// screen, against the 2,000 riders listed.
void BM_RaceInformationRefresh(benchmark::State& state) {
  InfoPanel p;
  for (auto _ : state) p.panel->UpdateRankingList();
  state.counters["rows"] = static_cast<double>(p.panel->ShownRows().size());
}
BENCHMARK(BM_RaceInformationRefresh)->Unit(benchmark::kMicrosecond);

// The base figure for the refresh above: the same panel and riders, but only the filtered and
// sorted list is made, with no rows filled.
void BM_RaceInformationFilterAndSort(benchmark::State& state) {
  InfoPanel p;
  for (auto _ : state) benchmark::DoNotOptimize(p.panel->GetFilteredPositions());
}
BENCHMARK(BM_RaceInformationFilterAndSort)->Unit(benchmark::kMicrosecond);

void BM_MiniMapRoute(benchmark::State& state) {
  engine::MainLoop::Reset();
  engine::Log::SetEcho(false);
  auto ui = engine::GameObject::Create("UI");
  ui->AddComponent<engine::ui::Canvas>();
  ObMiniMapUI::sceneBuildIndex = [] { return 7; };
  ObMiniMapUI* map = ObMiniMapUI::Build(ui.get());
  std::vector<engine::Vector3> route;
  // The two angles run to about 10 and 13 radians at different rates, so the route winds over
  // itself within 1,000 units of the centre instead of being a straight line.
  for (int i = 0; i < 100000; ++i)
    route.push_back({1000.0f * std::sin(i * 0.0001f), 0, 1000.0f * std::cos(i * 0.00013f)});
  for (auto _ : state) {
    // The route is copied in again for each pass, so every pass starts from the same world points;
    // the copy of 100,000 points counts in the figure.
    map->lineWorldPositionList = route;  // the gathered route
    map->SetMiniMapData(true);
    map->SetMiniMapCenterPosition();
    map->RedrawLines(true);
    benchmark::DoNotOptimize(map->lineRenderers.back()->points.data());
  }
  // The rate is points per second and kInvert turns it into seconds per point: 10 passes in 0.05 s
  // are 1,000,000 points, so 5e-8, which the console prints as 50n.
  state.counters["ns_per_point"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 100000, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  ObMiniMapUI::sceneBuildIndex = nullptr;
  ui.reset();
  engine::MainLoop::Reset();
}
BENCHMARK(BM_MiniMapRoute)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorin
