/*
 * Builds the rank dialog in code, fills it from the MatchRankMan store and switches between the
 * dialog and its two open buttons. Opening, the update button and a finish message all go through
 * Fetch, which has the store rebuilt and then runs SetContent to redraw the rows and resize the
 * dialog. The rider's place is kept in rank and reaches the open buttons when the dialog closes.
 * Build also hands the live board two functions that read the same store, and OnDestroy takes them
 * back.
 */
#include "events/raceday/MatchRankResult.h"
#include "shell/RiderName.h"

#include <algorithm>

#include "devices/bridge/BLEBridge.h"
#include "engine/Log.h"
#include "engine/text/Texts.h"
#include "engine/ui/Canvas.h"
#include "events/store/EventManager.h"
#include "foundation/Shown.h"
#include "foundation/UiUtils.h"
#include "foundation/UtilColor.h"
#include "foundation/UtilText.h"
#include "foundation/UtilUi.h"
#include "net/api/EventApi.h"
#include "net/session/NetworkController.h"
#include "net/session/SessionRide.h"
#include "ride/hud/GameUIControl.h"
#include "ride/hud/RideQuit.h"
#include "ride/hud/map/MapIcons.h"
#include "ride/hud/panels/MatchRankRows.h"
#include "ride/hud/panels/NearByUI.h"
#include "ride/hud/panels/PanelKit.h"
#include "shell/GameController.h"

namespace quorin {
namespace {

using engine::ui::TextAnchor;
constexpr float kRowWidth = 640, kRowHeight = 34;
constexpr int kCooldownSeconds = 5;
// The rank list over the ride's own panels, under the result page (50) that follows it.
constexpr int kDialogSortingOrder = 40;

bool RankMode(MatchType m) { return m == MatchType::Match || m == MatchType::DateRidingMatch; }

// The in-ride display's answer goes first, the root's is the fallback. With neither, the mode is
// None, which RankMode refuses, so OnEnable switches the panel off.
MatchType CurrentMode() {
  if (auto* ui = GameUIControl::instance; ui && ui->matchType) return ui->matchType();
  return GameController::manager ? GameController::manager->CurMatchType() : MatchType::None;
}

// 0 means that no rider is known. Placeholder rows carry id 0 too, so comparisons with this value
// need their own test against 0.
uint32_t SelfId() { return GameController::manager ? GameController::manager->userInfo.id : 0; }

// Lengths and cuts in UTF-16 units, never splitting a character.
size_t Utf16Units(const std::string& s, size_t maxUnits, size_t* bytesWithin) {
  size_t units = 0, i = 0, within = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    // The lead byte gives the character's length. A stray byte counts as one, so the loop moves on
    // even in malformed text.
    size_t len = c < 0x80           ? 1
                 : (c >> 5) == 0x6  ? 2
                 : (c >> 4) == 0xE  ? 3
                 : (c >> 3) == 0x1E ? 4
                                    : 1;
    // A character cut off at the end of the string would otherwise carry i, and with it the cut
    // position, past the last byte.
    if (i + len > s.size()) len = s.size() - i;
    // Characters of four bytes lie outside the basic plane and take a surrogate pair, two units,
    // in UTF-16.
    const size_t u = len == 4 ? 2 : 1;
    units += u;
    i += len;
    // Moves only while the whole character fits. With a limit of 9, eight letters and an emoji
    // make 10 units, so the cut stays after the eighth letter.
    if (units <= maxUnits) within = i;
  }
  if (bytesWithin) *bytesWithin = within;
  return units;
}

// label may be null, for buttons whose text is not changed after they are made.
engine::ui::Button* MakeButton(engine::GameObject* parent, const std::string& name,
                               engine::Vector2 pos, engine::Vector2 size, engine::ui::Text** label,
                               const std::string& text) {
  auto* go = panels::MakeBox(parent, name, pos, size, {0, 0, 0, 0.6f});
  go->GetComponent<engine::ui::Image>()->raycastTarget = true;
  auto* b = go->AddComponent<engine::ui::Button>();
  auto* t = panels::MakeText(go, "Text", {0, 0}, size, 16);
  t->text = text;
  if (label) *label = t;
  return b;
}

}  // namespace

// ---- EventRankItem ---------------------------------------------------------------------------

std::string EventRankItem::RowName(const std::string& name) {
  size_t nine = 0;
  // Names of 10 or 11 units stay whole, since nine units and three dots would be longer than they
  // are. A name of 13 letters becomes its first nine and "...".
  if (Utf16Units(name, 9, &nine) <= 11) return name;
  return name.substr(0, nine) + "...";
}

void EventRankItem::Awake() {
  // SetContent calls Awake as well, so a set bgImg marks the row as built and keeps a second set
  // of texts from being added.
  if (bgImg) return;
  auto* go = gameObject();
  panels::Place(go, {0, 0}, {0, 0}, {kRowWidth, kRowHeight});
  bgImg = go->AddComponent<engine::ui::Image>();
  bgImg->color = Util::GetColorFromString("#FFFFFF", 0);
  go->AddComponent<engine::ui::Button>()->onClick.AddListener([this] { OnPointerClick(); });
  rankText = panels::MakeText(go, "RankText", {0, 0}, {50, kRowHeight}, 16);
  nameText =
      panels::MakeText(go, "NameText", {56, 0}, {150, kRowHeight}, 16, TextAnchor::MiddleLeft);
  timeText = panels::MakeText(go, "TimeText", {210, 0}, {100, kRowHeight}, 16);
  wkgText = panels::MakeText(go, "WkgText", {314, 0}, {80, kRowHeight}, 16);
  weightText = panels::MakeText(go, "WeightText", {398, 0}, {60, kRowHeight}, 16);
  // The heart rate as "140 bpm".
  heartText = panels::MakeText(go, "HeartText", {462, 0}, {80, kRowHeight}, 16);
  // The device's name takes the rest of the row ("Static Trainer" at this size is ~101 wide).
  deviceText = panels::MakeText(go, "DeviceText", {546, 0}, {kRowWidth - 546, kRowHeight}, 15);
}

void EventRankItem::SetContent(const MatchRankInfo& _info) {
  Awake();
  info = _info;
  // Rows without a rider have id 0 and are not highlighted, even when SelfId is 0 as well. The
  // limit plays no part here: a capped ride of the rider is still coloured as the rider's own.
  const bool own = info.id != 0 && info.id == SelfId();
  bgImg->color = Util::GetColorFromString("#FFFFFF", own ? 0.1f : 0.0f);
  const engine::Color textColor =
      own ? Util::GetColorFromString("#C0FF35") : engine::Color::White();
  for (auto* t : {rankText, nameText, timeText, wkgText, weightText, heartText, deviceText})
    t->color = textColor;
  nameText->text = RowName(ShownRiderName(info.id, info.name));
  // Only the rider's own placeholder has rank -1. A placeholder for a gap keeps its number, so the
  // list reads 3, 4, 5 while the result of 4 is awaited.
  rankText->text = info.rank == -1 ? "--" : std::to_string(info.rank);
  // Both kinds of placeholder have secs -1 and take the other branch, as does a row whose answer
  // held no score.
  if (info.secs > 0) {
    timeText->text = Util::SecondToStringWithFormat(info.secs, "h:m:s.c");
    wkgText->text = Shown::With(panels::Fixed(info.WKG, 1), "W/kg");
    heartText->text = info.heartrate > 0 ? Shown::With(panels::Fixed(info.heartrate, 0), "bpm") : "--";
    weightText->text = Shown::With(panels::Fixed(info.weight, 0), "kg");
    const std::string key = BLEBridge::GetDeviceTypeKey(static_cast<int>(info.device));
    deviceText->text = Tr(key);
    // A ride the power limiter capped shows no rank number.
    rankText->gameObject()->SetActive(info.limit == 0);
  } else {
    timeText->text = wkgText->text = heartText->text = weightText->text = deviceText->text = "--";
    // Views are reused: this one may have shown a capped ride before, which hid the rank text.
    rankText->gameObject()->SetActive(true);
  }
}

void EventRankItem::OnPointerClick() {
  if (info.id != 0) UiUtils::jumpToUserMainPage(static_cast<int>(info.id));
}

// ---- MatchRankResult -------------------------------------------------------------------------

MatchRankResult* MatchRankResult::instance = nullptr;

MatchRankResult* MatchRankResult::Build(engine::GameObject* go) {
  if (auto* p = go->GetComponent<MatchRankResult>()) return p;
  auto* root = panels::MakeNode(go, "MatchRankResult", {0, 0}, {0, 0}, {1920, 1080});
  auto* p = root->AddComponent<MatchRankResult>();
  // Under the map panel (down to 470), left of the chat buttons (from 1820): the list's openers
  // stay in sight and apart from the map's figures.
  p->openResultDetailBtn =
      MakeButton(root, "OpenResultDetailBtn", {1616, 486}, {130, 56}, &p->rankTextDetail, "");
  p->openResultBtnMini =
      MakeButton(root, "OpenResultBtnMini", {1754, 486}, {56, 56}, &p->rankTextMini, "--");
  // Between the race's top panels and the sponsor banner (down to 205) and the ride's progress
  // strip and bottom bar (from 810): the list from 215 and its buttons under it, all on the
  // dialog's own ground (the ride does not show through the rows).
  p->rankBgObj = panels::MakeBox(root, "RankBgObj", {620, 215}, {680, 595}, {30 / 255.f, 33 / 255.f, 38 / 255.f, 1});
  p->rankBgObj->GetComponent<engine::ui::Image>()->raycastTarget = true;
  // Over everything of the ride (its board and map included), which dims behind it: the list
  // is the race's word once it shows.
  auto* dialogCanvas = p->rankBgObj->AddComponent<engine::ui::Canvas>();
  dialogCanvas->overrideSorting = true;
  dialogCanvas->sortingOrder = kDialogSortingOrder;
  // The offset of -620, -215 cancels the dialog's own position, so the dimmed area covers the full
  // 1920 x 1080. As a child of the dialog it comes and goes with it.
  auto* dim = panels::MakeBox(p->rankBgObj, "Dim", {-620, -215}, {1920, 1080}, {0, 0, 0, 0.7f});
  // Taps beside the dialog land here instead of on the ride's panels behind it.
  dim->GetComponent<engine::ui::Image>()->raycastTarget = true;
  panels::MakeBox(p->rankBgObj, "Ground", {0, 0}, {680, 595}, {30 / 255.f, 33 / 255.f, 38 / 255.f, 1});
  p->nameText =
      panels::MakeText(p->rankBgObj, "NameText", {20, 10}, {520, 40}, 22, TextAnchor::MiddleLeft);
  p->closeButton = MakeButton(p->rankBgObj, "CloseButton", {620, 10}, {40, 40}, nullptr, "X");
  p->updateButton =
      MakeButton(p->rankBgObj, "UpdateButton", {190, 460}, {300, 50}, &p->updateText, "");
  p->updateImage = panels::MakeBox(p->updateButton->gameObject(), "UpdateImage", {8, 17}, {16, 16},
                                   engine::Color::White(), "Icon/Refresh")
                       ->GetComponent<engine::ui::Image>();
  // The columns' headings over the rows, at the rows' own places.
  auto* head = panels::MakeNode(p->rankBgObj, "Headings", {0, 0}, {20, 60}, {kRowWidth, 26});
  // x and w repeat the places set in EventRankItem::Awake, and the heading node starts at x 20
  // like the row parent. A column moved in one place must be moved in the other.
  const struct {
    const char* key;
    float x, w;
    TextAnchor align;
  } headings[] = {{"Rank", 0, 50, TextAnchor::MiddleCenter},     {"Rider", 56, 150, TextAnchor::MiddleLeft},
                  {"Time", 210, 100, TextAnchor::MiddleCenter},   {"W/kg", 314, 80, TextAnchor::MiddleCenter},
                  {"Weight", 398, 60, TextAnchor::MiddleCenter},  {"Heart rate", 462, 80, TextAnchor::MiddleCenter},
                  {"Device", 546, kRowWidth - 546, TextAnchor::MiddleCenter}};
  for (const auto& h : headings) {
    auto* t = panels::MakeText(head, std::string(h.key), {h.x, 0}, {h.w, 26}, 13, h.align);
    t->text = Tr(h.key);
    t->color = {0.6f, 0.62f, 0.66f, 1};
  }
  p->rankParentTrans =
      panels::MakeNode(p->rankBgObj, "RankParent", {0, 0}, {20, 90}, {kRowWidth, 360});
  // The template sits beside RankParent, not in it, because SetContent treats the children of
  // RankParent as the views of its rows.
  auto* tmpl =
      panels::MakeNode(p->rankBgObj, "RankItem", {0, 0}, {20, 90}, {kRowWidth, kRowHeight});
  p->rankItem = tmpl->AddComponent<EventRankItem>();
  tmpl->SetActive(false);
  p->viewGameBtn = MakeButton(p->rankBgObj, "ViewGameBtn", {80, 525}, {240, 60}, nullptr,
                              Tr("View race"));
  p->exitBtn =
      MakeButton(p->rankBgObj, "ExitBtn", {360, 525}, {240, 60}, nullptr, Tr("EXIT"));

  // Set-up of the first showing.
  p->updateText->text = Tr("Update the list");
  p->openResultDetailBtn->onClick.AddListener([p] { p->OpenResultDetail(); });
  p->openResultBtnMini->onClick.AddListener([p] { p->OpenResultDetail(); });
  // Going back to the race does not pass through CloseRankObj: the open buttons keep their labels,
  // and listeners hear of it through ClosePodiumView instead of closeEventInPodiumView.
  p->viewGameBtn->onClick.AddListener([p] {
    p->rankBgObj->SetActive(false);
    p->openResultDetailBtn->gameObject()->SetActive(true);
    p->openResultBtnMini->gameObject()->SetActive(true);
    p->viewGameBtn->gameObject()->SetActive(false);
    p->exitBtn->gameObject()->SetActive(false);
    if (auto* gc = GameController::manager) gc->tinyMsgHub.Publish(ClosePodiumView{});
  });
  p->closeButton->onClick.AddListener([p] { p->CloseRankObj(); });
  // The dialog closes before the question about quitting, so a rider who stays finds the ride and
  // the open buttons again.
  p->exitBtn->onClick.AddListener([p] {
    p->CloseRankObj();
    if (hooks.quitRide)
      hooks.quitRide();
    else
      Util::StartToQuitGame();
  });
  p->updateButton->onClick.AddListener([p] {
    // The cooldown runs from the tap, not from the answer, so a fetch that fails uses it up as
    // well.
    p->StartCoroutine(p->CountDown());
    p->Fetch([p] { p->SetContent(); });
  });
  for (auto* b : {p->openResultDetailBtn, p->openResultBtnMini, p->viewGameBtn, p->exitBtn})
    b->gameObject()->SetActive(false);
  p->rankBgObj->SetActive(false);
  p->FitToRows(0);
  p->SetOpenLabels(0);
  if (auto* gc = GameController::manager) {
    // The handler holds the bare pointer p, so the token is kept for OnDestroy to end the
    // subscription before the panel is gone.
    p->finishedToken_ =
        gc->tinyMsgHub.Subscribe<MatchAchievementMsg>([p](const MatchAchievementMsg& m) {
          if (RankMode(m.mode)) p->UpdateEventRank();
        });
  }
  // The live board's heading gives the place this list gives, once the rider is in it.
  NearByUI::finishedRank = [] {
    // Captures nothing and reads the store at each call, so it follows every rebuild. Placeholders
    // fail the secs test, and 0 tells the board that the rider has no place yet.
    MatchRankMan* store = MatchRankMan::Instance();
    const uint32_t me = SelfId();
    if (store && me != 0)
      for (const auto& row : store->rows)
        if (row.id == me && row.rank > 0 && row.secs > 0) return row.rank;
    return 0;
  };
  // The live board's gaps between finishers are the differences of these times.
  MatchFinishers::finishSeconds = [](uint32_t uid) {
    // The secs test also covers uid 0: placeholders have that id, but their -1 is not returned as
    // a time.
    MatchRankMan* store = MatchRankMan::Instance();
    if (store)
      for (const auto& row : store->rows)
        if (row.id == uid && row.rank > 0 && row.secs > 0) return row.secs;
    return 0.0;
  };
  instance = p;
  p->OnEnable();  // the object was made active before the panel was added
  return p;
}

void MatchRankResult::OnEnable() {
  // AddComponent in Build can bring a call here before the texts exist; Build therefore calls
  // OnEnable again once everything is made.
  if (!rankBgObj) return;  // not built yet
  if (!RankMode(CurrentMode())) {
    gameObject()->SetActive(false);
    return;
  }
  rank = 0;
  std::string name;
  if (hooks.raceName) {
    name = hooks.raceName();
  } else if (CurrentMode() == MatchType::Match) {
    // Only MatchType::Match reads the selected event. In the other rank mode the heading stays
    // empty unless the raceName hook supplies a name.
    if (EventManager* em = EventManager::Instance(); em && em->selectedInfo)
      name = em->selectedInfo->name;
  }
  nameText->text = name;
}

void MatchRankResult::Update() {
  const bool observer = hooks.inObserverMode
                            ? hooks.inObserverMode()
                            : (GameUIControl::instance && GameUIControl::instance->observer &&
                               GameUIControl::instance->observer());
  // Switches off the whole panel, open buttons included; nothing in Update switches it on again.
  if (observer) gameObject()->SetActive(false);
}

void MatchRankResult::OnDestroy() {
  if (auto* gc = GameController::manager; gc && finishedToken_)
    gc->tinyMsgHub.Unsubscribe(finishedToken_);
  finishedToken_ = {};
  // When a newer panel has become the instance, the board's functions belong to it and must stay.
  if (instance == this) {
    instance = nullptr;
    NearByUI::finishedRank = nullptr;
    MatchFinishers::finishSeconds = nullptr;
  }
}

void MatchRankResult::Fetch(std::function<void()> then) {
  // Only the latest fetch fills the list; the panel may be gone when an answer arrives.
  const int gen = ++fetchGeneration_;
  std::weak_ptr<engine::GameObject> alive = gameObject()->Handle();
  auto done = [this, gen, alive, then] {
    // The handle is tested first, because fetchGeneration_ is a member and must not be read once
    // the object is gone. If a second fetch starts before the first answers, the first finds gen 1
    // against 2 and leaves the list alone.
    if (alive.expired() || gen != fetchGeneration_) return;
    if (then) then();
  };
  // A failure is only logged: the rows already shown stay, and the update button can ask again.
  auto failed = [] { engine::Log::Warning("[Rank] the rank list could not be fetched"); };
  if (hooks.fetchRanks) return hooks.fetchRanks(done, failed);
  auto* net = NetworkController::manager;
  if (!net) return failed();
  net->FetchEventRank(
      [done] {
        // The store must be rebuilt before done, since SetContent reads it. It is rebuilt even
        // when done then drops the answer as outdated or the panel is gone.
        if (MatchRankMan* store = MatchRankMan::Instance()) store->AdoptRaceRanks();
        done();
      },
      [failed](int64_t) { failed(); });
}

void MatchRankResult::OpenResultDetail() {
  // The dialog opens at once with the rows of the last filling; the new ones replace them when the
  // answer arrives.
  ShowRankObj();
  Fetch([this] { SetContent(); });
}

void MatchRankResult::SetContent() {
  MatchRankMan* store = MatchRankMan::Instance();
  // Declared here because rows below is a reference that may bind to it. Without a store the list
  // is emptied and the dialog shrinks to its least height.
  const std::vector<MatchRankInfo> none;
  const auto& rows = store ? store->rows : none;
  const uint32_t me = SelfId();
  const int n = static_cast<int>(rows.size());
  for (int i = 0; i < n; ++i) {
    const MatchRankInfo& row = rows[static_cast<size_t>(i)];
    // Remembered for the open buttons. When no row matches, rank keeps the value it had.
    if (row.id != 0 && row.id == me && row.rank > 0) rank = row.rank;
    EventRankItem* view = nullptr;
    if (i < rankParentTrans->ChildCount())
      view = rankParentTrans->Child(i)->GetComponent<EventRankItem>();
    if (!view) {
      auto* go = panels::MakeNode(rankParentTrans, "RankItem", {0, 0}, {0, 0}, {kRowWidth, kRowHeight});
      view = go->AddComponent<EventRankItem>();
    }
    // Each row at its place in the list, whichever view it reuses.
    panels::Place(view->gameObject(), {0, 0}, {0, static_cast<float>(i) * kRowHeight}, {kRowWidth, kRowHeight});
    view->SetContent(row);
  }
  // Views left over from a longer list go: after 8 rows, a list of 6 keeps the first six views.
  Util::DeleteChildren(rankParentTrans, n);
  FitToRows(n);
  // The live board beside the list takes its places and times at its next frame.
  if (NearByUI* board = NearByUI::instance) board->timer = std::max(board->timer, 1.0f);
}

void MatchRankResult::FitToRows(int rows) {
  // The dialog as tall as its rows (three at least, twelve in sight), its buttons under them.
  const float list = static_cast<float>(std::clamp(rows, 3, 12)) * kRowHeight;
  // Five rows give a list of 170, so the update button is at 276, the lower buttons at 340 and the
  // height is 414. With no rows the least list of 102 gives 208, 272 and 346.
  const float update = 90 + list + 16, buttons = update + 50 + 14, height = buttons + 60 + 14;
  panels::Place(rankBgObj, {0, 0}, {620, 215}, {680, height});
  // Ground is found by the name Build gave it and has to follow the dialog's height, or the lower
  // part would be too long or too short.
  if (auto* ground = rankBgObj->Find("Ground")) panels::Place(ground, {0, 0}, {0, 0}, {680, height});
  panels::Place(rankParentTrans, {0, 0}, {20, 90}, {kRowWidth, list});
  panels::Place(updateButton->gameObject(), {0, 0}, {190, update}, {300, 50});
  panels::Place(viewGameBtn->gameObject(), {0, 0}, {80, buttons}, {240, 60});
  panels::Place(exitBtn->gameObject(), {0, 0}, {360, buttons}, {240, 60});
}

void MatchRankResult::ShowRankObj() {
  rankBgObj->SetActive(true);
  openResultDetailBtn->gameObject()->SetActive(false);
  openResultBtnMini->gameObject()->SetActive(false);
  viewGameBtn->gameObject()->SetActive(true);
  exitBtn->gameObject()->SetActive(true);
}

void MatchRankResult::CloseRankObj() {
  const uint32_t me = SelfId();
  // Read again from the store, which may have been rebuilt since the rows were last drawn.
  if (MatchRankMan* store = MatchRankMan::Instance())
    for (const auto& row : store->rows)
      if (row.rank > 0 && row.id != 0 && row.id == me) rank = row.rank;
  rankBgObj->SetActive(false);
  openResultDetailBtn->gameObject()->SetActive(true);
  openResultBtnMini->gameObject()->SetActive(true);
  viewGameBtn->gameObject()->SetActive(false);
  exitBtn->gameObject()->SetActive(false);
  SetOpenLabels(rank);
  // Called last, when the dialog is already hidden and the labels show the current rank.
  if (closeEventInPodiumView) closeEventInPodiumView();
}

// Changes the labels only. The member rank stays as it is, and the next CloseRankObj writes its
// own value over this one.
void MatchRankResult::SetNearByRank(int r) { SetOpenLabels(r); }

void MatchRankResult::SetOpenLabels(int r) {
  if (r < 1) {
    rankTextDetail->text = Tr("match list");
    rankTextMini->text = "--";
  } else {
    rankTextDetail->text = rankTextMini->text = Tr("No. {0}", r);
  }
}

void MatchRankResult::UpdateEventRank() {
  // A closed dialog needs no refresh here, since OpenResultDetail fetches anyway.
  if (!rankBgObj || !rankBgObj->activeSelf()) return;
  Fetch([this] { SetContent(); });
}

void MatchRankResult::UpdateLabel() {
  const std::string base = Tr("Update the list");
  // The seconds appear only during the cooldown: countDown 5 gives "Update the list (5s)", and 0
  // gives the plain text.
  updateText->text = countDown > 0 ? Tr("Update the list ({0}s)", countDown) : base;
}

engine::Task<void> MatchRankResult::CountDown() {
  countDown = kCooldownSeconds;
  // Keeps a second tap from starting another countdown. Two of them would share countDown and take
  // two seconds off it in each second.
  updateButton->SetInteractable(false);
  updateImage->gameObject()->SetActive(false);
  UpdateLabel();
  // Each pass waits one second and then relabels, so the text goes from 5 down to 1 and turns
  // plain at 0, just before the button works again.
  while (countDown > 0) {
    co_await engine::WaitSeconds(1.0);
    --countDown;
    UpdateLabel();
  }
  updateButton->SetInteractable(true);
  updateImage->gameObject()->SetActive(true);
}

}  // namespace quorin
