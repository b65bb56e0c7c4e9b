/*
 * Drives the clipboard invitations through a real root, with a local HTTP server answering the
 * identify requests. A test puts text on the clipboard, reports a return to the foreground and
 * then looks at four things: the codes the server was asked for, what the hooks received, the
 * dialog and the clipboard. The fixture supplies its own language texts, so the markers are known,
 * and captures the log to show what must not appear in it. The substring helper is tested
 * separately, without a root.
 */
#include "services/SystemCopyBuffer.h"

#include <gtest/gtest.h>

#include "engine/AppConfig.h"
#include "engine/Clipboard.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "foundation/InfoConfirmAlert.h"
#include "shell/GameController.h"
#include "shell/I18N.h"
#include "shell/Resources.h"
#include "shell/SceneFlow.h"
#include "shell/ShellScenes.h"
#include "services/ShellServices.h"
#include "local/servers/LocalHttpServer.h"
#include "local/servers/RoomInviteServer.h"
#include "testing/TempDataDir.h"

namespace quorin {
namespace {

// One call of a room hook; `which` tells the two hooks apart, since both take the same arguments.
struct Handed {
  std::string which, code, password;
  RoomJoinType joinType = RoomJoinType::Hall;
};

class SystemCopyBufferTest : public testing::DataDirTest {
 protected:
  void SetUp() override {
    DataDirTest::SetUp();
    engine::Clipboard::Reset();
    ASSERT_TRUE(http.Start());
    // Set before any invitation is read, so the identify requests go to the local server.
    engine::AppConfig::Set("api_base_url", http.BaseUrl());
    Resources::Clear();
    RegisterShellScenes();
    InstallShellServices();
    Resources::Instantiate("Prefabs/GameController", nullptr);
    loop().RunFrames(2);
    gc = GameController::manager;
    ASSERT_NE(gc, nullptr);
    // Has to equal the token that the invite server's check accepts.
    gc->serverToken = "rider-token";
    // Without consent a resume reads nothing, and the tests that expect a request would time out.
    gc->privacyAgreed = true;
    // The spaces inside the markers matter: "[Room code: " ends with one and " Password: " begins
    // and ends with one, so the values cut out between them carry none.
    I18N::manager->current_dict = nlohmann::json{{"RoomInviteCode", "[Room code: "},
                                                 {"RoomInvitePassword", " Password: "},
                                                 {"RoomInviteNoRoom", "That room is gone"},
                                                 {"teamMatchCodeTip", "Team codes are for bikes"},
                                                 {"teamInviteTip", "Join team {0}?"},
                                                 {"I see", "I see"},
                                                 {"Yes", "Yes"},
                                                 {"No", "No"}};
    SystemCopyBuffer::hooks.roomCheckCode = [this](RoomJoinType j, const std::string& c, const std::string& p,
                                                   const nlohmann::json&) { handed.push_back({"room", c, p, j}); };
    SystemCopyBuffer::hooks.rowerRoomCheckCode = [this](RoomJoinType j, const std::string& c, const std::string& p,
                                                        const nlohmann::json&) {
      handed.push_back({"rower", c, p, j});
    };
    // One room for each outcome of a successful reply: type 11 goes to the room hook, 15 to the
    // rower hook and 12 to neither.
    invites.AddRoom("884211", 11, {{"password", "9931"}});
    invites.AddRoom("770001", 15);
    invites.AddRoom("120012", 12);
    // Invitations are handled on the home scene alone, so the tests start there.
    GoHome();
    engine::Log::StartCapture();
  }
  void TearDown() override {
    engine::Log::StopCapture();
    // The hooks are static and capture this fixture or locals of a test, so they must not outlive
    // it.
    SystemCopyBuffer::hooks = {};
    SceneFlow::connectMode = nullptr;
    GameController::readClipboardInvites = nullptr;
    DataDirTest::TearDown();
    Resources::Clear();
    http.Stop();
    engine::Clipboard::Reset();
    engine::AppConfig::Set("api_base_url", "");
  }
  void GoHome() {
    engine::SceneManager::LoadSceneAsync(SceneFlow::kHomeScene);
    loop().RunFrames(3);
  }
  SystemCopyBuffer* scb() { return gc->Get<SystemCopyBuffer>(); }
  // Comes back to the foreground and waits until the server was asked `asked` times and its
  // answer was acted on.
  void Resume(size_t asked) {
    gc->OnApplicationPause(false);
    // Seeing the code at the server doesn't mean the reply was handled yet, hence the second wait
    // below.
    ASSERT_TRUE(loop().RunUntil([&] { return invites.Codes().size() >= asked; }, 5.0));
    // Not asserted, because a type 12 reply causes neither a hook call nor a dialog; the wait then
    // just runs out.
    loop().RunUntil([&] { return !handed.empty() || gc->infoConfirmAlert->IsShown(); }, 2.0);
  }
  bool Logged(const std::string& text) {
    for (const auto& line : engine::Log::Captured())
      if (line.find(text) != std::string::npos) return true;
    return false;
  }

  // Must be declared before `invites`, whose initializer uses it; members are built in order of
  // declaration.
  quorin::testing::LocalHttpServer http;
  quorin::testing::RoomInviteServer invites{http, [](const std::string& t) { return t == "rider-token"; }};
  GameController* gc = nullptr;
  std::vector<Handed> handed;
};

TEST_F(SystemCopyBufferTest, RoomInvitationsAreIdentifiedOnceAndNeverLogged) {
  struct Case {
    std::string clipboard, code, password, which;
  } cases[] = {
      {"Ride with me! [Room code: 884211 Password: 9931]", "884211", "9931", "room"},
      {"Ride with me!\n[Room code: 884211]", "884211", "", "room"},
      {"Row with me [Room code: 770001]", "770001", "", "rower"},
  };
  size_t asked = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.clipboard);
    handed.clear();
    engine::Clipboard::SetText(c.clipboard);
    // The server's list of codes grows over the cases and is not reset, so the expected count
    // rises by one each time.
    Resume(++asked);
    EXPECT_EQ(invites.Codes().back(), c.code);
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0].which, c.which);
    EXPECT_EQ(handed[0].code, c.code);
    EXPECT_EQ(handed[0].password, c.password);
    EXPECT_EQ(handed[0].joinType, RoomJoinType::Code);
    // The handled text is gone, which is what makes the second resume below a no-op.
    EXPECT_EQ(engine::Clipboard::GetText(), "");
    EXPECT_FALSE(Logged(c.clipboard));
    // A second resume finds the clipboard empty and asks nothing.
    gc->OnApplicationPause(false);
    loop().RunFrames(3);
    EXPECT_EQ(invites.Codes().size(), asked);
  }
  // Neither the password nor the reply's password reached the log.
  EXPECT_FALSE(Logged("9931"));
}

TEST_F(SystemCopyBufferTest, TextsThatAreNoRoomInvitationStayOnTheClipboard) {
  // Added twice to show that a duplicate is stored once. Own texts are compared whole, so another
  // message with the same code would still count as an invitation.
  scb()->AddMyCode("Mine [Room code: 884211]");
  scb()->AddMyCode("Mine [Room code: 884211]");
  EXPECT_EQ(scb()->myCodes.size(), 1u);
  struct Case {
    std::string clipboard;
    bool guide;
  } cases[] = {
      {"Mine [Room code: 884211]", false},              // the rider's own
      {"团体参赛 “Fast Five” 42-0]", false},            // no room-code marker
      {"Ride with me [Room code: 884211]", true},       // the device guide is up
      {"Ride with me [Room code: ]", false},            // no code
      {"Ride with me [Room code: 884211", false},       // no end
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.clipboard);
    engine::Clipboard::SetText(c.clipboard);
    scb()->isShowGuideUI = c.guide;
    gc->OnApplicationPause(false);
    loop().RunFrames(3);
    // The unchanged text shows that CopyBuffer returned before its clearing step, for whichever
    // reason the case covers.
    EXPECT_EQ(engine::Clipboard::GetText(), c.clipboard);
    EXPECT_FALSE(gc->infoConfirmAlert->IsShown());
  }
  EXPECT_TRUE(invites.Codes().empty());
  EXPECT_TRUE(handed.empty());
}

TEST_F(SystemCopyBufferTest, InvitationOutsideHomeWaitsForTheNextResumeAtHome) {
  // Any scene other than home will do here.
  engine::SceneManager::LoadSceneAsync(1);
  loop().RunFrames(3);
  engine::Clipboard::SetText("[Room code: 884211]");
  gc->OnApplicationPause(false);
  loop().RunFrames(3);
  EXPECT_EQ(engine::Clipboard::GetText(), "[Room code: 884211]");
  EXPECT_TRUE(invites.Codes().empty());
  // Without privacy consent nothing is read either.
  GoHome();
  gc->privacyAgreed = false;
  gc->OnApplicationPause(false);
  loop().RunFrames(3);
  EXPECT_TRUE(invites.Codes().empty());
  gc->privacyAgreed = true;
  // The two earlier resumes left the text in place, so this one sends the first request of the
  // test.
  Resume(1);
  ASSERT_EQ(handed.size(), 1u);
  EXPECT_EQ(handed[0].code, "884211");
}

TEST_F(SystemCopyBufferTest, IdentifyRepliesOtherThanRoomsShowNoRoomOrNothing) {
  // An unknown code: the server refuses and the rider is told.
  engine::Clipboard::SetText("[Room code: 555555]");
  // The wait inside ends when the dialog appears, as no hook is called for a refused code.
  Resume(1);
  EXPECT_TRUE(handed.empty());
  ASSERT_TRUE(gc->infoConfirmAlert->IsShown());
  EXPECT_EQ(gc->infoConfirmAlert->contentText->text, "That room is gone");
  gc->infoConfirmAlert->ConfirmButtonOnClick();
  EXPECT_FALSE(gc->infoConfirmAlert->IsShown());
  // Type 12 is neither room kind: nothing happens.
  engine::Clipboard::SetText("[Room code: 120012]");
  Resume(2);
  loop().RunFrames(3);
  EXPECT_TRUE(handed.empty());
  EXPECT_FALSE(gc->infoConfirmAlert->IsShown());
  // A code with characters of a query is sent escaped and arrives whole.
  engine::Clipboard::SetText("[Room code: 12&x=1 #]");
  // Unescaped, the "&" would start a second parameter and the "#" would end the query, so the
  // server would see just "12". This code is unknown too, so the dialog opens again.
  Resume(3);
  EXPECT_EQ(invites.Codes().back(), "12&x=1 #");
  // The server down: only a log line.
  gc->infoConfirmAlert->ConfirmButtonOnClick();
  http.Stop();
  handed.clear();
  // Called directly because Resume waits for the server to record a code, which a stopped server
  // can't do.
  scb()->CheckCode(RoomJoinType::Code, "884211", "");
  loop().RunUntil([&] { return Logged("request Setting Data error "); }, 5.0);
  EXPECT_TRUE(Logged("request Setting Data error "));
  // The dialog left from the previous code was closed before the server stopped, so this checks
  // the failed request alone.
  EXPECT_FALSE(gc->infoConfirmAlert->IsShown());
}

TEST_F(SystemCopyBufferTest, TeamInvitationsOpenTheSeriesOrEventAndMalformedOnesAreIgnored) {
  // -1 is not an id used here, so a callback that didn't run can't pass for one that did.
  int seriesOpened = -1, eventOpened = -1;
  auto token = gc->tinyMsgHub.Subscribe<JumpToSeriesDetailListUI>(
      [&](const JumpToSeriesDetailListUI& m) { seriesOpened = m.seriesId; });
  SystemCopyBuffer::hooks.openTeamEvent = [&](int id) { eventOpened = id; };

  // A series team: Yes opens the series.
  engine::Clipboard::SetText("团体参赛 “Fast Five” [Room code: 42-3]");
  // No waiting is needed: the team path asks no server, and the dialog is up when the call
  // returns.
  gc->OnApplicationPause(false);
  ASSERT_TRUE(gc->infoConfirmAlert->IsShown());
  EXPECT_EQ(gc->infoConfirmAlert->contentText->text, "Join team Fast Five?");
  EXPECT_EQ(gc->teamName, "Fast Five");
  // Empty even before the rider answers, so a resume while the dialog is open won't raise it
  // again.
  EXPECT_EQ(engine::Clipboard::GetText(), "");
  gc->infoConfirmAlert->ConfirmButtonOnClick();
  EXPECT_EQ(seriesOpened, 42);

  // An event team: Yes opens the event; No clears the team.
  engine::Clipboard::SetText("团体参赛 “Slow Six” [Room code: 77-0]");
  gc->OnApplicationPause(false);
  gc->infoConfirmAlert->ConfirmButtonOnClick();
  EXPECT_EQ(eventOpened, 77);
  // The text has to be set anew, since handling the first copy emptied the clipboard.
  engine::Clipboard::SetText("团体参赛 “Slow Six” [Room code: 77-0]");
  gc->OnApplicationPause(false);
  gc->infoConfirmAlert->CancelButtonOnClick();
  EXPECT_EQ(gc->teamName, "");

  // Without "-" or with a type that is no number: ignored, nothing shown, left as it was.
  for (std::string bad : {"团体参赛 “T” [Room code: 42]", "团体参赛 “T” [Room code: 42-x]", "团体参赛 “T” [Room code: -1]"}) {
    // The three texts fail at different checks: "42" has no dash, "42-x" has a type that doesn't
    // parse, and "-1" has its dash at position 0 and so no id.
    SCOPED_TRACE(bad);
    engine::Clipboard::SetText(bad);
    gc->OnApplicationPause(false);
    loop().RunFrames(2);
    EXPECT_FALSE(gc->infoConfirmAlert->IsShown());
    EXPECT_EQ(engine::Clipboard::GetText(), bad);
  }
  // On a rowing machine: the tip, and the clipboard stays.
  SceneFlow::connectMode = [] { return ConnectMode::Rower; };
  engine::Clipboard::SetText("团体参赛 “Fast Five” [Room code: 42-3]");
  gc->OnApplicationPause(false);
  ASSERT_TRUE(gc->infoConfirmAlert->IsShown());
  EXPECT_EQ(gc->infoConfirmAlert->contentText->text, "Team codes are for bikes");
  EXPECT_EQ(engine::Clipboard::GetText(), "团体参赛 “Fast Five” [Room code: 42-3]");
  // Holds for the whole test: no team text, good or bad, was passed on as a room code.
  EXPECT_TRUE(invites.Codes().empty());
  // The subscriber captures locals by reference, so it is removed before they go out of scope.
  gc->tinyMsgHub.Unsubscribe(token);
}

TEST(SubstringSingleTest, FirstStartThenFirstEndAfterIt) {
  struct Case {
    std::string source, start, end, want;
  } cases[] = {
      {"a[x]b[y]", "[", "]", "x"},
      {"a]b[x]", "[", "]", "x"},     // an end before the start does not count
      {"a[\nx\n]", "[", "]", "\nx\n"},  // spans line breaks
      {"abc", "[", "]", ""},
      {"a[bc", "[", "]", ""},
      {"a[bc]", "", "]", ""},
  };
  // In "a]b[x]" the start is found at 3 and the end is searched from 4, so the "]" at 1 is passed
  // over and the one at 5 gives "x".
  for (const auto& c : cases) EXPECT_EQ(SystemCopyBuffer::SubstringSingle(c.source, c.start, c.end), c.want) << c.source;
}

}  // namespace
}  // namespace quorin
