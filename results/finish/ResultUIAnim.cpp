/*
 * Turns swipes and taps on the indicator dots into page switches. Pointer and tap handlers only
 * note a request; Update starts one switch at a time, and none while StepSlide returns true. Each
 * switch passes on ChangeToggleStatus as its callback, which sets the dots from curPageIndex.
 */
#include "results/finish/ResultUIAnim.h"

#include <algorithm>

#include "engine/Log.h"

namespace quorin {

void ResultUIAnim::SetData() {
  engine::Log::Info("SetData");
  Begin();
}

void ResultUIAnim::AddSlots() {
  if (!explore || totalPage <= 1) return SwipePager::AddSlots();
  if (itemsPos.count(0) && itemsPos.count(1)) {
    itemsPos[-2] = {-718, itemsPos[0].y, itemsPos[0].z};
    itemsPos[-1] = {50, itemsPos[1].y, itemsPos[1].z};
  }
}

void ResultUIAnim::ChangeToggleStatus() {
  if (!normal) return;
  // One dot lights: the page shown's.
  engine::ui::Toggle* shown = curPageIndex == 0 ? showDataToggle : curPageIndex == 1 ? showChartToggle : showAnalysisToggle;
  for (engine::ui::Toggle* t : {showDataToggle, showChartToggle, showAnalysisToggle})
    if (t && t != shown && t->isOn()) t->SetIsOn(false);
  if (curPageIndex == 0 && showDataToggle) showDataToggle->SetIsOn(true);
  else if (curPageIndex == 1 && showChartToggle) showChartToggle->SetIsOn(true);
  else if (curPageIndex > 1 && showAnalysisToggle) {
    showAnalysisToggle->SetIsOn(true);
    // Sent once for this object, however often the page comes back.
    if (!hasSentEvent) {
      hasSentEvent = true;
      if (sendAnalysisEvent) sendAnalysisEvent();
    }
  }
}

void ResultUIAnim::TurnTo(int page) {
  if (page >= 0 && page < totalPage) turnTo_ = page;
}

void ResultUIAnim::BindDots() {
  engine::ui::Toggle* dots[] = {showDataToggle, showChartToggle, showAnalysisToggle};
  for (int i = 0; i < 3; ++i) {
    engine::ui::Toggle* t = dots[i];
    if (!t) continue;
    t->SetInteractable(true);
    // The indicator itself sets the dots as the page shows; only a tap disagrees with it.
    t->onValueChanged.AddListener([this, t, i](bool on) {
      // With page 0 shown, a tap on dot 2 reports on while it should be unlit: the dot is put back
      // silently and page 2 is requested. A tap on the lit dot would turn it off and is just
      // undone.
      const bool lit = i == std::min(curPageIndex, 2);
      if (on == lit) return;
      t->SetIsOnWithoutNotify(lit);
      if (!lit && normal) TurnTo(i);
    });
  }
}

void ResultUIAnim::OnPointerDown(engine::ui::PointerEventData& e) { startDrag = e.position.x; }

void ResultUIAnim::OnPointerUp(engine::ui::PointerEventData& e) {
  endDrag = e.position.x;
  // Dragging right goes back a page; a movement of slideOffset or less is no swipe.
  if (endDrag - startDrag > slideOffset) switchPrePage = true;
  else if (startDrag - endDrag > slideOffset) switchNextPage = true;
}

void ResultUIAnim::Update() {
  if (StepSlide()) return;
  // A tapped target stays set across switches, so going from page 0 to 2 takes two steps through
  // page 1, and it is cleared on arrival. A pending swipe goes first.
  if (turnTo_ >= 0 && !switchNextPage && !switchPrePage) {
    if (turnTo_ == curPageIndex || turnTo_ >= totalPage) turnTo_ = -1;
    else if (turnTo_ > curPageIndex) switchNextPage = true;
    else switchPrePage = true;
  }
  if (switchNextPage) {
    switchNextPage = false;
    BeforeSwitch(true);
    SwitchNextPage([this] { ChangeToggleStatus(); });
  } else if (switchPrePage) {
    switchPrePage = false;
    BeforeSwitch(false);
    SwitchPrePage([this] { ChangeToggleStatus(); });
  }
}

}  // namespace quorin
