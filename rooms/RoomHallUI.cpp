/*
 * Builds the hall page in code and supplies what the shared hall template needs from it: rows,
 * captions and button actions. Build lays out the widgets, sets up the tab highlight from the
 * finished tabs, wires the clicks and enables the page last. The handlers look up the room and
 * page managers at click time and skip the work that needs them when they are absent. Row texts
 * come from the item given to SetContent, and the highlight's corners follow the active tab frame
 * by frame.
 */
#include "rooms/RoomHallUI.h"

#include "engine/text/Texts.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "foundation/UtilColor.h"
#include "foundation/DialogKit.h"
#include "foundation/PageGround.h"
#include "foundation/WarningAlert.h"
#include "home/HomeKit.h"
#include "net/api/RoomMessages.h"
#include "net/realtime/NetManager.h"
#include "shell/GameController.h"
#include "shell/I18N.h"
#include "shell/UIManager.h"

namespace quorin {


// Integer division drops the milliseconds, so 1700000000999 ms gives 1700000000 and two moments
// within one second compare equal.
int64_t RoomHallUI::NowS() { return RoomManager::NowMs() / 1000; }

// Keeps the item on the row before drawing it. Only RoomType::Single gets the race caption; every
// other type falls to the training one.
void RoomHallItem::SetContent(const BasicHallItemData& item) {
  _item = item;
  typeInfo->SetText(item.type == RoomType::Single ? Tr("竞速赛｜{0}", item.title) : Tr("训练｜{0}", item.title));
  ShowHallRow(*this, item);
}

void RoomHallItem::Tap() { TapHallRow(*this, RoomManager::Instance(), RoomHallUI::NowS(), 1); }

RoomHallUI* RoomHallUI::Build(engine::GameObject* parent) {
  auto go = engine::GameObject::Create("RoomHallUI", parent);
  auto* g = go.get();
  auto* p = g->AddComponent<RoomHallUI>();
  PageGround::MakeGround(g);
  // The header's row level with the back button, its buttons 16 apart; the tabs from the back
  // button's left edge.
  p->title = DialogKit::MakeText(g, "title", {0, 484}, {500, 64}, "", 32);
  p->createRoomButton = DialogKit::MakeButton(g, "createRoomButton", {596, 484}, {200, 64}, Tr("Create room")).first;
  p->openRoomButton = DialogKit::MakeButton(g, "openRoomButton", {380, 484}, {200, 64}, Tr("Join by code")).first;
  p->openRoomButton->onClick.AddListener([] {
    if (UIManager::instance) UIManager::instance->ShowPage(UIPageType::DateRidingUI);
  });
  p->back = DialogKit::MakeBackButton(g, "back").first;
  p->refresh = DialogKit::MakeButton(g, "refresh", {852, 484}, {120, 64}, Tr("Refresh")).first;
  // Has the same place and size as refresh, so it can stand in for the button while that is
  // locked.
  p->refreshDis = DialogKit::MakeRect(g, "refreshDis", {852, 484}, {120, 64});
  p->refreshDis->SetActive(false);
  p->noContent = DialogKit::MakeRect(g, "noContent", {0, 0}, {600, 200});
  DialogKit::MakeText(p->noContent, "noContentText", {0, 0}, {600, 60}, Tr("No rooms open yet"), 24);
  p->hallTransform = DialogKit::MakeRect(g, "hallTransform", {0, -60}, {1600, 800});  // under the tabs
  auto* groupGo = DialogKit::MakeRect(g, "group", {-628, 390}, {600, 50});
  // The tabs come before the highlight, because switchAnim takes p->tabs and p->tabLabels below.
  BuildHallTabs(groupGo, p);
  // The tab highlight behind the active tab.
  p->switchAnim = groupGo->AddComponent<RoomHallSwitchAnim>();
  p->switchAnim->targetToggles = p->tabs;
  p->switchAnim->toggleBg = DialogKit::MakeImage(groupGo, "toggleBg", {-200, 0}, {180, 50}, kHallTabHighlight);
  p->switchAnim->toggleBg->gameObject()->SetSiblingIndex(1);  // over the track, under the tabs' captions
  p->switchAnim->targetTexts = p->tabLabels;
  p->switchAnim->targetTextStartColor = kHallTabOff;
  p->switchAnim->targetTextEndColor = kHallTabOn;
  p->switchAnim->InitUI();
  // Help.
  p->ask = DialogKit::MakeButton(g, "ask", {744, 484}, {64, 64}, "?").first;
  p->askAlert = DialogKit::MakeRect(g, "askAlert", {0, 0}, {900, 700});
  PageGround::MakePopup(p->askAlert, {900, 700});
  DialogKit::MakeText(p->askAlert, "describle", {0, 0}, {800, 560}, Tr("RoomHallHelp"));
  p->closeAsk = DialogKit::MakeButton(p->askAlert, "closeAsk", {420, 320}, {60, 60}, "X").first;
  p->askAlert->SetActive(false);
  p->ask->onClick.AddListener([p] {
    p->askAlert->SetActive(true);
    // Puts the help text back to its top at each opening, wherever it was scrolled before.
    p->describleScrollPosition = 1;
  });
  p->closeAsk->onClick.AddListener([p] { p->askAlert->SetActive(false); });
  WireHallRefresh(p, [] {
    if (auto* gc = GameController::manager; gc && gc->fullScreenWarningAlert)
      gc->fullScreenWarningAlert->Show(Tr("RoomHallRefresh"));
  });
  p->createRoomButton->onClick.AddListener([p] {
    RoomManager* rooms = RoomManager::Instance();
    if (!rooms) return;
    // CleanData has to run first: it resets roomShowType to HomePage and would wipe out the
    // CreateRoom set on the next line.
    rooms->CleanData();
    rooms->roomShowType = RoomShowType::CreateRoom;
    if (UIManager::instance) UIManager::instance->ShowPage(UIPageType::RoomUI);
    p->StopUpdateRoomStatus();
  });
  // Captures no page pointer, since the last call asks for this very page to be destroyed.
  p->back->onClick.AddListener([] {
    if (RoomManager* rooms = RoomManager::Instance()) rooms->isEnterRoomFromHomePage = false;
    if (UIManager::instance) UIManager::instance->DestoryPage(UIPageType::RoomHallUI);
  });
  p->built_ = true;
  // An object that is already active is enabled by hand, after built_ is set, so OnEnable finds
  // all the widgets in place.
  if (g->activeInHierarchy()) p->OnEnable();
  return p;
}

RoomHallItem* RoomHallUI::MakeRow(size_t index, float y) {
  return MakeHallRow<RoomHallItem>(hallTransform, "RoomHallItem" + std::to_string(index), y);
}

}  // namespace quorin

namespace quorin {

void RoomHallSwitchAnim::Update() {
  ToggleSwitchAnim::Update();
  if (activeToggleIndex == shownIndex_) return;
  // shownIndex_ starts at -1, so the first valid tab index sets the radii; after that they are
  // written only when the tab changes. With three tabs last is 2, and index 1 gets square corners.
  shownIndex_ = activeToggleIndex;
  const int last = static_cast<int>(targetToggles.size()) - 1;
  if (activeToggleIndex == 0) cornerRadii = {4, 0, 0, 4};
  else if (activeToggleIndex == last) cornerRadii = {0, 4, 4, 0};
  else cornerRadii = {0, 0, 0, 0};
}

}  // namespace quorin
