/*
 * Shows a long list through a small window of row objects that are reused as the content scrolls.
 * InitScrollViewData sizes the content for the whole data set and FreshItemChilds fills the window
 * from index 0; after that, scroll events reach OnScrollMove, which carries rows from one end to
 * the other and refills them. While rows exist, itemList[i] shows data index firstIndex + i, and
 * lastIndex belongs to the last row. The ready flag is down during a rebuild, which keeps scroll
 * events out and holds back a delayed TopOnIndex.
 */
#include "foundation/widgets/RecyclingScrollView.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"
#include "foundation/UtilDelay.h"

namespace quorin {

using engine::GameObject;
using engine::ui::RectTransform;

void RecyclingScrollView::Awake() {
  if (!inited) Init();
}

// InitScrollViewData calls this on every fill, so each step must bear repeating: the lists are
// cleared only before the first set-up, and a non-zero valueListener_ stops a second subscription,
// which would run OnScrollMove twice per event.
void RecyclingScrollView::Init() {
  if (!inited) {
    itemList.clear();
    spareRowList.clear();
  }
  if (!mScrollRect) mScrollRect = gameObject()->GetComponent<engine::ui::ScrollRect>();
  if (mScrollRect) {
    mContentRect = mScrollRect->content;
    if (valueListener_ == 0)
      valueListener_ = mScrollRect->onValueChanged.AddListener([this](engine::Vector2) { OnScrollMove(); });
  }
  TakeTemplate();
  inited = true;
}

// sizedFrom_ remembers the template last measured, so itemHeight and itemWidth are left alone
// until a different itemPrefab is assigned. A nameHead set beforehand wins over the template's
// name.
void RecyclingScrollView::TakeTemplate() {
  if (!itemPrefab || itemPrefab == sizedFrom_) return;
  sizedFrom_ = itemPrefab;
  if (auto* rt = RectTransform::Find(itemPrefab)) {
    itemHeight = rt->rect().height;
    itemWidth = rt->rect().width;
  }
  if (nameHead.empty()) nameHead = itemPrefab->name();
}

float RecyclingScrollView::Slot() const {
  return (m_Direction == ScrollRect_Direction::Vertical ? itemHeight : itemWidth) + static_cast<float>(space);
}

// The two extra rows cover the partly visible ones at both edges: a view 500 high with rows of 120
// gives floor(4.17) + 2 = 6. An unmeasured row size falls back to 2. With both axes or neither
// enabled, direction and calItemNum keep their former values.
void RecyclingScrollView::UpdateSize() {
  auto* self = RectTransform::Of(gameObject());
  bool h = mScrollRect && mScrollRect->horizontal;
  bool v = mScrollRect && mScrollRect->vertical;
  if (h && !v) {
    m_Direction = ScrollRect_Direction::Horizontal;
    calItemNum = itemWidth > 0 ? std::abs(static_cast<int>(std::floor(self->rect().width / itemWidth))) + 2 : 2;
  } else if (v && !h) {
    m_Direction = ScrollRect_Direction::Vertical;
    calItemNum = itemHeight > 0 ? std::abs(static_cast<int>(std::floor(self->rect().height / itemHeight))) + 2 : 2;
  } else {
    engine::Log::Error("not support both scroll type");
  }
}

void RecyclingScrollView::SetReqDataEvent(DragEvent reqType, Util::NoneParamFunction callback, int reqNum) {
  mReqType = reqType;
  reqFunc = std::move(callback);
  // Below 1 the forward loop would run rows past the data's end.
  reqItemNum = std::max(1, reqNum);
}

void RecyclingScrollView::InitScrollViewData(int dataCount) {
  // A page usually sets the template (and may add the scroll view) after adding the component:
  // set-up takes what is there now; it keeps the rows it already has.
  Init();
  UpdateSize();
  datasNum = std::max(0, dataCount);
  if (mContentRect) {
    // Each entry counts its gap, the last one too: 50 rows of 120 with space 10 make the content
    // 6500 long.
    float length = Slot() * static_cast<float>(datasNum);
    if (m_Direction == ScrollRect_Direction::Vertical)
      mContentRect->SetHeight(length);
    else
      mContentRect->SetWidth(length);
  }
  if (datasNum != 0) {
    FreshItemChilds();
    return;
  }
  // An empty list: no window at all, so a later scroll event fills nothing with stale indices.
  for (auto* row : itemList) ReturnRowToPool(row);
  itemList.clear();
  firstIndex = 0;
  lastIndex = 0;
  needItemNum = 0;
  // An empty list counts as ready, otherwise a waiting TopOnIndex would never get to its callback.
  ready = true;
}

// The position comes from the index alone, so repeated moves add up no error. With a slot of 130,
// index 3 lands at y = -390, or at x = 390 in a horizontal list.
void RecyclingScrollView::PlaceRow(GameObject* row, int index) {
  auto* rt = RectTransform::Of(row);
  float slot = Slot();
  if (m_Direction == ScrollRect_Direction::Horizontal) {
    rt->anchorMin = rt->anchorMax = rt->pivot = {0, 1};
    rt->SetAnchoredPosition({slot * static_cast<float>(index), 0});
  } else {
    rt->anchorMin = rt->anchorMax = rt->pivot = {0.5f, 1};
    rt->SetAnchoredPosition({0, -slot * static_cast<float>(index)});
  }
}

void RecyclingScrollView::FreshItemChilds() {
  ready = false;
  needItemNum = std::min(datasNum, calItemNum);
  for (auto* row : itemList) ReturnRowToPool(row);
  firstIndex = 0;
  itemList.clear();
  GameObject* content = mContentRect ? mContentRect->gameObject() : gameObject();
  for (int i = 0; i < needItemNum; ++i) {
    GameObject* row = GetRowFromPool();
    if (!row) {
      if (rowBuilder) {
        row = rowBuilder(content);
      } else {
        row = GameObject::Create(nameHead, content).get();
        auto* rt = RectTransform::Of(row);
        rt->sizeDelta = {itemWidth, itemHeight};
      }
    }
    if (!row) break;
    row->SetParent(content);
    row->SetName(nameHead + std::to_string(i));
    row->transform().SetLocalScale(engine::Vector3::One());
    PlaceRow(row, i);
    row->SetActive(true);
    lastIndex = i;
    itemList.push_back(row);
    if (itemUpdateCallBack) itemUpdateCallBack(row, i);
  }
  ready = true;
}

void RecyclingScrollView::ReturnRowToPool(GameObject* obj) {
  if (!obj) return;
  // A row already in the pool is not added again; a double entry would hand out one object for two
  // indices.
  if (std::find(spareRowList.begin(), spareRowList.end(), obj) != spareRowList.end()) {
    obj->SetActive(false);
    return;
  }
  // Spare rows wait under the list's own object, out of the content.
  obj->SetParent(gameObject());
  obj->SetActive(false);
  spareRowList.push_back(obj);
}

GameObject* RecyclingScrollView::GetRowFromPool() {
  if (spareRowList.empty()) return nullptr;
  GameObject* row = spareRowList.back();
  spareRowList.pop_back();
  return row;
}

// Needs a non-empty window with lastIndex below datasNum - 1, which OnScrollMove checks. PlaceRow
// works from the old lastIndex, so it runs before the counters move, and Refill runs after them.
void RecyclingScrollView::MoveFirstRowToEnd() {
  GameObject* row = itemList.front();
  itemList.erase(itemList.begin());
  itemList.push_back(row);
  PlaceRow(row, lastIndex + 1);
  ++firstIndex;
  ++lastIndex;
  Refill(row, lastIndex);
}

void RecyclingScrollView::MoveLastRowToFront() {
  GameObject* row = itemList.back();
  itemList.pop_back();
  itemList.insert(itemList.begin(), row);
  PlaceRow(row, firstIndex - 1);
  --firstIndex;
  --lastIndex;
  Refill(row, firstIndex);
}

void RecyclingScrollView::Refill(GameObject* row, int index) {
  row->SetName(nameHead + std::to_string(index));
  if (itemUpdateCallBack) itemUpdateCallBack(row, index);
}

void RecyclingScrollView::OnScrollMove() {
  if (!ready || !mContentRect || itemList.empty()) return;
  float slot = Slot();
  // A zero slot would divide by zero in the row counts below.
  if (slot <= 0) return;
  if (m_Direction == ScrollRect_Direction::Vertical) {
    float p = mContentRect->anchoredPosition().y;
    if (p > slot * static_cast<float>(firstIndex + 1) && lastIndex != datasNum - 1) {
      // Counts the rows wholly past the top edge. With slot 100, firstIndex 0 and p = 250, n =
      // ceil(150 / 100) = 2, so the window then starts at row 2, which spans 200 to 300.
      int n = static_cast<int>(std::ceil((p - slot * static_cast<float>(firstIndex + 1)) / slot));
      for (int k = 0; k < n && lastIndex < datasNum - 1; ++k) {
        MoveFirstRowToEnd();
        // With 50 entries and reqItemNum 15 this holds from lastIndex 35 on. The callback may
        // refill the list and reset the indices, which would make n stale, so the loop ends here.
        if (lastIndex >= datasNum - reqItemNum) {
          if (mReqType == DragEvent::Down && reqFunc) reqFunc();
          break;
        }
      }
    }
    p = mContentRect->anchoredPosition().y;
    if (firstIndex != 0 && p < slot * static_cast<float>(firstIndex)) {
      int n = static_cast<int>(std::ceil((slot * static_cast<float>(firstIndex) - p) / slot));
      for (int k = 0; k < n && firstIndex > 0; ++k) {
        MoveLastRowToFront();
        if (firstIndex <= reqItemNum) {
          if (mReqType == DragEvent::Up && reqFunc) {
            reqFunc();
            return;
          }
          break;
        }
      }
    }
    return;
  }
  // Horizontal: at most one row each way per event; a fling catches up over several events.
  float p = mContentRect->anchoredPosition().x;
  if (p < -slot * static_cast<float>(firstIndex + 1) && lastIndex != datasNum - 1) {
    MoveFirstRowToEnd();
  }
  p = mContentRect->anchoredPosition().x;
  if (firstIndex != 0 && p > -slot * static_cast<float>(firstIndex)) {
    MoveLastRowToFront();
  }
}

void RecyclingScrollView::TopOnIndex(int targetIndex, bool center, Util::NoneParamFunction callback) {
  Util::DelayExecuteByHost(
      this,
      [this, targetIndex, center, callback] {
        if (firstIndex != targetIndex && targetIndex < datasNum && datasNum - firstIndex >= needItemNum &&
            mContentRect) {
          float slot = Slot();
          // Our content is anchored at the view's start, so slot x index puts the entry there.
          float along = slot * static_cast<float>(std::max(0, targetIndex));
          if (center && needItemNum % 2 == 0) along += (itemHeight + static_cast<float>(space)) * 0.5f;
          auto pos = mContentRect->anchoredPosition();
          if (m_Direction == ScrollRect_Direction::Vertical)
            pos.y = along;
          else
            pos.x = -along;
          mContentRect->SetAnchoredPosition(pos);
          OnScrollMove();
        }
        if (callback) callback();
      },
      [this] { return ready; });
}

void RecyclingScrollView::CenterOnIndex(int targetIndex, Util::NoneParamFunction callback) {
  // With a window of 6 rows, entry 10 puts entry 8 at the start, and the even count makes
  // TopOnIndex shift the view half a row further. Near the list's start the result can be
  // negative, and TopOnIndex clamps it to 0.
  TopOnIndex(targetIndex - needItemNum / 2 + 1, true, std::move(callback));
}

void RecyclingScrollView::ForceFresh() {
  if (!itemUpdateCallBack) return;
  for (size_t i = 0; i < itemList.size(); ++i) itemUpdateCallBack(itemList[i], firstIndex + static_cast<int>(i));
}

}  // namespace quorin
