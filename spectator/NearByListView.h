// NearByListView: the recycling scroll list of the spectator's nearby panel. It holds only the
// rows that are in view (rows that leave it wait in a pool and come back for other entries),
// takes a height for every entry so rows of different heights stack without gaps, and tells its
// owner when a drag begins, moves and ends.
//
//   auto* list = viewGo->AddComponent<NearByListView>();
//   list->content = RectTransform::Of(contentGo);       // anchored at the view's top
//   list->rowBuilder = [](GameObject* parent) { return MakeRow(parent); };
//   list->InitListView(2000, [&](NearByListView& v, int i) { return Fill(v.NewListViewItem(), i); });
//   list->MovePanelToItemIndex(900, 40);                // entry 900's top 40 units below the top
//
// Main thread only.
#pragma once

#include <functional>
#include <map>
#include <vector>

#include "engine/GameObject.h"
#include "engine/ui/ScrollRect.h"

namespace quorin {

class NearByListView : public engine::ui::ScrollRect {
 public:
  using RowProvider = std::function<engine::GameObject*(NearByListView& view, int index)>;

  // Builds a new row under `parent` when the pool is empty.
  std::function<engine::GameObject*(engine::GameObject* parent)> rowBuilder;
  // The height of the entry at an index (default 20).
  std::function<float(int index)> itemHeight;
  // Drag hooks.
  std::function<void()> onBeginDrag, onDraging, onEndDrag;

  // Sets the entry count and the row provider and shows the list from its start.
  void InitListView(int count, RowProvider provider);
  // A free row for the provider (from the pool, or a new one).
  engine::GameObject* NewListViewItem();
  // Changes the entry count; `resetPos` moves the list back to its start, else it stays where
  // it is (within the new length).
  void SetListItemCount(int count, bool resetPos = true);
  // Draws every row in view again through the provider.
  void RefreshAllShownItem();
  // Moves the list so that the entry's top stands `offset` units below the view's top.
  void MovePanelToItemIndex(int index, float offset);
  // Lays the rows out again after a height change (also done every frame).
  void OnItemSizeChanged(int index);

  int ItemCount() const { return count_; }
  // The rows in view, in entry order, and the entry each shows.
  std::vector<std::pair<int, engine::GameObject*>> ShownItems() const;
  // Every row the list has made (in view and pooled).
  int RowObjectCount() const { return static_cast<int>(shown_.size() + pool_.size()); }
  // The entry's top, in units from the content's top.
  float ItemTop(int index) const;
  // The height of the view.
  float ViewportHeight() const;

  void OnBeginDrag(engine::ui::PointerEventData& e) override;
  void OnDrag(engine::ui::PointerEventData& e) override;
  void OnEndDrag(engine::ui::PointerEventData& e) override;
  void LateUpdate() override;

 private:
  float HeightAt(int index) const;
  // Recomputes the entry tops and the content's length.
  void Measure();
  // Shows the rows of the entries in view, returning the others to the pool.
  void Fill(bool redrawAll);
  void Release(engine::GameObject* row);
  RowProvider provider_;
  int count_ = 0;
  std::vector<float> tops_;  // count_ + 1 entries: each entry's top, then the total length
  std::map<int, engine::GameObject*> shown_;
  std::vector<engine::GameObject*> pool_;
  engine::GameObject* taken_ = nullptr;  // the row handed out by NewListViewItem
};

}  // namespace quorin
