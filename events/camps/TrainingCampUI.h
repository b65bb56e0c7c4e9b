// The camp page (page 30): the entrance list of all camps, the detail view of one camp and its
// rank view (one visible at a time), with the animation layer above them. Hub messages drive
// it: ShowCampPage (a view and its title), CampSetContent (a camp's records), ShowCampAnimation
// and JumpCampDetail (the return to a camp after one of its course rides).
//
//   UIManager::instance->ShowPage(UIPageType::TrainingCampUI);   // the entrance list
//   TrainingCampUI::instance->entranceUI->ItemClick(camp, nullptr); // opens the camp
//
// Main thread only.
#pragma once

#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "events/camps/CampRecords.h"
#include "foundation/UtilCallbacks.h"
#include "foundation/widgets/RecyclingScrollView.h"
#include "shell/MessageHub.h"
#include "foundation/UtilColor.h"

namespace quorin {

class TrainingCampDetailUI;
class TrainingCampRankUI;
class CampAnimations;

// One camp of the entrance list.
class TrainingCampEntranceItem : public engine::Component {
 public:
  engine::ui::Text* clickText = nullptr;
  engine::ui::Button* clickButton = nullptr;
  engine::ui::Image* showImage = nullptr;
  engine::ui::Text *nameText = nullptr, *timeText = nullptr, *enrollNumText = nullptr, *statusText = nullptr;
  engine::GameObject* timeIcon = nullptr;
  engine::ui::Image* statusImage = nullptr;
  std::string defaultBg = "Camp/CoverPlaceholder";
  engine::Color jinxingzhongImgColor{0.25f, 0.78f, 0.45f, 1}, yijieshuImgColor{0.55f, 0.57f, 0.6f, 1};
  engine::Color jinxingzhongColor{1, 1, 1, 1}, yijieshuColor{0.8f, 0.8f, 0.8f, 1};
  engine::Color dengdaikaiyingColor{0.6f, 0.6f, 0.6f, 1}, chakanjihuaColor{1, 104 / 255.f, 73 / 255.f, 1};  // the light orange reads on the dark slate
  CampEntrancePtr info;

  static TrainingCampEntranceItem* Build(engine::GameObject* parent);
  // Fills the row; its button then runs `callback`.
  void SetContent(const CampEntrancePtr& camp, Util::NoneParamFunction callback);
  // A row without a camp to show (the list got shorter): empty and not clickable.
  void Clear();
};

// The entrance view: every camp of the store's list in a recycled list.
class TrainingCampEntranceUI : public engine::Component {
 public:
  RecyclingScrollView* superScrollView = nullptr;
  engine::GameObject *content = nullptr, *item = nullptr;
  bool isInit = false;

  static TrainingCampEntranceUI* Build(engine::GameObject* parent);
  void OnEnable() override;
  void OnDisable() override;

  // Requests the camp list; `callback` after the store has read the reply.
  void GetData(Util::NoneParamFunction callback);
  // Lays out the list (once per showing of the page).
  void SetContent();
  void UpdateItemMethod(engine::GameObject* row, int index);
  // Opens a camp: its detail is requested, then the due animation and the detail view.
  void ItemClick(const CampEntrancePtr& info, Util::NoneParamFunction fail);
  void PlayAnim(const CampUserPtr& userInfo, const CampRankPtr& rankInfo, const CampEntrancePtr& info);
  void OpenDetailUI(const CampEntrancePtr& info);
  void ScrollMove(int jumpIndex);
  // Runs `then` once no list request is in flight (at once when none is).
  void WhenListAnswered(Util::NoneParamFunction then);
  bool ListPending() const { return pending_ > 0; }
  std::vector<TrainingCampEntranceItem*> Rows() const;

 private:
  int pending_ = 0;
  std::vector<Util::NoneParamFunction> waiting_;
  bool built_ = false;
};

class TrainingCampUI : public engine::Component {
 public:
  static TrainingCampUI* instance;
  TrainingCampDetailUI* detailUI = nullptr;
  TrainingCampEntranceUI* entranceUI = nullptr;
  TrainingCampRankUI* rankUI = nullptr;
  CampAnimations* ani = nullptr;
  engine::ui::Text* titleText = nullptr;
  engine::ui::Button* backButton = nullptr;
  engine::GameObject* TopButton = nullptr;
  engine::ui::Button* homeButton = nullptr;
  engine::ui::Toggle *detailToggle = nullptr, *rankToggle = nullptr;
  SubscriptionToken campPageToken, campAnimationToken, SetContentToken, jumpToken;
  CampPageType pageType = CampPageType::EntranceUI;

  static TrainingCampUI* Build(engine::GameObject* parent);
  void Start() override;
  void OnEnable() override;
  void Update() override;
  void OnDestroy() override;

  void ShowPage(CampPageType type, const std::string& titleName);
  void ShowAnimation(const ShowCampAnimation& m);
  void OnBack();
  // Hides the page and asks the home page to refresh.
  static void HideCampPage();

 private:
  void OnShowCampPage(const ShowCampPage& m);
  void OnJumpCampDetail(int32_t id);
  bool built_ = false;
};

}  // namespace quorin
