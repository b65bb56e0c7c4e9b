// The swipe pager of the finish page: the result pages side by side, 812 apart, sliding one page
// at a time (0.2 s, in-out cubic; SwipePager), with the page indicator toggles kept in step. A
// swipe of more than slideOffset turns the page once the slide under way has ended. The page
// positions are recorded two frames after SetData; a switch asked for before then waits for
// them. The rowing race result's pager is the same with its two pages (UnlimitResultUiAnim).
//
//   pager->itemObjs = {dataPage, chartPage};
//   pager->SetData();
//   pager->SwitchNextPage([] { ... });   // runs when the slide ends
//
// Main thread only.
#pragma once

#include <functional>

#include "engine/GameObject.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Toggle.h"
#include "foundation/widgets/SwipePager.h"

namespace quorin {

class ResultUIAnim : public SwipePager, public engine::ui::IPointerDownHandler, public engine::ui::IPointerUpHandler {
 public:
  float startDrag = 0, endDrag = 0;
  float slideOffset = 80;
  bool switchNextPage = false, switchPrePage = false;
  bool hasSentEvent = false;
  bool explore = false;  // an explore ride's two pages
  bool normal = true;    // the indicator follows the pages (cycling and explore results)
  engine::ui::Toggle *showDataToggle = nullptr, *showChartToggle = nullptr, *showAnalysisToggle = nullptr;
  // The explore result's map choice (true: the normal map) before a switch.
  std::function<void(bool)> switchMap;
  // The analysis page's data-collection event.
  std::function<void()> sendAnalysisEvent;

  // Takes itemObjs as the pages, page 0 current, and records their positions two frames later.
  virtual void SetData();
  void ChangeToggleStatus();
  // Turns to `page`, one slide at a time, the dots following (a tap on the page's dot).
  void TurnTo(int page);
  // Makes the three dots tappable: a tap on one turns to its page; the lit dot stays the shown
  // page's.
  void BindDots();

  void OnPointerDown(engine::ui::PointerEventData& e) override;
  void OnPointerUp(engine::ui::PointerEventData& e) override;
  void Update() override;

 protected:
  // Before a swipe's switch (true: to the next page).
  virtual void BeforeSwitch(bool next) {
    if (switchMap) switchMap(next);
  }
  // An explore ride's two pages: the first slides off to the left, the second takes its place.
  void AddSlots() override;
  int NextShift() const override { return explore ? totalPage : curPageIndex; }

 private:
  int turnTo_ = -1;  // the page a dot asked for, until it shows
};

}  // namespace quorin
