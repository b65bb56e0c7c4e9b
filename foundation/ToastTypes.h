// The priority of an in-ride tip (`TipType`): a tip is only replaced by one of the same or a
// higher priority.
//
//   tips->ShowWithText(I18N::GetText("Heart rate too high"), 3, TipType::First);
//
// A plain value type; any thread.
#pragma once

#include <cstdint>

namespace quorin {

enum class TipType : int32_t { None = 0, Third = 1, Second = 2, First = 3 };

}  // namespace quorin
