/*
 * Turns a jump request into a call on one activity handler. Jump logs the request, picks the
 * wrapper by type and converts the id text where the handler takes a number; the wrapper then
 * calls its static function, or logs a warning if none was installed.
 */
#include "services/QuickJumpManager.h"

#include <charconv>

#include "engine/Log.h"

namespace quorin {
namespace {
void Unhandled(const char* what) { engine::Log::Warning("[QuickJump] no handler for ", what); }
}  // namespace

void HandleWorkoutJumpMan::Handle(int matchType, int mid, int id, int mode) {
  handle ? handle(matchType, mid, id, mode) : Unhandled("workouts");
}
void HandleSeriesJumpMan::Handle(int mid, int id) { handle ? handle(mid, id) : Unhandled("series"); }
void HandleRowerRoomJumpMan::Handle(int roomNumber) { handle ? handle(roomNumber) : Unhandled("rower rooms"); }
void HandleMusicMatchJumpMan::Handle(int id) { handle ? handle(id) : Unhandled("music races"); }
void HandleEventJumpMan::HandleEvent(int eid) { handle ? handle(eid) : Unhandled("events"); }
void HandleFreerideJumpMan::Handle(const std::string& lineId) { handle ? handle(lineId) : Unhandled("free rides"); }
void HandleExploreFreerideJumpMan::Handle() { handle ? handle() : Unhandled("explore rides"); }
void HandleDateRidingJumpMan::Handle(int roomNumber) { handle ? handle(roomNumber) : Unhandled("date rides"); }

int QuickJumpManager::GetInt(const std::string& cid) {
  int value = 0;
  const char* end = cid.data() + cid.size();
  auto [p, ec] = std::from_chars(cid.data(), end, value);
  // The whole text must be a number: "42" gives 42, while "42a" stops before the end and is
  // refused. A leading space or plus sign, or a value too large for int, is refused too.
  if (cid.empty() || ec != std::errc() || p != end) {
    engine::Log::Warning("[QuickJump] id is not a number: ", cid);
    // Jump does not stop on this 0; the handler is still called, with id 0.
    return 0;
  }
  return value;
}

void QuickJumpManager::Jump(int type, int matchType, const std::string& cid, int mid, int mode) {
  engine::Log::Info("[QuickJump] jump type ", type, " matchType ", matchType, " id ", cid, " mid ", mid, " mode ",
                    mode);
  switch (type) {
    case 0: handleWorkoutJumpMan.Handle(matchType, mid, GetInt(cid), mode); break;
    // The line id goes on as text, so it need not be numeric.
    case 1: handleFreerideJumpMan.Handle(cid); break;
    case 2:
    case 3: handleMatchJumpMan.HandleEvent(GetInt(cid)); break;
    case 4: handleSeriesJumpMan.Handle(mid, GetInt(cid)); break;
    case 5: handleMusicMatchJumpMan.Handle(GetInt(cid)); break;
    case 7: handleDateRidingJumpMan.Handle(GetInt(cid)); break;
    case 10: handleExploreFreerideJumpMan.Handle(); break;
    case 11: handleRowerRoomJumpMan.Handle(GetInt(cid)); break;
    // Types without a case, such as 6, 8 and 9, leave just the log line above.
    default: break;
  }
}

}  // namespace quorin
