/*
 * Keeps just enough row objects to cover the view and reuses them as the list scrolls. Measure
 * turns the entry heights into the running sums in tops_, and Fill compares those with the
 * content's offset to release rows that left, ask the provider for missing ones and place them. A
 * change of count or height must therefore pass through Measure before Fill, as the callers here
 * do.
 */
#include "spectator/NearByListView.h"

#include <algorithm>

#include "engine/ui/RectTransform.h"

namespace quorin {

using engine::GameObject;
using engine::ui::RectTransform;

float NearByListView::HeightAt(int index) const { return itemHeight ? itemHeight(index) : 20.f; }

float NearByListView::ItemTop(int index) const {
  if (tops_.empty()) return 0;
  return tops_[static_cast<size_t>(std::clamp(index, 0, count_))];
}

float NearByListView::ViewportHeight() const {
  const RectTransform* view = viewport ? viewport : RectTransform::Find(gameObject());
  return view ? view->rect().height : 0.f;
}

void NearByListView::Measure() {
  tops_.assign(static_cast<size_t>(count_) + 1, 0.f);
  // Heights of 20, 30 and 20 give tops of 0, 20, 50 and 70. The extra last entry is the content's
  // length, so tops_.back() is valid even for an empty list.
  for (int i = 0; i < count_; ++i) tops_[static_cast<size_t>(i) + 1] = tops_[static_cast<size_t>(i)] + HeightAt(i);
  if (content) {
    content->anchorMin = {0, 1};
    content->anchorMax = {1, 1};
    content->pivot = {0.5f, 1};
    content->SetHeight(tops_.back());
  }
}

void NearByListView::InitListView(int count, RowProvider provider) {
  provider_ = std::move(provider);
  SetListItemCount(count, true);
}

GameObject* NearByListView::NewListViewItem() {
  GameObject* parent = content ? content->gameObject() : gameObject();
  GameObject* row = nullptr;
  if (!pool_.empty()) {
    row = pool_.back();
    pool_.pop_back();
  } else if (rowBuilder) {
    row = rowBuilder(parent);
  }
  if (!row) return nullptr;
  row->SetParent(parent);
  row->SetActive(true);
  taken_ = row;
  return row;
}

// The row is only switched off and keeps its old content, so the provider has to fill in
// everything when it comes back.
void NearByListView::Release(GameObject* row) {
  if (!row) return;
  row->SetActive(false);
  pool_.push_back(row);
}

void NearByListView::SetListItemCount(int count, bool resetPos) {
  count_ = std::max(0, count);
  Measure();
  if (content) {
    engine::Vector2 p = content->anchoredPosition();
    const float most = std::max(0.f, tops_.back() - ViewportHeight());
    p.y = resetPos ? 0.f : std::clamp(p.y, 0.f, most);
    content->SetAnchoredPosition(p);
  }
  Fill(false);
}

void NearByListView::RefreshAllShownItem() {
  Measure();
  Fill(true);
}

void NearByListView::OnItemSizeChanged(int) {
  Measure();
  Fill(false);
}

void NearByListView::MovePanelToItemIndex(int index, float offset) {
  if (!content || count_ == 0) return;
  Measure();
  engine::Vector2 p = content->anchoredPosition();
  p.y = std::max(0.f, ItemTop(std::clamp(index, 0, count_ - 1)) - offset);
  StopMovement();
  content->SetAnchoredPosition(p);
  Fill(false);
}

// With tops 0, 20, 50, 70 and a view from 25 to 55, upper_bound finds 50, one step back gives
// entry 1, and last stops at 3, so entries 1 and 2 are shown. An entry that already has a row
// keeps it without a provider call unless redrawAll is set.
void NearByListView::Fill(bool redrawAll) {
  const float from = content ? content->anchoredPosition().y : 0.f;
  const float to = from + ViewportHeight();
  // The entries whose rows overlap the view.
  int first = static_cast<int>(std::upper_bound(tops_.begin(), tops_.end(), from) - tops_.begin()) - 1;
  first = std::clamp(first, 0, count_);
  int last = first;
  while (last < count_ && tops_[static_cast<size_t>(last)] < to) ++last;
  for (auto it = shown_.begin(); it != shown_.end();) {
    if (it->first < first || it->first >= last || redrawAll) {
      Release(it->second);
      it = shown_.erase(it);
    } else {
      ++it;
    }
  }
  for (int i = first; i < last; ++i) {
    if (shown_.count(i)) continue;
    // Cleared before each call, so a row taken for an earlier entry cannot be released on behalf
    // of this one.
    taken_ = nullptr;
    GameObject* row = provider_ ? provider_(*this, i) : nullptr;
    if (!row) {
      if (taken_) Release(taken_);  // the provider took a row and gave none back
      continue;
    }
    shown_[i] = row;
  }
  taken_ = nullptr;
  // Rows that stayed are placed again too, since a height change above them shifts their tops.
  for (auto& [i, row] : shown_) {
    auto* rt = RectTransform::Of(row);
    rt->anchorMin = rt->anchorMax = rt->pivot = {0.5f, 1};
    rt->SetAnchoredPosition({0, -tops_[static_cast<size_t>(i)]});
  }
}

std::vector<std::pair<int, GameObject*>> NearByListView::ShownItems() const {
  return {shown_.begin(), shown_.end()};
}

void NearByListView::OnBeginDrag(engine::ui::PointerEventData& e) {
  ScrollRect::OnBeginDrag(e);
  if (onBeginDrag) onBeginDrag();
}

void NearByListView::OnDrag(engine::ui::PointerEventData& e) {
  ScrollRect::OnDrag(e);
  if (onDraging) onDraging();
  Fill(false);
}

void NearByListView::OnEndDrag(engine::ui::PointerEventData& e) {
  ScrollRect::OnEndDrag(e);
  if (onEndDrag) onEndDrag();
}

void NearByListView::LateUpdate() {
  ScrollRect::LateUpdate();
  Measure();
  Fill(false);
}

}  // namespace quorin
