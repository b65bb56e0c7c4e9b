// quorin_record_inspector: prints a ride's record stream file as readable rows (type, time,
// values), for riders and support; with --strict it also checks the finished ride's file
// against the stream's rules (framing, one clock, one sample a second of riding, every end
// entry after its start entry) and, with --manifest, that the ride manifest names the file.
//
//   quorin_record_inspector ~/.local/share/quorin/123456/records/MATCH_123456-...-log.st
//   quorin_record_inspector --strict --manifest ~/.local/share/quorin/123456/MATCH_MANI FILE
//
// Exit code 0 for a readable (and, with --strict, rule-abiding) file, 1 when it holds a bad
// entry, one stamped before its start or a strict rule's breach (named with its entry and the
// rule), 2 when a file cannot be opened or the command line is wrong.
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

#include "records/RecordInspector.h"
#include "records/RecordStrictCheck.h"

int main(int argc, char** argv) {
  bool strict = false;
  std::string file, manifestPath;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--strict") {
      strict = true;
    } else if (a == "--manifest" && i + 1 < argc) {
      manifestPath = argv[++i];
    } else if (file.empty() && !a.empty() && a[0] != '-') {
      file = a;
    } else {
      file.clear();
      break;
    }
  }
  if (file.empty() || (!manifestPath.empty() && !strict)) {
    std::cerr << "usage: " << argv[0] << " [--strict [--manifest MATCH_MANI]] <record stream file>\n";
    return 2;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::cerr << "cannot open " << file << "\n";
    return 2;
  }
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::istringstream rows(bytes);
  bool ok = quorin::RecordInspector::Print(rows, std::cout);
  if (!strict) return ok ? 0 : 1;
  quorin::RecordStrictCheck::Input input{file, std::nullopt};
  if (!manifestPath.empty()) {
    std::ifstream m(manifestPath, std::ios::binary);
    if (!m) {
      std::cerr << "cannot open " << manifestPath << "\n";
      return 2;
    }
    input.manifest = std::string((std::istreambuf_iterator<char>(m)), std::istreambuf_iterator<char>());
  }
  std::istringstream again(bytes);
  auto breaches = quorin::RecordStrictCheck::Check(again, input);
  for (const auto& b : breaches) std::cout << "BREACH " << quorin::RecordStrictCheck::Describe(b) << "\n";
  std::cout << (breaches.empty() ? "strict: every rule holds\n" : "strict: " + std::to_string(breaches.size()) + " breaches\n");
  return ok && breaches.empty() ? 0 : 1;
}
