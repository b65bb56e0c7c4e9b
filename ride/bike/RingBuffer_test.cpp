#include "ride/bike/RingBuffer.h"

#include <gtest/gtest.h>

#include <deque>
#include <set>
#include <string>
#include <vector>

namespace quorin {
namespace {

// Every mix of pushes at both ends and pops keeps the same elements in the same order as a
// double-ended queue cut to the capacity at the other end.
TEST(RingBufferTest, KeepsTheNewestAtEachEndAsADequeCutToItsCapacity) {
  struct Case {
    size_t capacity;
    std::string ops;  // f: push front, b: push back, p: pop front
  } cases[] = {
      {3, "ffffff"}, {3, "bbbbbb"}, {3, "fbfbfbfb"}, {4, "bbpbbbbpfff"}, {1, "fbfbp"}, {10, "fffbbbppfbfbfbfbfbfbfb"},
  };
  for (const Case& c : cases) {
    RingBuffer<std::string> ring(c.capacity);
    std::deque<std::string> model;
    int n = 0;
    for (char op : c.ops) {
      std::string v = "state " + std::to_string(n++) + std::string(40, 'x');  // beyond the short-string room
      if (op == 'f') {
        ring.PushFront(v);
        model.push_front(v);
        if (model.size() > c.capacity) model.pop_back();
      } else if (op == 'b') {
        ring.PushBack(v);
        model.push_back(v);
        if (model.size() > c.capacity) model.pop_front();
      } else {
        ring.PopFront();
        model.pop_front();
      }
      ASSERT_EQ(ring.Size(), model.size()) << c.ops;
      for (size_t i = 0; i < model.size(); ++i) ASSERT_EQ(ring[i], model[i]) << c.ops << " at " << i;
      if (!model.empty()) {
        EXPECT_EQ(ring.Front(), model.front());
        EXPECT_EQ(ring.Back(), model.back());
      }
    }
  }
  // Every push and pop stamps the buffer anew, with a stamp no buffer of the type had before
  // (two buffers changed in turn, one of them made anew on the way); a refused push changes
  // nothing.
  {
    RingBuffer<std::string> x(3), y(2);
    std::set<uint64_t> seen;
    for (int i = 0; i < 40; ++i) {
      RingBuffer<std::string>& r = i % 3 ? x : y;
      if (i == 20) r = RingBuffer<std::string>(2);
      if (i % 5 == 4 && !r.Empty()) r.PopFront();
      else if (i % 2) r.PushFront(std::to_string(i));
      else r.PushBack(std::to_string(i));
      EXPECT_TRUE(seen.insert(r.Stamp()).second) << "change " << i;
    }
    RingBuffer<std::string> none(0);
    none.PushFront("x");
    EXPECT_EQ(none.Stamp(), 0u);
  }
  RingBuffer<int> none(0);
  none.PushFront(1);
  none.PushBack(2);
  EXPECT_TRUE(none.Empty());
}

// An element that counts how it was made and written.
struct Counted {
  static inline int made = 0, copied = 0, assigned = 0;
  int v = 0;
  Counted() { ++made; }
  explicit Counted(int v) : v(v) {}
  Counted(const Counted& o) : v(o.v) { ++copied; }
  Counted& operator=(const Counted& o) {
    v = o.v;
    ++assigned;
    return *this;
  }
};

// A slot is made from the first element put in it, never made empty to be written over: the
// first pushes into a buffer copy each element once, later ones assign over a dropped one.
TEST(RingBufferTest, MakesEachSlotFromItsFirstElement) {
  struct Case {
    std::string ops;  // f: push front, b: push back, p: pop front
    int copied, assigned;  // the copies made in slots and the assignments over used ones
  } cases[] = {{"fff", 3, 0}, {"bbb", 3, 0}, {"fffff", 4, 1}, {"fbfbfb", 4, 2}, {"bbppfff", 3, 2}};
  for (const Case& c : cases) {
    Counted::made = Counted::copied = Counted::assigned = 0;
    RingBuffer<Counted> ring(4);
    std::deque<int> model;
    int n = 0;
    for (char op : c.ops) {
      const Counted v(++n);
      if (op == 'f') {
        ring.PushFront(v);
        model.push_front(n);
        if (model.size() > 4) model.pop_back();
      } else if (op == 'b') {
        ring.PushBack(v);
        model.push_back(n);
        if (model.size() > 4) model.pop_front();
      } else {
        ring.PopFront();
        model.pop_front();
      }
    }
    EXPECT_EQ(Counted::made, 0) << c.ops;
    EXPECT_EQ(Counted::copied, c.copied) << c.ops;
    EXPECT_EQ(Counted::assigned, c.assigned) << c.ops;
    ASSERT_EQ(ring.Size(), model.size()) << c.ops;
    for (size_t i = 0; i < model.size(); ++i) EXPECT_EQ(ring[i].v, model[i]) << c.ops << " at " << i;
  }
}

}  // namespace
}  // namespace quorin
