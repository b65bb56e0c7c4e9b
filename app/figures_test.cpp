// Every figure a rider reads agrees from the ride to its result page to the history, across a
// restart of the app and its services on the same data folder, through `quorin`'s own command
// line: a race ridden with a power swing and on past its line (the history detail shows the
// result page's figures, the ranking the rider's heart rate, a late entrant timed from the gun
// and placed behind the riders who crossed before); a loop ridden twice, the second time slower
// (the slower lap is no best, the history gives each ride its own lap); a workout named in the
// history by its class.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/AppCommandLine.h"
#include "app/AppResults.h"
#include "app/RideScript.h"
#include "engine/MainLoop.h"
#include "events/raceday/ActivityCtrlMan.h"
#include "events/raceday/MatchRankMan.h"
#include "events/raceday/MatchRankResult.h"
#include "home/HomepageUI.h"
#include "local/LocalEvents.h"
#include "local/LocalServices.h"
#include "local/servers/LocalStore.h"
#include "results/finish/GameResultDataUI.h"
#include "results/finish/GameResultUI.h"
#include "results/history/GameResultUIForRec.h"
#include "results/history/MyActivityUI.h"
#include "results/history/ResultDataUIForRec.h"
#include "results/history/UploadFitItem.h"
#include "ride/hud/GameUIControl.h"
#include "ride/hud/map/GameMapUI.h"
#include "shell/GameController.h"
#include "shell/UIManager.h"
#include "testing/TempDataDir.h"

namespace quorin::app {
namespace {

using nlohmann::json;

engine::MainLoop& Loop() { return engine::MainLoop::Get(); }

// `quorin` in this process on data folder `data`, its services keeping their database there.
struct MainRun {
  int rc = -1;
  std::string out;
  RideResult result;
  MainRun(const std::string& data, const std::string& script, std::vector<std::string> more,
          std::function<void(RideScriptOptions&)> adjust = {},
          std::function<void(LocalServices&, const RideResult&)> finished = {}) {
    std::vector<std::string> args = {"quorin", "--local-services", "--data-dir", data, "--quiet",
                                     "--set", "local_keep_database=true"};
    args.insert(args.end(), more.begin(), more.end());
    args.push_back("--script");
    args.push_back(script);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    CommandLineHooks hooks;
    hooks.adjust = std::move(adjust);
    hooks.finished = [this, finished](LocalServices& services, const RideResult& r) {
      result = r;
      if (finished) finished(services, r);
    };
    std::ostringstream o, e;
    rc = AppCommandLine::Run(static_cast<int>(args.size()), argv.data(), o, e, hooks);
    out = o.str() + e.str();
  }
};

// The history as a rider opens it from home: its first `count` rows (newest first) with their
// name, type and time, and each one's detail page's figures under the result page's names.
struct HistoryEntry {
  std::string name, type, time;
  std::map<std::string, std::string> detail;
};
std::vector<HistoryEntry> OpenHistory(size_t count) {
  std::vector<HistoryEntry> out;
  auto* home = HomepageUI::instance;
  if (!home || !home->recordBtn->Click()) return out;
  Loop().RunFrames(2);
  auto* go = UIManager::instance ? UIManager::instance->GetPage(UIPageType::Activities) : nullptr;
  MyActivityUI* page = go ? go->GetComponent<MyActivityUI>() : nullptr;
  if (!page) return out;
  auto rows = [&] { return page->Rows(page->recordItemParent); };
  if (!Loop().RunUntil([&] { return rows().size() >= count; }, 10)) return out;
  for (size_t i = 0; i < count; ++i) {
    UploadFitItem* row = rows()[i];
    HistoryEntry e{row->nameText->text, row->typeNameTxt->text, row->timeText->text, {}};
    if (!row->jumpBtn->Click()) return out;
    GameResultUIForRec* detail = page->gameResult;
    const std::string key = row->jumpKey;
    if (!Loop().RunUntil([&] { return detail->gameObject()->activeInHierarchy() && detail->uploadKey == key; }, 10))
      return out;
    ResultDataUIForRec* d = detail->resultDataUI;
    const std::pair<const char*, engine::ui::Text*> figures[] = {
        {"GameNameText", d->gameNameText}, {"ResultTimeText", d->resultTimeText}, {"DistanceText", d->distanceText},
        {"ClimbText", d->climbText},       {"TssText", d->tssText},               {"KcalText", d->kcalText},
        {"TotalTimeText", d->totalTimeText}, {"WkgText", d->wkgText},           {"NpText", d->npText},
        {"ApText", d->apText},             {"IfText", d->ifText}};
    for (const auto& [name, text] : figures) e.detail[name] = text->text;
    out.push_back(std::move(e));
    detail->gameObject()->SetActive(false);  // back to the list
  }
  return out;
}

// The figures both pages show, compared by name.
void ExpectSameFigures(const std::map<std::string, std::string>& result, const std::map<std::string, std::string>& history,
                       const std::vector<std::string>& names) {
  for (const std::string& n : names) {
    ASSERT_TRUE(result.count(n)) << n;
    ASSERT_TRUE(history.count(n)) << n;
    EXPECT_EQ(history.at(n), result.at(n)) << n << ": the history detail against the result page";
  }
}

class FiguresTest : public testing::DataDirTest {};

// A rider three minutes late into the race, hard for two minutes, easy after, on past the
// line: the race is timed from its gun (the two who crossed first stand ahead, tied), the
// ranking shows the rider's heart rate, and after a restart the history's row and detail show
// the result page's figures, which are the figures at the line.
TEST_F(FiguresTest, ARaceWithAPowerSwingReadsTheSameOnTheResultPageAndInTheHistoryAfterARestart) {
  const std::string folder = data().Path();
  std::string ownHeart;
  int ownRank = 0;
  std::map<std::string, std::string> page;
  std::string mapAtLine, mapLater;
  MainRun race(folder, "signin; connect; race -180; ride 7; finish", {"--rider", "0:550/95/150,120:150/80/130"},
               [&](RideScriptOptions& opt) {
                 opt.eachSecond = [&](int) {
                   // The mini-map's figures from the line on.
                   ActivityCtrlMan* ctl = ActivityCtrlMan::Instance();
                   GameMapUI* map = GameUIControl::instance && GameUIControl::instance->gameMapUI
                                        ? GameUIControl::instance->gameMapUI->GetComponentInChildren<GameMapUI>(true)
                                        : nullptr;
                   if (ctl && map && ctl->CheckMatchComplete()) {
                     const std::string shown = map->distanceText->text + map->distanceCompanyText->text + " " +
                                               map->climbText->text + " m";
                     if (mapAtLine.empty()) mapAtLine = shown;
                     mapLater = shown;
                   }
                   MatchRankMan* ranks = MatchRankMan::Instance();
                   MatchRankResult* panel = MatchRankResult::instance;
                   if (!ranks || !ranks->selfRankInfo || !panel || !ownHeart.empty()) return;
                   // The rider has a place: the ranking's own row as the rider opens it.
                   panel->OpenResultDetail();
                   Loop().RunFor(1);
                   for (int i = 0; i < panel->rankParentTrans->ChildCount(); ++i)
                     if (auto* row = panel->rankParentTrans->Child(i)->GetComponent<EventRankItem>();
                         row && row->gameObject()->activeSelf() && row->info.id == GameController::manager->userInfo.id) {
                       ownHeart = row->heartText->text;
                       ownRank = row->info.rank;
                     }
                 };
                 opt.atResultPage = [&] { page = ResultPageTexts(); };
               });
  ASSERT_EQ(race.rc, 0) << race.out;
  ASSERT_FALSE(page.empty()) << race.out;
  // Behind the two who crossed the line first, though the rider's own ride was shorter.
  EXPECT_NE(race.out.find("race rank 3 of 3"), std::string::npos) << race.out;
  EXPECT_EQ(ownRank, 3);
  EXPECT_EQ(page["BestRankText"], "3");
  // The strap's heart rate in the ranking, as the race result keeps it.
  EXPECT_NE(ownHeart, "");
  EXPECT_NE(ownHeart, "--");
  EXPECT_NE(ownHeart.find("bpm"), std::string::npos) << ownHeart;
  // The ride went on well past the line; the mini-map's figures stood as the line left them.
  EXPECT_GT(race.result.distance, LocalEventFixture::kRaceDistance + 300);
  EXPECT_EQ(mapAtLine.substr(0, mapAtLine.find(' ')), page["DistanceText"] + "km");
  EXPECT_EQ(mapLater, mapAtLine);

  std::vector<HistoryEntry> history;
  MainRun again(folder, "signin", {}, {}, [&](LocalServices&, const RideResult&) { history = OpenHistory(1); });
  ASSERT_EQ(again.rc, 0) << again.out;
  ASSERT_EQ(history.size(), 1u) << again.out;
  const HistoryEntry* entry = &history[0];
  EXPECT_EQ(entry->name, "Local race");
  EXPECT_EQ(entry->time, page["TotalTimeText"]);
  ExpectSameFigures(page, entry->detail,
                    {"GameNameText", "ResultTimeText", "DistanceText", "ClimbText", "TssText", "KcalText",
                     "TotalTimeText", "WkgText", "NpText", "ApText", "IfText"});
}

// The loop ridden twice, the second time slower and entered from home's start (which reads no
// routes page): the second lap shows the first as the best, not itself, and no NEW; each ride's
// history gives its own lap and the time its result page showed.
TEST_F(FiguresTest, ASlowerLapIsNoBestAndEachRideKeepsItsOwnLapInTheHistory) {
  const std::string folder = data().Path();
  struct Page {
    std::map<std::string, std::string> texts;
    bool newRecord = false, newRank = false;
  };
  auto look = [](Page& p) {
    return [&p](RideScriptOptions& opt) {
      opt.atResultPage = [&p] {
        p.texts = ResultPageTexts();
        if (GameResultUI* page = CurrentResultPage(); page && page->resultDataUI) {
          p.newRecord = page->resultDataUI->newRecordImage->activeSelf();
          p.newRank = page->resultDataUI->newRankImage->activeSelf();
        }
      };
    };
  };
  const std::vector<std::string> alone = {"--no-bots", "--no-peers"};
  std::vector<std::string> fast = alone, slow = alone;
  fast.insert(fast.end(), {"--power", "320"});
  slow.insert(slow.end(), {"--power", "190"});
  Page first, second;
  MainRun one(folder, "signin; connect; route 1; start; ride 5; finish", fast, look(first));
  ASSERT_EQ(one.rc, 0) << one.out;
  MainRun two(folder, "signin; connect; freeride; start; ride 5; finish", slow, look(second));
  ASSERT_EQ(two.rc, 0) << two.out;
  ASSERT_FALSE(first.texts.empty());
  ASSERT_FALSE(second.texts.empty());
  EXPECT_TRUE(first.newRecord);
  const std::string firstLap = first.texts["ResultTimeText"], secondLap = second.texts["ResultTimeText"];
  ASSERT_NE(firstLap, "--");
  ASSERT_NE(secondLap, "--");
  ASSERT_LT(firstLap, secondLap);  // "m:s:c" of laps under an hour order as their times
  EXPECT_EQ(second.texts["BestResultTimeText"], firstLap);
  EXPECT_EQ(second.texts["BestRankText"], first.texts["BestRankText"]);
  EXPECT_FALSE(second.newRecord);
  EXPECT_FALSE(second.newRank);

  // After a restart: the newest row is the slower ride, with its own lap and time.
  std::vector<HistoryEntry> history;
  MainRun three(folder, "signin", {}, {}, [&](LocalServices&, const RideResult&) { history = OpenHistory(2); });
  ASSERT_EQ(three.rc, 0) << three.out;
  ASSERT_EQ(history.size(), 2u) << three.out;
  const HistoryEntry *newest = &history[0], *oldest = &history[1];
  EXPECT_EQ(newest->detail.at("ResultTimeText"), secondLap);
  EXPECT_EQ(oldest->detail.at("ResultTimeText"), firstLap);
  const std::vector<std::string> same = {"ResultTimeText", "DistanceText", "ClimbText", "TssText", "KcalText",
                                         "TotalTimeText", "WkgText", "NpText", "ApText", "IfText"};
  ExpectSameFigures(second.texts, newest->detail, same);
  ExpectSameFigures(first.texts, oldest->detail, same);
  EXPECT_EQ(newest->time, second.texts["TotalTimeText"]);
}

// The ladder workout is named in the history by its class, its time is the result page's, and
// its summary names the class and the workout.
TEST_F(FiguresTest, AWorkoutIsNamedByItsClassInTheHistory) {
  const std::string folder = data().Path();
  std::map<std::string, std::string> page;
  MainRun ride(folder, "signin; connect; workout 501; start; ride 2; finish", {"--no-bots", "--no-peers"},
               [&](RideScriptOptions& opt) { opt.atResultPage = [&] { page = ResultPageTexts(); }; });
  ASSERT_EQ(ride.rc, 0) << ride.out;
  ASSERT_FALSE(page.empty());
  std::vector<HistoryEntry> history;
  MainRun again(folder, "signin", {}, {}, [&](LocalServices&, const RideResult&) { history = OpenHistory(1); });
  ASSERT_EQ(again.rc, 0) << again.out;
  ASSERT_EQ(history.size(), 1u);
  const HistoryEntry* entry = &history[0];
  EXPECT_EQ(entry->name, "Local ladder");
  EXPECT_EQ(entry->detail.at("GameNameText"), "Local ladder");
  EXPECT_EQ(entry->time, page["TotalTimeText"]);
  ExpectSameFigures(page, entry->detail, {"ResultTimeText", "DistanceText", "TotalTimeText", "NpText", "ApText", "TssText"});
  // The summary the services keep names the class and the workout.
  testing::LocalStore store;
  std::string why;
  ASSERT_TRUE(store.Open(folder + "/" + testing::LocalStore::kFileName, &why)) << why;
  auto kept = store.ListJson("history");
  ASSERT_EQ(kept.size(), 1u);
  const json& s = kept[0].second;
  EXPECT_EQ(s.value("wid", 0), 501);
  EXPECT_GT(s.value("cid", 0), 0);
  EXPECT_EQ(s.value("name", ""), "Local ladder");
}

}  // namespace
}  // namespace quorin::app
