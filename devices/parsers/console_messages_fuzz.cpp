// libFuzzer target: console, text and control-point messages.
#include "devices/parsers/ParserFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return quorin::FuzzParser(data, size, [](quorin::DeviceStatus& d, const std::vector<uint8_t>& b,
                                           const quorin::ParseContext& ctx) { return (quorin::BleParsers::ParseLightInfo(b), quorin::BleParsers::ParseIrake(d, b) | quorin::BleParsers::ParseDualData(d, b) | quorin::BleParsers::ParseBikeComputer(d, b) | quorin::BleParsers::ParseResistanceRange(d, b) | quorin::BleParsers::ParseFtmsControl(d, b)); });
}
