// The home data store's parsers: whole records replaced, the previous kept on a bad reply, the
// training-camp switch read apart, the new-rider flag and the first-course flag.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "home/HomepageMsgMan.h"
#include "local/servers/HomeContentServer.h"

namespace quorin {
namespace {

using nlohmann::json;

// The records are static and shared by all tests of the program, so they are emptied both before
// and after each test, and the challenge hook is removed again.
class HomepageMsgManTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HomepageMsgMan::Reset();
    // The tests use 5 as the new-rider challenge; a status with another cid is an ordinary
    // challenge.
    ContentApi::contentHooks.newUserChallengeId = [] { return int64_t{5}; };
  }
  void TearDown() override {
    HomepageMsgMan::Reset();
    ContentApi::contentHooks.newUserChallengeId = {};
  }
  static json Home() { return json::parse(testing::HomeContentServer::DefaultHomeStatus()); }
  // Bound before SetUp runs, which does no harm, as Reset empties the shared records and leaves
  // the manager itself alone.
  HomepageMsgMan& man = HomepageMsgMan::Get();
};

TEST_F(HomepageMsgManTest, HomeStatusIsReplacedWholeOrKeptWhole) {
  ASSERT_EQ(man.ParseHomepageMsg(Home()), "");
  EXPECT_EQ(man.homepageMsgInfo().challengeStar, 12);
  EXPECT_TRUE(man.show_training_camp());
  // Each row edits a fresh copy of the good reply, but the store carries over from row to row, so
  // their order matters. The fifth row is rejected yet turns the camp switch off, and the last two
  // are accepted and find it still off, which shows that a missing or wrongly typed switch keeps
  // the earlier value.
  struct Case {
    const char* what;
    std::function<void(json&)> edit;
    bool accepted;
    bool camp;  // the training-camp switch afterwards
  } cases[] = {
      {"no medal block", [](json& j) { j["status"].erase("medal"); }, false, true},
      {"stars as text", [](json& j) { j["status"]["challenge"]["star"] = "12"; }, false, true},
      {"reward flag as number", [](json& j) { j["status"]["challenge"]["need_receive_reward"] = 0; }, false, true},
      {"no profile flag", [](json& j) { j.erase("need_complete_profile"); }, false, true},
      {"camp switch off, status bad", [](json& j) { j["show_training_camp"] = false; j.erase("status"); }, false, false},
      {"no camp switch", [](json& j) { j.erase("show_training_camp"); j["status"]["challenge"]["star"] = 3; }, true, false},
      {"camp switch as text", [](json& j) { j["show_training_camp"] = "yes"; j["status"]["challenge"]["star"] = 4; }, true, false},
  };
  // The stars of the last accepted reply: 12 through the five rejected rows, then 3, then 4.
  int64_t stars = 12;
  for (auto& c : cases) {
    json j = Home();
    c.edit(j);
    bool ok = man.ParseHomepageMsg(j).empty();
    EXPECT_EQ(ok, c.accepted) << c.what;
    // Read only after acceptance, because the row with stars as text would make get throw.
    if (ok) stars = j["status"]["challenge"]["star"].get<int64_t>();
    EXPECT_EQ(man.homepageMsgInfo().challengeStar, stars) << c.what;
    // No edit touches the title, so it would differ only if a rejected reply had blanked or half
    // replaced the record.
    EXPECT_EQ(man.homepageMsgInfo().curChallengeTitle, "First hundred kilometres") << c.what;
    EXPECT_EQ(man.show_training_camp(), c.camp) << c.what;
  }
}

TEST_F(HomepageMsgManTest, NewRiderChallengeIsUntouchedOnlyWithoutProgressOrReward) {
  // The first row is the untouched case and each other row changes one thing: progress of 1, a
  // reward waiting, or a cid of 6 that is not the new-rider challenge.
  struct Case { int64_t cid, process; bool reward, untouched; } cases[] = {
      {5, 0, false, true}, {5, 1, false, false}, {5, 0, true, false}, {6, 0, false, false}};
  for (auto& c : cases) {
    json j = Home();
    j["status"]["challenge"]["cid"] = c.cid;
    j["status"]["challenge"]["process"] = c.process;
    j["status"]["challenge"]["need_receive_reward"] = c.reward;
    ASSERT_EQ(man.ParseHomepageMsg(j), "");
    EXPECT_EQ(man.homepageMsgInfo().isNewbieChallengeNotFinish, c.untouched) << c.cid << "/" << c.process << "/" << c.reward;
  }
}

TEST_F(HomepageMsgManTest, NoticesSetTheFirstCourseFlagOnceAndMissingListsAreEmpty) {
  json notices = json::parse(testing::HomeContentServer::DefaultNotices("http://127.0.0.1:1"));
  ASSERT_EQ(man.ParseHomepageNoticeMsg(notices), "");
  EXPECT_EQ(man.homepageNoticeData().notice.size(), 3u);
  EXPECT_EQ(man.homepageNoticeData().orderActivity.size(), 1u);
  // None of the three default notices is of type 11, so the flag must still be down before the
  // next reply raises it.
  EXPECT_FALSE(ContentApi::contentData.isHasFirstCourse);
  notices["notice"][0]["type"] = 11;
  ASSERT_EQ(man.ParseHomepageNoticeMsg(notices), "");
  EXPECT_TRUE(ContentApi::contentData.isHasFirstCourse);
  // An object without either list is a valid reply: it empties the lists held instead of being
  // refused.
  ASSERT_EQ(man.ParseHomepageNoticeMsg(json::object()), "");
  EXPECT_TRUE(man.homepageNoticeData().notice.empty());
  EXPECT_TRUE(ContentApi::contentData.isHasFirstCourse);  // never cleared by a later list
  // A notice of the wrong kind keeps the list held.
  ASSERT_EQ(man.ParseHomepageNoticeMsg(json::parse(testing::HomeContentServer::DefaultNotices("x"))), "");
  json bad = json::parse(testing::HomeContentServer::DefaultNotices("x"));
  // Only the second of three notices is broken, yet the whole reply is refused; the size of 3
  // below is that of the list stored just before.
  bad["notice"][1]["type"] = "four";
  EXPECT_NE(man.ParseHomepageNoticeMsg(bad), "");
  EXPECT_EQ(man.homepageNoticeData().notice.size(), 3u);
  // Text where the recommendations should have a list is reported as an error too.
  EXPECT_NE(man.ParseHomepageIndexMsg(json{{"classArr", "none"}}), "");
}

}  // namespace
}  // namespace quorin
