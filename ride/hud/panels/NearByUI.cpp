/*
 * Builds and drives the in-ride panel of nearby riders, which shows either a detailed list or a
 * narrow mini list, with a place heading, a coach strip and the race's podium rows. The panel's
 * update adds up timers and, about once a second, makes sure a position list exists, refills the
 * visible list's rows from it, then renews the heading and the podium. Rows keep a copy of their
 * entry, check the followed bike each frame and change height with it; the panel then lays them
 * out from those heights. A tap asks the bike manager to switch the view, and the rows pick up the
 * new focus from there. Podium work waits until the start routine has finished loading the
 * finishers.
 */
#include "ride/hud/panels/NearByUI.h"
#include "foundation/Shown.h"
#include "shell/RiderName.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/render/WorldView.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "foundation/UtilColor.h"
#include "foundation/UtilText.h"
#include "net/session/NetworkController.h"
#include "ride/bike/MBike.h"
#include "ride/bots/AIManager.h"
#include "ride/driver/BikeManager.h"
#include "ride/hud/panels/MatchRankRows.h"
#include "ride/hud/panels/PanelKit.h"
#include "ride/hud/panels/TrainingDataUI.h"
#include "shell/GameController.h"
#include "shell/LoadingUI.h"
#include "engine/text/Texts.h"

namespace quorin {

namespace {
using M = MatchType;
using engine::ui::TextAnchor;
// The list's window holds nine unselected 20-high rows, as 212 / (20 + 2) is 9.6; GetCenterIndex
// and SetMyRankVisible depend on that count, so a new height or spacing affects them too.
constexpr float kRowWidth = 400, kSpacing = 2, kListHeight = 212;
float Dt() { return static_cast<float>(engine::MainLoop::Get().DeltaTime()); }
// MusicFreeRide is not in this group, so InitializeNearByData gives it the plain riding time
// instead of the cadence riding time.
bool Music(M m) { return m == M::MusicWorkout || m == M::MusicTeam || m == M::MusicMatch; }
}  // namespace

// Set in Awake and cleared in OnDestroy, so it is null while no panel exists; rows and late
// callbacks test it before use.
NearByUI* NearByUI::instance = nullptr;

// --- rows -----------------------------------------------------------------------------------------

void NearByItem::Awake() {
  // The background image doubles as the "already built" mark. SetContent also calls Awake by hand,
  // and without this test a second call would add the child objects and the click listener again.
  if (bg) return;
  auto* go = gameObject();
  panels::Place(go, {0, 0}, {0, 0}, {kRowWidth, height});
  bg = go->AddComponent<engine::ui::Image>();
  button = go->AddComponent<engine::ui::Button>();
  button->onClick.AddListener([this] { OnPointerClick(); });
  normalAvatarBgImage = panels::MakeBox(go, "NormalAvatarBgImage", {4, 3}, {14, 14}, engine::Color::White())
                            ->GetComponent<engine::ui::Image>();
  normalNameText = panels::MakeText(go, "NormalNameText", {24, 0}, {170, 20}, 15, TextAnchor::MiddleLeft);
  wkgText = panels::MakeText(go, "WkgText", {196, 0}, {96, 20}, 15, TextAnchor::MiddleRight);
  distanceText = panels::MakeText(go, "DistanceText", {296, 0}, {88, 20}, 15, TextAnchor::MiddleRight);
  // The mark of a rider whose bike rides in the scene: a round dot apart from the gap.
  deviceIcon = panels::MakeBox(go, "DeviceIcon", {388, 6}, {8, 8}, engine::Color::White())->GetComponent<engine::ui::Image>();
  deviceIcon->sprite = "Icon/Dot";
  cameraImage = panels::MakeBox(go, "CameraImage", {0, 0}, {3, 20}, engine::Color::White())->GetComponent<engine::ui::Image>();
  // Only SetHeight turns this bar on, for the row of the followed rider.
  cameraImage->gameObject()->SetActive(false);
  watchImage = panels::MakeBox(go, "WatchImage", {372, 4}, {12, 12}, panels::ColorOf("#989DA3"))
                   ->GetComponent<engine::ui::Image>();
  watchImage->gameObject()->SetActive(false);
}

// The installed hook decides alone when there is one. Without it, other riders count as
// participants, and the own rider does too unless the bike manager says otherwise, so a missing
// hook or manager does not turn riders into watchers.
bool NearByUI::IsParticipant(uint32_t id) {
  if (isRoomParticipant) return isRoomParticipant(id);
  auto* bm = panels::Ride();
  return id != panels::SelfId() || !bm || bm->isRoomParticipant;
}

// False until the row has been filled, because the id to ask about comes from the stored message.
bool NearByItem::IsWatcherRow() const {
  M m = panels::Mode();
  return hasMsg && (m == M::DateRidingMatch || m == M::DateRidingWorkout) && !NearByUI::IsParticipant(nearbyMsg.id());
}

// Needs the isCoach hook as well as one of the coached modes; without the hook no row is painted
// as a coach's.
bool NearByItem::IsCoachRow() const {
  M m = panels::Mode();
  bool coached = m == M::TeamWorkout || m == M::MusicTeam || m == M::DateRidingWorkout;
  return hasMsg && coached && NearByUI::isCoach && NearByUI::isCoach(nearbyMsg.id());
}

// Follows the room owner only when the owner has a bike in the scene, and does nothing otherwise.
// The own bike is passed to SwitchPlayerView as null, as in the tap handlers below.
void NearByItem::SwitchFollowHouseOwner() {
  auto* bm = panels::Ride();
  if (!bm || !NearByUI::houseOwnerId) return;
  if (MBike* owner = bm->GetPlayerById(NearByUI::houseOwnerId())) {
    bm->SwitchPlayerView(owner == bm->primaryBike ? nullptr : owner);
    if (auto* menu = TrainingDataUI::instance) menu->gameObject()->SetActive(false);
  }
}

// The negated test turns away zero, negative and NaN weights alike, so the division below has a
// positive divisor. 200 W at 80 kg gives 2.5.
std::string NearByItem::WkgText(float power, float weight) {
  if (!(weight > 0)) return "--";
  return Shown::With(panels::Fixed(power / weight, 1), "W/kg");
}

// Gives the gap between a row and the followed rider: a time in a Match, a distance in other
// modes. The sign differs between the two: in a Match a rider ahead gets a minus, while as a
// distance a rider ahead is positive. A row 1234 m ahead shows 1.2 in kilometres, and one 300 m
// behind shows -300 in metres.
std::string NearByItem::GapText(MatchType mode, const proto::MsgUserPositionMessage& row,
                                const proto::MsgUserPositionMessage* focus) {
  if (!focus) return "--";
  // Both values are widened before the subtraction; unsigned distances would wrap to a huge number
  // for a row behind the followed rider.
  double d = static_cast<double>(row.totaldistance()) - static_cast<double>(focus->totaldistance());
  double size = std::fabs(d);
  if (mode == M::Match) {
    bool ahead = focus->totaldistance() < row.totaldistance();
    // The gap is closed at the speed of whichever rider is behind, so that speed is the divisor.
    // Speeds are sent in hundredths of m/s: 500 m ahead of a followed rider at 1000 gives 500 / 10
    // = 50 seconds. A standing chaser has no finite time and yields "--".
    double speed = (ahead ? focus->speed() : row.speed()) / 100.0;
    if (speed <= 0) return "--";
    std::string t = Util::SecondToStringWithFormat(size / speed, "m:s");
    return ahead ? "-" + t : t;
  }
  if (size < 1000) return Shown::With(panels::Fixed(d, 0), panels::MetreUnit());
  return Shown::With(panels::Fixed(d / 1000, 1), panels::KilometreUnit());
}

// During a refresh the panel's stored reference is used, so the lookup is not repeated for each
// row; at other times the reference is looked up fresh.
std::string NearByItem::GapText() const {
  if (auto* ui = NearByUI::instance; ui && ui->inRefresh) return GapText(panels::Mode(), nearbyMsg, ui->refreshFocus);
  auto* bm = panels::Ride();
  return GapText(panels::Mode(), nearbyMsg, bm ? bm->GetFoucsPosInNearBy() : nullptr);
}

// The message is stored before the helpers run, since they read nearbyMsg and hasMsg rather than
// taking arguments. The colours depend on the coach and watcher tests, which need the same two
// fields.
void NearByItem::SetContent(const proto::MsgUserPositionMessage& msg, int) {
  Awake();  // rows made under a hidden list are built at their first fill
  nearbyMsg = msg;
  hasMsg = true;
  SetNormalContent();
  bool own = msg.id() == panels::SelfId();
  SetItemColors(own);
  SetBgColor();
  if (own)
    if (auto* ui = NearByUI::instance; ui && !ui->findSelfSymbol) {
      // The own row gives the panel its activity symbol when FindSelfSymbol has not yet done so.
      // Once findSelfSymbol is set, neither path overwrites it.
      ui->selfSymbol = ui->focusSymbol = msg.symbol();
      ui->findSelfSymbol = true;
    }
}

// Looks for the rider's record in four places in turn: the root's own user, the root's map of
// users, the bike manager's user for the own rider, and a bot's bike. The first hit fills the
// labels; with no hit the row is blanked.
void NearByItem::SetNormalContent() {
  // The rider's record as the root holds it (read in place: a row is filled every second).
  auto* gc = GameController::manager;
  const sync_messages::UserInfo* found = nullptr;
  if (gc) {
    if (gc->userInfo.id && nearbyMsg.id() == gc->userInfo.id) {
      found = &gc->userInfo;
    } else if (auto it = gc->userInfos.find(nearbyMsg.id()); it != gc->userInfos.end()) {
      found = &it->second;
    }
  }
  if (!found && nearbyMsg.id() == panels::SelfId() && panels::Ride()) found = &panels::Ride()->user;
  // A bot's record is its bike's own.
  if (MBike* bike = !found && panels::Ride() && BikeManager::IsRobot(nearbyMsg.id()) ? panels::Ride()->GetPlayerById(nearbyMsg.id()) : nullptr;
      bike && bike->hasUserInfo)
    found = &bike->userInfo;
  // No record is known yet. Clearing shownName_ along with the label makes the name be cut and set
  // again once a record with a nickname arrives.
  if (!found) {
    shownName_.clear();
    normalNameText->text.clear();
    wkgText->text.clear();
    deviceIcon->gameObject()->SetActive(false);
    preNormalAvatar.clear();
    return;
  }
  bool watcher = IsWatcherRow();
  // The watcher's mark lies over the right end of the gap text, so exactly one of the two is
  // shown.
  engine::SetActiveFast(distanceText->gameObject(), !watcher);
  engine::SetActiveFast(watchImage->gameObject(), watcher);
  const sync_messages::UserInfo& u = *found;
  // The name is cut to the label only when it changes.
  if (u.nickname != shownName_) {
    // The raw nickname is kept for the comparison, not the text on the label, because the label
    // holds the version that was cut to fit and may differ from it.
    shownName_ = u.nickname;
    normalNameText->text = Util::GetLimitNumString(normalNameText, ShownRiderName(nearbyMsg.id(), u.nickname), 140);
  }
  const float power = static_cast<float>(nearbyMsg.power());
  // Power and weight are compared as bit patterns, so a NaN weight equals itself and does not
  // rebuild the text at each fill. wkgMade_ covers the first fill, when the stored bits describe
  // no text yet.
  uint32_t powerBits, weightBits;
  std::memcpy(&powerBits, &power, sizeof powerBits);
  std::memcpy(&weightBits, &u.weight, sizeof weightBits);
  if (!wkgMade_ || powerBits != wkgPower_ || weightBits != wkgWeight_) {
    wkgShown_ = WkgText(power, u.weight);
    wkgMade_ = true;
    wkgPower_ = powerBits;
    wkgWeight_ = weightBits;
  }
  wkgText->text = wkgShown_;
  preNormalAvatar = u.avatar;
  distanceText->text = GapText();
  auto* bm = panels::Ride();
  MBike* bike = bm ? bm->GetPlayerById(nearbyMsg.id()) : nullptr;
  // The dot needs both a bike in the scene and recent riding data on it; being in the list is not
  // enough.
  deviceIcon->gameObject()->SetActive(bike && bike->recentRidingInfo);
}

// The order of the tests matters: in a DateRidingWorkout a rider can be both coach and watcher,
// and the coach colours win because that branch returns first. The watcher branch leaves the gap
// text alone, as it is hidden there.
void NearByItem::SetItemColors(bool own) {
  engine::Color c = panels::ColorOf(colors[own ? 1 : 0]);
  M mode = panels::Mode();
  if (IsCoachRow()) {
    engine::Color t = panels::ColorOf(coachTextColor);
    for (engine::ui::Text* x : {normalNameText, distanceText, wkgText}) x->color = t;
    deviceIcon->color = cameraImage->color = t;
    normalAvatarBgImage->color = panels::ColorOf(coachTextColor, 0.9f);
    return;
  }
  if ((mode == M::DateRidingMatch || mode == M::DateRidingWorkout) && IsWatcherRow()) {
    engine::Color w = panels::ColorOf(watchColors[own ? 1 : 0]);
    normalNameText->color = watchImage->color = w;
    normalAvatarBgImage->color = own ? panels::ColorOf("#89A92E") : panels::ColorOf("#989DA3");
    return;
  }
  for (engine::ui::Text* t : {normalNameText, distanceText, wkgText}) t->color = c;
  deviceIcon->color = c;
  normalAvatarBgImage->color = own ? panels::ColorOf("#C0FF35") : panels::ColorOf("#989DA3");
  // In a series race the bar beside the followed rider is yellow unless that rider is the own one;
  // in other modes it takes the text colour.
  if (panels::Mode() == M::Competition) cameraImage->color = panels::ColorOf(own ? "#C0FF35" : "#FFDB14");
  else cameraImage->color = c;
}

void NearByItem::SetBgColor() {
  bg->color = IsCoachRow() ? panels::ColorOf(coachBgColor, 0.9f) : panels::ColorOf(studentBgColor, 0.6f);
}

void NearByItem::SetHeight(bool sel) {
  // The font size changes below, so the old cut no longer fits. Only the cache is cleared here;
  // the label itself is cut anew at the next SetContent. When the list refresh selects a row, that
  // means the following refresh, because there SetContent runs before SetHeight.
  if (sel != selected) shownName_.clear();  // the name is cut again at the new size
  selected = sel;
  height = sel ? NearByUI::selectedheight : NearByUI::normalheight;
  auto* rt = engine::ui::RectTransform::Of(gameObject());
  rt->sizeDelta = {kRowWidth, height};
  for (engine::ui::Text* t : {normalNameText, wkgText, distanceText}) {
    engine::ui::RectTransform::Of(t->gameObject())->sizeDelta.y = height;
    t->fontSize = sel ? 18 : 15;
  }
  engine::SetActiveFast(cameraImage->gameObject(), sel);
  engine::ui::RectTransform::Of(cameraImage->gameObject())->sizeDelta.y = height;
}

// Rows are refilled about once a second, but the followed rider can change at any frame. Checking
// here lets the old row shrink and the new one grow without waiting for a refresh.
void NearByItem::Update() {
  auto* bm = panels::Ride();
  if (!bm || !hasMsg) return;
  if (IsWatcherRow()) {
    // A room watcher never stays on their own bike: the view goes to a participant.
    if (selected || height != NearByUI::normalheight) SetHeight(false);
    // Repeats each frame until the view has left the own bike. It hangs on the own rider's row, so
    // it works only while that row exists and is active.
    if (nearbyMsg.id() == panels::SelfId() && bm->GetFocusPlayer() == bm->primaryBike) bm->SwitchFollowParticipant();
    return;
  }
  MBike* focus = bm->GetFocusPlayer();
  bool isFocus = focus && focus->bikeID == nearbyMsg.id();
  if (selected && !isFocus) SetHeight(false);
  else if (!selected && isFocus) SetHeight(true);
}

// A tap takes one of three ways: a bike in the scene is followed at once, a far one in a room
// after a three-second overlay, and a rider without a bike through SwitchPlayer. Watcher rows
// ignore taps, as there is no ride to follow.
void NearByItem::OnPointerClick() {
  auto* bm = panels::Ride();
  if (!hasMsg || !bm || IsWatcherRow()) return;
  bm->targetBikeID = nearbyMsg.id();
  uint32_t symbol = nearbyMsg.symbol();
  // The symbol is captured by value and the row is not captured at all, because by the time this
  // runs the row may have been destroyed or refilled with another rider.
  auto after = [symbol] {
    if (auto* ui = NearByUI::instance) ui->focusSymbol = symbol;
    if (auto* menu = TrainingDataUI::instance) menu->gameObject()->SetActive(false);
  };
  if (MBike* bike = bm->GetPlayerById(nearbyMsg.id())) {
    M mode = panels::Mode();
    const auto* focus = bm->GetFoucsPosInNearBy();
    // The cast makes the whole subtraction run in double, so a rider behind gives a negative value
    // for fabs. Without a reference entry the distance is 0 and the wait is skipped.
    double d = focus ? std::fabs(static_cast<double>(nearbyMsg.totaldistance()) - focus->totaldistance()) : 0;
    if ((mode == M::DateRidingMatch || mode == M::DateRidingWorkout) && focus && d > 500) {
      // A far rider in a room: the busy overlay while the view travels.
      ++switchWaits;
      auto* gc = GameController::manager;
      if (gc && gc->loadingUI) gc->loadingUI->ShowWithText("", 0);
      uint32_t id = nearbyMsg.id();
      // The bike manager, id and callback are passed as parameters, not captures. A coroutine
      // copies its parameters into its frame, while the captures of this temporary lambda would be
      // gone after the first suspension.
      bm->StartCoroutine([](BikeManager* ride, uint32_t target, std::function<void()> done) -> engine::Task<void> {
        co_await engine::WaitSeconds(3);
        if (auto* g = GameController::manager; g && g->loadingUI) g->loadingUI->Hide();
        // The bike is looked up again by id: a pointer taken before the three-second wait could
        // belong to a bike that has since left the scene.
        if (MBike* b = ride->GetPlayerById(target)) ride->SwitchPlayerView(b == ride->primaryBike ? nullptr : b);
        done();
      }(bm, id, after));
      return;
    }
    bm->SwitchPlayerView(bike == bm->primaryBike ? nullptr : bike);
    after();
    return;
  }
  bm->StartCoroutine(bm->SwitchPlayer(nearbyMsg.id(), after, [] {}));
}

// --- panel ------------------------------------------------------------------------------------------

void NearByUI::Awake() {
  instance = this;
  auto* go = gameObject();
  // Left of the map panel, which holds the top-right corner.
  rankDetailGo = panels::MakeNode(go, "RankDetailGo", {1, 0}, {-330, 140}, {kRowWidth, 40 + kListHeight});
  // FitPanel finds this box by the name "Background" to stretch it with the panel, so the name has
  // to stay the same in both places.
  panels::MakeBox(rankDetailGo, "Background", {0, 0}, {kRowWidth, 40 + kListHeight}, {0.05f, 0.06f, 0.08f, 0.55f});
  engine::render::WorldView::KeepTagsClearOf(rankDetailGo);  // no tag shows through the rows
  detailTopGO = panels::MakeNode(rankDetailGo, "DetailTopGO", {0, 0}, {0, 0}, {kRowWidth, 36});
  rankTopText = panels::MakeText(detailTopGO, "RankTopText", {8, 0}, {220, 36}, 20, TextAnchor::MiddleLeft);
  rankTopText->fontStyle = engine::ui::FontStyle::Bold;
  ShowRankText = panels::MakeText(detailTopGO, "ShowRankText", {230, 0}, {120, 36}, 20, TextAnchor::MiddleRight);
  auto* hide = panels::MakeNode(detailTopGO, "HideDetailBtn", {0, 0}, {360, 4}, {32, 28});
  auto* hideIcon = hide->AddComponent<engine::ui::Image>();
  hideIcon->sprite = "NearBy/HideDetail";
  hideIcon->color = {1, 1, 1, 0.8f};
  hideDetailBtn = hide->AddComponent<engine::ui::Button>();
  MyRankDetailGo = panels::MakeNode(detailTopGO, "MyRankDetailGo", {0, 0}, {150, 0}, {80, 36});
  MyRankDetailText = panels::MakeText(MyRankDetailGo, "MyRankDetailText", {0, 0}, {80, 36}, 18);
  MyRankDetailGo->SetActive(false);
  coachDetailGo = panels::MakeNode(rankDetailGo, "CoachDetailGo", {0, 0}, {0, -40}, {kRowWidth, 36});
  panels::MakeBox(coachDetailGo, "Background", {0, 0}, {kRowWidth, 36}, {0.05f, 0.06f, 0.08f, 0.7f});
  coachNameText = panels::MakeText(coachDetailGo, "CoachNameText", {44, 0}, {340, 36}, 18, TextAnchor::MiddleLeft);
  coachDetailGo->SetActive(false);
  auto* view = panels::MakeNode(rankDetailGo, "ScrollView", {0, 0}, {0, 40}, {kRowWidth, kListHeight});
  view->AddComponent<engine::ui::Mask>();
  view->AddComponent<engine::ui::Image>()->color = {0, 0, 0, 0.01f};
  scrollView = view->AddComponent<engine::ui::ScrollRect>();
  scrollView->horizontal = false;
  nearbyDetailParent = panels::MakeNode(view, "Content", {0, 0}, {0, 0}, {kRowWidth, 0});
  scrollView->content = engine::ui::RectTransform::Of(nearbyDetailParent);
  scrollView->viewport = engine::ui::RectTransform::Of(view);
  // The finishers' rows sit under the panel's head, over the nearby list, which moves down by
  // their height.
  matchRankParent = panels::MakeNode(rankDetailGo, "MatchRankParent", {0, 0}, {0, 40}, {kRowWidth, 0});
  rankOtherMiniGo = panels::MakeNode(go, "RankOtherMiniGo", {1, 0}, {-20, 140}, {90, 252});
  rankOtherMiniGo->AddComponent<engine::ui::Image>()->color = {0.05f, 0.06f, 0.08f, 0.55f};
  shortMatchRankParent = panels::MakeNode(rankOtherMiniGo, "ShortMatchRankParent", {0, 0}, {0, -200}, {90, 200});
  auto* show = panels::MakeNode(rankOtherMiniGo, "ShowDetailBtn", {0, 0}, {0, 0}, {90, 36});
  show->AddComponent<engine::ui::Image>()->color = {1, 1, 1, 0.1f};
  MyRankMiniGo = panels::MakeNode(show, "MyRankMiniGo", {0, 0}, {0, 0}, {90, 36});
  MyRankMiniText = panels::MakeText(MyRankMiniGo, "MyRankMiniText", {0, 0}, {90, 36}, 16);
  MyRankMiniGo->SetActive(false);
  shortHeadParent = panels::MakeNode(rankOtherMiniGo, "ShortHeadParent", {0, 0}, {0, 40}, {90, 212});
  coachMiniGo = panels::MakeNode(rankOtherMiniGo, "CoachMiniGo", {0, 0}, {0, -40}, {90, 36});
  coachMiniGo->SetActive(false);
  showDetailBtn = show->AddComponent<engine::ui::Button>();
  showDetailBtn->onClick.AddListener([this] { SetRankDetailVisibility(true); });
  hideDetailBtn->onClick.AddListener([this] { SetRankDetailVisibility(false); });
  SetRankDetailVisibility(true);
  matchRankParent->SetActive(false);
  shortMatchRankParent->SetActive(false);
}

void NearByUI::Start() { StartCoroutine(StartRoutine()); }

engine::Task<void> NearByUI::StartRoutine() {
  // Closes the gate for the podium: UpdataRankDataByTopRank, UpdatematchRank and
  // UpdataMyRankByTopRank return at once until the load below has ended, so they cannot work on
  // half-loaded lists.
  initMatchRankData = false;
  M m = panels::Mode();
  if ((m == M::Match || m == M::Competition) && MatchFinishers::fetch) {
    // A failed or throwing fetch leaves the podium empty; the panel goes on.
    try {
      bool ok = co_await MatchFinishers::fetch();
      if (!ok) engine::Log::Warning("[HUD] the race's finishers could not be loaded");
    } catch (const std::exception& e) {
      engine::Log::Error("[HUD] the race's finishers: ", e.what());
    } catch (...) {
      engine::Log::Error("[HUD] the race's finishers: unknown failure");
    }
  }
  // Set after a failed load too. Otherwise one failure would also keep out the provisional places
  // and the own rank, which come from the live top-rank message and not from the load.
  initMatchRankData = true;
  SetRankVisble();
  SetRankDetailVisibility(true);
  started = true;
  auto* gc = GameController::manager;
  if (gc && gc->isWatchingMode) {
    // The flag is consumed before the wait, so a later start of the panel does not move the view a
    // second time.
    gc->isWatchingMode = false;
    co_await engine::WaitSeconds(8.4);
    // The manager is fetched only after the wait, and the list is tested for being empty, since
    // positions(0) needs at least one entry.
    auto* bm = panels::Ride();
    if (bm && bm->nearByDatas && bm->nearByDatas->positions_size() > 0)
      bm->StartCoroutine(bm->SwitchPlayer(bm->nearByDatas->positions(0).id(), [] {}, [] {}));
  }
}

// A Match shows the podium area even with no finishers, because provisional places can appear
// later. A Competition has only its loaded list, so an empty one hides the area.
void NearByUI::SetRankVisble() {
  M m = panels::Mode();
  bool match = m == M::Match, competition = m == M::Competition && !MatchFinishers::Get().IsDataEmpty();
  engine::SetActiveFast(matchRankParent, match || competition);
  engine::SetActiveFast(shortMatchRankParent, match || competition);
}

// Drops a top-rank message more than 5000 clock units old. It has to run before the two functions
// that read the message in the same refresh, so that they fall back to "no message" instead of
// showing old places.
void NearByUI::UpdateTopRankMessage() {
  auto* bm = panels::Ride();
  if (!bm || panels::Mode() != M::Match) return;
  if (bm->msgTopRankMessage && bm->LocalNow() - bm->msgTopRankMessageReceiveTime > 5000) bm->msgTopRankMessage.reset();
}

// Null and an empty vector are kept apart: null means there is no current top-rank message, an
// empty vector means a message without leaders.
void NearByUI::UpdataRankDataByTopRank() {
  auto* bm = panels::Ride();
  if (!bm || panels::Mode() != M::Match || !initMatchRankData) return;
  std::vector<proto::MsgUserPositionMessage> top;
  if (bm->msgTopRankMessage)
    for (const auto& p : bm->msgTopRankMessage->thirdranks()) top.push_back(p);
  MatchFinishers::Get().UpdateRankDataByNearPosition(bm->msgTopRankMessage ? &top : nullptr);
}

// Destroyed rows are filtered out because a destroyed child can still be among the parent's
// children, and reusing one would put content into a row about to vanish.
std::vector<MatchRankItem*> NearByUI::MatchRows() const {
  std::vector<MatchRankItem*> rows;
  for (auto& child : matchRankParent->children())
    if (auto* r = child->GetComponent<MatchRankItem>(); r && !child->destroyed()) rows.push_back(r);
  return rows;
}

std::vector<ShortMatchRankItem*> NearByUI::ShortMatchRows() const {
  std::vector<ShortMatchRankItem*> rows;
  for (auto& child : shortMatchRankParent->children())
    if (auto* r = child->GetComponent<ShortMatchRankItem>(); r && !child->destroyed()) rows.push_back(r);
  return rows;
}

// Shows the server's finishers first and, in a Match, the provisional ones after them, in both the
// detailed and the short form. With five rows and three finishers, rows 0 to 2 are refilled and
// rows 3 and 4 destroyed; with one row and three finishers, two are created.
void NearByUI::UpdatematchRank() {
  M m = panels::Mode();
  if ((m != M::Match && m != M::Competition) || !initMatchRankData) return;
  const MatchFinishers& f = MatchFinishers::Get();
  std::vector<MatchCompleteData> list = f.server;
  bool withSecond = m == M::Match;
  if (withSecond) list.insert(list.end(), f.nearBy.begin(), f.nearBy.end());
  // The detailed rows: reused in order, made when missing; surplus rows go when a second list
  // was given (a competition's list only grows).
  auto rows = MatchRows();
  for (size_t i = 0; i < list.size(); ++i) {
    // The rows vector is a snapshot from before the loop and is not extended with new rows, so its
    // size still separates old rows from missing ones, both here and in the surplus loop below.
    MatchRankItem* row = i < rows.size() ? rows[i]
                                         : engine::GameObject::Create("MatchRankItem", matchRankParent)->AddComponent<MatchRankItem>();
    row->SetContent(list[i]);
  }
  if (withSecond)
    for (size_t i = list.size(); i < rows.size(); ++i) engine::GameObject::Destroy(rows[i]->gameObject());
  LayoutMatchRows();
  auto shortRows = ShortMatchRows();
  for (size_t i = 0; i < list.size(); ++i) {
    ShortMatchRankItem* row = i < shortRows.size() ? shortRows[i]
                                                   : engine::GameObject::Create("ShortMatchRankItem", shortMatchRankParent)
                                                         ->AddComponent<ShortMatchRankItem>();
    row->SetContent(list[i]);
    // Short podium rows stand at a fixed step of 64, unlike the detailed ones, which are stacked
    // by their own heights.
    engine::ui::RectTransform::Of(row->gameObject())->SetAnchoredPosition({0, -64.0f * static_cast<float>(i)});
  }
  if (withSecond)
    for (size_t i = list.size(); i < shortRows.size(); ++i) engine::GameObject::Destroy(shortRows[i]->gameObject());
}

// Runs each frame because a podium row changes height in its own update when the followed rider
// changes. The costlier move of the nearby list happens only when the total height has really
// changed.
void NearByUI::LayoutMatchRows() {
  // One under the other by their heights (the watched rider's row is taller), from just under
  // the panel's head down.
  constexpr float kGap = 2;
  std::vector<MatchRankItem*> rows;
  // A hidden podium contributes no rows, so its height becomes 0 and the nearby list moves back up
  // under the head.
  if (matchRankParent->activeInHierarchy())
    for (MatchRankItem* row : MatchRows())
      if (row->gameObject()->activeSelf() && !row->gameObject()->destroyed()) rows.push_back(row);
  float top = 0;
  for (MatchRankItem* row : rows) {
    // Anchored positions grow upward while Place counts downward, so the rows run to negative
    // values and the list below gets a positive offset. Two rows of 20 stand at 0 and -22, give a
    // height of 44 and put the list at 40 + 44 = 84.
    engine::ui::RectTransform::Of(row->gameObject())->SetAnchoredPosition({0, top});
    top -= row->height + kGap;
  }
  const float height = -top;
  if (std::fabs(height - matchHeight_) < 0.5f) return;
  // Stored before FitPanel is called, which reads this field to size the panel.
  matchHeight_ = height;
  engine::ui::RectTransform::Of(matchRankParent)->sizeDelta.y = height;
  panels::Place(scrollView->gameObject(), {0, 0}, {0, 40 + height}, {kRowWidth, listHeight});
  FitPanel();
}

// The panel is the 40-high head, the podium and the list together: 40 + 44 + 100 gives 184.
// Callers update matchHeight_ or listHeight first, since both are read from the fields.
void NearByUI::FitPanel() {
  const float height = 40 + matchHeight_ + listHeight;
  if (auto* bgBox = rankDetailGo->Find("Background")) engine::ui::RectTransform::Of(bgBox)->sizeDelta.y = height;
  engine::ui::RectTransform::Of(rankDetailGo)->sizeDelta.y = height;
}

void NearByUI::UpdateRankText(const std::string& text) {
  MyRankDetailText->text = text;
  MyRankMiniText->text = text;
}

// Shows "--" when the message has expired or carries no own rank, so a rank from an earlier
// message does not stay on screen.
void NearByUI::UpdataMyRankByTopRank() {
  auto* bm = panels::Ride();
  if (!bm || panels::Mode() != M::Match || !initMatchRankData) return;
  if (bm->msgTopRankMessage && bm->msgTopRankMessage->has_myrank())
    UpdateRankText(std::to_string(bm->msgTopRankMessage->myrank().rank()));
  else
    UpdateRankText("--");
}

void NearByUI::OnDestroy() {
  // Cleared only when it still points here; a newer panel may already have registered itself, and
  // its entry must survive the old one's destruction.
  if (instance == this) instance = nullptr;
}

// Sets up what depends on the mode whenever the panel is shown again. It uses nodes that Awake
// builds, so Awake has to come first.
void NearByUI::OnEnable() {
  M m = panels::Mode();
  engine::SetActiveFast(detailTopGO, m != M::MusicMatch);
  maxHeight = m == M::TeamWorkout || m == M::MusicTeam || m == M::DateRidingWorkout ? 187 : 212;
  SetCoachUI();
}

// The hook is asked only in the two solo workout modes. Without a coach both strips are hidden,
// which also clears what an earlier mode left showing.
void NearByUI::SetCoachUI() {
  M m = panels::Mode();
  std::optional<CoachInfo> coach;
  if ((m == M::MusicWorkout || m == M::Workout) && coachInfo) coach = coachInfo();
  if (!coach) {
    engine::SetActiveFast(coachDetailGo, false);
    engine::SetActiveFast(coachMiniGo, false);
    return;
  }
  // True for an empty text as well as for one of spaces, tabs and line breaks, since the search
  // finds no other character in either.
  auto blank = [](const std::string& t) { return t.find_first_not_of(" \t\n") == std::string::npos; };
  coachHeader = "defaultHeaderSprite";
  coachNameText->text = coach->name;
  bool any = !blank(coach->headerUrl) || !blank(coach->name) || !blank(coach->description);
  engine::SetActiveFast(coachDetailGo, any);
  if (blank(coach->headerUrl)) {
    engine::SetActiveFast(coachMiniGo, !blank(coach->name) || !blank(coach->description));
  } else {
    engine::SetActiveFast(coachMiniGo, true);
    coachHeader = coach->headerUrl;  // the picture is fetched into both headers
  }
}

// Checks the list's height at intervals instead of each frame. The interval is subtracted from the
// timer, not zeroed, so the time left over counts towards the next round.
void NearByUI::SetLayoutHeight() {
  setheightTimer += Dt();
  if (setheightTimer < setheightTime) return;
  setheightTimer -= setheightTime;
  // The rows follow their heights (the focused row grows); the list takes the height of its
  // rows, up to what the panel leaves it.
  LayoutRows();
  float others = coachDetailGo->activeSelf() ? 40 : 0;
  float content = engine::ui::RectTransform::Of(nearbyDetailParent)->sizeDelta.y;
  // The list is as high as its rows up to the mode's limit. Three rows give 3 * 22 = 66; twelve
  // give 264 and are held to 212, or to 172 when the coach strip takes 40. The outer max keeps the
  // height from going negative.
  float height = std::max(0.0f, std::min(content, maxHeight - others));
  // Small differences are ignored so that the panel's background is not resized for them.
  if (std::fabs(height - listHeight) <= ignoreHeight) return;
  listHeight = height;
  auto* view = scrollView->gameObject();
  engine::ui::RectTransform::Of(view)->sizeDelta.y = height;
  FitPanel();
}

// Exactly one of the two forms is active afterwards. The refresh functions test activeSelf and
// fill only that one, so the form just opened gets new content at the next refresh.
void NearByUI::SetRankDetailVisibility(bool detail) {
  engine::SetActiveFast(rankDetailGo, detail);
  engine::SetActiveFast(rankOtherMiniGo, !detail);
}

// The order counts: the data refresh may replace rows and ask for a scroll, the heading is then
// corrected, the layout follows the new rows, and only after that is the scroll position worked
// out from the row count.
void NearByUI::Update() {
  // A spectator has a panel of its own: this one hides and does nothing more.
  if (panels::Observer()) {
    gameObject()->SetActive(false);
    return;
  }
  UpdateTimers();
  UpdateNearbyData();
  // Once the rider has finished a race, the heading gives the published place, whatever the
  // live list last said (it may not be refreshed again after the finish).
  if (panels::Mode() == M::Match && finishedRank)
    if (const int ranked = finishedRank(); ranked > 0) {
      const std::string text = PlaceText(ranked);
      // Compared first, so the text is assigned only when the place has changed, although this
      // runs each frame.
      if (ShowRankText->text != text) ShowRankText->text = text;
    }
  SetLayoutHeight();
  LayoutMatchRows();
  // The scroll a refresh asked for, a few frames later, animated over 0.1 s.
  if (pendingScrollFrames_ >= 0 && --pendingScrollFrames_ < 0) {
    // Reached once the counter drops below zero; a negative counter also means that nothing is
    // pending. Since the request is made earlier in the same frame's update, a delay of 3 counts
    // 2, 1, 0 and starts the scroll three frames later.
    int rows = 0;
    for (auto& child : nearbyDetailParent->children()) rows += child->activeSelf() && !child->destroyed();
    scrollTarget = ScrollPosition(rows, kSpacing, 0, 0, pendingScrollHeight_, kListHeight, pendingScrollIndex_);
    scrollAnimFrom_ = scrollView->verticalNormalizedPosition();
    scrollAnimTime_ = 0;
  }
  // A negative time means no animation is running. The position moves in a straight line from
  // where the list stood, so after 0.05 s it is halfway. Clamping f to 1 makes it land exactly on
  // the target even after a long frame.
  if (scrollAnimTime_ >= 0) {
    scrollAnimTime_ += Dt();
    float f = std::min(1.0f, scrollAnimTime_ / 0.1f);
    scrollView->SetVerticalNormalizedPosition(scrollAnimFrom_ + (scrollTarget - scrollAnimFrom_) * f);
    // Clearing the flag lets ScrollToSelected accept requests again; until then it turns down even
    // forced ones.
    if (f >= 1) scrollAnimTime_ = -1, scrollInfo.isScrollingFlag = false;
  }
}

void NearByUI::UpdateTimers() {
  float dt = Dt();
  // A drag of the list holds the automatic scroll for 5 s.
  if (scrollView && scrollView->IsDragging()) scrollEnableTimer = 5;
  // Keeps falling below zero while nobody drags, which means automatic scrolling is allowed. The
  // copy in scrollInfo is the value ScrollToSelected tests.
  scrollEnableTimer -= dt;
  scrollInfo.scrollTimer = scrollEnableTimer;
  auto* bm = panels::Ride();
  // Asks at most about once in three seconds. While no list exists the timer stays run down, so
  // the first request goes out as soon as one arrives.
  if (requestProfileTimer > 0) {
    requestProfileTimer -= dt;
  } else if (bm && bm->nearByDatas) {
    RequestUserProfile();
    requestProfileTimer = 3;
  }
  timer += dt;
}

// Collects the listed riders whose record is still unknown. The id list is rebuilt each time, so a
// rider whose profile has not come is asked for again at the next round. The own rider and bots
// are left out, as their records come from the bike manager and the bots' bikes.
void NearByUI::RequestUserProfile() {
  auto* bm = panels::Ride();
  auto* gc = GameController::manager;
  noInfoUIDList.clear();
  if (!bm || !bm->nearByDatas || !gc) return;
  for (const auto& p : bm->nearByDatas->positions())
    if (!gc->IsUserExist(p.id()) && p.id() != panels::SelfId() && !BikeManager::IsRobot(p.id()))
      noInfoUIDList.push_back(p.id());
  if (noInfoUIDList.empty()) return;
  ++profileAsks;
  if (auto* net = NetworkController::manager) net->RequestUserProfile(noInfoUIDList);
}

void NearByUI::UpdateNearbyData() {
  if (timer < 1) return;
  // Taking off one second instead of zeroing the timer keeps the average rate at one refresh a
  // second. After a long frame that leaves 3.5 on the timer, the following frames each run one
  // refresh until it is below 1 again.
  timer -= 1;
  ++refreshes;
  UpdateNearByPositions();
  UpdateTopRankMessage();
  if (panels::Mode() == M::MusicMatch && updateMusicMatchUI) updateMusicMatchUI(*this);
  UpdateNormalMatchUI();
  UpdateMiniUI();
  UpdateRankTopText();
  UpdataRankDataByTopRank();
  UpdatematchRank();
  UpdataMyRankByTopRank();
}

// Runs first in a refresh, because the row functions return without doing anything when there is
// no list. Bots are placed after the fallback, so they also appear beside a rider who has no
// server list.
void NearByUI::UpdateNearByPositions() {
  auto* bm = panels::Ride();
  if (!bm) return;
  if (!bm->nearByDatas || bm->LocalNow() - bm->nearByReceiveTime > 5000) InitializeNearByData();
  // The ride's own bots ride beside the rider like any other riders, in the list's order.
  if (bm->aiManager && bm->nearByDatas) bm->aiManager->PlaceInNearby(*bm->nearByDatas);
}

// Makes a list holding only the own rider, from the bike's own values, for when no server list has
// come or the last one is too old. It replaces the old list entirely, so riders who may be long
// gone disappear.
void NearByUI::InitializeNearByData() {
  auto* bm = panels::Ride();
  if (!bm || !bm->primaryBike) return;
  MBike* me = bm->primaryBike;
  proto::MsgUserPositionsMessage list;
  list.set_servertimesec(static_cast<uint32_t>(bm->ServerNow() / 1000));
  auto* own = list.add_positions();
  own->set_id(panels::SelfId() ? panels::SelfId() : me->bikeID);
  // Negative readings are raised to 0 before the cast, since converting a negative float to an
  // unsigned integer is undefined in C++.
  own->set_power(static_cast<uint32_t>(std::max(0.0f, me->Power())));
  own->set_totaldistance(static_cast<uint32_t>(std::max(0.0f, me->AccumulateDistance())));
  // Speed is stored in hundredths, the unit GapText divides by: 8.5 m/s becomes 850.
  own->set_speed(static_cast<uint32_t>(std::max(0.0f, me->Speed() * 100)));
  own->set_symbol(Util::GetSymbol());
  own->set_roadno(0);
  own->mutable_position();
  double rt = Music(panels::Mode()) ? me->CadenceRidingTime() : me->RidingTime();
  own->set_ridingtime(static_cast<uint32_t>(std::max(0.0, rt)));
  list.set_onlineusersnum(1);
  bm->nearByDatas = list;
  // Stamped like a received list, so the next refresh does not rebuild it; without new server data
  // it is made again once the same limit has passed.
  bm->nearByReceiveTime = bm->LocalNow();
}

bool NearByUI::ShouldSkipInfo(MatchType mode, const proto::MsgUserPositionMessage& info) const {
  // Finishers leave the nearby list for the podium rows.
  if (mode == M::Match && MatchFinishers::Get().IsHaveAllDataById(info.id())) return true;
  bool sameActivityOnly = mode == M::Match || mode == M::TeamWorkout || mode == M::DateRidingMatch ||
                          mode == M::DateRidingWorkout;
  // Until the own symbol is known, riders are not left out for their symbol, since there is
  // nothing to compare with.
  return sameActivityOnly && findSelfSymbol && info.symbol() != selfSymbol;
}

// Takes the symbol from the own entry once and then keeps it. A later entry with another symbol
// does not change the filter or the focus symbol.
void NearByUI::FindSelfSymbol(const proto::MsgUserPositionMessage& info) {
  if (findSelfSymbol || info.id() != panels::SelfId()) return;
  selfSymbol = focusSymbol = info.symbol();
  findSelfSymbol = true;
}

// keptRows_ runs parallel to the children by index and is shared with LayoutRows. It is resized
// whenever the number of children changes, so the indexing stays in range. Children that yield no
// NearByItem are left out of the result.
std::vector<NearByItem*> NearByUI::Rows() const {
  std::vector<NearByItem*> rows;
  const auto& children = nearbyDetailParent->children();
  if (keptRows_.size() != children.size()) keptRows_.resize(children.size());
  for (size_t i = 0; i < children.size(); ++i)
    if (auto* item = keptRows_[i].Of(children[i])) rows.push_back(item);
  return rows;
}

// Refills the detailed list from the position list, reusing rows in order. A MusicMatch is left to
// its own hook, and a hidden list is not touched.
void NearByUI::UpdateNormalMatchUI() {
  M mode = panels::Mode();
  auto* bm = panels::Ride();
  if (mode == M::MusicMatch || !rankDetailGo->activeSelf() || !bm || !bm->nearByDatas) return;
  std::vector<NearByItem*> rows = Rows();
  MBike* focus = bm->GetFocusPlayer();
  uint32_t self = panels::SelfId();
  int index = 0;
  bool selfListed = false;
  // The reference of every row's gap, looked up once for the refresh.
  refreshFocus = bm->GetFoucsPosInNearBy();
  // From here the rows take refreshFocus as their reference. It is a raw pointer, so both fields
  // are reset right after the loop: the next refresh may replace the list.
  inRefresh = true;
  for (const auto& entry : bm->nearByDatas->positions()) {
    // Comes before the skip test, which uses the symbol found here.
    FindSelfSymbol(entry);
    if (ShouldSkipInfo(mode, entry)) continue;
    NearByItem* row = nullptr;
    if (index < static_cast<int>(rows.size())) {
      row = rows[index];
    } else {
      auto go = engine::GameObject::Create("NearByItem", nearbyDetailParent);
      row = go->AddComponent<NearByItem>();
      rows.push_back(row);
    }
    row->SetContent(entry, index);
    engine::SetActiveFast(row->gameObject(), true);
    ++index;
    if (entry.id() == self) {
      // A race's finisher takes the place the published ranking gives, not the live order.
      const int ranked = mode == M::Match && finishedRank ? finishedRank() : 0;
      // In a series leg the recorded rides ahead of the rider come before it too.
      int ahead = 0;
      if (mode == M::Competition)
        for (const MatchCompleteData& row : MatchFinishers::Get().server) ahead += MatchRankItem::CurveAhead(row);
      // index was raised just above, so it is already the place counted from 1. Third in the list
      // with two recorded rides ahead gives 5; a published place, when above 0, overrides that
      // sum.
      ShowRankText->text = PlaceText(ranked > 0 ? ranked : index + ahead);
      selfListed = true;
    }
    if (focus && entry.id() == focus->bikeID) {
      // The height is set before the scroll request, which takes the row's height into its sum.
      row->SetHeight(true);
      // A change of the followed rider forces the scroll even during the hold after a drag; while
      // the rider stays the same, the hold is respected.
      ScrollToSelected(row, focus->bikeID != lastFocusBikeId);
      lastFocusBikeId = focus->bikeID;
    }
  }
  inRefresh = false;
  refreshFocus = nullptr;
  if (!selfListed) {
    // The own rider is not among the rows (a race's podium holds it, or the list left it out):
    // the heading gives its podium place, never a place of an earlier list.
    const MatchCompleteData* own = mode == M::Match ? MatchFinishers::Get().GetAllDataById(self) : nullptr;
    const int ranked = mode == M::Match && finishedRank ? finishedRank() : 0;
    const int place = ranked > 0 ? ranked : own ? own->rank : 0;
    ShowRankText->text = place > 0 ? PlaceText(place) : "";
  }
  // Rows beyond the last filled index belonged to riders no longer listed. Shortening the vector
  // next keeps the reordering below away from destroyed rows.
  for (size_t i = index; i < rows.size(); ++i) engine::GameObject::Destroy(rows[i]->gameObject());
  rows.resize(index);
  if (mode == M::DateRidingMatch || mode == M::DateRidingWorkout) {
    // Room participants first (in list order), watchers after them.
    int top = 0;
    // Moving participants to the front one by one keeps the order within both groups: watcher A,
    // participant B, watcher C, participant D becomes B, D, A, C. LayoutRows has to follow,
    // because it places rows by sibling order.
    for (NearByItem* r : rows)
      if (IsParticipant(r->nearbyMsg.id())) r->gameObject()->SetSiblingIndex(top++);
  }
  LayoutRows();
  SetMyRankVisible(index);
}

// --- mini list ---------------------------------------------------------------------------------------

void ShortHeadItem::Awake() {
  if (bg) return;
  auto* go = gameObject();
  panels::Place(go, {0, 0}, {0, 0}, {90, height});
  bg = go->AddComponent<engine::ui::Image>();
  go->AddComponent<engine::ui::Button>()->onClick.AddListener([this] { OnPointerClick(); });
  avatarBgImage = panels::MakeBox(go, "AvatarBgImage", {2, 2}, {16, 16}, engine::Color::White())->GetComponent<engine::ui::Image>();
  distanceText = panels::MakeText(go, "DistanceText", {20, 0}, {68, 20}, 13, TextAnchor::MiddleRight);
  continueNumText = panels::MakeText(go, "ContinueNumText", {20, 0}, {68, 20}, 13, TextAnchor::MiddleRight);
  continueNumText->gameObject()->SetActive(false);
  watchImage = panels::MakeBox(go, "WatchImage", {70, 4}, {12, 12}, panels::ColorOf("#989DA3"))
                   ->GetComponent<engine::ui::Image>();
  watchImage->gameObject()->SetActive(false);
}

// Fills the mini row like the detailed one, but chooses between three marks: a streak in two music
// modes, the watch icon for room watchers, and the gap for the rest. The colours test coach before
// watcher here as well.
void ShortHeadItem::SetContent(const proto::MsgUserPositionMessage& entry) {
  Awake();
  msg = entry;
  hasMsg = true;
  M mode = panels::Mode();
  bool own = entry.id() == panels::SelfId();
  engine::Color t = panels::ColorOf(colors[own ? 1 : 0]);
  bool outsider = (mode == M::DateRidingMatch || mode == M::DateRidingWorkout) && !NearByUI::IsParticipant(entry.id());
  bool coach = (mode == M::TeamWorkout || mode == M::MusicTeam || mode == M::DateRidingWorkout) && NearByUI::isCoach &&
               NearByUI::isCoach(entry.id());
  if (mode == M::MusicWorkout || mode == M::MusicTeam) {
    distanceText->gameObject()->SetActive(false);
    continueNumText->gameObject()->SetActive(true);
    // For other riders the streak is read from the entry's totaldistance field in these modes; the
    // own streak comes from the local hook, or is 0 without one. A value of 12 shows as "x12".
    int streak = own ? (NearByUI::stableCount ? NearByUI::stableCount() : 0) : static_cast<int>(entry.totaldistance());
    continueNumText->text = "x" + std::to_string(streak);
  } else {
    continueNumText->gameObject()->SetActive(false);
    distanceText->gameObject()->SetActive(!outsider);
    watchImage->gameObject()->SetActive(outsider);
    auto* ui = NearByUI::instance;
    auto* bm = panels::Ride();
    const auto* focus = ui && ui->inRefresh ? ui->refreshFocus : bm ? bm->GetFoucsPosInNearBy() : nullptr;
    distanceText->text = NearByItem::GapText(mode, entry, focus);
  }
  if (coach) {
    engine::Color ct = panels::ColorOf("#252935");
    avatarBgImage->color = panels::ColorOf("#252935", 0.9f);
    distanceText->color = continueNumText->color = ct;
    bg->color = panels::ColorOf("#C0FF35", 0.9f);
    return;
  }
  if (outsider) {
    watchImage->color = panels::ColorOf(own ? "#89A92E" : "#989DA3");
    avatarBgImage->color = own ? panels::ColorOf("#89A92E") : panels::ColorOf("#989DA3");
    bg->color = panels::ColorOf("#000000", 0.3f);
    return;
  }
  avatarBgImage->color = own ? panels::ColorOf("#C0FF35") : panels::ColorOf("#989DA3");
  distanceText->color = continueNumText->color = t;
  bg->color = panels::ColorOf("#000000", 0.4f);
}

void ShortHeadItem::SetHeight(bool sel) {
  selected = sel;
  height = sel ? NearByUI::selectedheight : NearByUI::normalheight;
  engine::ui::RectTransform::Of(gameObject())->sizeDelta = {90, height};
}

// Follows the view each frame, as the detailed row does. The height alone changes here; the rows
// below move at the next mini list refresh, which stacks them by height.
void ShortHeadItem::Update() {
  auto* bm = panels::Ride();
  if (!bm || !hasMsg) return;
  M mode = panels::Mode();
  if ((mode == M::DateRidingMatch || mode == M::DateRidingWorkout) && !NearByUI::IsParticipant(msg.id())) {
    if (selected) SetHeight(false);
    return;
  }
  MBike* focus = bm->GetFocusPlayer();
  bool isFocus = focus && focus->bikeID == msg.id();
  if (selected != isFocus) SetHeight(isFocus);
}

// Like a tap on a detailed row, but without the waiting overlay for far riders and without closing
// the training menu.
void ShortHeadItem::OnPointerClick() {
  auto* bm = panels::Ride();
  M mode = panels::Mode();
  if (!hasMsg || !bm) return;
  if ((mode == M::DateRidingMatch || mode == M::DateRidingWorkout) && !NearByUI::IsParticipant(msg.id())) return;
  bm->targetBikeID = msg.id();
  uint32_t symbol = msg.symbol();
  MBike* bike = bm->GetPlayerById(msg.id());
  if (!bike) {
    bm->StartCoroutine(bm->SwitchPlayer(msg.id(), [symbol] {
      if (auto* ui = NearByUI::instance) ui->focusSymbol = symbol;
    }, nullptr));
    return;
  }
  bm->SwitchPlayerView(bike == bm->primaryBike ? nullptr : bike);
  if (auto* ui = NearByUI::instance) ui->focusSymbol = symbol;
}

std::vector<ShortHeadItem*> NearByUI::Heads() const {
  std::vector<ShortHeadItem*> heads;
  for (auto& child : shortHeadParent->children())
    if (auto* h = child->GetComponent<ShortHeadItem>(); h && !child->destroyed()) heads.push_back(h);
  return heads;
}

// Mini list counterpart of UpdateNormalMatchUI, with the same skip rule and shared gap reference.
// It runs only while the mini form is open and places its rows itself: two unselected rows stand
// at 0 and -22.
void NearByUI::UpdateMiniUI() {
  auto* bm = panels::Ride();
  if (!rankOtherMiniGo->activeSelf() || !bm || !bm->nearByDatas) return;
  M mode = panels::Mode();
  std::vector<ShortHeadItem*> heads = Heads();
  refreshFocus = bm->GetFoucsPosInNearBy();
  inRefresh = true;
  int index = 0;
  float y = 0;
  for (const auto& entry : bm->nearByDatas->positions()) {
    if (ShouldSkipInfo(mode, entry)) continue;
    ShortHeadItem* head = index < static_cast<int>(heads.size())
                              ? heads[index]
                              : engine::GameObject::Create("ShortHeadItem", shortHeadParent)->AddComponent<ShortHeadItem>();
    head->SetContent(entry);
    engine::SetActiveFast(head->gameObject(), true);
    engine::ui::RectTransform::Of(head->gameObject())->SetAnchoredPosition({0, -y});
    y += head->height + kSpacing;
    ++index;
  }
  inRefresh = false;
  refreshFocus = nullptr;
  for (size_t i = index; i < heads.size(); ++i) engine::GameObject::Destroy(heads[i]->gameObject());
}

// Stacks the active rows by their current heights and writes the total to the content node, which
// SetLayoutHeight reads for the window's size. Three rows of 20 give 66, including the spacing
// after the last one.
void NearByUI::LayoutRows() {
  float y = 0;
  // The rows in list order, as Rows() gives them, without making the list.
  const auto& children = nearbyDetailParent->children();
  if (keptRows_.size() != children.size()) keptRows_.resize(children.size());
  if (rowRects_.size() != children.size()) rowRects_.resize(children.size());
  for (size_t i = 0; i < children.size(); ++i) {
    NearByItem* r = keptRows_[i].Of(children[i]);
    engine::GameObject* row = r ? r->gameObject() : children[i].get();
    // Destroyed and hidden rows are passed over, so they leave no hole in the list.
    if (row->destroyed() || !row->activeSelf()) continue;
    // The row's rectangle as RectTransform::Of gives it (made when missing).
    engine::ui::RectTransform* rect = rowRects_[i].Of(row);
    // Rows of another kind (a music race's) keep their own rectangle's height.
    const float height = r ? r->height : rect->sizeDelta.y;
    rect->SetAnchoredPosition({0, -y});
    y += height + kSpacing;
  }
  engine::ui::RectTransform::Of(nearbyDetailParent)->sizeDelta = {kRowWidth, y};
}

// Decides whether the own rank is shown beside the heading: only in a Match, and only while the
// list is too long to show at once.
void NearByUI::SetMyRankVisible(int n) {
  if (panels::Mode() != M::Match) {
    engine::SetActiveFast(MyRankDetailGo, false);
    engine::SetActiveFast(MyRankMiniGo, false);
    return;
  }
  const MatchFinishers& f = MatchFinishers::Get();
  auto* bm = panels::Ride();
  // Without a positive course length it cannot be told whether the rider is still racing, so the
  // badge is left as it was. The negated test also catches NaN.
  if (!f.courseLength || !(*f.courseLength > 0)) {
    engine::Log::Error("[HUD] the race has no finish distance: ", f.courseLength.value_or(0));
    return;
  }
  float ridden = bm && bm->primaryBike ? bm->statsData.AccumulateDistance() : 0;
  // All three conditions must hold: the finish is not reached, the rider has no finisher record,
  // and there are more than nine rows. Seven nearby rows with three finishers make ten, so the
  // rank shows.
  bool show = ridden < *f.courseLength && !f.IsHaveAllDataById(panels::SelfId()) &&
              n + static_cast<int>(f.server.size() + f.nearBy.size()) > 9;
  engine::SetActiveFast(MyRankDetailGo, show);
  engine::SetActiveFast(MyRankMiniGo, show);
}

// Works out the normalized position, 1 at the top and 0 at the bottom, that brings row index to
// the top of the window. All rows but the target count as 20 high. With 20 rows, spacing 2, a
// target of 30 and a window of 212, the content is 448 and the range 236; index 5 lies at 110,
// giving about 0.53.
float NearByUI::ScrollPosition(int rows, float spacing, float top, float bottom, float targetHeight, float viewport,
                               int index) {
  float content = targetHeight + (rows - 1) * 20.0f + (rows - 1) * spacing + top + bottom;
  float offset = top + index * (20 + spacing);
  float range = content - viewport;
  // Content that fits the window stays at the top, which also avoids dividing by zero. An index
  // near the end would go below 0 and is clamped to the bottom.
  return range > 0 ? engine::Clamp01(1 - offset / range) : 1;
}

// The number of rows to keep above the followed rider. In races it is worked out from the window:
// 212 / 22 gives 9 whole rows, and half of that is 4.
int NearByUI::GetCenterIndex() const {
  M m = panels::Mode();
  if (m == M::MusicWorkout || m == M::MusicFreeRide || m == M::MusicMatch) return 4;
  if (m == M::TeamWorkout || m == M::MusicTeam) return 3;
  if (m == M::Match || m == M::Competition) {
    int fit = static_cast<int>(std::floor(kListHeight / (kSpacing + 20)));
    return fit < 4 ? 1 : fit / 2;
  }
  return 4;
}

void NearByUI::ScrollToSelected(NearByItem* row, bool force) { ScrollToSelected(row->gameObject(), row->height, force); }

void NearByUI::ScrollToSelected(engine::GameObject* row, float rowHeight, bool force) {
  // A scroll already under way blocks new requests, forced or not, so its stored index and height
  // are not changed halfway. The hold after a drag blocks only unforced ones.
  if ((scrollInfo.scrollTimer > 0 && !force) || scrollInfo.isScrollingFlag) return;
  int place = 0;
  for (auto& child : nearbyDetailParent->children()) {
    if (child.get() == row) break;
    ++place;
  }
  // Scrolls to a row above the wanted one, so the followed rider lands near the middle: place 10
  // with a centre of 4 scrolls to row 6. For the first rows the difference would be negative, and
  // 0 keeps the list at the top.
  pendingScrollIndex_ = std::max(0, place - GetCenterIndex());
  pendingScrollHeight_ = rowHeight;
  scrollInfo.isScrollingFlag = true;
  pendingScrollFrames_ = delayFrame;
}

void NearByUI::UpdateRankTopText() {
  M m = panels::Mode();
  auto* bm = panels::Ride();
  if (m == M::DateRidingMatch || m == M::DateRidingWorkout) {
    rankTopText->text = Tr("Room Member");
    return;
  }
  uint32_t online = bm && bm->nearByDatas ? bm->nearByDatas->onlineusersnum() : 0;
  // The finishers' rows stand in the list too: those who ride no more (a series leg's recorded
  // rides) are counted with the riders online, so the heading counts every row it heads.
  if ((m == M::Match || m == M::Competition) && matchRankParent->activeSelf() && bm && bm->nearByDatas) {
    const MatchFinishers& f = MatchFinishers::Get();
    std::vector<MatchCompleteData> rows = f.server;
    if (m == M::Match) rows.insert(rows.end(), f.nearBy.begin(), f.nearBy.end());
    // Finishers still in the nearby list are already in the online number and must not be counted
    // twice. With 8 online and three finishers, one of them still listed, the heading gives 10.
    for (const MatchCompleteData& row : rows)
      if (!bm->GetMsgPosInNearBy(row.uid)) ++online;
  }
  rankTopText->text = Tr("NEARBY({0})", online);
}

// The colour tags go in with the number, so only the number is coloured wherever the translation
// puts it.
std::string NearByUI::PlaceText(int place) {
  // The place word wraps the number in the language's own order ("NO.3", "第3名").
  return Tr("NO.{0}", "<color=#C0FF35>" + std::to_string(place) + "</color>");
}

}  // namespace quorin
