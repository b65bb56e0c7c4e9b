// The organiser's form over the event page: its address, the page's message table and the close
// with the team invitation, against the local organiser server and the simulated web view.
#include <gtest/gtest.h>

#include "engine/Clipboard.h"
#include "engine/plugins/webview/SimWebView.h"
#include "events/pages/MatchDetailUI.h"
#include "events/pages/TeamEnrolledTip.h"
#include "events/store/EventManager.h"
#include "foundation/StringUtils.h"
#include "home/previews/WebViewCommon.h"
#include "net/api/ApiTestSupport.h"
#include "shell/I18N.h"
#include "services/SystemCopyBuffer.h"
#include "local/servers/EventServer.h"

namespace quorin {
namespace {

using json = nlohmann::json;
using testing::EventServer;

// The first three rows separate the two conditions for the token: https on the app's host has it,
// while http on that host and https on a foreign host do not. The other rows vary how the given
// address ends.
TEST(OrganiserForm, AddressCarriesTheParametersInOrderAfterAnyQueryAndTheTokenOnlyToTheAppOverHttps) {
  // Makes pages.quorin.test one of the app's own hosts for this test; organiser.example stays
  // foreign.
  engine::AppConfig::Set("web_bridge_hosts", "pages.quorin.test");
  EventInfo e;
  e.eid = 123;
  e.organiser_match_id = 45;
  e.matchType = 1;
  e.name = "Local cup";
  // Starts without a separator because each row supplies its own "?" or "&". The space in the name
  // must arrive as "%20", and "RA==" must pass through unchanged.
  const std::string tail =
      "omid=45&meid=123&eid=123&condition=1&mode=0&name=Local%20cup&deviceInfo=RA==&version=2.1"
      "&teamName=&isTeam=1&isCreateTeam=0&isShop=0";
  struct Row {
    const char* url;
    std::string expected;
  } rows[] = {
      {"https://pages.quorin.test/f", "https://pages.quorin.test/f?tk=T0K&" + tail},
      {"http://pages.quorin.test/f", "http://pages.quorin.test/f?" + tail},
      {"https://organiser.example/f", "https://organiser.example/f?" + tail},
      // An address with its own query keeps it and takes the parameters after one "&".
      {"https://pages.quorin.test/f?from=app", "https://pages.quorin.test/f?from=app&tk=T0K&" + tail},
      {"https://organiser.example/f?a=1&b=2", "https://organiser.example/f?a=1&b=2&" + tail},
      {"https://organiser.example/f?", "https://organiser.example/f?" + tail},
      {"https://organiser.example/f?a=1&", "https://organiser.example/f?a=1&" + tail},
  };
  for (const Row& r : rows)
    EXPECT_EQ(MatchDetailUI::FormAddress(r.url, e, "T0K", 0, "RA==", "2.1", "", 1, 0), r.expected) << r.url;
  // The token is masked both as the first parameter and as a later one, where its value runs to
  // the end of the string.
  EXPECT_EQ(MatchDetailUI::MaskToken("https://p/f?tk=T0K&omid=45"), "https://p/f?tk=***&omid=45");
  EXPECT_EQ(MatchDetailUI::MaskToken("https://p/f?omid=45&tk=T0K"), "https://p/f?omid=45&tk=***");
  // The override is set outside this test's scope and there is no fixture here to undo it, so it
  // is dropped by hand.
  engine::AppConfig::ResetOverrides();
}

// Runs the real page against the local server and simulated web view. Dialogs, toasts and browser
// openings are recorded through the hooks, so a test can press a dialog's button by calling
// onConfirm.
class OrganiserFormTest : public api_test::ApiTest {
 protected:
  void SetUp() override {
    ManagerSlots::Install(17, "eventManager", [] { return std::make_unique<EventManager>(); });
    ManagerSlots::Install(SystemCopyBuffer::kSlot, "systemCopyBuffer",
                          [] { return std::make_unique<SystemCopyBuffer>(); });
    events.SetRace(1'900'000'000, 6);
    events.Route(api);
    ApiTest::SetUp();
    engine::SimWebView::Install();
    engine::Clipboard::Reset();
    // Only the two invitation texts are defined; the tests compare other texts by their key, such
    // as "createdteamip".
    I18N::manager->current_dict = json{{"matchTeamInvite", "团体参赛 加入“{0}”{1}-{2}]"},
                                       {"RoomInviteCode", "[口令:"}};
    // The hooks are static and shared by all pages, so they are emptied here and again in
    // TearDown, where they would otherwise keep pointing at a finished fixture.
    MatchDetailUI::hooks = {};
    MatchDetailUI::hooks.dialog = [this](const std::string& text, bool, const std::string& yes,
                                         const std::string&, std::function<void()> confirm,
                                         std::function<void()>) {
      dialogs.push_back(text);
      confirmText = yes;
      onConfirm = confirm;
    };
    MatchDetailUI::hooks.toast = [this](const std::string& t, std::function<void()>) { toasts.push_back(t); };
    MatchDetailUI::hooks.openUrl = [this](const std::string& u) { opened.push_back(u); };
    pages = engine::GameObject::Create("Pages");
    page = MatchDetailUI::Build(pages.get());
    em = EventManager::Instance();
    bool read = false;
    // The event is read from the server and adopted as the selected one. The tests dereference
    // selectedInfo freely, so set-up stops if it is missing.
    net->GetEventInfo(EventServer::kOrganiserEventId, [&] { read = true; }, [] {});
    ASSERT_TRUE(Wait([&] { return read; }));
    em->AdoptRaceData();
    ASSERT_TRUE(em->selectedInfo);
  }
  void TearDown() override {
    // The page goes first, while the web view and the base fixture still exist. The raw page
    // pointer is not valid after this.
    pages.reset();
    MatchDetailUI::hooks = {};
    engine::SimWebView::Uninstall();
    ApiTest::TearDown();
    engine::Clipboard::Reset();
  }
  // Opens the form as a team entry and runs the loop until its title shows that it has loaded. The
  // result can be null, so callers assert it before use.
  engine::SimWebView* OpenForm() {
    page->isTeam = 1;
    page->ShowRiraWebView(em->selectedInfo->enrollUrl);
    EXPECT_TRUE(page->riraWebviewImage->activeSelf());
    loop().RunUntilFrozen([] {
      auto* v = engine::SimWebView::Current();
      return v && v->title() == "Organiser enrolment";
    }, 10);
    return engine::SimWebView::Current();
  }
  // The server knows "api-token" as rider 7 and gives any other token 0; the enrolment check for
  // rider 7 relies on this.
  EventServer events{[](const std::string& token) { return token == "api-token" ? 7u : 0u; }};
  std::shared_ptr<engine::GameObject> pages;
  MatchDetailUI* page = nullptr;
  EventManager* em = nullptr;
  std::vector<std::string> dialogs, toasts, opened;
  std::string confirmText;
  std::function<void()> onConfirm;
};

TEST_F(OrganiserFormTest, TeamCreatedOnTheFormIsOfferedForCopyingAfterTheClose) {
  engine::SimWebView* form = OpenForm();
  ASSERT_NE(form, nullptr);
  // Over plain http the token stays out of the address (the server refuses it there).
  auto load = api.LastRequest(EventServer::kFormPath);
  ASSERT_TRUE(load);
  EXPECT_EQ(load->Param("tk"), "");
  EXPECT_EQ(load->Param("isTeam"), "1");
  EXPECT_EQ(load->Param("omid"), "45");
  EXPECT_EQ(load->Param("name"), em->selectedInfo->name);  // as the service named it, in the asked language
  // Two empty names would also be equal, so the comparison above needs this to mean anything.
  EXPECT_FALSE(em->selectedInfo->name.empty());
  auto device = StringUtils::FromBase64URLSafe(load->Param("deviceInfo"));
  ASSERT_TRUE(device);
  // Parsing without exceptions turns malformed text into a discarded value, for which contains is
  // false, so the test fails instead of throwing.
  EXPECT_TRUE(json::parse(*device, nullptr, false).contains("Platform"));
  EXPECT_EQ(page->FormHost()->webView->margins(), (engine::web::Margins{0, 0, 0, 0}));

  // "matchPackage": the success toast, the form stays.
  ASSERT_TRUE(form->Press("matchPackage"));
  EXPECT_EQ(ToastText(), "ApplySuccess");
  EXPECT_NE(engine::SimWebView::Current(), nullptr);
  // Addresses for the browser: decoded web addresses only, after the rider agrees.
  ASSERT_TRUE(form->Press("script"));
  EXPECT_TRUE(dialogs.empty());
  ASSERT_TRUE(form->Press("browser"));
  ASSERT_EQ(dialogs.size(), 1u);
  // The question alone opens nothing; the address is passed on only by the confirm that follows.
  EXPECT_TRUE(opened.empty());
  onConfirm();
  EXPECT_EQ(opened, (std::vector<std::string>{"https://organiser.example/rules?id=7101"}));

  // The form's own submit creates the team and reports it once loaded.
  form->Navigate(form->url() + "&submit=create&team=Alpha");
  ASSERT_TRUE(loop().RunUntilFrozen([&] { return gc->recvTeamEnrollFromWeb == 1; }, 10));
  ASSERT_TRUE(events.TeamNamed("Alpha"));
  // Removes the browser question, so the wait below can only be ended by the invitation dialog.
  dialogs.clear();
  ASSERT_TRUE(engine::SimWebView::Current()->Press("close"));
  EXPECT_FALSE(page->riraWebviewImage->activeSelf());
  // The dialog appears only after the event has been read again, so it is not there yet when the
  // form is hidden.
  ASSERT_TRUE(Wait([&] { return !dialogs.empty(); }));
  EXPECT_EQ(dialogs, (std::vector<std::string>{"createdteamip"}));
  EXPECT_EQ(confirmText, "copyteamcode");
  EXPECT_EQ(gc->recvTeamEnrollFromWeb, -1);
  EXPECT_TRUE(page->teamBtn->gameObject()->activeSelf());
  EXPECT_EQ(page->teamNameTxt->text, "Alpha");
  // onConfirm now belongs to the invitation, not to the earlier browser question.
  onConfirm();
  // From the dictionary pattern: {0} is the team name, {1} the code prefix with event 7101, and
  // {2} the final 0.
  const std::string invite = "团体参赛 加入“Alpha”[口令:7101-0]";
  EXPECT_EQ(engine::Clipboard::GetText(), invite);
  EXPECT_TRUE(gc->Get<SystemCopyBuffer>()->IsMyCode(invite));
}

// A single enrolment reports no team, so OfferTeamCode returns early. The form closes without a
// press on "close".
TEST_F(OrganiserFormTest, EnrolClosesWithSuccessAndNoTeamDialog) {
  engine::SimWebView* form = OpenForm();
  ASSERT_NE(form, nullptr);
  form->Navigate(form->url() + "&submit=single");
  ASSERT_TRUE(Wait([&] { return !page->riraWebviewImage->activeSelf(); }));
  // Lets outstanding requests and a few more frames pass first; otherwise the check for no dialogs
  // could succeed merely because it ran too early.
  ASSERT_TRUE(Drain());
  loop().RunFrames(3);
  EXPECT_EQ(ToastText(), "ApplySuccess");
  EXPECT_TRUE(dialogs.empty());
  EXPECT_TRUE(events.Enrolled(7));
  // Shows that the close brought the new enrolment into the selected event, beyond the server's
  // own record.
  EXPECT_TRUE(em->selectedInfo->zirv_enrolled);
}

}  // namespace
}  // namespace quorin
