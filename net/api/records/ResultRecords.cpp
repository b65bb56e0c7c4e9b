#include "net/api/records/ResultRecords.h"

#include <charconv>
#include <cmath>

namespace quorin::api {

double ResultFloat(float value) {
  if (!std::isfinite(value)) return 0;
  char text[32];
  auto end = std::to_chars(text, text + sizeof(text), value).ptr;
  double out = 0;
  std::from_chars(text, end, out);
  return out;
}

}  // namespace quorin::api
