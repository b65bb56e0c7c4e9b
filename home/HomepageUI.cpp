/*
 * Builds the home page's views in code and keeps them filled from the network, the chosen machine
 * and the linked devices. Awake creates the objects first and wires clicks and background work
 * afterwards, because those steps touch the finished views; Start then runs the first refresh and
 * subscribes to the hub. A refresh is a chain of replies: UpdateUI asks for notices, OnNotices
 * asks for home data, and OnHomeData fills the header and picks a guide. A machine change enters
 * that chain as a published message, not a direct call. Hooks used by Awake must be installed
 * before the page is made, and network replies reach the page through a weak handle because it may
 * be gone by then.
 */
#include "home/HomepageUI.h"
#include "foundation/DialogKit.h"
#include "engine/text/Texts.h"

#include <charconv>

#include "devices/bridge/BLEBridge.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/Scene.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/ui/Input.h"
#include "foundation/InfoConfirmAlert.h"
#include "foundation/UtilText.h"
#include "home/HomeKit.h"
#include "home/HomeMessages.h"
#include "home/HomepageMsgMan.h"
#include "home/OptionsUI.h"
#include "home/RecentDevelopmentsUI.h"
#include "home/SoonStartUI.h"
#include "net/pictures/AvatarDownload.h"
#include "net/session/NetworkController.h"
#include "shell/HubMessages.h"
#include "shell/SceneFlow.h"
#include "services/SystemCopyBuffer.h"
#include "foundation/UtilColor.h"

namespace quorin {

// Set in Awake and cleared in OnDestroy, so it is null while no page exists.
HomepageUI* HomepageUI::instance = nullptr;

namespace {

// Tints of the selector button's icon and label. The closed tint also serves, while the panel is
// open, for the machines that are not the current one.
const char* kClosedColour = "#FFFFFF";
const char* kOpenColour = "#C1C4C9";

// Leaves a trace in the log when a hook is empty, for the steps whose absence would show.
void Skipped(const char* what) { engine::Log::Info("[Home] nothing installed for ", what); }

}  // namespace

// The comparison is strict, so reaching a threshold exactly already counts as passing it. With {0,
// 100, 300}, an experience of 50 gives 1, 100 gives 2, and 5000 passes them all and gives the last
// index, 2.
int HomepageUI::LevelOf(int64_t experience, const std::vector<int64_t>& thresholds) {
  for (size_t i = 0; i < thresholds.size(); ++i)
    if (thresholds[i] > experience) return static_cast<int>(i);
  // The empty case is split off because size() is unsigned and subtracting 1 from zero would wrap
  // to a huge number.
  return thresholds.empty() ? 0 : static_cast<int>(thresholds.size() - 1);
}

// Order matters here: CloseSelector, StackMenu and Wire dereference views made above them, and the
// sibling indexes are set only after the last child has been added.
void HomepageUI::Awake() {
  instance = this;
  auto* go = gameObject();
  HomeKit::MakeImage(go, "bg", {0, 0}, {1920, 1080}, HomeKit::HexColor("#1B1E27"));
  // The showroom under everything else; drags on it turn the rider's model.
  showroomView = HomeKit::MakeRect(go, "showroomView", kShowroomPos, kShowroomSize)->AddComponent<engine::ui::RawImage>();
  showroomView->color = HomeKit::HexColor("#1B1E27");
  showroomView->raycastTarget = true;
  // This hook gets the view as soon as it exists, before the header and entries are created.
  if (hooks.makeShowroom) hooks.makeShowroom(showroomView->gameObject());
  // Header.
  avatarAlertBtn = HomeKit::MakeButton(go, "avatarAlertBtn", {-860, 470}, {96, 96});
  avatarImage = HomeKit::MakeImage(avatarAlertBtn->gameObject(), "avatarImage", {0, 0}, {88, 88});
  avatarImage->sprite = "Avatar/Default";  // until the rider's own picture is here
  headFrame = HomeKit::MakeImage(avatarAlertBtn->gameObject(), "headFrame", {0, 0}, {96, 96});
  avatarRemindeImage = HomeKit::MakeImage(avatarAlertBtn->gameObject(), "avatarRemindeImage", {40, 40}, {16, 16},
                                          Util::AccentColor());
  avatarRemindeImage->sprite = "Icon/Dot";  // a round reminder dot in its colour
  nickNameText = HomeKit::MakeText(go, "nickNameText", {-660, 490}, {280, 36}, "", 24);
  // The level and the stars in one row under the name, from its left edge.
  levelText = HomeKit::MakeText(go, "levelText", {-740, 450}, {120, 28});
  levelText->alignment = engine::ui::TextAnchor::MiddleLeft;
  // The challenge stars: the star before their count says what it counts.
  HomeKit::MakeImage(go, "starIcon", {-690, 450}, {28, 28})->sprite = "img_star_full";
  starText = HomeKit::MakeText(go, "starText", {-610, 450}, {120, 28});
  starText->alignment = engine::ui::TextAnchor::MiddleLeft;
  loginBtn = HomeKit::MakeButton(go, "loginBtn", {-400, 470}, {160, 56}, Tr("LOGIN"));
  // Machine selector and device status.
  sportTypeBtn = HomeKit::MakeButton(go, "sportTypeBtn", {300, 470}, {220, 64});
  sportTypeImg = HomeKit::MakeImage(sportTypeBtn->gameObject(), "sportTypeImg", {-70, 0}, {56, 56});
  sportTypeText = HomeKit::MakeText(sportTypeBtn->gameObject(), "sportTypeText", {30, 0}, {140, 40});
  sportTypeText->alignment = engine::ui::TextAnchor::MiddleLeft;
  changeIcon = HomeKit::MakeRect(sportTypeBtn->gameObject(), "changeIcon", {96, 0}, {20, 20});
  sportOpenImg = HomeKit::MakeImage(sportTypeBtn->gameObject(), "sportOpenImg", {96, 0}, {20, 20});
  sportOpenImg->sprite = "Icon/Open";
  sportTypeBtnPanel = HomeKit::MakeRect(go, "sportTypeBtnPanel", {300, 300}, {220, 240});
  engine::ui::RectTransform::Of(sportTypeBtnPanel)->overlay = true;  // the selector drops over the page
  auto* selectorPlate = HomeKit::MakeImage(sportTypeBtnPanel, "bg", {0, 0}, {220, 240}, HomeKit::HexColor("#2E3340"));
  selectorPlate->raycastTarget = true;
  DialogKit::AddEdge(selectorPlate);
  selectBikeBtn = HomeKit::MakeButton(sportTypeBtnPanel, "selectBikeBtn", {0, 80}, {200, 64}, Tr("BIKE"));
  selectSpinBikeBtn = HomeKit::MakeButton(sportTypeBtnPanel, "selectSpinBikeBtn", {0, 0}, {200, 64}, Tr("SPIN BIKE"));
  selectRowerBtn = HomeKit::MakeButton(sportTypeBtnPanel, "selectRowerBtn", {0, -80}, {200, 64}, Tr("Rower"));
  // The three device buttons share one position; SetUIStatusOnce shows exactly one of them at a
  // time.
  deviceBtn = HomeKit::MakeButton(go, "deviceBtn", {600, 470}, {140, 64}, Tr("DEVICE"));
  noConnectBtn = HomeKit::MakeButton(go, "noConnectBtn", {600, 470}, {140, 64}, Tr("NO DEVICE"));
  noSignalBtn = HomeKit::MakeButton(go, "noSignalBtn", {600, 470}, {140, 64}, Tr("NO SIGNAL"));
  setBtn = HomeKit::MakeButton(go, "setBtn", {840, 470}, {140, 64}, Tr("SETTINGS"));
  // Entries.
  startBtn = HomeKit::MakeButton(go, "startBtn", {0, -440}, {360, 96}, Tr("START"));
  // The free-ride route page and the explore map.
  freeRideBtn = HomeKit::MakeButton(go, "freeRideBtn", {-420, -440}, {300, 96}, Tr("FREE RIDE"));
  exploreBtn = HomeKit::MakeButton(go, "exploreBtn", {420, -440}, {300, 96}, Tr("EXPLORE"));
  campBtn = HomeKit::MakeButton(go, "campBtn", {-810, 220}, {200, 72}, Tr("Training camp"));
  equipBtn = HomeKit::MakeButton(go, "equipBtn", {-810, 130}, {200, 72}, Tr("Equip"));
  communityBtn = HomeKit::MakeButton(go, "communityBtn", {-810, 40}, {200, 72}, Tr("Community"));
  recordBtn = HomeKit::MakeButton(go, "recordBtn", {-810, -50}, {200, 72}, Tr("Activities"));
  broadcastPanel = HomeKit::MakeRect(go, "broadcastPanel", {0, 380}, {800, 40});
  if (hooks.makeTicker) hooks.makeTicker(broadcastPanel);
  if (hooks.makeBanners) hooks.makeBanners(go);
  soonStartUI = SoonStartUI::Create(go);
  recentDevelopmentsUI = RecentDevelopmentsUI::Create(go);
  // The hook may be unset or return null; both cases fall through to the plain panel below, so
  // showDetialUI is non-null from here on.
  if (hooks.makeDetailImage) showDetialUI = hooks.makeDetailImage(go);
  if (!showDetialUI) {
    showDetialUI = HomeKit::MakeRect(go, "showDetialUI", {0, 0}, {1920, 1080});
    // The full-screen picture; a tap closes it.
    HomeKit::MakeImage(showDetialUI, "picture", {0, 0}, {1600, 900})->raycastTarget = true;
    // The click area is the panel itself, while the picture inside it is the raycast target that
    // catches the tap.
    showDetialUI->AddComponent<engine::ui::Button>()->onClick.AddListener([this] { showDetialUI->SetActive(false); });
  }
  showDetialUI->SetActive(false);
  menuBtn = HomeKit::MakeButton(go, "menuBtn", {-860, 360}, {96, 64}, Tr("MENU"));
  modesBtn = HomeKit::MakeButton(go, "modesBtn", {-810, -140}, {200, 72}, Tr("Modes"));
  // The menu button is made apart from the column, so modesBtn is the last entry StackMenu needs;
  // from here it can place the whole column.
  StackMenu();
  optionsUI = OptionsUI::Create(go);
  // The machine selector drops over the notices; the side menu slides over everything.
  sportTypeBtnPanel->SetSiblingIndex(static_cast<int>(go->children().size()) - 1);
  // Moved after the selector so that it takes the last index and ends up above it; swapping these
  // two lines would put the selector over the side menu.
  optionsUI->gameObject()->SetSiblingIndex(static_cast<int>(go->children().size()) - 1);

  // When the page object is first created, in this order.
  CloseSelector();
  // All three device buttons start hidden because the loop below waits a second before its first
  // pass, and until then the device state is unknown.
  noConnectBtn->gameObject()->SetActive(false);
  noSignalBtn->gameObject()->SetActive(false);
  deviceBtn->gameObject()->SetActive(false);
  if (hooks.runJoinCallback) hooks.runJoinCallback();
  // The device icon loop belongs to the page manager; it stops when this page is gone.
  auto page = go->Handle();
  engine::Component* host = UIManager::instance ? static_cast<engine::Component*>(UIManager::instance) : this;
  // The lambda captures nothing and takes the handle as a parameter: a coroutine copies its
  // parameters into its own frame, while captures would die with the temporary lambda. The handle
  // is weak, so the loop does not keep the page alive.
  host->StartCoroutine([](std::weak_ptr<engine::GameObject> page) -> engine::Task<void> {
    for (;;) {
      co_await engine::WaitSeconds(1.0);
      auto p = page.lock();
      if (!p || p->destroyed()) co_return;
      // Another page being in front only skips this pass; the loop goes on and picks the status up
      // again when the home page returns.
      if (!UIManager::instance || !UIManager::instance->IsHomePage()) continue;
      if (auto* ui = p->GetComponent<HomepageUI>()) ui->SetUIStatusOnce();
    }
  }(page));
  if (!HomeKit::IsGuest()) {
    StartCoroutine([]() -> engine::Task<void> {
      // Waits one frame so the offer comes after the rest of this Awake has run.
      co_await engine::NextFrame();
      if (hooks.tryToRestoreRecordInIndex) hooks.tryToRestoreRecordInIndex(); else Skipped("the restore offer");
    }());
  }
  if (hooks.resetDeviceCheck) hooks.resetDeviceCheck();
  Wire();
  InitCSRFollow();
  changeIcon->SetActive(true);
  loginBtn->gameObject()->SetActive(HomeKit::IsGuest());
  OutsideDevicePrompt();
  if (hooks.initSurveyBridge) hooks.initSurveyBridge();
}

// The first refresh is called directly, before the subscriptions exist; later ones arrive as
// HomepageUIMessage.
void HomepageUI::Start() {
  UpdateUI();
  if (auto* hub = HomeKit::Hub()) {
    // A machine change is turned into the general refresh message, so this page and other
    // listeners to HomepageUIMessage update from one signal.
    changeSportToken_ = hub->Subscribe<ChangeSportTypeMessage>([](const ChangeSportTypeMessage&) {
      HomeKit::Publish(HomepageUIMessage{});
    });
    // These handlers hold a raw `this`, which is why OnDestroy must unsubscribe the tokens.
    homepageToken_ = hub->Subscribe<HomepageUIMessage>([this](const HomepageUIMessage&) { UpdateUI(); });
    showDetailImageToken_ = hub->Subscribe<ShowDetailImageMessage>([this](const ShowDetailImageMessage& m) {
      // The address is stored even when no viewer hook is set, so it tells which picture was asked
      // for last.
      showDetailUrl = m.key;
      if (hooks.showDetailImage) hooks.showDetailImage(showDetialUI, m.key);
      else showDetialUI->SetActive(true);
      CloseSelector();
    });
  }
  // The return target after a camp ride.
  if (SceneFlow::backAnchorInfo && SceneFlow::backAnchorInfo->type == MatchType::MusicWorkout) {
    std::string id = SceneFlow::backAnchorInfo->GetId();
    int64_t camp = 0;
    auto [p, ec] = std::from_chars(id.data(), id.data() + id.size(), camp);
    // The id must be a number from end to end: "42" opens camp 42, while "42a" stops parsing
    // early, leaves p short of the end and is ignored, as is an id too large for 64 bits.
    if (!id.empty() && ec == std::errc() && p == id.data() + id.size()) {
      HomeKit::ShowPage(UIPageType::TrainingCampUI);
      JumpCampDetail m;
      m.id = camp;
      HomeKit::Publish(m);
    }
  }
  // A room kept for the ride is shown and rejoined; a room that still exists but was not kept is
  // left instead. The two cases exclude each other, while the open-room step after them runs
  // either way.
  if (hooks.isKeepRoom && hooks.isKeepRoom()) {
    HomeKit::ShowPage(UIPageType::RoomUI);
    if (hooks.joinRoomFromHomepage) hooks.joinRoomFromHomepage();
  } else if (hooks.inRoom && hooks.inRoom() && hooks.requestLeaveRoom) {
    hooks.requestLeaveRoom();
  }
  if (hooks.returnToOpenRoom) hooks.returnToOpenRoom();
  if (hooks.setAnisoLevel) hooks.setAnisoLevel(2);
}

void HomepageUI::OnEnable() {
  // Runs each time the page is enabled, not just on creation, so coming back to it also ends
  // watching mode.
  if (auto* gc = GameController::manager) gc->isWatchingMode = false;
}

void HomepageUI::OnDestroy() {
  if (auto* hub = HomeKit::Hub()) {
    hub->Unsubscribe(homepageToken_);
    hub->Unsubscribe(changeSportToken_);
    hub->Unsubscribe(showDetailImageToken_);
  }
  // Undoes the level 2 that Start set for the time the page exists.
  if (hooks.setAnisoLevel) hooks.setAnisoLevel(1);
  // A newer page may already have put itself here in its Awake; clearing without the check would
  // drop that one.
  if (instance == this) instance = nullptr;
}

// Common path of the entry buttons. With `gate` set, a true result from CheckShowGuestLogin stops
// everything, including the message. `closeOther` matters only when the page is shown directly,
// since an installed handler takes no arguments.
void HomepageUI::Entry(UIPageType page, bool closeOther, bool gate) {
  auto* gc = GameController::manager;
  if (gate && gc && gc->CheckShowGuestLogin()) return;
  auto it = hooks.entries.find(page);
  // The second test covers a key that exists with an empty function, which operator[] on the map
  // can create and which would throw when called.
  if (it != hooks.entries.end() && it->second)
    it->second();
  else
    HomeKit::ShowPage(page, closeOther);
  // Published whether a handler or the page manager did the opening, so listeners need not know
  // which.
  HomeEntryMessage m;
  m.page = page;
  HomeKit::Publish(m);
}

void HomepageUI::Wire() {
  setBtn->onClick.AddListener([this] { Entry(UIPageType::Settings); });
  avatarAlertBtn->onClick.AddListener([this] {
    auto* gc = GameController::manager;
    // Checked here rather than inside Entry because the message and the camera reset below must
    // also be held back. Entry then gets gate = false so the check does not run twice.
    if (gc && gc->CheckShowGuestLogin()) return;
    Entry(UIPageType::MyInfoUI, true, false);
    HomeKit::Publish(FreshMyInfoUIStatus{});
    if (auto* cam = engine::GameObject::FindObject("Camera_00"))
      cam->transform().SetLocalRotation(engine::Quaternion::Identity());
  });
  campBtn->onClick.AddListener([this] {
    if (hooks.resetDeviceCheck) hooks.resetDeviceCheck();
    Entry(UIPageType::TrainingCampUI);
  });
  equipBtn->onClick.AddListener([this] {
    auto* gc = GameController::manager;
    if (gc && gc->CheckShowGuestLogin()) return;
    // The orbit is stopped before the camera is turned back, so a running touch orbit cannot move
    // it off the identity rotation again.
    if (hooks.stopShowroomOrbit) hooks.stopShowroomOrbit();
    if (auto* cam = engine::GameObject::FindObject("Camera_00"))
      cam->transform().SetLocalRotation(engine::Quaternion::Identity());
    Entry(UIPageType::Equip, true, false);
  });
  communityBtn->onClick.AddListener([this] { Entry(UIPageType::CommunityUI); });
  recordBtn->onClick.AddListener([this] { Entry(UIPageType::Activities); });
  // Passes gate = false, so this click runs no guest check before its handler or page.
  startBtn->onClick.AddListener([this] { Entry(UIPageType::QuickPlayUI, false, false); });
  // The mode picker itself (the start entry may be taken by a direct ride).
  modesBtn->onClick.AddListener([] {
    // Goes around Entry on purpose of behaviour: a handler installed under QuickPlayUI would
    // otherwise run instead of the picker. The message is therefore published by hand.
    HomeKit::ShowPage(UIPageType::QuickPlayUI, false);
    HomeEntryMessage m;
    m.page = UIPageType::QuickPlayUI;
    HomeKit::Publish(m);
  });
  freeRideBtn->onClick.AddListener([this] { Entry(UIPageType::FreeRide); });
  exploreBtn->onClick.AddListener([this] { Entry(UIPageType::ExploreFreeRide); });
  for (auto* b : {deviceBtn, noConnectBtn, noSignalBtn}) b->onClick.AddListener([this] { Entry(UIPageType::Device); });
  sportTypeBtn->onClick.AddListener([this] {
    auto* gc = GameController::manager;
    if (gc && gc->CheckShowGuestLogin()) return;
    ToggleSelector();
  });
  auto machine = [this](engine::ui::Button* b, ConnectMode m) {
    // The mode is captured by value because the helper and its parameters are gone by the time a
    // click comes.
    b->onClick.AddListener([this, m] {
      auto* gc = GameController::manager;
      if (gc && gc->CheckShowGuestLogin()) return;
      SelectMachine(m);
    });
  };
  machine(selectBikeBtn, ConnectMode::Bicycle);
  machine(selectSpinBikeBtn, ConnectMode::SpinningBike);
  machine(selectRowerBtn, ConnectMode::Rower);
  menuBtn->onClick.AddListener([this] { optionsUI->gameObject()->SetActive(true); });
  loginBtn->onClick.AddListener([this] {
    auto* gc = GameController::manager;
    // The button goes away only if the check reports that no login is needed; otherwise it stays
    // for another try.
    if (!gc || !gc->CheckShowGuestLogin()) loginBtn->gameObject()->SetActive(false);
  });
}

// Puts every part of the selector into its closed state whatever it was before, so it can be
// called repeatedly. The two icons sit on the same spot, so exactly one may be visible.
void HomepageUI::CloseSelector() {
  sportTypeImg->color = HomeKit::HexColor(kClosedColour);
  sportTypeText->color = HomeKit::HexColor(kClosedColour);
  sportTypeBtnPanel->SetActive(false);
  sportOpenImg->SetEnabled(false);
  changeIcon->SetActive(true);
}

void HomepageUI::ToggleSelector() {
  // The new state is read from the panel itself, not from a separate flag, so it stays right after
  // UpdateUI or CloseSelector has hidden the panel.
  bool open = !sportTypeBtnPanel->activeSelf();
  sportTypeBtnPanel->SetActive(open);
  changeIcon->SetActive(!open);
  sportOpenImg->SetEnabled(open);
  const char* c = open ? kOpenColour : kClosedColour;
  sportTypeImg->color = HomeKit::HexColor(c);
  sportTypeText->color = HomeKit::HexColor(c);
  // The machine ridden now reads in the accent among the three.
  const ConnectMode now = HomeKit::Machine();
  for (auto [button, mode] : {std::pair{selectBikeBtn, ConnectMode::Bicycle}, std::pair{selectSpinBikeBtn, ConnectMode::SpinningBike},
                              std::pair{selectRowerBtn, ConnectMode::Rower}})
    if (auto* label = button->gameObject()->GetComponentInChildren<engine::ui::Text>())
      label->color = mode == now ? Util::AccentColor() : HomeKit::HexColor(kClosedColour);
}

// Mode and flywheel are set before the message goes out, because the refresh it triggers reads
// both in UpdateSportType. A rower leaves the flywheel setting as it was.
void HomepageUI::SelectMachine(ConnectMode mode) {
  sportOpenImg->SetEnabled(false);
  HomeKit::SetMode(mode);
  if (mode == ConnectMode::Bicycle) HomeKit::SetFlywheelDirect(DeviceFlywheel::LiveFly);
  if (mode == ConnectMode::SpinningBike) HomeKit::SetFlywheelDirect(DeviceFlywheel::DeadFly);
  HomeKit::Publish(ChangeSportTypeMessage{});
  CloseSelector();
}

void HomepageUI::UpdateUI() {
  auto* gc = GameController::manager;
  bool guest = HomeKit::IsGuest();
  loginBtn->gameObject()->SetActive(guest);
  // Applied once per page object. Repeating it on each refresh could put the saved machine back
  // over a newer choice or open the machine picker again.
  if (!initMode) InitMode();
  UpdateSportType();
  if (gc) AvatarDownload::SetAvatarImage(ImageTarget::Of(avatarImage), gc->userInfo.avatar);
  auto alive = gameObject()->Handle();
  // Replies may come after the page is destroyed, so the callbacks look it up again through the
  // weak handle and do nothing when it is gone.
  auto live = [alive]() -> HomepageUI* {
    auto p = alive.lock();
    return p && !p->destroyed() ? p->GetComponent<HomepageUI>() : nullptr;
  };
  // Cleared before the request is sent, so a failure reported by the callback is not wiped
  // afterwards.
  homeRequestFailed = false;
  if (auto* net = NetworkController::manager)
    net->RequestHomepageNoticeMsg([live] { if (auto* ui = live()) ui->OnNotices(); },
                                  [live] {
                                    if (auto* ui = live()) {
                                      ui->homeRequestFailed = true;
                                      // The success path does this at the end of OnHomeData; a
                                      // failed request ends the chain early, so the check is made
                                      // here instead.
                                      ui->CheckSystemCopyBuffer();
                                    }
                                  });
  sportTypeBtnPanel->SetActive(false);
  // Asked on each refresh until the rider's record says it is completed; guests are left out.
  if (gc && !guest && !gc->userInfo.isNameAuthenticationCompleted) HomeKit::ShowPage(UIPageType::RealNameVerificationUI);
}

// Second link of the chain. The home data request goes out first, and the two notice parts are
// then shown without waiting for its reply.
void HomepageUI::OnNotices() {
  auto alive = gameObject()->Handle();
  auto live = [alive]() -> HomepageUI* {
    auto p = alive.lock();
    return p && !p->destroyed() ? p->GetComponent<HomepageUI>() : nullptr;
  };
  if (auto* net = NetworkController::manager)
    net->RequestHomepageMsg({}, [live] { if (auto* ui = live()) ui->OnHomeData(); },
                            [live] {
                              if (auto* ui = live()) {
                                ui->homeRequestFailed = true;
                                ui->CheckSystemCopyBuffer();
                              }
                            });
  engine::SetActiveFast(soonStartUI->gameObject(), true);
  engine::SetActiveFast(recentDevelopmentsUI->gameObject(), true);
  // While the page or a parent is inactive, both parts are switched on but not refilled; a later
  // refresh does that.
  if (gameObject()->activeInHierarchy()) {
    recentDevelopmentsUI->FreshUI();
    soonStartUI->FreshUI();
  }
}

void HomepageUI::OnHomeData() {
  auto* gc = GameController::manager;
  if (!gc) return;
  ++headerFills;
  const auto& info = HomepageMsgMan::Get().homepageMsgInfo();
  bool rower = HomeKit::Machine() == ConnectMode::Rower;
  nickNameText->SetText(gc->userInfo.nickname);
  std::vector<int64_t> thresholds{0};
  if (auto* net = NetworkController::manager; net && !net->bootConfig.experienceLevels.empty())
    thresholds = net->bootConfig.experienceLevels;
  levelText->SetText("lv." + std::to_string(LevelOf(gc->userInfo.experience, thresholds)));
  // The dot stands for a new avatar or a new medal, but on the rower a new medal alone does not
  // light it.
  avatarRemindeImage->gameObject()->SetActive(info.isHaveNewAvatar || (!rower && info.isHaveNewMedal));
  starText->SetText(std::to_string(info.challengeStar));
  // A reference into the static map, so the mark outlives this page. The lookup inserts false for
  // a rider not seen before.
  bool& shown = deviceGuideShown[gc->userInfo.id];
  if (!shown && info.isNewbieChallengeNotFinish) {
    shown = true;
    if (auto* copy = gc->Get<SystemCopyBuffer>()) copy->isShowGuideUI = true;
    // Devices are unlinked before the machine picker opens, so the guide starts with no device
    // linked.
    if (BLEBridge::manager) BLEBridge::manager->UnlinkAllDevice();
    HomeKit::ShowPage(UIPageType::SportType);
    if (hooks.makeDeviceGuide) hooks.makeDeviceGuide(); else Skipped("the device guide");
  } else {
    // Marked here too: once a rider has passed this point in a run, a later refresh will not start
    // the device guide even if the challenge then reads as unfinished.
    shown = true;
    bool guideUp = hooks.deviceGuideExists && hooks.deviceGuideExists();
    if (!guideUp && UIManager::instance && UIManager::instance->IsHomePage()) ShowHomeGuideUI();
  }
  headFrame->sprite = headFrames[1];
  campBtn->gameObject()->SetActive(HomepageMsgMan::Get().show_training_camp() && !rower);
  // Must follow the change to campBtn, since the column is packed by which buttons are active.
  StackMenu();
  // Guests override the nickname, picture and frame set above, so this block has to come after
  // them.
  if (HomeKit::IsGuest()) {
    avatarImage->sprite = guestHead;
    headFrame->sprite = headFrames[0];
    auto& store = engine::KeyValueStore::Get();
    // The name is generated only when none is stored, so a guest keeps the same one across
    // refreshes.
    if (store.GetString("GuestNickname", "").empty()) store.SetString("GuestNickname", Tr("游客{0}", Util::Str_char(3)));
    nickNameText->SetText(store.GetString("GuestNickname", ""));
  }
  if (hooks.freshPlayerView) hooks.freshPlayerView();
  CheckSystemCopyBuffer();
}

void HomepageUI::InitMode() {
  // Saved per rider id; -1 means this rider has not chosen yet and is sent to the picker.
  int saved = engine::KeyValueStore::Get().GetInt("SportTypeMode" + HomeKit::Uid(), -1);
  if (saved == -1) {
    HomeKit::ShowPage(UIPageType::SportType);
  } else if (auto* hub = BLEBridge::manager) {
    // A flywheel already set is kept. Otherwise it is derived from the saved mode: 0 gives LiveFly
    // and anything else DeadFly.
    if (hub->deviceFlywheel == DeviceFlywheel::Empty)
      hub->SetDeviceFlywheel(saved == 0 ? DeviceFlywheel::LiveFly : DeviceFlywheel::DeadFly);
    hub->SetMode(static_cast<ConnectMode>(saved));
  }
  // Set on the picker path as well, so refreshes made while the rider has yet to choose do not
  // open it again.
  initMode = true;
}

void HomepageUI::UpdateSportType() {
  // Both are switched on first and only the rower case hides them; without this they would stay
  // hidden after changing from the rower to a bike.
  equipBtn->gameObject()->SetActive(true);
  broadcastPanel->SetActive(true);
  auto* net = NetworkController::manager;
  switch (HomeKit::Machine()) {
    case ConnectMode::Bicycle:
      sportTypeText->SetText(Tr("BIKE"));
      sportTypeImg->sprite = spriteTypeOfSport[0];
      if (net) net->GetBicycleIndexInfo({});
      break;
    case ConnectMode::SpinningBike:
      sportTypeText->SetText(Tr("SPIN BIKE"));
      sportTypeImg->sprite = spriteTypeOfSport[1];
      // The request counts flywheels from one, so an enum value of 0 is sent as 1.
      if (net) net->GetSpinBikeIndexInfo({}, static_cast<int>(HomeKit::Flywheel()) + 1);
      break;
    case ConnectMode::Rower:
      sportTypeText->SetText(Tr("Rower"));
      sportTypeImg->sprite = spriteTypeOfSport[2];
      equipBtn->gameObject()->SetActive(false);
      broadcastPanel->SetActive(false);
      break;
  }
  StackMenu();
}

void HomepageUI::StackMenu() {
  // The side column's entries one under the other from its top, without holes where an entry
  // is not offered (the rower has no camps and no equipment).
  float y = 220;
  // With all five active they land on 220, 130, 40, -50 and -140, the places Awake gave them. With
  // the first two hidden, communityBtn moves up to 220, recordBtn to 130 and modesBtn to 40.
  for (engine::ui::Button* b : {campBtn, equipBtn, communityBtn, recordBtn, modesBtn}) {
    // Tests the button's own flag, not its visibility in the hierarchy, so the column is also laid
    // out correctly while the page is hidden.
    if (!b || !b->gameObject()->activeSelf()) continue;
    engine::ui::RectTransform::Of(b->gameObject())->SetAnchoredPosition({-810, y});
    y -= 90;
  }
}

void HomepageUI::ShowHomeGuideUI() {
  auto* gc = GameController::manager;
  if (!gc || HomeKit::Machine() != ConnectMode::SpinningBike) return;
  // Either source is enough to count as having a first course.
  bool firstCourse = gc->isHasFirstCourse || ContentApi::contentData.isHasFirstCourse;
  std::string key = "hasShownHMGuide" + HomeKit::Uid();
  auto& store = engine::KeyValueStore::Get();
  // "--" is the default for a missing key, so any stored text means this rider has had the guide.
  if (!firstCourse || store.GetString(key, "--") != "--") return;
  if (hooks.showHomeGuide) hooks.showHomeGuide(); else Skipped("the home guide");
  store.SetString(key, "hasShownHMGuide");
}

// Last step of a refresh, reached after the home data or after either request failed.
void HomepageUI::CheckSystemCopyBuffer() {
  if (auto* gc = GameController::manager)
    if (auto* copy = gc->Get<SystemCopyBuffer>()) copy->CopyBuffer();
}

// An open survey for a new file takes precedence: its dialog is shown and no upload starts in that
// case.
void HomepageUI::InitCSRFollow() {
  auto& s = hooks.survey;
  if (s.init) s.init();
  if (s.createNewFileOpen && s.createNewFileOpen()) {
    if (s.showDialog) s.showDialog();
  } else if (s.showCSR && s.showCSR()) {
    UploadCSRFile();
  }
}

// Sends one waiting record at a time; each reply, good or bad, calls back here. The limit counts
// attempts of the whole run, not per record: if the first record keeps failing, it is sent ten
// times and the run stops. If twelve records all succeed, ten go out and two wait for the next
// run.
void HomepageUI::UploadCSRFile() {
  std::vector<api::ResearchDetail> waiting = hooks.survey.pending ? hooks.survey.pending() : std::vector<api::ResearchDetail>{};
  if (!waiting.empty() && tryTime < 10) {
    ++tryTime;
    UploadCSRFileToServer(waiting.front());
    return;
  }
  // Reset when the run ends, so the next one has its full ten attempts.
  tryTime = 0;
}

// Takes the record by value because an unfinished one is altered before sending, which must not
// touch the caller's copy.
void HomepageUI::UploadCSRFileToServer(api::ResearchDetail record) {
  auto* net = NetworkController::manager;
  if (!net) return;
  if (!record.finish) record.pleaseType = 4;
  auto alive = gameObject()->Handle();
  std::string path = record.filePath;
  auto again = [alive] {
    auto p = alive.lock();
    if (!p || p->destroyed()) return;
    if (auto* ui = p->GetComponent<HomepageUI>()) ui->UploadCSRFile();
  };
  net->SendCSRInfoToServer(
      record,
      [again, path] {
        // The record is removed before the next round; otherwise it would still be first in line
        // and be sent again. The hooks are static, so the removal works even if the page has gone.
        if (hooks.survey.clear) hooks.survey.clear(path);
        again();
      },
      [again](int64_t) { again(); });
}

// Does nothing without a waiting first record. An unbound rider is asked to open the account page,
// if prompting is allowed; a bound rider's record is synced without asking.
void HomepageUI::OutsideDevicePrompt() {
  auto& o = hooks.outside;
  if (!o.hasFirstRecord || !o.hasFirstRecord()) return;
  bool bound = o.isBound && o.isBound();
  if (!bound && o.mayPrompt && o.mayPrompt()) {
    if (auto* gc = GameController::manager; gc && gc->infoConfirmAlert)
      gc->infoConfirmAlert->ShowWithText(Tr("aksSyncMeritDataTitle"), Tr("aksSyncMeritDataContent"),
                                         [] { if (hooks.outside.openAccountPage) hooks.outside.openAccountPage(); }, {},
                                         Tr("Match_apply_yes"), Tr("Match_apply_no"));
    if (o.setPromptShown) o.setPromptShown();
  } else if (bound) {
    if (auto* net = NetworkController::manager)
      net->SyncMerachDeviceFirstRecord(o.firstRecordKey ? o.firstRecordKey() : "",
                                       [] { if (hooks.outside.clearFirstRecord) hooks.outside.clearFirstRecord(); },
                                       [](int64_t) {});
  }
}

// Ends with exactly one of the three buttons active. No device in the machine's slots, or no
// bridge, shows noConnectBtn; otherwise a single device without signal is enough for noSignalBtn,
// even if the others are fine.
void HomepageUI::SetUIStatusOnce() {
  switch (HomeKit::Machine()) {
    case ConnectMode::SpinningBike: curDeviceTypes = deviceTypes1; break;
    case ConnectMode::Rower: curDeviceTypes = deviceTypes2; break;
    default: curDeviceTypes = deviceTypes; break;
  }
  isDeviceConnect = false;
  isDeviceNoSignal = false;
  if (auto* hub = BLEBridge::manager)
    for (BLEType slot : curDeviceTypes)
      if (auto dev = hub->GetDeviceInfoByType(slot)) {
        isDeviceConnect = true;
        // A status other than 1 counts as no signal unless isVorna() is true for the device. For a
        // rower with status 0 beside a heart sensor with status 1, neither being isVorna(),
        // noSignalBtn is shown.
        if (dev->connectStatus != 1 && !dev->isVorna()) isDeviceNoSignal = true;
      }
  noConnectBtn->gameObject()->SetActive(!isDeviceConnect);
  noSignalBtn->gameObject()->SetActive(isDeviceConnect && isDeviceNoSignal);
  deviceBtn->gameObject()->SetActive(isDeviceConnect && !isDeviceNoSignal);
}

}  // namespace quorin
