// The team dialog, the enrolled tip and the team panel against a local API server.
#include <gtest/gtest.h>

#include "engine/Clipboard.h"
#include "events/pages/MatchDetailUI.h"
#include "events/pages/MatchTeamInfoPanel.h"
#include "events/pages/TeamEnrollPanel.h"
#include "events/pages/TeamEnrolledTip.h"
#include "events/store/EventManager.h"
#include "net/api/ApiTestSupport.h"
#include "net/pictures/UploadImgBtn.h"
#include "shell/I18N.h"
#include "services/SystemCopyBuffer.h"

namespace quorin {
namespace {

using json = nlohmann::json;
using api_test::LocalHttpServer;

// Each row gives the typed text, the expected problem and the expected trimmed name. The limit is
// tested on both sides, 20 and 21 units, in ASCII and in ideographs; 20 ideographs take 60 bytes,
// so that row would fail if bytes were counted.
TEST(TeamNames, TrimmedLettersDigitsAndIdeographsUpToTwentyUnits) {
  const std::string blanks = "团体名不允许使用特殊符号", tooLong = "团体名不允许超过20个字符";
  struct Row {
    const char* typed;
    std::string problem;
    const char* name;
  } rows[] = {
      {"Alpha", "", "Alpha"},
      {"  Alpha  ", "", "Alpha"},
      {"abcdefghij0123456789", "", "abcdefghij0123456789"},  // 20
      {"abcdefghij0123456789x", tooLong, "abcdefghij0123456789x"},
      {"   ", blanks, ""},
      {"", blanks, ""},
      {"Al pha", blanks, "Al pha"},
      {"Al_pha", blanks, "Al_pha"},
      {"飞轮队2024", "", "飞轮队2024"},
      {"队队队队队队队队队队队队队队队队队队队队", "", "队队队队队队队队队队队队队队队队队队队队"},  // 20 ideographs
      {"队队队队队队队队队队队队队队队队队队队队队", tooLong, "队队队队队队队队队队队队队队队队队队队队队"},
  };
  for (const Row& r : rows) {
    std::string name;
    EXPECT_EQ(TeamEnrollPanel::NameProblem(r.typed, &name), r.problem) << r.typed;
    // Checked for refused rows too, because the trimmed name is handed back whatever the verdict.
    EXPECT_EQ(name, r.name) << r.typed;
  }
}

// Builds the three team panels over one selected event and replaces their outside effects with
// recorders: dialogs, toasts, event fetches and opened pages each land in a member that the tests
// compare.
class TeamPanelsTest : public api_test::ApiTest {
 protected:
  void SetUp() override {
    ManagerSlots::Install(17, "eventManager", [] { return std::make_unique<EventManager>(); });
    ManagerSlots::Install(SystemCopyBuffer::kSlot, "systemCopyBuffer",
                          [] { return std::make_unique<SystemCopyBuffer>(); });
    ApiTest::SetUp();
    engine::Clipboard::Reset();
    // Only the invitation's two texts are defined. Other keys have no entry here, so the tests
    // expect the key itself, such as "createdteamip", as the shown text.
    I18N::manager->current_dict = json{{"matchTeamInvite", "团体参赛 加入“{0}”{1}-{2}]"},
                                       {"RoomInviteCode", "[口令:"}};
    MatchDetailUI::hooks = {};
    // Keeps both the text and the button labels, so a test can tell a plain notice from a retry
    // question.
    MatchDetailUI::hooks.dialog = [this](const std::string& text, bool, const std::string& yes,
                                         const std::string& no, std::function<void()> confirm,
                                         std::function<void()> cancel) {
      dialogs.push_back(text);
      buttons = {yes, no};
      onConfirm = confirm;
      onCancel = cancel;
    };
    MatchDetailUI::hooks.toast = [this](const std::string& t, std::function<void()>) { toasts.push_back(t); };
    // Calls `done` at once, so a successful enrolment goes straight on to opening the event page
    // without a network read.
    MatchDetailUI::hooks.fetchEvent = [this](int eid, std::function<void()> done, std::function<void()>) {
      fetched.push_back(eid);
      done();
    };
    TeamEnrollPanel::hooks = {};
    TeamEnrollPanel::hooks.openEventPage = [this](int eid) { pagesOpened.push_back(eid); };
    em = EventManager::Instance();
    EventInfo e;
    e.eid = 123;
    e.organiser_id = 3;
    e.organiser_match_id = 45;
    e.name = "Local cup";
    // The event is put in the store as well as selected: the success handler looks it up by id,
    // while JoinOrCreate takes its ids from the selection.
    em->globalEventDict[123] = e;
    em->selectedInfo = e;
    enroll = TeamEnrollPanel::Build(gc->gameObject());
    tip = TeamEnrolledTip::Build(gc->gameObject());
    panel = MatchTeamInfoPanel::Build(gc->gameObject());
    // The reply members are read when a request arrives, so a test can change enrollReply and
    // enrollStatus between two sends.
    api.Route("POST", "/api/v1/blue/enroll", [this](const LocalHttpServer::Request&) {
      return LocalHttpServer::Reply::Json(enrollReply.dump(), enrollStatus);
    });
  }
  void TearDown() override {
    // The hooks are static and capture this fixture, so they must be emptied before it goes away.
    MatchDetailUI::hooks = {};
    TeamEnrollPanel::hooks = {};
    MatchTeamInfoPanel::selectedSeriesTeam = nullptr;
    ApiTest::TearDown();
    engine::Clipboard::Reset();
  }
  // Types `name` and presses create (1) or join (2), then waits for the reply.
  void Send(const std::string& name, int joinOrCreate) {
    // Counted first because a test may send several times; the wait below needs a request beyond
    // the earlier ones.
    const size_t before = api.RequestsTo("/api/v1/blue/enroll").size();
    enroll->Show(0, true, true, {});
    enroll->inputName->SetText(name);
    ASSERT_TRUE((joinOrCreate == 1 ? enroll->btnCreate : enroll->btnEnroll)->Click());
    ASSERT_TRUE(Wait([&] { return api.RequestsTo("/api/v1/blue/enroll").size() > before; }));
    // The request reaching the server is not enough: the reply still has to be delivered and its
    // handlers run before the test looks at the panels.
    ASSERT_TRUE(Drain());
    loop().RunFrames(2);
  }
  EventManager* em = nullptr;
  TeamEnrollPanel* enroll = nullptr;
  TeamEnrolledTip* tip = nullptr;
  MatchTeamInfoPanel* panel = nullptr;
  json enrollReply = {{"code", 200}, {"data", json::object()}};
  int enrollStatus = 200;
  std::vector<std::string> dialogs, toasts;
  std::pair<std::string, std::string> buttons;
  std::function<void()> onConfirm, onCancel;
  std::vector<int> fetched, pagesOpened;
};

// Follows the whole successful path, from the button to the invitation on the clipboard.
TEST_F(TeamPanelsTest, CreatingATeamSendsTheFormAndOffersTheInvitation) {
  Send(" Alpha ", 1);
  // Compared as text, so the order of the fields is checked along with their values. The typed "
  // Alpha " has to arrive trimmed, and the unused form fields have to be present but empty.
  EXPECT_EQ(LastBodyText("/api/v1/blue/enroll"),
            R"({"eid":"123","omid":"45","name":"","phone":"","wxno":"","address":"","birth":"","email":"",)"
            R"("sex":"A","lat":"","lng":"","detailAddress":"","enrollAddress":"","gid":"","team_name":"Alpha",)"
            R"("is_create_team":1})");
  EXPECT_FALSE(enroll->gameObject()->activeSelf());
  EXPECT_EQ(fetched, (std::vector<int>{123}));
  EXPECT_EQ(pagesOpened, (std::vector<int>{123}));
  ASSERT_TRUE(tip->gameObject()->activeSelf());
  EXPECT_EQ(tip->tipText->text, "createdteamip");
  // The dictionary format with "Alpha" as {0}, "[口令:" plus event id 123 as {1} and kind 0 as {2}.
  // The code is the event id, not the organiser's match id 45.
  const std::string invite = "团体参赛 加入“Alpha”[口令:123-0]";
  EXPECT_EQ(tip->copyString, invite);
  ASSERT_TRUE(tip->copyBtn->Click());
  EXPECT_EQ(engine::Clipboard::GetText(), invite);
  EXPECT_EQ(toasts, (std::vector<std::string>{"teamInviteCodeCopySucc"}));
  EXPECT_FALSE(tip->gameObject()->activeSelf());
  // The rider's own invitation read back on the home page is not taken for a friend's.
  EXPECT_TRUE(gc->Get<SystemCopyBuffer>()->IsMyCode(invite));
}

// Each row lists the dialogs in the order they appear. For code 454 with a reason, the fixed text
// comes first and the server's text second, so the rider is left with the latter.
TEST_F(TeamPanelsTest, RefusalsShowTheirTextAndCloseTheDialog) {
  struct Row {
    const char* name;
    int status;
    json reply;
    std::vector<std::string> dialogs;
  } rows[] = {
      {"unknown team, server reason wins", 200, {{"code", 454}, {"error", "No team Bravo"}},
       {"该比赛团体不存在无法加入", "No team Bravo"}},
      {"name taken, no reason", 200, {{"code", 453}}, {"该比赛团体已经存在"}},
      {"team full as an HTTP status", 455, {{"code", 455}}, {"该团体人数已满，无法加入"}},
      {"other code with a reason", 200, {{"code", 500}, {"error", "Try later"}}, {"Try later"}},
      {"signed in elsewhere", 200, {{"code", 599}, {"error", "x"}}, {"alreadyLogin"}},
  };
  for (const Row& r : rows) {
    // Cleared for each row, since the recorder would otherwise still hold the dialogs of the row
    // before.
    dialogs.clear();
    enrollReply = r.reply;
    enrollStatus = r.status;
    Send("Bravo", 2);
    EXPECT_EQ(dialogs, r.dialogs) << r.name;
    EXPECT_FALSE(enroll->gameObject()->activeSelf()) << r.name;
    EXPECT_FALSE(tip->gameObject()->activeSelf()) << r.name;
  }
  EXPECT_EQ(json::parse(LastBodyText("/api/v1/blue/enroll"))["is_create_team"], 2);
  // Checked once after the loop, as no refusal may open an event page.
  EXPECT_TRUE(pagesOpened.empty());
}

// With enrollSelf false the dialog only collects a name: it goes to the controller and the
// callback, and nothing is posted.
TEST_F(TeamPanelsTest, DialogChecksNamesAndHandsThemOnWithoutPosting) {
  gc->teamName = "Invited";
  int handedOn = 0;
  enroll->Show(0, false, false, [&] { ++handedOn; });
  EXPECT_EQ(enroll->inputName->text(), "Invited");
  EXPECT_FALSE(enroll->btnCreate->gameObject()->activeSelf());
  // The blanks at the ends are trimmed but the inner one stays, so "a b" is refused as containing
  // a special character.
  enroll->inputName->SetText(" a b ");
  loop().RunFrames(1);
  EXPECT_EQ(enroll->tipTxt->text, "5/20");  // the raw input, blanks counted
  ASSERT_TRUE(enroll->btnEnroll->Click());
  EXPECT_EQ(dialogs, (std::vector<std::string>{"团体名不允许使用特殊符号"}));
  // Still open after the refusal, which lets the next lines type a valid name without another
  // Show.
  EXPECT_TRUE(enroll->gameObject()->activeSelf());
  enroll->inputName->SetText("Crew7");
  ASSERT_TRUE(enroll->btnEnroll->Click());
  EXPECT_EQ(handedOn, 1);
  EXPECT_EQ(gc->teamName, "Crew7");
  EXPECT_EQ(gc->isCreateTeam, 2);
  EXPECT_FALSE(enroll->gameObject()->activeSelf());
  // Hiding empties the field through OnDisable, after the name has been stored in the controller.
  EXPECT_EQ(enroll->inputName->text(), "");
  EXPECT_TRUE(api.RequestsTo("/api/v1/blue/enroll").empty());
  // Closing forgets the name the clipboard reader left.
  enroll->Show(0, true, false, [&] { ++handedOn; });
  ASSERT_TRUE(enroll->btnClose->Click());
  EXPECT_EQ(gc->teamName, "");
  // Still 1 from the earlier hand-over: closing must not run the new callback.
  EXPECT_EQ(handedOn, 1);
}

// Covers the member rows, the owner's upload button and the invitation copied from the team panel.
TEST_F(TeamPanelsTest, TeamPanelShowsMembersBadgeAndOwnerUpload) {
  api.Route("GET", "/api/v1/blue/team/info", [](const LocalHttpServer::Request& r) {
    json members = json::array();
    if (r.query.find("team_name=Alpha") != std::string::npos)
      members = {{{"name", "Ann"}, {"sex", 0}, {"avatar", ""}},
                 {{"name", "Bo"}, {"sex", 1}, {"avatar", ""}},
                 {{"name", "Cy"}, {"sex", 7}, {"avatar", ""}}};
    else
      members = {{{"name", "Old"}, {"sex", 0}, {"avatar", ""}}};
    return LocalHttpServer::Reply::Json(json{{"code", 200}, {"data", members}}.dump());
  });
  // The upload button is expected only while this id matches the signed-in rider; 8 and -1 below
  // must both hide it.
  em->selectedInfo->team_owner = 7;  // the signed-in rider
  // A second Show before the first answer: only the latest team fills the rows.
  panel->Show("123", "45", "Other", 0);
  panel->Show("123", "45", "Alpha", 0);
  // Both requests must have been made before the rows are checked, otherwise the answer for
  // "Other" could still be on its way.
  ASSERT_TRUE(Wait([&] { return api.RequestsTo("/api/v1/blue/team/info").size() == 2; }));
  ASSERT_TRUE(Drain());
  loop().RunFrames(2);
  auto rows = panel->Rows();
  // Three rows means only Alpha's members are there; the answer for "Other" holds a single member,
  // "Old".
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0]->usernicknameTxt->text, "Ann");
  EXPECT_EQ(rows[1]->sex->sprite, "Sex/Male");
  // The third member has sex 7, which has no picture of its own and falls back to the default one.
  EXPECT_EQ(rows[2]->sex->sprite, MatchTeamInfoUserItem::kDefaultSex);
  EXPECT_EQ(panel->teamNumber->text, "已报名 <color=#C0FF35>3</color>人");
  EXPECT_EQ(panel->teamIcon->sprite, panel->teamIconSprite);
  EXPECT_FALSE(panel->teamIconBg->enabled());
  EXPECT_TRUE(panel->leftBtn->gameObject()->activeSelf());
  // Another rider's team: no upload button.
  em->selectedInfo->team_owner = 8;
  panel->Show("123", "45", "Alpha", 0);
  EXPECT_FALSE(panel->leftBtn->gameObject()->activeSelf());
  em->selectedInfo->team_owner = -1;
  panel->Show("123", "45", "Alpha", 0);
  EXPECT_FALSE(panel->leftBtn->gameObject()->activeSelf());
  ASSERT_TRUE(Drain());

  // Copying: the event's id and kind 0; for a series the series id and kind 1.
  ASSERT_TRUE(panel->copyTeamCodeBtn->Click());
  EXPECT_EQ(engine::Clipboard::GetText(), "团体参赛 加入“Alpha”[口令:123-0]");
  // Stands in for the series pages, which would otherwise supply the selected team; its second
  // value matches the signed-in rider's id.
  MatchTeamInfoPanel::selectedSeriesTeam = [] { return MatchTeamInfoPanel::SeriesTeam{"", 7}; };
  // No event id is given, so the copied code has to come from the series id 88, followed by kind
  // 1.
  panel->Show("", "88", "Alpha", 1);
  ASSERT_TRUE(panel->copyTeamCodeBtn->Click());
  EXPECT_EQ(engine::Clipboard::GetText(), "团体参赛 加入“Alpha”[口令:88-1]");
  EXPECT_TRUE(panel->gameObject()->activeSelf());
}

// A stored badge is announced through the message hub, a refused one stays silent, and a failed
// upload asks the rider what to do.
TEST_F(TeamPanelsTest, BadgeRequestAndUploadFailure) {
  int refreshed = 0;
  // The token is held in a local, so the subscription lasts for the whole test.
  SubscriptionToken heard = gc->tinyMsgHub.Subscribe<UploadBadgrOkMsg>([&](const UploadBadgrOkMsg&) { ++refreshed; });
  ASSERT_TRUE(heard);
  int badgeCode = 200;
  // Captures badgeCode by reference, so changing it below makes the same route refuse the next
  // request.
  api.Route("POST", "/api/v1/blue/team/badge", [&](const LocalHttpServer::Request&) {
    return LocalHttpServer::Reply::Json(json{{"code", badgeCode}, {"data", json::object()}}.dump());
  });
  api.Route("GET", "/api/v1/blue/team/info", [](const LocalHttpServer::Request&) {
    return LocalHttpServer::Reply::Json(R"({"code":200,"data":[]})");
  });
  panel->Show("123", "45", "Alpha", 0);
  // Set by hand in place of a finished picture upload; the key is expected as file_key in the
  // request.
  panel->uploadImageKeys = {"badges/k1.png"};
  panel->SendMsgAsync();
  ASSERT_TRUE(Wait([&] { return refreshed == 1; }));
  EXPECT_EQ(LastBodyText("/api/v1/blue/team/badge"),
            R"({"team_name":"Alpha","file_key":"badges/k1.png","type":1,"omid":"123"})");
  // A refused badge is only logged.
  badgeCode = 403;
  panel->SendMsgAsync();
  // A refusal leaves no message to wait for, so the test waits for the second request and then
  // lets its reply be handled before checking that nothing changed.
  ASSERT_TRUE(Wait([&] { return api.RequestsTo("/api/v1/blue/team/badge").size() == 2; }));
  ASSERT_TRUE(Drain());
  loop().RunFrames(2);
  EXPECT_EQ(refreshed, 1);
  EXPECT_TRUE(dialogs.empty());
  // A failed storage upload offers a retry.
  panel->UploadFail();
  EXPECT_EQ(dialogs, (std::vector<std::string>{"Sending failed, please check network connection."}));
  // The labels show that this dialog offers a choice, unlike the enrolment notices, which have a
  // single button.
  EXPECT_EQ(buttons, (std::pair<std::string, std::string>{"RETRY", "BACK"}));
}

}  // namespace
}  // namespace quorin
