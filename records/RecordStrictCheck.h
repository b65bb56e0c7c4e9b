// The strict check of a finished ride's record stream file, for support and the app's own
// tests: every entry framed and decoded, the header first and the end marker last; every entry
// stamped on the header's clock; one sample a second of riding; every end entry (activity, free
// ride, lap) after its start entry; and, with the ride's manifest, the manifest naming this file.
// Each breach names its entry (index, byte offset, type) and the rule it breaks.
//
//   std::ifstream in(path, std::ios::binary);
//   RecordStrictCheck::Input input{"MATCH_1-...-log.st", manifestText};
//   auto breaches = RecordStrictCheck::Check(in, input);
//   for (auto& b : breaches) std::cerr << RecordStrictCheck::Describe(b) << "\n";
//
// Any thread (one stream per call).
#pragma once

#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <vector>

namespace quorin::RecordStrictCheck {

// One broken rule at one entry (index -1: the file as a whole).
struct Breach {
  int64_t index = -1;   // the entry's place in the file, from 0
  int64_t offset = -1;  // its byte offset
  std::string type;     // "RECORD", "LAP_END", ... ("" for the file)
  std::string rule;     // the rule, as a sentence
};

struct Input {
  std::string fileName;                 // the stream file's name (its folder does not count)
  std::optional<std::string> manifest;  // the ride manifest's text, when it is to be matched
};

// Every breach of `in`, in file order (empty: the file passes).
std::vector<Breach> Check(std::istream& in, const Input& input);
// "#12 @340 RECORD: <rule>".
std::string Describe(const Breach& b);

}  // namespace quorin::RecordStrictCheck
