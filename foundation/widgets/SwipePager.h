// Pages laid side by side one page width apart, slid one page at a time (in-out cubic) so that
// the current page stands where page 0 stood when the pager began. The page positions are
// recorded some frames after Begin, once the pages' layout has settled; a switch asked for
// before then waits for them. The finish page's result pages and the spectator's race
// information turn their pages with it; each adds its own gestures and page dots.
//
//   pager->itemObjs = {dataPage, chartPage};
//   pager->Begin();
//   pager->SwitchNextPage([] { ... });   // runs when the slide ends (at once on the last page)
//
// Main thread only.
#pragma once

#include <functional>
#include <map>
#include <vector>

#include "engine/GameObject.h"

namespace quorin {

class SwipePager : public engine::Component {
 public:
  float switchAnimTime = 0.2f;
  float itemWidth = 812;
  int recordAfterFrames = 2;  // frames from Begin until the positions are read
  int totalPage = -1;
  int curPageIndex = -1;
  std::vector<engine::GameObject*> itemObjs;
  // The pages' positions by slot: 0 .. n-1 as laid out, the negative slots left of page 0.
  std::map<int, engine::Vector3> itemsPos;

  // Takes itemObjs as the pages, page 0 current; the positions are read recordAfterFrames later.
  void Begin();
  // The next (previous) page slides in; `callback` runs when the slide ends, or at once when
  // there is no page that way.
  void SwitchNextPage(std::function<void()> callback);
  void SwitchPrePage(std::function<void()> callback);
  bool PositionsRecorded() const { return recorded_; }
  bool Sliding() const { return !slides_.empty(); }

  void Update() override { StepSlide(); }

 protected:
  // Moves the pages of a slide under way; false when none is.
  bool StepSlide();
  // Fills the slots left of page 0 from the recorded ones (one page width apart).
  virtual void AddSlots();
  // The shift of the slots a switch to the next page slides the pages by.
  virtual int NextShift() const { return curPageIndex; }

 private:
  struct Slide {
    engine::GameObject* page;
    engine::Vector3 from, to;
  };
  void RecordPositions();
  void StartSlides(int shift, std::function<void()> callback);
  bool recorded_ = false;
  int layoutGeneration_ = 0;
  std::vector<Slide> slides_;
  float slideTime_ = 0;
  std::function<void()> slideDone_;
  std::vector<std::function<void()>> waiting_;  // switches asked for before the positions exist
};

}  // namespace quorin
