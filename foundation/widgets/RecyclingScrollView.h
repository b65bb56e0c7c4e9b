// A recycling list on a scroll view: only a window of rows slightly larger than the visible area
// exists; rows that scroll out at one end move to the other end and are refilled through the
// update callback with the data index they now show. One axis only; optional load-more callback
// near either end.
//
//   auto* list = listGo->AddComponent<RecyclingScrollView>();   // beside a ScrollRect
//   list->itemPrefab = rowTemplate;                             // gives the row size and name
//   list->rowBuilder = [](GameObject* parent) { return MakeRankRow(parent); };
//   list->SetUpdateItemFunc([&](GameObject* row, int i) { FillRow(row, ranks[i]); });
//   list->SetReqDataEvent(DragEvent::Down, [&] { FetchNextPage(); }, 15);
//   list->InitScrollViewData(static_cast<int>(ranks.size()));
//
// Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "foundation/UtilCallbacks.h"

namespace quorin {

// The direction of a paging drag: towards the start (Up) or the end (Down) of a list.
enum class DragEvent : int32_t { None = 0, Up = 1, Down = 2 };

class RecyclingScrollView : public engine::Component {
 public:
  enum class ScrollRect_Direction : uint8_t { Horizontal = 0, Vertical = 1 };
  using ItemUpdate = std::function<void(engine::GameObject* row, int index)>;

  int space = 0;
  // The row template: its rectangle gives the row size, its name the default name prefix.
  engine::GameObject* itemPrefab = nullptr;
  // Builds a new row like the template under `parent` (the engine has no object cloning); when
  // unset a bare row with the template's size is made.
  std::function<engine::GameObject*(engine::GameObject* parent)> rowBuilder;
  std::string nameHead;
  ScrollRect_Direction m_Direction = ScrollRect_Direction::Vertical;
  float itemHeight = 0;
  float itemWidth = 0;
  engine::ui::ScrollRect* mScrollRect = nullptr;
  engine::ui::RectTransform* mContentRect = nullptr;
  ItemUpdate itemUpdateCallBack;
  std::vector<engine::GameObject*> spareRowList;
  int datasNum = 0;
  int firstIndex = 0;
  int lastIndex = 0;
  std::vector<engine::GameObject*> itemList;
  int needItemNum = 0;
  int calItemNum = 0;
  bool ready = false;
  bool inited = false;
  int reqItemNum = 2;
  Util::NoneParamFunction reqFunc;
  DragEvent mReqType = DragEvent::None;

  void Awake() override;
  // Set-up: finds the scroll view and its content, takes the row size. Runs once.
  void Init();
  engine::ui::ScrollRect* GetScrollRect() const { return mScrollRect; }
  void SetUpdateItemFunc(ItemUpdate callBack) { itemUpdateCallBack = std::move(callBack); }
  // (Re)fills the list for `dataCount` entries, rebuilding the window from index 0; 0 empties it.
  void InitScrollViewData(int dataCount);
  // Load-more: `callback` runs when the window comes within `reqNum` rows (at least 1) of the
  // end named by `reqType`.
  void SetReqDataEvent(DragEvent reqType, Util::NoneParamFunction callback, int reqNum);
  // Once the window is ready, scrolls so that entry `targetIndex` comes to the start of the view,
  // then calls `callback` (also when nothing moved).
  void TopOnIndex(int targetIndex, bool center = false, Util::NoneParamFunction callback = nullptr);
  // Scrolls so that `targetIndex` sits near the middle of the view.
  void CenterOnIndex(int targetIndex, Util::NoneParamFunction callback = nullptr);
  // Refills every row of the window with its current index.
  void ForceFresh();

  // The window size for the view's axis; refuses a view that scrolls on both axes or none.
  void UpdateSize();
  // Rebuilds the window from index 0.
  void FreshItemChilds();
  // The scroll view's value-change handler: moves the rows that crossed a slot boundary.
  void OnScrollMove();
  void ReturnRowToPool(engine::GameObject* obj);
  engine::GameObject* GetRowFromPool();
  // Row length along the axis plus the gap.
  float Slot() const;

 private:
  void PlaceRow(engine::GameObject* row, int index);
  void TakeTemplate();
  // One row from one end of the window to the other, refilled with its new index.
  void MoveFirstRowToEnd();
  void MoveLastRowToFront();
  void Refill(engine::GameObject* row, int index);
  engine::GameObject* sizedFrom_ = nullptr;
  int valueListener_ = 0;
};

// The name pages of the events, teams and devices use for the same list.
using SuperScrollView = RecyclingScrollView;

}  // namespace quorin
