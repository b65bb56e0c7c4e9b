// The two-page pager of the rowing race result: the data page and the rank page side by side;
// a swipe of more than 15 px turns the page (0.2 s, in-out cubic) and the result page's marks
// follow. It is the finish page's pager (ResultUIAnim) with the two pages of an explore ride and
// no page indicator. The page positions are recorded two frames after SetData; a turn asked for
// before then waits for them.
//
//   pager->dataUI = dataPage;  pager->rankUI = rankPage;  pager->resultUI = page;
//   pager->SetData();
//   pager->SwitchPrePage([] { /* back on the data page */ });
//
// Main thread only.
#pragma once

#include "engine/GameObject.h"
#include "results/finish/ResultUIAnim.h"

namespace quorin {

class UnlimitSceneResultUI;

class UnlimitResultUiAnim : public ResultUIAnim {
 public:
  UnlimitResultUiAnim() {
    slideOffset = 15;
    explore = true;
    normal = false;
  }

  engine::GameObject *dataUI = nullptr, *rankUI = nullptr;
  UnlimitSceneResultUI* resultUI = nullptr;

  // Two pages (data, rank), the data page current; the positions recorded two frames later.
  void SetData() override;

  void OnEnable() override;

 protected:
  void BeforeSwitch(bool next) override;
};

}  // namespace quorin
