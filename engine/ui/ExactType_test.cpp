#include "engine/ui/ExactType.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "testing/EngineTest.h"

namespace quorin::engine::ui {
namespace {

class ExactTypeTest : public quorin::testing::EngineTest {};

template <int N>
struct Dummy : Component {};

// In runs of a hundred: a fold over more terms passes clang's expression nesting limit.
template <int Base, int... N>
void AddDummies(std::vector<std::unique_ptr<Component>>& out, std::integer_sequence<int, N...>) {
  (out.push_back(std::make_unique<Dummy<Base + N>>()), ...);
}

// More component types than the remembered table has places, asked in turns, so that places
// are shared and taken over: every answer stays the one typeid gives.
TEST_F(ExactTypeTest, AnswersStayExactWhenTypesShareAPlace) {
  std::vector<std::unique_ptr<Component>> all;
  AddDummies<0>(all, std::make_integer_sequence<int, 100>{});
  AddDummies<100>(all, std::make_integer_sequence<int, 100>{});
  AddDummies<200>(all, std::make_integer_sequence<int, 100>{});
  all.push_back(std::make_unique<RectTransform>());
  all.push_back(std::make_unique<Canvas>());
  for (int round = 0; round < 3; ++round)
    for (size_t i = 0; i < all.size(); ++i) {
      const Component& c = *all[(i * 7 + round) % all.size()];
      EXPECT_EQ(detail::IsExactly<RectTransform>(c), typeid(c) == typeid(RectTransform));
      EXPECT_EQ(detail::IsExactly<Canvas>(c), typeid(c) == typeid(Canvas));
    }
}

}  // namespace
}  // namespace quorin::engine::ui
