// Fuzz target: the route asset decoder must refuse or accept any bytes without crashing, and an
// accepted record that passes the checks must re-encode and decode to the same record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "ride/routes/RouteData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  auto record = quorin::DecodeRouteData(data, size, &error);
  if (!record) return 0;
  (void)quorin::ValidateRouteData(*record);
  std::vector<uint8_t> bytes = quorin::EncodeRouteData(record.get());
  auto again = quorin::DecodeRouteData(bytes, &error);
  if (!again || quorin::EncodeRouteData(again.get()) != bytes) std::abort();
  return 0;
}
