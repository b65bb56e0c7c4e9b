// Whether a log line would reach anyone, for the few callers on hot paths that would build a
// line per notification or frame only to have it dropped.
//
//   if (engine::LogWanted(engine::LogLevel::Warning)) engine::Log::Warning("... ", value);
#pragma once

#include "engine/Log.h"

namespace quorin::engine {

// True when a line at `level` written now would be kept by a capture, printed or handed to a
// listener.
bool LogWanted(LogLevel level);

}  // namespace quorin::engine
