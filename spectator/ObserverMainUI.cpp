/*
 * Runs the spectator's main screen: builds its widgets, shows the watched rider's values and keeps
 * some rider watched. The wanted rider is ObserverManager's targetObserverUid, -1 for none, which
 * this screen and its panels write. Update polls for data, picks a rider when there is none and
 * calls SwitchToTarget when the bike manager's target differs. A successful switch publishes the
 * selection, a failed one sets the target back to -1 so that Update tries the next rider.
 * OnObserverMsg answers the panels' messages, with allBtnStateShow and topBtnState remembering
 * what is hidden or folded.
 */
#include "spectator/ObserverMainUI.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/ui/Input.h"
#include "engine/ui/RectTransform.h"
#include "events/store/EventManager.h"
#include "foundation/DialogKit.h"
#include "foundation/InfoConfirmAlert.h"
#include "foundation/UtilColor.h"
#include "net/api/EventApi.h"
#include "net/http/Telemetry.h"
#include "net/pictures/ImageCache.h"
#include "net/pictures/PictureHolder.h"
#include "net/realtime/NetManager.h"
#include "net/session/NetworkController.h"
#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "ride/hud/GameUIControl.h"
#include "ride/hud/RideQuit.h"
#include "ride/hud/scene/CameraSwitch.h"
#include "ride/samples/RidingStatusData.h"
#include "shell/GameController.h"
#include "shell/GameQualitySetting.h"
#include "shell/SystemSettingsInfo.h"
#include "shell/UserDeviceMan.h"
#include "services/InputMan.h"
#include "settings/MediaVolumes.h"
#include "spectator/ObserverCompareUserUI.h"
#include "spectator/ObserverGroupUI.h"
#include "spectator/ObserverMainNearByUI.h"
#include "spectator/ObserverManager.h"
#include "spectator/PlayerInfoCardUI.h"
#include "spectator/RaceInformationUI.h"
#include "engine/text/Texts.h"

namespace quorin {

namespace {

// The dim track and the moving fill use the same picture, so that one lies exactly over the other.
constexpr const char* kSpeedRing = "Observer/SpeedRing";

using DialogKit::MakeButton;
using DialogKit::MakeRect;
using DialogKit::MakeText;

engine::ui::Button* Btn(engine::GameObject* parent, const char* name, engine::Vector2 pos, engine::Vector2 size,
                        const char* label) {
  auto [button, caption] = MakeButton(parent, name, pos, size, Tr(label));
  // The caption shrinks to its button rather than break a word ("groups" in a 60-wide button).
  caption->resizeTextForBestFit = true;
  caption->resizeTextMinSize = 10;
  // The upper limit is the caption's own size, so best fit can shrink the text but not enlarge it.
  caption->resizeTextMaxSize = caption->fontSize;
  return button;
}

void Show(engine::ui::Button* b, bool on) {
  if (b) engine::SetActiveFast(b->gameObject(), on);
}
void Show(engine::GameObject* go, bool on) { engine::SetActiveFast(go, on); }
// Looks at the object's own flag, so an object under a hidden parent still counts as shown.
bool Shown(engine::GameObject* go) { return go && go->activeSelf(); }

// Milliseconds, as BlindCheck compares the result with kSilenceMs. The hook takes precedence, then
// the server's clock, and the local clock serves when there is no network controller.
int64_t ServerNow() {
  if (ObserverMainUI::hooks.serverNow) return ObserverMainUI::hooks.serverNow();
  return NetworkController::manager ? NetworkController::manager->GetServerTime() : NetManager::GetTime();
}

int64_t LocalSeconds() {
  // The division drops the fraction, so 1999 ms is second 1 and two presses 1 ms apart can fall
  // into different seconds.
  int64_t ms = ObserverMainUI::hooks.localNowMs ? ObserverMainUI::hooks.localNowMs() : NetManager::GetTime();
  return ms / 1000;
}

// Gives 0 when there is no game controller; ShowValues uses the id to tell the spectator's own
// bike from a watched one.
uint32_t OwnId() { return GameController::manager ? GameController::manager->userInfo.id : 0; }

std::string Round0(float v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.0f", static_cast<double>(v));
  return b;
}

}  // namespace

ObserverMainUI* ObserverMainUI::Build(engine::GameObject* parent) {
  auto* root = MakeRect(parent, "ObserverMainUI", {0, 0}, {1920, 1080});
  // The root stays inactive until the widgets are wired up, because Awake adds listeners to nearly
  // all of them and needs the pointers set.
  root->SetActive(false);
  auto* ui = root->AddComponent<ObserverMainUI>();
  // Top area: the race logo and the group bar.
  auto* logoFrame = MakeRect(root, "logoFrame", {-800, 480}, {200, 80});
  ui->matchIcon = DialogKit::MakeImage(logoFrame, "matchIcon", {0, 0}, {180, 70});
  ui->groupUI = MakeRect(root, "groupUI", {0, 480}, {470, 80});
  ui->observerMainGroupUI = ObserverMainGroupUI::Build(ui->groupUI);
  // The group detail button stands at the bar's right end: anchored on the bar's left edge,
  // just past its width (the bar's width follows the number of groups).
  ui->groupDetailBtn = Btn(ui->groupUI, "groupDetailBtn", {472, 0}, {60, 60}, "groups");
  {
    auto* rt = engine::ui::RectTransform::Of(ui->groupDetailBtn->gameObject());
    // With anchor and pivot on the left edge, x counts from the bar's left end. ApplyGroupLayout
    // can then place the button by the bar's width alone.
    rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0.5f};
    rt->SetAnchoredPosition({472, 0});
  }
  ui->topShowBtn = Btn(root, "topShowBtn", {0, 520}, {60, 30}, "v");
  ui->topHideBtn = Btn(root, "topHideBtn", {0, 430}, {60, 30}, "^");
  // The hide tabs stand on their panels' edges by design.
  engine::ui::RectTransform::Of(ui->topHideBtn->gameObject())->overlay = true;
  // Right area: the nearby panel's place.
  ui->nearByUIObj = MakeRect(root, "nearByUI", {760, 0}, {380, 700});
  ObserverMainNearByUI::Build(ui->nearByUIObj);
  // The tabs that fold the right panel away and back stand level with its header, where the
  // panel always has its ground.
  ui->rightShowBtn = Btn(root, "rightShowBtn", {930, 300}, {40, 80}, "<");
  ui->rightHideBtn = Btn(root, "rightHideBtn", {560, 300}, {40, 80}, ">");
  engine::ui::RectTransform::Of(ui->rightHideBtn->gameObject())->overlay = true;
  // Two places switched by index: the elevation message shows or hides the first along with the
  // values, and the second appears only when a rider is in focus.
  ui->rightObjs = {MakeRect(root, "rightObj0", {760, -400}, {380, 160}), MakeRect(root, "rightObj1", {760, 380}, {380, 100})};
  // Bottom-left area: the watched rider's values.
  ui->bottomLeftObj = MakeRect(root, "bottomLeft", {-700, -400}, {460, 220});
  DialogKit::MakeImage(ui->bottomLeftObj, "ground", {0, 0}, {460, 220}, {0.06f, 0.07f, 0.1f, 0.8f})->raycastTarget =
      false;
  // The speed gauge: a ring filled round from below by the speed, over its dim track up to the
  // gauge's top speed.
  engine::ui::Image* track = DialogKit::MakeImage(ui->bottomLeftObj, "speedTrack", {-138, 0}, {160, 160}, {1, 1, 1, 0.16f});
  track->sprite = kSpeedRing;
  track->type = engine::ui::ImageType::Filled;
  // Gives the end of the track: 0.6669 rounds to 0.667, plus 0.086 makes 0.753 of the ring.
  track->SetFillAmount(GaugeFill(140 / 3.6f));  // 140 km/h
  track->raycastTarget = false;
  ui->speedImg = DialogKit::MakeImage(ui->bottomLeftObj, "speedImg", {-138, 0}, {160, 160});
  ui->speedImg->sprite = kSpeedRing;
  ui->speedImg->type = engine::ui::ImageType::Filled;
  ui->speedTxt = MakeText(ui->bottomLeftObj, "speedTxt", {-138, 0}, {120, 50}, "0", 40);
  ui->slopeTxt = MakeText(ui->bottomLeftObj, "slopeTxt", {150, 80}, {160, 30}, "0%");
  ui->candanceTxt = MakeText(ui->bottomLeftObj, "candanceTxt", {150, 40}, {160, 30}, "0 rpm");
  ui->heartRateTxt = MakeText(ui->bottomLeftObj, "heartRateTxt", {150, 0}, {160, 30}, "0 bpm");
  ui->powerTxt = MakeText(ui->bottomLeftObj, "powerTxt", {150, -40}, {160, 30}, "0 W");
  // ShowValues writes the units with a size tag, which would appear as plain text without rich
  // text.
  for (auto* t : {ui->candanceTxt, ui->heartRateTxt, ui->powerTxt}) t->supportRichText = true;
  for (auto* t : {ui->slopeTxt, ui->candanceTxt, ui->heartRateTxt, ui->powerTxt})
    t->alignment = engine::ui::TextAnchor::MiddleLeft;
  // Each figure beside its caption; the speed over its unit.
  const std::pair<const char*, float> captions[] = {{"Slope", 80}, {"Cadence", 40}, {"Heart rate", 0}, {"Power", -40}};
  // The y values repeat those of the figures above, so a figure that moves needs its caption moved
  // as well.
  for (const auto& [caption, y] : captions) {
    engine::ui::Text* t = MakeText(ui->bottomLeftObj, std::string(caption) + "Caption", {0, y}, {120, 30}, Tr(caption), 16);
    t->alignment = engine::ui::TextAnchor::MiddleRight;
    t->color = {0.72f, 0.75f, 0.8f, 1};
  }
  MakeText(ui->bottomLeftObj, "speedUnit", {-138, -95}, {120, 24}, "km/h", 16)->color = {0.72f, 0.75f, 0.8f, 1};
  // The buttons of the view.
  ui->menuBtn = Btn(root, "menuBtn", {900, 500}, {60, 60}, "menu");
  ui->changeCameraBtn = Btn(root, "changeCameraBtn", {830, 500}, {60, 60}, "cam");
  // The view's number on the button, under its caption: the button reads "View" over "1".
  if (engine::GameObject* caption = ui->changeCameraBtn->gameObject()->Find("Text")) {
    auto* rt = engine::ui::RectTransform::Of(caption);
    rt->sizeDelta = {60, 30};
    rt->SetAnchoredPosition({0, 11});
  }
  ui->cameraText = MakeText(ui->changeCameraBtn->gameObject(), "cameraText", {0, -15}, {60, 24}, "1", 18);
  // The button's face is the eye (open or shut) that says what it does; no word over it.
  ui->hideUIBtn = Btn(root, "hideUIBtn", {760, 500}, {60, 60}, "");
  ui->uiVisableImg = ui->hideUIBtn->gameObject()->GetComponent<engine::ui::Image>();
  ui->matchDetailBtn = Btn(root, "matchDetailBtn", {690, 500}, {60, 60}, "race");
  ui->windBreakBtn = Btn(root, "windBreakBtn", {620, 500}, {60, 60}, "wind");
  ui->wingbreakIcon = DialogKit::MakeImage(ui->windBreakBtn->gameObject(), "wingbreakIcon", {0, 0}, {40, 40});
  ui->hideNameTagBtn = Btn(root, "hideNameTagBtn", {550, 500}, {60, 60}, "tags");
  // Shares its place with hideNameTagBtn; the handlers and OnEnable show one of the two, and
  // Update hides both in the 2D view.
  ui->showNameTagBtn = Btn(root, "showNameTagBtn", {550, 500}, {60, 60}, "tags");
  ui->closeMiniMapButton = Btn(root, "closeMiniMapButton", {480, 500}, {60, 60}, "3D");
  ui->windBreakUIObj = MakeRect(root, "windBreakUIObj", {0, -300}, {800, 200});
  // The group's alpha lets the 2D view make the panel invisible without closing it, so it comes
  // back as it was on the return to 3D.
  ui->windBreakUI = ui->windBreakUIObj->AddComponent<engine::ui::CanvasGroup>();
  ui->closeWindBreakBtn = Btn(ui->windBreakUIObj, "closeWindBreakBtn", {380, 80}, {30, 30}, "x");
  ui->compareUserUI = ObserverCompareUserUI::Build(root);
  ui->observerCompareUserUI = ui->compareUserUI->gameObject();
  engine::ui::RectTransform::Of(ui->observerCompareUserUI)->SetAnchoredPosition({0, -300});
  // The menu: graphics level, volume, exit.
  ui->menuObj = MakeRect(root, "menu", {0, 0}, {600, 400});
  DialogKit::MakeImage(ui->menuObj, "bg", {0, 0}, {600, 400}, {0, 0, 0, 0.8f});
  // Collects the captions in the order of the calls. ColourQualityButtons uses the graphics level
  // as an index into them, so the calls must stay in the order low, medium, high.
  auto level = [&](const char* name, float x, const char* label) {
    auto [b, t] = MakeButton(ui->menuObj, name, {x, 100}, {150, 50}, Tr(label));
    ui->quilityBtnTexts.push_back(t);
    return b;
  };
  ui->minLevelBtn = level("minLevelBtn", -180, "Low");
  ui->middleLevelBtn = level("middleLevelBtn", 0, "Medium");
  ui->maxLevelBtn = level("maxLevelBtn", 180, "High");
  auto* slider = MakeRect(ui->menuObj, "soundSlider", {0, 0}, {400, 30});
  ui->soundSlider = slider->AddComponent<engine::ui::Slider>();
  ui->envirVolumeValue = MakeText(ui->menuObj, "envirVolumeValue", {240, 0}, {80, 30}, "0");
  ui->exitGameBtn = Btn(ui->menuObj, "exitGameBtn", {-100, -120}, {160, 50}, "QUIT GAME");
  ui->closeSettingBtn = Btn(ui->menuObj, "closeSettingBtn", {100, -120}, {160, 50}, "CLOSE");
  ui->menuObj->SetActive(false);
  ui->playerInfoCardUI = PlayerInfoCardUI::Build(root);
  // Activated last, when the members used by Awake and OnEnable are filled.
  root->SetActive(true);
  return ui;
}

void ObserverMainUI::Awake() {
  if (auto* ob = ObserverManager::Instance()) ob->mainUIType = ObserverMainUIType::MAIN_3D;
  auto* gc = GameController::manager;
  if (gc) {
    auto& hub = gc->tinyMsgHub;
    tokens_.push_back(hub.Subscribe<ShowOBCloseMiniMapButtonMessage>(
        [this](const ShowOBCloseMiniMapButtonMessage&) { Show(closeMiniMapButton, true); }));
    tokens_.push_back(hub.Subscribe<ShowOBwindBreakButtonMessage>([this](const ShowOBwindBreakButtonMessage& m) {
      auto* root = GameController::manager;
      // With breaking_wind at 0 the whole message is ignored, a request to hide the button
      // included.
      if (!root || root->breaking_wind == 0) return;
      Show(windBreakBtn, m.show);
      // The former blink is stopped before a new one starts; otherwise two loops would switch the
      // same icon at different moments.
      if (blink_) blink_.Stop();
      blink_ = {};
      if (m.show) {
        blink_ = engine::StartRoutine(
            [](engine::ui::Image* icon) -> engine::Task<void> {
              for (;;) {
                co_await engine::WaitSeconds(0.5);
                engine::SetActiveFast(icon->gameObject(), false);
                co_await engine::WaitSeconds(0.5);
                engine::SetActiveFast(icon->gameObject(), true);
              }
            }(wingbreakIcon),
            gameObject()->Handle());
      }
    }));
    tokens_.push_back(hub.Subscribe<ObserverUIMsg>([this](const ObserverUIMsg& m) { OnObserverMsg(m); }));
    tokens_.push_back(hub.Subscribe<ChangeShowUserMsg>([this](const ChangeShowUserMsg& m) {
      // A negative id stands for no rider, and the cast to an unsigned key further down would turn
      // it into a large number.
      if (m.uid < 0) return;
      curUid = m.uid;
      EventManager* em = EventManager::Instance();
      if (!em || !playerInfoCardUI) return;
      auto it = em->enrollMembersDict.find(static_cast<uint32_t>(m.uid));
      // A rider who is not among the enrolled members leaves the card as it is.
      if (it != em->enrollMembersDict.end()) playerInfoCardUI->ShowInfo(PlayerCardInfo::FromJson(it->second));
    }));
    tokens_.push_back(hub.Subscribe<ObElevationShowSeresdetailUI>([this](const ObElevationShowSeresdetailUI& m) {
      Show(bottomLeftObj, m.isShow);
      if (!rightObjs.empty()) Show(rightObjs[0], m.isShow);
      // Hiding ends here and touches only the watched rider's values. Showing goes on to bring
      // back the panels, whatever the user had folded before.
      if (!m.isShow) return;
      auto* ob = ObserverManager::Instance();
      if (rightObjs.size() > 1) Show(rightObjs[1], ob->focusUser.has_value());
      ob->Publish(ObserverUIMessageType::GROUP_UPDATE);
      allBtnStateShow = true;
      // Picture 1 belongs to the shown state and picture 0 to the hidden one.
      if (uiVisableImg) uiVisableImg->sprite = uiVisableSprites[1];
      // The logo is switched through its frame, the parent that Build made for it.
      Show(matchIcon->gameObject()->parent(), !eventLogo.empty());
      Show(nearByUIObj, true);
      Show(rightHideBtn, true);
      const int g = GroupCount();
      // Without groups the bar has nothing to show, so the fold tab depends on the logo alone.
      if (g < 1) {
        if (!eventLogo.empty()) topBtnState = 0;
        Show(topHideBtn, !eventLogo.empty());
        Show(topShowBtn, false);
      } else {
        Show(groupUI, true);
        topBtnState = 0;
        Show(topHideBtn, true);
        Show(topShowBtn, false);
        ApplyGroupLayout(g);
        observerMainGroupUI->UpdateGroupUI(ob->observerGroupData());
        if (ob->targetObserverUid != -1) {
          // The group id is written before the message, so that a receiver finds the new selection
          // already in place.
          ob->curSelectGroupId = ob->GetUserGroupId(ob->targetObserverUid);
          ob->Publish(ObserverUIMessageType::NEAR_BY_SELECT_GROUP);
        }
      }
    }));
  }
  if (uiVisableImg) uiVisableImg->sprite = uiVisableSprites[1];
  // Buttons.
  hideUIBtn->onClick.AddListener([this] {
    Show(observerCompareUserUI, false);
    Show(playerInfoCardUI->gameObject(), false);
    Show(menuObj, false);
    SaveSettings();
    auto* ob = ObserverManager::Instance();
    // The nearby panel decides the direction. When the user has folded just that panel, this
    // button therefore shows everything again and does not hide the rest.
    if (Shown(nearByUIObj)) {
      ob->Publish(ObserverUIMessageType::UI_VISABLE_HIDE);
      Log("HideAllUI");
      ob->Publish(ObserverUIMessageType::COMPARE_USER_OVER);
    } else {
      ob->Publish(ObserverUIMessageType::UI_VISABLE_SHOW);
      Log("ShowAllUI");
    }
    // Chosen after the messages above, because allBtnStateShow is set by ShowPanels and
    // HidePanels, which they lead to.
    if (uiVisableImg) uiVisableImg->sprite = uiVisableSprites[allBtnStateShow ? 1 : 0];
  });
  menuBtn->onClick.AddListener([this] {
    Show(observerCompareUserUI, false);
    Show(playerInfoCardUI->gameObject(), false);
    // Read before the menu is switched, so the same button opens and closes it.
    const bool open = !Shown(menuObj);
    Show(menuObj, open);
    if (open) {
      Show(windBreakUIObj, false);
      auto* gc = GameController::manager;
      int lv = gc && gc->settingsInfo ? gc->settingsInfo->graphQuality : 0;
      ColourQualityButtons(lv);
      float v = gc && gc->settingsInfo ? gc->settingsInfo->envirVolumeValue : 0;
      v = std::round(v * 100) / 100;
      // Set without notice, so that opening the menu does not run the slider's listener and write
      // sound and settings again.
      soundSlider->SetValueWithoutNotify(v);
      // The slider runs in fractions and the text in percent: 0.57 is shown as "57".
      envirVolumeValue->text = Round0(std::round(soundSlider->value() * 100) / 100 * 100);
    }
    ObserverManager::Instance()->Publish(ObserverUIMessageType::COMPARE_USER_OVER);
  });
  changeCameraBtn->onClick.AddListener([this] {
    Show(playerInfoCardUI->gameObject(), false);
    Show(menuObj, false);
    SaveSettings();
    // The camera is switched here, while the number on the button follows in Update from
    // curCamera.
    if (BikeManager* bm = BikeManager::manager; bm && bm->cameraSwitcher) bm->cameraSwitcher->UpdateCamera();
  });
  topShowBtn->onClick.AddListener([this] {
    Show(menuObj, false);
    SaveSettings();
    topBtnState = 0;
    Show(matchIcon->gameObject()->parent(), !eventLogo.empty());
    if (ObserverManager::Instance()->observerGroupData().groups) {
      // The bar unfolds only when it has groups, but a logo alone is enough for the tab that folds
      // the top area away.
      const int g = GroupCount();
      Show(groupUI, g > 0);
      Show(topHideBtn, g >= 1 || havIcon);
      Show(topShowBtn, false);
      Log("ShowTopUI");
    }
  });
  topHideBtn->onClick.AddListener([this] {
    Show(menuObj, false);
    SaveSettings();
    // Value 1 records the user's choice: the next GROUP_UPDATE then offers topShowBtn and does not
    // open the bar.
    topBtnState = 1;
    Show(groupUI, false);
    Show(topHideBtn, false);
    // The tab to unfold appears only when there is something to bring back, groups or a logo.
    Show(topShowBtn, GroupCount() > 0 || havIcon);
    Show(matchIcon->gameObject()->parent(), false);
    Log("HideTopUI");
  });
  rightShowBtn->onClick.AddListener([this] {
    Show(menuObj, false);
    SaveSettings();
    Show(nearByUIObj, true);
    Show(rightHideBtn, true);
    Show(rightShowBtn, false);
    Log("ShowRightUI");
  });
  rightHideBtn->onClick.AddListener([this] {
    Show(playerInfoCardUI->gameObject(), false);
    Show(menuObj, false);
    SaveSettings();
    Show(nearByUIObj, false);
    Show(rightHideBtn, false);
    Show(rightShowBtn, true);
    Log("HideRightUI");
  });
  groupDetailBtn->onClick.AddListener([this] {
    Show(observerCompareUserUI, false);
    Show(menuObj, false);
    SaveSettings();
    // The weak handle tells whether the window still exists; the bare observerGroupDetailUI
    // pointer may be used only while it does. A live window is shown again and not built twice.
    if (groupDetailObj_.expired()) {
      engine::GameObject* host = GameUIControl::instance
                                     ? GameUIControl::instance->CreateUI("GameUI/ObserverGroupDetailUI")
                                     : nullptr;
      observerGroupDetailUI = host ? host->GetComponentInChildren<ObserverGroupDetailUI>(true) : nullptr;
      // A host without the component gets the window built into it; without a host it goes under
      // this screen.
      if (!observerGroupDetailUI) observerGroupDetailUI = ObserverGroupDetailUI::Build(host ? host : gameObject());
      groupDetailObj_ = observerGroupDetailUI->gameObject()->Handle();
    } else {
      Show(observerGroupDetailUI->gameObject(), true);
    }
    Log("OpenGroupDetail");
    ObserverManager::Instance()->Publish(ObserverUIMessageType::COMPARE_USER_OVER);
  });
  windBreakBtn->onClick.AddListener([this] {
    Show(observerCompareUserUI, false);
    Show(menuObj, false);
    SaveSettings();
    Show(playerInfoCardUI->gameObject(), false);
    ObserverManager::Instance()->Publish(ObserverUIMessageType::COMPARE_USER_OVER);
    Show(windBreakUIObj, true);
    Log("OpenWindBreak");
  });
  closeWindBreakBtn->onClick.AddListener([this] {
    Show(observerCompareUserUI, false);
    Show(playerInfoCardUI->gameObject(), false);
    Show(windBreakUIObj, false);
    Show(menuObj, false);
    SaveSettings();
    Log("CloseWindBreak");
  });
  closeMiniMapButton->onClick.AddListener([this] {
    // Without this change Update would set the alpha back to 0 and hide the name tag buttons again
    // in the next frame.
    ObserverManager::Instance()->mainUIType = ObserverMainUIType::MAIN_3D;
    Show(playerInfoCardUI->gameObject(), false);
    Show(closeMiniMapButton, false);
    if (auto* gc = GameController::manager) {
      CloseOBMiniMapMessage m;
      m.sender = this;
      gc->tinyMsgHub.Publish(m);
    }
    windBreakUI->alpha = 1;
    // Picks the button from the stored setting, since the 2D view had hidden both of them.
    const bool tags = GameController::manager && GameController::manager->isShowNameTag;
    Show(showNameTagBtn, !tags);
    Show(hideNameTagBtn, tags);
  });
  showNameTagBtn->onClick.AddListener([this] {
    if (auto* gc = GameController::manager) gc->isShowNameTag = true;
    Show(hideNameTagBtn, true);
    Show(showNameTagBtn, false);
  });
  hideNameTagBtn->onClick.AddListener([this] {
    if (auto* gc = GameController::manager) gc->isShowNameTag = false;
    Show(hideNameTagBtn, false);
    Show(showNameTagBtn, true);
  });
  matchDetailBtn->onClick.AddListener([this] {
    const int64_t now = LocalSeconds();
    // Further presses within kDetailPressSeconds are ignored, so a double press does not open the
    // race panel twice.
    if (now - startBtnTimestamp < kDetailPressSeconds) return;
    startBtnTimestamp = now;
    Show(menuObj, false);
    SaveSettings();
    Show(playerInfoCardUI->gameObject(), false);
    auto* ob = ObserverManager::Instance();
    ob->Publish(ObserverUIMessageType::UI_VISABLE_HIDE);
    // Keeps GROUP_UPDATE from opening the group bar while the race panel is up. ShowPanels sets it
    // back to true.
    ob->mainNeedUpdate = false;
    Log("OpenMatchDetail");
    // The race information panel under the ride's UI layer (a panel without its template is
    // made in place, beside this screen).
    engine::GameObject* host = GameUIControl::instance ? GameUIControl::instance->CreateUI("GameUI/RaceInformationUI") : nullptr;
    raceInformationUI = host ? host->GetComponentInChildren<RaceInformationUI>(true) : nullptr;
    // Built beside this screen, under its parent, when there is no host.
    if (!raceInformationUI) raceInformationUI = RaceInformationUI::Build(host ? host : gameObject()->parent());
    ob->Publish(ObserverUIMessageType::COMPARE_USER_OVER);
    // Hidden here by itself, because HidePanels leaves the watched rider's values alone.
    Show(bottomLeftObj, false);
  });
  // The numbers are the graphics levels that OnQuality stores and ColourQualityButtons uses as
  // indexes.
  minLevelBtn->onClick.AddListener([this] { OnQuality(0); });
  middleLevelBtn->onClick.AddListener([this] { OnQuality(1); });
  maxLevelBtn->onClick.AddListener([this] { OnQuality(2); });
  soundSlider->onValueChanged.AddListener([this](float v) {
    const float r = std::round(v * 100) / 100;
    if (StaticSoundMan::instance) StaticSoundMan::instance->SetGameSound(r);
    envirVolumeValue->text = Round0(std::round(soundSlider->value() * 100) / 100 * 100);
    // Changes the settings in memory only; the handlers that close the menu write them out through
    // SaveSettings, so dragging does not save at every step.
    if (auto* gc = GameController::manager; gc && gc->settingsInfo) gc->settingsInfo->envirVolumeValue = r;
  });
  closeSettingBtn->onClick.AddListener([this] {
    Show(observerCompareUserUI, false);
    Show(menuObj, false);
    SaveSettings();
  });
  exitGameBtn->onClick.AddListener([this] {
    Show(menuObj, false);
    SaveSettings();
    auto* gc = GameController::manager;
    if (!gc || !gc->infoConfirmAlert) return;
    // The answer to the question may come after this screen is gone, so the callback checks the
    // handle before it touches a member.
    std::weak_ptr<engine::GameObject> alive = gameObject()->Handle();
    gc->infoConfirmAlert->ShowWithText(
        Tr(quitTitleStr), Tr("您确定要退出观看吗？"),
        [this, alive] {
          if (alive.expired()) return;
          Show(observerCompareUserUI, false);
          Show(playerInfoCardUI->gameObject(), false);
          if (hooks.quitRide) hooks.quitRide();
          else Util::StartToQuitGame();
        },
        {}, Tr(quitConfirmStr), Tr(quitCancelStr));
  });
  Show(playerInfoCardUI->gameObject(), false);
}

void ObserverMainUI::OnEnable() {
  // Each activation starts from the same picture: tabs unfolded, side windows closed and the
  // readouts at zero until ShowValues has a bike to read.
  Show(hideNameTagBtn, true);
  Show(showNameTagBtn, false);
  Show(rightHideBtn, true);
  Show(rightShowBtn, false);
  Show(windBreakUIObj, false);
  Show(observerCompareUserUI, false);
  Show(windBreakBtn, false);
  speedTxt->text = "0";
  speedImg->SetFillAmount(0);
  slopeTxt->text = "0%";
  heartRateTxt->text = "0 bpm";
  candanceTxt->text = "0 rpm";
  powerTxt->text = "0 W";
}

void ObserverMainUI::Start() {
  auto* ob = ObserverManager::Instance();
  // No rider is watched yet, which lets Update pick the first one as soon as the list has entries.
  ob->targetObserverUid = -1;
  Show(observerCompareUserUI, false);
  Show(playerInfoCardUI->gameObject(), false);
  // The card leaves this screen's tree, so hiding the screen's objects does not hide it; code that
  // closes a panel has to name the card too.
  if (GameUIControl::instance) playerInfoCardUI->gameObject()->SetParent(GameUIControl::instance->gameObject());
  if (!dataProvider) dataProvider = std::make_unique<RaceDataProvider>();
  // -1 means the top area has not been decided yet, 0 unfolded and 1 folded by the user. The first
  // GROUP_UPDATE with groups turns -1 into 0 if the panels are shown.
  topBtnState = -1;
  Show(groupUI, false);
  Show(bottomLeftObj, true);
  // Asks at once, so the list need not wait for the first interval in Update.
  if (hooks.poll) hooks.poll();
  else if (NetworkController::manager) NetworkController::manager->GetOBNearByData({}, {});
  auto* gc = GameController::manager;
  iMatchInfo = dataProvider->GetMatchInfo(gc ? static_cast<int>(gc->CurMatchType()) : 0);
  const std::string logo = iMatchInfo->event_logo();
  if (!logo.empty()) {
    eventLogo = logo;
    Show(matchIcon->gameObject()->parent(), true);
    // Kept beside eventLogo because the tabs of the top area depend on whether there is a logo to
    // fold away.
    havIcon = true;
    engine::StartRoutine(ImageCache::DownloadImage(logo, ImageTarget::Of(matchIcon)),
                         gc ? gc->gameObject()->Handle() : std::weak_ptr<engine::GameObject>{});
  } else {
    havIcon = false;
    Show(matchIcon->gameObject()->parent(), false);
  }
  Show(topHideBtn, havIcon);
  Show(topShowBtn, false);
  // The blind check: every 5 s, the first 10 s after the first frame.
  engine::StartRoutine(
      [](ObserverMainUI* self) -> engine::Task<void> {
        co_await engine::WaitSeconds(kBlindCheckSeconds);
        for (;;) {
          co_await engine::WaitSeconds(kBlindCheckSeconds);
          self->BlindCheck();
        }
      }(this),
      gameObject()->Handle());
  firstFrameDone_ = true;
}

void ObserverMainUI::Update() {
  auto* ob = ObserverManager::Instance();
  auto* gc = GameController::manager;
  const size_t n = ob->observerNearByDataFromHTTPs.size();
  if (ob->mainUIType == ObserverMainUIType::MAIN_2D) {
    // Repeated every frame in 2D, so a handler that shows one of these meanwhile is overruled.
    windBreakUI->alpha = 0;
    Show(hideNameTagBtn, false);
    Show(showNameTagBtn, false);
  }
  const float dt = static_cast<float>(engine::MainLoop::Get().DeltaTime());
  timeDiff += dt;
  if (timeDiff >= kPollSeconds) {
    // Subtracting keeps the surplus for the next interval. Even a very long frame sends at most
    // one request.
    timeDiff -= kPollSeconds;
    if (hooks.poll) hooks.poll();
    else if (NetworkController::manager) NetworkController::manager->GetOBNearByData({}, {});
  }
  BikeManager* bm = BikeManager::manager;
  // The setting blocks the number keys and also stops the camera number from being refreshed.
  if (!(gc && gc->disableInput)) {
    static constexpr engine::ui::KeyCode keys[6] = {engine::ui::KeyCode::Alpha1, engine::ui::KeyCode::Alpha2,
                                                    engine::ui::KeyCode::Alpha3, engine::ui::KeyCode::Alpha4,
                                                    engine::ui::KeyCode::Alpha5, engine::ui::KeyCode::Alpha6};
    for (int i = 0; i < 6; ++i)
      if (engine::ui::Input::GetKeyDown(keys[i])) {
        // Adds the key's position to Alpha1, which relies on the six codes following one another.
        // The break lets one key count per frame.
        if (InputMan* in = gc ? gc->Get<InputMan>() : nullptr) in->InvokeInput(static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha1) + i));
        break;
      }
    // curCamera counts from 0 and the label from 1.
    if (bm && bm->cameraSwitcher) cameraText->text = std::to_string(bm->cameraSwitcher->curCamera + 1);
  }
  ShowValues();
  // The third failure in a row starts the cool-down, as a success sets the count to 0. The timer
  // is cleared here because it runs on all the time; otherwise the pause could end at once.
  if (switchFailedCnt > 2) {
    switchFailedCnt = 0;
    switchFailedCDTime = 0;
    inSwitchFailedCD = true;
  }
  switchFailedCDTime += dt;
  if (switchFailedCDTime >= kSwitchCoolDownSeconds) {
    switchFailedCDTime = 0;
    inSwitchFailedCD = false;
  }
  // Picks a rider only when none is watched and no switch is running. SwitchToTarget moves
  // curSearchIndex on, so a failed rider is followed by the next in the list.
  if (n > 0 && !inSwitch && ob->targetObserverUid == -1 && !inSwitchFailedCD) {
    // Wraps to the start: with three riders, index 3 becomes 0. It also covers a list that has
    // become shorter since the last pick.
    if (curSearchIndex >= static_cast<int32_t>(n)) curSearchIndex = 0;
    ob->targetObserverUid = static_cast<int32_t>(ob->observerNearByDataFromHTTPs[static_cast<size_t>(curSearchIndex)].id);
    SwitchToTarget();
  }
  // Catches a target that was written without a switch, or changed while another switch was
  // running and its own call was dropped.
  if (bm && ob->targetObserverUid != -1 && static_cast<int64_t>(bm->targetBikeID) != ob->targetObserverUid &&
      !inSwitch && !inSwitchFailedCD)
    SwitchToTarget();
  // The card has no rider to belong to once the target or the focus is gone.
  if (Shown(playerInfoCardUI->gameObject()) && (ob->targetObserverUid == -1 || !ob->focusUser))
    Show(playerInfoCardUI->gameObject(), false);
}

void ObserverMainUI::OnDestroy() {
  // The subscriptions capture this, so they have to be gone before the object is.
  if (auto* gc = GameController::manager)
    for (auto& t : tokens_) gc->tinyMsgHub.Unsubscribe(t);
  tokens_.clear();
  if (blink_) blink_.Stop();
}

// Takes km/h, with each step including its upper end: 25 is still the third colour and 26 the
// fourth. Values below 0 or above 140 are white.
engine::Color ObserverMainUI::GetSpeedColor(int s) {
  const char* hex = nullptr;
  if (s < 0 || s > 140) return engine::Color::White();
  if (s <= 10) hex = "#ABABAB";
  else if (s <= 20) hex = "#1FB0FF";
  else if (s <= 25) hex = "#36D61A";
  else if (s <= 35) hex = "#F0D01D";
  else if (s <= 50) hex = "#FAA21E";
  else if (s <= 70) hex = "#FF351F";
  else hex = "#A51FFF";
  return Util::GetColorFromString(hex);
}

// Takes metres per second; 3.6 turns them into km/h and 140 is full scale. At 10 m/s the product
// is 0.1715, rounded to 0.171, plus 0.086 gives 0.257. Standing still gives 0.086, and speeds
// above 140 km/h are not limited here.
float ObserverMainUI::GaugeFill(float v) {
  return std::round(v * 0.6669f * 3.6f / 140.0f * 1000.0f) / 1000.0f + 0.086f;
}

void ObserverMainUI::ShowValues() {
  auto* ob = ObserverManager::Instance();
  BikeManager* bm = BikeManager::manager;
  MBike* bike = bm ? bm->GetFocusPlayer() : nullptr;
  // The bike in focus can still be the spectator's own before a switch has finished; its values
  // must not pass for those of the watched rider.
  if (ob->focusUser && bike && bike->userInfo.id != OwnId()) {
    char b[32];
    std::snprintf(b, sizeof b, "%.1f%%", static_cast<double>(bike->CurrentSlope()));
    slopeTxt->text = b;
    // Rounded to whole km/h once, so the number and its colour agree: 10.2 m/s is 36.72 and
    // becomes 37. The ring uses the exact speed.
    speed = static_cast<int32_t>(std::lround(bike->Speed() * 3.6f));
    speedTxt->text = std::to_string(speed);
    speedImg->color = GetSpeedColor(speed);
    speedImg->SetFillAmount(GaugeFill(bike->Speed()));
    candanceTxt->text = Round0(bike->Cadence()) + " <size=10>rpm</size>";
    const float hr = bike->HeartRate();
    heartRateTxt->text = Round0(hr) + " <size=10>bpm</size>";
    // A missing reference value (0) gives white, never a division by zero.
    heartRateTxt->color = hr > 0 && ob->focusUser->MHR > 0
                              ? RidingStatusData::GetOBHeartRateColor(*ob->focusUser, hr / static_cast<float>(ob->focusUser->MHR))
                              : engine::Color::White();
    const float power = bike->power;
    powerTxt->text = Round0(power) + " <size=10>W</size>";
    powerTxt->color = power > 0 && ob->focusUser->FTP > 0 ? RidingStatusData::GetOBFTPColor(power / ob->focusUser->FTP)
                                                          : engine::Color::White();
    return;
  }
  // Without a watched bike the readouts go to zero, so the last rider's values do not stay on the
  // screen.
  slopeTxt->text = "0.0%";
  speedTxt->text = "0";
  speedTxt->color = engine::Color::White();
  speedImg->color = engine::Color::White();
  speedImg->SetFillAmount(0);
  candanceTxt->text = "0 rpm";
  heartRateTxt->text = "0 bpm";
  heartRateTxt->color = engine::Color::White();
  powerTxt->text = "0 W";
  powerTxt->color = engine::Color::White();
  // A target without a usable focus is focused again here, so that a later frame can take the
  // branch above.
  if (!ob->observerNearByDataFromHTTPs.empty() && ob->targetObserverUid != -1)
    ob->FocusUser(static_cast<uint32_t>(ob->targetObserverUid.load()));
}

// Moves the view to the rider in targetObserverUid, which the caller has to set first. The result
// may come later, through the routine at the end; inSwitch stays true until then.
void ObserverMainUI::SwitchToTarget(std::function<void()> callback) {
  ++switchesStarted;
  // A call during a running switch is dropped along with its callback. If the target has changed,
  // Update notices the difference afterwards and starts again.
  if (inSwitch) return;
  auto* ob = ObserverManager::Instance();
  BikeManager* bm = BikeManager::manager;
  inSwitch = true;
  // Moved on before the outcome is known, so that after a failure the next pick is another rider;
  // a success sets it back to 0.
  ++curSearchIndex;
  // A copy, because targetObserverUid may change while the bike is being loaded, and the callbacks
  // must speak of the rider this switch was for.
  const int32_t target = ob->targetObserverUid;
  // Set at the start, as Update compares it with the target to decide whether a switch is due.
  if (bm) bm->targetBikeID = static_cast<uint32_t>(target);
  // Used by the direct and the delayed path alike. It captures by value because it can run after
  // this method has returned.
  auto success = [this, target, callback] {
    if (callback) callback();
    auto* m = ObserverManager::Instance();
    // The group id is stored before NEAR_BY_SELECT_GROUP, which tells the panels to read it.
    m->curSelectGroupId = m->GetUserGroupId(target);
    m->Publish(ObserverUIMessageType::NEAR_BY_SELECT_GROUP);
    m->Publish(ObserverUIMessageType::JUMP_2_TARGET_USER);
    m->FocusUser(static_cast<uint32_t>(target));
    curSearchIndex = 0;
    switchFailedCnt = 0;
    inSwitch = false;
  };
  // A rider who is not in the live list cannot be followed. The callback still runs, so a
  // comparison opens its panel all the same; the target goes back to -1 for Update to choose anew.
  if (!ob->GetTargetItemData(target)) {
    if (callback) callback();
    inSwitch = false;
    ++switchFailedCnt;
    ob->targetObserverUid = -1;
    engine::Log::Error("[OB] rider ", target, " is not in the live list");
    return;
  }
  if (!bm) {
    inSwitch = false;
    ++switchFailedCnt;
    ob->targetObserverUid = -1;
    return;
  }
  // A bike that already exists needs no waiting, and the switch completes within this call.
  if (MBike* b = bm->GetPlayerById(static_cast<uint32_t>(target))) {
    bm->SwitchPlayerView(b);
    success();
    return;
  }
  // The routine hangs on the game controller or the bike manager and can outlive this screen, so
  // both callbacks check the handle before they use this.
  std::weak_ptr<engine::GameObject> alive = gameObject()->Handle();
  auto* gc = GameController::manager;
  engine::StartRoutine(
      bm->SwitchPlayer(
          static_cast<uint32_t>(target),
          [alive, success] {
            if (!alive.expired()) success();
          },
          [alive, this, target] {
            if (alive.expired()) return;
            // Failure has to clear inSwitch as well, or no later switch could ever start.
            inSwitch = false;
            engine::Log::Error("[OB] the bike of rider ", target, " did not appear");
            ++switchFailedCnt;
            ObserverManager::Instance()->targetObserverUid = -1;
          }),
      gc ? gc->gameObject()->Handle() : bm->gameObject()->Handle());
}

void ObserverMainUI::BlindCheck() {
  ++blindChecks;
  auto* ob = ObserverManager::Instance();
  const auto& list = ob->observerNearByDataFromHTTPs;
  // Nothing to replace without a list or a target, and during the cool-down no new attempt is
  // made.
  if (list.empty() || ob->targetObserverUid == -1 || inSwitchFailedCD) return;
  // Counts from the time stored in lastRecv257Time; a shorter gap than kSilenceMs means the rider
  // is still heard from.
  if (ServerNow() - ob->lastRecv257Time < kSilenceMs) return;
  // A successful switch has left the index at 0, so the search for a replacement begins with the
  // first rider of the list.
  if (curSearchIndex >= static_cast<int32_t>(list.size())) curSearchIndex = 0;
  ob->targetObserverUid = static_cast<int32_t>(list[static_cast<size_t>(curSearchIndex)].id);
  engine::Log::Warning("[OB] the watched rider fell silent: rider ", ob->targetObserverUid.load(), " next");
  SwitchToTarget();
}

int ObserverMainUI::GroupCount() {
  auto* ob = ObserverManager::Existing();
  return ob ? ob->observerGroupData().GroupCount() : 0;
}

// The bar is 154 wide for one group and 158 wider for each of the next two: 154, 312, 470. The
// button stands 2 past the end, at 156, 314 or 472. Other counts get the widest form.
void ObserverMainUI::ApplyGroupLayout(int g) {
  auto* btn = engine::ui::RectTransform::Of(groupDetailBtn->gameObject());
  auto* bar = engine::ui::RectTransform::Of(groupUI);
  if (g == 2) {
    btn->SetAnchoredPosition({314, 0});
    bar->sizeDelta = {312, 80};
  } else if (g == 1) {
    btn->SetAnchoredPosition({156, 0});
    bar->sizeDelta = {154, 80};
  } else {
    btn->SetAnchoredPosition({472, 0});
    bar->sizeDelta = {470, 80};
  }
  // The strip of cards fills the bar, so the button stands at the last card's end.
  if (observerMainGroupUI) engine::ui::RectTransform::Of(observerMainGroupUI->gameObject())->sizeDelta = bar->sizeDelta;
}

void ObserverMainUI::OnObserverMsg(const ObserverUIMsg& m) {
  auto* ob = ObserverManager::Instance();
  switch (m.Type()) {
    case ObserverUIMessageType::GROUP_UPDATE: {
      const int g = GroupCount();
      // No groups is an ordinary state at the start, so it is only noted in the log.
      if (g < 1) engine::Log::Info("[OB] no groups yet");
      else if (allBtnStateShow && topBtnState == -1) topBtnState = 0;
      // Both conditions are needed: mainNeedUpdate is false while the race information panel is
      // open, and the bar must then stay hidden.
      if (g > 0 && ob->mainNeedUpdate) {
        // Three cases: all panels hidden shows neither tab, a folded top area offers only the tab
        // to unfold it, and an unfolded one shows the bar.
        if (!allBtnStateShow) {
          Show(topHideBtn, false);
          Show(topShowBtn, false);
        } else if (topBtnState != 0) {
          Show(topHideBtn, false);
          Show(topShowBtn, true);
        } else {
          Show(groupUI, true);
          Show(topHideBtn, true);
          Show(topShowBtn, false);
        }
        // Layout and cards are brought up to date even while the bar is folded, so it is right at
        // the moment it unfolds.
        ApplyGroupLayout(g);
        observerMainGroupUI->UpdateGroupUI(ob->observerGroupData());
        ob->curSelectGroupId = ob->GetUserGroupId(ob->targetObserverUid);
        ob->Publish(ObserverUIMessageType::NEAR_BY_SELECT_GROUP);
      } else {
        Show(groupUI, false);
        Show(topHideBtn, allBtnStateShow && havIcon);
        Show(topShowBtn, false);
      }
      break;
    }
    case ObserverUIMessageType::COMEPARE_USER_START: {
      std::vector<const ObserverNearByDataFromHTTP*> riders;
      // Chosen riders without a riding state are left out, as they have no distance to sort by.
      for (int32_t id : ob->compareUsers)
        if (auto* r = ob->GetRidingState(static_cast<uint32_t>(id))) riders.push_back(r);
      // Sorted by distance ridden, the farthest first, who then becomes the watched rider. Riders
      // level with each other keep the order in which they were chosen.
      std::stable_sort(riders.begin(), riders.end(),
                       [](auto* a, auto* b) { return a->totalDistance > b->totalDistance; });
      Show(nearByUIObj, true);
      Show(rightHideBtn, true);
      Show(rightShowBtn, false);
      if (uiVisableImg) uiVisableImg->sprite = uiVisableSprites[Shown(nearByUIObj) ? 1 : 0];
      if (riders.empty()) break;
      ob->targetObserverUid = static_cast<int32_t>(riders.front()->id);
      // Clears a switch that may still be running, since SwitchToTarget would otherwise drop this
      // call and the panel in its callback would not open.
      inSwitch = false;
      SwitchToTarget([this] {
        Show(observerCompareUserUI, true);
        compareUserUI->CompareUser();
      });
      break;
    }
    case ObserverUIMessageType::UI_VISABLE_SHOW: ShowPanels(); break;
    case ObserverUIMessageType::UI_VISABLE_HIDE:
      ob->Publish(ObserverUIMessageType::COMPARE_USER_OVER);
      HidePanels();
      break;
    case ObserverUIMessageType::NEAR_BY_SELECT_USER:
      Show(playerInfoCardUI->gameObject(), false);
      // The clicked row has already written the target, so the switch can start at once.
      SwitchToTarget();
      break;
    default: break;
  }
}

void ObserverMainUI::ShowPanels() {
  allBtnStateShow = true;
  auto* ob = ObserverManager::Instance();
  // Lets GROUP_UPDATE draw the bar again after the race information panel had turned that off.
  ob->mainNeedUpdate = true;
  const int g = GroupCount();
  Show(groupUI, g > 0);
  // Showing all panels also undoes an earlier fold of the top area. With neither groups nor a logo
  // it goes back to undecided.
  if (g > 0 || havIcon) {
    Show(topHideBtn, true);
    Show(topShowBtn, false);
    topBtnState = 0;
  } else {
    topBtnState = -1;
    Show(topHideBtn, false);
    Show(topShowBtn, false);
  }
  Show(rightHideBtn, true);
  Show(rightShowBtn, false);
  // The wind panel stays closed when the others return; it opens only through its own button.
  Show(windBreakUIObj, false);
  Show(matchIcon->gameObject()->parent(), !eventLogo.empty());
  Show(nearByUIObj, true);
}

void ObserverMainUI::HidePanels() {
  // Cleared so that a GROUP_UPDATE arriving while the panels are hidden shows neither tab.
  allBtnStateShow = false;
  Show(playerInfoCardUI->gameObject(), false);
  Show(groupUI, false);
  // The tabs go as well as the panels, so the button with the eye is what brings them back.
  // topBtnState is not touched.
  Show(topHideBtn, false);
  Show(topShowBtn, false);
  Show(rightHideBtn, false);
  Show(rightShowBtn, false);
  Show(windBreakUIObj, false);
  Show(matchIcon->gameObject()->parent(), false);
  Show(nearByUIObj, false);
}

void ObserverMainUI::ColourQualityButtons(int level) {
  engine::ui::Button* btns[3] = {minLevelBtn, middleLevelBtn, maxLevelBtn};
  // Marks the button whose index equals the level; a level outside 0 to 2 leaves all three grey.
  for (int i = 0; i < 3; ++i) {
    if (auto* img = btns[i]->gameObject()->GetComponent<engine::ui::Image>())
      img->color = Util::GetColorFromString(i == level ? "#F9F905" : "#7F7F7F");
    // The captions come from a list filled in Build, so the index is checked against its length.
    if (static_cast<size_t>(i) < quilityBtnTexts.size())
      quilityBtnTexts[static_cast<size_t>(i)]->color = i == level ? engine::Color::Black() : engine::Color::White();
  }
}

void ObserverMainUI::OnQuality(int level) {
  Show(observerCompareUserUI, false);
  Show(playerInfoCardUI->gameObject(), false);
  auto* gc = GameController::manager;
  UserDeviceMan* devices = gc ? gc->Get<UserDeviceMan>() : nullptr;
  // disableIndex holds the levels this device may not use; without a device manager no level is
  // barred.
  bool disabled = devices && std::find(devices->disableIndex.begin(), devices->disableIndex.end(), level) !=
                                 devices->disableIndex.end();
  if (!disabled) {
    // Stored, applied and saved at once, so a change of level does not depend on how the menu is
    // closed.
    if (gc && gc->settingsInfo) gc->settingsInfo->graphQuality = level;
    if (gc && gc->gameQualitySetting) gc->gameQualitySetting->SetQualityValue(level, true);
    SaveSettings();
    ColourQualityButtons(level);
    return;
  }
  // A barred level changes neither the setting nor the marked button; the user only gets the
  // notice.
  if (gc && gc->infoConfirmAlert)
    gc->infoConfirmAlert->ShowWithText(Tr("Tips"), Tr("Sorry,Your device cannot improve the graphics quality."),
                                       {}, {}, Tr("CONFIRM"), Tr("NO"));
}

void ObserverMainUI::ClickLog(const std::string& button) {
  // A hook that is set replaces the telemetry call and does not run beside it.
  if (hooks.clickLog) hooks.clickLog(button);
  else Telemetry::SendButtonClickEventWithTime("OB", button);
}

void ObserverMainUI::Log(const std::string& button) { ClickLog(button); }

void ObserverMainUI::SaveSettings() {
  // Called by the handlers that close the menu, which is when volume changes made with the slider
  // are written out. Without settings there is nothing to save.
  auto* gc = GameController::manager;
  if (gc && gc->settingsInfo) SystemSettingsInfo::SaveSystemInfo(*gc->settingsInfo);
}

}  // namespace quorin
