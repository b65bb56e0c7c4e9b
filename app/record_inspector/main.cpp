// quorin_record_inspector: prints a ride's record stream file as readable rows (type, time,
// values), for riders and support.
//
//   quorin_record_inspector ~/.local/share/quorin/123456/records/MATCH_123456-...-log.st
//
// Exit code 0 for a readable file, 1 when it holds a bad entry or one stamped before its start,
// 2 when it cannot be opened.
#include <fstream>
#include <iostream>

#include "records/RecordInspector.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: " << argv[0] << " <record stream file>\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "cannot open " << argv[1] << "\n";
    return 2;
  }
  return quorin::RecordInspector::Print(in, std::cout) ? 0 : 1;
}
