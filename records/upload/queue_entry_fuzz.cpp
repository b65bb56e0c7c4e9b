// Fuzz target: the upload queue's entry reader over arbitrary text (a file of the data folder).
// What it reads, whole or rebuilt from a damaged text, is an entry that can be sent: a summary
// that is a JSON object when rebuilt, and written again it reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "records/upload/RecordRetransmissionMan.h"

using namespace quorin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  bool rebuilt = false;
  auto e = RecordRetransmissionMan::ReadEntry(text, &rebuilt);
  RecordRetransmissionMan::RecordNamedIn(text);
  if (!e) return 0;
  if (rebuilt && (!e->summarySent || !nlohmann::json::parse(e->mani, nullptr, false).is_object())) std::abort();
  nlohmann::ordered_json again{{"mani", e->mani},
                               {"stFilePath", e->stFilePath},
                               {"rankString", e->rankString},
                               {"matchType", static_cast<int>(e->type)},
                               {"stAccepted", e->streamAccepted},
                               {"maniSent", e->summarySent},
                               {"maniAccepted", e->summaryAccepted}};
  bool rebuiltAgain = true;
  auto read = RecordRetransmissionMan::ReadEntry(again.dump(), &rebuiltAgain);
  if (!read || rebuiltAgain || read->mani != e->mani || read->stFilePath != e->stFilePath ||
      read->rankString != e->rankString || read->type != e->type || read->summarySent != e->summarySent)
    std::abort();
  return 0;
}
