// A fixed-capacity double-ended buffer: pushing onto a full buffer drops the element at the
// other end. The bikes keep their last rider states in two of them.
//
//   RingBuffer<int> b(10);
//   b.PushFront(3);            // newest first
//   int newest = b[0];
//
// Not thread-safe; the owner's thread only.
#pragma once

#include <cstddef>
#include <deque>

namespace quorin {

template <typename T>
class RingBuffer {
 public:
  explicit RingBuffer(size_t capacity = 10) : capacity_(capacity) {}
  // Appends at the back; a full buffer drops its front element.
  void PushBack(T v) {
    if (capacity_ == 0) return;
    if (items_.size() == capacity_) items_.pop_front();
    items_.push_back(std::move(v));
  }
  // Inserts at the front; a full buffer drops its back element.
  void PushFront(T v) {
    if (capacity_ == 0) return;
    if (items_.size() == capacity_) items_.pop_back();
    items_.push_front(std::move(v));
  }
  void PopFront() { items_.pop_front(); }
  const T& Front() const { return items_.front(); }
  const T& Back() const { return items_.back(); }
  const T& operator[](size_t i) const { return items_[i]; }
  size_t Size() const { return items_.size(); }
  bool Empty() const { return items_.empty(); }
  size_t Capacity() const { return capacity_; }

 private:
  size_t capacity_;
  std::deque<T> items_;
};

}  // namespace quorin
