/*
 * Drives the race screen from two inputs, the server clock and the room's race detail. Each frame
 * the top component compares the clock with the start and end times, shows either the warm-up page
 * or the data panel, and lays the start and closing badges over them. The warm-up page runs its
 * own timers for the fly-over and the final numbers, while the data panel reads the followed boat
 * and the stored race distances. Build only makes the widgets; the screen stays idle until
 * `serverNow` is installed and a race detail is present.
 */
#include "rowing/race/UnlimitSceneGameUI.h"

#include <algorithm>
#include <cmath>

#include "engine/MainLoop.h"
#include "engine/text/Texts.h"
#include "foundation/UtilText.h"
#include "foundation/UtilUi.h"
#include "results/history/HistoryKit.h"
#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "ride/samples/RidingStatusData.h"
#include "rowing/race/RowMessageManager.h"
#include "rowing/race/UnlimitRowerScene.h"
#include "rowing/rooms/RowerRoomManager.h"
#include "rowing/rooms/RowerRoomRecords.h"
#include "shell/GameController.h"

namespace quorin {
namespace {

using HistoryKit::Fixed;
using HistoryKit::Label;

// The same colour as the #C0FF35 in the countdown text; it marks the rower's own row.
const engine::Color kSelect{0.753f, 1.0f, 0.208f, 1};
const engine::Color kNormal{1, 1, 1, 1};

RowerRoomManager* Rooms() { return RowerRoomManager::Instance(); }
// An `eid` of 0 means that no race detail has been received, so the other fields must not be used.
bool HasDetail() { return Rooms() && Rooms()->detailInfo.eid != 0; }

// A value, or "--" for 0.
std::string OrDash(double v, int decimals) { return v == 0 ? "--" : Fixed(v, decimals); }

}  // namespace

UnlimitSceneGameUI* UnlimitSceneGameUI::instance = nullptr;

// The row is handed out as a raw pointer; its object is owned by `parent`, so the pointer lasts as
// long as the row stays in the list.
UnlimitWarmItem* UnlimitWarmItem::Create(engine::GameObject* parent) {
  auto go = engine::GameObject::Create("UnlimitWarmItem", parent);
  auto* r = go->AddComponent<UnlimitWarmItem>();
  r->rankText = Label(go.get(), "rankText", {-100, 0}, {40, 24});
  r->nameText = Label(go.get(), "nameText", {20, 0}, {90, 24});
  return r;
}

UnlimitWarmUI* UnlimitWarmUI::Build(engine::GameObject* go) {
  auto* w = go->AddComponent<UnlimitWarmUI>();
  w->top = HistoryKit::Group(go, "top", {0, 300}, {400, 40});
  w->topCountDownTimeText = Label(w->top, "topCountDownTimeText", {0, 0}, {400, 40});
  w->middleCountDownText = Label(go, "middleCountDownText", {0, 0}, {200, 200});
  w->bottom = HistoryKit::Group(go, "bottom", {0, -300}, {600, 80});
  w->distanceText = Label(go, "distanceText", {-200, 240});
  w->timeText = Label(go, "timeText", {0, 240});
  w->peopleNumText = Label(go, "peopleNumText", {200, 240});
  auto* list = HistoryKit::Group(go, "bg", {-400, 0}, {260, 1.5f});
  w->bg = engine::ui::RectTransform::Of(list);
  w->content = HistoryKit::Group(list, "content", {0, 0}, {260, 240});
  HistoryKit::Group(w->content, "header", {0, 0}, {260, 24});  // the list's fixed first child
  w->middleCountDownText->gameObject()->SetActive(false);
  w->bottom->SetActive(false);
  return w;
}

// Leaves out the header, which has no UnlimitWarmItem, and rows that are already destroyed but
// still among the children.
std::vector<UnlimitWarmItem*> UnlimitWarmUI::Rows() const {
  std::vector<UnlimitWarmItem*> out;
  for (const auto& c : content->children())
    if (auto* r = c->GetComponent<UnlimitWarmItem>(); r && !c->destroyed()) out.push_back(r);
  return out;
}

// Rebuilds the list from scratch, so it can be called again when the seats change. Without a room
// manager `seated` stays empty, and the unchecked Rooms() inside the loop is not reached.
void UnlimitWarmUI::BuildRows() {
  // The 1 keeps the header, the first child.
  Util::DeleteChildren(content, 1);
  std::vector<RowerRoomPlayerInfo> seated;
  if (Rooms())
    for (const auto& [uid, info] : Rooms()->participantInfoDic) seated.push_back(info);
  // Rowers with equal `order` keep the order of the dictionary, so the list does not shuffle
  // between rebuilds.
  std::stable_sort(seated.begin(), seated.end(), [](const auto& a, const auto& b) { return a.order < b.order; });
  const uint32_t self = RowerRoomManager::SelfUid();
  for (size_t i = 0; i < seated.size(); ++i) {
    UnlimitWarmItem* row = UnlimitWarmItem::Create(content);
    // Row i sits at i + 1 heights because the header takes the first one: the first rower is at y
    // = -24.
    engine::ui::RectTransform::Of(row->gameObject())->SetAnchoredPosition({0, -kRowHeight * static_cast<float>(i + 1)});
    // Shows the place in the sorted list, not the `order` value, so gaps between seats leave no
    // gaps in the numbers.
    row->rankText->SetText(std::to_string(i + 1));
    row->self = seated[i].uid == self;
    for (auto* t : {row->rankText, row->nameText}) t->color = row->self ? kSelect : kNormal;
    const uint32_t uid = seated[i].uid;
    // The name may arrive after the list was rebuilt. The handle tells whether the row still
    // exists, and `row` must not be touched before that test.
    auto handle = row->gameObject()->Handle();
    Rooms()->GetUserInfo(uid, [row, handle, uid] {
      if (handle.expired()) return;
      RowerRoomManager* rooms = Rooms();
      if (!rooms) return;
      auto it = rooms->memberInfos.find(uid);
      row->nameText->SetText(it != rooms->memberInfos.end()
                                 ? Util::GetLimitNumString(row->nameText, it->second.memberName, 90)
                                 : "");
    });
  }
  const float n = static_cast<float>(std::clamp<size_t>(seated.size(), 0, 10));
  // Grows with the rows up to ten: 3 rowers give 24 * 3 + 1.5 = 73.5, and 10 give 241.5, which is
  // cut to 241.
  bg->sizeDelta = {bg->sizeDelta.x, std::min(kRowHeight * n + 1.5f, 241.0f)};
}

void UnlimitWarmUI::SetContent() {
  if (!HasDetail()) return;
  const auto& d = Rooms()->detailInfo;
  distanceText->SetText(Tr("里程：{0}m", d.distance));
  // `duration` is in seconds: 1800 shows as 30 minutes.
  timeText->SetText(Tr("比赛时限：{0}分钟", Fixed(static_cast<double>(d.duration) / 60.0, 0)));
  peopleNumText->SetText(Tr("人数：{0}人", Rooms()->participantInfoDic.size()));
}

void UnlimitWarmUI::Start() {
  BuildRows();
  SetContent();
  middleCountDownText->gameObject()->SetActive(false);
  bottom->SetActive(false);
  isInCountDown = false;
}

// Ends the fly-over, whether its time ran out or the start came first. Clearing `showLeft_` keeps
// Update from ending it again in the next frame.
void UnlimitWarmUI::EndCameraShow() {
  showLeft_ = 0;
  bottom->SetActive(false);
  UnlimitRowerScene* course = UnlimitRowerScene::current;
  if (UnlimitDemoCamera* cam = course && Rooms() ? course->GetCameraObj(static_cast<int>(Rooms()->participantInfoDic.size())) : nullptr)
    cam->gameObject()->SetActive(false);
  if (moveCamera) moveCamera(false);
}

void UnlimitWarmUI::Update() {
  const double dt = engine::MainLoop::Get().DeltaTime();
  if (!GameController::manager || !HasDetail() || !serverNow) return;
  const int64_t now = serverNow();
  const int64_t startMs = Rooms()->detailInfo.start_at * 1000;
  // The difference is taken in 64-bit milliseconds and narrowed to float last, so a large clock
  // value costs no precision.
  reaminTime = static_cast<float>(static_cast<double>(startMs - now) / 1000.0);
  // The fly-over runs its ten seconds, and ends at the start at the latest.
  if (showLeft_ > 0) {
    showLeft_ -= static_cast<float>(dt);
    if (showLeft_ <= 5) bottom->SetActive(false);
    if (showLeft_ <= 0 || reaminTime <= 0) EndCameraShow();
  }
  // Each number lasts one second and grows from nothing to full size: with 0.25 s left its scale
  // is 0.75. The clamp covers the frame in which the time drops below 0.
  if (counter_ > 0) {
    numberLeft_ -= static_cast<float>(dt);
    middleCountDownText->transform().SetLocalScale(engine::Vector3::One() * std::clamp(1 - numberLeft_, 0.0f, 1.0f));
    if (numberLeft_ <= 0) {
      if (--counter_ > 0) {
        middleCountDownText->SetText(std::to_string(counter_));
        numberLeft_ = 1;
      } else {
        middleCountDownText->gameObject()->SetActive(false);
        gameObject()->SetActive(false);
        return;
      }
    }
  }
  if (now >= startMs) return;
  engine::SetActiveFast(top, reaminTime > 5);
  topCountDownTimeText->SetText(Tr("距离开始  <color=#C0FF35>{0}</color>", Util::SecondToStringWithFormat(reaminTime, "m:s")));
  // A page that first runs with 10 s or less to go shows no fly-over. One begun at 14.9 s hides
  // `bottom` at about 9.9 s and ends at about 4.9 s before the start.
  if (reaminTime > 10 && reaminTime < 15) {
    if (isShowCamera) return;
    // Set before the camera is looked up, so a course without one is asked once and not in each
    // frame.
    isShowCamera = true;
    UnlimitRowerScene* course = UnlimitRowerScene::current;
    UnlimitDemoCamera* cam = course ? course->GetCameraObj(static_cast<int>(Rooms()->participantInfoDic.size())) : nullptr;
    if (!cam) return;
    cam->gameObject()->SetActive(true);
    cam->ShowCamera();
    if (moveCamera) moveCamera(true);
    bottom->SetActive(true);
    showLeft_ = 10;
  } else if (reaminTime > 0 && reaminTime <= 5 && !isInCountDown) {
    isInCountDown = true;
    // The fraction is dropped: 4.98 s left gives 4, and the page counts 4, 3, 2, 1. With less than
    // a second left the result is 0 and no number is shown.
    counter_ = static_cast<int>(reaminTime);
    if (counter_ <= 0) return;
    middleCountDownText->SetText(std::to_string(counter_));
    middleCountDownText->transform().SetLocalScale(engine::Vector3::Zero());
    middleCountDownText->gameObject()->SetActive(true);
    numberLeft_ = 1;
  }
}

UnlimitSceneDataUI* UnlimitSceneDataUI::Build(engine::GameObject* go) {
  auto* d = go->AddComponent<UnlimitSceneDataUI>();
  d->powerText = Label(go, "powerText", {-450, 300});
  d->speedText = Label(go, "speedText", {-300, 300});
  d->heartRateText = Label(go, "heartRateText", {-150, 300});
  d->strokeCountText = Label(go, "strokeCountText", {0, 300});
  d->strokeRateText = Label(go, "strokeRateText", {150, 300});
  d->distanceText = Label(go, "distanceText", {300, 300});
  d->kcalText = Label(go, "kcalText", {450, 300});
  d->showNearByNumText = Label(go, "showNearByNumText", {-450, 240});
  d->curRankText = Label(go, "curRankText", {450, 240}, {60, 40});
  d->curRankEndText = Label(go, "curRankEndText", {500, 240}, {40, 40});
  d->BuildLanes();
  return d;
}

// The rank needs a followed rower who is among the stored ones; otherwise `rank` is 0 and both
// rank texts fall back to "--" and "".
void UnlimitSceneDataUI::SetNearNum() {
  RowMessageManager* s = RowMessageManager::current;
  BikeManager* bm = BikeManager::manager;
  const size_t n = s ? s->rowRoomDataDic.size() : 0;
  showNearByNumText->SetText(n > 0 ? Tr("{0} rowers", n) : "--");
  MBike* focus = bm ? bm->GetFocusPlayer() : nullptr;
  const int rank = s && focus && s->rowRoomDataDic.count(focus->bikeID) ? s->LiveRank(focus->bikeID) : 0;
  curRankText->SetText(rank > 0 ? std::to_string(rank) : "--");
  curRankEndText->SetText(rank > 0 ? Util::GetSuffix(rank) : "");
}

void UnlimitSceneDataUI::UpdateDataUI() {
  BikeManager* bm = BikeManager::manager;
  MBike* b = bm ? bm->GetFocusPlayer() : nullptr;
  // With nobody to follow, the labels keep their last values.
  if (!b) return;
  RowMessageManager* s = RowMessageManager::current;
  // In a room race the distance comes from the stored race data, outside one from the boat itself;
  // the slider and the toasts below use the same value.
  const float metres = s ? s->GetFocusTotalDistance(b->bikeID) : b->AccumulateDistance();
  // Rounded before the test for 0, so 0.4 W reads "--" and not "0".
  powerText->SetText(OrDash(std::round(b->Power()), 0));
  // From m/s to km/h: 3.5 becomes 12.6.
  speedText->SetText(OrDash(b->Speed() * 3.6, 1));
  heartRateText->SetText(OrDash(std::round(b->HeartRate()), 0));
  strokeCountText->SetText(OrDash(b->strokeCount, 0));
  strokeRateText->SetText(OrDash(std::round(b->strokeRate()), 0));
  distanceText->SetText(OrDash(metres / 1000.0, 2));
  kcalText->SetText(OrDash(b->Calorie(), 1));
  // Zone colours; a rower without a spinning ability (0) gets the neutral colour, not a zone
  // from a division by zero.
  const float ability = static_cast<float>(b->userInfo.spinAbility);
  powerText->color = RidingStatusData::GetFTPColor(ability > 0 ? b->Power() / ability : 0, ConnectMode::Rower);
  const float reference = static_cast<float>(b->userInfo.GetHeartRate());
  heartRateText->color = RidingStatusData::GetHeartRateColor(b->userInfo, reference > 0 ? b->HeartRate() / reference : 0);
  const float distance = raceDistance ? raceDistance() : 0;
  if (distance <= 0) return;
  // Set before the return below, so the slider stands at 1 once the course is done.
  slider = std::clamp(metres / distance, 0.0f, 1.0f);
  // Past the finish no further mark is announced: on a 2000 m course the last toast is the one for
  // 1500 m.
  if (metres > distance) return;
  // A newly followed rower raises no toast for the marks already behind it.
  if (!hasPrePlayer || prePlayer != b->bikeID) {
    hasPrePlayer = true;
    prePlayer = b->bikeID;
    distanceCount = static_cast<int>(metres / static_cast<float>(deltaDistance));
  }
  // `distanceCount` is the number of marks already passed: at 980 m it is 1, so the next is 500 *
  // 2 = 1000 m, and 1003 m raises its toast. The line after the toast then makes it 2, which keeps
  // the toast from repeating.
  if (metres > static_cast<float>(deltaDistance * (distanceCount + 1)) && toast)
    toast(Tr("已通过{0}m", deltaDistance * (distanceCount + 1)));
  distanceCount = static_cast<int>(metres / static_cast<float>(deltaDistance));
}

void UnlimitSceneDataUI::Update() {
  if (!BikeManager::manager) return;
  SetNearNum();
  UpdateDataUI();
}

UnlimitSceneGameUI* UnlimitSceneGameUI::Build(engine::GameObject* go) {
  auto* g = go->AddComponent<UnlimitSceneGameUI>();
  g->warmUI = UnlimitWarmUI::Build(engine::GameObject::Create("UnlimitWarmUI", go).get());
  g->dataUI = UnlimitSceneDataUI::Build(engine::GameObject::Create("UnlimitSceneDataUI", go).get());
  g->statusUI = HistoryKit::Group(go, "statusUI", {0, 100}, {300, 120});
  g->statusImage = Label(g->statusUI, "statusImage");
  g->rowMatchStatusText = Label(go, "rowMatchStatusText", {0, 340});
  g->icon = HistoryKit::Group(go, "icon", {-80, 340}, {24, 24});
  g->rowMatchStatusText->SetText(Tr("比赛中"));
  // All three start hidden; Update picks the page once the clock and the race detail are there.
  g->warmUI->gameObject()->SetActive(false);
  g->dataUI->gameObject()->SetActive(false);
  g->statusUI->SetActive(false);
  // Looked up at each call, so a race detail that arrives after Build is seen by UpdateDataUI.
  g->dataUI->raceDistance = [] { return HasDetail() ? static_cast<float>(Rooms()->detailInfo.distance) : 0.0f; };
  g->BuildRankPanels();
  g->BuildControls();
  return g;
}

void UnlimitSceneGameUI::Awake() {
  instance = this;
  if (auto* gc = GameController::manager)
    token_ = gc->tinyMsgHub.Subscribe<ChangeRowRoomTextStatus>([this](const ChangeRowRoomTextStatus&) {
      rowMatchStatusText->SetText(Tr("比赛已结束"));
      rowMatchStatusText->color = engine::Color{0x98 / 255.0f, 0x9D / 255.0f, 0xA3 / 255.0f, 1};
      if (icon) icon->SetActive(false);
    });
}

void UnlimitSceneGameUI::OnDestroy() {
  // A newer screen may have taken over `instance` in its Awake; the old one must not clear it.
  if (instance == this) instance = nullptr;
  CloseVoice();
  if (auto* gc = GameController::manager) gc->tinyMsgHub.Unsubscribe(token_);
}

void UnlimitSceneGameUI::Update() {
  if (!GameController::manager || !HasDetail() || !serverNow) return;
  // Passed on here because the owner installs the clock after Build; the page's own Update does
  // nothing without it.
  if (!warmUI->serverNow) warmUI->serverNow = serverNow;
  const int64_t now = serverNow();
  const auto& d = Rooms()->detailInfo;
  // Both times are in seconds and become milliseconds: a start at 1000 with a duration of 600
  // gives 1000000 and 1600000. The start badge then shows through 1003000 and the closing one from
  // 1597000 until just before 1600000.
  const int64_t t0 = d.start_at * 1000, end = (d.start_at + d.duration) * 1000;
  const bool started = now >= t0;
  engine::SetActiveFast(warmUI->gameObject(), !started);
  engine::SetActiveFast(dataUI->gameObject(), started);
  if (now >= t0 && now <= t0 + 3000) {
    statusUI->SetActive(true);
    statusImage->SetText(Tr("start"));
  } else if (now >= end - 3000 && now < end) {
    if (RankShown()) {
      // The rower reads the ranking: one toast instead of the closing badge.
      if (!isEndTip && dataUI->toast) dataUI->toast(Tr("比赛结束"));
      // Set even when no toast is installed; it limits the closing window to one toast over its
      // many frames.
      isEndTip = true;
    } else {
      statusUI->SetActive(true);
      statusImage->SetText(Tr("close"));
    }
  } else {
    engine::SetActiveFast(statusUI, false);
  }
}

}  // namespace quorin
