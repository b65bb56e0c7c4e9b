#include "events/store/EventManager.h"

#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "events/store/EventUtil.h"
#include "net/api/EventApi.h"
#include "records/RideManifest.h"
#include "testing/EngineTest.h"

namespace quorin {
namespace {

using json = nlohmann::json;

json ListEntry(int eid, const std::string& type, int64_t startAt, bool enrolled = false) {
  return {{"eid", eid},
          {"type", type},
          {"start_at", startAt},
          {"enrolled", enrolled},
          {"userLimit", 100},
          {"user_limit", 50},
          {"name", "E" + std::to_string(eid)},
          {"time", 3600},
          {"distance", 20000.5},
          {"coach", 77}};
}

json Detail(int eid, const std::string& type) {
  json d = ListEntry(eid, type, 1'700'000'000);
  d["lines"] = json::array({{{"id", 3}, {"dir", true}}, {{"id", 9}, {"dir", false}}});
  d["narraters"] = json::array({5, 6});
  d["match"] = {{"distance", 12000}, {"elevation", 140.5}, {"start_distance", 250}};
  d["regiment"] = {{"coach", 77},   {"wid", 501},      {"mwid", 0},
                   {"type", "ftp"}, {"difficulty", 3}, {"thumb", "c.png"}};
  d["map_id"] = 601;
  return d;
}

class EventStoreTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    EventManager::serverNow = [this] { return now; };
    EventManager::currentUserId = [this] { return me; };
  }
  void TearDown() override {
    EventManager::serverNow = nullptr;
    EventManager::currentUserId = nullptr;
    EngineTest::TearDown();
  }
  int64_t now = 0;
  uint32_t me = 0;
  EventManager em;
};

TEST_F(EventStoreTest, TimeGatesAtTheirMillisecondBoundaries) {
  const int64_t S = 1'700'000'000;  // seconds
  EventInfo e;
  e.eid = 1;
  e.type = "match";
  e.start_at = S;
  e.time = 600;
  e.sign_start_at = S - 86400;
  em.selectedInfo = e;
  em.selectedEnrollInfo = e;
  struct Row {
    int64_t nowMs;
    bool canEnter, warmUp, start, isEventStart, isEnd;
  } rows[] = {
      {S * 1000 - 1'800'001, false, false, false, false, false},
      {S * 1000 - 1'800'000, true, true, false, false, false},
      {S * 1000 - 1, true, true, false, false, false},
      {S * 1000, true, false, true, false, false},
      {S * 1000 + 1, true, false, true, true, false},
      {(S + 600) * 1000, true, false, true, true, false},
      {(S + 600) * 1000 + 1, true, false, true, true, true},
  };
  for (const Row& r : rows) {
    now = r.nowMs;
    SCOPED_TRACE(r.nowMs - S * 1000);
    EXPECT_EQ(em.EventCanEnter(), r.canEnter);
    EXPECT_EQ(em.EnrollEventCanEnter(), r.canEnter);
    EXPECT_EQ(em.IsEventWarmUp(), r.warmUp);
    EXPECT_EQ(em.EventStart(), r.start);
    EXPECT_EQ(em.EnrollEventStart(), r.start);
    EXPECT_EQ(em.IsEventStart(e), r.isEventStart);
    EXPECT_EQ(em.IsEventEnd(e), r.isEnd);
  }
  // The reminder window: until 51 s past the half hour before the start, with no lower bound.
  now = S * 1000 - 3 * 3600 * 1000;
  EXPECT_TRUE(em.ShouldRemind(e));
  now = S * 1000 - 1'800'000 + 50'999;
  EXPECT_TRUE(em.ShouldRemind(e));
  now = S * 1000 - 1'800'000 + 51'000;
  EXPECT_FALSE(em.ShouldRemind(e));
  // Without a selected event the questions answer false.
  em.selectedInfo.reset();
  EXPECT_FALSE(em.EventCanEnter());
  EXPECT_FALSE(em.EventStart());
}

TEST_F(EventStoreTest, ListEntriesReadTheirKeysStrictly) {
  EventInfo e;
  // A spinning-bike class is a group workout with its coach block; the coach id of the virtual
  // coach is the event id modulo 1000.
  ASSERT_EQ(em.ParseOnePreEvent(ListEntry(12345, "spinning_regiment", 10), e), "");
  EXPECT_EQ(e.type, "regiment");
  ASSERT_TRUE(e.regimentInfo);
  EXPECT_FALSE(e.matchInfo);
  EXPECT_EQ(e.regimentInfo->virtualCoachID, 345u);
  EXPECT_EQ(e.regimentInfo->coach, 77u);
  EXPECT_EQ(e.team_owner, -1);
  EXPECT_TRUE(e.allowSpinningDevice);

  ASSERT_EQ(em.ParseOnePreEvent(ListEntry(8, "match", 10), e), "");
  ASSERT_TRUE(e.matchInfo);
  EXPECT_FLOAT_EQ(e.matchInfo->distance, 20000.5f);

  // Required keys missing or of another type stop the parse; optional ones fall back.
  for (const char* key : {"eid", "type", "start_at", "enrolled", "userLimit", "user_limit"}) {
    json bad = ListEntry(8, "match", 10);
    bad.erase(key);
    EXPECT_NE(em.ParseOnePreEvent(bad, e), "") << key;
    bad[key] = std::string(key) == "type" ? json(7) : json("7");
    EXPECT_NE(em.ParseOnePreEvent(bad, e), "") << key;
  }
  json entry = ListEntry(8, "match", 10);
  entry["enroll_num"] = "12";          // wrong type: fallback
  entry["allow_spinning_device"] = 1;  // wrong type: fallback true
  entry["isSteeringFeel"] = "yes";     // bad first key of a pair leaves the second unread
  entry["steeringFeel"] = "soft";
  entry["organiser_match_type"] = 2;
  entry["sname"] = "Org";
  entry["enrolled_info"] = {{"mid", 4}, {"is_team", 1}};
  ASSERT_EQ(em.ParseOnePreEvent(entry, e), "");
  EXPECT_EQ(e.enroll_num, 0);
  EXPECT_TRUE(e.allowSpinningDevice);
  EXPECT_FALSE(e.isSteeringFeel);
  EXPECT_EQ(e.steeringFeel, "");
  EXPECT_EQ(e.organiser_match_type, 2);
  EXPECT_EQ(e.sname, "Org");
  EXPECT_EQ(e.enrolled_info.mid, 4);
  EXPECT_EQ(e.enrolled_info.is_team, 1);
  // A present team_owner or badge of the wrong type stops the parse.
  entry["team_owner"] = "x";
  EXPECT_NE(em.ParseOnePreEvent(entry, e), "");
  // An id beyond 32 bits is not an int.
  entry = ListEntry(8, "match", 10);
  entry["eid"] = int64_t{1} << 33;
  EXPECT_NE(em.ParseOnePreEvent(entry, e), "");
}

TEST_F(EventStoreTest, DetailAnswerFillsTheRecordAndAFailingOneKeepsTheEarlier) {
  json d = Detail(40, "match");
  d["is_fit_line"] = true;  // only the integer 1 marks a route file
  d["duration"] = 1800;
  ASSERT_EQ(em.ParseOneEvent(d), "");
  const EventInfo* e = em.GetEventInfoById(40);
  ASSERT_NE(e, nullptr);
  EXPECT_FALSE(e->isFitLine);
  EXPECT_EQ(e->time, 1800);
  EXPECT_EQ(e->lines, (std::vector<int>{3, 9}));
  EXPECT_EQ(e->directions, (std::vector<bool>{true, false}));
  EXPECT_EQ(e->narraters, (std::vector<uint32_t>{5, 6}));
  EXPECT_EQ(e->map_id, 601u);
  ASSERT_TRUE(e->matchInfo);
  EXPECT_FLOAT_EQ(e->matchInfo->distance, 12000);
  EXPECT_FLOAT_EQ(e->matchInfo->startDistance, 250);
  EXPECT_FLOAT_EQ(e->matchInfo->leastTime, 0);
  EXPECT_EQ(e->match_from, 0);

  d["is_fit_line"] = 1;
  d.erase("duration");
  d["match_from"] = 1;  // paired with wx_url: without it both fall back
  ASSERT_EQ(em.ParseOneEvent(d), "");
  EXPECT_TRUE(em.GetEventInfoById(40)->isFitLine);
  EXPECT_EQ(em.GetEventInfoById(40)->time, 3600);
  EXPECT_EQ(em.GetEventInfoById(40)->match_from, 0);

  // Failing inside the route keys: the record of the earlier answer stays whole.
  json broken = Detail(40, "match");
  broken["name"] = "renamed";
  broken["lines"] = json::array({{{"id", 3}}});
  EXPECT_NE(em.ParseOneEvent(broken), "");
  EXPECT_EQ(em.GetEventInfoById(40)->name, "E40");
  EXPECT_TRUE(em.GetEventInfoById(40)->isFitLine);

  // A group workout whose "regiment" lacks "wid": coach kept, the rest empty, thumb still read.
  json g = Detail(41, "regiment");
  g["regiment"] = {{"coach", 77}, {"thumb", "c.png"}};
  ASSERT_EQ(em.ParseOneEvent(g), "");
  const auto& ri = *em.GetEventInfoById(41)->regimentInfo;
  EXPECT_EQ(ri.coach, 77u);
  EXPECT_EQ(ri.wid, 0);
  EXPECT_EQ(ri.chartUrl, "c.png");

  // Kind questions follow the selected event and the signed-in user.
  em.selectedInfo = *em.GetEventInfoById(41);
  me = 77;
  EXPECT_TRUE(em.IsCoach());
  EXPECT_TRUE(em.IsTeamWorkout());
  me = 41;
  EXPECT_TRUE(em.IsVirtualCoach());
  me = 6;
  EXPECT_TRUE(em.IsNarrater());
  em.selectedInfo = *em.GetEventInfoById(40);
  me = 77;
  EXPECT_FALSE(em.IsCoach());  // a race has no coach
  EXPECT_TRUE(em.IsMatch());
}

TEST_F(EventStoreTest, HomeListsReplaceOnlyTheirKind) {
  ASSERT_EQ(em.ParseRegimentList({{"global", json::array({ListEntry(1, "regiment", 10),
                                                          ListEntry(2, "music_regiment", 20)})}}),
            "");
  ASSERT_EQ(em.ParseMatchList(
                {{"global", json::array({ListEntry(3, "match", 30), ListEntry(4, "match", 40),
                                         ListEntry(3, "match", 35)})}}),
            "");
  EXPECT_EQ(em.globalEventDict.size(), 4u);
  // A repeated id keeps the later entry with its position.
  EXPECT_EQ(em.globalEventDict.at(3).start_at, 35);
  EXPECT_EQ(em.globalEventDict.at(3).order, 2);
  // A new race list drops races that are gone and keeps the group workouts.
  ASSERT_EQ(em.ParseMatchList({{"global", json::array({ListEntry(4, "match", 40)})}}), "");
  EXPECT_EQ(em.globalEventDict.count(3), 0u);
  EXPECT_EQ(em.globalEventDict.count(1), 1u);
  EXPECT_EQ(em.globalEventDict.count(2), 1u);
  // A list with a bad entry changes neither its home list nor the store.
  json bad = ListEntry(6, "match", 60);
  bad.erase("enrolled");
  EXPECT_NE(em.ParseMatchList({{"global", json::array({ListEntry(5, "match", 50), bad})}}), "");
  EXPECT_EQ(em.globalEventMatchDict.size(), 1u);
  EXPECT_EQ(em.globalEventMatchDict.count(4), 1u);
  EXPECT_EQ(em.globalEventDict.count(5), 0u);
  EXPECT_EQ(em.globalEventDict.size(), 3u);
  // An answer without its list, or with something else in its place, is refused and keeps
  // both home lists and the store; an empty list is a real answer and empties its kind.
  for (const json& reply : {json::object(), json{{"data", json::array()}}, json::array(), json(),
                            json{{"global", json::object()}}, json{{"global", 7}}}) {
    SCOPED_TRACE(reply.dump());
    EXPECT_NE(em.ParseMatchList(reply), "");
    EXPECT_NE(em.ParseRegimentList(reply), "");
    EXPECT_NE(em.ParseEvents(reply), "");
    EXPECT_EQ(em.globalEventMatchDict.count(4), 1u);
    EXPECT_EQ(em.globalEventRegimentDict.size(), 2u);
    EXPECT_EQ(em.globalEventDict.size(), 3u);
  }
  ASSERT_EQ(em.ParseMatchList({{"global", json::array()}}), "");
  EXPECT_EQ(em.globalEventMatchDict.size(), 0u);
  EXPECT_EQ(em.globalEventDict.size(), 2u);
}

TEST_F(EventStoreTest, NextEnrolledEventAndEarliestEvent) {
  const int64_t nowS = 1'700'000'000;
  now = nowS * 1000;
  ASSERT_EQ(
      em.ParseRegimentList({{"global", json::array({ListEntry(1, "regiment", nowS - 600, true),
                                                    ListEntry(2, "regiment", nowS + 86400, true),
                                                    ListEntry(3, "regiment", nowS + 60, false)})}}),
      "");
  em.SetSelectEvent();
  ASSERT_TRUE(em.selectedEnrollInfo);
  EXPECT_EQ(em.selectedEnrollInfo->eid, 2);  // not started beats started
  EXPECT_EQ(em.enrollEventDict.size(), 2u);
  now = (nowS + 90000) * 1000;  // all started (and ended): the earliest start wins
  em.SetSelectEvent();
  ASSERT_TRUE(em.selectedEnrollInfo);
  EXPECT_EQ(em.selectedEnrollInfo->eid, 1);
  // The earliest event that has not ended.
  now = nowS * 1000;
  auto early = em.GetEarlyEvent();
  ASSERT_TRUE(early);
  EXPECT_EQ(early->eid, 1);  // started 10 minutes ago, runs an hour
  now = (nowS + 3600) * 1000;
  EXPECT_EQ(em.GetEarlyEvent()->eid, 3);
}

TEST_F(EventStoreTest, NumberCardsAndTheRecordRoundTrip) {
  ASSERT_EQ(
      em.ParseNumberCards(
          {{"nums", json::array({{{"uid", 7}, {"card", "A7"}}, {{"uid", 9}, {"card", "B9"}}})}}),
      "");
  EXPECT_EQ(em.numberCards.at(7), "A7");
  EXPECT_EQ(em.enrollMembersDict.size(), 2u);
  EXPECT_NE(em.ParseNumberCards({{"nums", json::array({{{"uid", "x"}}})}}), "");
  EXPECT_EQ(em.numberCards.size(), 2u);

  ASSERT_EQ(em.ParseOneEvent(Detail(40, "match")), "");
  EventInfo e = *em.GetEventInfoById(40);
  e.reConnect = true;
  e.matchInfo->overDistance = 12.5f;
  json j = e.ToJson();
  EXPECT_EQ(j["matchInfo"]["startDistance"], 250.0);
  EXPECT_EQ(j["lines"], json::array({3, 9}));
  EventInfo back;
  ASSERT_EQ(EventInfo::FromJson(j, back), "");
  EXPECT_EQ(back.ToJson(), j);
  EXPECT_TRUE(back.reConnect);
  EXPECT_NE(EventInfo::FromJson({{"eid", "x"}}, back), "");
  EXPECT_EQ(back.eid, 40);  // left as it was
}

TEST_F(EventStoreTest, SelectedEventSurvivesTheResumeManifest) {
  ASSERT_EQ(em.ParseOneEvent(Detail(40, "match")), "");
  em.selectedInfo = *em.GetEventInfoById(40);
  RideManifest m;
  m.lastSTFile = "/data/records/MATCH_1.st";
  m.matchType = MatchType::Match;
  m.eventInfo = em.selectedInfo->ToJson();
  std::string err;
  auto back = RideManifest::Parse(m.ToText(), &err);
  ASSERT_TRUE(back) << err;
  EventManager restored;
  ASSERT_EQ(restored.RestoreSelected(back->eventInfo), "");
  ASSERT_TRUE(restored.selectedInfo);
  EXPECT_TRUE(restored.selectedInfo->reConnect);
  EXPECT_EQ(restored.selectedInfo->lines, (std::vector<int>{3, 9}));
  EXPECT_FLOAT_EQ(restored.selectedInfo->matchInfo->distance, 12000);
  EXPECT_NE(restored.RestoreSelected(nlohmann::json(nullptr)), "");
}

// Numbers past 64 bits are held as doubles; a stored record or reply carrying one where an
// integer belongs is refused with its error, and what the store holds stays as it was.
TEST_F(EventStoreTest, NumbersTooLargeForTheirFieldAreRefused) {
  ASSERT_EQ(em.ParseOneEvent(Detail(40, "match")), "");
  const json record = em.GetEventInfoById(40)->ToJson();
  auto with = [&](const char* path, const char* number) {
    json j = record;
    j[json::json_pointer(path)] = json::parse(number);
    return j;
  };
  const json refused[] = {
      json::parse(R"({"eid":9111111111111111111111})"),  // as a fuzzer found it
      with("/eid", "2147483648.0"),
      with("/start_at", "-1e30"),
      with("/map_id", "-1.0"),
      with("/lines/1", "1e10"),
      with("/narraters/0", "5e9"),
      with("/enrolled_info/mid", "1e19"),
      with("/regimentInfo", R"({"wid": 3e9})"),
      with("/stopInfos", R"([{"position": 1e100}])"),
  };
  for (const json& j : refused) {
    SCOPED_TRACE(j.dump());
    EventInfo back = *em.GetEventInfoById(40);
    EXPECT_NE(EventInfo::FromJson(j, back), "");
    EXPECT_EQ(back.ToJson(), record);  // left as it was
    EventManager restored;
    EXPECT_NE(restored.RestoreSelected(j), "");
    EXPECT_FALSE(restored.selectedInfo);
    EXPECT_TRUE(restored.globalEventDict.empty());
  }
  // A whole number written as a double still reads as the integer.
  EventInfo back;
  ASSERT_EQ(EventInfo::FromJson(with("/eid", "41.0"), back), "");
  EXPECT_EQ(back.eid, 41);

  json reply = Detail(40, "match");
  reply["eid"] = json::parse("9111111111111111111111");
  EXPECT_NE(em.ParseOneEvent(reply), "");
  EXPECT_EQ(em.GetEventInfoById(40)->ToJson(), record);
  EXPECT_EQ(em.globalEventDict.size(), 1u);
}

// The session's last read event never replaces the selected one: only the selected event's
// own record refreshes it, and an event the rider opened is selected by its id.
TEST_F(EventStoreTest, AdoptedRecordsReplaceOnlyTheSelectedEvent) {
  auto& rd = EventApi::raceData;
  auto read = [&](int eid, const std::string& name) {
    json d = Detail(eid, "match");
    d["name"] = name;
    api::EventInfo info;
    ASSERT_EQ(api::ParseEventInfo(d, info), "");
    rd.globalEventDict[eid] = info;
    rd.selectedInfo = info;
  };
  struct Case {
    const char* what;
    int selected;  // 0: none selected before
    int readEid;
    std::optional<int64_t> opened;  // the id the caller opened, if any
    int64_t expectEid;
    const char* expectName;
  } cases[] = {
      {"nothing selected takes the read event", 0, 40, std::nullopt, 40, "read"},
      {"another event read later is not adopted", 41, 40, std::nullopt, 41, "E41"},
      {"the selected event's own record refreshes it", 40, 40, std::nullopt, 40, "read"},
      {"an opened event becomes the selected one", 41, 40, 40, 40, "read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EventManager store;
    rd = {};
    if (c.selected != 0) {
      ASSERT_EQ(store.ParseOneEvent(Detail(c.selected, "match")), "");
      store.selectedInfo = *store.GetEventInfoById(c.selected);
    }
    read(c.readEid, "read");
    if (c.opened) store.AdoptRaceData(*c.opened);
    else store.AdoptRaceData();
    ASSERT_TRUE(store.selectedInfo);
    EXPECT_EQ(store.selectedInfo->eid, c.expectEid);
    EXPECT_EQ(store.selectedInfo->name, c.expectName);
  }
  // A restored race read again keeps its restored mark.
  EventManager store;
  rd = {};
  ASSERT_EQ(store.ParseOneEvent(Detail(40, "match")), "");
  ASSERT_EQ(store.RestoreSelected(store.GetEventInfoById(40)->ToJson()), "");
  read(40, "read");
  store.AdoptRaceData(40);
  EXPECT_TRUE(store.selectedInfo->reConnect);
  EXPECT_EQ(store.selectedInfo->name, "read");
  rd = {};
}

TEST(EventOrderText, KeysByPlacesAndTime) {
  const int64_t S = 1'700'000'000;
  struct Row {
    int enrolledNum, limit;
    bool enrolled;
    int64_t nowMs;
    const char* key;
  } rows[] = {
      {8, 10, false, S * 1000 - 600'001, "OrderNervous"},
      {7, 10, false, S * 1000 - 600'001, "OrderNull"},
      {10, 10, false, S * 1000 - 600'001, "OrderFull"},
      {10, 10, true, S * 1000 - 600'001, "OrderSucceed"},
      {10, 10, true, S * 1000 - 600'000, "RegimentOrderFull"},
      {8, 10, false, S * 1000 - 600'000, "RegimentOrderNervous"},
      {7, 10, true, S * 1000, "RegimentOrderNull"},
      {3, 0, false, S * 1000 - 600'001, "OrderFull"},  // no limit and riders: full
      {0, 0, false, S * 1000 - 600'001, "OrderNull"},  // no limit, nobody: not a number
  };
  for (const Row& r : rows) {
    EventInfo e;
    e.start_at = S;
    e.enroll_num = r.enrolledNum;
    e.userLimit = r.limit;
    e.enrolled = r.enrolled;
    EXPECT_EQ(EventUtil::GetEventOrderShowKey(e, r.nowMs), r.key)
        << r.enrolledNum << "/" << r.limit;
  }
  std::vector<EventInfo> list(3);
  list[0].order = 2;
  list[1].order = 0;
  list[2].order = 1;
  EventUtil::SorderEventInfos(list);
  EXPECT_EQ(list[0].order, 0);
  EXPECT_EQ(list[2].order, 2);
  EXPECT_EQ(EventUtil::EventInfoComparison(list[0], list[0]), 0);
}

// The reminder pass around a start at 12:00:00 (S): a candidate strictly between 11:30:00.000
// and 11:30:51.000, enrolled and not the selected event; the later one in the map wins.
TEST_F(EventStoreTest, ReminderPassesPickTheEnrolledEventWhoseEntryOpensNow) {
  const int64_t S = 1'700'000'000;
  ASSERT_EQ(em.ParseMatchList(json{{"global", json::array({ListEntry(5, "match", S, true),
                                                            ListEntry(9, "match", S, true),
                                                            ListEntry(12, "match", S, false)})}}),
            "");
  struct Row {
    const char* name;
    int64_t nowMs;
    int selected;  // 0: none
    int reminded;  // 0: none
  } rows[] = {
      {"11:29:59", S * 1000 - 1'801'000, 0, 0},
      {"11:30:00.000", S * 1000 - 1'800'000, 0, 0},
      {"11:30:00.001", S * 1000 - 1'799'999, 0, 9},
      {"11:30:50.999", S * 1000 - 1'749'001, 0, 9},
      {"11:30:51.000", S * 1000 - 1'749'000, 0, 0},
      {"the selected event is skipped", S * 1000 - 1'790'000, 9, 5},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    now = r.nowMs;
    em.eventNeedRemind = false;
    if (r.selected) {
      em.selectedInfo = *em.GetEventInfoById(r.selected);
    } else {
      em.selectedInfo.reset();
    }
    em.RemindPass();
    EXPECT_EQ(em.eventNeedRemind, r.reminded != 0);
    if (r.reminded) {
      ASSERT_TRUE(em.remindEventInfo);
      EXPECT_EQ(em.remindEventInfo->RemindEventID(), r.reminded);
      EXPECT_EQ(em.remindEventInfo->remindEventTime, S);
      EXPECT_EQ(em.remindEventInfo->remindEventName, "E" + std::to_string(r.reminded));
    } else {
      EXPECT_FALSE(em.remindEventInfo);
    }
  }
  // A pass without a candidate leaves the raised flag to its reader.
  now = S * 1000 - 1'790'000;
  em.selectedInfo.reset();
  em.RemindPass();
  now = S * 1000;
  em.RemindPass();
  EXPECT_TRUE(em.eventNeedRemind);
  EXPECT_FALSE(em.remindEventInfo);
}

TEST_F(EventStoreTest, TheReminderLoopPassesEveryThirtySecondsOfRealTime) {
  const int64_t S = 1'700'000'000;
  ASSERT_EQ(em.ParseMatchList(json{{"global", json::array({ListEntry(5, "match", S, true)})}}), "");
  now = S * 1000 - 1'820'000;  // 20 s before the window
  auto host = engine::GameObject::Create("Display");
  engine::StartRoutine(em.CheckRemindEvent(), host);
  EXPECT_FALSE(em.eventNeedRemind);
  engine::MainLoop::Get().SetTimeScale(0.5f);  // the game's time scale does not stretch it
  engine::MainLoop::Get().RunFrames(60 * 29);
  now += 29'000;
  EXPECT_FALSE(em.eventNeedRemind);
  now += 1'500;
  engine::MainLoop::Get().RunFrames(60 * 2);
  EXPECT_TRUE(em.eventNeedRemind);
  EXPECT_EQ(em.remindEventInfo->RemindEventID(), 5);
  // Ended with its owner.
  em.eventNeedRemind = false;
  engine::GameObject::Destroy(host.get());
  host.reset();
  engine::MainLoop::Get().RunFrames(60 * 31);
  EXPECT_FALSE(em.eventNeedRemind);
  engine::MainLoop::Get().SetTimeScale(1);
}

}  // namespace
}  // namespace quorin
