#include "foundation/WordJoin.h"

namespace quorin::Util {
namespace {
bool Latin(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
}  // namespace

std::string JoinWords(std::string_view left, std::string_view right) {
  std::string out(left);
  if (!left.empty() && !right.empty() && (Latin(left.back()) || left.back() == ':') && Latin(right.front())) out += ' ';
  out += right;
  return out;
}

}  // namespace quorin::Util
