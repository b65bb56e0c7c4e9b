// The swipe pager of the finish page: the result pages side by side, 812 apart, sliding one page
// at a time (0.2 s, in-out cubic), with the page indicator toggles kept in step. The page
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
#include <map>
#include <vector>

#include "engine/GameObject.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Toggle.h"

namespace quorin {

class ResultUIAnim : public engine::Component, public engine::ui::IPointerDownHandler, public engine::ui::IPointerUpHandler {
 public:
  float switchAnimTime = 0.2f;
  int totalPage = -1;
  int curPageIndex = -1;
  float startDrag = 0, endDrag = 0;
  float slideOffset = 80;
  bool switchNextPage = false, switchPrePage = false;
  float itemWidth = 812;
  std::vector<engine::GameObject*> itemObjs;
  std::map<int, engine::Vector3> itemsPos;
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
  void SwitchNextPage(std::function<void()> callback);
  void SwitchPrePage(std::function<void()> callback);
  void ChangeToggleStatus();
  bool PositionsRecorded() const { return recorded_; }
  bool Sliding() const { return !slides_.empty(); }

  void OnPointerDown(engine::ui::PointerEventData& e) override;
  void OnPointerUp(engine::ui::PointerEventData& e) override;
  void Update() override;

 protected:
  // Page 0 current; the positions recorded two frames later.
  void Begin();
  // Before a swipe's switch (true: to the next page).
  virtual void BeforeSwitch(bool next) {
    if (switchMap) switchMap(next);
  }

 private:
  struct Slide {
    engine::GameObject* page;
    engine::Vector3 from, to;
  };
  void SetItemsPos();
  void StartSlides(int shift, std::function<void()> callback);
  bool recorded_ = false;
  int layoutGeneration_ = 0;
  std::vector<Slide> slides_;
  float slideTime_ = 0;
  std::function<void()> slideDone_;
  std::vector<std::function<void()>> waiting_;  // switches asked for before the positions exist
};

}  // namespace quorin
