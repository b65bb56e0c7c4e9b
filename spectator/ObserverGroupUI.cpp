/*
 * Draws the ride's packs for a spectator: a strip of cards on the race screen and a full page
 * listing the chosen pack's riders. Pack snapshots and live rider data come from ObserverManager;
 * the shared card parts turn them into names, distances and gaps. The strip and the page each keep
 * their cards as children, reuse them by position on every update and hide the surplus. A tap on a
 * strip card stores the choice in ObserverManager and publishes it, while the page keeps its own
 * choice and fills its rows through the cards' callback. Both listen to ObserverUIMsg from Awake
 * until OnDestroy.
 */
#include "spectator/ObserverGroupUI.h"

#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/Log.h"
#include "engine/ui/RectTransform.h"
#include "foundation/DialogKit.h"
#include "foundation/UtilColor.h"
#include "foundation/UtilText.h"
#include "net/pictures/AvatarDownload.h"
#include "shell/GameController.h"
#include "spectator/ObserverMainUI.h"
#include "engine/text/Texts.h"

namespace quorin {

namespace {

using DialogKit::MakeImage;
using DialogKit::MakeRect;
using DialogKit::MakeText;

constexpr const char* kSelected = "#F9F905";
// Pitch of the member rows in the list's own unscaled units. A row is built 4 units lower than
// this, so 40 high, which leaves a gap between neighbours.
constexpr float kMemberRowHeight = 44;
// The detail page draws its pack cards and member rows this much larger than the strip's.
constexpr float kDetailScale = 1.5f, kRowScale = 1.4f;

void Show(engine::GameObject* go, bool on) { engine::SetActiveFast(go, on); }

// Without a GameController nothing is subscribed and no token is stored, so the caller simply gets
// no messages. The handlers passed in capture their component, so each caller must hand the same
// token list to Unsubscribe before it goes away.
void Subscribe(std::vector<SubscriptionToken>& tokens, std::function<void(const ObserverUIMsg&)> fn) {
  if (auto* gc = GameController::manager) tokens.push_back(gc->tinyMsgHub.Subscribe<ObserverUIMsg>(std::move(fn)));
}

void Unsubscribe(std::vector<SubscriptionToken>& tokens) {
  if (auto* gc = GameController::manager)
    for (auto& t : tokens) gc->tinyMsgHub.Unsubscribe(t);
  // Cleared even when the controller is already gone, so a second call finds nothing left to
  // unsubscribe.
  tokens.clear();
}

// How far the leading pack has ridden, as the racer list and the watched rider's box say it: its
// front rider's distance from the same list, so one screen shows one figure; the snapshot's front
// until the list holds that rider.
double LeadersDistance(const GroupData& g) {
  // The id is tested before the cast because a negative leaderId would wrap to a huge unsigned
  // rider id. With no manager, no leader or no live entry, front stays null and the snapshot's
  // figure is used.
  auto* ob = ObserverManager::Existing();
  const ObserverNearByDataFromHTTP* front = ob && g.leaderId > 0 ? ob->GetRidingState(static_cast<uint32_t>(g.leaderId)) : nullptr;
  return front ? std::max(0.0, static_cast<double>(front->totalDistance)) : static_cast<double>(g.frontDistance);
}

// Scale goes back to one so that the size on screen comes from the parent alone: the page's
// contents are enlarged by kDetailScale and kRowScale, the strip's is not.
void Place(engine::GameObject* go, engine::Vector2 pos) {
  auto* rt = engine::ui::RectTransform::Of(go);
  rt->SetAnchoredPosition(pos);
  go->transform().SetLocalScale(engine::Vector3::One());
}

}  // namespace

// --- card parts -----------------------------------------------------------------------------

std::string ObserverGroupCardParts::GetGroupNameByGroupId(int32_t groupId) {
  // Pack 1 has a name of its own, the others carry their number as text. Cards need the numbered
  // form just for ids without a picture; the page's rider title uses it for every pack but the
  // first.
  if (groupId == 1) return Tr("领先集团");
  return Tr("第 {0} 集团", groupId);
}

// Switches to kilometres above 1000, not at it: 1000 gives "1000 m " and 1260 gives "1.3 km ".
// Metres are cut, not rounded, so 999.9 gives "999 m ". The trailing space separates the figure
// from the gap time that callers append.
std::string ObserverGroupCardParts::FormatDistance(double metres) {
  char b[48];
  if (metres > 1000) std::snprintf(b, sizeof b, "%.1f km ", metres / 1000.0);
  else std::snprintf(b, sizeof b, "%.0f m ", std::trunc(metres));
  return b;
}

// Speed counts hundredths of a metre per second, hence the factor 100: 100 m at speed 800 is 100 /
// 800 * 100 = 12.5 s. A speed below 1 returns dashes, which also keeps zero out of the division.
std::string ObserverGroupCardParts::GapTime(double gapMetres, int32_t speed) {
  if (speed < 1) return "+ --";
  return Util::SecondToStringWithFormat(gapMetres / speed * 100.0, "m:s");
}

// Builds the parts common to the strip's and the page's cards. Call it once per card, before any
// data is set: it appends to groupIndexIcons and creates btn, to which the Build methods attach
// their click handlers right afterwards.
void ObserverGroupCardParts::MakeParts(engine::GameObject* card) {
  topBg = MakeImage(card, "topBg", {0, 24}, {150, 28});
  centerBg = MakeImage(card, "centerBg", {0, -12}, {150, 44});
  // The head row: index (-74..-54), the name (-52..30, the pack number's picture in its gap),
  // the member count (32..72).
  groupIndexImg = MakeImage(card, "groupIndexImg", {-18, 24}, {20, 20});
  groupIndexTxt = MakeText(card, "groupIndexTxt", {-64, 24}, {20, 24}, "", 14);
  groupNameTxt = MakeText(card, "groupNameTxt", {-11, 24}, {82, 24}, "", 14);
  memberCountTxt = MakeText(card, "memberCountTxt", {52, 24}, {40, 24}, "", 14);
  distanceIcon = MakeImage(card, "distanceIcon", {-64, -4}, {16, 16});
  distanceTxt = MakeText(card, "distanceTxt", {8, -4}, {130, 20}, "", 12);
  firstObj = MakeRect(card, "firstObj", {0, 36}, {150, 6});
  infoObj = MakeRect(card, "infoObj", {0, -26}, {150, 18});
  tipIcon = MakeImage(infoObj, "tipIcon", {-64, 0}, {14, 14});
  tipTxt = MakeText(infoObj, "tipTxt", {8, 0}, {120, 18}, "", 11);
  // Numbered from 1, so the picture for pack id n sits at index n - 1.
  for (int i = 1; i <= 12; ++i) groupIndexIcons.push_back("OB/GroupNo" + std::to_string(i));
  auto* bg = card->AddComponent<engine::ui::Image>();  // the card's own picture takes the taps
  bg->color = {0, 0, 0, 0};
  btn = card->AddComponent<engine::ui::Button>();
  Show(infoObj, false);
}

// Moves the number picture into the run of spaces in the pack's name. It measures the text as it
// stands, so the name must be set first. Example: a name 60 wide centred at -11 starts at -41;
// with 14 before the gap and a gap of 20, the picture's centre lands at -41 + 14 + 10 = -17.
void ObserverGroupCardParts::PlaceIndexInGap() {
  const std::string& t = groupNameTxt->text;
  const size_t gap = t.find("  ");
  // A wording without two spaces in a row has no gap to fill, and the picture stays where it was.
  if (gap == std::string::npos) return;
  size_t end = t.find_first_not_of(' ', gap);
  // A gap that runs to the end of the text ends with the text.
  if (end == std::string::npos) end = t.size();
  const engine::ui::Font& font = groupNameTxt->GetFont();
  const float size = static_cast<float>(groupNameTxt->fontSize);
  const float whole = font.MeasureWidth(t, size), before = font.MeasureWidth(t.substr(0, gap), size),
              inGap = font.MeasureWidth(t.substr(gap, end - gap), size);
  // The name is centred on its box.
  const float nameX = engine::ui::RectTransform::Of(groupNameTxt->gameObject())->anchoredPosition().x;
  auto* picture = engine::ui::RectTransform::Of(groupIndexImg->gameObject());
  picture->SetAnchoredPosition({nameX - whole / 2 + before + inGap / 2, picture->anchoredPosition().y});
}

// Fills the head row from groupData and shows the card; the distance line belongs to the callers.
// Cards are reused for other packs, so both branches set the visibility of the picture, the index
// text and firstObj instead of relying on what the last pack left.
void ObserverGroupCardParts::ApplyHead(engine::GameObject* card) {
  if (!groupData) return;
  const GroupData& g = *groupData;
  memberCountTxt->text = Tr("集团{0}人", g.memberIds.size());
  if (g.groupId == 1) {
    Show(groupIndexImg->gameObject(), false);
    groupNameTxt->text = GetGroupNameByGroupId(1);
    Show(firstObj, true);
    groupIndexTxt->text = "1";
    // The leading pack is named by its name alone beside the others' numbered names.
    Show(groupIndexTxt->gameObject(), false);
    distanceIcon->sprite = icons[0];
  } else {
    Show(groupIndexImg->gameObject(), true);
    Show(firstObj, false);
    Show(groupIndexTxt->gameObject(), true);
    groupIndexTxt->text = "";
    distanceIcon->sprite = icons.size() > 1 ? icons[1] : "";
    groupNameTxt->text = Tr("第     集团");  // the gap takes the number picture
    // Ids 1 to 12 have a picture; pack 2 takes index 1, "OB/GroupNo2". Any other id, such as 13,
    // drops the picture and writes its number into the name, since the gapped name alone would not
    // say which pack it is.
    if (g.groupId >= 1 && g.groupId <= 12 && static_cast<size_t>(g.groupId) <= groupIndexIcons.size()) {
      groupIndexImg->sprite = groupIndexIcons[static_cast<size_t>(g.groupId - 1)];
      PlaceIndexInGap();
    } else {
      Show(groupIndexImg->gameObject(), false);
      groupNameTxt->text = GetGroupNameByGroupId(g.groupId);
    }
  }
  // Last, so that a card hidden by an earlier, shorter snapshot comes back with its new contents
  // already in place.
  Show(card, true);
}

// Black ink on the yellow ground when selected, white on translucent black otherwise. The number
// picture is tinted too, because it reads as part of the name.
void ObserverGroupCardParts::ApplySelectLook(bool selected) {
  const engine::Color ink = selected ? Util::GetColorFromString("#000000") : engine::Color::White();
  groupIndexImg->color = ink;
  for (auto* t : {groupNameTxt, memberCountTxt, groupIndexTxt, distanceTxt}) t->color = ink;
  if (selected) {
    topBg->color = Util::GetColorFromString(kSelected, 1);
    centerBg->color = Util::GetColorFromString(kSelected, 0.75f);
  } else {
    topBg->color = Util::GetColorFromString("#000000", 0.7f);
    centerBg->color = Util::GetColorFromString("#000000", 0.5f);
  }
}

// --- strip card -----------------------------------------------------------------------------

ObserverMainGroupItem* ObserverMainGroupItem::Build(engine::GameObject* parent) {
  auto* go = MakeRect(parent, "ObserverMainGroupItem", {0, 0}, {150, 76});
  auto* card = go->AddComponent<ObserverMainGroupItem>();
  card->MakeParts(go);
  card->btn->onClick.AddListener([card] { card->OnClick(); });
  return card;
}

// Works on its own copy, so clamping negative distances does not reach the caller's snapshot. The
// clamped values then feed all that follows, including the climb lookup. Packs behind the first
// show their gap and the time for it at their own speed: 240 m at speed 800 is 30 s.
void ObserverMainGroupItem::SetData(const GroupData& data, bool /*isMainUI*/) {
  groupData = data;
  GroupData& g = *groupData;
  // Shown as 0; the held snapshot keeps what the server sent.
  g.diffDistance = std::max(0, g.diffDistance);
  g.frontDistance = std::max(0, g.frontDistance);
  if (g.groupId == 1) distanceTxt->text = FormatDistance(LeadersDistance(g));
  else distanceTxt->text = FormatDistance(g.diffDistance) + GapTime(g.diffDistance, g.speed);
  std::optional<RaceClimbInfo> climb;
  if (auto* ob = ObserverManager::Existing()) climb = ob->GetRaceClimbInfo(g.frontDistance);
  // The climb line is switched both ways on each update, so it disappears once there is no climb
  // to report.
  Show(infoObj, climb.has_value());
  if (climb) tipTxt->text = FormatDistance(climb->distance);
  ApplyHead(gameObject());
}

void ObserverMainGroupItem::OnClick() {
  if (!groupData) return;
  auto* ob = ObserverManager::Instance();
  // Any running comparison is ended before the selection changes. The new pack id and the rider to
  // watch, its leader, are both stored before NEAR_BY_SELECT_USER goes out, so that subscribers
  // reading them from the manager find the new values.
  ob->Publish(ObserverUIMessageType::COMPARE_USER_OVER);
  // Immediate feedback for the tap; the next Update repaints the name through ApplySelectLook.
  groupNameTxt->color = Util::GetColorFromString(kSelected);
  ob->curSelectGroupId = groupData->groupId;
  ObserverMainUI::ClickLog("MainGroup" + std::to_string(groupData->groupId));
  ob->targetObserverUid = groupData->leaderId;
  ob->Publish(ObserverUIMessageType::NEAR_BY_SELECT_USER);
}

// Compares the pack with the manager's current choice on every run, so choosing one card also
// clears the look of the card chosen before, with no message between them. A card that was never
// given data hides itself.
void ObserverMainGroupItem::Update() {
  if (!groupData) {
    Show(gameObject(), false);
    return;
  }
  auto* ob = ObserverManager::Existing();
  ApplySelectLook(ob && groupData->groupId == ob->curSelectGroupId);
  // The racer list may come between two pack snapshots: the leaders' figure follows it at once.
  if (groupData->groupId == 1)
    if (std::string shown = FormatDistance(LeadersDistance(*groupData)); distanceTxt->text != shown) distanceTxt->text = shown;
}

// --- strip ----------------------------------------------------------------------------------

ObserverMainGroupUI* ObserverMainGroupUI::Build(engine::GameObject* parent) {
  // Its cards stand side by side from the strip's left edge (the screen sizes the strip with its
  // group bar, whose width follows the number of groups).
  auto* view = MakeRect(parent, "ObserverMainGroupUI", {0, 0}, {470, 80});
  auto* ui = view->AddComponent<ObserverMainGroupUI>();
  ui->scrollRectList = view->AddComponent<engine::ui::ScrollRect>();
  ui->scrollRectList->vertical = false;
  ui->gropuContent = MakeRect(view, "gropuContent", {0, 0}, {470, 80});
  {
    // Pinned to the left edge at mid-height, so the content widens to the right when cards are
    // added and the first card keeps its place.
    auto* rt = engine::ui::RectTransform::Of(ui->gropuContent);
    rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0.5f};
    rt->SetAnchoredPosition({0, 0});
  }
  ui->scrollRectList->content = engine::ui::RectTransform::Of(ui->gropuContent);
  return ui;
}

void ObserverMainGroupUI::Awake() {
  Subscribe(tokens, [this](const ObserverUIMsg& m) {
    if (m.Type() == ObserverUIMessageType::NEAR_BY_SELECT_GROUP)
      engine::StartRoutine(ChangeSelectGroupAsync(), gameObject()->Handle());
  });
}

// The handler captures this component, so it has to leave the hub before the component does.
void ObserverMainGroupUI::OnDestroy() { Unsubscribe(tokens); }

// Lists hidden cards as well, in the order they were built. UpdateGroupUI depends on that: the
// card at index i is reused for the pack at index i.
std::vector<ObserverMainGroupItem*> ObserverMainGroupUI::Cards() const {
  std::vector<ObserverMainGroupItem*> out;
  for (auto& c : gropuContent->children())
    if (auto* card = c->GetComponent<ObserverMainGroupItem>()) out.push_back(card);
  return out;
}

// Card i shows pack i of the snapshot. Cards are built only when there are too few and are kept
// afterwards: with five cards and three packs the last two are hidden, and a later fourth pack
// reuses one of them. A snapshot without groups hides them all.
void ObserverMainGroupUI::UpdateGroupUI(const ObserverGroupData& data) {
  std::vector<ObserverMainGroupItem*> cards = Cards();
  const size_t n = data.groups ? data.groups->size() : 0;
  for (size_t i = 0; i < n; ++i) {
    if (i >= cards.size()) cards.push_back(ObserverMainGroupItem::Build(gropuContent));
    auto* rt = engine::ui::RectTransform::Of(cards[i]->gameObject());
    rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0.5f};
    Place(cards[i]->gameObject(), {static_cast<float>(i) * kCardWidth, 0});
    cards[i]->SetData((*data.groups)[i], true);
  }
  for (size_t i = n; i < cards.size(); ++i) Show(cards[i]->gameObject(), false);
  // Sized by the packs shown, not by the cards that exist, so hidden cards leave no empty stretch
  // to scroll through. The width never falls below one card.
  engine::ui::RectTransform::Of(gropuContent)->sizeDelta = {static_cast<float>(std::max<size_t>(n, 1)) * kCardWidth, 80};
}

void ObserverMainGroupUI::SetVisable(bool isShow) { Show(gameObject(), isShow); }

// Marks the chosen card first, then scrolls to it two frames later.
engine::Task<void> ObserverMainGroupUI::ChangeSelectGroupAsync() {
  auto* ob = ObserverManager::Instance();
  for (auto* card : Cards())
    card->ChangeSelect(card->groupData && card->groupData->groupId == ob->curSelectGroupId);
  co_await engine::WaitFrames{2};
  // Collected again after the wait, because an update in the meantime may have built, hidden or
  // refilled cards.
  std::vector<ObserverMainGroupItem*> shown;
  for (auto* card : Cards())
    if (card->gameObject()->activeSelf()) shown.push_back(card);
  // Stays 0 when no shown card has the chosen pack, which scrolls to the start.
  size_t index = 0;
  for (size_t i = 0; i < shown.size(); ++i)
    if (shown[i]->groupData && shown[i]->groupData->groupId == ob->curSelectGroupId) {
      index = i;
      break;
    }
  // The position runs from 0 to 1 over the shown cards: the third of four gives 2 / 3. With one
  // card or none the divisor would be zero or wrap around, so those go to 0.
  if (shown.size() > 1)
    scrollRectList->SetHorizontalNormalizedPosition(static_cast<float>(index) / static_cast<float>(shown.size() - 1));
  else
    scrollRectList->SetHorizontalNormalizedPosition(0);
  co_await engine::NextFrame();
}

// --- detail card ----------------------------------------------------------------------------

ObserverGroupItem* ObserverGroupItem::Build(engine::GameObject* parent) {
  auto* go = MakeRect(parent, "ObserverGroupItem", {0, 0}, {150, 76});
  auto* card = go->AddComponent<ObserverGroupItem>();
  card->MakeParts(go);
  card->btn->onClick.AddListener([card] { card->OnBtnClick(); });
  return card;
}

// Fills the card and, if its pack is the selected one, calls the callback at once. That is how a
// fresh snapshot also refreshes the rider list: the callback leads to OnSelectGroup. An empty
// callback keeps the one set earlier.
void ObserverGroupItem::SetData(const GroupData& data, std::function<void(int32_t)> callback,
                                int32_t curSelectGroupId) {
  groupData = data;
  const GroupData& g = *groupData;
  // The order of the cases matters: a standing pack gets dashes even if the snapshot has a time,
  // and the time is worked out from the gap only when the snapshot has none. A gap of 80 m with
  // diffTime 0 at speed 800 gives 10 s.
  if (g.groupId == 1) distanceTxt->text = FormatDistance(LeadersDistance(g));
  else if (g.speed < 1) distanceTxt->text = FormatDistance(g.diffDistance) + "+ --";
  // A gap the snapshot gives no time for is timed at the pack's speed, as on the strip.
  else if (g.diffTime <= 0 && g.diffDistance > 0) distanceTxt->text = FormatDistance(g.diffDistance) + GapTime(g.diffDistance, g.speed);
  else distanceTxt->text = FormatDistance(g.diffDistance) + Util::SecondToStringWithFormat(g.diffTime, "m:s");
  Show(infoObj, false);
  ChangeSelectState(curSelectGroupId == g.groupId);
  ApplyHead(gameObject());
  if (callback) cb = std::move(callback);
  if (g.groupId == curSelectGroupId && cb) cb(g.groupId);
}

// Reached by a tap and also called directly by UpdateGroupUI to select the first pack.
void ObserverGroupItem::OnBtnClick() {
  if (groupData && cb) cb(groupData->groupId);
}

void ObserverGroupItem::ChangeSelectState(bool isSelect) {
  if (!groupData) {
    Show(gameObject(), false);
    return;
  }
  ApplySelectLook(isSelect);
}

// --- member row -----------------------------------------------------------------------------

ObserverGroupMemberItem* ObserverGroupMemberItem::Build(engine::GameObject* parent) {
  auto* go = MakeRect(parent, "ObserverGroupMemberItem", {0, 0}, {400, kMemberRowHeight - 4});
  auto* row = go->AddComponent<ObserverGroupMemberItem>();
  row->rankImg = MakeImage(go, "rankImg", {-180, 0}, {28, 28});
  row->rankTxt = MakeText(go, "rankTxt", {-180, 0}, {36, 28}, "", 14);
  row->avatarImg = MakeImage(go, "avatarImg", {-130, 0}, {36, 36});
  row->nameTxt = MakeText(go, "nameTxt", {-10, 0}, {180, 28}, "", 14);
  row->timeDiffTxt = MakeText(go, "timeDiffTxt", {150, 0}, {90, 28}, "", 14);
  return row;
}

// Time between a rider and the pack's leader at the rider's own speed, from live data: 5000 m
// against 4900 m at speed 800 gives 12.5 s. The difference is taken without sign, so a rider ahead
// of the listed leader also shows a positive time. Dashes mean that either one has no live data or
// the rider stands still.
std::string ObserverGroupMemberItem::TimeDiff(int32_t uid, int32_t groupLeaderID) {
  // Tested first, so the leader reads 00:00 even while standing still or without live data.
  if (uid == groupLeaderID) return "00:00";
  auto* ob = ObserverManager::Existing();
  const ObserverNearByDataFromHTTP* me = ob ? ob->GetRidingState(static_cast<uint32_t>(uid)) : nullptr;
  const ObserverNearByDataFromHTTP* leader = ob ? ob->GetRidingState(static_cast<uint32_t>(groupLeaderID)) : nullptr;
  if (!me || !leader || me->speed < 1) return "--";
  const double gap = std::abs(static_cast<double>(leader->totalDistance) - me->totalDistance);
  return Util::SecondToStringWithFormat(gap / me->speed * 100.0, "m:s");
}

void ObserverGroupMemberItem::SetMemberData(int32_t uid, int32_t groupLeaderID, int rank) {
  Show(gameObject(), true);
  auto* ob = ObserverManager::Existing();
  const ObserverNearByDataFromHTTP* r = ob ? ob->GetRidingState(static_cast<uint32_t>(uid)) : nullptr;
  // Kept as a copy, so the row does not depend on the manager's entry staying in place.
  data = r ? std::optional<ObserverNearByDataFromHTTP>(*r) : std::nullopt;
  if (r) {
    nameTxt->text = r->username;
    const OBNearByItemData* item = ob->GetTargetItemData(uid);
    // Rows are reused for other riders; without this, one who has no avatar would show the
    // previous rider's picture.
    avatarImg->sprite.clear();
    if (item && !item->avatar.empty()) AvatarDownload::SetAvatarImage(ImageTarget::Of(avatarImg), item->avatar);
  } else {
    nameTxt->text = std::to_string(uid);
  }
  // The first three places get a picture, if rankSprites has one for them. Picture and number
  // share the same spot, so each case removes the other.
  if (rank >= 1 && rank <= 3 && static_cast<size_t>(rank) <= rankSprites.size()) {
    Show(rankImg->gameObject(), true);
    rankImg->sprite = rankSprites[static_cast<size_t>(rank - 1)];
    rankTxt->text = "";
  } else {
    Show(rankImg->gameObject(), false);
    rankTxt->text = std::to_string(rank);
  }
  timeDiffTxt->text = TimeDiff(uid, groupLeaderID);
}

// --- detail page ----------------------------------------------------------------------------

ObserverGroupDetailUI* ObserverGroupDetailUI::Build(engine::GameObject* parent) {
  auto* go = MakeRect(parent, "ObserverGroupDetailUI", {0, 0}, {1920, 1080});
  // The page is inactive while it is put together, because OnEnable uses groupScroll and
  // groupContent. It is switched on at the end, once these fields are set, and so Build returns an
  // open page.
  go->SetActive(false);
  auto* ui = go->AddComponent<ObserverGroupDetailUI>();
  // A page of its own over the whole ride screen (its map and bars draw at lower orders): the
  // dimmed race behind, the packs and the chosen pack's riders each on a panel.
  auto* canvas = go->AddComponent<engine::ui::Canvas>();
  canvas->overrideSorting = true;
  canvas->sortingOrder = 20;
  DialogKit::MakeImage(go, "bg", {0, 0}, {1920, 1080}, {0.03f, 0.035f, 0.05f, 0.97f});
  ui->backBtn = DialogKit::MakeBackButton(go, "backBtn").first;
  DialogKit::MakePageTitle(go, "titleText", Tr("Packs"));
  // One panel: the packs in a column at its left, the chosen pack's name and riders at its
  // right. The cards and rows are drawn larger than on the race screen's strip.
  DialogKit::MakeImage(go, "packsPanel", {0, 100}, {1100, 600}, {0.08f, 0.09f, 0.12f, 1})->raycastTarget = false;
  DialogKit::MakeImage(go, "groupPanel", {-360, 100}, {340, 560}, {0.11f, 0.12f, 0.16f, 1})->raycastTarget = false;
  auto* groupView = MakeRect(go, "groupScroll", {-360, 100}, {340, 560});
  ui->groupScroll = groupView->AddComponent<engine::ui::ScrollRect>();
  ui->groupScroll->horizontal = false;
  // Divided by the scale applied just below, so the enlarged content fills its view exactly: 340 /
  // 1.5 is about 227 units wide, drawn 340 wide.
  ui->groupContent = MakeRect(groupView, "groupContent", {0, 0}, {340 / kDetailScale, 560 / kDetailScale});
  ui->groupContent->transform().SetLocalScale({kDetailScale, kDetailScale, 1});
  ui->groupScroll->content = engine::ui::RectTransform::Of(ui->groupContent);
  ui->memberTitle = DialogKit::MakeText(go, "memberTitle", {70, 358}, {400, 48}, "", 26);
  ui->memberTitle->alignment = engine::ui::TextAnchor::MiddleLeft;
  // The riders' times are each one's gap to the front of the pack: said over their column.
  ui->gapCaption = DialogKit::MakeText(go, "gapCaption", {401, 358}, {200, 48}, Tr("Gap to the pack's front"), 16);
  ui->gapCaption->color = {0.6f, 0.63f, 0.68f, 1};
  ui->gapCaption->gameObject()->SetActive(false);  // until a pack is chosen
  ui->memberContent = MakeRect(go, "memberContent", {190, 70}, {640, 520});
  ui->memberContent->transform().SetLocalScale({kRowScale, kRowScale, 1});
  // The same correction for the rows: about 457 by 371 units, drawn at 1.4 times that size.
  engine::ui::RectTransform::Of(ui->memberContent)->sizeDelta = {640 / kRowScale, 520 / kRowScale};
  ui->backBtn->onClick.AddListener([ui] {
    // Closing hides the page instead of destroying it; OnDisable then forgets the chosen pack. The
    // update flag is raised before UI_VISABLE_SHOW is published, so subscribers already see it
    // set.
    ui->gameObject()->SetActive(false);
    auto* ob = ObserverManager::Instance();
    ob->mainNeedUpdate = true;
    ob->Publish(ObserverUIMessageType::UI_VISABLE_SHOW);
    ObserverMainUI::ClickLog("CloseGroupDetail");
  });
  go->SetActive(true);
  return ui;
}

void ObserverGroupDetailUI::Awake() {
  Subscribe(tokens, [this](const ObserverUIMsg& m) {
    // A closed page ignores updates, since OnEnable reads the latest snapshot when it opens again.
    if (m.Type() != ObserverUIMessageType::GROUP_UPDATE || !gameObject()->activeInHierarchy()) return;
    // Everything is hidden first and shown again as it is filled, so a snapshot without packs
    // leaves no old cards or rows on the page.
    HideAll();
    auto* ob = ObserverManager::Instance();
    if (ob->observerGroupData().GroupCount() > 0) UpdateGroupUI(ob->observerGroupData());
  });
}

void ObserverGroupDetailUI::OnDestroy() { Unsubscribe(tokens); }

// Each opening starts over with pack 1 and the list at its top. If no snapshot has come yet, the
// choice stays at -1 and the first update makes it.
void ObserverGroupDetailUI::OnEnable() {
  curSelectGroupId = -1;
  auto* ob = ObserverManager::Instance();
  ob->mainNeedUpdate = false;  // the main screen's strip waits while the page is open
  if (ob->observerGroupData().GroupCount() > 0) {
    curSelectGroupId = 1;
    UpdateGroupUI(ob->observerGroupData());
  }
  groupScroll->SetVerticalNormalizedPosition(1);
}

void ObserverGroupDetailUI::OnDisable() {
  isInit = false;
  curSelectGroupId = -1;
  // The manager may be absent at this point, so a null one is skipped.
  if (auto* ob = ObserverManager::Existing()) ob->mainNeedUpdate = true;
}

std::vector<ObserverGroupItem*> ObserverGroupDetailUI::GroupCards() const {
  std::vector<ObserverGroupItem*> out;
  for (auto& c : groupContent->children())
    if (auto* card = c->GetComponent<ObserverGroupItem>()) out.push_back(card);
  return out;
}

std::vector<ObserverGroupMemberItem*> ObserverGroupDetailUI::MemberRows() const {
  std::vector<ObserverGroupMemberItem*> out;
  for (auto& c : memberContent->children())
    if (auto* row = c->GetComponent<ObserverGroupMemberItem>()) out.push_back(row);
  return out;
}

// Rows left over from a larger pack still exist but are hidden; this gives the ones that count as
// listed.
std::vector<ObserverGroupMemberItem*> ObserverGroupDetailUI::ShownMemberRows() const {
  std::vector<ObserverGroupMemberItem*> out;
  for (auto* row : MemberRows())
    if (row->gameObject()->activeSelf()) out.push_back(row);
  return out;
}

void ObserverGroupDetailUI::HideAll() {
  for (auto* card : GroupCards()) Show(card->gameObject(), false);
  for (auto* row : MemberRows()) Show(row->gameObject(), false);
}

// Lays the packs out from the top, 90 units apart: with 560 / 1.5 / 2 - 46, the first card's
// centre is near 140.7 and the second's near 50.7. Cards are reused by index as on the strip.
void ObserverGroupDetailUI::UpdateGroupUI(const ObserverGroupData& data) {
  showItems.clear();
  // No pack chosen yet: pack 1 is tried, and clearing isInit lets the fallback after the loop
  // choose another.
  if (curSelectGroupId < 1) {
    curSelectGroupId = 1;
    isInit = false;
  }
  std::vector<ObserverGroupItem*> cards = GroupCards();
  const size_t n = data.groups ? data.groups->size() : 0;
  for (size_t i = 0; i < n; ++i) {
    if (i >= cards.size()) cards.push_back(ObserverGroupItem::Build(groupContent));
    // From the column's top down.
    Place(cards[i]->gameObject(), {0, 560 / kDetailScale / 2 - 46 - static_cast<float>(i) * 90});
    // Added before SetData, whose callback may run OnSelectGroup straight away, and that walks
    // showItems. Cards further down are not in the list yet; they take their look from the id
    // passed to their own SetData.
    showItems.push_back(cards[i]);
    cards[i]->SetData((*data.groups)[i], [this](int32_t g) { OnSelectGroup(g); }, curSelectGroupId);
  }
  // Covers a snapshot without pack 1: if its first pack is 2, no card matched the choice, isInit
  // is still false, and the first card is selected as if tapped.
  if (!isInit && !showItems.empty()) showItems.front()->OnBtnClick();
  for (size_t i = n; i < cards.size(); ++i) Show(cards[i]->gameObject(), false);
}

void ObserverGroupDetailUI::OnSelectGroup(int32_t g) {
  // Records that a pack has been selected, which stops UpdateGroupUI from choosing the first card
  // by itself.
  isInit = true;
  auto* ob = ObserverManager::Instance();
  const GroupData* group = ob->GetGroupData(g);
  const int32_t leaderId = group ? group->leaderId : -1;
  const std::vector<int32_t>* members = ob->GetGroupMemberIds(g);
  if (members && !members->empty()) UpdateMemberItems(*members, leaderId);
  curSelectGroupId = g;
  // The riders' panel says whose riders it lists.
  const size_t riders = ShownMemberRows().size();
  memberTitle->text = group ? ObserverGroupCardParts::GetGroupNameByGroupId(g) + " · " + Tr("{0} riders", static_cast<int>(riders)) : "";
  Show(gapCaption->gameObject(), group && riders > 0);
  for (auto* card : showItems) card->ChangeSelectState(card->groupData && card->groupData->groupId == g);
}

// Lists the pack's riders from the furthest ridden down and ranks them by position. Riders without
// live data are left out before ranking, so the ranks have no holes.
void ObserverGroupDetailUI::UpdateMemberItems(const std::vector<int32_t>& uids, int32_t leaderId) {
  auto* ob = ObserverManager::Instance();
  std::vector<CompareData> members;
  for (int32_t uid : uids) {
    const ObserverNearByDataFromHTTP* r = ob->GetRidingState(static_cast<uint32_t>(uid));
    if (!r) {
      engine::Log::Info("[OB] group member ", uid, " has no live data yet");
      continue;
    }
    members.push_back({uid, r->realDistance});
  }
  // A stable sort keeps riders at equal distance in the order of uids, so they don't swap places
  // from one refresh to the next without cause. They still get different ranks: 5000, 4990 and
  // 4990 become 1, 2 and 3.
  std::stable_sort(members.begin(), members.end(),
                   [](const CompareData& a, const CompareData& b) { return a.realDistance > b.realDistance; });
  std::vector<ObserverGroupMemberItem*> rows = MemberRows();
  for (size_t i = 0; i < members.size(); ++i) {
    if (i >= rows.size()) rows.push_back(ObserverGroupMemberItem::Build(memberContent));
    Place(rows[i]->gameObject(), {0, 520 / kRowScale / 2 - kMemberRowHeight / 2 - static_cast<float>(i) * kMemberRowHeight});
    rows[i]->SetMemberData(members[i].uid, leaderId, static_cast<int>(i) + 1);
  }
  // A smaller pack than the one listed before leaves rows over; they are hidden and kept for
  // reuse.
  for (size_t i = members.size(); i < rows.size(); ++i) Show(rows[i]->gameObject(), false);
}

}  // namespace quorin
