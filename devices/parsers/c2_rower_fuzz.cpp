// libFuzzer target: Concept2 status characteristics 0x0031, 0x0032, 0x0036 (picked by length).
#include "devices/parsers/ParserFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return quorin::FuzzParser(data, size, [](quorin::DeviceStatus& d, const std::vector<uint8_t>& b,
                                           const quorin::ParseContext& ctx) { return (b.size() % 3 == 0 ? quorin::BleParsers::ParseC2Status31(d, b, ctx) : b.size() % 3 == 1 ? quorin::BleParsers::ParseC2Status32(d, b, ctx) : quorin::BleParsers::ParseC2Status36(d, b, ctx)); });
}
