// The event pages' hot paths: the join button decided every frame, 500 events listed on the
// page, and a team expanded among 1,000 teams of 10,000 members on the organiser ranks.
#include <benchmark/benchmark.h>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "events/pages/MatchDetailUI.h"
#include "events/pages/RuzoRMatchRankUI.h"
#include "events/store/EventManager.h"
#include "shell/GameController.h"
#include "shell/ManagerSlots.h"

namespace {

using namespace quorin;

// Race makes a plain event whose id also sets its start time and enrolment, and the benchmarks
// feed such events to the pages. The join button is worked out from an event and a clock alone,
// while the two page benchmarks first need a PageWorld, which supplies the event manager and the
// objects that the pages are built under. Setup stays outside the timed loops, so these measure
// refreshes of pages that already exist.
EventInfo Race(int eid) {
  EventInfo e;
  e.eid = eid;
  e.type = "match";
  e.name = "Event " + std::to_string(eid);
  e.start_at = 1'800'000'000 + eid * 60;
  e.time = 3600;
  // At most 99 of the 100 places are taken, so no event made here is full.
  e.enroll_num = eid % 100;
  e.userLimit = 100;
  e.matchInfo = MatchEventInfo{};
  e.matchInfo->distance = 20000;
  return e;
}

// Under 5 µs a frame.
void BM_JoinButtonRefresh(benchmark::State& state) {
  EventInfo e = Race(1);
  // The clock counts milliseconds while start_at counts seconds: event 1 starts at 1,800,000,060
  // s, 10,060 s after this moment. At 20 ms a step the clock reaches the start after 503,000
  // iterations.
  int64_t now = 1'799'990'000'000;
  for (auto _ : state) {
    benchmark::DoNotOptimize(MatchDetailUI::JoinButtonState(e, now, true));
    now += 20;
  }
}
BENCHMARK(BM_JoinButtonRefresh);

struct PageWorld {
  PageWorld() {
    engine::Log::SetEcho(false);
    // The factory is registered before the GameController component is added, so the slot is
    // already filled when that component comes up.
    ManagerSlots::Install(17, "eventManager", [] { return std::make_unique<EventManager>(); });
    root = engine::GameObject::Create("GameController");
    root->AddComponent<GameController>();
    pages = engine::GameObject::Create("Pages");
  }
  // The pages are built from raw pointers to these objects, so the PageWorld has to outlive them.
  // Members are destroyed in reverse order: pages goes before root.
  std::shared_ptr<engine::GameObject> root, pages;
};

// 500 events listed under 3 ms.
void BM_List500Events(benchmark::State& state) {
  PageWorld w;
  EventManager* em = EventManager::Instance();
  MatchDetailUI* page = MatchDetailUI::Build(w.pages.get());
  std::vector<EventInfo> events;
  for (int i = 0; i < 500; ++i) events.push_back(Race(100 + i));
  for (auto& e : events) em->globalEventDict[e.eid] = e;
  for (auto _ : state) {
    // The list is assigned afresh in each iteration, so the copy of 500 events is part of the
    // measured time.
    page->curShowItems = events;
    page->SetMatchItems();
    benchmark::DoNotOptimize(page->Rows().size());
  }
}
BENCHMARK(BM_List500Events)->Unit(benchmark::kMillisecond);

// One team expanded and collapsed among 1,000 teams (10,000 members) under 1 ms.
void BM_ExpandTeamAmongThousand(benchmark::State& state) {
  PageWorld w;
  RuzoRMatchRankUI* panel = RuzoRMatchRankUI::Build(w.root.get());
  panel->gameObject()->SetActive(true);
  for (int t = 1; t <= 1000; ++t) {
    RuzoRMatchRankItemTeamData4UI team;
    team.isTeam = true;
    team.teamIndex = team.teamRank = t;
    team.teamName = "Team " + std::to_string(t);
    panel->teamDatas.push_back(team);
    for (int m = 0; m < 10; ++m) {
      RuzoRMatchRankItemTeamData4UI member;
      member.teamIndex = t;
      // With ten members a team, t * 100 + m stays unique across teams: team 500 has the ids 50000
      // to 50009.
      member.id = t * 100 + m;
      member.username = "Rider " + std::to_string(member.id);
      panel->teamUserDatas.push_back(member);
    }
  }
  for (auto _ : state) {
    // Each expansion is paired with its collapse, so every iteration starts from the same
    // collapsed list. Team 500 sits in the middle of the 1,000.
    panel->OnShowTargetTeamUserRank(500);
    panel->OnHideTargetTeamUserRank(500);
  }
}
BENCHMARK(BM_ExpandTeamAmongThousand)->Unit(benchmark::kMicrosecond);

}  // namespace
