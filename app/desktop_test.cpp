// The app's web pages, pictures, links and shares on a desktop, as a person's run has them:
// the local services, the app's composition with the desktop's plug-ins (WebKitGTK under a
// private X server, the portal faked on a private session bus), the signed-in rider at home.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "account/login/LoginPageCtrl.h"
#include "app/AppMusicPlayer.h"
#include "app/AppPreviews.h"
#include "app/AppServices.h"
#include "app/PersonRun.h"
#include "app/SignedInRider.h"
#include "engine/MainLoop.h"
#include "engine/Scene.h"
#include "engine/WebRequest.h"
#include "engine/AppConfig.h"
#include "engine/Clipboard.h"
#include "engine/desktop/DesktopPortal.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/desktop/Desktop.h"
#include "engine/desktop/DesktopTestSupport.h"
#include "engine/desktop/GtkWebView.h"
#include "engine/plugins/gallery/SimGallery.h"
#include "engine/plugins/system/SimSystem.h"
#include "engine/plugins/permission/SimPermissions.h"
#include "engine/image/Image.h"
#include "engine/media/ScreenCapture.h"
#include "engine/text/Texts.h"
#include "foundation/InfoConfirmAlert.h"
#include "foundation/UtilTables.h"
#include "foundation/WarningAlert.h"
#include "home/previews/HelpCentre.h"
#include "home/previews/ScreenshortTool.h"
#include "home/previews/WebViewCommon.h"
#include "local/LocalServices.h"
#include "net/pictures/UploadImgForWeb.h"
#include "services/OutsideApps.h"
#include "workouts/musicplayer/MusicPlayerUI.h"
#include "shell/GameController.h"
#include "shell/Resources.h"
#include "shell/SceneFlow.h"
#include "shell/UIManager.h"
#include "testing/DesktopSession.h"
#include "testing/TempDataDir.h"
#include "local/servers/WebPagesServer.h"

namespace quorin::app {
namespace {

namespace fs = std::filesystem;

class DesktopAppTest : public testing::DataDirTest {
 protected:
  void SetUp() override {
    DataDirTest::SetUp();
    std::string error;
    // One desktop for the process (GTK opens one display a process), met afresh by each test.
    desk_ = engine::DesktopForTests(&error);
    if (!desk_) GTEST_SKIP() << error;
    ASSERT_TRUE(desk_->Enter(&error)) << error;
    desk_->Forget();
    ASSERT_TRUE(engine::Desktop::Install(&error)) << error;
    ASSERT_NO_FATAL_FAILURE(rider.Start());
    InstallAppServices();
    ASSERT_NO_FATAL_FAILURE(rider.Ride(rider.Script("signin")));
    gc = GameController::manager;
    ASSERT_NE(gc, nullptr);
    engine::SceneManager::LoadSceneAsync(SceneFlow::kHomeScene);
    loop().RunFrames(3);
    host = RootWebViewCommon();
    ASSERT_NE(host, nullptr);
  }
  void TearDown() override {
    Resources::Clear();
    engine::MainLoop::Reset();
    engine::Desktop::Uninstall();
    // The headless app's own simulated services come back in place of the desktop's.
    engine::SimPermissions::Install();
    engine::SimSystem::Install();
    engine::SimGallery::Install();
    engine::AppConfig::Unset("help_article_url");  // the help case points it at its own services
    engine::AppConfig::Unset(engine::DesktopPortal::kOpenerSetting);  // the links case names its own
    if (desk_) desk_->Leave();  // later cases of the process meet no desktop
    DataDirTest::TearDown();
  }
  engine::MainLoop& loop() { return engine::MainLoop::Get(); }
  // A page comes in wall-clock time; the clock stands still meanwhile (the load timer waits).
  bool WaitFrozen(const std::function<bool()>& f) { return loop().RunUntilFrozen(f, 30); }
  // Opens a page of the local services in the host and waits until it is shown.
  engine::GtkWebView* Open(const std::string& path) {
    host->ShowRiraWebView(services.ApiBaseUrl() + path, [this] { ++closed; });
    auto shown = [] {
      auto* v = engine::GtkWebView::Current();
      return v && v->Shown();
    };
    if (!WaitFrozen(shown)) return nullptr;
    return engine::GtkWebView::Current();
  }
  // The app's last call into the page as the page's own script recorded it (its title says it
  // here), once it reads `want` or the wait is over.
  std::string AppCallSeenByThePage(engine::GtkWebView* page, const std::string& want) {
    std::string title;
    WaitFrozen([&] {
      page->EvaluateJavaScript(
          "document.title = window.lastAppMessage ? window.lastAppMessage.type + ':' + window.lastAppMessage.message : 'none'");
      loop().RunUntilFrozen([] { return false; }, 0.05);
      return (title = page->Title()) == want;
    });
    return title;
  }
  // A press of a control of the page, as the person's click: the page's script posts it.
  void Press(engine::GtkWebView* page, const std::string& id) {
    page->EvaluateJavaScript("document.getElementById('" + id + "').click()");
  }

  // The page's photo button, and the app's question whether the page may have a picture: yes.
  void PressAvatar(engine::GtkWebView* page) {
    Press(page, "avatar");
    InfoConfirmAlert* alert = gc->infoConfirmAlert;
    ASSERT_TRUE(WaitFrozen([&] { return alert->IsShown(); }));
    ASSERT_TRUE(alert->confirmBtn->Click());
  }

  testing::DesktopSession* desk_ = nullptr;
  SignedInRider rider;
  LocalServices& services = rider.services;
  GameController* gc = nullptr;
  WebViewCommon* host = nullptr;
  int closed = 0;
};

TEST_F(DesktopAppTest, SeriesPageShowsInTheWebViewAndItsScriptDrivesTheApp) {
  engine::GtkWebView* page = Open(std::string(testing::WebPagesServer::kSeries) + "?id=4");
  ASSERT_NE(page, nullptr);
  // WebKit tells the title on its own after the load.
  EXPECT_TRUE(WaitFrozen([&] { return page->Title() == "Series"; })) << page->Title();
  // The heading's blue letters are on the page's picture (its background is near white).
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(page->Snapshot(&px, &w, &h));
  int blue = 0;
  for (int y = 30; y < std::min(h, 100); ++y)
    for (int x = 40; x < std::min(w, 300); ++x) {
      uint32_t p = px[static_cast<size_t>(y) * w + x];
      int r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
      if (b > 140 && b > r + 80 && g < 130) ++blue;
    }
  EXPECT_GT(blue, 100) << "no heading on the page's picture (" << w << "x" << h << ")";

  // The page's own script posts the control's message, and the app acts on it.
  Press(page, "join");
  ASSERT_TRUE(WaitFrozen([&] { return gc->recvTeamEnrollFromWeb == 2; }));
  // A JSON object where the message's text belongs is refused: the page stays.
  page->EvaluateJavaScript(R"(window.quorinPost('{"type":"close","message":{"a":1}}'))");
  page->EvaluateJavaScript(R"(window.quorinPost('{"type":"teamEnroll","message":""}'))");
  ASSERT_TRUE(WaitFrozen([&] { return gc->recvTeamEnrollFromWeb == 1; }));
  EXPECT_EQ(closed, 0);
  EXPECT_EQ(engine::GtkWebView::Current(), page);
  // The app's call into the page runs there.
  host->UploadFail();
  EXPECT_EQ(AppCallSeenByThePage(page, "uploadFailed:2"), "uploadFailed:2");
  Press(page, "close");
  ASSERT_TRUE(WaitFrozen([&] { return closed == 1; }));
  EXPECT_EQ(engine::GtkWebView::Current(), nullptr);

  // Enrolment through its page: the page's load message, then the person's press of Enrol.
  gc->recvTeamEnrollFromWeb = -1;
  page = Open(std::string(testing::WebPagesServer::kEnroll) + "?from=app");
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(WaitFrozen([&] { return gc->recvTeamEnrollFromWeb == 1; }));
  Press(page, "enroll");
  ASSERT_TRUE(WaitFrozen([&] { return closed == 2; }));
  EXPECT_EQ(engine::GtkWebView::Current(), nullptr);
}

TEST_F(DesktopAppTest, APageThatNeverLoadsGivesUpAfterTenSeconds) {
  services.Http().Hold(testing::WebPagesServer::kSeries);
  host->ShowRiraWebView(services.ApiBaseUrl() + testing::WebPagesServer::kSeries + "?id=4", [this] { ++closed; });
  ASSERT_TRUE(WaitFrozen([&] { return services.Http().HeldRequests() == 1; }));
  loop().RunFor(9.5);
  EXPECT_EQ(closed, 0);
  ASSERT_NE(engine::GtkWebView::Current(), nullptr);
  EXPECT_FALSE(engine::GtkWebView::Current()->Shown());  // hidden while it loads
  loop().RunFor(1);
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(engine::GtkWebView::Current(), nullptr);
  EXPECT_EQ(gc->fullScreenWarningAlert->warningText->text, Tr("Network Error"));  // on the login scene
  services.Http().Release(testing::WebPagesServer::kSeries);
}

TEST_F(DesktopAppTest, APictureChosenInTheDesktopsChooserIsUploadedOnceAndACancelChangesNothing) {
  engine::GtkWebView* page = Open(std::string(testing::WebPagesServer::kAddress) + "?from=app");
  ASSERT_NE(page, nullptr);
  const std::string picture = desk_->Home() + "/door.png";
  std::ofstream(picture, std::ios::binary) << engine::Image(64, 64, {200, 255, 53, 255}).EncodeToPNG();
  // Cancelled first: nothing is uploaded and the page hears nothing.
  desk_->Portal().ChooseNext("");
  PressAvatar(page);
  ASSERT_TRUE(WaitFrozen([&] { return desk_->Portal().ChooserTitles().size() == 1; }));
  loop().RunUntilFrozen([] { return false; }, 0.5);
  EXPECT_TRUE(host->uploadImageKeys.empty());
  EXPECT_EQ(AppCallSeenByThePage(page, "uploadFailed:5"), "uploadFailed:5");  // the picker's cancel

  loop().RunFor(UploadImgForWeb::kGalleryCooldownSeconds + 0.1);  // the picker's own pause
  desk_->Portal().ChooseNext(picture);
  PressAvatar(page);
  ASSERT_TRUE(WaitFrozen([&] { return host->uploadImageKeys.size() == 1; }));
  const std::string key = host->uploadImageKeys[0];
  EXPECT_EQ(AppCallSeenByThePage(page, "uploadSuccess:" + key), "uploadSuccess:" + key);
  EXPECT_EQ(services.Storage().CompletedCount(key), 1);
  EXPECT_EQ(desk_->Portal().ChooserTitles().size(), 2u);
}

TEST_F(DesktopAppTest, AgreementAndHelpOpenWithTheDesktopsHandlerAndAResultPictureIsSaved) {
  // The login's USER AGREEMENT and PRIVACY POLICY links, the help centre's article.
  ASSERT_FALSE(Util::protocolInfo.serverUrl.empty());
  EXPECT_EQ(Util::protocolInfo.serverUrl, services.ApiBaseUrl() + testing::WebPagesServer::kAgreement);
  EXPECT_TRUE(Util::OpenURL(Util::protocolInfo.serverUrl));
  EXPECT_TRUE(Util::OpenURL(Util::protocolInfo.privacyUrl));
  EXPECT_FALSE(Util::OpenURL("file:///etc/passwd"));
  ASSERT_TRUE(WaitFrozen([&] { return desk_->Portal().Opened().size() == 2; }));
  EXPECT_EQ(desk_->Portal().Opened(), (std::vector<std::string>{Util::protocolInfo.serverUrl, Util::protocolInfo.privacyUrl}));

  // The help article the help centre opens is a readable page of the local services too.
  bool got = false;
  engine::WebRequest::Request req;
  req.url = services.ApiBaseUrl() + testing::WebPagesServer::kHelp;
  std::string help;
  engine::WebRequest::Send(std::move(req), [&](const engine::WebRequest::Response& r) {
    help = r.status == 200 ? r.body : "";
    got = true;
  });
  ASSERT_TRUE(WaitFrozen([&] { return got; }));
  EXPECT_NE(help.find("<h1>Help</h1>"), std::string::npos);

  // A result picture shared: saved under Pictures and offered to open.
  const std::string shot = desk_->Home() + "/result.png";
  std::ofstream(shot, std::ios::binary) << engine::Image(32, 32, {10, 90, 200, 255}).EncodeToPNG();
  int shared = 0;
  ShareUtils::ShareImgByFileName(shot, [&] { ++shared; });
  EXPECT_EQ(shared, 1);
  EXPECT_TRUE(fs::exists(fs::path(desk_->Pictures()) / "result.png"));
  ASSERT_TRUE(WaitFrozen([&] { return desk_->Portal().Opened().size() == 3; }));
  EXPECT_EQ(desk_->Portal().Opened().back(), "file:" + (fs::path(desk_->Pictures()) / "result.png").string());
}

// On a desktop without a program for web addresses (the portal has none, the link opener fails):
// the services' own page shows in the app's web view, any other address is said with a button
// that copies it.
TEST_F(DesktopAppTest, ALinkTheDesktopCannotOpenShowsInTheAppOrIsSaidWithItsAddress) {
  engine::AppConfig::Set(engine::DesktopPortal::kOpenerSetting, "false");
  desk_->Portal().RefuseOpening(true);
  EXPECT_TRUE(Util::OpenURL(Util::protocolInfo.privacyUrl));
  ASSERT_TRUE(WaitFrozen([] {
    auto* v = engine::GtkWebView::Current();
    return v && v->Shown() && v->Title() == "Privacy Policy";
  }));
  EXPECT_EQ(desk_->Portal().Opened(), std::vector<std::string>{Util::protocolInfo.privacyUrl});  // asked first
  host->CloseRiraWebView();

  const std::string filing = LoginPageCtrl::FilingUrl();
  EXPECT_TRUE(Util::OpenURL(filing));
  InfoConfirmAlert* alert = gc->infoConfirmAlert;
  ASSERT_TRUE(WaitFrozen([&] { return alert->IsShown(); }));
  EXPECT_EQ(engine::GtkWebView::Current(), nullptr);
  EXPECT_EQ(alert->titleText->text, Tr("This link cannot be opened"));
  EXPECT_NE(alert->contentText->text.find(filing), std::string::npos) << alert->contentText->text;
  EXPECT_EQ(alert->confirmText->text, Tr("Copy"));
  engine::Clipboard::Reset();
  ASSERT_TRUE(alert->confirmBtn->Click());
  EXPECT_EQ(engine::Clipboard::GetText(), filing);
  desk_->Portal().RefuseOpening(false);
}

// The music player's folder button asks the desktop's chooser for any file (a file of the
// music's folder chooses the folder), not for a picture.
TEST_F(DesktopAppTest, TheMusicFolderButtonAsksTheDesktopsChooserForAnyFile) {
  InstallMusicPlayer();
  ASSERT_TRUE(MusicPlayerUI::pickFile);
  const fs::path music = fs::path(desk_->Home()) / "Music";
  fs::create_directories(music);
  std::ofstream(music / "climb.ogg", std::ios::binary) << "OggS";
  auto root = engine::GameObject::Create("MusicHost");
  MusicPlayerUI* player = MusicPlayerUI::Create(root.get(), &gc->tinyMsgHub);
  player->gameObject()->SetActive(true);
  loop().RunFrames(2);
  player->protocolToggle->SetIsOn(true);  // the music-use commitment agreed
  desk_->Portal().ChooseNext((music / "climb.ogg").string());
  ASSERT_TRUE(player->setMusicPathBtn->Press());
  ASSERT_TRUE(WaitFrozen([&] { return engine::KeyValueStore::Get().GetString("musicPlayerPath", "") == music.string(); }));
  EXPECT_EQ(desk_->Portal().ChooserTitles(), std::vector<std::string>{"Choose a file"});
  EXPECT_TRUE(desk_->Portal().FilterTypes().empty());  // no filter: every file shows
  EXPECT_EQ(player->musicFiles, std::vector<std::string>{(music / "climb.ogg").string()});
}

// The help centre's thank-you after a question: its confirm opens the help article, the local
// services' help page in the person's run, with the desktop's handler.
TEST_F(DesktopAppTest, AHelpQuestionsThankYouOpensTheHelpArticleWithTheDesktopsHandler) {
  PersonRun::UseLocalHelpArticle(services);
  const std::string article = engine::AppConfig::GetString("help_article_url");
  EXPECT_EQ(article, services.ApiBaseUrl() + testing::WebPagesServer::kHelp);
  ASSERT_NE(UIManager::instance, nullptr);
  HelpCentre::OpenQuestionPage();
  auto* page = UIManager::instance->GetPage(UIPageType::HelpIndex);
  ASSERT_NE(page, nullptr);
  auto* ui = page->GetComponent<HelpIndexUI>();
  ASSERT_NE(ui, nullptr);
  ASSERT_TRUE(WaitFrozen([&] { return !ui->Rows().empty(); }));
  ui->inputText->SetText("Where do I find my rides?");
  ASSERT_TRUE(ui->sendBtn->Press());
  InfoConfirmAlert* alert = gc->infoConfirmAlert;
  ASSERT_TRUE(WaitFrozen([&] { return alert->IsShown(); }));
  ASSERT_TRUE(alert->confirmBtn->Click());
  ASSERT_TRUE(WaitFrozen([&] { return !desk_->Portal().Opened().empty(); }));
  EXPECT_EQ(desk_->Portal().Opened().back(), article);
}

}  // namespace
}  // namespace quorin::app
