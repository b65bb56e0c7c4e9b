// The two-page pager of the rowing race result: the data page and the rank page side by side;
// a swipe of more than 15 px turns the page (0.2 s, in-out cubic) and the result page's marks
// follow. The page positions are recorded two frames after SetData; a turn asked for before
// then waits for them.
//
//   pager->dataUI = dataPage;  pager->rankUI = rankPage;  pager->resultUI = page;
//   pager->SetData();
//   pager->SwitchPrePage([] { /* back on the data page */ });
//
// Main thread only.
#pragma once

#include <functional>
#include <map>
#include <vector>

#include "engine/GameObject.h"
#include "engine/ui/EventSystem.h"

namespace quorin {

class UnlimitSceneResultUI;

class UnlimitResultUiAnim : public engine::Component,
                            public engine::ui::IPointerDownHandler,
                            public engine::ui::IPointerUpHandler {
 public:
  float switchAnimTime = 0.2f;
  float slideOffset = 15;
  int totalPage = -1;
  int curPageIndex = -1;
  float startDrag = 0, endDrag = 0;
  bool switchNextPage = false, switchPrePage = false;
  std::vector<engine::GameObject*> itemObjs;
  std::map<int, engine::Vector3> itemsPos;
  engine::GameObject *dataUI = nullptr, *rankUI = nullptr;
  UnlimitSceneResultUI* resultUI = nullptr;

  // Two pages (data, rank), the data page current; the positions recorded two frames later.
  void SetData();
  // Page moves; `callback` runs when the move ends, or at once when no move is possible.
  void SwitchNextPage(std::function<void()> callback);
  void SwitchPrePage(std::function<void()> callback);
  bool Sliding() const { return !slides_.empty(); }
  bool PositionsRecorded() const { return recorded_; }

  void OnEnable() override;
  void OnPointerDown(engine::ui::PointerEventData& e) override;
  void OnPointerUp(engine::ui::PointerEventData& e) override;
  void Update() override;

 private:
  struct Slide {
    engine::GameObject* page;
    engine::Vector3 from, to;
  };
  void SetItemsPos();
  void StartSlides(int shift, std::function<void()> callback);
  bool recorded_ = false;
  int generation_ = 0;
  std::vector<Slide> slides_;
  float slideTime_ = 0;
  std::function<void()> slideDone_;
  std::vector<std::function<void()>> waiting_;
};

}  // namespace quorin
