/*
 * Draws the event page, with a list of races or classes on the left and the chosen event's detail
 * on the right, and handles joining, watching and leaving. The shared state is the EventManager's
 * selected event. Pressing a row reads that event from the server and publishes a message, on
 * which the page redraws its detail from the store rather than from the message. The join button
 * is not set by those steps: its words and look are worked out again every frame from the event's
 * times, the enrolment and whether the course is downloaded. Widgets are created once in Build,
 * and until that has finished the enable and disable callbacks do nothing.
 */
#include "events/pages/MatchDetailUI.h"
#include "foundation/Shown.h"
#include "foundation/DialogKit.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/text/Texts.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "events/pages/MatchTeamInfoPanel.h"
#include "events/store/EventManager.h"
#include "foundation/PageGround.h"
#include "net/pictures/ImageCache.h"
#include "shell/assets/AddressableManager.h"
#include "events/store/EventUtil.h"
#include "foundation/DateUtils.h"
#include "foundation/InfoConfirmAlert.h"
#include "foundation/UiUtils.h"
#include "foundation/UtilColor.h"
#include "foundation/UtilText.h"
#include "foundation/UtilUi.h"
#include "net/session/NetworkController.h"
#include "ride/hud/panels/PanelKit.h"
#include "shell/GameController.h"
#include "shell/HubMessages.h"
#include "shell/I18N.h"
#include "shell/UIManager.h"
#include "workouts/launch/JoinEventManager.h"

namespace quorin {
namespace {

using engine::ui::TextAnchor;
// Riders may enter from 30 minutes before the start: 1'800'000 ms = 30 * 60 * 1000. The join
// button and the observer button share this limit.
constexpr int64_t kEnterAheadMs = 1'800'000;
// Used both for a row's own height and for the distance between rows, so the list has no gaps or
// overlaps when it changes.
constexpr float kRowHeight = 96;

// Milliseconds, whereas start_at, time and sign_end_at of an event are seconds; comparisons
// multiply those by 1000 first.
int64_t ServerNowMs() { return EventManager::ServerNow(); }

// Whole seconds, used to space out presses. Despite the name it prefers the NetworkController's
// server time and falls back to the event store's clock; the hook lets a test set the time.
int64_t DeviceNowSeconds() {
  if (MatchDetailUI::hooks.nowSeconds) return MatchDetailUI::hooks.nowSeconds();
  return NetworkController::manager ? NetworkController::manager->GetServerTime() / 1000
                                    : ServerNowMs() / 1000;
}

std::string StartText(int64_t startAt) {
  return Shown::DateTime(startAt * 1000);
}

// An event is over only after its last millisecond. With start_at 1000 and time 600 it still runs
// at 1'600'000 ms and has ended at 1'600'001.
bool Ended(const EventInfo& e, int64_t nowMs) { return (e.start_at + e.time) * 1000 < nowMs; }

// Metres as "0.0" with the unit text; from 1000 m on in kilometres.
std::string Metres(double m, bool unitText) {
  // 1500 m reads 1.5 in kilometres, while 999 m stays 999.0 in metres. With `unitText` false the
  // plain "km" or "m" is used in place of the text from Util::GetUnit, as the list rows do.
  if (m >= 1000) return Shown::With(panels::Fixed(m / 1000, 1), unitText ? Util::GetUnit("km") : "km");
  return Shown::With(panels::Fixed(m, 1), unitText ? Util::GetUnit("m") : "m");
}

// Returns the button and, when `label` is given, hands out its text so the caller can change the
// words later. Callers with a fixed caption or none pass nullptr.
engine::ui::Button* MakeButton(engine::GameObject* parent, const std::string& name,
                               engine::Vector2 pos, engine::Vector2 size,
                               engine::ui::Text** label, const std::string& caption = "") {
  auto* go = panels::MakeBox(parent, name, pos, size, Util::GetColorFromString("#C0FF35"));
  // Presses reach the button through its image, so the image has to accept raycasts.
  go->GetComponent<engine::ui::Image>()->raycastTarget = true;
  auto* b = go->AddComponent<engine::ui::Button>();
  auto* t = panels::MakeText(go, "Text", {0, 0}, size, 20);
  // Dark on the lime plate: a caption a person can read.
  t->color = Util::GetColorFromString("#12141B");
  t->text = caption;
  if (label) *label = t;
  return b;
}

// A caption that keeps to its box: drawn at `size` on one line or two, smaller where its words
// need it.
void FitCaption(engine::ui::Text* t, int size) {
  // Best fit picks a size between 12 and `size`, so long translations shrink instead of leaving
  // the button.
  t->wrap = true;
  t->resizeTextForBestFit = true;
  t->resizeTextMaxSize = size;
  t->resizeTextMinSize = 12;
}

}  // namespace

// The page's dialogs come through here. An installed hook replaces the alert completely; without a
// hook and without the controller's alert nothing is shown and neither callback runs.
void MatchDetailPopup(const std::string& text, bool twoButtons, const std::string& confirmText,
                      const std::string& cancelText, std::function<void()> confirm,
                      std::function<void()> cancel) {
  if (MatchDetailUI::hooks.dialog)
    return MatchDetailUI::hooks.dialog(text, twoButtons, confirmText, cancelText, confirm, cancel);
  auto* gc = GameController::manager;
  if (!gc || !gc->infoConfirmAlert) return;
  gc->infoConfirmAlert->ShowWithText(
      Tr("Tips"), text, confirm, cancel, confirmText, cancelText,
      twoButtons ? ConfirmAlertType::Double : ConfirmAlertType::Single);
}

namespace {

// For plain notices: both callbacks are empty, so whichever button is pressed starts nothing
// further here.
void Dialog(const std::string& text, bool twoButtons) {
  MatchDetailPopup(text, twoButtons, Tr("YES"), Tr("NO"), {}, {});
}

}  // namespace

// ---- MatchItem -------------------------------------------------------------------------------

std::string MatchItem::DistanceText(const EventInfo& e) {
  // A race shows its length, a class its duration. A race without matchInfo counts as 0 m instead
  // of failing.
  if (e.IsMatchType()) return Metres(e.matchInfo ? e.matchInfo->distance : 0, false);
  return Util::SecondToStringWithFormat(static_cast<double>(e.time), "h:m:s");
}

// Builds the row once. SetContent calls it too, because a row may be filled before the engine has
// called Awake; `nameText` serves as the mark that the widgets exist, and prevents a second set of
// children and a second subscription.
void MatchItem::Awake() {
  if (nameText) return;
  auto* go = gameObject();
  go->AddComponent<engine::ui::Image>()->color = {0, 0, 0, 0.4f};
  go->AddComponent<engine::ui::Button>()->onClick.AddListener([this] { ClickSelf(); });
  selectedImg = panels::MakeBox(go, "SelectedImg", {0, 0}, {560, kRowHeight}, {1, 1, 1, 0.1f});
  headImage = panels::MakeBox(go, "HeadImage", {12, 18}, {60, 60}, engine::Color::White())
                  ->GetComponent<engine::ui::Image>();
  headImage->sprite = "Event/DefaultLogo";  // until the event's logo is here
  nameText = panels::MakeText(go, "NameText", {84, 8}, {300, 36}, 22, TextAnchor::MiddleLeft);
  clockImage = panels::MakeBox(go, "ClockImage", {84, 56}, {20, 20}, engine::Color::White());
  if (auto* clock = clockImage->GetComponent<engine::ui::Image>()) clock->sprite = "Icon/Clock";
  timeText = panels::MakeText(go, "TimeText", {108, 50}, {160, 32}, 18, TextAnchor::MiddleLeft);
  typeImage = panels::MakeBox(go, "TypeImage", {280, 56}, {20, 20}, engine::Color::White())
                  ->GetComponent<engine::ui::Image>();
  distanceText =
      panels::MakeText(go, "DistanceText", {304, 50}, {140, 32}, 18, TextAnchor::MiddleLeft);
  roadTag =
      panels::MakeBox(go, "RoadTag", {450, 56}, {20, 20}, Util::GetColorFromString("#C0FF35"));
  roadTypeLabelObj =
      panels::MakeBox(go, "RoadTypeLabel", {470, 8}, {80, 28}, Util::GetColorFromString("#C0FF35"));
  roadTypeText = panels::MakeText(roadTypeLabelObj, "RoadTypeText", {0, 0}, {80, 28}, 14);
  // The callback holds `this`, so the token is kept for OnDestroy to end the subscription. The row
  // that is being selected receives this message as well.
  if (auto* gc = GameController::manager)
    token_ = gc->tinyMsgHub.Subscribe<UnSelectAllMatchItemMessage>(
        [this](const UnSelectAllMatchItemMessage&) { SetUnSelect(); });
  // Comes last because it writes to the images and texts created above.
  SetUnSelect();
}

// Without this the hub would go on calling a row that no longer exists. Clearing the token makes a
// repeated call harmless.
void MatchItem::OnDestroy() {
  if (auto* gc = GameController::manager; gc && token_) gc->tinyMsgHub.Unsubscribe(token_);
  token_ = {};
}

// Fills the row for any event, whether it is new or shown another event before. The event is
// copied, so later presses and colour changes do not depend on the caller's list.
void MatchItem::SetContent(const EventInfo& e) {
  Awake();
  eventInfo = e;
  nameText->text = Util::GetLimitNumString(nameText, e.name, 257);
  roadTag->SetActive(e.isSteeringFeel);
  const bool race = e.IsMatchType();
  clockImage->SetActive(race);
  typeImage->sprite = typeIcons[race ? 0 : 1];
  distanceText->text = DistanceText(e);
  // The start time gives way to a fixed "ended" text once the event is over. This is decided when
  // the row is filled, not every frame.
  timeText->text = Ended(e, ServerNowMs()) ? Tr("EventEnd") : StartText(e.start_at);
  roadTypeLabelObj->SetActive(!e.label.empty());
  roadTypeText->text = e.label;
  // The race's emblem until the event's logo is read (it stays for an event without one).
  headImage->sprite = "Event/DefaultLogo";
  if (!e.logo.empty())
    engine::StartRoutine(ImageCache::DownloadImage(e.logo, ImageTarget::Of(headImage)), gameObject()->Handle());
  // `selected` is set by whoever fills the row. The look is applied after the event is stored,
  // because the choice of icons depends on whether it is a race.
  if (selected)
    SetSelect();
  else
    SetUnSelect();
}

// selectIcons holds pairs of normal and selected pictures. A race uses 0 and 1 for the clock and 2
// and 3 for the type icon; a class has no clock, so its type icon takes 0 and 1.
void MatchItem::SetSelect() {
  selected = true;
  selectedImg->SetActive(true);
  const bool race = eventInfo.IsMatchType();
  if (race) {
    clockImage->GetComponent<engine::ui::Image>()->sprite = selectIcons[1];
    typeImage->sprite = selectIcons[3];
  } else {
    typeImage->sprite = selectIcons[1];
  }
  for (auto* t : {nameText, timeText, distanceText})
    t->color = Util::GetColorFromString(selectColor);
}

// Mirrors SetSelect with the even entries of selectIcons. It also runs on rows that were not
// selected, since the message goes to the whole list, and then simply sets the same look again.
void MatchItem::SetUnSelect() {
  selected = false;
  selectedImg->SetActive(false);
  if (eventInfo.IsMatchType()) {
    clockImage->GetComponent<engine::ui::Image>()->sprite = selectIcons[0];
    typeImage->sprite = selectIcons[2];
  } else {
    typeImage->sprite = selectIcons[0];
  }
  for (auto* t : {nameText, timeText, distanceText})
    t->color = Util::GetColorFromString(normalColor);
}

// The order matters: this row also listens to the unselect message, so selecting first would let
// the message take the highlight away again.
void MatchItem::SetState() {
  if (auto* gc = GameController::manager) gc->tinyMsgHub.Publish(UnSelectAllMatchItemMessage{});
  SetSelect();
}

// Highlights the row at once and then reads the event. The detail on the right changes only when
// the read succeeds and the change message is published.
void MatchItem::ClickSelf() {
  SetState();
  const int eid = eventInfo.eid;
  // Captures the id by value and not the row, because the list may be rebuilt while the read is
  // running.
  auto selectedNow = [eid] {
    if (auto* gc = GameController::manager) {
      ChangeSelectMatchItemMessage m;
      m.eid = eid;
      gc->tinyMsgHub.Publish(m);
    }
  };
  // A failed read keeps the detail of the earlier event; the list shows that event selected again.
  auto failed = [] {
    engine::Log::Warning("[Event] the event could not be read");
    if (MatchDetailUI* page = MatchDetailUI::Instance) page->SetMatchItems();
  };
  if (MatchDetailUI::hooks.fetchEvent)
    return MatchDetailUI::hooks.fetchEvent(eid, selectedNow, failed);
  if (auto* net = NetworkController::manager) {
    net->GetEventInfo(
        eid,
        [selectedNow, eid] {
          // The race data is merged into the store before the message goes out, since the page's
          // handler redraws straight from the store.
          if (EventManager* em = EventManager::Instance()) em->AdoptRaceData(eid);
          selectedNow();
        },
        failed);
  }
}

// ---- MatchDetailUI ---------------------------------------------------------------------------

MatchDetailUI* MatchDetailUI::Instance = nullptr;

// Decides the button's text key, whether it can be pressed and its colour from its arguments
// alone, so it can be called every frame and tested with any clock. The checks run in order and
// the first match wins. Events with an organiser follow the zirv_ fields, others use `enrolled`
// and the plain enrolment count.
MatchDetailUI::JoinState MatchDetailUI::JoinButtonState(const EventInfo& e, int64_t nowMs,
                                                        bool downloadOver) {
  // With start_at 10'000 s, entry opens at 8'200'000 ms, because 8'200'000 + 1'800'000 reaches
  // 10'000'000. It stays true after the end too, which is why `ended` is tested first in both
  // branches.
  const bool canEnter = nowMs + kEnterAheadMs >= e.start_at * 1000;
  const bool ended = Ended(e, nowMs);
  const bool signEnded = e.sign_end_at * 1000 < nowMs;
  const std::string grey = "#989DA3", black = "#000000";
  if (e.organiser_id > 0) {
    if (ended) return {"The event is over", false, grey};
    // Enrolled but too early. With match_from 1 the button cannot be pressed at all while waiting;
    // otherwise it can once the course is on the device.
    if (e.zirv_enrolled && !canEnter) {
      const bool on = e.match_from != 1 && downloadOver;
      return {"WaitMatchBegin", on, on ? black : grey};
    }
    if (e.zirv_enrolled) return {"EnterTheEvent", downloadOver, black};
    // An event that needs no enrolment can be entered directly, but only once sign-up has closed
    // as well; until then it still offers to apply.
    if (!e.zirv_is_need_enroll && canEnter && signEnded)
      return {"EnterTheEvent", downloadOver, black};
    return {"ApplyTo", downloadOver, black};
  }
  if (ended) return {"The event is over", false, grey};
  if (canEnter) return {"EnterTheEvent", downloadOver, black};
  // Tested before the full check, so that a rider who holds a place in a full event sees the
  // waiting text and not that the reservation is full.
  if (e.enrolled) return {"WaitMatchBegin", downloadOver, black};
  if (e.enroll_num == e.userLimit) return {"THE RESERVATION IS FULL", false, grey};
  return {"ApplyTo", downloadOver, black};
}

// Green colours only the number, red the number and the tip together. Zero has no colour.
std::string MatchDetailUI::OrderStatusText(const EventInfo& e, const std::string& tip,
                                           const std::string& previous) {
  auto green = [&](int n) { return "<color=#C0FF35>" + std::to_string(n) + "</color>" + tip; };
  auto red = [&](int n) { return "<color=" + Util::AccentHex() + ">" + std::to_string(n) + tip + "</color>"; };
  if (e.organiser_id > 0) {
    // Public places count on both sides. With 30 enrolled, 5 public and a user_limit of 40, that
    // is 35 of 45 and shows green; with 48 enrolled, 53 is cut to 45 and shown in red.
    const int enrolled = e.zirv_enroll_num + e.zirv_pub_num;
    const int limit = e.zirv_pub_num + e.user_limit;
    const int n = std::min(enrolled, limit);
    if (n == 0) return std::to_string(n) + tip;
    return enrolled < limit ? green(n) : red(n);
  }
  const int n = e.enroll_num;
  if (n == 0) return std::to_string(n) + tip;
  if (n > 0 && n < e.userLimit) return green(n);
  if (n == e.userLimit) return red(n);
  // Reached by a count below zero or above the limit; the text on the page then stays as it is.
  return previous;
}

// Creates the whole page in code, connects the buttons and subscriptions, and finally runs
// OnEnable by hand. Callbacks hold the raw page pointer `p`, so the subscriptions made here have
// to be ended in OnDestroy.
MatchDetailUI* MatchDetailUI::Build(engine::GameObject* parent) {
  auto go = engine::GameObject::Create("MatchDetailUI", parent);
  engine::ui::RectTransform::Of(go.get())->SetStretch();
  auto* p = go->AddComponent<MatchDetailUI>();
  auto* g = go.get();
  PageGround::MakeGround(g);
  p->curNameText =
      panels::MakeText(g, "CurNameText", {230, 24}, {1200, 64}, 30, TextAnchor::MiddleLeft);
  p->backBtn = DialogKit::MakeBackButton(g, "BackBtn").first;
  // The chosen race's detail and its ranks, two tabs at the head's right; the one shown is lit.
  p->detailToggle = MakeButton(g, "DetailToggle", {1470, 22}, {200, 56}, nullptr, Tr("Details"));
  p->rankToggle = MakeButton(g, "RankToggle", {1680, 22}, {200, 56}, nullptr, Tr("Ranking"));
  p->detailToggle->onClick.AddListener([p] { p->ShowRankTab(false); });
  p->rankToggle->onClick.AddListener([p] { p->ShowRankTab(true); });
  // Needs both tab buttons to exist, so it follows their creation.
  p->ShowTabLooks();
  p->listObj = panels::MakeNode(g, "SuperScrollView", {0, 0}, {40, 90}, {560, 960});
  p->content = panels::MakeNode(p->listObj, "Content", {0, 0}, {0, 0}, {560, 960});
  p->noEventObj = panels::MakeNode(g, "NoEventObj", {0, 0}, {40, 400}, {560, 200});
  p->noEventText = panels::MakeText(p->noEventObj, "NoEventText", {0, 0}, {560, 80}, 22);
  p->retryBtn = MakeButton(p->noEventObj, "RetryBtn", {180, 100}, {200, 60}, nullptr, Tr("Retry"));
  p->detailObj = panels::MakeNode(g, "DetailObj", {0, 0}, {640, 90}, {1240, 960});
  auto* d = p->detailObj;
  p->matchGO = panels::MakeNode(d, "MatchGO", {0, 0}, {0, 0}, {1240, 760});
  auto* m = p->matchGO;
  p->nameText = panels::MakeText(m, "NameText", {0, 0}, {900, 50}, 30, TextAnchor::MiddleLeft);
  p->timeText = panels::MakeText(m, "TimeText", {0, 60}, {300, 36}, 20, TextAnchor::MiddleLeft);
  p->isCountry =
      panels::MakeBox(m, "IsCountry", {920, 10}, {40, 30}, Util::AccentColor());
  p->seriesIcon =
      panels::MakeBox(m, "SeriesIcon", {970, 10}, {40, 30}, Util::GetColorFromString("#C0FF35"));
  p->distanceText =
      panels::MakeText(m, "DistanceText", {0, 110}, {200, 36}, 22, TextAnchor::MiddleLeft);
  p->climbText =
      panels::MakeText(m, "ClimbText", {220, 110}, {200, 36}, 22, TextAnchor::MiddleLeft);
  p->durationText =
      panels::MakeText(m, "DurationText", {440, 110}, {300, 36}, 22, TextAnchor::MiddleLeft);
  p->orderNumText =
      panels::MakeText(m, "OrderNumText", {760, 110}, {300, 36}, 22, TextAnchor::MiddleLeft);
  // Each figure over what it is.
  const char* captions[] = {"Distance", "Climb", "Time limit"};
  // The captions stand at x = 0, 220 and 440, the same as the distance, climb and duration texts
  // above them. Moving one of those means moving its caption too.
  for (int i = 0; i < 3; ++i)
    panels::MakeText(m, std::string("FigureCaption") + std::to_string(i), {220.0f * static_cast<float>(i), 146}, {200, 28}, 16,
                     TextAnchor::MiddleLeft)
        ->text = Tr(captions[i]);
  p->winText = panels::MakeText(m, "WinText", {0, 190}, {1200, 36}, 20, TextAnchor::MiddleLeft);
  p->matchTypeBtn = MakeButton(m, "MatchTypeBtn", {760, 55}, {360, 44}, &p->matchTypeText);
  p->matchTypeText->alignment = TextAnchor::MiddleLeft;
  p->matchTypeBtn->gameObject()->SetActive(false);
  p->headMatch = MakeButton(m, "HeadMatch", {1130, 0}, {100, 100}, nullptr);
  p->headMatch->gameObject()->GetComponent<engine::ui::Image>()->color = engine::Color::White();
  // The press takes no id of its own; SetMatchInfo passes the organiser's id to setRuzoRId
  // whenever a race is shown.
  p->headMatch->onClick.AddListener([] { UiUtils::jumpToRuzoRMainPage(); });
  p->headMatch->gameObject()->SetActive(false);
  p->desText = panels::MakeText(m, "DesText", {0, 240}, {1200, 96}, 20, TextAnchor::UpperLeft);
  p->desText->wrap = true;
  // The route below the words: its map at the left, its elevation along it at the right, each
  // on a ground of its own under what it is.
  panels::MakeText(m, "RouteCaption", {0, 344}, {440, 28}, 16, TextAnchor::MiddleLeft)->text = Tr("Route");
  // Both stand tall enough to fill the page down to the rule line over the buttons.
  auto* mapGround = panels::MakeBox(m, "RouteMapGround", {0, 376}, {440, 340}, Util::GetColorFromString("#1A1E27"));
  p->routeMapView = panels::MakeNode(mapGround, "RouteMapView", {0, 0}, {10, 10}, {420, 320});
  panels::MakeText(m, "ElevationCaption", {470, 344}, {730, 28}, 16, TextAnchor::MiddleLeft)->text = Tr("Elevation");
  auto* stripGround =
      panels::MakeBox(m, "ElevationGround", {470, 376}, {730, 340}, Util::GetColorFromString("#1A1E27"));
  p->elevationTransform = panels::MakeNode(stripGround, "ElevationTransform", {0, 0}, {16, 70}, {698, 210});
  auto* strip = p->elevationTransform->AddComponent<engine::ui::HorizontalLayoutGroup>();
  // The strip sets the size of whatever is put into it and stretches it to full height, so the
  // elevation parts added later need no sizes of their own.
  strip->childControlWidth = strip->childControlHeight = strip->childForceExpandHeight = true;
  p->allowSpeedBg = panels::MakeBox(m, "AllowSpeedBg", {0, 736}, {800, 40}, {1, 0.4f, 0.3f, 0.3f});
  p->allowSpeedText = panels::MakeText(p->allowSpeedBg, "AllowSpeedText", {0, 0}, {800, 40}, 18);
  p->groupTypeText =
      panels::MakeText(d, "GroupDetail", {0, 0}, {1240, 50}, 26, TextAnchor::MiddleLeft);
  p->joinBtn = MakeButton(d, "JoinBtn", {0, 860}, {180, 70}, &p->joinText);
  // The join button's words change with the event's state ("ENTER THE EVENT", "THE
  // RESERVATION IS FULL"): the longer ones are drawn smaller to stay on the button.
  FitCaption(p->joinText, 20);
  // Used by OnJoinClick for its six-second lock. The button's own interactable flag cannot hold
  // it, because Update rewrites that flag every frame.
  p->joinBtn->gameObject()->AddComponent<engine::ui::CanvasGroup>();
  // Why the button waits, under it: the course is not on this device yet.
  p->joinHint = panels::MakeText(d, "JoinHint", {0, 934}, {420, 26}, 15, TextAnchor::MiddleLeft);
  p->joinHint->color = Util::GetColorFromString("#989DA3");
  p->joinLoadingImg = panels::MakeBox(p->joinBtn->gameObject(), "JoinLoadingImg", {70, 15},
                                      {40, 40}, engine::Color::White());
  p->joinLoadingImg->SetActive(false);
  p->teamEnrollPanelObj =
      panels::MakeBox(g, "TeamEnrollPanel", {640, 300}, {600, 300}, {0, 0, 0, 0.85f});
  p->teamEnrollBtn =
      MakeButton(p->teamEnrollPanelObj, "TeamEnrollBtn", {60, 120}, {220, 70}, nullptr, Tr("Enrol with a team"));
  p->noTeamEnrollBtn =
      MakeButton(p->teamEnrollPanelObj, "NoTeamEnrollBtn", {320, 120}, {220, 70}, nullptr, Tr("Enrol alone"));
  p->teamEnrollPanelObj->SetActive(false);
  p->teamEnrollBtn->onClick.AddListener([p] { p->OnEnrollTeamClick(); });
  p->noTeamEnrollBtn->onClick.AddListener([p] { p->OnEnrollNoTeamClick(); });
  p->observerBtn = MakeButton(d, "ObserverBtn", {200, 860}, {180, 70}, nullptr, Tr("Watch"));
  p->downloadMapBtn = MakeButton(d, "DownloadMapBtn", {640, 860}, {180, 70}, nullptr);
  // The order is fixed: entry 0 is the icon and entry 1 the caption, and the lines below address
  // them by index.
  p->downloadBtnChilds = {panels::MakeBox(p->downloadMapBtn->gameObject(), "Icon", {10, 15}, {40, 40},
                                          engine::Color::White(), "Icon/Download"),
                          panels::MakeText(p->downloadMapBtn->gameObject(), "Caption", {50, 0}, {130, 70}, 20)
                              ->gameObject()};
  p->downloadBtnChilds[1]->GetComponent<engine::ui::Text>()->text = Tr("Download map");
  FitCaption(p->downloadBtnChilds[1]->GetComponent<engine::ui::Text>(), 20);  // as its neighbours' captions
  p->downloadBtnChilds[1]->GetComponent<engine::ui::Text>()->color = Util::GetColorFromString("#12141B");
  p->downloadBtnChilds[0]->GetComponent<engine::ui::Image>()->color = Util::GetColorFromString("#12141B");
  p->downloadingPercent = panels::MakeBox(p->downloadMapBtn->gameObject(), "DownloadingPercent", {0, 60},
                                          {180, 10}, Util::GetColorFromString("#C0FF35"))
                              ->GetComponent<engine::ui::Image>();
  p->downloadPercent = panels::MakeText(d, "DownloadPercent", {640, 940}, {180, 30}, 16);
  p->downloadPercent->gameObject()->SetActive(false);
  p->downloadMapBtn->gameObject()->SetActive(false);
  p->downloadMapBtn->onClick.AddListener([p] { p->DownloadMap(); });
  p->shareButton = MakeButton(d, "ShareButton", {840, 860}, {120, 70}, nullptr, Tr("Share"));
  p->shareButton->onClick.AddListener([p] { p->OnShareClick(); });
  p->teamBtn = MakeButton(d, "TeamBtn", {400, 860}, {220, 70}, &p->teamNameTxt);
  p->teamIconBg = panels::MakeBox(p->teamBtn->gameObject(), "TeamIconBg", {4, 5}, {60, 60},
                                  engine::Color::White())
                      ->GetComponent<engine::ui::Image>();
  p->teamIcon = panels::MakeBox(p->teamBtn->gameObject(), "TeamIcon", {9, 10}, {50, 50},
                                engine::Color::White())
                    ->GetComponent<engine::ui::Image>();
  p->teamBtn->gameObject()->SetActive(false);
  // Reads the selected event at the moment of the press, so the button needs no new listener when
  // another event is chosen.
  p->teamBtn->onClick.AddListener([] {
    EventManager* em = EventManager::Instance();
    if (!em || !em->selectedInfo || !MatchTeamInfoPanel::instance) return;
    const EventInfo& e = *em->selectedInfo;
    MatchTeamInfoPanel::instance->Show(std::to_string(e.eid), std::to_string(e.organiser_match_id),
                                       e.enrolled_info.team_name, 0);
  });
  // The detail and the notice show once an event is chosen or a fetch has told which is due.
  p->detailObj->SetActive(false);
  p->noEventObj->SetActive(false);
  // Set only when the widgets OnEnable and OnDisable touch exist. Adding the component can trigger
  // OnEnable early, and without this flag it would use null pointers.
  p->built_ = true;
  p->backBtn->onClick.AddListener([p] { p->OnBackClick(); });
  p->joinBtn->onClick.AddListener([p] { p->OnJoinClick(); });
  p->observerBtn->onClick.AddListener([p] { p->OnObserverClick(); });
  p->elevationButton = MakeButton(d, "ElevationButton", {980, 860}, {180, 70}, nullptr, Tr("Race info"));
  // Shares its time stamp with the observer button, so a press on either one also delays the
  // other. Time is in whole seconds: after a press at 100 the next one counts from 104.
  p->elevationButton->onClick.AddListener([p] {
    const int64_t now = DeviceNowSeconds();
    if (now - p->startBtnTimestamp < 4) return;
    p->startBtnTimestamp = now;
    if (auto* gc = GameController::manager) gc->CurMatchType(MatchType::Match);
    p->InstantiateRaceUI();
  });
  // Repeats the last kind asked for; before any fetch it falls back to races.
  p->retryBtn->onClick.AddListener(
      [p] { p->FetchData(p->lastType_.empty() ? "match" : p->lastType_); });
  // The first page built keeps the slot. OnDestroy empties it only for the page that holds it.
  if (!Instance) Instance = p;
  if (auto* gc = GameController::manager) {
    // Ignores the id in the message and uses the store's selected event. The tab is switched back
    // to the detail first, then the count and the rest are filled in.
    p->changeSelectToken_ = gc->tinyMsgHub.Subscribe<ChangeSelectMatchItemMessage>(
        [p](const ChangeSelectMatchItemMessage&) {
          EventManager* em = EventManager::Instance();
          if (!em || !em->selectedInfo) return;
          p->SwitchMatchItem();
          p->SetOrderStatus();
          p->SetEventInfo(*em->selectedInfo);
        });
    // The owner's new badge: the event is read again to show it.
    p->refreshTeamBadgeToken_ = gc->tinyMsgHub.Subscribe<UploadBadgrOkMsg>([p](const UploadBadgrOkMsg&) {
      EventManager* em = EventManager::Instance();
      if (em && em->selectedInfo) p->requestMatchInfo(*em->selectedInfo);
    });
  }
  // The engine's own call may have come while `built_` was still false and done nothing, so the
  // first load is started here.
  p->OnEnable();
  return p;
}

// Loads the list for the selected event's kind. With a quick join it stops early, because a second
// fetch would compete with the opener's.
void MatchDetailUI::OnEnable() {
  if (!built_) return;
  EventManager* em = EventManager::Instance();
  if (!em || em->isQuickJoin) return;  // the opener loads the kind itself
  if (em->selectedInfo && !em->selectedInfo->type.empty()) {
    // Copied so that both calls below work with the same kind even if the store's selected event
    // changes in between.
    const std::string type = em->selectedInfo->type;
    FetchData(type);
    SetInfoType(type);
  } else {
    ShowEmpty("No competition", false);  // nothing chosen to show: say so, not a blank detail
  }
  joinBtn->gameObject()->SetActive(true);
}

// Hides the content, so reopening does not flash the previous event, and drops the quick-join
// flag, so that the next ordinary opening loads by itself again.
void MatchDetailUI::OnDisable() {
  if (!built_) return;
  listObj->SetActive(false);
  detailObj->SetActive(false);
  if (auto* gc = GameController::manager) gc->tinyMsgHub.Publish(UnSelectAllMatchItemMessage{});
  if (EventManager* em = EventManager::Instance()) em->isQuickJoin = false;
}

void MatchDetailUI::OnDestroy() {
  if (EventManager* em = EventManager::Instance()) em->isQuickJoin = false;
  if (auto* gc = GameController::manager; gc && changeSelectToken_)
    gc->tinyMsgHub.Unsubscribe(changeSelectToken_);
  changeSelectToken_ = {};
  if (auto* gc = GameController::manager; gc && refreshTeamBadgeToken_)
    gc->tinyMsgHub.Unsubscribe(refreshTeamBadgeToken_);
  refreshTeamBadgeToken_ = {};
  // These handlers are registered under the page's address, so they are removed before that
  // address becomes invalid.
  AddressableManager::RemoveDowwnloadingMapHandle(this);
  AddressableManager::RemoveDownloadMapCompleteHandle(this);
  AddressableManager::RemoveDownloadMapCancelHandle(this);
  if (Instance == this) Instance = nullptr;
}

// `curType` is what SetMatchItems filters by: 1 for races, 0 for classes. An unknown kind is
// listed with the classes and keeps the title of before.
void MatchDetailUI::SetInfoType(const std::string& type) {
  if (type == "match") {
    curType = 1;
    title = Tr("OnLineMatch");
  } else if (type == "regiment" || type == "music_regiment") {
    curType = 0;
    title = Tr("OnlineRegiment");
  } else {
    curType = 0;
  }
  curNameText->text = title;
}

// Shows the notice without hiding the list or the detail; callers that have those open close them
// themselves.
void MatchDetailUI::ShowEmpty(const std::string& key, bool retry) {
  noEventObj->SetActive(true);
  SetNoEventText(Tr(key));
  retryBtn->gameObject()->SetActive(retry);
}

// Hides the content, asks the store for one kind of event and fills the page when the answer
// comes. `lastType_` is noted first, so the retry button works after a failure.
void MatchDetailUI::FetchData(const std::string& type) {
  EventManager* em = EventManager::Instance();
  if (!em) return;
  lastType_ = type;
  listObj->SetActive(false);
  detailObj->SetActive(false);
  const bool race = type == "match";
  // The answer may arrive after the page has been destroyed. Both callbacks test this handle
  // before they touch any member.
  std::weak_ptr<engine::GameObject> alive = gameObject()->Handle();
  auto done = [this, alive, race] {
    if (alive.expired()) return;
    EventManager* store = EventManager::Instance();
    if (!store) return;
    listObj->SetActive(true);
    detailObj->SetActive(true);
    noEventObj->SetActive(false);
    // In a quick join no event has been picked by hand, so the first one in list order is read and
    // shown as if it had been chosen.
    if (store->isQuickJoin) {
      const auto& kind = race ? store->globalEventMatchDict : store->globalEventRegimentDict;
      if (kind.empty()) {
        detailObj->SetActive(false);
        return ShowEmpty(race ? "No competition" : "No group practice", false);
      }
      std::vector<EventInfo> ordered;
      // The dictionary is ordered by id, so its events are copied into a vector to be sorted by
      // the list's own rule. It is not empty here, which makes front() valid.
      for (const auto& [eid, e] : kind) ordered.push_back(e);
      EventUtil::SorderEventInfos(ordered);
      const int first = ordered.front().eid;
      // Checks the handle once more, because this runs after a second request, during which the
      // page may have been closed.
      auto selected = [this, alive] {
        if (alive.expired()) return;
        SetMatchItems();
        if (EventManager* s = EventManager::Instance(); s && s->selectedInfo)
          SetEventInfo(*s->selectedInfo);
      };
      if (hooks.fetchEvent) return hooks.fetchEvent(first, selected, [] {});
      if (auto* net = NetworkController::manager)
        net->GetEventInfo(
            first,
            [selected, first] {
              if (EventManager* s = EventManager::Instance()) s->AdoptRaceData(first);
              selected();
            },
            [] {});
      return;
    }
    SetMatchItems();
    if (store->selectedInfo) SetEventInfo(*store->selectedInfo);
  };
  // A failed list says so and offers another try instead of a blank page.
  auto failed = [this, alive] {
    if (alive.expired()) return;
    listObj->SetActive(false);
    detailObj->SetActive(false);
    ShowEmpty("NetworkError", true);
  };
  if (race)
    em->GetMatchList(done, failed);
  else
    em->GetRegimentList(done, failed);
}

// Rebuilds the visible list from the store: filter by kind, sort, mark the selected event and fill
// the rows. A failed event read calls it as well, to put the highlight back on the event still in
// the store.
void MatchDetailUI::SetMatchItems() {
  EventManager* em = EventManager::Instance();
  if (!em) return;
  curShowItems.clear();
  // Keeps an event when both sides agree: races while curType is 1, everything else otherwise.
  for (const auto& [eid, e] : em->globalEventDict)
    if ((curType == 1) == e.IsMatchType()) curShowItems.push_back(e);
  EventUtil::SorderEventInfos(curShowItems);
  // With nothing selected the value is -1, meant to match no row. `jumpIndex` then keeps its
  // earlier value.
  const int selectedEid = em->selectedInfo ? em->selectedInfo->eid : -1;
  for (size_t i = 0; i < curShowItems.size(); ++i)
    if (curShowItems[i].eid == selectedEid) jumpIndex = static_cast<int>(i);
  Util::RenderItemList<MatchItem, EventInfo>(
      content, curShowItems,
      [](engine::GameObject* parent) {
        auto* go = panels::MakeNode(parent, "MatchItem", {0, 0}, {0, 0}, {560, kRowHeight});
        return go->AddComponent<MatchItem>();
      },
      [selectedEid](MatchItem* row, const EventInfo& e, int i) {
        // Placed again on every filling, because a row's index can change with the sorting; index
        // 2 stands at y = 192.
        panels::Place(row->gameObject(), {0, 0}, {0, i * kRowHeight}, {560, kRowHeight});
        // Has to come before SetContent, which draws the row selected or not according to this
        // flag.
        row->selected = e.eid == selectedEid;
        row->SetContent(e);
      });
}

// Collects the rows in child order and skips children that carry no MatchItem.
std::vector<MatchItem*> MatchDetailUI::Rows() const {
  std::vector<MatchItem*> out;
  for (int i = 0; i < content->ChildCount(); ++i)
    if (auto* r = content->Child(i)->GetComponent<MatchItem>()) out.push_back(r);
  return out;
}

// Choosing another event always leads back to the detail tab, even when the ranks of the previous
// one were open.
void MatchDetailUI::SwitchMatchItem() {
  if (!inDetailPage) ShowRankTab(false);
  inDetailPage = true;
  ShowTabLooks();
}

void MatchDetailUI::ShowTabLooks() {
  DialogKit::SetTabLook(detailToggle->gameObject(), inDetailPage);
  DialogKit::SetTabLook(rankToggle->gameObject(), !inDetailPage);
}

// Shows one event in the detail area. State belonging to the previous event is reset first, then
// the race or the class part is filled and the other one hidden.
void MatchDetailUI::SetEventInfo(const EventInfo& e) {
  detailObj->SetActive(true);  // an event to show: its detail, not the notice
  noEventObj->SetActive(false);
  isEnrollInWebButSelectInApp = false;
  isTeam = 0;
  teamEnrollPanelObj->SetActive(false);
  // Assumes the course is present, which holds for classes as they need none here. For a race
  // SetMatchInfo calls CheckMapState afterwards, so this reset must stay ahead of it.
  downloadOver = true;
  inDownloading = false;
  if (!inDetailPage) ShowRankTab(false);
  inDetailPage = true;
  ShowTabLooks();
  // Only races have ranks and observers, so a class shows neither the tabs nor the watch button.
  for (engine::ui::Button* tab : {detailToggle, rankToggle}) tab->gameObject()->SetActive(e.IsMatchType());
  observerBtn->gameObject()->SetActive(e.IsMatchType());
  SetTeamButton(e);
  if (e.IsMatchType()) {
    matchGO->SetActive(true);
    groupTypeText->gameObject()->SetActive(false);
    SetMatchInfo(e);
    ShowClassDetail(e);
  } else {
    // The group-workout and music-class detail views draw the class; the page names it.
    matchGO->SetActive(false);
    groupTypeText->gameObject()->SetActive(true);
    groupTypeText->text = e.name;
    joinBtn->gameObject()->SetActive(true);
    ShowClassDetail(e);
  }
}

// Shown only to a rider enrolled with a team. The team's own badge is drawn untinted (white) on
// its ground, while the default badge is tinted lime and has no ground.
void MatchDetailUI::SetTeamButton(const EventInfo& e) {
  const bool team = e.enrolled_info.is_team == 1;
  teamBtn->gameObject()->SetActive(team);
  if (!team) return;
  teamNameTxt->text = e.enrolled_info.team_name;
  if (!e.badge.empty()) {
    engine::StartDetached(ImageCache::DownloadImage(e.badge, ImageTarget::Of(teamIcon)));
    teamIcon->color = engine::Color::White();
    teamIconBg->SetEnabled(true);
  } else {
    teamIcon->sprite = "Team/DefaultBadge";
    teamIcon->color = Util::GetColorFromString("#C0FF35");
    teamIconBg->SetEnabled(false);
  }
}

// Fills the race part. Texts that depend on the language are left to ShowLanguageTexts, so that a
// language switch can redo just those without loading pictures or checking the map again.
void MatchDetailUI::SetMatchInfo(const EventInfo& e) {
  isCountry->SetActive(e.is_country == 1);
  nameText->text = e.name;
  seriesIcon->SetActive(e.organiser_match_type == 10);
  distanceText->text = Metres(e.matchInfo ? e.matchInfo->distance : 0, true);
  climbText->text = Metres(e.matchInfo ? e.matchInfo->elevation : 0, true);
  // The race's rule on speed-only devices, for a rider whose devices it refuses.
  allowSpeedBg->SetActive(!e.allowSpeedDevice && (!hooks.speedOnlyDevices || hooks.speedOnlyDevices()));
  if (hooks.showRoute) hooks.showRoute(e, routeMapView, elevationTransform);
  CheckMapState(e);
  ShowLanguageTexts(e);
  if (e.organiser_id > 0) {
    winText->gameObject()->SetActive(true);
    SetMatchTypeLine(e);
  } else {
    winText->gameObject()->SetActive(false);
    matchTypeBtn->gameObject()->SetActive(false);
    // The intro comes as one text from the event with nothing translated around it, so it is set
    // here and not again on a language switch.
    desText->text = e.intro;
  }
  // The organiser's avatar: its logo, and the organiser's page on a press.
  auto* avatar = headMatch->gameObject()->GetComponent<engine::ui::Image>();
  avatar->sprite = "Avatar/Default";  // until the organiser's logo is here
  headMatch->gameObject()->SetActive(e.organiser_id > 0);
  if (!e.logo.empty()) engine::StartDetached(ImageCache::DownloadImage(e.logo, ImageTarget::Of(avatar)));
  // Also called when the race has no organiser, so the id of the race shown before does not
  // remain.
  UiUtils::setRuzoRId(e.organiser_id);
}

// Notes the language the texts were made in; Update compares it with the current one and calls
// this again when they differ.
void MatchDetailUI::ShowLanguageTexts(const EventInfo& e) {
  textsLanguage = I18N::manager ? I18N::manager->currentLang : "";
  timeText->text = StartText(e.start_at);
  SetOrderStatus();
  durationText->text = Util::GetI18NTimeStr(static_cast<int>(e.time));
  allowSpeedText->text = Tr("Speed-only devices cannot take part in this race");
  // What follows exists only for races with an organiser. Going on would overwrite the intro in
  // `desText` with the course rules.
  if (e.organiser_id <= 0) return;
  winText->text = Tr("MatchWinRule") + e.win_cond;
  matchTypeText->text = Tr("MatchType") + "<color=#C0FF35>" +
                        (e.matchType == 1 ? Tr("MatchTypeOnLine") : Tr("MatchTypeOffLine")) + "</color>";
  desText->text = Tr("Course description") + e.rule;
}

// Only an offline race, one whose matchType is not 1, shows this line as a button.
void MatchDetailUI::SetMatchTypeLine(const EventInfo& e) {
  const bool online = e.matchType == 1;
  matchTypeBtn->gameObject()->SetActive(!online);
  if (online) return;
  // An offline race's line opens its organiser page once at a time (closing it frees the line).
  matchTypeBtn->SetInteractable(true);
  showOfflineWebview = false;
  // The method runs for every race shown. Without removing the old listener, one press would also
  // act for the races shown earlier, with their addresses.
  matchTypeBtn->onClick.RemoveAllListeners();
  // Copied because the press comes later, when the event behind the reference may have been
  // replaced.
  const std::string url = e.mapUrl;
  matchTypeBtn->onClick.AddListener([this, url] {
    if (showOfflineWebview) return;
    showOfflineWebview = true;
    matchTypeBtn->SetInteractable(false);
    ShowRiraWebView(url);
  });
}

// Passes in the text now on the page as `previous`, so a count outside the valid range leaves it
// unchanged.
void MatchDetailUI::SetOrderStatus() {
  EventManager* em = EventManager::Instance();
  if (!em || !em->selectedInfo) return;
  orderNumText->text =
      OrderStatusText(*em->selectedInfo, Tr("MatchTypeApplyTip"), orderNumText->text);
}

// The join state depends on the clock, so it is worked out every frame: the button changes by
// itself when entry opens or the event ends, without a message or a new fetch.
void MatchDetailUI::Update() {
  EventManager* em = EventManager::Instance();
  if (!em || !em->selectedInfo) return;
  const JoinState s = JoinButtonState(*em->selectedInfo, ServerNowMs(), downloadOver);
  joinText->text = Tr(s.key);
  joinBtn->SetInteractable(s.interactable);
  // An action on the lime plate; a state (waiting for the start, over, full) drawn as a status
  // in its colour, with no plate, so it does not read as a button to press.
  // An action that waits (for the course) stays a button, dimmed, its reason in the hint below.
  const bool waiting = s.key == std::string("WaitMatchBegin");
  // Compares text keys, not translations, so the keys here must stay the same as those
  // JoinButtonState returns.
  const bool state = waiting || s.key == std::string("The event is over") || s.key == std::string("THE RESERVATION IS FULL");
  DialogKit::SetStatusLook(joinBtn, state, Util::GetColorFromString(waiting ? "#C0FF35" : "#989DA3"),
                           waiting ? "Icon/Clock" : "", Util::GetColorFromString(s.interactable ? "#C0FF35" : "#2A2F38"));
  // Only for actions; for a state SetStatusLook was already given the text colour and this line
  // would replace it.
  if (!state) joinText->color = Util::GetColorFromString(s.interactable ? s.color : "#989DA3");
  // Just these three keys can be held back by a missing course. An ended or full event gets no
  // hint, as a download would not help there.
  const bool waitsForTheCourse = !downloadOver && (s.key == std::string("ApplyTo") || s.key == std::string("EnterTheEvent") ||
                                                   s.key == std::string("WaitMatchBegin"));
  const std::string hint = waitsForTheCourse ? Tr("Download the course first") : std::string();
  if (joinHint->text != hint) joinHint->text = hint;
  // A language switch while the detail is shown: the texts made of pieces are made again.
  if (I18N::manager && I18N::manager->currentLang != textsLanguage && detailObj->activeSelf())
    ShowLanguageTexts(*em->selectedInfo);
}

// Checks the end again, because the event may have finished since the button was last refreshed.
// Otherwise it locks the button and hands over to HandleEnterEvent.
void MatchDetailUI::OnJoinClick() {
  EventManager* em = EventManager::Instance();
  if (!em || !em->selectedInfo) return;
  const EventInfo e = *em->selectedInfo;
  const int64_t now = ServerNowMs();
  if (Ended(e, now)) {
    Dialog(Tr("The event is over"), true);
    joinText->color = Util::GetColorFromString("#989DA3");
    return;
  }
  // No second press for 6 s; the per-frame refresh sets the button's state again.
  joinBtn->SetInteractable(false);
  // Update may make the button itself pressable again on the next frame, so the lock that lasts
  // the six seconds sits on the CanvasGroup.
  if (auto* group = joinBtn->gameObject()->GetComponent<engine::ui::CanvasGroup>())
    group->interactable = false;
  std::weak_ptr<engine::GameObject> alive = joinBtn->gameObject()->Handle();
  // The handle is passed as a parameter and not captured: a coroutine copies its parameters into
  // its own frame, while captures would vanish with the temporary lambda at the first wait.
  StartCoroutine([](std::weak_ptr<engine::GameObject> btn) -> engine::Task<void> {
    co_await engine::WaitSeconds(6.0);
    // The button may be gone after six seconds; lock() then gives null and nothing is done.
    if (auto go = btn.lock())
      if (auto* group = go->GetComponent<engine::ui::CanvasGroup>()) group->interactable = true;
  }(alive));
  HandleEnterEvent();
}

// Opens under the UIManager's object, or under this page when there is none.
void MatchDetailUI::InstantiateRaceUI() {
  engine::GameObject* parent = UIManager::instance ? UIManager::instance->gameObject() : gameObject();
  if (hooks.openRaceInformation) hooks.openRaceInformation(parent);
  else engine::Log::Warning("[Event] no race information panel in this app");
}

// Refuses in a fixed order: pressed too soon (silently), course missing for a race, event over,
// too early. Only then does the rider enter as an observer.
void MatchDetailUI::OnObserverClick() {
  const int64_t now = DeviceNowSeconds();
  if (now - startBtnTimestamp < static_cast<int64_t>(waitTime)) return;
  // Noted before the checks, so a press that ends in a notice also starts the waiting time and
  // quick tapping does not stack up dialogs.
  startBtnTimestamp = now;
  EventManager* em = EventManager::Instance();
  if (!em || !em->selectedInfo) return;
  const EventInfo e = *em->selectedInfo;
  const int64_t serverNow = ServerNowMs();
  if (e.IsMatchType() && !downloadOver) return Dialog(Tr("请先下载地图"), false);
  // Stands before the entry test, because the 30-minute condition below is still true long after
  // the event has ended.
  if (Ended(e, serverNow)) return Dialog(Tr("The event is over"), true);
  if (serverNow + kEnterAheadMs >= e.start_at * 1000) return EnterEventObserver(e.eid);
  Dialog(Tr("The game hasn't started yet"), false);
}

// Forgets the chosen event as well as closing the page, so the next opening does not return to it.
// Without a UIManager the page just switches itself off and no homepage message is sent.
void MatchDetailUI::OnBackClick() {
  if (auto* gc = GameController::manager) gc->enterEid = -1;
  // From here on Update returns at once, so the join button is not refreshed while the page is
  // closing.
  if (EventManager* em = EventManager::Instance()) em->selectedInfo.reset();
  if (UIManager::instance) {
    UIManager::instance->HidePage(UIPageType::MatchDetailUI, [] {
      if (auto* gc = GameController::manager) gc->tinyMsgHub.Publish(HomepageUIMessage{});
    });
  } else {
    gameObject()->SetActive(false);
  }
}

}  // namespace quorin
