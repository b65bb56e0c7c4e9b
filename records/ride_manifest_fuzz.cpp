// Fuzz target: the ride manifest reader over arbitrary text; whatever it accepts is written
// again and must read back to the same manifest object.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "records/RideManifest.h"

using namespace quorin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::string err;
  auto m = RideManifest::Parse(text, &err);
  if (!m) {
    if (err.empty()) std::abort();
    return 0;
  }
  auto written = m->ToJson();
  auto again = RideManifest::FromJson(written, &err);
  if (!again || again->ToJson() != written) std::abort();
  return 0;
}
