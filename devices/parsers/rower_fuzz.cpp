// libFuzzer target: Fitness Machine Rower Data.
#include "devices/parsers/ParserFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return quorin::FuzzParser(data, size, [](quorin::DeviceStatus& d, const std::vector<uint8_t>& b,
                                           const quorin::ParseContext& ctx) { return quorin::BleParsers::ParseRower(d, b, ctx); });
}
