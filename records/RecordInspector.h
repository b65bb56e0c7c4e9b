// Readable rows of a record stream file for riders and support: one line per entry with its
// byte offset, type, time (offset from the start and local clock time) and values in the ride's
// units, then a summary line; a torn tail, a bad entry or an entry stamped before the header's
// start (an offset out of range) is named with its offset.
//
//   std::ifstream in(path, std::ios::binary);
//   bool ok = RecordInspector::Print(in, std::cout);
//
// Any thread (one stream per call).
#pragma once

#include <istream>
#include <ostream>

namespace quorin::RecordInspector {

// Prints every entry of `in` to `out`; false when the file holds a bad or out-of-range entry.
bool Print(std::istream& in, std::ostream& out);

}  // namespace quorin::RecordInspector
