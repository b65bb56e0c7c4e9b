/*
 * Runs the part of a hall page that doesn't depend on the kind of room: polling, the filter tabs
 * and the refresh button. The poll, a newly chosen tab and the refresh button all go through
 * `RequestRoomListData`, which starts `FetchAndDraw`; that awaits the hall's `FetchHall` and hands
 * the result to its `Draw`.
 */
#include "rooms/RoomHallPage.h"

#include "engine/text/Texts.h"
#include "engine/ui/Button.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "foundation/DialogKit.h"
#include "foundation/UtilDelay.h"
#include "home/HomeKit.h"
#include "shell/I18N.h"

namespace quorin {

void RoomHallPage::OnEnable() {
  // Before `built_` is set the widget pointers used below may still be null.
  if (!built_) return;
  const std::string name = EntryName();
  if (name.find_first_not_of(" \t") != std::string::npos) {
    title->SetText(name);
  } else {
    title->SetText(Tr("Room"));
  }
  // Undoes a refresh lock that was still on when the page was hidden.
  refresh->gameObject()->SetActive(true);
  refreshDis->SetActive(false);
  StartUpdateRoomStatus();
}

void RoomHallPage::OnDisable() { StopUpdateRoomStatus(); }

void RoomHallPage::OnDestroy() {
  // The hub's callbacks capture `this`, so they must be unsubscribed before the page is gone.
  StopUpdateRoomStatus();
  if (auto* gc = GameController::manager)
    for (auto& t : subs_) gc->tinyMsgHub.Unsubscribe(t);
  subs_.clear();
}

void RoomHallPage::StartUpdateRoomStatus() {
  // Both `OnEnable` and the hall's start message lead here; stopping first keeps a single loop
  // running.
  StopUpdateRoomStatus();
  poll_ = engine::StartRoutine(UpdateRoomStatus(), gameObject()->Handle());
}

void RoomHallPage::StopUpdateRoomStatus() {
  if (poll_) poll_.Stop();
  poll_ = engine::RoutineHandle{};
}

bool RoomHallPage::Polling() const { return poll_ && poll_.IsRunning(); }

engine::Task<void> RoomHallPage::UpdateRoomStatus() {
  while (true) {
    // Not awaited, so a slow answer doesn't delay the next round; the first fetch goes out at
    // once.
    RequestRoomListData();
    co_await engine::WaitSeconds(10.0);
  }
}

// Each fetch is a routine of its own, so stopping the poll doesn't cancel one already started.
void RoomHallPage::RequestRoomListData() { engine::StartRoutine(FetchAndDraw(), gameObject()->Handle()); }

engine::Task<void> RoomHallPage::FetchAndDraw() {
  const std::optional<bool> ok = co_await FetchHall();
  // No value leaves the rows as they are, while false still draws and so empties the list.
  if (ok) Draw(*ok);
}

void BuildHallTabs(engine::GameObject* groupGo, RoomHallPage* p) {
  auto* group = groupGo->AddComponent<engine::ui::ToggleGroup>();
  // The track the tabs stand on: a tab that is off still reads as a tab.
  DialogKit::MakeImage(groupGo, "track", {0, 0}, {600, 50}, {38 / 255.f, 42 / 255.f, 53 / 255.f, 1});
  static const char* const kCaptions[] = {"All rooms", "Open rooms", "Password rooms"};
  for (int v : {0, 1, 2}) {
    auto* tab = DialogKit::MakeRect(groupGo, std::to_string(v), {-200.0f + 200.0f * v, 0}, {180, 50});
    auto* label = DialogKit::MakeText(tab, "label", {0, 0}, {180, 40}, Tr(kCaptions[v]), 18);
    label->color = v == 0 ? kHallTabOn : kHallTabOff;
    p->tabLabels.push_back(label);
    auto* t = tab->AddComponent<engine::ui::Toggle>();
    t->SetIsOnWithoutNotify(v == 0);
    t->SetGroup(group);
    // Added after the initial state and group are set, so building the tabs sends no request.
    t->onValueChanged.AddListener([p, v](bool on) {
      if (!on) return;
      if (v != p->requestType) {
        // Set before the request, since `Draw` filters by it.
        p->requestType = v;
        p->RequestRoomListData();
      }
    });
    p->tabs.push_back(t);
  }
}

void WireHallRefresh(RoomHallPage* p, std::function<void()> notice) {
  p->refresh->onClick.AddListener([p, notice = std::move(notice)] {
    p->refreshDis->SetActive(true);
    p->refresh->gameObject()->SetActive(false);
    p->RequestRoomListData();
    notice();
    auto handle = p->gameObject()->Handle();
    Util::DelayExecuteWithSecond(2.0f, [p, handle] {
      // The page may be destroyed within the two seconds, so the handle is checked before `p` is
      // touched.
      if (handle.expired()) return;
      p->refresh->gameObject()->SetActive(true);
      p->refreshDis->SetActive(false);
    });
  });
}

}  // namespace quorin
