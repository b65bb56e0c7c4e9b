// The home page (UIPageType::HomePage): the rider's hub between rides. A header with avatar,
// nickname, level and challenge stars; the machine selector and the device status button; the
// entries to the other pages; the soon-start strip and the recent developments feed; and the
// duties of its opening and refresh (saved machine applied, notices then home data then header,
// guides, restore offer, survey uploads, outside-device prompt, real-name check). Guests see
// the guest login panel instead of every rider-only entry.
//
// Entries open their page through the page manager, or the handler a later subsystem installs
// in `HomepageUI::hooks.entries`, and publish a HomeEntryMessage.
//
//   HomepageUI::hooks.entries[UIPageType::QuickPlayUI] = [] { OpenQuickPlay(); };
//   HomeKit::ShowPage(UIPageType::HomePage);
//   HomepageUI::instance->startBtn->Click();
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "devices/DeviceTypes.h"
#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "net/api/records/ProfileRecords.h"
#include "shell/MessageHub.h"
#include "shell/UIManager.h"

namespace quorin {

class OptionsUI;
class RecentDevelopmentsUI;
class SoonStartUI;

// What the home page needs of subsystems built after it; each empty member is skipped (logged
// where the rider would miss it).
struct HomepageHooks {
  // The handler behind an entry, in place of showing its page.
  std::map<UIPageType, std::function<void()>> entries;
  // The record stream's offer to restore an unfinished ride (one frame after the page is made).
  std::function<void()> tryToRestoreRecordInIndex;
  // EventManager.joinCallback: a pending entry continuation, run once.
  std::function<void()> runJoinCallback;
  // CheckDeviceBeforeEnter.ResetData.
  std::function<void()> resetDeviceCheck;
  // Rooms: the rider left a room for the ride / a room state exists / rejoin / leave.
  std::function<bool()> isKeepRoom, inRoom;
  std::function<void()> joinRoomFromHomepage, requestLeaveRoom;
  // Open rooms: the rider comes back from a ride of an open room (the page opens it again).
  std::function<void()> returnToOpenRoom;
  // MedalController.SetAnisoLevel.
  std::function<void(int level)> setAnisoLevel;
  // Fills the rank ticker's frame (once, when the page is made).
  std::function<void(engine::GameObject* broadcastPanel)> makeTicker;
  // The full-screen picture viewer: made under the page (returns its object, shown by
  // `showDetailImage` with the picture's address); unset, a plain picture panel stands in.
  std::function<engine::GameObject*(engine::GameObject* page)> makeDetailImage;
  std::function<void(engine::GameObject* viewer, const std::string& url)> showDetailImage;
  // Fills the page with the activity banners (once, when the page is made).
  std::function<void(engine::GameObject* page)> makeBanners;
  // The user-survey bridge's start.
  std::function<void()> initSurveyBridge;
  // PlayerInit.FreshView when a showroom rider model exists.
  std::function<void()> freshPlayerView;
  // The showroom's touch rotation on the page's view of it (once, when the page is made), and
  // the showroom camera's touch orbit switched off before a page covers the home view.
  std::function<void(engine::GameObject* showroomView)> makeShowroom;
  std::function<void()> stopShowroomOrbit;
  // The home guide overlay's first step (HomeGuideUI.ShowStep(0)) and the device guide.
  std::function<void()> showHomeGuide;
  std::function<bool()> deviceGuideExists;
  std::function<void()> makeDeviceGuide;
  // The ride survey store (CSRCode): start, a new file whose survey is open, the wish to upload,
  // the survey dialog, the records waiting for upload and the removal of an uploaded one.
  struct Survey {
    std::function<void()> init;
    std::function<bool()> createNewFileOpen, showCSR;
    std::function<void()> showDialog;
    std::function<std::vector<api::ResearchDetail>()> pending;
    std::function<void(const std::string& path)> clear;
  } survey;
  // The outside-maker records (ActivityRecordManager): a first record waits, the account is
  // bound, the prompt may show, never show it again, the record key and its removal, and the
  // outside-platform account page.
  struct OutsideRecords {
    std::function<bool()> hasFirstRecord, isBound, mayPrompt;
    std::function<void()> setPromptShown, clearFirstRecord, openAccountPage;
    std::function<std::string()> firstRecordKey;
  } outside;
};

class HomepageUI : public engine::Component {
 public:
  static HomepageUI* instance;
  static inline HomepageHooks hooks;
  // The device guide was shown in this run (per rider id).
  static inline std::map<uint32_t, bool> deviceGuideShown;

  // --- views ---
  std::string guestHead = "img_guest_head";
  engine::ui::Button *loginBtn = nullptr, *campBtn = nullptr, *equipBtn = nullptr, *communityBtn = nullptr,
                     *startBtn = nullptr, *freeRideBtn = nullptr, *exploreBtn = nullptr, *setBtn = nullptr, *recordBtn = nullptr, *avatarAlertBtn = nullptr,
                     *deviceBtn = nullptr, *sportTypeBtn = nullptr, *noSignalBtn = nullptr, *noConnectBtn = nullptr,
                     *selectBikeBtn = nullptr, *selectSpinBikeBtn = nullptr, *selectRowerBtn = nullptr;
  engine::GameObject *broadcastPanel = nullptr, *changeIcon = nullptr, *sportTypeBtnPanel = nullptr,
                     *showDetialUI = nullptr;
  engine::ui::Image *avatarImage = nullptr, *avatarRemindeImage = nullptr, *sportTypeImg = nullptr,
                    *headFrame = nullptr, *sportOpenImg = nullptr;
  engine::ui::Text *sportTypeText = nullptr, *nickNameText = nullptr, *levelText = nullptr, *starText = nullptr;
  std::vector<std::string> spriteTypeOfSport{"img_bike", "img_spinbike", "img_rower"};
  std::vector<std::string> headFrames{"img_frame_guest", "img_frame_rider"};
  SoonStartUI* soonStartUI = nullptr;
  RecentDevelopmentsUI* recentDevelopmentsUI = nullptr;
  std::string showDetailUrl;  // showDetialUI.url
  engine::ui::Button* menuBtn = nullptr;  // opens the side menu
  engine::ui::Button* modesBtn = nullptr;  // opens the quick-play mode picker
  OptionsUI* optionsUI = nullptr;
  // The showroom: the picture of the rider's 3D model between the soon-start strip and the feed
  // (the page's background colour until the showroom's camera draws into it).
  engine::ui::RawImage* showroomView = nullptr;
  static constexpr engine::Vector2 kShowroomPos{95, -215}, kShowroomSize{330, 340};

  // --- state ---
  const std::vector<BLEType> deviceTypes{BLEType::Fec, BLEType::Power, BLEType::Speed,
                                         BLEType::Heart, BLEType::Cadence, BLEType::ZOLO};
  const std::vector<BLEType> deviceTypes1{BLEType::SpinningBike, BLEType::Heart};
  const std::vector<BLEType> deviceTypes2{BLEType::Rower, BLEType::Heart};
  std::vector<BLEType> curDeviceTypes;
  int tryTime = 0;
  bool isDeviceConnect = false, isDeviceNoSignal = false;
  bool initMode = false;
  int headerFills = 0;  // times the header took home data (step B)
  // The page's last request for its data failed: it shows what it showed before (nothing, at
  // first). Cleared when it asks again.
  bool homeRequestFailed = false;

  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDestroy() override;

  // The refresh chain: notices, then home data, then header and guides.
  void UpdateUI();
  void InitMode();
  void UpdateSportType();
  // Places the side column's offered entries one under the other from its top.
  void StackMenu();
  void ShowHomeGuideUI();
  void CheckSystemCopyBuffer();
  void InitCSRFollow();
  void UploadCSRFile();
  void UploadCSRFileToServer(api::ResearchDetail record);
  // One pass of the device icon loop (the loop runs it every second while the home page is in
  // front).
  void SetUIStatusOnce();
  // Opens the machine selector when closed, else closes it.
  void ToggleSelector();

  // The rider level: the index of the first threshold above `experience`, else the last index.
  static int LevelOf(int64_t experience, const std::vector<int64_t>& thresholds);

 private:
  void Wire();
  void Entry(UIPageType page, bool closeOther = false, bool gate = true);
  void SelectMachine(ConnectMode mode);
  void CloseSelector();
  void OnNotices();
  void OnHomeData();
  void OutsideDevicePrompt();
  SubscriptionToken homepageToken_, changeSportToken_, showDetailImageToken_;
};

}  // namespace quorin
