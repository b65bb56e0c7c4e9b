// Fuzzes the FIT reader and the route profile made from it: any bytes must give a result or an
// error code, never a crash, a read outside the input or a profile whose distances go back.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "results/routes/FitDecoder.h"
#include "results/routes/FitRouteProfile.h"

using namespace quorin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  FitDecoder::Result r = FitDecoder::Decode(bytes);
  FitError whole = FitDecoder::CheckWhole(bytes);
  // A file the check refuses is never decoded as a clean one.
  if (whole != FitError::None && r.error == FitError::None) __builtin_trap();
  nlohmann::json p = FitRouteProfile::Records(r.records);
  double last = -1;
  for (const auto& s : p) {
    double d = s["d"].get<double>();
    if (d < last) __builtin_trap();
    last = d;
  }
  return 0;
}
