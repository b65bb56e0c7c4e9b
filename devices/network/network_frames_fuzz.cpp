// libFuzzer target: the network trainers' stream reader and discovery texts. The input is cut
// into reads at arbitrary points; every frame returned must be whole (header length matches),
// and the bytes handed out plus those pending never exceed what went in.
#include <cstdlib>
#include <string>

#include "devices/network/MDNSManager.h"
#include "devices/network/WahooNetManager.h"
#include "engine/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  quorin::engine::Log::SetEcho(false);
  using quorin::WahooNetManager;
  WahooNetManager::FrameReader reader;
  size_t at = 0, out = 0;
  while (at < size) {
    size_t chunk = 1 + data[at] % 64;
    if (chunk > size - at) chunk = size - at;
    auto frames = reader.Push(data + at, chunk);
    at += chunk;
    if (!frames) break;
    for (const auto& f : *frames) {
      if (f.size() < WahooNetManager::kHeaderSize || f[0] != 0x01 ||
          static_cast<size_t>(WahooNetManager::GetMsgLangth(f)) + WahooNetManager::kHeaderSize != f.size())
        std::abort();
      out += f.size();
    }
    if (out + reader.Pending() > at) std::abort();
  }
  quorin::MDNSData::Parse(std::string(reinterpret_cast<const char*>(data), size));
  return 0;
}
