// Fuzzes the rower room's answers: any JSON value is read without throwing or crashing, and an
// answer that cannot be read leaves the room as it was.
#include <cstddef>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "rowing/rooms/RowerRoomManager.h"

using namespace quorin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (engine::Log::SetEcho(false), true);
  (void)quiet;
  auto j = nlohmann::json::parse(std::string(reinterpret_cast<const char*>(data), size), nullptr, false);
  if (j.is_discarded()) return 0;
  RowerRoomManager m;
  m.roomID = 57;
  RowerRoomPlayerInfo member;
  member.uid = 1001;
  m.participantInfoDic[1001] = member;
  if (!m.ParseRoomInfo(j).empty() && (m.roomID != 57 || m.participantInfoDic.size() != 1)) __builtin_trap();
  (void)m.ParseMatchDetail(j);
  (void)m.ParseMemberInfo(j);
  return 0;
}
