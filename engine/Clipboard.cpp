/*
 * Keeps one text and a write count for the whole process in a function-local static, each access
 * made under its mutex.
 */
#include "engine/Clipboard.h"

#include <mutex>

namespace quorin::engine {
namespace {
struct State {
  std::mutex mu;
  std::string text;
  int writes = 0;
};
State& S() {
  static State s;
  return s;
}
}  // namespace

std::string Clipboard::GetText() {
  std::lock_guard lock(S().mu);
  return S().text;
}

void Clipboard::SetText(const std::string& text) {
  std::lock_guard lock(S().mu);
  S().text = text;
  // Counts calls, not changes: setting the same or an empty text counts too.
  ++S().writes;
}

int Clipboard::Writes() {
  std::lock_guard lock(S().mu);
  return S().writes;
}

void Clipboard::Reset() {
  std::lock_guard lock(S().mu);
  S().text.clear();
  S().writes = 0;
}

}  // namespace quorin::engine
