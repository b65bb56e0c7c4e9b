// Fuzzes the rowing race's real-time bodies: the watcher list (280) and the finisher (4611) are
// read without throwing or crashing; a watcher list that cannot be read leaves the kept one, and
// a finisher's name never closes the banner's colour tag.
#include <cstddef>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "net/realtime/SessionMessages.h"
#include "rowing/race/ParvoRankAlert.h"
#include "rowing/race/RowMessageManager.h"

using namespace quorin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (engine::Log::SetEcho(false), true);
  (void)quiet;
  const std::string text(reinterpret_cast<const char*>(data), size);
  auto j = nlohmann::json::parse(text, nullptr, false);
  if (!j.is_discarded()) {
    UnlimitSceneWatchInfo kept;
    kept.count = 7;
    if (!UnlimitSceneWatchInfo::Read(j, kept).empty() && (kept.count != 7 || !kept.top3.empty())) __builtin_trap();
  }
  sync_messages::MatchResultInfo finisher;
  if (sync_messages::MatchResultInfo::FromJson(text, finisher)) {
    const std::string plain = PlainInRichText(finisher.username);
    for (size_t i = plain.find('<'); i != std::string::npos; i = plain.find('<', i + 1))
      if (plain.compare(i + 1, 3, "\xE2\x80\x8B") != 0) __builtin_trap();
  }
  return 0;
}
