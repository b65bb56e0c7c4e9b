/*
 * Runs the settings page: it shows the stored settings, lets the rider try changes, and then
 * either saves them or puts the old ones back. Start loads the languages and binds the controls
 * once, while each showing refreshes the rows and values from the controller's settingsInfo, read
 * through Stored(). Volume sliders are heard at once, whereas toggles and road feel wait in the
 * cur... members until a save. SaveRoutine collects a record, asks the trainer if the road switch
 * changed, writes the file, and only then applies the values and replaces settingsInfo. Coroutines
 * and delayed callbacks hold weak handles, because the page can be destroyed while they wait.
 */
#include "settings/SystemSettingsUI.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/assets/Assets.h"
#include "engine/image/Texture2D.h"
#include "engine/render/Renderer.h"
#include "engine/text/Texts.h"
#include "foundation/InfoConfirmAlert.h"
#include "foundation/UtilDelay.h"
#include "foundation/WarningAlert.h"
#include "net/session/SessionRide.h"
#include "shell/GameController.h"
#include "shell/I18N.h"
#include "shell/RideModeUtil.h"
#include "shell/SceneFlow.h"
#include "shell/UserDeviceMan.h"
#include "shell/assets/AddressableManager.h"
#include "settings/MediaVolumes.h"
#include "settings/SettingsHooks.h"
#include "settings/SettingsMessages.h"

namespace quorin {
namespace {

// Null when no controller exists, so the callers test the result.
GameController* Root() { return GameController::manager; }

// Without a controller or its alert the text is dropped silently.
void Toast(const std::string& text) {
  if (auto* gc = Root(); gc && gc->fullScreenWarningAlert) gc->fullScreenWarningAlert->Show(text);
}

int SceneIndex() { return engine::SceneManager::ActiveScene().buildIndex(); }

// MatchType::None stands in when there is no controller, so the mode checks need no null test.
MatchType Mode() { return Root() ? Root()->CurMatchType() : MatchType::None; }

// Accepts null, since the layout may have left a row out, and skips the call when the object is
// already in the wanted state.
void SetActive(engine::GameObject* go, bool on) {
  if (go && go->activeSelf() != on) go->SetActive(on);
}

// Moves the slider with notification, so a bound listener also applies the volume. The label is
// written here as well, because the listeners are not bound until the languages have loaded. It
// shows the value the slider really took, not the one asked for.
void SetSlider(engine::ui::Slider* s, engine::ui::Text* label, float stored) {
  if (!s) return;
  s->SetValue(SystemSettingsUI::Round2(stored));
  if (label) label->SetText(SystemSettingsUI::PercentText(s->value()));
}

// The wanted toggle goes on first and the other is switched off only if it is still on, so the
// pair does not pass through a state with both off. With either toggle missing nothing happens.
void SetPair(engine::ui::Toggle* on, engine::ui::Toggle* off, bool value) {
  if (!on || !off) return;
  (value ? on : off)->SetIsOn(true);
  if ((value ? off : on)->isOn()) (value ? off : on)->SetIsOn(false);
}

// The 14 file members of a record, in the file's order.
nlohmann::ordered_json RecordJson(const SystemSettingsInfo& s) {
  // ordered_json keeps the keys in insertion order, where plain json would sort them. Some keys
  // differ from their members, such as volumeValue for bgVolumeValue, so renaming a member must
  // leave its key alone.
  nlohmann::ordered_json j;
  j["GraphQuality"] = s.graphQuality;
  j["PowerShow"] = s.powerShow;
  j["SizeIdx"] = s.screenSizeIdx;
  j["volumeValue"] = s.bgVolumeValue;
  j["envirVolumeValue"] = s.envirVolumeValue;
  j["tipVolumeValue"] = s.tipVolumeValue;
  j["voiceVolume"] = s.voiceVolume;
  j["videoVoiceVolume"] = s.videoVoiceVolume;
  j["language"] = s.language;
  j["submodel"] = s.subModel;
  j["roadIntension"] = s.roadIntension;
  j["dualPowerOn"] = s.dualPowerOn;
  j["roadTurnOn"] = s.roadTurnOn;
  j["videoAutoPlay"] = s.videoAutoPlayTurnOn;
  return j;
}

}  // namespace

// Rounds by printing two decimals and reading them back: 0.347 becomes "0.35" and then the float
// nearest 0.35. Values that print alike thus become the same float, which is what lets the change
// test compare them with !=.
float SystemSettingsUI::Round2(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(v));
  return std::strtof(buf, nullptr);
}

// Gives the percentage without a sign. Six significant digits hide float noise, so 0.29 reads "29"
// and not "28.999999". Fractions survive, 0.347 giving "34.7", which is why callers round with
// Round2 first.
std::string SystemSettingsUI::PercentText(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6g", static_cast<double>(v * 100.0f));
  return buf;
}

// Falls back to a fresh record when there is no controller or no loaded settings, so callers need
// no null check. The reference points into the controller's current record, which a save replaces,
// so it must not be kept across one.
const SystemSettingsInfo& SystemSettingsUI::Stored() {
  static const SystemSettingsInfo none = SystemSettingsInfo::Fresh(0);
  auto* gc = Root();
  return gc && gc->settingsInfo ? *gc->settingsInfo : none;
}

// --- lifecycle ------------------------------------------------------------------------------

void SystemSettingsUI::Start() {
  // A second run would add every listener again and each press or change would be handled twice.
  if (started_) return;
  started_ = true;
  // Not tied to the page's visibility: a page hidden while its languages load still finishes.
  engine::StartDetached(StartRoutine(gameObject()->Handle()));
}

// Loads the languages, then binds the controls and shows the values. The page may be destroyed
// during any co_await, so alive() is checked after each one before a member is touched.
engine::Task<void> SystemSettingsUI::StartRoutine(std::weak_ptr<engine::GameObject> self) {
  auto alive = [&self] {
    auto s = self.lock();
    return s && !s->destroyed();
  };
  auto tip = [this](engine::ui::Button* btn, engine::GameObject* t) {
    if (btn && t) btn->onClick.AddListener([this, t] { ToggleTip(t); });
  };
  // The tips are bound before the first wait, so the "?" buttons work while the languages are
  // still loading.
  tip(whatBtn, subModelTip);
  tip(whatDualPowerBtn, dualPowerTip);
  tip(whatRoadBtn, roadTip);
  auto* gc = Root();
  // The language row shows on every server: the language follows the rider's desktop at a first
  // start and the rider's choice after it, not the server's region.
  if (gc && gc->gameServerType == GameServerType::China && gc->logined && SettingsHooks::Get().checkAccountHaveEmail)
    SettingsHooks::Get().checkAccountHaveEmail(nullptr);
  // The language list, one locale file after the other.
  languageOptionsList.clear();
  // lanMap leads from the shown language name to its id. The page needs both directions:
  // StoredLanguageIndex goes from the stored id to a list position, and GetCurrentInfo from the
  // shown name to the id.
  flagsUrlList.clear();
  lanMap.clear();
  std::vector<std::string> names;
  // Without an AddressableManager the list stays empty, no option is offered, and languagesReady_
  // stays false.
  if (auto* am = AddressableManager::Instance()) names = co_await am->GetLanguageList();
  if (!alive()) co_return;
  for (const auto& name : names) {
    auto op = engine::Assets::LoadAssetAsync(I18N::kLocaleFolder + name);
    co_await op;
    if (!alive()) co_return;
    if (op.Succeeded() && op.Result()) {
      try {
        auto j = nlohmann::json::parse(op.Result()->Text());
        std::string languageName = j.at("languageName").get<std::string>();
        languageOptionsList.push_back(languageName);
        lanMap[languageName] = j.at("id").get<std::string>();
        flagsUrlList.push_back("Assets/_AB/Flag/" + j.value("flagName", std::string()) + ".png");
      } catch (const std::exception& e) {
        // Text that is not valid JSON throws before anything is added; the error is logged and the
        // loop goes on with the next file.
        engine::Log::Error("[Settings] locale file ", name, " unreadable: ", e.what());
      }
    } else {
      engine::Log::Warning("[Settings] locale file ", name, " not loaded");
    }
    // Failed loads are released too. The strings needed later have been copied out of the asset by
    // now.
    engine::Assets::Release(op);
  }
  languageOptions.clear();
  for (size_t i = 0; i < languageOptionsList.size(); ++i) {
    // The image name starts empty and is filled only once the flag has loaded, so a language whose
    // flag fails is still offered, without a picture.
    engine::ui::OptionData option{languageOptionsList[i], ""};
    auto flag = engine::Assets::LoadAssetAsync(flagsUrlList[i]);
    co_await flag;
    if (!alive()) co_return;
    // The flag is shown under its address: its picture is registered by that name.
    if (flag.Succeeded() && flag.Result())
      if (std::shared_ptr<engine::Texture2D> picture = flag.Result()->Texture()) {
        engine::render::Renderer::RegisterSprite(flagsUrlList[i], engine::Sprite::Create(picture, flagsUrlList[i]));
        option.image = flagsUrlList[i];
      }
    engine::Assets::Release(flag);
    languageOptions.push_back(option);
  }
  if (languageDropdown) {
    // The old options go first, so the dropdown holds just the list built here.
    languageDropdown->ClearOptions();
    languageDropdown->AddOptions(languageOptions);
  }
  // Until this is true the dropdown's value is no real choice, so IsAnythingChanged and
  // RecoveryData leave it alone.
  languagesReady_ = !languageOptionsList.empty();
  if (gc)
    tokens.push_back(gc->tinyMsgHub.Subscribe<LoginEventMsg>(
        [this](const LoginEventMsg& m) { HandleEvent(m.event); }));
  // Binding happens once, after the language list is in the dropdown. Changes made to the controls
  // before this point reach no listener.
  BindControls();
  BindActions();
  // Needed even if OnVisible has already filled the page: the dropdown may have had no options
  // then, so the stored language could not be selected.
  UpdataUI();
}

void SystemSettingsUI::OnEnable() {
  if (Root()) OnVisible();
}

// The order matters: InitOption gives the selectors their options before UpdataUI picks an index
// in them, and FlowActions comes after the buttons' visibility is decided.
void SystemSettingsUI::OnVisible() {
  InitVolume();
  InitOption();
  UpdataUI();
  OnChangExportBtnStatus(false);
  CountdownNotFinish();
  auto* gc = Root();
  if (connectStravaBtn && gc && gc->logined && SettingsHooks::Get().getUserProfile) {
    // The Strava button stays hidden until the profile request answers, and the callback then
    // shows it and lays the buttons out again. The callback may arrive after the page is gone,
    // hence the weak handle.
    SetActive(connectStravaBtn->gameObject(), false);
    std::weak_ptr<engine::GameObject> self = gameObject()->Handle();
    auto* btn = connectStravaBtn;
    SettingsHooks::Get().getUserProfile([this, self, btn] {
      if (auto s = self.lock(); s && !s->destroyed()) {
        SetActive(btn->gameObject(), true);
        FlowActions();
      }
    });
  }
  // The skin button shows only when the rowing hook exists and says yes.
  if (changeSkinBtn)
    SetActive(changeSkinBtn->gameObject(),
              SettingsHooks::Get().isRowing && SettingsHooks::Get().isRowing());
  FlowActions();
  // The road switch is queried at each showing, and only for a device that is connected.
  if (SettingsHooks::Get().roadDevice) {
    auto device = SettingsHooks::Get().roadDevice();
    if (device && device->connected && SettingsHooks::Get().queryRoadTurn)
      SettingsHooks::Get().queryRoadTurn(device->uuid);
  }
}

void SystemSettingsUI::FlowActions() {
  int shown = 0;
  for (engine::ui::Button* b : {quitGameBtn, backLoginBtn, exportAccountBtn, deleteAccountBtn, connectStravaBtn,
                                changeSkinBtn, quitRidingBtn, deleteDownloadMapBtn}) {
    // activeSelf looks at the button's own switch, so the layout comes out right even while a
    // parent is inactive.
    if (!b || !b->gameObject()->activeSelf()) continue;
    engine::ui::RectTransform::Of(b->gameObject())
        ->SetAnchoredPosition({-330.f + 220.f * static_cast<float>(shown % 4), 30.f - 60.f * static_cast<float>(shown / 4)});
    ++shown;
  }
}

void SystemSettingsUI::OnDisable() {
  // The countdown belongs to the visible page; the stored time lets the next opening resume it.
  ++countdownGeneration_;
}

void SystemSettingsUI::OnDestroy() {
  // The login listener captures this, so it must be withdrawn before the page goes. If the
  // controller has gone already, only the tokens are cleared.
  if (auto* gc = Root())
    for (auto& t : tokens) gc->tinyMsgHub.Unsubscribe(t);
  tokens.clear();
}

// A press on "?" shows the tip or hides it again, and a shown tip also closes by itself after the
// delay. The timer holds the tip weakly and does nothing if the tip was destroyed meanwhile.
void SystemSettingsUI::ToggleTip(engine::GameObject* tip) {
  bool show = !tip->activeSelf();
  tip->SetActive(show);
  if (!show) return;
  std::weak_ptr<engine::GameObject> handle = tip->Handle();
  Util::DelayExecuteWithSecond(3.0f, [handle] {
    if (auto t = handle.lock(); t && !t->destroyed()) t->SetActive(false);
  });
}

// --- controls -------------------------------------------------------------------------------

bool SystemSettingsUI::HasRoadDevice() const {
  if (!SettingsHooks::Get().roadDevice) return false;
  auto device = SettingsHooks::Get().roadDevice();
  // Judged by vrel alone; being connected is a separate condition that SaveRoutine adds before it
  // sends anything.
  return device && device->vrel;
}

// Puts the slider back to the stored value and blocks it for a short while. It does not check
// roadIntensionSlider for null, as it is called only from that slider's own callbacks.
void SystemSettingsUI::LockRoadSlider() {
  // Set without notifying, because the slider's listener calls this method and would otherwise be
  // entered again.
  roadIntensionSlider->SetValueWithoutNotify(Round2(Stored().roadIntension));
  if (roadIntensionValue) roadIntensionValue->SetText(PercentText(roadIntensionSlider->value()));
  roadIntensionSlider->SetInteractable(false);
  std::weak_ptr<engine::GameObject> self = gameObject()->Handle();
  auto* slider = roadIntensionSlider;
  Util::DelaySecondForTask(500, [self, slider] {
    if (auto s = self.lock(); s && !s->destroyed()) slider->SetInteractable(true);
  });
}

// Listeners are added, not replaced, so this may run only once per page. The volume listeners
// change the running sound immediately as a preview, and nothing is stored until a save.
void SystemSettingsUI::BindControls() {
  if (envirVolumeSlider)
    envirVolumeSlider->onValueChanged.AddListener([this](float v) {
      float r = Round2(v);
      if (StaticSoundMan::instance) StaticSoundMan::instance->SetGameSound(r);
      if (envirVolumeValue) envirVolumeValue->SetText(PercentText(r));
    });
  if (tipVolumeSlider)
    tipVolumeSlider->onValueChanged.AddListener([this](float v) {
      float r = Round2(v);
      if (StaticSoundMan::instance) StaticSoundMan::instance->SetCommonSound(r);
      if (tipVolumeValue) tipVolumeValue->SetText(PercentText(r));
    });
  if (volumeSlider)
    volumeSlider->onValueChanged.AddListener([this](float v) {
      float r = Round2(v);
      NativeAVPlayer::ClassMusic().SetVolume(r);
      if (volumeValue) volumeValue->SetText(PercentText(r));
    });
  if (roadIntensionSlider) {
    // The message belongs to the start of the drag, so it comes once per drag and not with every
    // step of the movement.
    roadIntensionSlider->beiginDrag = [this] {
      if (HasRoadDevice()) return;
      Toast(Tr("请连接支持路感的哈维骑行台再操作"));
      LockRoadSlider();
    };
    roadIntensionSlider->onValueChanged.AddListener([this](float v) {
      if (!HasRoadDevice()) {
        // Without a suitable device a move to another value is undone, while one that lands on the
        // stored value is let through. With 0.5 stored, a drag to 0.62 locks the slider.
        if (Round2(v) != Round2(Stored().roadIntension)) LockRoadSlider();
        return;
      }
      // Reached only with a suitable device. Otherwise curRoadIntension keeps the stored value,
      // and the change test sees no edit.
      curRoadIntension = Round2(v);
      if (roadIntensionValue) roadIntensionValue->SetText(PercentText(curRoadIntension));
    });
  }
  if (voiceSlider)
    voiceSlider->onValueChanged.AddListener([this](float v) {
      // The voice level is a whole number, so the slider's 0 to 1 becomes 0 to 100.
      VoiceManager::SetSpeakerLevel(static_cast<int>(v * 100));
      if (voiceValue) voiceValue->SetText(PercentText(Round2(v)));
    });
  if (videoVoiceSlider)
    videoVoiceSlider->onValueChanged.AddListener([this](float v) {
      ClassVideoVolume::Set(v);
      if (videoVoiceValue) videoVoiceValue->SetText(PercentText(Round2(v)));
    });
  // Only the toggle that goes on reports. A switch from ON to OFF raises two events but calls
  // set(false) once, whichever event comes first.
  auto pair = [](engine::ui::Toggle* on, engine::ui::Toggle* off, std::function<void(bool)> set) {
    if (on)
      on->onValueChanged.AddListener([set](bool v) {
        if (v) set(true);
      });
    if (off)
      off->onValueChanged.AddListener([set](bool v) {
        if (v) set(false);
      });
  };
  pair(onToggle, offToggle, [this](bool v) { curSubModelState = v ? 1 : 0; });
  pair(onDualPowerToggle, offDualPowerToggle, [this](bool v) { curDualPowerOn = v; });
  pair(onVornaToggle, offVornaToggle, [this](bool v) { curRoadTurnOn = v; });
  pair(onVideoAutoPlayToggle, offVideoAutoPlayToggle,
       [this](bool v) { curVideoAutoPlayTurnOn = v; });
}

bool SystemSettingsUI::IsShowGraphicQuality() const {
  // The quality row is hidden in one case only: a competition for which GetCompetionFit is true.
  return !(Mode() == MatchType::Competition && SceneFlow::GetCompetionFit());
}

bool SystemSettingsUI::IsShowERG() const {
  MatchType m = Mode();
  return m == MatchType::Workout || m == MatchType::TeamWorkout ||
         m == MatchType::DateRidingWorkout;
}

bool SystemSettingsUI::IsShowPowerCurve() const { return Mode() == MatchType::Workout; }

void SystemSettingsUI::InitVolume() {
  // In the login and home scenes the four volume rows stay as they are; only in other scenes does
  // the ride's mode choose among them.
  int scene = SceneIndex();
  if (scene != SceneFlow::kLoginScene && scene != SceneFlow::kHomeScene) {
    // The starting values show the game sound alone, which is what the modes with a bare break
    // below keep.
    bool env = true, music = false, tip = false, coach = false;
    switch (Mode()) {
      case MatchType::Competition:
        env = !SceneFlow::GetCompetionFit();
        break;
      case MatchType::FreeRide:
      case MatchType::Match:
      case MatchType::Workout:
      case MatchType::DateRidingMatch:
      case MatchType::ExploreFreeRide:
      case MatchType::RowerRoomMatch:
      case MatchType::FitRoute:
      case MatchType::FreeRow:
        break;
      case MatchType::TeamWorkout:
      case MatchType::DateRidingWorkout:
        coach = true;
        break;
      case MatchType::MusicWorkout:
      case MatchType::MusicMatch:
      case MatchType::RowMusicWorkout:
        music = tip = true;
        break;
      // A mode not listed above, MatchType::None included, gets all four rows.
      default:
        music = tip = coach = true;
        break;
    }
    SetActive(envirVolumeGo, env);
    SetActive(bgVolumeGo, music);
    SetActive(tipVolumeGo, tip);
    SetActive(coachVoiceGo, coach);
  }
  // From here on the rows are set in every scene, login and home included.
  SetActive(videoVoiceGo, Mode() == MatchType::Workout || Mode() == MatchType::MusicWorkout);
  SetActive(autoPlayVideoGo, false);
  // The road feel slider and the road switch depend on the same test, so they appear and vanish
  // together.
  bool feel = Root() && Util::GetIsSteeringFeelByMatchType(Mode(), Root()->rideSelections);
  SetActive(roadIntensionGo, feel);
  SetActive(roadToggleGo, feel);
}

void SystemSettingsUI::InitOption() {
  // The selectors show their options in the chosen language; the page reads them by index.
  auto shown = [](const std::vector<std::string>& keys) {
    // Translates into a new list and leaves the keys untouched. InitOption runs at each showing
    // and after a save, so the texts can follow a changed language.
    std::vector<std::string> texts;
    for (const auto& k : keys) texts.push_back(Tr(k));
    return texts;
  };
  if (graphicsQualitySelect) {
    graphicsQualitySelect->AddOptions(shown(graphicsQualityOptionsList));
    auto* devices = Root() ? Root()->Get<UserDeviceMan>() : nullptr;
    // Without a device manager no quality level is disabled. The callback looks the controller up
    // again when it runs and does not keep a pointer from now.
    graphicsQualitySelect->DisableIndex(
        devices ? devices->disableIndex : std::vector<int32_t>{}, [] {
          if (auto* gc = Root(); gc && gc->infoConfirmAlert)
            gc->infoConfirmAlert->ShowWithText(
                "Tips", Tr("Sorry,Your device cannot improve the graphics quality."), {},
                {}, Tr("CONFIRM"), "NO");
        });
  }
  SetActive(graphicsQualityGo, IsShowGraphicQuality());
  if (powerModeSelect) powerModeSelect->AddOptions(shown(powerModeOptionsList));
  if (ergSelectModeGo) {
    SetActive(ergSelectModeGo, IsShowERG());
    if (ergSelect) ergSelect->AddOptions(shown(ergOnOptionsList));
  }
  if (powerCurveGo) {
    SetActive(powerCurveGo, IsShowPowerCurve());
    if (powerCurveSelect) powerCurveSelect->AddOptions(shown(powerCurveOptionsList));
  }
}

// Finds the dropdown position of the stored language id. It gives -1 while the list is empty or
// when the id is not in it: UpdataUI then leaves the dropdown as it is, and the change test and
// RecoveryData use 0.
int SystemSettingsUI::StoredLanguageIndex() const {
  for (size_t i = 0; i < languageOptionsList.size(); ++i) {
    auto it = lanMap.find(languageOptionsList[i]);
    if (it != lanMap.end() && it->second == Stored().language) return static_cast<int>(i);
  }
  return -1;
}

// The cur... members are set directly, not left to the listeners, which may not be bound yet and
// act only on a toggle going on.
void SystemSettingsUI::SetToggles(const SystemSettingsInfo& s) {
  curSubModelState = s.subModel;
  SetPair(onToggle, offToggle, s.subModel != 0);
  curDualPowerOn = s.dualPowerOn;
  SetPair(onDualPowerToggle, offDualPowerToggle, s.dualPowerOn);
  curRoadTurnOn = s.roadTurnOn;
  SetPair(onVornaToggle, offVornaToggle, s.roadTurnOn);
  curVideoAutoPlayTurnOn = s.videoAutoPlayTurnOn;
  SetPair(onVideoAutoPlayToggle, offVideoAutoPlayToggle, s.videoAutoPlayTurnOn);
}

// Puts the stored values into the controls, so any edit not yet saved is lost. It runs at each
// showing, after loading and after a save.
void SystemSettingsUI::UpdataUI() {
  const auto& s = Stored();
  SetActive(subModelTip, false);
  if (int idx = StoredLanguageIndex(); idx >= 0 && languageDropdown)
    languageDropdown->SetValue(idx);
  SetToggles(s);
  if (graphicsQualitySelect) graphicsQualitySelect->SetIndex(s.graphQuality);
  // Index 0 means shown and 1 hidden. The ERG and chart selectors below likewise use 0 for on.
  if (powerModeSelect) powerModeSelect->SetIndex(s.powerShow ? 0 : 1);
  SetSlider(envirVolumeSlider, envirVolumeValue, s.envirVolumeValue);
  SetSlider(volumeSlider, volumeValue, s.bgVolumeValue);
  if (tipVolumeGo) SetSlider(tipVolumeSlider, tipVolumeValue, s.tipVolumeValue);
  if (roadIntensionGo && roadIntensionSlider) {
    // Set without notifying, since the listener would treat this as the rider's move; the label
    // and curRoadIntension are therefore updated by hand.
    roadIntensionSlider->SetValueWithoutNotify(Round2(s.roadIntension));
    if (roadIntensionValue) roadIntensionValue->SetText(PercentText(roadIntensionSlider->value()));
  }
  curRoadIntension = s.roadIntension;
  SetSlider(voiceSlider, voiceValue, s.voiceVolume);
  SetSlider(videoVoiceSlider, videoVoiceValue, s.videoVoiceVolume);
  auto* gc = Root();
  if (ergSelectModeGo && ergSelect && gc) ergSelect->SetIndex(gc->ErgOn() ? 0 : 1);
  if (powerCurveGo && powerCurveSelect) {
    // The chart setting lives behind a hook, not in the record. A missing hook or an empty answer
    // counts as shown.
    auto chart =
        SettingsHooks::Get().getShowChart ? SettingsHooks::Get().getShowChart() : std::nullopt;
    powerCurveSelect->SetIndex(chart.value_or(true) ? 0 : 1);
  }
}

// --- change test, record, restore -----------------------------------------------------------

bool SystemSettingsUI::IsAnythingChanged() {
  const auto& s = Stored();
  // A stored language that is not in the list counts as option 0, so a dropdown resting on its
  // first entry is not taken for an edit.
  int storedLang = std::max(0, StoredLanguageIndex());
  bool lang = languageDropdown && languagesReady_ && storedLang != languageDropdown->value();
  // A control the layout left out gives the stored value here and so can never count as changed.
  int graphics = graphicsQualitySelect ? graphicsQualitySelect->Index() : s.graphQuality;
  int power = powerModeSelect ? powerModeSelect->Index() : (s.powerShow ? 0 : 1);
  // Both sides are rounded, so a stored 0.3512 and a slider at 0.35 count as equal.
  auto differs = [](engine::ui::Slider* sl, float stored) {
    return sl && Round2(sl->value()) != Round2(stored);
  };
  bool changed;
  // The login scene compares fewer settings: road feel, dual power, autoplay and the other volumes
  // are left out.
  if (SceneIndex() == SceneFlow::kLoginScene) {
    changed = lang || curSubModelState != s.subModel || graphics != s.graphQuality ||
              power != (s.powerShow ? 0 : 1) || differs(envirVolumeSlider, s.envirVolumeValue);
  } else {
    changed = lang || curSubModelState != s.subModel || curRoadIntension != s.roadIntension ||
              curDualPowerOn != s.dualPowerOn || curRoadTurnOn != s.roadTurnOn ||
              curVideoAutoPlayTurnOn != s.videoAutoPlayTurnOn || graphics != s.graphQuality ||
              power != (s.powerShow ? 0 : 1) || differs(volumeSlider, s.bgVolumeValue) ||
              differs(envirVolumeSlider, s.envirVolumeValue) ||
              differs(tipVolumeSlider, s.tipVolumeValue) || differs(voiceSlider, s.voiceVolume) ||
              differs(videoVoiceSlider, s.videoVoiceVolume);
  }
  auto* gc = Root();
  // ERG mode and the chart are not part of the record, so they are compared with their own
  // sources, and only in the modes that offer them.
  if (IsShowERG() && ergSelectModeGo && ergSelect && gc &&
      ergSelect->Index() != (gc->ErgOn() ? 0 : 1))
    changed = true;
  if (IsShowPowerCurve() && powerCurveGo && powerCurveSelect) {
    auto chart =
        SettingsHooks::Get().getShowChart ? SettingsHooks::Get().getShowChart() : std::nullopt;
    if (powerCurveSelect->Index() != (chart.value_or(true) ? 0 : 1)) changed = true;
  }
  return changed;
}

// Builds a record from what the page shows now, without changing anything. Where a control is
// missing the stored value is carried over, so saving from a page with fewer rows does not reset
// the rest.
SystemSettingsInfo SystemSettingsUI::GetCurrentInfo() const {
  const auto& s = Stored();
  SystemSettingsInfo info;
  // Without a language list the caption names no language: the stored one is kept.
  info.language = s.language;
  if (languageDropdown && languageDropdown->captionText) {
    // The language is looked up by the caption's text, not by the dropdown's index; a caption that
    // is not in the map leaves the stored id.
    auto it = lanMap.find(languageDropdown->captionText->text);
    if (it != lanMap.end()) info.language = it->second;
  }
  info.graphQuality = graphicsQualitySelect ? graphicsQualitySelect->Index() : s.graphQuality;
  info.powerShow = powerModeSelect ? powerModeSelect->Index() == 0 : s.powerShow;
  info.subModel = curSubModelState;
  info.roadIntension = curRoadIntension;
  info.dualPowerOn = curDualPowerOn;
  info.roadTurnOn = curRoadTurnOn;
  info.videoAutoPlayTurnOn = curVideoAutoPlayTurnOn;
  info.envirVolumeValue =
      envirVolumeSlider ? Round2(envirVolumeSlider->value()) : s.envirVolumeValue;
  info.bgVolumeValue = volumeSlider ? Round2(volumeSlider->value()) : s.bgVolumeValue;
  info.tipVolumeValue = tipVolumeSlider ? Round2(tipVolumeSlider->value()) : s.tipVolumeValue;
  info.voiceVolume = voiceSlider ? Round2(voiceSlider->value()) : s.voiceVolume;
  info.videoVoiceVolume = videoVoiceSlider ? Round2(videoVoiceSlider->value()) : s.videoVoiceVolume;
  // No control on the page edits the screen size, and each record built here carries 0 for it.
  info.screenSizeIdx = 0;
  return info;
}

// Discards the rider's edits and returns the controls to the stored settings. SaveRoutine also
// calls it when the trainer does not confirm.
void SystemSettingsUI::RecoveryData() {
  const auto& s = Stored();
  if (languageDropdown && languagesReady_)
    languageDropdown->SetValue(std::max(0, StoredLanguageIndex()));
  curRoadIntension = s.roadIntension;
  SetToggles(s);
  if (graphicsQualitySelect) graphicsQualitySelect->SetIndex(s.graphQuality);
  if (powerModeSelect) powerModeSelect->SetIndex(s.powerShow ? 0 : 1);
  SetSlider(envirVolumeSlider, envirVolumeValue, s.envirVolumeValue);
  SetSlider(volumeSlider, volumeValue, s.bgVolumeValue);
  if (roadIntensionSlider) {
    roadIntensionSlider->SetValueWithoutNotify(Round2(s.roadIntension));
    if (roadIntensionValue) roadIntensionValue->SetText(PercentText(roadIntensionSlider->value()));
  }
  SetSlider(tipVolumeSlider, tipVolumeValue, s.tipVolumeValue);
  SetSlider(voiceSlider, voiceValue, s.voiceVolume);
  SetSlider(videoVoiceSlider, videoVoiceValue, s.videoVoiceVolume);
  // The previews go back to the stored volumes even when a slider did not move.
  if (StaticSoundMan::instance) {
    StaticSoundMan::instance->SetGameSound(Round2(s.envirVolumeValue));
    // The tip sound and the music are put back only if their slider exists, because otherwise this
    // page cannot have changed them.
    if (tipVolumeSlider) StaticSoundMan::instance->SetCommonSound(Round2(s.tipVolumeValue));
  }
  if (volumeSlider) NativeAVPlayer::ClassMusic().SetVolume(Round2(s.bgVolumeValue));
  auto* gc = Root();
  if (ergSelect && gc) ergSelect->SetIndex(gc->ErgOn() ? 0 : 1);
  if (powerCurveSelect) {
    auto chart =
        SettingsHooks::Get().getShowChart ? SettingsHooks::Get().getShowChart() : std::nullopt;
    powerCurveSelect->SetIndex(chart.value_or(true) ? 0 : 1);
  }
}

// --- save -----------------------------------------------------------------------------------

void SystemSettingsUI::SaveSettings(std::function<void()> success) { SaveSettingsThen(std::move(success), {}); }

void SystemSettingsUI::SaveSettingsThen(std::function<void()> success, std::function<void(const std::string&)> failed) {
  // One save at a time. A call during a running save returns after the log line, and neither of
  // its callbacks is ever called.
  if (saving_) {
    engine::Log::Info("[Settings] a save is under way");
    return;
  }
  // Set before the coroutine starts, because the routine may run to its end without waiting and
  // clear the flag within the next call.
  saving_ = true;
  engine::StartDetached(SaveRoutine(gameObject()->Handle(), std::move(success), std::move(failed)));
}

// The steps run from the one that can be refused to those that cannot: trainer, file, then the
// running game. Each failure goes through fail, which frees saving_ again. If the page is
// destroyed during a wait, the routine ends without calling either callback.
engine::Task<void> SystemSettingsUI::SaveRoutine(std::weak_ptr<engine::GameObject> self,
                                                 std::function<void()> success,
                                                 std::function<void(const std::string&)> failed) {
  auto alive = [&self] {
    auto s = self.lock();
    return s && !s->destroyed();
  };
  // The flag is cleared before the callback runs, so the callback may start another save.
  auto fail = [this, &failed](const std::string& why) {
    saving_ = false;
    if (failed) failed(why);
  };
  // The values are taken here, before any wait, so a control moved while the trainer answers is
  // not part of this save.
  SystemSettingsInfo info = GetCurrentInfo();
  auto* gc = Root();
  if (!gc) {
    fail("the app is not up");
    co_return;
  }
  // Must be computed before settingsInfo is replaced further down, after which the two would be
  // equal.
  bool roadChanged = info.roadTurnOn != Stored().roadTurnOn;
  if (SceneIndex() == SceneFlow::kMap9Scene && roadChanged) {
    gc->RoadWait(true);
    // The timer that ends the wait fetches the controller afresh and does not depend on the page,
    // so RoadWait(false) still comes if the page is closed meanwhile.
    Util::DelaySecondForTask(2000, [] {
      if (auto* g = Root()) g->RoadWait(false);
    });
    co_await engine::WaitFrames{4};
    if (!alive()) co_return;
  }
  auto& hooks = SettingsHooks::Get();
  auto device = hooks.roadDevice ? hooks.roadDevice() : std::nullopt;
  // The trainer is asked only if the road switch changed and a connected device with vrel is
  // there. In other cases the save goes on without a confirmation.
  if (device && device->connected && device->vrel && roadChanged) {
    // The callback takes its own copy of reply, so an answer that comes after the page has gone
    // touches neither the page nor this routine's locals. A missing hook counts as not confirmed.
    engine::Completion<bool> reply;
    if (hooks.sendRoadTurn)
      hooks.sendRoadTurn(device->uuid, info.roadTurnOn,
                         [reply](bool received) { reply.Set(received); });
    else
      reply.Set(false);
    bool received = co_await reply;
    if (!alive()) co_return;
    if (!received) {
      engine::Log::Info("[Settings] the trainer did not confirm the road feel; nothing saved");
      // The controls go back first, so the failed callback already finds the page showing the
      // stored values.
      RecoveryData();
      fail("the trainer did not confirm the road feel");
      co_return;
    }
  }
  // The controller is fetched again because it may have gone during the waits above.
  gc = Root();
  if (!gc) {
    fail("the app is not up");
    co_return;
  }
  std::string error;
  if (!SystemSettingsInfo::SaveSystemInfo(info, &error)) {
    // Nothing is applied that the file does not hold.
    engine::Log::Error("[Settings] settings not saved: ", error);
    fail(error);
    co_return;
  }
  // ERG mode and the chart are not in the file, so they are passed on separately, and only after
  // the file has been written.
  if (ergSelect) gc->ErgOn(ergSelect->Index() == 0);
  if (powerCurveSelect && hooks.setShowChart) hooks.setShowChart(powerCurveSelect->Index() == 0);
  // Takes info and not Stored(), which still returns the old record at this point.
  SetToggles(info);
  curRoadIntension = info.roadIntension;
  gc->gameQualitySetting->SetQualityValue(info.graphQuality, true);
  if (StaticSoundMan::instance) {
    StaticSoundMan::instance->SetGameSound(info.envirVolumeValue);
    if (tipVolumeSlider) StaticSoundMan::instance->SetCommonSound(info.tipVolumeValue);
  }
  if (volumeSlider) NativeAVPlayer::ClassMusic().SetVolume(info.bgVolumeValue);
  if (voiceSlider) VoiceManager::SetSpeakerLevel(static_cast<int>(info.voiceVolume * 100));
  if (videoVoiceSlider) ClassVideoVolume::Set(info.videoVoiceVolume);
  // From here on Stored() returns the new values. This must come before UpdataUI, which would
  // otherwise put the old ones back into the controls.
  gc->settingsInfo = info.Clone();
  // The language changes before InitOption below, so the selectors' options are translated into
  // the new one.
  if (I18N::manager) I18N::manager->ChangeLang(info.language);
  // Told after the switch: a toast waiting behind another one speaks the language just chosen.
  Toast(Tr("Save Successful"));
  // The selectors get their options anew in the chosen language, and UpdataUI then sets their
  // indexes again.
  InitOption();
  UpdataUI();
  // Cleared before success runs, so that callback may save again. Nothing after the callback
  // touches a member of the page, so it may also close it.
  saving_ = false;
  if (success) success();
  gc->tinyMsgHub.Publish(ChangeSettingsMsg{});
  // A dataCollection hook takes the place of the controller's own sender; with neither set,
  // nothing is sent.
  auto send = hooks.dataCollection ? hooks.dataCollection : GameController::sendDataCollection;
  // The record travels as JSON text inside a JSON object, so the receiver has to parse
  // settingsInfo a second time.
  if (send)
    send("SystemSettingsUI", "Info",
         nlohmann::ordered_json{{"settingsInfo", RecordJson(info).dump()}}.dump());
}

}  // namespace quorin
