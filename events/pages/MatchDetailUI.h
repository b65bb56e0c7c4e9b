// The event page (page 11): the list of one kind of organised events (races, or group workouts
// and music group workouts) beside the detail of the selected event, with its join button,
// spectate and back buttons. A row press reads the event again and selects it; the join button
// follows the event's time gates and enrolment every frame.
//
//   UIManager::instance->ShowPage(UIPageType::MatchDetailUI);   // the selected event's kind
//   MatchDetailUI::Instance->SetInfoType("match");
//   MatchDetailUI::Instance->FetchData("match");
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "events/store/EventInfo.h"
#include "shell/MessageHub.h"
#include "shell/RideTypes.h"

namespace quorin {

class WebViewCommon;
class RuzoRMatchRankUI;
class TeamWorkoutDetailUI;
class MusicTeamDetailUI;
struct WebViewMessageInfo;

// The page's dialog titled "Tips" (the page hook when installed, else the root's confirm dialog).
void MatchDetailPopup(const std::string& text, bool twoButtons, const std::string& confirmText,
                      const std::string& cancelText, std::function<void()> confirm,
                      std::function<void()> cancel);

// A row press read and selected event `eid`.
struct ChangeSelectMatchItemMessage : HubMessage {
  int eid = 0;
};
// Every row returns to its normal look.
struct UnSelectAllMatchItemMessage : HubMessage {};

// One list row.
class MatchItem : public engine::Component {
 public:
  engine::ui::Text *roadTypeText = nullptr, *distanceText = nullptr, *timeText = nullptr,
                   *nameText = nullptr;
  engine::GameObject *roadTypeLabelObj = nullptr, *selectedImg = nullptr, *clockImage = nullptr,
                     *roadTag = nullptr;
  engine::ui::Image *typeImage = nullptr, *headImage = nullptr;
  EventInfo eventInfo;
  bool selected = false;
  std::string normalColor = "#C1C4C9", selectColor = "#FFFFFF";
  std::vector<std::string> typeIcons{"MatchType/Race", "MatchType/Group"};
  std::vector<std::string> selectIcons{"MatchIcon/Clock", "MatchIcon/ClockSelected",
                                       "MatchIcon/Race", "MatchIcon/RaceSelected"};

  void Awake() override;
  void OnDestroy() override;
  void SetContent(const EventInfo& e);
  void SetSelect();
  void SetUnSelect();
  // Every other row unselected, this one selected.
  void SetState();
  // The row press: selected look, the event read again, then the page told.
  void ClickSelf();

  // A race's distance ("800.0m", "1.0km") or a group workout's duration ("01:00:00").
  static std::string DistanceText(const EventInfo& e);

 private:
  SubscriptionToken token_;
};

class MatchDetailUI : public engine::Component {
 public:
  static MatchDetailUI* Instance;

  // Neighbours; absent ones use the session and the event store.
  struct Hooks {
    // Reads event `eid` again into the store and selects it (default: the session's GetEventInfo).
    std::function<void(int eid, std::function<void()> done, std::function<void()> failed)>
        fetchEvent;
    // Enters the selected event (default: the launcher's EnterEvent); `observer`: only watching.
    std::function<void(const EventInfo& e, bool observer)> enterEvent;
    // A dialog titled "Tips" (two buttons when `twoButtons`); `confirm` / `cancel` run on the
    // buttons labelled `confirmText` / `cancelText`.
    std::function<void(const std::string& text, bool twoButtons, const std::string& confirmText,
                       const std::string& cancelText, std::function<void()> confirm,
                       std::function<void()> cancel)>
        dialog;
    // The full-screen toast with a language text; `after` runs once it is gone.
    std::function<void(const std::string& text, std::function<void()> after)> toast;
    // Opens an outside address (the organiser's mini-program page).
    std::function<void(const std::string& url)> openUrl;
    // The team enrolment dialog (its own part) and the organiser's web form.
    std::function<void(const EventInfo& e)> teamEnroll;
    std::function<void(const EventInfo& e, int isTeam)> webEnroll;
    // The device check of a ride mode; `ready` runs when the devices it needs are connected
    // (default: ready at once; the app installs the device pages' check).
    std::function<void(MatchType mode, std::function<void()> ready)> checkDevices;
    // Reads an event's route file into the ride's route data; "" or an error.
    std::function<std::string(const std::vector<uint8_t>& bytes)> parseFitData;
    // The music group workout's class media (default: straight on); `ready` once they are there.
    std::function<void(const EventInfo& e, std::function<void()> ready)> prepareClassMusic;
    // Copies the team's invite text (the organiser form's part).
    std::function<void(int eid, const std::string& teamName)> copyTeamCode;
    // Switches the spectator state on after a watcher's entry.
    std::function<void()> observerEntered;
    // Seconds since 1970 of the device clock (the press gaps).
    std::function<int64_t()> nowSeconds;
    // Opens the race information panel of the selected event, read-only, under `parent`.
    std::function<void(engine::GameObject* parent)> openRaceInformation;
    // True when the rider's paired devices measure no power of their own (a speed or cadence
    // sensor, or none yet), so that a race refusing speed-only devices concerns them (default:
    // true).
    std::function<bool()> speedOnlyDevices;
    // Shows the route of race `e`: its minimap drawn in `mapView` and its elevation strip built
    // under `strip` (the app installs the route previews; default: nothing shown).
    std::function<void(const EventInfo& e, engine::GameObject* mapView, engine::GameObject* strip)> showRoute;
  };
  static inline Hooks hooks;

  // What the join button shows: its label key, whether it responds, its label colour.
  struct JoinState {
    std::string key;
    bool interactable = false;
    std::string color;
    bool operator==(const JoinState&) const = default;
  };
  // The join button of event `e` at server time `nowMs`.
  static JoinState JoinButtonState(const EventInfo& e, int64_t nowMs, bool downloadOver);
  // The enrolment count text of `e` (`tip` after the number); `previous` when no rule applies.
  static std::string OrderStatusText(const EventInfo& e, const std::string& tip,
                                     const std::string& previous);

  std::vector<EventInfo> curShowItems;
  int jumpIndex = 1;
  int curType = 0;  // 1 races, 0 group workouts
  bool downloadOver = true, inDownloading = false, inDetailPage = true;
  int64_t startBtnTimestamp = 0;
  float waitTime = 8;
  std::string title;

  engine::GameObject *noEventObj = nullptr, *listObj = nullptr, *content = nullptr,
                     *detailObj = nullptr, *matchGO = nullptr, *allowSpeedBg = nullptr,
                     *isCountry = nullptr, *seriesIcon = nullptr;
  // The route preview: the race's minimap and its elevation strip, under their captions.
  engine::GameObject *routeMapView = nullptr, *elevationTransform = nullptr;
  engine::ui::Text* joinHint = nullptr;  // why the join button waits (the course not downloaded)
  engine::ui::Text *noEventText = nullptr, *joinText = nullptr, *curNameText = nullptr,
                   *timeText = nullptr, *nameText = nullptr, *winText = nullptr, *desText = nullptr,
                   *distanceText = nullptr, *climbText = nullptr, *durationText = nullptr,
                   *orderNumText = nullptr, *allowSpeedText = nullptr, *groupTypeText = nullptr;
  engine::ui::Button *joinBtn = nullptr, *backBtn = nullptr, *observerBtn = nullptr,
                     *retryBtn = nullptr;
  engine::ui::Button* elevationButton = nullptr;  // the race information panel

  static MatchDetailUI* Build(engine::GameObject* parent);
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void OnDestroy() override;

  void SetInfoType(const std::string& type);
  // Reloads the list of the kind, then the rows and the selected event's detail.
  void FetchData(const std::string& type);
  void SetMatchItems();
  void SetEventInfo(const EventInfo& e);
  void SetMatchInfo(const EventInfo& e);
  void SetOrderStatus();
  void SwitchMatchItem();
  void SetNoEventText(const std::string& text) { noEventText->text = text; }
  // The row views (in display order).
  std::vector<MatchItem*> Rows() const;

  // The join button's decision: enrol, offer to cancel, refuse with a reason or enter.
  void HandleEnterEvent();
  // Plain enrolment: join (true) or quit (false) the selected event.
  void OrderAndQuitOperation(bool isOrdered, std::function<void()> callback = {});
  // Organiser enrolment: enrol (true) or cancel (false) with the organiser.
  void RuzoRMatchApply(bool apply, std::function<void()> callBack = {});
  void OnEnrollTeamClick();
  void OnEnrollNoTeamClick();
  // The refusal tip with the server's text.
  void TipUI(const std::string& msg);
  // Entering as a rider: the team's access, the event read again, the device check, then what
  // the event needs (route file, class music) and the launcher.
  void EnterEvent(int eid);
  void EnterFunc();
  // Entering as a watcher: the event read again, then the launcher with the observer flag.
  void EnterEventObserver(int eid);
  // Reads the event again and redraws it; `after` runs once it was redrawn.
  void requestMatchInfo(const EventInfo& e, std::function<void()> after = {});

  // --- the organiser's web form over the page ---
  // Opens the form (or an offline race's organiser page) with the rider's parameters; an empty
  // address does nothing.
  void ShowRiraWebView(const std::string& toOpenUrl);
  // Closes the form, reloads the event and offers the team invitation after a team enrolment.
  void CloseRiraWebView();
  // Handles one message of the form.
  void ParseWebViewMessage(const std::string& msg);
  // Opens the series form of the selected event through the root's page host.
  void SeriesEnroll();
  // Copies the team invitation of event `eid` for team `tn`.
  void CopyTeamCode(int eid, const std::string& tn);
  // The form's address for event `e`: the parameters in their order; the token only over https
  // to the app's hosts.
  static std::string FormAddress(const std::string& url, const EventInfo& e, const std::string& token,
                                 int connectMode, const std::string& deviceInfo,
                                 const std::string& version, const std::string& teamName, int isTeam,
                                 int isCreateTeam);
  // The address with the value of its "tk" parameter masked (for the log).
  static std::string MaskToken(const std::string& url);
  // The page's own form host (made on first use).
  WebViewCommon* FormHost();
  engine::GameObject* riraWebviewImage = nullptr;
  // --- the map download of races on downloadable maps ---
  engine::ui::Button* downloadMapBtn = nullptr;
  engine::ui::Text* downloadPercent = nullptr;
  engine::ui::Image* downloadingPercent = nullptr;
  std::vector<engine::GameObject*> downloadBtnChilds;
  float joinBtnWidth = 180;
  // The selected race's map state: ready, downloading (joined), or the download button offered.
  // The join button's width (narrower beside the download button) and its caption's with it.
  void SetJoinWidth(float w);
  void CheckMapState(const EventInfo& e);
  void DownloadMap();
  void HandleDownloadEvent();
  void OnMapDownloading();
  void OnMapDownloadFinish();
  void OnMapDownloadCancel();
  // The size dialog's megabytes: whole KiB / 1024 + 1, two decimals.
  static std::string MapSizeText(int64_t bytes);
  // "下载<percent x 100>%...".
  static std::string ProgressText(float percent);

  // --- the live classes' detail panels ---
  TeamWorkoutDetailUI* teamWorkoutDetailUI = nullptr;
  MusicTeamDetailUI* musicTeamDetailUI = nullptr;
  // Shows the group workout's or the music class's panel for `e` (none for a race).
  void ShowClassDetail(const EventInfo& e);
  // After enrolling in a live music class: offers to download its music now.
  void DownloadMusic();

  // --- poster sharing ---
  engine::ui::Button* shareButton = nullptr;
  // Downloads the selected event's poster (without the rider's token) into the rider's folder
  // and hands it to the share sheet.
  void OnShareClick();
  // The poster's file name "name.ext" from its address, made of plain characters only.
  static std::string PosterFileName(const std::string& posterUrl);

  // --- the rank tab of organiser events ---
  RuzoRMatchRankUI* ruzoRMatchRankUI = nullptr;
  // Switches between the detail (false) and the rank tab (true).
  void ShowRankTab(bool ranks);
  // The two tabs at the page's head (the shown one lit).
  engine::ui::Button *detailToggle = nullptr, *rankToggle = nullptr;
  void ShowTabLooks();
  // The individual ranks of the selected event (an ended one), then the panel; a failed request
  // says so and may be asked again.
  void RequestMatchRankData();
  // The team button (enrolled as a team) with the team's name and badge.
  engine::ui::Button* teamBtn = nullptr;
  engine::ui::Text* teamNameTxt = nullptr;
  engine::ui::Image *teamIcon = nullptr, *teamIconBg = nullptr;
  // The organiser's avatar (its logo; a press opens the organiser's page) and the race's type
  // line (online / offline; an offline race's line opens its organiser page on `mapUrl`).
  engine::ui::Button *headMatch = nullptr, *matchTypeBtn = nullptr;
  engine::ui::Text* matchTypeText = nullptr;
  void SetTeamButton(const EventInfo& e);
  bool showOfflineWebview = false;
  // Whether the rider is a shop user (the home data's shop block; the app installs it).
  static inline std::function<bool()> isShopUser;

  engine::GameObject* teamEnrollPanelObj = nullptr;
  engine::ui::Button *teamEnrollBtn = nullptr, *noTeamEnrollBtn = nullptr;
  engine::GameObject* joinLoadingImg = nullptr;
  bool isEnrollInWebButSelectInApp = false;
  int isTeam = 0;

  void OnJoinClick();
  void OnObserverClick();
  // The race information panel (4 s after the last accepted press).
  void InstantiateRaceUI();
  void OnBackClick();

 private:
  void OnFormClosed();
  // The organiser race's type line (online / offline).
  void SetMatchTypeLine(const EventInfo& e);
  // The texts of the detail that follow the language: the start, the enrolment count, the
  // duration and the organiser's lines, each made of a language text and the event's values.
  void ShowLanguageTexts(const EventInfo& e);
  std::string textsLanguage;  // the language ShowLanguageTexts last wrote in
  void WebEnroll(const EventInfo& e, int team);
  void OfferTeamCode(std::function<int()> eidNow);
  bool FormMessage(const WebViewMessageInfo& info);
  void ShowEmpty(const std::string& key, bool retry);
  std::string lastType_;
  SubscriptionToken changeSelectToken_, refreshTeamBadgeToken_;
  bool built_ = false;
};

}  // namespace quorin
