/*
 * Derives the allowed graphics levels from the memory size and, on the first start, writes the
 * highest one into the caller's record without saving that record to its file.
 */
#include "shell/UserDeviceMan.h"

#include <unistd.h>

#include <sstream>

#include "engine/Log.h"
#include "engine/storage/KeyValueStore.h"

namespace quorin {
namespace {

int32_t PhysicalMemoryMB() {
  long pages = ::sysconf(_SC_PHYS_PAGES), size = ::sysconf(_SC_PAGESIZE);
  // An unknown size counts as 0 MB, which falls into the lowest class.
  if (pages <= 0 || size <= 0) return 0;
  // Widened to 64 bits before multiplying: 1048576 pages of 4096 bytes give 4096 MB.
  return static_cast<int32_t>(static_cast<int64_t>(pages) * size / (1024 * 1024));
}

}  // namespace

void UserDeviceMan::ExecuteDisplayRule(SystemSettingsInfo& record) {
  graphicsMemorySize = graphicsMemoryMB ? graphicsMemoryMB() : 0;
  systemMemorySize = systemMemoryMB ? systemMemoryMB() : PhysicalMemoryMB();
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
  std::ostringstream list;
  for (size_t i = 0; i < disableIndex.size(); ++i) list << (i ? "," : "") << disableIndex[i];
  engine::Log::Info("systemMemorySize = ", systemMemorySize, " disableIndex = ", list.str(),
                    " highestQuality = ", highestQuality);
  auto& store = engine::KeyValueStore::Get();
  // Later starts find 1 here and leave the record's level as it is.
  if (!store.HasKey("isFristOpenGame") || store.GetInt("isFristOpenGame", 0) == 0) {
    record.graphQuality = highestQuality;
    store.SetInt("isFristOpenGame", 1);
    store.Save();
  }
}

void UserDeviceMan::Install() {
  ManagerSlots::Install(kSlot, "userDeviceMan", [] { return std::make_unique<UserDeviceMan>(); });
}

}  // namespace quorin
