/*
 * Turns the system memory size into a graphics ceiling and a list of barred levels, then seeds the
 * settings record with that ceiling once, remembered by a stored flag.
 */
#include "shell/services/UserDeviceMan.h"

#include <string>

#include "engine/Log.h"
#include "engine/QualitySettings.h"
#include "engine/storage/KeyValueStore.h"
#include "shell/SystemSettingsInfo.h"

namespace quorin {

void UserDeviceMan::ExecuteDisplayRule(SystemSettingsInfo& record) {
  graphicsMemorySize = engine::QualitySettings::GraphicsMemorySize();
  systemMemorySize = engine::QualitySettings::SystemMemorySize();
  // The top class adds no entries, so it relies on this clear when the rule runs again. The bounds
  // are exclusive: 1200 falls in the middle class and 3200 in the top one.
  disableIndex.clear();
  if (systemMemorySize < 1200) {
    highestQuality = 0;
    disableIndex = {1, 2};
  } else if (systemMemorySize < 3200) {
    highestQuality = 1;
    disableIndex = {2};
  } else {
    highestQuality = 2;
  }
  std::string list;
  for (int i : disableIndex) list += (list.empty() ? "" : ",") + std::to_string(i);
  engine::Log::Info("systemMemorySize = ", systemMemorySize, " disableIndex = ", list,
                    " highestQuality = ", highestQuality);
  auto& store = engine::KeyValueStore::Get();
  // A missing flag and a stored 0 both count as a first start. Later runs leave the record's level
  // alone, so a level chosen since then survives.
  if (!store.HasKey("isFristOpenGame") || store.GetInt("isFristOpenGame", 0) == 0) {
    record.graphQuality = highestQuality;
    store.SetInt("isFristOpenGame", 1);
    store.Save();
  }
}

}  // namespace quorin
