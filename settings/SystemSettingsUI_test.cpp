// The settings page, container and panel on the shell's real root, scenes, asset catalogue
// (the local asset server's locale files) and settings file.
#include "settings/SystemSettingsUI.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/AppConfig.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/assets/Assets.h"
#include "engine/render/Renderer.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/ui/Canvas.h"
#include "foundation/InfoConfirmAlert.h"
#include "foundation/MaxConfirmAlert.h"
#include "foundation/UtilColor.h"
#include "foundation/WarningAlert.h"
#include "net/session/SessionRide.h"
#include "shell/GameController.h"
#include "shell/HubMessages.h"
#include "shell/I18N.h"
#include "shell/Resources.h"
#include "shell/SceneFlow.h"
#include "shell/ShellScenes.h"
#include "shell/UIManager.h"
#include "shell/UserDeviceMan.h"
#include "shell/assets/AddressableManager.h"
#include "settings/MediaVolumes.h"
#include "settings/SettingsDialogs.h"
#include "settings/SettingsEntry.h"
#include "settings/SettingsHooks.h"
#include "settings/SettingsMessages.h"
#include "settings/SettingsUI.h"
#include "local/servers/AssetServer.h"
#include "testing/TempDataDir.h"

namespace quorin {
namespace {

using json = nlohmann::json;

// Runs the page on the shell's own root and scenes, with every hook that would reach outside
// replaced by a recorder or a value held in the fixture. A test loads a scene with Scene, adjusts
// the live record, device or match type, and then calls Page, so that the controls start from what
// the test has just set.
class SettingsPageTest : public quorin::testing::DataDirTest {
 protected:
  void SetUp() override {
    DataDirTest::SetUp();
    engine::Assets::Reset();
    engine::AppConfig::Set("asset_catalog_url", srv.CatalogUrl());
    AddressableManager::ConfigureCatalog();
    auto update = engine::Assets::UpdateCatalogs();
    ASSERT_TRUE(loop().RunUntil([&] { return update.IsDone(); }, 20));
    ASSERT_TRUE(update.Succeeded()) << update.Error();
    Resources::Clear();
    RegisterShellScenes();
    InstallSettingsPages();
    mixer = std::make_shared<engine::AudioMixer>("MainMixer");
    StaticSoundMan::Install(mixer);
    // The hooks are global, so they are reset to their defaults first and a test starts without
    // the leftovers of an earlier one. The lambdas below capture this fixture.
    SettingsHooks::Get() = SettingsHooks{};
    // The page's wall clock is a plain member that stands still while the loop runs. A test
    // decides how long ago an export was by writing a stored time relative to nowMs.
    SettingsHooks::Get().nowMs = [this] { return nowMs; };
    // The member is read on each call, so a test can connect a trainer halfway through by
    // assigning device. An empty optional means that no trainer is connected.
    SettingsHooks::Get().roadDevice = [this]() -> std::optional<SettingsRoadDevice> {
      return device;
    };
    // The request is recorded but not answered. Its callback is parked in pendingRoadTurn until
    // the test calls it with true or false, which lets a test look at the page while a save is
    // still waiting.
    SettingsHooks::Get().sendRoadTurn = [this](const std::string& uuid, bool on,
                                               std::function<void(bool)> done) {
      roadTurns.emplace_back(uuid, on);
      pendingRoadTurn = std::move(done);
    };
    GameController::sendDataCollection = [this](const std::string& p, const std::string& e,
                                                const std::string& b) {
      events.push_back({p, e, b});
    };
    // Loading scene 0 creates the shell's root, but the load is asynchronous. Frames have to run
    // before GameController::manager is read.
    engine::SceneManager::LoadSceneAsync(0);
    loop().RunFrames(6);
    gc = GameController::manager;
    ASSERT_NE(gc, nullptr);
    gc->gameServerType = GameServerType::Global;
    // The language is fixed in the live record and also written to the file, so both agree on "en"
    // before any page is built.
    gc->settingsInfo->language = "en";
    SystemSettingsInfo::SaveSystemInfo(*gc->settingsInfo);
    // Stand-ins for the ride scenes the app registers.
    engine::SceneManager::Register(SceneFlow::kMap9Scene, "Map9", [] {});
    engine::SceneManager::Register(SceneFlow::kDownloadMapScene, "DownloadMap", [] {});
    // The tables are filled by hand, so the texts compared in the tests are known here. Several
    // values differ from their keys ("APPLY" gives "Apply"), which proves that a text went through
    // the lookup. The {0} in "cleancacheTip" receives the megabytes.
    I18N::manager->trans["en"] =
        json{{"id", "en"},
             {"Save Successful", "Saved"},
             {"Save Settings?", "Save the settings?"},
             {"OK", "OK"},
             {"Cancel", "Cancel"},
             {"APPLY", "Apply"},
             {"SAVE IMAGE", "Save image"},
             {"mapalreadyclean", "No maps left"},
             {"cleancacheTip", "Free {0} MB?"},
             {"Account information has been sent to your email.", "Sent"},
             {"EXPORT ACCOUNT DATA", "Export"},
             {"Would you like an export of your account data sent to your email?", "Export?"},
             {"reminder", "Reminder"},
             {"Sorry,Your device cannot improve the graphics quality.", "Not on this device"}};
    // The save message is enough here: it lets a test tell whether the toast uses the newly chosen
    // language or the old one.
    I18N::manager->trans["zh-cn"] = json{{"id", "zh-cn"}, {"Save Successful", "保存成功"}};
    I18N::manager->ChangeLang("en");
  }
  // The hooks and the data-collection callback hold a pointer to this fixture and live longer than
  // it does. They are dropped first, so nothing run during the rest of the teardown can call into
  // it.
  void TearDown() override {
    SettingsHooks::Get() = SettingsHooks{};
    GameController::sendDataCollection = nullptr;
    StaticSoundMan::Uninstall();
    engine::MainLoop::Reset();
    Resources::Clear();
    engine::Assets::Reset();
    engine::AppConfig::Unset("asset_catalog_url");
    DataDirTest::TearDown();
  }
  // Loads a scene by build index and lets its objects start.
  void Scene(int index) {
    // The load only starts here; the frames after it carry it out and run the new objects' start
    // code.
    engine::SceneManager::LoadSceneAsync(index);
    loop().RunFrames(3);
  }
  // A settings page in the current scene, started (languages loaded).
  SystemSettingsUI* Page(const SystemSettingsUI::Layout& layout = {}) {
    // The local handle ends with this function while the caller goes on using the page, so the
    // canvas must be kept alive by the scene. A test that wants the page gone destroys the page's
    // parent, which is this canvas.
    auto canvas = engine::GameObject::Create("PageCanvas");
    canvas->AddComponent<engine::ui::Canvas>();
    auto* page = SystemSettingsUI::Build(canvas.get(), layout);
    // The locale files come over a real socket: waiting for them takes no virtual time, so the
    // page's clocks (the export countdown) stand where a rider would see them.
    EXPECT_TRUE(loop().RunUntilFrozen([&] { return page->LanguagesReady(); }, 10));
    loop().RunFrames(1);
    return page;
  }
  // Reads the alert's text whether or not the alert is still on screen, so an older message can
  // still be read here.
  std::string Toast() const { return gc->fullScreenWarningAlert->warningText->text; }
  InfoConfirmAlert* Dialog() const { return gc->infoConfirmAlert; }
  // Starts from 99, a value the previews cannot give: 10 * log10(v) is at most 0 for a volume up
  // to 1. A lookup that writes nothing therefore fails the comparison instead of passing by
  // chance.
  float Param(const char* name) const {
    float v = 99;
    mixer->GetFloat(name, v);
    return v;
  }

  quorin::testing::AssetServer srv;
  std::shared_ptr<engine::AudioMixer> mixer;
  GameController* gc = nullptr;
  int64_t nowMs = 1'700'000'000'000;
  std::optional<SettingsRoadDevice> device;
  std::vector<std::pair<std::string, bool>> roadTurns;
  std::function<void(bool)> pendingRoadTurn;
  struct Event {
    std::string page, event, body;
  };
  std::vector<Event> events;
};

TEST_F(SettingsPageTest, PageShowsTheStoredRecordAndTheCatalogueLanguages) {
  Scene(2);
  // These values go into the live record before the page is built and are not saved to the file.
  // The page picks them up from memory when it starts.
  gc->settingsInfo->bgVolumeValue = 0.3f;
  gc->settingsInfo->graphQuality = 1;
  gc->settingsInfo->powerShow = true;
  auto* page = Page();
  EXPECT_EQ(page->languageOptionsList, (std::vector<std::string>{"English", "简体中文"}));
  EXPECT_EQ(page->lanMap.at("简体中文"), "zh-cn");
  // The picture's name is not simply the language id: "zh-cn" uses cn.png. The list runs parallel
  // to languageOptionsList.
  EXPECT_EQ(page->flagsUrlList,
            (std::vector<std::string>{"Assets/_AB/Flag/en.png", "Assets/_AB/Flag/cn.png"}));
  EXPECT_EQ(page->languageDropdown->captionText->text, "English");
  // The chosen language's flag is drawn from the served picture, as is every option's.
  const auto flag = engine::render::Renderer::PictureOf(*page->languageDropdown->captionImage);
  ASSERT_TRUE(flag && flag->texture);
  EXPECT_GT(flag->texture->width(), 0);
  for (const auto& option : page->languageDropdown->options()) EXPECT_NE(engine::render::Renderer::FindSprite(option.image), nullptr) << option.text;
  // The selector index is the stored number, so graphQuality 1 shows the second of LOW, MIDDLE,
  // HIGH. The power display is a bool turned into an index: true is INSTANT at index 0, false is
  // 3S at index 1.
  EXPECT_EQ(page->graphicsQualitySelect->showText->text, "MIDDLE");
  EXPECT_EQ(page->powerModeSelect->showText->text, "INSTANT");
  EXPECT_FLOAT_EQ(page->volumeSlider->value(), 0.3f);
  EXPECT_EQ(page->volumeValue->text, "30");
  EXPECT_EQ(page->tipVolumeValue->text, "60");
  EXPECT_TRUE(page->onVornaToggle->isOn());
  EXPECT_FALSE(page->IsAnythingChanged());
  // Outside workouts the ERG and chart rows hide; in the home scene every volume row stays.
  EXPECT_FALSE(page->ergSelectModeGo->activeSelf());
  EXPECT_FALSE(page->powerCurveGo->activeSelf());
  EXPECT_TRUE(page->coachVoiceGo->activeSelf());
  // A help tip hides again 3 s after it was opened.
  page->whatBtn->onClick.Invoke();
  EXPECT_TRUE(page->subModelTip->activeSelf());
  loop().RunFor(3.1);
  EXPECT_FALSE(page->subModelTip->activeSelf());
}

TEST_F(SettingsPageTest, EverySettingIsSavedAppliedAndReadBackFromTheFile) {
  Scene(2);
  auto* page = Page();
  // Counts the broadcasts of a save. One is expected however many settings change together.
  int changeMessages = 0;
  auto token = gc->tinyMsgHub.Subscribe<ChangeSettingsMsg>(
      [&](const ChangeSettingsMsg&) { ++changeMessages; });
  // Index 1 is "简体中文", which the page turns into the stored code "zh-cn" through lanMap.
  page->languageDropdown->SetValue(1);
  page->graphicsQualitySelect->MoveRight();
  page->graphicsQualitySelect->MoveRight();
  // One step left goes from 3S to INSTANT, which is stored as powerShow = true.
  page->powerModeSelect->MoveLeft();
  // The value is rounded to two decimals before it is used: 0.567 becomes 0.57, the label shows
  // "57" and the mixer gets 10 * log10(0.57), about -2.44. This one slider drives both the
  // SFXVolumn and the BG parameter.
  page->envirVolumeSlider->SetValue(0.567f);
  EXPECT_EQ(page->envirVolumeValue->text, "57");
  EXPECT_NEAR(Param("SFXVolumn"), 10 * std::log10(0.57f), 1e-3);  // previewed before any save
  EXPECT_NEAR(Param("BG"), 10 * std::log10(0.57f), 1e-3);
  // The odd fractions test rounding in both directions: 0.204 is stored as 0.20 and the voice's
  // 0.339 as 0.34. The tip volume of 0 has to survive as a real zero and not fall back to a
  // default.
  page->volumeSlider->SetValue(0.204f);
  page->tipVolumeSlider->SetValue(0.0f);
  page->voiceSlider->SetValue(0.339f);
  page->videoVoiceSlider->SetValue(0.9f);
  // Each switch is a pair of toggles, so switching something off means turning its off toggle on,
  // as the road-feel and auto-play lines do.
  page->onToggle->SetIsOn(true);
  page->onDualPowerToggle->SetIsOn(true);
  page->offVornaToggle->SetIsOn(true);
  page->offVideoAutoPlayToggle->SetIsOn(true);
  EXPECT_TRUE(page->IsAnythingChanged());

  bool succeeded = false;
  page->SaveSettings([&] { succeeded = true; });
  // Two frames are enough because no trainer is connected: the save completes without waiting for
  // a confirmation, although the road feel was switched off.
  loop().RunFrames(2);
  ASSERT_TRUE(succeeded);
  EXPECT_EQ(Toast(), "保存成功");  // told in the language just chosen
  auto file = SystemSettingsInfo::ParseSystemInfo();
  ASSERT_TRUE(file.has_value());
  EXPECT_EQ(file->language, "zh-cn");
  EXPECT_EQ(file->graphQuality, 2);
  EXPECT_TRUE(file->powerShow);
  EXPECT_FLOAT_EQ(file->envirVolumeValue, 0.57f);
  EXPECT_FLOAT_EQ(file->bgVolumeValue, 0.2f);
  EXPECT_FLOAT_EQ(file->tipVolumeValue, 0.0f);
  EXPECT_FLOAT_EQ(file->voiceVolume, 0.34f);
  EXPECT_FLOAT_EQ(file->videoVoiceVolume, 0.9f);
  EXPECT_EQ(file->subModel, 1);
  EXPECT_TRUE(file->dualPowerOn);
  EXPECT_FALSE(file->roadTurnOn);
  EXPECT_FALSE(file->videoAutoPlayTurnOn);
  // The page has no control for this member, so a save has to write it without help from the page.
  EXPECT_EQ(file->screenSizeIdx, 0);
  // Compares the whole record, so the copy in memory and the one in the file cannot drift apart in
  // a member that is not checked above.
  EXPECT_EQ(*gc->settingsInfo, *file);
  // Applied to their owners.
  EXPECT_EQ(gc->gameQualitySetting->qualityIndex, 2);
  EXPECT_EQ(I18N::manager->currentLang, "zh-cn");
  // Each volume has its own owner: tips go to the common sound volume, music to the class music
  // player, and the coach voice becomes a level out of 100, so 0.34 gives 34.
  EXPECT_FLOAT_EQ(StaticSoundMan::instance->commonVolume, 0.0f);
  EXPECT_FLOAT_EQ(NativeAVPlayer::ClassMusic().currentVolume, 0.2f);
  EXPECT_EQ(VoiceManager::SpeakerLevel(), 34);
  EXPECT_FLOAT_EQ(ClassVideoVolume::Get(), 0.9f);
  EXPECT_EQ(changeMessages, 1);
  EXPECT_FALSE(page->IsAnythingChanged());
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].page, "SystemSettingsUI");
  EXPECT_EQ(events[0].event, "Info");
  // The event body is JSON whose "settingsInfo" member is itself a string of JSON, hence the two
  // parses. The inner one uses ordered_json because plain json sorts its keys, and the order is
  // checked below.
  auto record = nlohmann::ordered_json::parse(
      json::parse(events[0].body).at("settingsInfo").get<std::string>());
  std::vector<std::string> members;
  for (auto& [k, v] : record.items()) members.push_back(k);
  // Pins both the spelling and the order of the record's members. Some names differ from the C++
  // fields, such as "SizeIdx" for screenSizeIdx and "submodel" for subModel. The ERG and
  // power-chart choices are not part of this record.
  EXPECT_EQ(members,
            (std::vector<std::string>{"GraphQuality", "PowerShow", "SizeIdx", "volumeValue",
                                      "envirVolumeValue", "tipVolumeValue", "voiceVolume",
                                      "videoVoiceVolume", "language", "submodel", "roadIntension",
                                      "dualPowerOn", "roadTurnOn", "videoAutoPlay"}));
  EXPECT_EQ(record.at("language"), "zh-cn");
  // The handler holds a reference to the local counter, so it has to leave the hub before the
  // counter goes out of scope.
  gc->tinyMsgHub.Unsubscribe(token);
}

// A moved control counts as a change only where its setting matters. In scene 1 the music volume
// and the dual-power switch are ignored, while the environment volume counts; in scene 2 the
// controls listed for it count.
TEST_F(SettingsPageTest, ChangeTestFollowsTheSceneRules) {
  struct Case {
    int scene;
    const char* control;
    bool changed;
  };
  for (const Case& c :
       {Case{1, "music", false}, Case{1, "environment", true}, Case{1, "dualPower", false},
        Case{2, "music", true}, Case{2, "dualPower", true}, Case{2, "voice", true}}) {
    SCOPED_TRACE(std::string(c.control) + " in scene " + std::to_string(c.scene));
    Scene(c.scene);
    auto* page = Page();
    std::string control = c.control;
    if (control == "music") page->volumeSlider->SetValue(0.9f);
    if (control == "environment") page->envirVolumeSlider->SetValue(0.9f);
    if (control == "voice") page->voiceSlider->SetValue(0.9f);
    if (control == "dualPower") page->onDualPowerToggle->SetIsOn(true);
    EXPECT_EQ(page->IsAnythingChanged(), c.changed);
    // Called in the ignored cases too, since there the control has moved even though no change is
    // reported.
    page->RecoveryData();
    EXPECT_FALSE(page->IsAnythingChanged());
    // The stored environment volume is 0.5, which gives about -3.01. In the environment case the
    // preview had moved to 10 * log10(0.9), about -0.46, so this check shows that restoring a
    // slider also restores the sound.
    EXPECT_NEAR(Param("SFXVolumn"), 10 * std::log10(0.5f), 1e-3);  // the preview went back too
    engine::GameObject::Destroy(page->gameObject()->parent());
  }
}

TEST_F(SettingsPageTest, GraphicsLevelsTheDeviceRefusesShowTheirDialog) {
  Scene(2);
  gc->settingsInfo->graphQuality = 1;
  // Refuses index 2, HIGH. Starting from MIDDLE, the step right must leave the selector at 1 and
  // open the dialog, while the step left to LOW is accepted and counts as a change from the stored
  // 1.
  gc->Get<UserDeviceMan>()->disableIndex = {2};
  auto* page = Page();
  ASSERT_EQ(page->graphicsQualitySelect->Index(), 1);
  page->graphicsQualitySelect->MoveRight();
  EXPECT_EQ(page->graphicsQualitySelect->Index(), 1);
  ASSERT_TRUE(Dialog()->IsShown());
  EXPECT_EQ(Dialog()->contentText->text, "Not on this device");
  page->graphicsQualitySelect->MoveLeft();
  EXPECT_EQ(page->graphicsQualitySelect->Index(), 0);
  EXPECT_TRUE(page->IsAnythingChanged());
}

TEST_F(SettingsPageTest, WorkoutRowsAndFreeRowVolumes) {
  Scene(SceneFlow::kDownloadMapScene);
  gc->SetCurMatchTypeDirectly(MatchType::TeamWorkout);
  auto* page = Page();
  // Turning the page off and on sends it through OnDisable and OnEnable, so the rows are checked
  // as they stand when the page is shown again.
  page->gameObject()->SetActive(false);
  page->gameObject()->SetActive(true);
  // A team workout in this scene offers the ERG switch and the coach voice, but neither the power
  // chart nor the music volume.
  EXPECT_TRUE(page->ergSelectModeGo->activeSelf());
  EXPECT_FALSE(page->powerCurveGo->activeSelf());
  EXPECT_TRUE(page->coachVoiceGo->activeSelf());
  EXPECT_FALSE(page->bgVolumeGo->activeSelf());
  ASSERT_EQ(page->ergSelect->Index(), 0);
  // Moves from ON to OFF. The ERG choice takes part in the change test and in the restore, even
  // though the saved record has no member for it.
  page->ergSelect->MoveRight();
  EXPECT_TRUE(page->IsAnythingChanged());
  page->RecoveryData();
  EXPECT_EQ(page->ergSelect->Index(), 0);

  gc->SetCurMatchTypeDirectly(MatchType::FreeRow);
  // The ride mode changes while the page exists, so it is hidden and shown again to pick its rows
  // for the new mode. In a free row, the environment volume is the one volume row left.
  page->gameObject()->SetActive(false);
  page->gameObject()->SetActive(true);
  EXPECT_TRUE(page->envirVolumeGo->activeSelf());
  for (auto* row : {page->bgVolumeGo, page->tipVolumeGo, page->coachVoiceGo, page->videoVoiceGo})
    EXPECT_FALSE(row->activeSelf()) << row->name();
}

TEST_F(SettingsPageTest, RoadIntensityNeedsAPageProtocolTrainer) {
  Scene(2);
  gc->settingsInfo->roadIntension = 0.4f;
  auto* page = Page();
  // A real drag announces itself before its first value, and the test keeps that order.
  page->roadIntensionSlider->beiginDrag();
  page->roadIntensionSlider->SetValue(0.8f);
  EXPECT_EQ(Toast(), "请连接支持路感的哈维骑行台再操作");
  // Without a trainer the slider jumps back to the stored 0.4 and locks, so a drag that is still
  // going on cannot move it. The lock lifts by itself within 0.55 s.
  EXPECT_FLOAT_EQ(page->roadIntensionSlider->value(), 0.4f);
  EXPECT_FALSE(page->roadIntensionSlider->interactable());
  EXPECT_FALSE(page->IsAnythingChanged());
  loop().RunFor(0.55);
  EXPECT_TRUE(page->roadIntensionSlider->interactable());

  device = SettingsRoadDevice{"trainer-1", true, true};
  page->roadIntensionSlider->beiginDrag();
  // With a trainer the value is taken and rounded: 0.756 becomes 0.76 and the label shows "76".
  page->roadIntensionSlider->SetValue(0.756f);
  EXPECT_FLOAT_EQ(page->curRoadIntension, 0.76f);
  EXPECT_EQ(page->roadIntensionValue->text, "76");
  EXPECT_TRUE(page->IsAnythingChanged());
}

TEST_F(SettingsPageTest, RoadFeelSwitchIsSavedOnlyWhenTheTrainerConfirms) {
  Scene(SceneFlow::kMap9Scene);
  gc->SetCurMatchTypeDirectly(MatchType::FreeRide);
  device = SettingsRoadDevice{"trainer-1", true, true};
  auto* page = Page();
  // The refusal has to come first. It leaves the stored switch on, so the second pass still has
  // something to change; after a confirmed pass the switch would already be stored as off.
  for (bool confirmed : {false, true}) {
    SCOPED_TRACE(confirmed ? "confirmed" : "unconfirmed");
    roadTurns.clear();
    page->offVornaToggle->SetIsOn(true);
    int successes = 0;
    std::vector<std::string> failures;
    page->SaveSettingsThen([&] { ++successes; }, [&](const std::string& why) { failures.push_back(why); });
    // The wait is up as soon as the call returns, before any frame has run. The request itself
    // reaches the trainer some frames later.
    EXPECT_TRUE(gc->RoadWait());
    loop().RunFrames(5);
    // Stops the test here if nothing was sent, because the next lines read the first entry and
    // call the parked callback.
    ASSERT_EQ(roadTurns.size(), 1u);
    EXPECT_EQ(roadTurns[0], (std::pair<std::string, bool>{"trainer-1", false}));
    // A second save while the first waits for the trainer is ignored.
    page->SaveSettings([&] { ++successes; });
    loop().RunFrames(2);
    EXPECT_EQ(roadTurns.size(), 1u);
    // Gives the trainer's answer. Only now may the save finish: with true it writes the record and
    // reports success, with false it leaves the record and the file alone and puts the switch
    // back.
    pendingRoadTurn(confirmed);
    loop().RunFrames(2);
    EXPECT_EQ(successes, confirmed ? 1 : 0);
    // Unconfirmed, the save answers with its reason (and only once).
    EXPECT_EQ(failures, confirmed ? std::vector<std::string>{}
                                  : std::vector<std::string>{"the trainer did not confirm the road feel"});
    EXPECT_FALSE(page->Saving());
    EXPECT_EQ(gc->settingsInfo->roadTurnOn, !confirmed);
    EXPECT_EQ(SystemSettingsInfo::ParseSystemInfo()->roadTurnOn, !confirmed);
    EXPECT_EQ(page->onVornaToggle->isOn(), !confirmed);  // unconfirmed: the page is restored
    // The wait outlasts the save: Saving() is already false while RoadWait may still be up. It has
    // to run out before the next pass, whose first check expects the save to raise it.
    loop().RunFor(2.1);
    EXPECT_FALSE(gc->RoadWait());
  }
}

TEST_F(SettingsPageTest, SavingWithoutChangesStillWritesAndTellsTheRider) {
  Scene(2);
  auto* page = Page();
  // Removes the file that SetUp wrote, so finding one afterwards proves that this save wrote it.
  SystemSettingsInfo::DelFile();
  int changeMessages = 0;
  auto token = gc->tinyMsgHub.Subscribe<ChangeSettingsMsg>([&](const ChangeSettingsMsg&) { ++changeMessages; });
  // A null success callback is allowed; the save then just has nobody to call.
  page->SaveSettings(nullptr);
  loop().RunFrames(2);
  EXPECT_TRUE(SystemSettingsInfo::ParseSystemInfo().has_value());
  EXPECT_EQ(Toast(), "Saved");
  EXPECT_EQ(changeMessages, 1);
  gc->tinyMsgHub.Unsubscribe(token);
}

TEST_F(SettingsPageTest, WithoutALanguageListTheStoredLanguageIsKeptAndTheRestSaved) {
  Scene(2);
  // Page() expects the languages to arrive and would report a failure here, so this test builds
  // the page by hand.
  engine::Assets::Reset();  // the catalogue is gone: no locale index
  auto canvas = engine::GameObject::Create("PageCanvas");
  auto* page = SystemSettingsUI::Build(canvas.get());
  loop().RunFrames(10);
  ASSERT_FALSE(page->LanguagesReady());
  // The controls must work and be saved although the language list never arrives. With no list to
  // choose from, the record keeps its stored "en".
  page->envirVolumeSlider->SetValue(0.25f);
  bool ok = false;
  page->SaveSettings([&] { ok = true; });
  loop().RunFrames(2);
  EXPECT_TRUE(ok);
  auto file = SystemSettingsInfo::ParseSystemInfo();
  ASSERT_TRUE(file);
  EXPECT_EQ(file->language, "en");
  EXPECT_FLOAT_EQ(file->envirVolumeValue, 0.25f);
}

// --- the container and the panel ------------------------------------------------------------

class SettingsContainerTest : public SettingsPageTest {
 protected:
  // Opens the container the way the app does and waits for the first tab's languages. It returns
  // null when opening fails, so callers check the result before using it.
  SettingsUI* Open() {
    auto* ui = OpenSettings();
    EXPECT_NE(ui, nullptr);
    if (!ui) return nullptr;
    EXPECT_TRUE(loop().RunUntil([&] { return ui->SystemSettings()->LanguagesReady(); }, 10));
    loop().RunFrames(1);
    return ui;
  }
};

TEST_F(SettingsContainerTest, LeavingAChangedTabAsksFirstAndAFailedSaveKeepsTheTab) {
  std::vector<std::string> clicks;
  SettingsHooks::Get().clickReport = [&](const std::string& page, const std::string& button) {
    clicks.push_back(page + "/" + button);
  };
  Scene(2);
  auto* ui = Open();
  ASSERT_NE(ui, nullptr);
  auto* page = ui->SystemSettings();
  EXPECT_EQ(ui->versionText->text, "Quorin Version " + GameController::appVersion);
  EXPECT_EQ(ui->saveBtnText->text, "Apply");
  EXPECT_FALSE(ui->saveBtn->interactable());
  page->envirVolumeSlider->SetValue(0.8f);
  // The save button follows the page's change test from frame to frame, so a frame has to pass
  // between moving a control and looking at the button.
  loop().RunFrames(1);
  EXPECT_TRUE(ui->saveBtn->interactable());

  // Cancel: the page is restored, then the tab switches.
  ui->togglesList[1]->SetIsOn(true);
  // While the question is open nothing has switched yet: the tapped toggle does not stay lit, and
  // the first tab remains both lit and current.
  ASSERT_TRUE(Dialog()->IsShown());
  EXPECT_EQ(Dialog()->contentText->text, "Save the settings?");
  EXPECT_TRUE(ui->togglesList[0]->isOn());
  EXPECT_EQ(ui->pageType, 0);
  Dialog()->CancelButtonOnClick();
  EXPECT_EQ(ui->pageType, 1);
  EXPECT_TRUE(ui->togglesList[1]->isOn());
  EXPECT_FALSE(ui->pagesList[0]->activeSelf());
  // Back at the stored 0.5, so the 0.8 was dropped before the other tab appeared.
  EXPECT_FLOAT_EQ(page->envirVolumeSlider->value(), 0.5f);
  EXPECT_FALSE(ui->termServiceBtn->gameObject()->activeSelf());
  // The customer-service tab saves a picture: its button is always on.
  ui->togglesList[2]->SetIsOn(true);
  loop().RunFrames(1);
  EXPECT_EQ(ui->saveBtnText->text, "Save image");
  EXPECT_TRUE(ui->saveBtn->interactable());
  ui->togglesList[0]->SetIsOn(true);
  // One report for each switch, in the order 1, 2, 0. The first was held up by the dialog and is
  // still reported once.
  EXPECT_EQ(clicks,
            (std::vector<std::string>{"AccountTab/SettingsUI", "ContactCustomerUITab/SettingsUI",
                                      "SystemSettingsUITab/SettingsUI"}));
  // The account pages ask for a tab by index; one beyond the tabs is ignored.
  JumpToAccountSettingUI jump;
  // The tabs used here are 0 to 2, so 3 lies just past the end. It must be dropped before it is
  // used as an index into the lists.
  jump.index = 3;
  gc->tinyMsgHub.Publish(jump);
  EXPECT_EQ(ui->pageType, 0);
  jump.index = 1;
  gc->tinyMsgHub.Publish(jump);
  EXPECT_EQ(ui->pageType, 1);
  ui->togglesList[0]->SetIsOn(true);
  // Terms and privacy open in the browser from the first tab.
  std::vector<std::string> opened;
  SettingsHooks::Get().openUrl = [&](const std::string& url) { opened.push_back(url); };
  SettingsHooks::Get().termsUrl = [] { return std::string("https://example.test/terms"); };
  SettingsHooks::Get().privacyUrl = [] { return std::string("https://example.test/privacy"); };
  ui->termServiceBtn->onClick.Invoke();
  ui->privacyPolicyBtn->onClick.Invoke();
  EXPECT_EQ(opened, (std::vector<std::string>{"https://example.test/terms",
                                              "https://example.test/privacy"}));
  clicks.clear();

  // OK with a save the trainer does not confirm: no switch, the shown tab's toggle stays lit.
  Scene(SceneFlow::kMap9Scene);
  device = SettingsRoadDevice{"trainer-1", true, true};
  auto canvas = engine::GameObject::Create("Canvas");
  // This ride scene is registered with an empty builder, so the test supplies the canvas and the
  // UI manager that opening the settings relies on.
  canvas->AddComponent<UIManager>();
  ui = Open();
  ASSERT_NE(ui, nullptr);
  page = ui->SystemSettings();
  page->offVornaToggle->SetIsOn(true);
  ui->togglesList[1]->SetIsOn(true);
  // OK starts a save that runs across frames, and the tab can only switch once that save has
  // reported how it ended.
  Dialog()->ConfirmButtonOnClick();
  loop().RunFrames(5);
  // Calling an empty std::function throws, so the test stops here if the request never went out.
  ASSERT_TRUE(pendingRoadTurn);
  pendingRoadTurn(false);
  loop().RunFrames(2);
  EXPECT_EQ(ui->pageType, 0);
  EXPECT_TRUE(ui->togglesList[0]->isOn());
  EXPECT_FALSE(ui->togglesList[1]->isOn());
  EXPECT_TRUE(ui->pagesList[0]->activeSelf());
  // Confirmed: saved first, then switched.
  page->offVornaToggle->SetIsOn(true);
  // The refused save had put the road switch back on, so it was switched off again above. Without
  // that change this tap would switch tabs without asking.
  ui->togglesList[1]->SetIsOn(true);
  Dialog()->ConfirmButtonOnClick();
  loop().RunFrames(5);
  pendingRoadTurn(true);
  loop().RunFrames(2);
  EXPECT_EQ(ui->pageType, 1);
  EXPECT_FALSE(gc->settingsInfo->roadTurnOn);
}

TEST_F(SettingsContainerTest, BackRefreshesHomeAtOnceAndClosesAfterTheAnswer) {
  Scene(2);
  auto* ui = Open();
  ASSERT_NE(ui, nullptr);
  int home = 0, activity = 0, options = 0;
  // Three counters separate the two steps of leaving: the home page and the activities are
  // refreshed at the tap, while the options page is told only after the question has been answered
  // and the settings have closed.
  auto t1 = gc->tinyMsgHub.Subscribe<HomepageUIMessage>([&](const HomepageUIMessage&) { ++home; });
  auto t2 = gc->tinyMsgHub.Subscribe<RefreshActivity>([&](const RefreshActivity&) { ++activity; });
  auto t3 = gc->tinyMsgHub.Subscribe<OptionsUIMessage>([&](const OptionsUIMessage&) { ++options; });
  ui->SystemSettings()->onToggle->SetIsOn(true);
  ui->backOptionsBtn->onClick.Invoke();
  EXPECT_EQ(home, 1);
  EXPECT_EQ(activity, 1);
  EXPECT_EQ(options, 0);
  EXPECT_TRUE(UIManager::instance->IsPage(UIPageType::Settings));
  Dialog()->CancelButtonOnClick();
  EXPECT_EQ(options, 1);
  EXPECT_FALSE(UIManager::instance->IsPage(UIPageType::Settings));
  // Cancel restored the switch before closing, so the stored state 0 is back and the next opening
  // shows the off toggle lit.
  EXPECT_EQ(ui->SystemSettings()->curSubModelState, 0);
  // The next opening starts on the first tab with the stored values.
  ui = Open();
  EXPECT_EQ(ui->pageType, 0);
  EXPECT_TRUE(ui->SystemSettings()->offToggle->isOn());
  for (auto* t : {&t1, &t2, &t3}) gc->tinyMsgHub.Unsubscribe(*t);
}

TEST_F(SettingsContainerTest, OpensAndClosesWhenThePageTableLacksTheSettings) {
  // Replaces the page table before the scene is loaded with one that has no entry for the
  // settings. Opening must still work.
  Resources::SetText("Pages/url", R"({"HomePage":"HomePage"})");
  Scene(2);
  auto* ui = Open();
  ASSERT_NE(ui, nullptr);
  // A second opening returns the container already there instead of building another on top of it.
  EXPECT_EQ(OpenSettings(), ui);
  int options = 0;
  auto token = gc->tinyMsgHub.Subscribe<OptionsUIMessage>([&](const OptionsUIMessage&) { ++options; });
  ui->backOptionsBtn->onClick.Invoke();
  // Closing hides the container here and does not destroy it, so the pointer can still be read.
  EXPECT_FALSE(ui->gameObject()->activeSelf());
  EXPECT_EQ(options, 1);
  gc->tinyMsgHub.Unsubscribe(token);
}

TEST_F(SettingsContainerTest, LoginPanelClosesAtOnceWithoutChangesAndRestoresOnCancel) {
  int closed = 0;
  SettingsHooks::Get().closeLoginSettingPanel = [&] { ++closed; };
  Scene(1);
  auto panel = engine::GameObject::Create("settingsHelp");
  panel->AddComponent<engine::ui::Canvas>();
  auto* help = FillLoginSettingsPanel(panel.get(), nullptr);
  ASSERT_TRUE(loop().RunUntil([&] { return help->systemSettingsUI->LanguagesReady(); }, 10));
  loop().RunFrames(1);
  // Filling the same panel twice gives back the existing component, so the caller may repeat the
  // call without getting a second page.
  EXPECT_EQ(FillLoginSettingsPanel(panel.get(), nullptr), help);
  // Closed before its languages had loaded, the page still finishes starting.
  auto quick = engine::GameObject::Create("quickPanel");
  auto* brief = FillLoginSettingsPanel(quick.get(), nullptr);
  loop().RunFrames(1);
  // Hides the panel after a single frame, while the languages are still on their way. Loading must
  // carry on although the object is inactive.
  quick->SetActive(false);
  ASSERT_TRUE(loop().RunUntil([&] { return brief->systemSettingsUI->LanguagesReady(); }, 10));
  quick->SetActive(true);
  loop().RunFrames(1);
  brief->systemSettingsUI->envirVolumeSlider->SetValue(0.9f);
  // The label follows the slider, which shows that the controls were wired up in spite of the
  // early hiding.
  EXPECT_EQ(brief->systemSettingsUI->envirVolumeValue->text, "90");
  // The slider was moved on the other panel. Each page compares its own controls with the record,
  // so this one still has nothing to save.
  EXPECT_FALSE(help->saveBtn->interactable());
  // With nothing changed the panel closes at the tap and asks no question.
  help->backBtn->onClick.Invoke();
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(Dialog()->IsShown());

  help->systemSettingsUI->graphicsQualitySelect->MoveLeft();
  loop().RunFrames(1);
  EXPECT_TRUE(help->saveBtn->interactable());
  help->backBtn->onClick.Invoke();
  ASSERT_TRUE(Dialog()->IsShown());
  EXPECT_EQ(closed, 1);
  Dialog()->CancelButtonOnClick();
  EXPECT_EQ(closed, 2);
  // Cancel both restores the selector and closes the panel. The check compares with the stored
  // record, so it does not depend on which level is the default.
  EXPECT_EQ(help->systemSettingsUI->graphicsQualitySelect->Index(), gc->settingsInfo->graphQuality);
  // On the China region the panel has no power-display row; the language row stays (the language
  // follows the rider, not the region).
  EXPECT_TRUE(help->languageParent->activeSelf());
  // Set before the panel is filled, since the region decides which rows the new panel shows.
  gc->gameServerType = GameServerType::China;
  auto other = engine::GameObject::Create("settingsHelp2");
  auto* china = FillLoginSettingsPanel(other.get(), nullptr);
  loop().RunFrames(2);
  EXPECT_TRUE(china->languageParent->activeSelf());
  EXPECT_FALSE(china->powerModePatent->activeSelf());
  gc->gameServerType = GameServerType::Global;
  // Saving closes the panel once the record is written.
  help->systemSettingsUI->powerModeSelect->MoveLeft();
  help->saveBtn->onClick.Invoke();
  loop().RunFrames(2);
  EXPECT_EQ(closed, 3);
  EXPECT_TRUE(SystemSettingsInfo::ParseSystemInfo()->powerShow);
}

// --- the page's actions ---------------------------------------------------------------------

TEST_F(SettingsPageTest, ExportWaitResumesFromTheStoredTime) {
  Scene(2);
  // The rider's id is part of the storage key ("exportCountdown1001"), so riders sharing a device
  // each have their own wait.
  gc->userInfo.id = 1001;
  auto& store = engine::KeyValueStore::Get();
  struct Case {
    int64_t agoMs;
    bool busy;
    std::string shown;
  };
  // The wait is 300 s from the stored time. 120000 ms ago leaves 180 s; exactly 300000 ms ago is
  // over; 299999 ms ago leaves 1 ms, which is rounded up to "1s". A stored time 5 s in the future
  // counts as no wait, where plain subtraction would give 305 s.
  for (const Case& c : {Case{120'000, true, "180s"}, Case{300'000, false, ""},
                        Case{-5'000, false, ""}, Case{299'999, true, "1s"}}) {
    SCOPED_TRACE(c.agoMs);
    store.SetString("exportCountdown1001", std::to_string(nowMs - c.agoMs));
    auto* page = Page();
    EXPECT_EQ(page->isexportingInfo, c.busy);
    EXPECT_EQ(page->exportAccountBtn->interactable(), !c.busy);
    EXPECT_EQ(page->exportTimeText->text, c.shown);
    EXPECT_EQ(page->exportTitleText->color,
              Util::GetColorFromString(c.busy ? "#55616E" : "#C1C4C9"));
    if (c.agoMs == 120'000) {
      loop().RunFor(1.05);
      EXPECT_EQ(page->exportTimeText->text, "179s");
      // Together with the 1.05 s above this makes 180.55 s, just past the 180 s that were left.
      // nowMs has not moved, so the running countdown is driven by the loop and not by the wall
      // clock read at the start.
      loop().RunFor(179.5);
      EXPECT_FALSE(page->isexportingInfo);
      EXPECT_TRUE(page->exportAccountBtn->interactable());
    }
    // Removes the canvas with its page, so that no earlier page and its countdown is still running
    // when the next case builds its own.
    engine::GameObject::Destroy(page->gameObject()->parent());
    loop().RunFrames(1);
  }
}

TEST_F(SettingsPageTest, ExportRequestStartsTheWaitAndForgetsTheAddress) {
  Scene(2);
  gc->userInfo.id = 1001;
  std::vector<std::string> sentTo;
  // The request's two callbacks are kept here, so the test can look at the page while the request
  // is open and then choose how it ends. The hook receives the failure callback first and the
  // success callback second.
  std::function<void()> fail, succeed;
  SettingsHooks::Get().isEmailValid = [](const std::string& e) {
    return e.find('@') != std::string::npos;
  };
  SettingsHooks::Get().exportAccountInfo = [&](std::function<void()> f, std::function<void()> s) {
    // The address is not passed to the hook. The page has to put it into userInfo before the call,
    // and this records what is there at that moment.
    sentTo.push_back(gc->userInfo.emailAddr);
    fail = std::move(f);
    succeed = std::move(s);
  };
  auto* page = Page();
  // China without an address on record: the e-mail dialog comes first.
  gc->gameServerType = GameServerType::China;
  page->exportAccountBtn->onClick.Invoke();
  ASSERT_TRUE(Dialog()->IsShown());
  EXPECT_EQ(Dialog()->contentText->text, "Export?");
  gc->infoConfirmAlert->ConfirmButtonOnClick();
  ASSERT_TRUE(page->confirmEmail->gameObject()->activeSelf());
  // Confirming the export only leads on to the address dialog; nothing has been sent yet.
  EXPECT_TRUE(sentTo.empty());
  // The spaces around the address test that it is trimmed before it is sent.
  page->confirmEmail->emailInput->SetText("  ann@example.test ");
  page->confirmEmail->VerifyButtonOnClick();
  EXPECT_EQ(sentTo, (std::vector<std::string>{"ann@example.test"}));
  EXPECT_EQ(page->confirmEmail->emailInput->text(), "");
  // The button stays off while the request is open, so a second one cannot be started.
  EXPECT_FALSE(page->exportAccountBtn->interactable());
  fail();
  // A failed request leaves no trace: the typed address is cleared from userInfo, the button works
  // again and no time is stored, so no wait would resume later.
  EXPECT_EQ(gc->userInfo.emailAddr, "");
  EXPECT_TRUE(page->exportAccountBtn->interactable());
  EXPECT_FALSE(engine::KeyValueStore::Get().HasKey("exportCountdown1001"));

  // Global: sent at once; success starts the 300 s wait from now.
  gc->gameServerType = GameServerType::Global;
  page->exportAccountBtn->onClick.Invoke();
  gc->infoConfirmAlert->ConfirmButtonOnClick();
  // On the Global region the request goes out without asking for an address, even though the
  // failure above left none on record.
  ASSERT_EQ(sentTo.size(), 2u);
  succeed();
  EXPECT_EQ(page->exportTimeText->text, "300s");
  EXPECT_EQ(Toast(), "Sent");
  EXPECT_EQ(engine::KeyValueStore::Get().GetString("exportCountdown1001"), std::to_string(nowMs));
  // The request is over although the 300 s wait is running. duringExport covers the open request,
  // and the wait is tracked apart from it.
  EXPECT_FALSE(page->duringExport);

  // A network error during a request frees the button and forgets the address.
  loop().RunFor(301);
  // The 300 s wait has just run out, so the button can be tapped again. An address is put on
  // record to show below that it is removed.
  gc->userInfo.emailAddr = "bob@example.test";
  page->exportAccountBtn->onClick.Invoke();
  gc->infoConfirmAlert->ConfirmButtonOnClick();
  LoginEventMsg net;
  net.event = LoginViewEvent::NetError;
  // The error arrives through the message hub and neither callback of the open request is called,
  // so the page has to end the request from the event alone.
  gc->tinyMsgHub.Publish(net);
  EXPECT_FALSE(page->duringExport);
  EXPECT_EQ(gc->userInfo.emailAddr, "");
  EXPECT_TRUE(page->exportAccountBtn->interactable());
}

TEST_F(SettingsPageTest, ClearingMapsForgetsOnlyTheMapsThatWereCleared) {
  Scene(2);
  auto* am = AddressableManager::Instance();
  // Builds one complete map entry. The tests vary just the id, the label and the size; the other
  // members are filled with neutral values.
  auto map = [](int id, const std::string& label, int64_t size) {
    return json{{"map_id", id},
                {"map_name", label},
                {"label", label},
                {"map_size", size},
                {"isReverseX", false},
                {"isReverseZ", false},
                {"offsetX", ""},
                {"offsetZ", ""},
                {"scaleFactorX", ""},
                {"scaleFactorZ", ""},
                {"correspondingLongitude", ""},
                {"correspondingLatitude", ""}};
  };
  std::string error;
  ASSERT_TRUE(am->ParseMapInfo(
      json::array({map(600, "NKS", 0), map(601, "HY", 3145728), map(602, "GONE", 0)}), &error))
      << error;
  auto* page = Page();
  // Nothing downloaded: only the toast.
  page->deleteDownloadMapBtn->onClick.Invoke();
  EXPECT_EQ(Toast(), "No maps left");
  EXPECT_FALSE(Dialog()->IsShown());

  auto download = am->DownloadMapByLable("NKS");
  bool done = false;
  // The coroutine outlives this statement, but the lambda object does not. The lambda therefore
  // captures nothing and takes the task and the flag's address as parameters, which are copied
  // into the coroutine's frame. Captures would dangle after the first suspension.
  engine::StartDetached([](engine::Task<bool> t, bool* d) -> engine::Task<void> {
    co_await t;
    *d = true;
  }(std::move(download), &done));
  ASSERT_TRUE(loop().RunUntil([&] { return done; }, 20));
  ASSERT_EQ(AddressableManager::GetCachedMaps().front(), "NKS");
  page->deleteDownloadMapBtn->onClick.Invoke();
  ASSERT_TRUE(Dialog()->IsShown());
  EXPECT_EQ(Dialog()->contentText->text, "Free 1.00 MB?");
  // Cancelling must leave the map both on the device and in the list.
  Dialog()->CancelButtonOnClick();
  EXPECT_EQ(AddressableManager::GetCachedMaps().front(), "NKS");

  // The catalogue has no "GONE": its clearing fails and it stays listed; the others go.
  AddressableManager::AddCachedMap("HY");
  AddressableManager::AddCachedMap("GONE");
  page->deleteDownloadMapBtn->onClick.Invoke();
  // HY adds 3145728 / 1048576 = 3.00 MB to the 1.00 MB shown for NKS alone, and GONE with size 0
  // adds nothing.
  EXPECT_EQ(Dialog()->contentText->text, "Free 4.00 MB?");
  gc->fullScreenWarningAlert->Hide();
  Dialog()->ConfirmButtonOnClick();
  // The list carries an empty last entry beside the names, so a size of 2 means that one map,
  // GONE, is left.
  ASSERT_TRUE(loop().RunUntil([&] { return AddressableManager::GetCachedMaps().size() <= 2; }, 20));
  EXPECT_EQ(AddressableManager::GetCachedMaps(), (std::vector<std::string>{"GONE", ""}));
  EXPECT_NE(Toast(), "No maps left");
  auto need = am->IsNeedDownloadMap("NKS");
  bool needed = false;
  // The flag is still true from the download above. Without this reset the wait below would end at
  // once and needed would be read too early.
  done = false;
  engine::StartDetached([](engine::Task<bool> t, bool* n, bool* d) -> engine::Task<void> {
    *n = co_await t;
    *d = true;
  }(std::move(need), &needed, &done));
  ASSERT_TRUE(loop().RunUntil([&] { return done; }, 20));
  EXPECT_TRUE(needed);  // its files are gone

  // With every listed map cleared the list is empty and the toast says so.
  AddressableManager::RemoveCachedMaps();
  AddressableManager::AddCachedMap("HY");
  page->deleteDownloadMapBtn->onClick.Invoke();
  Dialog()->ConfirmButtonOnClick();
  // With no map left the list is entirely empty; the empty last entry seen above is gone as well.
  ASSERT_TRUE(loop().RunUntil([&] { return AddressableManager::GetCachedMaps().empty(); }, 20));
  EXPECT_EQ(Toast(), "No maps left");
}

}  // namespace
}  // namespace quorin
