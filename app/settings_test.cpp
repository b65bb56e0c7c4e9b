// The settings as the running app has them: the local services, the app's composition, a rider
// signed in through the login page, the settings opened where a rider opens them.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "account/login/LoginPageCtrl.h"
#include "local/LocalServices.h"
#include "app/RideScript.h"
#include "app/SignedInRider.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/Scene.h"
#include "engine/plugins/sim/SimBluetooth.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "foundation/InfoConfirmAlert.h"
#include "foundation/LargeInfoConfirmAlert.h"
#include "engine/text/Texts.h"
#include "shell/SystemSettingsInfo.h"
#include "foundation/MaxConfirmAlert.h"
#include "foundation/WarningAlert.h"
#include "net/realtime/NetManager.h"
#include "ride/hud/GameUIControl.h"
#include "ride/hud/panels/TrainingDataUI.h"
#include "ride/hud/scene/RidingSetting.h"
#include "shell/GameController.h"
#include "shell/I18N.h"
#include "shell/RideModeUtil.h"
#include "shell/SceneFlow.h"
#include "shell/UIManager.h"
#include "shell/assets/AddressableManager.h"
#include "settings/MediaVolumes.h"
#include "settings/SettingsDialogs.h"
#include "settings/SettingsEntry.h"
#include "settings/SettingsUI.h"
#include "settings/SystemSettingsUI.h"
#include "testing/TempDataDir.h"

namespace quorin::app {
namespace {

class SettingsAppTest : public testing::DataDirTest {
 protected:
  void TearDown() override {
    engine::Log::StopCapture();
    engine::MainLoop::Reset();
    DataDirTest::TearDown();
  }
  // Signs in through the app's login page and lands on the home scene.
  void SignIn() {
    ASSERT_NO_FATAL_FAILURE(rider.Ride("signin"));
    ASSERT_EQ(engine::SceneManager::ActiveScene().buildIndex(), SceneFlow::kHomeScene);
  }
  // The settings container from the home scene, its languages loaded.
  SettingsUI* Open() {
    auto* ui = OpenSettings();
    EXPECT_NE(ui, nullptr);
    if (!ui) return nullptr;
    EXPECT_TRUE(loop().RunUntil([&] { return ui->SystemSettings()->LanguagesReady(); }, 10));
    loop().RunFor(0.5);
    return ui;
  }
  float Param(const char* name) const {
    float v = 99;
    StaticSoundMan::instance->mixer()->GetFloat(name, v);
    return v;
  }
  void SetUp() override {
    DataDirTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(rider.Start());
  }

  SignedInRider rider;
  LocalServices& services = rider.services;
};

TEST_F(SettingsAppTest, EverySettingChangedAtHomeIsAppliedAgainAfterARestart) {
  SignIn();
  auto* gc = GameController::manager;
  auto* ui = Open();
  ASSERT_NE(ui, nullptr);
  auto* page = ui->SystemSettings();
  // The language row shows the desktop's language of the first start.
  EXPECT_TRUE(page->languageParent->activeSelf());
  EXPECT_EQ(page->languageDropdown->captionText->text, "English");
  EXPECT_EQ(page->languageDropdown->captionImage->sprite, "Assets/_AB/Flag/en.png");
  page->graphicsQualitySelect->MoveLeft();
  int level = page->graphicsQualitySelect->Index();
  page->powerModeSelect->MoveLeft();
  page->envirVolumeSlider->SetValue(0.25f);
  page->volumeSlider->SetValue(0.7f);
  page->tipVolumeSlider->SetValue(0.1f);
  page->voiceSlider->SetValue(0.8f);
  page->videoVoiceSlider->SetValue(0.35f);
  page->onToggle->SetIsOn(true);
  page->onDualPowerToggle->SetIsOn(true);
  page->offVornaToggle->SetIsOn(true);
  page->offVideoAutoPlayToggle->SetIsOn(true);
  loop().RunFrames(1);
  ASSERT_TRUE(ui->saveBtn->Press());
  ASSERT_TRUE(loop().RunUntil([&] { return !page->Saving(); }, 5));
  EXPECT_TRUE(loop().RunUntil(
      [&] { return gc->fullScreenWarningAlert->warningText->text == "Settings saved"; }, 10));
  // The message stands clear of the page's switches, sliders and buttons.
  loop().RunFrames(2);
  const engine::Rect plate = engine::ui::RectTransform::WorldRectOf(gc->fullScreenWarningAlert->ground->gameObject());
  for (auto* control : ui->gameObject()->GetComponentsInChildren<engine::ui::Selectable>()) {
    const engine::Rect r = engine::ui::RectTransform::WorldRectOf(control->gameObject());
    EXPECT_FALSE(plate.x < r.x + r.width && r.x < plate.x + plate.width && plate.y < r.y + r.height && r.y < plate.y + plate.height)
        << "the message covers " << control->gameObject()->name();
  }
  // The save's event reaches the log server with the record.
  ASSERT_TRUE(loop().RunUntil(
      [&] { return !services.Logs().RequestsTo("/quorin/event/SystemSettingsUI/Info").empty(); },
      10));
  EXPECT_NE(
      services.Logs().RequestsTo("/quorin/event/SystemSettingsUI/Info")[0].body.find("dualPowerOn"),
      std::string::npos);

  // Leaving with an unsaved change asks first; Cancel puts the page back.
  page->envirVolumeSlider->SetValue(0.9f);
  ui->backOptionsBtn->Press();
  ASSERT_TRUE(gc->infoConfirmAlert->IsShown());
  EXPECT_EQ(gc->infoConfirmAlert->contentText->text, "Save the settings?");
  gc->infoConfirmAlert->cancelBtn->Press();
  EXPECT_FALSE(UIManager::instance->IsPage(UIPageType::Settings));
  EXPECT_FLOAT_EQ(page->envirVolumeSlider->value(), 0.25f);

  // The next start loads and applies what was saved (the owners outlive a run in this process:
  // they are put elsewhere first).
  engine::MainLoop::Reset();
  StaticSoundMan::instance->SetGameSound(1);
  StaticSoundMan::instance->SetCommonSound(1);
  NativeAVPlayer::ClassMusic().SetVolume(1);
  VoiceManager::SetSpeakerLevel(100);
  SignIn();
  gc = GameController::manager;
  ASSERT_TRUE(gc && gc->settingsInfo);
  const auto& s = *gc->settingsInfo;
  EXPECT_EQ(s.graphQuality, level);
  EXPECT_TRUE(s.powerShow);
  EXPECT_EQ(s.subModel, 1);
  EXPECT_TRUE(s.dualPowerOn);
  EXPECT_FALSE(s.roadTurnOn);
  EXPECT_FALSE(s.videoAutoPlayTurnOn);
  EXPECT_FLOAT_EQ(s.videoVoiceVolume, 0.35f);
  EXPECT_EQ(gc->gameQualitySetting->qualityIndex, level);
  EXPECT_NEAR(Param("SFXVolumn"), 10 * std::log10(0.25f), 1e-3);
  EXPECT_NEAR(Param("DrivingSFXVolumn"), 10 * std::log10(0.25f), 1e-3);
  EXPECT_FLOAT_EQ(StaticSoundMan::instance->commonVolume, 0.1f);
  EXPECT_FLOAT_EQ(NativeAVPlayer::ClassMusic().currentVolume, 0.7f);
  EXPECT_EQ(VoiceManager::SpeakerLevel(), 80);
  ui = Open();
  ASSERT_NE(ui, nullptr);
  EXPECT_FLOAT_EQ(ui->SystemSettings()->envirVolumeSlider->value(), 0.25f);
  EXPECT_EQ(ui->SystemSettings()->volumeValue->text, "70");
  EXPECT_TRUE(ui->SystemSettings()->onDualPowerToggle->isOn());

  // The login page's settings panel holds the same page.
  engine::SceneManager::LoadSceneAsync(SceneFlow::kLoginScene);
  SettingHelpUI* help = nullptr;
  ASSERT_TRUE(loop().RunUntil(
      [&] {
        auto* login = LoginPageCtrl::manager;
        if (!login || !login->settingsHelp) return false;
        for (const auto& c : login->settingsHelp->children())
          if ((help = c->GetComponent<SettingHelpUI>())) return true;
        return false;
      },
      10));
  ASSERT_TRUE(loop().RunUntil([] { return LoginPageCtrl::manager->contentShown; }, 10));
  ASSERT_TRUE(LoginPageCtrl::manager->settingsBtn->Press());
  loop().RunFrames(2);
  ASSERT_TRUE(help->gameObject()->activeInHierarchy());
  ASSERT_TRUE(loop().RunUntil([&] { return help->systemSettingsUI->LanguagesReady(); }, 10));
  loop().RunFrames(1);
  EXPECT_TRUE(LoginPageCtrl::manager->settingsHelp->activeInHierarchy());
  EXPECT_FLOAT_EQ(help->systemSettingsUI->envirVolumeSlider->value(), 0.25f);
  EXPECT_FALSE(help->saveBtn->interactable());
  help->backBtn->Press();
  EXPECT_FALSE(LoginPageCtrl::manager->settingsHelp->activeSelf());
}

// The language a rider picks on the settings page: every shown text follows at once (the page's
// own labels, the toast of the save, the dialogs after it) and the next start speaks it too.
TEST_F(SettingsAppTest, ChoosingChineseSwitchesEveryShownTextAndIsKeptForTheNextStart) {
  SignIn();
  auto* gc = GameController::manager;
  auto* ui = Open();
  ASSERT_NE(ui, nullptr);
  auto* page = ui->SystemSettings();
  auto label = [](engine::GameObject* go, const std::string& path) {
    engine::GameObject* child = go ? go->Find(path) : nullptr;
    auto* t = child ? child->GetComponent<engine::ui::Text>() : nullptr;
    return t ? t->text : "<missing " + path + ">";
  };
  auto labels = [&] {
    return std::vector<std::string>{label(page->languageParent, "Title"),
                                    label(page->graphicsQualityGo, "Title"),
                                    label(ui->togglesList[0]->gameObject(), "Label"),
                                    ui->saveBtnText->text,
                                    label(page->deleteDownloadMapBtn->gameObject(), "Text"),
                                    // It leaves for the launcher and keeps the remembered login.
                                    label(page->backLoginBtn->gameObject(), "Text"),
                                    ui->versionText->text};
  };
  // The last is a filled format: the version in the language's own wording and spacing.
  const std::string version = GameController::appVersion;
  const std::vector<std::string> english = {"Language", "Graphics quality", "System settings", "Apply",
                                            "Clear maps", "Back to login", "Quorin version " + version};
  // Leaving with an unsaved change asks first (the dialog's question is returned; Cancel
  // closes the page); saving shows a toast.
  auto askOnLeaving = [&] {
    page->envirVolumeSlider->SetValue(page->envirVolumeSlider->value() > 0.5f ? 0.3f : 0.9f);
    ui->backOptionsBtn->Press();
    std::string asked = gc->infoConfirmAlert->IsShown() ? gc->infoConfirmAlert->contentText->text : "<no dialog>";
    gc->infoConfirmAlert->cancelBtn->Press();
    return asked;
  };
  auto saveShows = [&](const std::string& toast) {
    loop().RunFrames(1);
    EXPECT_TRUE(ui->saveBtn->Press());
    EXPECT_TRUE(loop().RunUntil([&] { return !page->Saving(); }, 5));
    return loop().RunUntil([&] { return gc->fullScreenWarningAlert->warningText->text == toast; }, 10);
  };
  // The page's links are spelt as everywhere else in the app (the consent dialog's links).
  auto links = [&] {
    return std::vector<std::string>{label(ui->termServiceBtn->gameObject(), "Text"),
                                    label(ui->privacyPolicyBtn->gameObject(), "Text")};
  };
  const std::vector<std::string> englishLinks = {"Terms of Service", "Privacy Policy"};
  EXPECT_EQ(labels(), english);
  EXPECT_EQ(links(), englishLinks);
  EXPECT_EQ(page->languageDropdown->captionText->text, "English");
  EXPECT_EQ(askOnLeaving(), "Save the settings?");
  ui = Open();
  ASSERT_NE(ui, nullptr);
  page = ui->SystemSettings();
  page->envirVolumeSlider->SetValue(0.3f);
  EXPECT_TRUE(saveShows("Settings saved"));

  // Chinese chosen and applied: the labels switch at once, the save's toast is Chinese.
  const auto& names = page->languageOptionsList;
  auto zh = std::find(names.begin(), names.end(), "简体中文");
  ASSERT_NE(zh, names.end());
  page->languageDropdown->SetValue(static_cast<int>(zh - names.begin()));
  EXPECT_TRUE(saveShows("保存成功"));
  EXPECT_EQ(I18N::manager->currentLang, "zh-cn");
  EXPECT_EQ(labels(), (std::vector<std::string>{"语言", "画质", "系统设置", "应用", "清理地图", "返回登录", "Quorin 版本 " + version}));
  EXPECT_EQ(page->languageDropdown->captionText->text, "简体中文");
  EXPECT_EQ(links(), (std::vector<std::string>{"服务条款", "隐私政策"}));
  // A dialog opened after the switch speaks Chinese.
  EXPECT_EQ(askOnLeaving(), "保存设置？");
  // English again: the same words as before, the links in their one spelling.
  ui = Open();
  ASSERT_NE(ui, nullptr);
  page = ui->SystemSettings();
  auto choose = [&](const std::string& name) {
    const auto& options = page->languageOptionsList;
    auto it = std::find(options.begin(), options.end(), name);
    ASSERT_NE(it, options.end()) << name;
    page->languageDropdown->SetValue(static_cast<int>(it - options.begin()));
  };
  choose("English");
  EXPECT_TRUE(saveShows("Settings saved"));
  EXPECT_EQ(labels(), english);
  EXPECT_EQ(links(), englishLinks);
  choose("简体中文");
  EXPECT_TRUE(saveShows("保存成功"));

  // The next start (on the same English desktop) keeps the rider's choice.
  engine::MainLoop::Reset();
  SignIn();
  gc = GameController::manager;
  ASSERT_TRUE(gc && gc->settingsInfo);
  EXPECT_EQ(gc->settingsInfo->language, "zh-cn");
  EXPECT_EQ(I18N::manager->currentLang, "zh-cn");
  ui = Open();
  ASSERT_NE(ui, nullptr);
  page = ui->SystemSettings();
  EXPECT_EQ(page->languageDropdown->captionText->text, "简体中文");
  EXPECT_EQ(labels()[0], "语言");
}

TEST_F(SettingsAppTest, ExportOnTheAccountServerWaitsAndAReopenedPageCountsOn) {
  SignIn();
  auto* gc = GameController::manager;
  auto* ui = Open();
  ASSERT_NE(ui, nullptr);
  auto* page = ui->SystemSettings();
  gc->userInfo.emailAddr.clear();  // no address on record: the e-mail dialog asks for one
  engine::Log::StartCapture();
  page->exportAccountBtn->Press();
  ASSERT_TRUE(gc->infoConfirmAlert->IsShown());
  gc->infoConfirmAlert->confirmBtn->Press();
  ASSERT_TRUE(page->confirmEmail->gameObject()->activeSelf());
  page->confirmEmail->emailInput->SetText("export-to@quorin.test");
  page->confirmEmail->verifyBtn->Press();
  ASSERT_TRUE(loop().RunUntil([&] { return page->exportTimeText->text == "300s"; }, 10));
  auto sent = services.Http().RequestsTo("/api/v2/match/account/export_info_cn");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].Param("email"), "export-to@quorin.test");
  EXPECT_EQ(services.Accounts().ProfileOf(LocalServices::kRiderAccount)->exports, 1);
  EXPECT_EQ(gc->userInfo.emailAddr, "");
  EXPECT_EQ(page->confirmEmail->emailInput->text(), "");
  for (const auto& line : engine::Log::Captured())
    EXPECT_EQ(line.find("export-to@"), std::string::npos) << line;
  EXPECT_FALSE(page->exportAccountBtn->interactable());

  // Closed, then opened again "120 s later": the wait goes on from 180 s.
  UIManager::instance->HidePage(UIPageType::Settings);
  auto& store = engine::KeyValueStore::Get();
  std::string key = "exportCountdown" + std::to_string(gc->userInfo.id);
  int64_t sentAt = std::stoll(store.GetString(key, "0"));
  EXPECT_NEAR(static_cast<double>(sentAt), static_cast<double>(NetManager::GetTime()), 60'000);
  store.SetString(key, std::to_string(sentAt - 120'000));
  ui = Open();
  EXPECT_TRUE(ui->SystemSettings()->isexportingInfo);
  EXPECT_EQ(ui->SystemSettings()->exportTimeText->text.substr(0, 2),
            "18");  // 180s, 179s as the wall clock moves
}

TEST_F(SettingsAppTest, DeletionThroughTheAccountServerSignsOut) {
  SignIn();
  auto* gc = GameController::manager;
  auto* ui = Open();
  ASSERT_NE(ui, nullptr);
  auto* page = ui->SystemSettings();
  page->deleteAccountBtn->Press();
  ASSERT_TRUE(gc->maxConfirmAlert->IsShown());
  EXPECT_EQ(gc->maxConfirmAlert->cancleText->text, "Next");
  gc->maxConfirmAlert->cancleBtn->Press();
  ASSERT_TRUE(page->checkEmail->gameObject()->activeSelf());
  page->checkEmail->passwordInput->SetText(LocalServices::kRiderPassword);
  page->checkEmail->verifyBtn->Press();
  ASSERT_TRUE(loop().RunUntil([&] { return gc->maxConfirmAlert->IsShown(); }, 10));
  EXPECT_EQ(gc->maxConfirmAlert->contentText->text, "Your account will be deleted for good.");
  EXPECT_TRUE(services.Accounts().HasAccount(LocalServices::kRiderAccount));
  gc->maxConfirmAlert->confirmBtn->Press();
  ASSERT_TRUE(loop().RunUntil(
      [&] { return !services.Accounts().HasAccount(LocalServices::kRiderAccount); }, 10));
  ASSERT_TRUE(
      loop().RunUntil([] { return engine::SceneManager::ActiveScene().buildIndex() == 0; }, 10));
  EXPECT_FALSE(GameController::manager->logined);
  EXPECT_FALSE(engine::KeyValueStore::Get().HasKey("QRNlogin"));
  EXPECT_EQ(engine::KeyValueStore::Get().GetString("Token"), "Token");
}

TEST_F(SettingsAppTest, ClearingMapsAfterADownloadLeavesNoCachedMap) {
  SignIn();
  auto* gc = GameController::manager;
  auto* am = AddressableManager::Instance();
  bool done = false, ok = false;
  engine::StartDetached([](AddressableManager* m, bool* d, bool* o) -> engine::Task<void> {
    *o = co_await m->DownloadMapByLable(LocalServices::kFixtureLabel);
    *d = true;
  }(am, &done, &ok));
  ASSERT_TRUE(loop().RunUntil([&] { return done; }, 30));
  ASSERT_TRUE(ok);
  ASSERT_EQ(AddressableManager::GetCachedMaps().front(), LocalServices::kFixtureLabel);
  auto* ui = Open();
  ASSERT_NE(ui, nullptr);
  ui->SystemSettings()->deleteDownloadMapBtn->Press();
  ASSERT_TRUE(gc->infoConfirmAlert->IsShown());
  EXPECT_EQ(gc->infoConfirmAlert->contentText->text,
            "Free 1.00 MB of maps?");  // 1 byte: 0 MB plus one
  gc->infoConfirmAlert->confirmBtn->Press();
  ASSERT_TRUE(loop().RunUntil([] { return AddressableManager::GetCachedMaps().empty(); }, 20));
  EXPECT_EQ(engine::KeyValueStore::Get().GetString("cachedMap", ""), "");
}

// The ride clock's caption follows the language: chosen in a ride, the next frame has it in the
// new language, and back again.
TEST_F(SettingsAppTest, TheRideClocksCaptionFollowsALanguageChosenInTheRide) {
  RideScriptOptions opt = rider.Script("signin; connect; freeride; start; ride 0.05");
  opt.peers = opt.bots = false;
  ASSERT_NO_FATAL_FAILURE(rider.Ride(opt));
  ASSERT_TRUE(GameUIControl::instance && I18N::manager);
  auto* bar = GameUIControl::instance->ridingSetting->GetComponentInChildren<RidingSetting>(true);
  ASSERT_TRUE(bar && bar->totalTimeCaption);
  struct Step {
    const char* language;
    const char* caption;
  };
  for (const Step& s : {Step{"en", "Ride time"}, Step{"zh-cn", "骑行时间"}, Step{"en", "Ride time"}}) {
    ASSERT_TRUE(I18N::manager->ChangeLang(s.language));
    loop().RunFrames(1);
    EXPECT_EQ(bar->totalTimeCaption->text, s.caption) << s.language;
    loop().RunFrames(30);
    EXPECT_EQ(bar->totalTimeCaption->text, s.caption) << s.language;
  }
}

// In a ride the settings panel of the in-ride menu sends a road-feel change to the simulated
// page-protocol trainer: saved when the trainer confirms, the page restored when it does not.
TEST_F(SettingsAppTest, RoadFeelChangeInARideIsSavedOnlyWhenTheTrainerConfirms) {
  RideScriptOptions opt = rider.Script("signin; connect; freeride; start");
  opt.peers = false;
  opt.pageProtocolTrainer = true;
  ASSERT_NO_FATAL_FAILURE(rider.Ride(opt));
  ASSERT_TRUE(GameUIControl::instance);
  auto* gc = GameController::manager;
  ASSERT_TRUE(gc->settingsInfo->roadTurnOn);
  // The riding bar's settings button opens the display's settings panel.
  engine::GameObject* host = GameUIControl::instance->ridingSetting;
  auto* bar = host->GetComponentInChildren<RidingSetting>(true);
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(bar->settingButton->Press());
  SettingHelpUI* help = nullptr;
  for (const auto& child : host->children())
    if (auto* p = child->GetComponent<SettingHelpUI>(); p && child->activeSelf()) help = p;
  ASSERT_NE(help, nullptr);
  auto* page = help->systemSettingsUI;
  ASSERT_TRUE(loop().RunUntil([&] { return page->LanguagesReady(); }, 10));
  loop().RunFor(0.5);
  auto* trainer = engine::sim::SimBluetooth::Instance()->Page("5A:00:00:00:00:01");
  ASSERT_NE(trainer, nullptr);
  EXPECT_EQ(page->roadToggleGo->activeSelf(),
            Util::GetIsSteeringFeelByMatchType(gc->CurMatchType(), gc->rideSelections));

  page->offVornaToggle->SetIsOn(true);
  loop().RunFrames(1);
  ASSERT_TRUE(help->saveBtn->Press());
  ASSERT_TRUE(loop().RunUntil([&] { return !page->Saving(); }, 5));
  EXPECT_EQ(trainer->roadTurn, 0);
  EXPECT_FALSE(gc->settingsInfo->roadTurnOn);
  EXPECT_FALSE(SystemSettingsInfo::ParseSystemInfo()->roadTurnOn);
  EXPECT_FALSE(help->gameObject()->activeSelf());  // saved: the panel closed

  // A trainer that does not answer within 2 s: nothing saved, the page back to the record.
  help = OpenRideSettings(GameUIControl::instance->ridingSetting);
  trainer->silent = true;
  help->systemSettingsUI->onVornaToggle->SetIsOn(true);
  loop().RunFrames(1);
  ASSERT_TRUE(help->saveBtn->Press());
  ASSERT_TRUE(loop().RunUntil([&] { return !help->systemSettingsUI->Saving(); }, 5));
  EXPECT_FALSE(gc->settingsInfo->roadTurnOn);
  EXPECT_FALSE(SystemSettingsInfo::ParseSystemInfo()->roadTurnOn);
  EXPECT_TRUE(help->systemSettingsUI->offVornaToggle->isOn());
  EXPECT_TRUE(help->gameObject()->activeSelf());

  // Each opening asks the trainer for its switch; its answer goes into the record.
  help->gameObject()->SetActive(false);
  trainer->silent = false;
  trainer->roadTurn = 1;
  OpenRideSettings(GameUIControl::instance->ridingSetting);
  ASSERT_TRUE(loop().RunUntil([&] { return gc->settingsInfo->roadTurnOn; }, 3));

  // The ride menu's options page holds the settings page; leaving it saves what changed.
  help->gameObject()->SetActive(false);
  auto* menu = TrainingDataUI::instance;
  ASSERT_NE(menu, nullptr);
  auto* options = dynamic_cast<SystemSettingsUI*>(menu->systemSettingsUI);
  ASSERT_NE(options, nullptr);
  menu->Open(TrainingDataUIType::OptionsUI);
  ASSERT_TRUE(loop().RunUntil([&] { return options->LanguagesReady(); }, 10));
  loop().RunFrames(2);
  options->envirVolumeSlider->SetValue(0.4f);
  loop().RunFrames(1);
  menu->togglesList[0]->onClick.Invoke();  // back to the data page
  ASSERT_TRUE(loop().RunUntil([&] { return !options->Saving(); }, 5));
  EXPECT_NEAR(gc->settingsInfo->envirVolumeValue, 0.4f, 1e-4f);
  EXPECT_NEAR(SystemSettingsInfo::ParseSystemInfo()->envirVolumeValue, 0.4f, 1e-4f);
  help = OpenRideSettings(GameUIControl::instance->ridingSetting);

  // In a ride the quit-riding button asks whether to leave the ride; the app goes on.
  ASSERT_TRUE(help->systemSettingsUI->quitRidingBtn->Press());
  EXPECT_TRUE(gc->infoConfirmAlert->IsShown());
  EXPECT_FALSE(loop().Quitting());
}

// On a route with road feel the ride's settings carry the road-feel tip beside their ROAD FEEL
// row, in the settings panel of the riding bar and on the ride menu's options page: a tap
// explains road feel in the large dialog with its one button, titled at size 20, and reports
// "Vorna"/"RoadTip".
TEST_F(SettingsAppTest, TheRoadFeelRowsTipExplainsRoadFeelInARide) {
  ASSERT_NO_FATAL_FAILURE(rider.Ride(rider.Script("signin; connect; route 2; start", true)));
  auto* gc = GameController::manager;
  ASSERT_TRUE(GameUIControl::instance);
  ASSERT_TRUE(Util::GetIsSteeringFeelByMatchType(gc->CurMatchType(), gc->rideSelections));
  auto* bar = GameUIControl::instance->ridingSetting->GetComponentInChildren<RidingSetting>(true);
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(bar->settingButton->Click());
  SettingHelpUI* help = nullptr;
  for (const auto& child : GameUIControl::instance->ridingSetting->children())
    if (auto* p = child->GetComponent<SettingHelpUI>(); p && child->activeSelf()) help = p;
  ASSERT_NE(help, nullptr);
  auto tapTip = [&](SystemSettingsUI* page) {
    ASSERT_TRUE(loop().RunUntil([&] { return page->LanguagesReady(); }, 10));
    loop().RunFor(0.5);
    ASSERT_TRUE(page->roadIntensionGo->activeInHierarchy());
    engine::GameObject* tip = page->roadIntensionGo->FindDeep("RoadTip");
    ASSERT_NE(tip, nullptr);
    const size_t reports = services.Logs().RequestsTo("/quorin/event/Vorna/RoadTip").size();
    ASSERT_TRUE(tip->GetComponent<engine::ui::Button>()->Click());
    LargeInfoConfirmAlert* alert = gc->largeInfoConfirmAlert;
    ASSERT_TRUE(alert->IsShown());
    EXPECT_EQ(alert->titleText->text, Tr("Introduction to road Feel"));
    EXPECT_EQ(alert->contentText->text, Tr("Road Tip Value"));
    EXPECT_NE(alert->contentText->text, "Road Tip Value");  // the language's own words
    EXPECT_EQ(alert->confirmText->text, Tr("I GOT IT! "));
    EXPECT_EQ(alert->titleText->fontSize, 20);
    EXPECT_FALSE(alert->cancelBtn->gameObject()->activeSelf());
    ASSERT_TRUE(loop().RunUntil(
        [&] { return services.Logs().RequestsTo("/quorin/event/Vorna/RoadTip").size() == reports + 1; }, 10));
    // The one button closes the dialog; the settings stay under it.
    ASSERT_TRUE(alert->confirmBtn->Click());
    loop().RunFrames(1);
    EXPECT_FALSE(alert->IsShown());
    EXPECT_TRUE(page->gameObject()->activeInHierarchy());
  };
  ASSERT_NO_FATAL_FAILURE(tapTip(help->systemSettingsUI));
  ASSERT_TRUE(help->backBtn->Click());
  loop().RunFrames(1);
  ASSERT_FALSE(help->gameObject()->activeSelf());
  auto* menu = TrainingDataUI::instance;
  ASSERT_NE(menu, nullptr);
  menu->Open(TrainingDataUIType::OptionsUI);
  auto* options = dynamic_cast<SystemSettingsUI*>(menu->systemSettingsUI);
  ASSERT_NE(options, nullptr);
  ASSERT_NO_FATAL_FAILURE(tapTip(options));
}

// The ride's settings panel with a change not yet saved stays over the result page when the
// ride ends under it, its save lit: the rider saves the change there. Without changes the panel
// steps aside for the result; opened over the result it stays.
TEST_F(SettingsAppTest, UnsavedRideSettingsOutlastTheResultPage) {
  RideScriptOptions opt = rider.Script("signin; connect; freeride; start; ride 1.5; finish", true);
  SettingHelpUI* help = nullptr;
  float before = -1;
  opt.eachSecond = [&](int second) {
    if (second != 20 || !GameUIControl::instance) return;
    help = OpenRideSettings(GameUIControl::instance->ridingSetting);
    ASSERT_TRUE(loop().RunUntil([&] { return help->systemSettingsUI->LanguagesReady(); }, 10));
    before = GameController::manager->settingsInfo->envirVolumeValue;
    help->systemSettingsUI->envirVolumeSlider->SetValue(before > 0.5f ? 0.25f : 0.75f);
    loop().RunFrames(1);
    ASSERT_TRUE(help->systemSettingsUI->IsAnythingChanged());
  };
  bool checked = false;
  opt.atResultPage = [&] {
    ASSERT_NE(help, nullptr);
    loop().RunFrames(3);
    EXPECT_TRUE(help->gameObject()->activeInHierarchy());
    EXPECT_TRUE(help->systemSettingsUI->IsAnythingChanged());
    EXPECT_TRUE(help->saveBtn->interactable());
    ASSERT_TRUE(help->saveBtn->Click());
    ASSERT_TRUE(loop().RunUntil([&] { return !help->gameObject()->activeSelf(); }, 5));
    const float wanted = before > 0.5f ? 0.25f : 0.75f;
    EXPECT_NEAR(GameController::manager->settingsInfo->envirVolumeValue, wanted, 1e-4f);
    EXPECT_NEAR(SystemSettingsInfo::ParseSystemInfo()->envirVolumeValue, wanted, 1e-4f);
    // Opened again over the result page, with nothing to save, the panel stays for the rider.
    OpenRideSettings(GameUIControl::instance->ridingSetting);
    loop().RunFrames(3);
    EXPECT_TRUE(help->gameObject()->activeSelf());
    ASSERT_TRUE(help->backBtn->Click());
    loop().RunFrames(1);
    EXPECT_FALSE(help->gameObject()->activeSelf());
    checked = true;
  };
  ASSERT_NO_FATAL_FAILURE(rider.Ride(opt));
  EXPECT_TRUE(checked);
}

// Quitting the ride from its settings with a change not yet saved asks "Save Settings?" first:
// VERIFY saves the change, then the quit question comes; the short ride left so keeps it.
TEST_F(SettingsAppTest, QuittingTheRideFromItsSettingsAsksAboutUnsavedChangesFirst) {
  ASSERT_NO_FATAL_FAILURE(rider.Ride(rider.Script("signin; connect; freeride; start", true)));
  auto* gc = GameController::manager;
  SettingHelpUI* help = OpenRideSettings(GameUIControl::instance->ridingSetting);
  SystemSettingsUI* page = help->systemSettingsUI;
  ASSERT_TRUE(loop().RunUntil([&] { return page->LanguagesReady(); }, 10));
  loop().RunFor(0.5);
  const float wanted = gc->settingsInfo->envirVolumeValue > 0.5f ? 0.25f : 0.75f;
  page->envirVolumeSlider->SetValue(wanted);
  loop().RunFrames(1);
  ASSERT_TRUE(page->quitRidingBtn->Click());
  auto* alert = gc->infoConfirmAlert;
  ASSERT_TRUE(alert->IsShown());
  EXPECT_EQ(alert->contentText->text, Tr("Save Settings?"));
  ASSERT_TRUE(alert->confirmBtn->Click());
  ASSERT_TRUE(loop().RunUntil([&] { return alert->IsShown() && alert->contentText->text != Tr("Save Settings?"); }, 5));
  EXPECT_NEAR(SystemSettingsInfo::ParseSystemInfo()->envirVolumeValue, wanted, 1e-4f);
  ASSERT_TRUE(alert->confirmBtn->Click());
  ASSERT_TRUE(loop().RunUntil([] { return engine::SceneManager::ActiveScene().buildIndex() == SceneFlow::kHomeScene; }, 30));
  EXPECT_NEAR(GameController::manager->settingsInfo->envirVolumeValue, wanted, 1e-4f);
}

// A panel with nothing unsaved that is open when the result page comes up steps aside for it.
TEST_F(SettingsAppTest, AnUnchangedRideSettingsPanelStepsAsideForTheResultPage) {
  RideScriptOptions opt = rider.Script("signin; connect; freeride; start; ride 1.5; finish", true);
  SettingHelpUI* help = nullptr;
  opt.eachSecond = [&](int second) {
    if (second == 20 && GameUIControl::instance) help = OpenRideSettings(GameUIControl::instance->ridingSetting);
  };
  bool checked = false;
  opt.atResultPage = [&] {
    ASSERT_NE(help, nullptr);
    loop().RunFrames(3);
    EXPECT_FALSE(help->gameObject()->activeSelf());
    checked = true;
  };
  ASSERT_NO_FATAL_FAILURE(rider.Ride(opt));
  EXPECT_TRUE(checked);
}

TEST_F(SettingsAppTest, BackToLoginSignsOutToTheLauncher) {
  SignIn();
  auto* gc = GameController::manager;
  auto* ui = Open();
  ASSERT_NE(ui, nullptr);
  auto* page = ui->SystemSettings();
  // The outside-platform button waits for the riding profile; the skin button is for rowers.
  EXPECT_TRUE(
      loop().RunUntil([&] { return page->connectStravaBtn->gameObject()->activeSelf(); }, 5));
  EXPECT_FALSE(page->changeSkinBtn->gameObject()->activeSelf());
  ASSERT_TRUE(page->backLoginBtn->Press());
  EXPECT_FALSE(gc->logined);
  ASSERT_TRUE(
      loop().RunUntil([] { return engine::SceneManager::ActiveScene().buildIndex() == 0; }, 10));
  EXPECT_FALSE(loop().Quitting());
}

TEST_F(SettingsAppTest, QuitButtonsAtHomeEndTheApp) {
  for (bool riding : {false, true}) {
    SCOPED_TRACE(riding ? "quit riding" : "quit game");
    SignIn();
    auto* ui = Open();
    ASSERT_NE(ui, nullptr);
    auto* page = ui->SystemSettings();
    ASSERT_TRUE((riding ? page->quitRidingBtn : page->quitGameBtn)->Press());
    EXPECT_TRUE(loop().Quitting());
    EXPECT_EQ(GameController::manager->logined, riding);
    engine::MainLoop::Reset();
  }
}

}  // namespace
}  // namespace quorin::app
