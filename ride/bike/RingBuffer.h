// A fixed-capacity double-ended buffer: pushing onto a full buffer drops the element at the
// other end. The bikes keep their last rider states in two of them.
//
//   RingBuffer<int> b(10);
//   b.PushFront(3);            // newest first
//   int newest = b[0];
//
// Its room is taken at the first push; each slot is made from the first element put in it and
// then assigned over: a buffer of messages reuses their memory instead of freeing and making it
// again for every state a bike takes, and no slot is made empty only to be written over.
// Not thread-safe; the owner's thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace quorin {

template <typename T>
class RingBuffer {
 public:
  explicit RingBuffer(size_t capacity = 10) : capacity_(capacity) {}
  // Appends at the back; a full buffer drops its front element.
  void PushBack(const T& v) {
    if (!Ready()) return;
    Changed();
    if (size_ == capacity_) head_ = Wrap(head_ + 1);  // the front's slot becomes the back's
    else ++size_;
    Put(slots_[Wrap(head_ + size_ - 1)], v, [](T& slot, const T& value) { slot = value; });
  }
  // Inserts at the front; a full buffer drops its back element.
  void PushFront(const T& v) {
    PushFront(v, [](T& slot, const T& value) { slot = value; });
  }
  // The same, the front's slot written by `write(slot, v)`, which must leave it as `slot = v`
  // would (for a copy cheaper than the type's assignment).
  template <typename Write>
  void PushFront(const T& v, Write&& write) {
    if (!Ready()) return;
    Changed();
    head_ = Wrap(head_ + capacity_ - 1);  // over the dropped back element, or a free slot
    if (size_ < capacity_) ++size_;
    Put(slots_[head_], v, write);
  }
  void PopFront() {
    Changed();
    head_ = Wrap(head_ + 1);
    --size_;
  }
  const T& Front() const { return (*this)[0]; }
  const T& Back() const { return (*this)[size_ - 1]; }
  const T& operator[](size_t i) const { return *slots_[Wrap(head_ + i)]; }
  size_t Size() const { return size_; }
  bool Empty() const { return size_ == 0; }
  size_t Capacity() const { return capacity_; }
  // A stamp of the contents: every push and pop gives the buffer one that no buffer of this
  // type had before, so equal stamps at two times mean the same elements in the same slots (an
  // empty buffer's may repeat). Lets a reader keep what it worked out of an element.
  uint64_t Stamp() const { return stamp_; }

 private:
  void Changed() { stamp_ = ++lastStamp_; }
  static inline uint64_t lastStamp_ = 0;
  uint64_t stamp_ = 0;
  bool Ready() {
    if (capacity_ == 0) return false;
    if (slots_.empty()) slots_.resize(capacity_);
    return true;
  }
  size_t Wrap(size_t i) const { return i % capacity_; }
  // A slot never written is made from `v` (a copy), one written before is written by `write`.
  template <typename Write>
  static void Put(std::optional<T>& slot, const T& v, Write&& write) {
    if (slot) write(*slot, v);
    else slot.emplace(v);
  }

  size_t capacity_;
  std::vector<std::optional<T>> slots_;  // every slot within the elements is made
  size_t head_ = 0, size_ = 0;
};

}  // namespace quorin
