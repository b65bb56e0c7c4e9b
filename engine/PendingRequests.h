// The web requests still waiting for their answer, by how long they have been under way (for
// waits that hold virtual time until a request is answered, and give up on a slow one).
//
//   if (engine::PendingRequests::YoungerThan(2.0) == 0) ...   // nothing asked lately is waiting
//
// Any thread.
#pragma once

#include <cstddef>

namespace quorin::engine::PendingRequests {

// Requests started (WebRequest::Send) less than `wallSeconds` of real time ago and not yet
// called back.
size_t YoungerThan(double wallSeconds);

}  // namespace quorin::engine::PendingRequests
