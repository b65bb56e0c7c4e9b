// Fuzzes the challenge readers: a list reply, a task list reply and a competition reply must be
// read (or refused) without throwing or crashing, whatever the keys and types; the progress
// text of every task read must be built.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/Log.h"
#include "events/challenges/ChallengeManager.h"
#include "events/challenges/ChallengeTaskListPanel.h"
#include "events/challenges/SpinningBikeMatch.h"

using namespace quorin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (engine::Log::SetEcho(false), true);
  (void)quiet;
  auto j = nlohmann::json::parse(std::string(reinterpret_cast<const char*>(data), size), nullptr, false);
  if (j.is_discarded()) return 0;
  ChallengeManager store;
  const size_t read = store.ReadList(j);
  if (read != store.ChallengeBeans.size()) __builtin_trap();
  (void)store.LastOngoing();
  ChallengeTaskBean tasks = ChallengeTaskBean::FromJson(j);
  for (const auto& t : tasks.tasks) {
    (void)ChallengeTaskListItem::GetContentTagText(t);
    (void)ChallengeTaskListItem::RiderEquipRid(t);
  }
  if (j.is_object() && j.contains("data")) (void)ChallengeTaskBean::FromJson(j["data"]);
  Competition kept;
  kept.name = "kept";
  if (!Competition::FromJson(j, kept).empty() && kept.name != "kept") __builtin_trap();
  return 0;
}
