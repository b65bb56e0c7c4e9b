// The settings page: language, graphics level, power display, the ERG and power-chart switches
// of workout rides, five volumes, road-feel intensity and four on/off switches, edited on the
// page and saved into the settings record ("settings.stf"); plus the buttons that act at once
// (quit, leave the ride, back to login, export and delete the account, outside platform, skin,
// clearing downloaded maps). Volumes preview live; everything else waits for the save.
//
//   auto* page = SystemSettingsUI::Build(parent);          // the page template
//   page->SaveSettings([] { Close(); });                   // runs across frames
//   if (page->IsAnythingChanged()) page->RecoveryData();
//
// Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Task.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "foundation/widgets/InputWidgets.h"
#include "shell/MessageHub.h"
#include "shell/SystemSettingsInfo.h"
#include "settings/SettingInterface.h"

namespace quorin {

class ConfirmEmail;
class CheckEmail;
enum class LoginViewEvent : int;

class SystemSettingsUI : public engine::Component, public SettingInterface {
 public:
  // Which optional rows and buttons a host's template carries.
  struct Layout {
    bool ergRow = true, chartRow = true;
    bool musicSlider = true, tipSlider = true, roadSlider = true, voiceSlider = true,
         videoSlider = true;
    bool toggles = true;
    bool accountButtons = true;  // quit, back to login, export, delete, outside platform, skin
    bool quitRiding = true, deleteMaps = true;
  };
  // Builds the page template under `parent` and returns its component.
  static SystemSettingsUI* Build(engine::GameObject* parent, const Layout& layout);
  static SystemSettingsUI* Build(engine::GameObject* parent) { return Build(parent, Layout{}); }

  engine::ui::Dropdown* languageDropdown = nullptr;
  engine::GameObject* graphicsQualityGo = nullptr;
  HorizontalSelect* graphicsQualitySelect = nullptr;
  HorizontalSelect* powerModeSelect = nullptr;
  engine::GameObject* ergSelectModeGo = nullptr;
  HorizontalSelect* ergSelect = nullptr;
  engine::GameObject* powerCurveGo = nullptr;
  HorizontalSelect* powerCurveSelect = nullptr;
  engine::ui::Slider* volumeSlider = nullptr;
  engine::ui::Text* volumeValue = nullptr;
  engine::ui::Slider* envirVolumeSlider = nullptr;
  engine::ui::Text* envirVolumeValue = nullptr;
  engine::ui::Slider* tipVolumeSlider = nullptr;
  engine::ui::Text* tipVolumeValue = nullptr;
  MySlider* roadIntensionSlider = nullptr;
  engine::ui::Text* roadIntensionValue = nullptr;
  float curRoadIntension = 0;
  engine::ui::Slider* voiceSlider = nullptr;
  engine::ui::Text* voiceValue = nullptr;
  engine::ui::Slider* videoVoiceSlider = nullptr;
  engine::ui::Text* videoVoiceValue = nullptr;
  engine::ui::Button *quitGameBtn = nullptr, *quitRidingBtn = nullptr, *backLoginBtn = nullptr,
                     *changeSkinBtn = nullptr, *connectStravaBtn = nullptr,
                     *deleteAccountBtn = nullptr, *exportAccountBtn = nullptr;
  engine::ui::Text* exportTitleText = nullptr;
  engine::ui::Text* exportTimeText = nullptr;
  ConfirmEmail* confirmEmail = nullptr;
  engine::ui::Toggle *onToggle = nullptr, *offToggle = nullptr;
  int32_t curSubModelState = 0;
  engine::ui::Button* whatBtn = nullptr;
  engine::GameObject* subModelTip = nullptr;
  engine::ui::Button* whatDualPowerBtn = nullptr;
  engine::GameObject* dualPowerTip = nullptr;
  bool curDualPowerOn = false;
  engine::ui::Toggle *onDualPowerToggle = nullptr, *offDualPowerToggle = nullptr;
  engine::ui::Button* whatRoadBtn = nullptr;
  engine::GameObject* roadTip = nullptr;
  bool curRoadTurnOn = true;
  engine::ui::Toggle *onVornaToggle = nullptr, *offVornaToggle = nullptr;
  engine::GameObject *roadIntensionGo = nullptr, *roadToggleGo = nullptr;
  engine::GameObject *tipVolumeGo = nullptr, *bgVolumeGo = nullptr, *envirVolumeGo = nullptr,
                     *coachVoiceGo = nullptr, *videoVoiceGo = nullptr;
  CheckEmail* checkEmail = nullptr;
  engine::GameObject* autoPlayVideoGo = nullptr;
  bool curVideoAutoPlayTurnOn = true;
  engine::ui::Toggle *onVideoAutoPlayToggle = nullptr, *offVideoAutoPlayToggle = nullptr;
  engine::ui::Button* deleteDownloadMapBtn = nullptr;
  bool isexportingInfo = false;
  int64_t timePassed = 0;
  bool duringExport = false;
  std::vector<std::string> languageOptionsList;
  std::vector<std::string> flagsUrlList;
  std::vector<engine::ui::OptionData> languageOptions;
  std::map<std::string, std::string> lanMap;
  std::vector<std::string> graphicsQualityOptionsList{"LOW", "MIDDLE", "HIGH"};
  std::vector<std::string> powerModeOptionsList{"INSTANT", "3S"};
  std::vector<std::string> ergOnOptionsList{"ON", "OFF"};
  std::vector<std::string> powerCurveOptionsList{"ON", "OFF"};
  engine::GameObject* languageParent = nullptr;
  std::vector<SubscriptionToken> tokens;

  // --- the settings-tab interface ---
  // Starts the save and returns at once; a save asked for while one runs is ignored.
  void SaveSettings(std::function<void()> success) override;
  void SaveSettingsThen(std::function<void()> success, std::function<void(const std::string& why)> failed) override;
  bool IsAnythingChanged() override;
  bool IsCorrectInput() override { return true; }
  void RecoveryData() override;

  // Which rows show in this scene and ride mode / the selectors' options / the controls from
  // the stored record.
  void InitVolume();
  void InitOption();
  void UpdataUI();
  // A new record from the controls.
  SystemSettingsInfo GetCurrentInfo() const;
  bool IsShowGraphicQuality() const;
  bool IsShowERG() const;
  bool IsShowPowerCurve() const;
  // True while a save runs.
  bool Saving() const { return saving_; }
  // True once the language list has been built.
  bool LanguagesReady() const { return languagesReady_; }

  // --- the page's actions ---
  void OnChangExportBtnStatus(bool busy);
  void CountdownNotFinish();
  void HandleEvent(LoginViewEvent e);
  void ExportAccountInfo();
  void DeleteAccount();
  void QuitGame();
  void QuitRiding();
  void BackLogin();
  void ChangeSkin();
  void DeleteDownloadMaps();
  // The key-value key of the last export's time.
  static std::string ExportCountdownKey();

  // A volume or the road intensity as stored: two decimals.
  static float Round2(float v);
  // The percent label of a (rounded) slider value.
  static std::string PercentText(float v);

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  engine::Task<void> StartRoutine(std::weak_ptr<engine::GameObject> self);
  engine::Task<void> SaveRoutine(std::weak_ptr<engine::GameObject> self,
                                 std::function<void()> success, std::function<void(const std::string&)> failed);
  engine::Task<void> ExportInfoCountDown(std::weak_ptr<engine::GameObject> self, bool isFirst,
                                         uint64_t generation);
  void StartCountDown(bool isFirst);
  void BindControls();
  void BindActions();
  void OnVisible();
  // The shown action buttons close up, four to a row, in their order.
  void FlowActions();
  void ToggleTip(engine::GameObject* tip);
  bool HasRoadDevice() const;
  void LockRoadSlider();
  int StoredLanguageIndex() const;
  void SetToggles(const SystemSettingsInfo& info);
  void ExportRequest();
  static const SystemSettingsInfo& Stored();
  bool saving_ = false;
  bool started_ = false;
  bool languagesReady_ = false;
  uint64_t countdownGeneration_ = 0;
};

}  // namespace quorin
