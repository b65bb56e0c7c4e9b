/*
 * Calls the desktop's gallery, system and permission plug-ins by method name, as the app does, and
 * checks what the test session's portal recorded and what came back. The fixture borrows the one
 * session of the process and installs the plug-ins; each portal test then sets the portal's next
 * behaviour, makes a call and runs the main loop until the answer arrives. Answers to the app land
 * in a MessageReceiver on a named scene object. The session outlives a test, so several tests take
 * a count first and check only what was added. The last test needs no desktop.
 */
#include "engine/desktop/DesktopPortal.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/AppConfig.h"
#include "engine/GameObject.h"
#include "engine/desktop/DesktopGallery.h"
#include "engine/desktop/DesktopPermissions.h"
#include "engine/desktop/DesktopSystem.h"
#include "engine/desktop/DesktopTestSupport.h"
#include "engine/desktop/XdgUserDirs.h"
#include "engine/plugins/NativePlugin.h"
#include "testing/EngineTest.h"

namespace quorin::engine {
namespace {

namespace fs = std::filesystem;

class DesktopPortalTest : public testing::EngineTest {
 protected:
  // Skipping here also skips the test body, so the tests use desk_ without a null check.
  void SetUp() override {
    EngineTest::SetUp();
    std::string why;
    desk_ = DesktopForTests(&why);
    if (!desk_) GTEST_SKIP() << why;
    // The client keeps the bus it was made on, so one left by an earlier test could still talk to
    // another bus.
    DesktopPortal::Shutdown();  // the next use opens the session's bus
    DesktopSystem::Install();
    DesktopGallery::Install();
    DesktopPermissions::Install();
  }
  // A small file of `bytes` under the session's home.
  std::string File(const std::string& name, const std::string& bytes) {
    std::string path = (fs::path(desk_->Home()) / name).string();
    // The unnamed stream closes at the end of this statement, so the bytes are on disk before the
    // path is handed out.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  // Borrowed: the session belongs to DesktopTestSession and is let go when all tests have ended.
  testing::DesktopSession* desk_ = nullptr;
};

TEST_F(DesktopPortalTest, PickerAnswersTheChosenPictureOnceAndACancelWithNothing) {
  auto obj = GameObject::Create("Picker");
  std::vector<std::string> got;
  obj->AddComponent<MessageReceiver>()->On("OnPicked", [&](const std::string& p) { got.push_back(p); });
  // The space in the name matters: in a file address it is written %20, and the app must get it
  // back as a space.
  const std::string picture = File("my avatar.png", "\x89PNG");
  desk_->Portal().ChooseNext(picture);
  PluginObject gallery(DesktopGallery::kClassName);
  EXPECT_TRUE(gallery.CallBool("requestPermission", {std::string("read")}));
  gallery.Call("pickImage", {std::string("Picker"), std::string("OnPicked"), std::string("image/*")});
  ASSERT_TRUE(loop().RunUntil([&] { return !got.empty(); }, 10));
  // Runs on after the first answer, so that a second one for the same pick would have time to
  // arrive and fail the comparison.
  loop().RunFor(0.2);
  EXPECT_EQ(got, std::vector<std::string>{picture});  // the space came back unescaped, and once
  // The chooser offers pictures only.
  auto types = desk_->Portal().FilterTypes();
  // Without this the loop below would pass on an empty list.
  ASSERT_FALSE(types.empty());
  for (const auto& t : types) EXPECT_EQ(t.rfind("image/", 0), 0u) << t;

  // No file was set with ChooseNext for this pick, so the portal answers as a cancel and the app
  // receives an empty text.
  gallery.Call("pickImage", {std::string("Picker"), std::string("OnPicked"), std::string("image/*")});
  ASSERT_TRUE(loop().RunUntil([&] { return got.size() == 2; }, 10));
  EXPECT_EQ(got.back(), "");
  EXPECT_EQ(desk_->Portal().ChooserTitles().size(), 2u);
  EXPECT_EQ(DesktopGallery::PicksOpened(), 2);
}

TEST_F(DesktopPortalTest, TheChooserOffersTheKindOfFileAsked) {
  auto obj = GameObject::Create("Picker");
  std::vector<std::string> got;
  obj->AddComponent<MessageReceiver>()->On("OnPicked", [&](const std::string& p) { got.push_back(p); });
  struct Case {
    std::string mime, title;
    std::vector<std::string> types;
    bool folder;
  } cases[] = {{"image/*", "Choose a picture", {"image/png", "image/jpeg", "image/webp", "image/gif", "image/bmp"}, false},
               {"*/*", "Choose a file", {}, false},
               {"audio/ogg", "Choose a file", {"audio/ogg"}, false},
               {"inode/directory", "Choose a folder", {}, true}};
  PluginObject gallery(DesktopGallery::kClassName);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mime);
    // The portal's lists keep growing from case to case, so each case notes their sizes and looks
    // only at what it added.
    const size_t types = desk_->Portal().FilterTypes().size(), titles = desk_->Portal().ChooserTitles().size();
    const int folders = desk_->Portal().FolderChoosers();
    const std::string chosen = File("chosen.ogg", "OggS");
    desk_->Portal().ChooseNext(chosen);
    // Emptied before the call, or the wait below would end at once on the previous case's answer.
    got.clear();
    gallery.Call("pickImage", {std::string("Picker"), std::string("OnPicked"), c.mime});
    ASSERT_TRUE(loop().RunUntil([&] { return !got.empty(); }, 10));
    EXPECT_EQ(got.front(), chosen);
    ASSERT_EQ(desk_->Portal().ChooserTitles().size(), titles + 1);
    EXPECT_EQ(desk_->Portal().ChooserTitles().back(), c.title);
    const auto all = desk_->Portal().FilterTypes();
    EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<long>(types), all.end()), c.types);
    EXPECT_EQ(desk_->Portal().FolderChoosers(), folders + (c.folder ? 1 : 0));
  }
}

TEST_F(DesktopPortalTest, OnlyWebAddressesReachTheDesktopsHandler) {
  PluginObject sys(DesktopSystem::kClassName);
  // One address for each reason to refuse: a local file, a script in two spellings, no host (a
  // slash stands where the host should begin), another scheme, and a space inside the address.
  for (const char* refused : {"file:///etc/passwd", "javascript:alert(1)", "JavaScript:alert(1)", "http:///nohost",
                              "mailto:a@b.test", "https://a.test/x y"})
    sys.Call("openUrl", {std::string(refused)});
  sys.Call("openUrl", {std::string("https://quorin.test/agreement?lang=en")});
  // The scheme is matched without regard to case, but the address must reach the portal exactly as
  // written.
  sys.Call("openUrl", {std::string("HTTP://quorin.test/help/12")});
  std::vector<std::string> want{"https://quorin.test/agreement?lang=en", "HTTP://quorin.test/help/12"};
  ASSERT_TRUE(loop().RunUntil([&] { return desk_->Portal().Opened().size() >= 2; }, 10));
  // The refused addresses were sent first and must leave no trace; the extra time lets a late one
  // show up before the whole list is compared.
  loop().RunFor(0.2);
  EXPECT_EQ(desk_->Portal().Opened(), want);
}

TEST_F(DesktopPortalTest, AnAddressNoProgramOpensIsSentBackToTheCaller) {
  auto obj = GameObject::Create("Links");
  std::vector<std::string> told;
  obj->AddComponent<MessageReceiver>()->On("OnNotOpened", [&](const std::string& url) { told.push_back(url); });
  // The link opener of a desktop where the portal has no program either: one that opens it (and
  // says where), one that fails, one that is not there.
  const std::string record = desk_->Home() + "/opened.txt";
  // The script writes its first argument with no newline added, so the file can be compared with
  // the address as it is.
  const std::string opener = File("opener.sh", "#!/bin/sh\nprintf %s \"$1\" > " + record + "\n");
  // The opener is run as a program, so the script needs the execute permission.
  fs::permissions(opener, fs::perms::owner_all);
  struct Case {
    const char* name;
    bool portalOpens;
    std::string program;
    bool saysSo;
  } cases[] = {{"the portal opens it", true, "false", false},
               {"the link opener opens it", false, opener, false},
               {"the link opener fails", false, "false", true},
               {"no link opener", false, "/nonexistent/xdg-open", true}};
  PluginObject sys(DesktopSystem::kClassName);
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    told.clear();
    fs::remove(record);
    AppConfig::Set(DesktopPortal::kOpenerSetting, c.program);
    desk_->Portal().RefuseOpening(!c.portalOpens);
    // Each case has its own address, ending in case=1 to case=4, so a late report from one case
    // cannot pass for another's.
    const std::string url = "https://quorin.test/filing?case=" + std::to_string(++n);
    const size_t asked = desk_->Portal().Opened().size();
    sys.Call("openUrl", {url, std::string("Links"), std::string("OnNotOpened")});
    // The portal records a request even when it refuses it, so this wait holds for all four cases
    // and shows that the portal is asked first.
    ASSERT_TRUE(loop().RunUntilFrozen([&] { return desk_->Portal().Opened().size() > asked; }, 10));
    EXPECT_EQ(desk_->Portal().Opened().back(), url);
    if (c.saysSo) {
      ASSERT_TRUE(loop().RunUntilFrozen([&] { return !told.empty(); }, 10));
      EXPECT_EQ(told, std::vector<std::string>{url});
    } else {
      if (c.program == opener) {
        // The shell creates the file before printf fills it, so existing is not enough: the size
        // must be above zero too.
        ASSERT_TRUE(loop().RunUntilFrozen([&] { return fs::exists(record) && fs::file_size(record) > 0; }, 10));
        std::ifstream in(record);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), url);
      }
      // The result is ignored on purpose: the wait is expected to run its full half second with no
      // report.
      loop().RunUntilFrozen([&] { return !told.empty(); }, 0.5);
      EXPECT_TRUE(told.empty());
    }
  }
  // The session and the settings outlast this test, so both are put back for the next one.
  desk_->Portal().RefuseOpening(false);
  AppConfig::Unset(DesktopPortal::kOpenerSetting);
}

TEST_F(DesktopPortalTest, ASharedPictureIsSavedInPicturesAndOfferedToOpen) {
  const std::string source = File("result.png", "picture bytes");
  const size_t before = desk_->Portal().Opened().size();
  PluginObject sys(DesktopSystem::kClassName);
  // The same file is shared twice, so the second copy must find a free name and not overwrite the
  // first.
  auto first = nlohmann::json::parse(sys.CallString("shareFile", {source, std::string("Share")}));
  auto second = nlohmann::json::parse(sys.CallString("shareFile", {source, std::string("Share")}));
  EXPECT_EQ(first["result"], "shared");
  const std::string a = first["target"], b = second["target"];
  EXPECT_EQ(a, (fs::path(desk_->Pictures()) / "result.png").string());
  EXPECT_EQ(b, (fs::path(desk_->Pictures()) / "result (1).png").string());  // the first is kept
  std::ifstream in(b, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "picture bytes");
  ASSERT_TRUE(loop().RunUntil([&] { return desk_->Portal().Opened().size() >= before + 2; }, 10));
  // The portal's record shows an opened local file as "file:" and its path, which here is the
  // saved copy and not the source.
  EXPECT_EQ(desk_->Portal().Opened()[before], "file:" + a);
  // Nothing to share: cancelled, nothing written.
  auto none = nlohmann::json::parse(sys.CallString("shareFile", {desk_->Home() + "/missing.png", std::string("Share")}));
  EXPECT_EQ(none["result"], "cancelled");
  // A saved album picture goes under Pictures too; a name that leaves the folder is refused.
  PluginObject perms(DesktopPermissions::kClassName);
  EXPECT_TRUE(perms.CallBool("saveImage", {std::string("Quorin"), std::string("card.png"), std::string("png")}));
  EXPECT_TRUE(fs::exists(fs::path(desk_->Pictures()) / "Quorin" / "card.png"));
  // An album named ".." or a file name with "../" in it would land outside the album's place under
  // Pictures, so both must answer false.
  EXPECT_FALSE(perms.CallBool("saveImage", {std::string(".."), std::string("card.png"), std::string("png")}));
  EXPECT_FALSE(perms.CallBool("saveImage", {std::string("Quorin"), std::string("../x.png"), std::string("png")}));
}

TEST_F(DesktopPortalTest, PermissionsAreAnsweredAsTheComputerHasThemWithoutAsking) {
  PluginObject perms(DesktopPermissions::kClassName);
  std::string why;
  EXPECT_EQ(perms.CallString("request", {std::string("android.permission.ACCESS_FINE_LOCATION")}), "granted");
  EXPECT_EQ(DesktopPermissions::Answer("android.permission.ACCESS_FINE_LOCATION", &why), "granted");
  EXPECT_NE(why.find("location"), std::string::npos);
  // The microphone answer follows the probe at each call, and "check" and "request" must agree
  // with and without a device.
  for (bool device : {true, false}) {
    DesktopPermissions::SetCaptureProbe([device] { return device; });
    EXPECT_EQ(perms.CallString("check", {std::string("android.permission.RECORD_AUDIO")}), device ? "granted" : "denied");
    EXPECT_EQ(perms.CallString("request", {std::string("android.permission.RECORD_AUDIO")}), device ? "granted" : "denied");
  }
  // Takes the test's probe away, so its last answer (no device) does not carry over into later
  // tests.
  DesktopPermissions::SetCaptureProbe(nullptr);
  EXPECT_EQ(perms.CallString("request", {std::string("android.permission.READ_SMS")}), "denied");
}

TEST(DesktopPaths, FileAddressesAndUserFolders) {
  EXPECT_EQ(DesktopPortal::FilePathOf("file:///home/a/my%20pic.png"), "/home/a/my pic.png");
  EXPECT_EQ(DesktopPortal::FilePathOf("file://localhost/tmp/a.png"), "/tmp/a.png");
  // A host other than localhost names another machine's file, so there is no local path to give.
  EXPECT_EQ(DesktopPortal::FilePathOf("file://other/tmp/a.png"), "");
  // An escaped zero byte would end the path early in C calls, which would then see "/tmp/a"; the
  // whole address is refused instead.
  EXPECT_EQ(DesktopPortal::FilePathOf("file:///tmp/a%00.png"), "");
  // The length is given because the text holds a real zero byte: 13 characters, the zero and 4
  // more make 18. Without it the string would stop at "/tmp/a".
  EXPECT_EQ(DesktopPortal::FilePathOf(std::string("file:///tmp/a\0.png", 18)), "");
  EXPECT_EQ(DesktopPortal::FilePathOf("https://a.test/a.png"), "");

  const char* was = std::getenv("XDG_CONFIG_HOME");
  // Copied now, because the setenv below may make the pointer from getenv invalid; later `was` is
  // only tested for null.
  const std::string old = was ? was : "";
  // The process id keeps test processes that run at the same time out of each other's folder.
  fs::path dir = fs::temp_directory_path() / ("quorin-userdirs-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
  const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "/";
  std::ofstream(dir / "user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                         << "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n"
                                         << "XDG_VIDEOS_DIR=\"/srv/videos\"\n"
                                         << "XDG_DOCUMENTS_DIR=\"$HOME/\"\n";
  EXPECT_EQ(XdgUserDirs::Pictures(), home + "/Bilder");
  EXPECT_EQ(XdgUserDirs::Videos(), "/srv/videos");
  // The entry "$HOME/" names the home folder itself, which counts as not set, so the default name
  // under home is used.
  EXPECT_EQ(XdgUserDirs::Folder("XDG_DOCUMENTS_DIR", "Documents"), (fs::path(home) / "Documents").string());
  fs::remove(dir / "user-dirs.dirs");
  // With the file gone the default comes back at once, so the folders must be read afresh and not
  // remembered.
  EXPECT_EQ(XdgUserDirs::Pictures(), (fs::path(home) / "Pictures").string());
  if (was) ::setenv("XDG_CONFIG_HOME", old.c_str(), 1);
  else ::unsetenv("XDG_CONFIG_HOME");
  fs::remove_all(dir);
}

}  // namespace
}  // namespace quorin::engine
