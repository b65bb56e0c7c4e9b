// Fuzz target: the record stream reader over arbitrary bytes, with every handler, with none of
// the optional ones, and with a handler that stops; the count never passes the input and a
// stop never counts more than a full pass.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "records/QuorinSTDecoder.h"

using namespace quorin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto all = QuorinSTDecoder::Handlers::IgnoreAll();
  auto full = QuorinSTDecoder::DecodeBytes(data, size, all);
  if (full.consumed < 0 || static_cast<size_t>(full.consumed) > size) std::abort();

  auto required = all;
  required.tFunc = nullptr;
  required.csFunc = nullptr;
  required.ceFunc = nullptr;
  required.iFunc = nullptr;
  QuorinSTDecoder::DecodeBytes(data, size, required);

  auto stopping = all;
  int seen = 0;
  stopping.rFunc = [&](const st::Record&) { return ++seen == 3; };
  auto stopped = QuorinSTDecoder::DecodeBytes(data, size, stopping);
  if (stopped.consumed > full.consumed && full.ok()) std::abort();
  return 0;
}
