#include "ride/bike/RingBuffer.h"

#include <gtest/gtest.h>

#include <deque>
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
  RingBuffer<int> none(0);
  none.PushFront(1);
  none.PushBack(2);
  EXPECT_TRUE(none.Empty());
}

}  // namespace
}  // namespace quorin
