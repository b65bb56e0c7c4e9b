#include "results/finish/ResultUIAnim.h"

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
    if (!hasSentEvent) {
      hasSentEvent = true;
      if (sendAnalysisEvent) sendAnalysisEvent();
    }
  }
}

void ResultUIAnim::OnPointerDown(engine::ui::PointerEventData& e) { startDrag = e.position.x; }

void ResultUIAnim::OnPointerUp(engine::ui::PointerEventData& e) {
  endDrag = e.position.x;
  if (endDrag - startDrag > slideOffset) switchPrePage = true;
  else if (startDrag - endDrag > slideOffset) switchNextPage = true;
}

void ResultUIAnim::Update() {
  if (StepSlide()) return;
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
