// Fuzzes the health kit's sport-data reader: any text leaves every clamped value in range and
// never throws; the rest of the bridge's state stays as it was.
#include <cstddef>
#include <cstdint>
#include <string>

#include "devices/pages/ecology/EcologyManager.h"
#include "engine/Log.h"

using namespace quorin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (engine::Log::SetEcho(false), true);
  (void)quiet;
  static auto object = engine::GameObject::Create(EcologyManager::kObjectName);
  static EcologyManager* eco = object->AddComponent<EcologyManager>();
  eco->ecologyType = EcologyType::Empty;
  eco->OnSportData(std::string(reinterpret_cast<const char*>(data), size));
  const auto& d = eco->deviceData;
  if (d.Power() < 0 || d.Speed() < 0 || d.Cadence() < 0 || d.Heart() < 0 || d.Cal() < 0 || d.TotalPaddle() < 0 ||
      d.PaddleFrequency() < 0 || d.Distance() < 0 || d.Duration() < 0)
    __builtin_trap();
  if (eco->ecologyType != EcologyType::Empty || eco->IsStartingSport() || eco->IsEndingSport()) __builtin_trap();
  return 0;
}
