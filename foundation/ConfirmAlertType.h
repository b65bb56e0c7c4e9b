// The button layout of a confirm dialog: `Double` (confirm and cancel) or `Single` (confirm).
//
//   alert->ShowWithText("Tips", text, ok, {}, "YES", "NO", ConfirmAlertType::Single);
//
// A plain value type; any thread.
#pragma once

#include <cstdint>

namespace quorin {

enum class ConfirmAlertType : int32_t { Double = 0, Single = 1 };

// The build index of the ride loading scene, during which confirm dialogs wait.
inline constexpr int kLoadingSceneBuildIndex = 3;

}  // namespace quorin
