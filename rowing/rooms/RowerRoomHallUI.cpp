/*
 * Builds the page that lists open rowing rooms and wires its buttons, tabs and refresh control to
 * the room manager and the page manager. Build creates the widgets in a fixed order, then
 * initialises the tab highlight and, if the page is already active, starts it. Rows are created by
 * MakeRow and filled by SetContent, which also starts the cover download. The tab highlight works
 * by polling: it compares the toggles' state with the index it last moved to and slides when they
 * differ.
 */
#include "rowing/rooms/RowerRoomHallUI.h"

#include "engine/text/Texts.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/Image.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/Tweens.h"
#include "foundation/DialogKit.h"
#include "foundation/PageGround.h"
#include "foundation/WarningAlert.h"
#include "home/HomeKit.h"
#include "net/api/RoomMessages.h"
#include "net/pictures/ImageCache.h"
#include "net/realtime/NetManager.h"
#include "shell/GameController.h"
#include "shell/I18N.h"
#include "shell/UIManager.h"

namespace quorin {


int64_t RowerRoomHallUI::NowS() { return RowerRoomManager::NowS(); }

// Keeps the room's data for IsEqual, then fills the row. Type 1 gets the first caption and every
// other type the second, so type 1 with distance 500 reads 个人竞速赛｜500m. An empty picture address
// starts no download.
void RowerRoomHallItem::SetContent(const HallItemData& item) {
  _item = item;
  typeInfo->SetText(item.type == 1 ? Tr("个人竞速赛｜{0}m", item.distance) : Tr("组队竞速赛｜{0}m", item.distance));
  coverUrl = item.img;
  // The picture is fetched on the root, so it lands even when the list is redrawn meanwhile.
  if (coverImage && !item.img.empty()) {
    auto* gc = GameController::manager;
    engine::StartRoutine(ImageCache::DownloadImage(item.img, ImageTarget::Of(coverImage)),
                         gc ? gc->gameObject()->Handle() : std::weak_ptr<engine::GameObject>{});
  }
  ShowHallRow(*this, item);
}

// Compares the room number alone, so a room whose distance or picture has changed still counts as
// equal. A row that has not been filled yet equals nothing.
bool RowerRoomHallItem::IsEqual(const HallItemData& item) const { return _item && _item->no == item.no; }

// The same room is taken again after two whole seconds.
void RowerRoomHallItem::Tap() { TapHallRow(*this, RowerRoomManager::Instance(), RowerRoomHallUI::NowS(), 2); }

RowerRoomHallUI* RowerRoomHallUI::Build(engine::GameObject* parent) {
  auto go = engine::GameObject::Create("RowerRoomHallUI", parent);
  auto* g = go.get();
  auto* p = g->AddComponent<RowerRoomHallUI>();
  PageGround::MakeGround(g);
  // The header's row level with the back button, its buttons 16 apart; the tabs from the back
  // button's left edge.
  p->title = DialogKit::MakeText(g, "title", {0, 484}, {600, 64}, "", 32);
  p->createRoomButton = DialogKit::MakeButton(g, "createRoomButton", {676, 484}, {200, 64}, Tr("Create room")).first;
  p->back = DialogKit::MakeBackButton(g, "back").first;
  p->home = DialogKit::MakeButton(g, "home", {-672, 484}, {120, 64}, Tr("Home")).first;
  // With centre 528 and width 64 it ends at 560; createRoomButton starts at 676 - 100 = 576, which
  // leaves the gap of 16.
  p->ask = DialogKit::MakeButton(g, "ask", {528, 484}, {64, 64}, "?").first;
  p->askAlert = DialogKit::MakeRect(g, "askAlert", {0, 0}, {900, 600});
  PageGround::MakePopup(p->askAlert, {900, 600});
  p->closeAsk = DialogKit::MakeButton(p->askAlert, "closeAsk", {400, 260}, {60, 60}, "X").first;
  p->askAlert->SetActive(false);
  p->ask->onClick.AddListener([p] { p->askAlert->SetActive(true); });
  p->closeAsk->onClick.AddListener([p] { p->askAlert->SetActive(false); });
  p->refresh = DialogKit::MakeButton(g, "refresh", {852, 484}, {120, 64}, Tr("Refresh")).first;
  // Has the same position and size as refresh, so it covers exactly that button while it is shown.
  p->refreshDis = DialogKit::MakeRect(g, "refreshDis", {852, 484}, {120, 64});
  p->refreshDis->SetActive(false);
  p->noContent = DialogKit::MakeRect(g, "noContent", {0, 0}, {600, 200});
  DialogKit::MakeText(p->noContent, "noContentText", {0, 0}, {600, 60}, Tr("No rooms open yet"), 24);
  p->hallTransform = DialogKit::MakeRect(g, "hallTransform", {0, -60}, {1600, 800});  // under the tabs
  auto* groupGo = DialogKit::MakeRect(g, "group", {-628, 390}, {600, 50});
  BuildHallTabs(groupGo, p);
  p->switchAnim = groupGo->AddComponent<RowerRoomHallSwitchAnim>();
  p->switchAnim->toggleBg = DialogKit::MakeImage(groupGo, "toggleBg", {-200, 0}, {180, 50}, kHallTabHighlight)->gameObject();
  p->switchAnim->toggleBg->SetSiblingIndex(1);  // over the track, under the tabs' captions
  p->switchAnim->targetToggles = p->tabs;
  p->switchAnim->targetTexts = p->tabLabels;
  p->switchAnim->targetTextStartColor = kHallTabOff;
  p->switchAnim->targetTextEndColor = kHallTabOn;
  // Reads the toggles, captions, colours and highlight at once, so all of them have to be assigned
  // before this call.
  p->switchAnim->InitUI();
  WireHallRefresh(p, [] {
    if (auto* gc = GameController::manager; gc && gc->fullScreenWarningAlert)
      gc->fullScreenWarningAlert->Show(Tr("RowerRoomHallRefresh"), {}, 16);
  });
  p->createRoomButton->onClick.AddListener([p] {
    RowerRoomManager* rooms = RowerRoomManager::Instance();
    if (!rooms) return;
    rooms->CleanData();
    // Set after CleanData, so the cleaning cannot overwrite the chosen mode.
    rooms->roomShowType = RoomShowType::CreateRoom;
    if (UIManager::instance) UIManager::instance->ShowPage(UIPageType::RowerRoomUI);
    // This handler does not destroy the hall page, unlike back and home, so the status updates are
    // stopped explicitly.
    p->StopUpdateRoomStatus();
  });
  p->back->onClick.AddListener([] {
    RowerRoomManager* rooms = RowerRoomManager::Instance();
    // Copied before the flag is cleared, because the choice to show the home page is made only
    // after this page has been destroyed.
    const bool fromHome = rooms && rooms->isEnterRoomFromHomePage;
    if (rooms) rooms->isEnterRoomFromHomePage = false;
    if (!UIManager::instance) return;
    UIManager::instance->DestoryPage(UIPageType::RowerRoomHallUI);
    if (fromHome) UIManager::instance->ShowPage(UIPageType::HomePage);
  });
  p->home->onClick.AddListener([] {
    if (RowerRoomManager* rooms = RowerRoomManager::Instance()) rooms->isEnterRoomFromHomePage = false;
    if (!UIManager::instance) return;
    // The handler captures no page pointer, so nothing after this call depends on the page still
    // existing.
    UIManager::instance->DestoryPage(UIPageType::RowerRoomHallUI);
    UIManager::instance->ShowPage(UIPageType::HomePage, true);
  });
  p->built_ = true;
  // Called by hand for an object that is already active, once all widgets and listeners are in
  // place.
  if (g->activeInHierarchy()) p->OnEnable();
  return p;
}

RowerRoomHallItem* RowerRoomHallUI::MakeRow(size_t index, float y) {
  return MakeHallRow<RowerRoomHallItem>(hallTransform, "RowerRoomHallItem" + std::to_string(index), y,
                                        [](engine::GameObject* row, RowerRoomHallItem* item) {
                                          item->coverImage = DialogKit::MakeImage(row, "coverImage", {-700, 0}, {160, 90});
                                          // SetContent skips the download when coverImage is null,
                                          // so the image has to be made together with the row.
                                          item->coverImage->sprite = "Cover/Placeholder";  // until the room's picture is here
                                        });
}

}  // namespace quorin

namespace quorin {

// Gives one string per row with four parts split by "|". The last part is the people count, or
// "racing" while numberInfo is hidden.
std::vector<std::string> RowerRoomHallUI::RowTexts() const {
  std::vector<std::string> out;
  for (auto* r : rows_)
    out.push_back(r->typeInfo->text + "|" + r->roomName->text + "|" + r->ownerName->text + "|" +
                  (r->numberInfo->activeSelf() ? r->peopleNumber->text : std::string("racing")));
  return out;
}

}  // namespace quorin

namespace quorin {

// Puts the highlight and colours in place without animation. If several toggles are on, the last
// one wins; if none is, index and position stay as they were. The size checks allow the text and
// image lists to be shorter than the toggle list.
void RowerRoomHallSwitchAnim::InitUI() {
  for (size_t i = 0; i < targetToggles.size(); ++i) {
    const bool on = targetToggles[i]->isOn();
    if (on) {
      activeToggleIndex = preActiveToggleIndex = static_cast<int>(i);
      activeTogglePos = targetToggles[i]->gameObject()->transform().localPosition();
      if (toggleBg) toggleBg->transform().SetLocalPosition(activeTogglePos);
    }
    if (i < targetTexts.size()) targetTexts[i]->color = on ? targetTextEndColor : targetTextStartColor;
    if (i < targetImages.size()) targetImages[i]->color = on ? targetImageEndColor : targetImageStartColor;
  }
}

// With tab 0 active and only toggle 1 on, this returns 1; once 1 is the active index it returns
// -1.
int RowerRoomHallSwitchAnim::FirstOnNotActive() const {
  for (size_t i = 0; i < targetToggles.size(); ++i)
    if (targetToggles[i]->isOn() && static_cast<int>(i) != activeToggleIndex) return static_cast<int>(i);
  return -1;
}

// Needs a valid toggle index. The active index is updated right away, so the next poll finds no
// difference and does not start the same slide again.
void RowerRoomHallSwitchAnim::Slide(int to, bool corners) {
  preActiveToggleIndex = activeToggleIndex;
  activeToggleIndex = to;
  activeTogglePos = targetToggles[static_cast<size_t>(to)]->gameObject()->transform().localPosition();
  ++slides;
  if (toggleBg) engine::ui::LocalMoveTo(toggleBg, activeTogglePos, animTime);
  // A previous index of -1 becomes a huge unsigned value here, so the size checks below skip it.
  const auto now = static_cast<size_t>(to), before = static_cast<size_t>(preActiveToggleIndex);
  if (now < targetTexts.size()) engine::ui::ColorTo(targetTexts[now], targetTextEndColor, animTime);
  if (before < targetTexts.size()) engine::ui::ColorTo(targetTexts[before], targetTextStartColor, animTime);
  if (now < targetImages.size()) engine::ui::ColorTo(targetImages[now], targetImageEndColor, animTime);
  if (before < targetImages.size()) engine::ui::ColorTo(targetImages[before], targetImageStartColor, animTime);
  if (!corners) return;
  // With three tabs, index 0 gives {4, 0, 0, 4}, index 2 gives {0, 4, 4, 0} and index 1 gives no
  // rounding. A single tab takes the first branch.
  if (to == 0) cornerRadii = {4, 0, 0, 4};
  else if (now + 1 == targetToggles.size()) cornerRadii = {0, 4, 4, 0};
  else cornerRadii = {0, 0, 0, 0};
}

void RowerRoomHallSwitchAnim::Update() {
  if (animPlayMode != 0 || targetToggles.empty()) return;
  // During a drag the highlight is put back on the active tab every frame, before a new slide can
  // start.
  if (isDraging && toggleBg) toggleBg->transform().SetLocalPosition(activeTogglePos);
  if (int to = FirstOnNotActive(); to >= 0) Slide(to, true);
}

// Counterpart of Update for mode 1: the slide starts only when this is called, and cornerRadii is
// left alone.
void RowerRoomHallSwitchAnim::PlayAnim() {
  if (animPlayMode != 1) return;
  if (int to = FirstOnNotActive(); to >= 0) Slide(to, false);
}

// Snaps the highlight to the first toggle that is on, so a slide cut short does not leave it
// between tabs. The active index stays unchanged, so in mode 0 a pending switch is still picked up
// by the next Update.
void RowerRoomHallSwitchAnim::OnDisable() {
  for (auto* t : targetToggles)
    if (t->isOn()) {
      if (toggleBg) toggleBg->transform().SetLocalPosition(t->gameObject()->transform().localPosition());
      break;
    }
}

}  // namespace quorin
