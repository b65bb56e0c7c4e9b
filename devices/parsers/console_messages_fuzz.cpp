// libFuzzer target: console, text and control-point messages.
#include "devices/parsers/ParserFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return quorin::FuzzParser(data, size, [](quorin::DeviceStatus& d, const std::vector<uint8_t>& b,
                                           const quorin::ParseContext& ctx) {
    using quorin::BleParsers;
    (void)BleParsers::ParseLightInfo(b);
    // Every parser sees the bytes (no short cut on the first that takes them).
    bool any = BleParsers::ParseIrake(d, b);
    any = BleParsers::ParseDualData(d, b) || any;
    any = BleParsers::ParseBikeComputer(d, b) || any;
    any = BleParsers::ParseResistanceRange(d, b) || any;
    any = BleParsers::ParseFtmsControl(d, b) || any;
    return any;
  });
}
