// The real-time server's mini-map report (MsgUserMiniMapMessage, message 260): a crowd's report
// names thousands of riders a second, so its usual form is read straight off the bytes into a
// kept message, whose entries keep their room from one report to the next.
//
//   static proto::MsgUserMiniMapMessage report;
//   static bool plain = false;
//   if (!ParseMiniMapReport(data, size, report, plain)) report.Clear();
//
// Any thread, one message at a time.
#pragma once

#include <cstddef>
#include <cstdint>

#include "net/proto/Positions.pb.h"

namespace quorin::proto {

// What `out.ParseFromArray(data, size)` does, to the message's every field and its result.
// Bodies of the fields the report has (varint numbers, entries of three varints, in any order
// and repeated) are read here; anything else (an unknown field, a number wider than 32 bits, a
// missing field, a cut body) is left to protobuf's own parse.
bool ParseMiniMapReport(const void* data, size_t size, MsgUserMiniMapMessage& out);
// The same for a message read into again and again: `plainEntries` true says that no entry of
// `out` carries unknown fields (as after a call that left it true, with `out` untouched since),
// and the entries are then written over without a look at each; it is left saying whether they
// still carry none (only protobuf's own parse adds such fields).
bool ParseMiniMapReport(const void* data, size_t size, MsgUserMiniMapMessage& out, bool& plainEntries);

}  // namespace quorin::proto
